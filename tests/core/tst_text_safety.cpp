#include "core/app_language.h"
#include "core/dialog_center.h"
#include "core/text_safety.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_text_safety_detail {

// The runs of a text as "text|flags|link" lines, compact enough for table rows.
QString describe(const StyledText &text)
{
    QStringList parts;
    for (const TextRun &run : text.runs()) {
        QString flags;
        if (run.bold)
            flags += u'b';
        if (run.italic)
            flags += u'i';
        if (run.strikethrough)
            flags += u's';
        if (run.code)
            flags += u'c';
        parts << run.text + u'|' + flags + u'|' + run.link.toString();
    }
    return parts.join(u'\n');
}

} // namespace

class TextSafetyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void redaction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("authorization header") << u"Authorization: Bearer abcdefghijklmnopqrst"_s << u"[REDACTED]"_s;
        QTest::newRow("short bearer stays") << u"bearer abc1234 ok"_s << u"bearer abc1234 ok"_s;
        QTest::newRow("bearer any case") << u"got BEARER abc.def_ghi-jk end"_s << u"got [REDACTED] end"_s;
        QTest::newRow("password any length") << u"user password=x next"_s << u"user [REDACTED] next"_s;
        QTest::newRow("api key with colon") << u"Api_Key : s3cr3t, more"_s << u"[REDACTED] more"_s;
        QTest::newRow("provider key") << u"key sk-abcdefgh1234 used"_s << u"key [REDACTED] used"_s;
        QTest::newRow("provider key inside word") << u"risk-abcdefgh1234"_s << u"risk-abcdefgh1234"_s;
        QTest::newRow("provider key too short") << u"sk-abc123"_s << u"sk-abc123"_s;
        QTest::newRow("no secret") << u"http 500: upstream timeout"_s << u"http 500: upstream timeout"_s;
    }
    void redaction()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(redactForLog(text), expected);
    }

    void redactionLength()
    {
        const QString exact(300, u'a');
        QCOMPARE(redactForLog(exact), exact);
        QCOMPARE(redactForLog(exact + u'b'), exact + u"\u2026"_s);
        // Characters are what a reader sees: 300 flags (two code points each) are not cut.
        QString flags;
        for (int i = 0; i < 300; ++i)
            flags += u"\U0001F1E8\U0001F1F3"_s;
        QCOMPARE(redactForLog(flags), flags);
        // The secret is masked before the text is cut, so a cut never leaves half a secret behind.
        const QString secret = QString(285, u'x') + u" token=abcdefghijklmnop"_s;
        QCOMPARE(redactForLog(secret), QString(285, u'x') + u" [REDACTED]"_s);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("climbing path") << u"../../hosts"_s << u"hosts"_s;
        QTest::newRow("absolute path") << u"/etc/passwd"_s << u"passwd"_s;
        QTest::newRow("trailing slash") << u"folder/name/"_s << u"name"_s;
        QTest::newRow("only slash") << u"/"_s << u"_"_s;
        QTest::newRow("dots inside") << u"..hidden..name"_s << u"hidden_name"_s;
        QTest::newRow("colon") << u"a:b"_s << u"a_b"_s;
        QTest::newRow("three dots") << u"..."_s << u"file"_s;
        QTest::newRow("two dots") << u".."_s << u"file"_s;
        QTest::newRow("empty") << QString() << u"file"_s;
        QTest::newRow("nul and controls") << u"a\u0000b\u0007c\u200Ed\n"_s << u"abcd"_s;
        QTest::newRow("format char outside BMP") << u"x\U000E0041y"_s << u"xy"_s;
        QTest::newRow("only controls") << u"\u0000\u0001"_s << u"file"_s;
        QTest::newRow("dot after control") << u"\u0001.x"_s << u"x"_s;
        QTest::newRow("stored name") << u"0F8A2C1E-1111-4222-8333-944445555666.mp3"_s
                                     << u"0F8A2C1E-1111-4222-8333-944445555666.mp3"_s;
        QTest::newRow("long name") << QString(200, u'n') << QString(120, u'n');
        // 120 Chinese characters take 360 bytes of UTF-8: more than a file system takes for one name.
        QTest::newRow("long Chinese name") << QString(200, QChar(0x4E2D)) << QString(85, QChar(0x4E2D));
    }
    void fileNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString name = sanitizedFileName(text);
        QCOMPARE(name, expected);
        QVERIFY(name.toUtf8().size() <= 255);
    }

    void safeLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<bool>("safe");
        const QStringList maker{u"pelko.app"_s};
        QTest::newRow("allowed host") << u"https://pelko.app/news"_s << maker << true;
        QTest::newRow("sub-domain") << u"https://www.pelko.app"_s << maker << true;
        QTest::newRow("upper-case host") << u"HTTPS://WWW.Pelko.APP/x"_s << maker << true;
        QTest::newRow("suffix without dot") << u"https://evilpelko.app"_s << maker << false;
        QTest::newRow("allowed as sub-domain of other") << u"https://pelko.app.evil.com"_s << maker << false;
        QTest::newRow("http") << u"http://pelko.app"_s << maker << false;
        QTest::newRow("user name") << u"https://me@pelko.app"_s << maker << false;
        QTest::newRow("no host") << u"https:///path"_s << maker << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << maker << false;
        QTest::newRow("empty set") << u"https://pelko.app"_s << QStringList() << false;
        QTest::newRow("jump link") << u"pelko-jump://segment/3"_s << QStringList() << true;
        QTest::newRow("time link") << u"pelko-time:12.5"_s << QStringList() << true;
    }
    void safeLinks()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, allowed);
        QFETCH(bool, safe);
        QCOMPARE(isSafeLink(QUrl(link), QSet<QString>(allowed.begin(), allowed.end())), safe);
    }

    void inlineMarkdown_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("runs");
        QTest::newRow("plain") << u"just text"_s << u"just text||"_s;
        QTest::newRow("emphasis") << u"a *b* **c** ~~d~~ `e`"_s
                                  << u"a ||\nb|i|\n ||\nc|b|\n ||\nd|s|\n ||\ne|c|"_s;
        QTest::newRow("nested") << u"***both***"_s << u"both|bi|"_s;
        QTest::newRow("intraword underscore") << u"snake_case_name"_s << u"snake_case_name||"_s;
        QTest::newRow("unclosed") << u"2 * 3 and `tick"_s << u"2 * 3 and `tick||"_s;
        QTest::newRow("escape") << u"\\*not\\*"_s << u"*not*||"_s;
        QTest::newRow("entity") << u"a &amp; b &#x41;"_s << u"a & b A||"_s;
        QTest::newRow("code keeps stars") << u"`*x*`"_s << u"*x*|c|"_s;
        QTest::newRow("blocks stay literal") << u"# Title\n- item\n  two"_s << u"# Title\n- item\n  two||"_s;
        QTest::newRow("link") << u"see [**site**](https://pelko.app/a \"t\")."_s
                              << u"see ||\nsite|b|https://pelko.app/a\n.||"_s;
        QTest::newRow("autolink") << u"<https://pelko.app>"_s << u"https://pelko.app||https://pelko.app"_s;
        QTest::newRow("not a link") << u"[a] (b)"_s << u"[a] (b)||"_s;
        QTest::newRow("image is alt text") << u"![alt](https://x.test/i.png)"_s << u"alt||"_s;
    }
    void inlineMarkdown()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, runs);
        QCOMPARE(tst_text_safety_detail::describe(safeMarkdown(markdown, {u"pelko.app"_s})), runs);
    }

    void unsafeLinksLoseTheirLink()
    {
        const QString markdown = u"[home](https://pelko.app) [bad](https://evil.test) [js](javascript:x) "
                                 "[jump](pelko-jump://s/1) <http://pelko.app>"_s;
        QCOMPARE(tst_text_safety_detail::describe(safeMarkdown(markdown, {u"pelko.app"_s})),
                 u"home||https://pelko.app\n bad js ||\njump||pelko-jump://s/1\n http://pelko.app||"_s);
        // No allowed host: the text of a web link stays, its link goes.
        const StyledText noHosts = safeMarkdown(u"[*Docs*](https://pelko.app)"_s, {});
        QCOMPARE(tst_text_safety_detail::describe(noHosts), u"Docs|i|"_s);
    }

    void flattening_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("reply") << u"## Title\n\n\n\n- one\n  - two\n---\n  1. step"_s
                               << u"**Title**\n\n\u2022  one\n      \u2022  two\n\n      1. step"_s;
        QTest::newRow("hash without space") << u"#word"_s << u"#word"_s;
        QTest::newRow("hashes alone") << u"###"_s << u"###"_s;
        QTest::newRow("hash then spaces") << u"a\n#  \nb"_s << u"a\n#  \nb"_s;
        QTest::newRow("carriage returns") << u"a\r\n* b\rc"_s << u"a\n\u2022  b\nc"_s;
        QTest::newRow("indented text") << u"\t  text  "_s << u"text"_s;
        QTest::newRow("star rule") << u"x\n***\ny"_s << u"x\n\ny"_s;
        QTest::newRow("unicode space at the ends") << u"\u3000\u0085 text \u2028"_s << u"text"_s;
        QTest::newRow("number not indented") << u" 2. two"_s << u"2. two"_s;
    }
    void flattening()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(flattenMarkdownBlocks(text), expected);
    }

    void chatRepliesHaveNoLinks()
    {
        const StyledText reply =
            chatMarkdown(u"# Notes\n- see [pelko](https://pelko.app) and <pelko-time:3>"_s);
        QCOMPARE(tst_text_safety_detail::describe(reply), u"Notes|b|\n\n\u2022  see pelko and pelko-time:3||"_s);
    }

    void linkConfirmation_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("asks");
        QTest::newRow("https") << u"https://example.com/a?b=1"_s << true;
        QTest::newRow("http") << u"HTTP://example.com"_s << true;
        QTest::newRow("mail") << u"mailto:someone@example.com"_s << false;
        QTest::newRow("app time link") << u"pelko-time:42"_s << false;
        QTest::newRow("no host") << u"https:/nohost"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    }
    void linkConfirmation()
    {
        QFETCH(QString, link);
        QFETCH(bool, asks);
        DialogCenter &center = DialogCenter::shared();
        center.dismiss();
        QSignalSpy presented(&center, &DialogCenter::currentDialogChanged);
        confirmOpenLink(QUrl(link));
        QCOMPARE(presented.count(), asks ? 1 : 0);
        QCOMPARE(center.current().has_value(), asks);
    }

    void linkDialogContents()
    {
        AppLanguage::applyLive(AppLanguage::en);
        const QString path = u"https://example.com/"_s + QString(400, u'p');
        confirmOpenLink(QUrl(path));
        const auto dialog = DialogCenter::shared().current();
        QVERIFY(dialog);
        QCOMPARE(dialog->title, u"Open this website?"_s);
        QCOMPARE(dialog->message, u"example.com\n\n"_s + path.left(300));
        QCOMPARE(dialog->width, 400.0);
        QCOMPARE(dialog->actions.size(), 2);
        QCOMPARE(dialog->actions[0].title, u"Open website"_s);
        QCOMPARE(dialog->actions[0].kind, DialogAction::Kind::normal);
        QCOMPARE(dialog->actions[1].title, u"Cancel"_s);
        QCOMPARE(dialog->actions[1].kind, DialogAction::Kind::cancel);
        const QSet<QUuid> ids{dialog->id, dialog->actions[0].id, dialog->actions[1].id};
        QCOMPARE(ids.size(), 3);

        // A look-alike host is shown as the address it really is.
        confirmOpenLink(QUrl(u"https://pelk\u043E.app/"_s));
        QVERIFY(DialogCenter::shared().current()->message.startsWith(u"xn--"_s));

        // Cancel closes the dialog and opens nothing.
        const auto current = *DialogCenter::shared().current();
        DialogCenter::shared().choose(current.id, current.actions[1].id);
        QVERIFY(!DialogCenter::shared().current());
    }
};

PELKO_TEST(TextSafetyTest)
#include "tst_text_safety.moc"
