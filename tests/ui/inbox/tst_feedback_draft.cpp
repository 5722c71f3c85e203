/*
 * Tests the parts of the feedback form that work without its window: storing drafts, labelling
 * versions, spotting a picture on the clipboard, and wording hints and errors. Most tests are
 * driven by data rows, each passed to one function and compared with an exact result. Drafts
 * travel through the shared Settings, which is replaced before each draft test so that no key
 * survives from one row to the next. Texts depend on the shared app language, which has to be
 * applied before a text is requested and is reset after each test.
 */
#include "account/account_error.h"
#include "core/app_language.h"
#include "core/maker_contact.h"
#include "core/settings.h"
#include "support/test_registry.h"
#include "ui/inbox/feedback_draft.h"
#include "ui/inbox/feedback_labels.h"
#include "ui/inbox/feedback_texts.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace pelko {

class FeedbackDraftTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Settings::setStandard(std::make_shared<Settings>()); }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        // Left without its closing brace on purpose, so that a row can either close it or add more
        // keys first.
        const QByteArray whole =
            R"({"category":"bug","screen":"Search","title":"t","detail":"d","steps":"s","expected":"e","actual":"a")";
        QTest::newRow("complete") << whole + "}" << true;
        QTest::newRow("extra keys ignored") << whole + R"(,"images":[1,2],"v":2})" << true;
        // Each key has to be present: empty strings are fine, but leaving out a single key rejects
        // the whole draft.
        QTest::newRow("without actual")
            << QByteArray(R"({"category":"bug","screen":"","title":"t","detail":"","steps":"","expected":""})") << false;
        // A value of the wrong type is not converted: the number 7 does not become the title "7".
        // The null in the next row is likewise not read as an empty string.
        QTest::newRow("a number")
            << QByteArray(R"({"category":"bug","screen":"","title":7,"detail":"","steps":"","expected":"","actual":""})")
            << false;
        QTest::newRow("null") << QByteArray(R"({"category":null,"screen":"","title":"t","detail":"","steps":"",)"
                                            R"("expected":"","actual":""})")
                              << false;
        QTest::newRow("not JSON") << QByteArray("{\"category\":\"bug\"") << false;
        // Valid JSON, but the top level has to be an object.
        QTest::newRow("an array") << QByteArray("[]") << false;
    }
    // The same JSON reads alike stored as data, as drafts are stored, and as text, as earlier versions stored them.
    void decoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        // Both forms go under the same key, so the text of the second pass replaces the data of
        // the first, and load() has to cope with either type.
        for (const bool asData : {true, false}) {
            if (asData)
                Settings::standard().setBytes(FeedbackDraft::key(u"U1"_s), json);
            else
                Settings::standard().setString(FeedbackDraft::key(u"U1"_s), QString::fromUtf8(json));
            const std::optional<FeedbackDraft> draft = FeedbackDraft::load(u"U1"_s);
            QCOMPARE(draft.has_value(), decodes);
            // The extra parentheses keep the commas inside the braces from being taken as separate
            // macro arguments. The values follow the field order category, screen, title, detail,
            // steps, expected, actual.
            if (decodes)
                QCOMPARE(*draft, (FeedbackDraft{u"bug"_s, u"Search"_s, u"t"_s, u"d"_s, u"s"_s, u"e"_s, u"a"_s}));
            else // a value that is no draft stays until the next save replaces it
                QVERIFY(Settings::standard().contains(FeedbackDraft::key(u"U1"_s)));
        }
    }

    void storedUnderItsOwner()
    {
        // The title has spaces and a line break at its ends and must come back exactly so: saving
        // does not trim, though isEmpty() ignores such characters.
        const FeedbackDraft draft{u"feature"_s, u"Bin"_s, u" Title \n"_s, {}, {}, {}, u"它"_s};
        FeedbackDraft::save(draft, u"U7"_s);
        // A missing owner stands for the guest, whose draft has a key of its own.
        FeedbackDraft::save({u"other"_s, {}, u"guest text"_s, {}, {}, {}, {}}, std::nullopt);
        // The keys are spelled out here instead of built with FeedbackDraft::key(), so a change in
        // their format, which would orphan drafts already stored, fails this test.
        Settings &settings = Settings::standard();
        // The draft is kept as data: its UTF-8 JSON.
        QCOMPARE(settings.typeOf(u"feedback.draft.U7"_s), std::optional(Settings::Type::Bytes));
        QCOMPARE(FeedbackDraft::fromJson(settings.bytesValue(u"feedback.draft.U7"_s).value_or(QByteArray())), draft);
        QVERIFY(settings.bytesValue(u"feedback.draft.U7"_s)->contains("\xE5\xAE\x83"));
        QCOMPARE(settings.typeOf(u"feedback.draft.guest"_s), std::optional(Settings::Type::Bytes));
        QCOMPARE(FeedbackDraft::load(u"U7"_s), draft);
        QCOMPARE(FeedbackDraft::load(std::nullopt)->title, u"guest text"_s);
        // An owner without a draft gets nothing, not the guest's draft, although one is stored at
        // this point.
        QCOMPARE(FeedbackDraft::load(u"U8"_s), std::nullopt);
        // A value of another type is no draft either.
        settings.setInt(u"feedback.draft.U8"_s, 3);
        QCOMPARE(FeedbackDraft::load(u"U8"_s), std::nullopt);
    }

    void emptyDraftsRemoveTheStoredOne_data()
    {
        QTest::addColumn<FeedbackDraft>("draft");
        QTest::addColumn<bool>("empty");
        // Category and screen do not count as content: a draft in which only these are set is
        // empty.
        QTest::newRow("category and screen only") << FeedbackDraft{u"bug"_s, u"Search"_s, {}, {}, {}, {}, {}} << true;
        // Whitespace covers more than ASCII: U+3000, the wide space of Chinese and Japanese text,
        // counts as blank too.
        QTest::newRow("spaces and line breaks")
            << FeedbackDraft{u"bug"_s, {}, u"  \n\t "_s, u"\r\n"_s, u" "_s, u"\u3000"_s, {}} << true;
        // A single visible letter in any one text field, here the last, is enough to keep the
        // draft.
        QTest::newRow("one letter in actual") << FeedbackDraft{{}, {}, {}, {}, {}, {}, u" x "_s} << false;
    }
    void emptyDraftsRemoveTheStoredOne()
    {
        QFETCH(FeedbackDraft, draft);
        QFETCH(bool, empty);
        QCOMPARE(draft.isEmpty(), empty);
        // An earlier draft is stored first. Otherwise an empty save that merely wrote nothing
        // would pass, and the old text would come back on the next load.
        FeedbackDraft::save({u"bug"_s, {}, u"earlier"_s, {}, {}, {}, {}}, u"U1"_s);
        FeedbackDraft::save(draft, u"U1"_s);
        QCOMPARE(Settings::standard().contains(u"feedback.draft.U1"_s), !empty);
    }

    void loadingRemovesTheUnscopedKey()
    {
        // A draft under the key without an owner belongs to nobody in particular. Loading deletes
        // it, even for an owner who has no draft, and does not hand it over.
        Settings::standard().setString(u"feedback.draft"_s, u"{}"_s);
        QCOMPARE(FeedbackDraft::load(u"nobody"_s), std::nullopt);
        QVERIFY(!Settings::standard().contains(u"feedback.draft"_s));
    }
};

class FeedbackLabelsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private Q_SLOTS:
    void appVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("label");
        QTest::newRow("both") << u"2.3.1"_s << u"140"_s << u"2.3.1 (140)"_s;
        QTest::newRow("no build") << u"2.3.1"_s << QString() << u"2.3.1"_s;
        // A missing version falls back to 1.0, while the build is still shown.
        QTest::newRow("no version") << QString() << u"140"_s << u"1.0 (140)"_s;
        // Labels are cut at 40 characters: of 50 nines, 40 remain.
        QTest::newRow("long") << QString(50, u'9') << QString() << QString(40, u'9');
        // The cut comes after the build is added. 38 digits and " (77)" make 43 characters, so the
        // last three go and the label ends in an open bracket.
        QTest::newRow("long with build") << QString(38, u'1') << u"77"_s << QString(38, u'1') + u" ("_s;
    }
    void appVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, label);
        QCOMPARE(feedbackAppVersion(version, build), label);
    }

    void systemVersionNamesTheDistribution()
    {
        // The text depends on the machine running the test, so only the rules are checked: not
        // empty, no longer than 40 characters, and not the name of another system.
        const QString label = feedbackOSVersion();
        QVERIFY(!label.isEmpty());
        QVERIFY(label.size() <= 40);
        QVERIFY(!label.startsWith(u"macOS"_s));
    }

    void pasteTest_data()
    {
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("image");
        QTest::newRow("PNG only") << QStringList{u"image/png"_s} << QString() << true;
        // The order of the formats decides: a picture type ahead of any text type counts as an
        // image, while text ahead of the picture, as in the next row, means that text was copied.
        QTest::newRow("TIFF then plain text") << QStringList{u"image/tiff"_s, u"text/plain"_s} << QString() << true;
        QTest::newRow("HTML then TIFF") << QStringList{u"text/html"_s, u"image/tiff"_s} << QString() << false;
        QTest::newRow("plain text only") << QStringList{u"text/plain"_s} << QString() << false;
        // The charset parameter must not hide the type: this still counts as text and wins because
        // it comes first.
        QTest::newRow("charset text before JPEG")
            << QStringList{u"text/plain;charset=utf-8"_s, u"image/jpeg"_s} << QString() << false;
        QTest::newRow("RTF after HEIC") << QStringList{u"image/heic"_s, u"text/rtf"_s} << QString() << true;
        // Not every picture type is taken; a GIF alone does not count.
        QTest::newRow("other picture types only") << QStringList{u"image/gif"_s} << QString() << false;
        QTest::newRow("a copied PDF file") << QStringList() << u"notes.pdf"_s << false;
        QTest::newRow("a copied PNG file") << QStringList() << u"shot.png"_s << true;
        // A file wins over picture data beside it: a copied document is never pasted as a screenshot.
        QTest::newRow("a PDF file with PNG data") << QStringList{u"image/png"_s} << u"notes.pdf"_s << false;
    }
    void pasteTest()
    {
        QFETCH(QStringList, formats);
        QFETCH(QString, file);
        QFETCH(bool, image);
        // Not deleted here, because the clipboard takes ownership in setMimeData().
        auto *data = new QMimeData;
        if (!file.isEmpty()) {
            const QString path = m_folder.filePath(file);
            // The PNG is a real 8 × 8 picture and the other file starts like a PDF, so the rows
            // hold whether a file is judged by its name or by its content.
            if (file.endsWith(u".png"_s)) {
                QImage picture(8, 8, QImage::Format_RGB32);
                picture.fill(Qt::red);
                QVERIFY(picture.save(path, "PNG"));
            } else {
                QFile pdf(path);
                QVERIFY(pdf.open(QIODevice::WriteOnly));
                pdf.write("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
            }
            data->setUrls({QUrl::fromLocalFile(path)});
        }
        // The data is a single letter and no picture at all, so the answer has to come from the
        // format names without decoding anything.
        for (const QString &format : formats)
            data->setData(format, QByteArray("x"));
        QGuiApplication::clipboard()->setMimeData(data);
        QCOMPARE(pasteboardHasImage(), image);
    }
};

class FeedbackTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The language is shared by the process, so a test that switched it must not pass it on to the
    // next.
    void cleanup() { AppLanguage::resetForTesting(); }

    void lengthsCountWhatTheReaderSees_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("ends trimmed") << u"  ab  "_s << qsizetype(2);
        QTest::newRow("line breaks") << u"\n\nabc\r\n"_s << qsizetype(3);
        // Lengths count characters as seen, not code units: the thumb and its skin tone are two
        // code points in four UTF-16 units, yet count as one.
        QTest::newRow("emoji with skin tone") << u"👍🏽"_s << qsizetype(1);
        // Three people joined by two invisible joiners take eight UTF-16 units and still count as
        // one.
        QTest::newRow("family") << u"👩‍👩‍👧"_s << qsizetype(1);
        // The letter e with its combining accent is one character and a is the second.
        QTest::newRow("combining mark") << u"e\u0301a"_s << qsizetype(2);
        QTest::newRow("Chinese") << u"录音卡顿"_s << qsizetype(4);
        QTest::newRow("inner space counts") << u"a b"_s << qsizetype(3);
    }
    void lengthsCountWhatTheReaderSees()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, length);
        QCOMPARE(feedbackLength(text), length);
    }

    void hints_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("tried");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::newRow("empty") << false << 0 << false << u"At least 3 characters — 3 more"_s << false;
        // A text that is too short turns red only after the user has tried to send; before that
        // the hint stays neutral, as in the row above.
        QTest::newRow("short after send") << false << 2 << true << u"At least 3 characters — 1 more"_s << true;
        // Both limits are inclusive: at exactly 3 and exactly 160 characters there is no hint.
        QTest::newRow("minimum") << false << 3 << true << QString() << false;
        QTest::newRow("maximum") << false << 160 << false << QString() << false;
        // A text that is too long is red at once, without an attempt to send: 161 − 160 = 1 too
        // many.
        QTest::newRow("one too many") << false << 161 << false << u"Up to 160 characters — 1 too many"_s << true;
        // 1200 − 160 = 1040, written without a thousands separator.
        QTest::newRow("no grouping") << false << 1200 << false << u"Up to 160 characters — 1040 too many"_s << true;
        QTest::newRow("zh short") << true << 0 << false << u"至少 3 个字，还差 3 个"_s << false;
        QTest::newRow("zh long") << true << 170 << false << u"最多 160 个字，多了 10 个"_s << true;
    }
    void hints()
    {
        QFETCH(bool, chinese);
        QFETCH(int, count);
        QFETCH(bool, tried);
        QFETCH(QString, text);
        QFETCH(bool, red);
        // Applied before the hint is built, because the hint comes back as finished text in the
        // current language.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        const auto hint = feedbackLengthHint(count, 3, 160, tried);
        // An empty expected text stands for no hint at all, not for a hint with an empty text.
        QCOMPARE(hint.has_value(), !text.isEmpty());
        if (hint) {
            QCOMPARE(hint->text, text);
            QCOMPARE(hint->red, red);
        }
    }

    void sendErrors_data()
    {
        QTest::addColumn<int>("error"); // an AccountError case, or -1 for a failure of another kind
        QTest::addColumn<QString>("text");
        // One text for three rows: server unavailable, offline, and a failure that is no account
        // error. The user can do the same about each of them.
        const QString network =
            u"Couldn’t send (network or server problem). Your draft is still here — tap Try Again."_s;
        QTest::newRow("rate limited")
            << int(AccountError::rateLimited)
            << u"You’ve hit today’s limit (5 a day). Your draft is still here — try again tomorrow."_s;
        QTest::newRow("unauthorized")
            << int(AccountError::unauthorized)
            << u"Your session expired. Sign in again, then send — your draft is still here."_s;
        // The appeal address is built from the server URL given below, of which only the host is
        // used: the scheme, port 8443 and the path v1 must not appear. The adjacent literals are
        // joined before arg() runs, so it fills the %1 in the whole sentence.
        QTest::newRow("banned") << int(AccountError::accountBanned)
                                << u"This account has been disabled. Visit feedback.example.org/appeal to submit an "
                                   u"appeal, or contact %1 with questions."_s.arg(supportEmailAddress());
        QTest::newRow("server unavailable") << int(AccountError::serverUnavailable) << network;
        QTest::newRow("offline") << int(AccountError::offline) << network;
        QTest::newRow("no account error") << -1 << network;
    }
    void sendErrors()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        AppLanguage::applyLive(AppLanguage::en);
        // Stays empty for the row with -1, which is how a failure of another kind reaches the
        // function.
        std::optional<AccountError> thrown;
        if (error >= 0)
            thrown = AccountError(AccountError::Case(error));
        QCOMPARE(feedbackSendErrorText(thrown, QUrl(u"https://feedback.example.org:8443/v1/"_s)), text);
    }

    void screenTitlesFollowTheLanguage()
    {
        // The language changes twice more within this test, so the titles must be looked up on
        // each call and not kept from the first.
        AppLanguage::applyLive(AppLanguage::zhHans);
        const QStringList chinese = feedbackScreenTitles();
        AppLanguage::applyLive(AppLanguage::en);
        const QStringList english = feedbackScreenTitles();
        // Both lists need the same length and order, since the checks below compare them position
        // by position.
        QCOMPARE(english.size(), 17);
        QCOMPARE(chinese.size(), 17);
        QCOMPARE(english.first(), u"General / Not sure"_s);
        QCOMPARE(chinese.first(), u"整体 / 不确定"_s);
        // This title is the same in both languages, while the next one is translated. Checking the
        // two neighbours also catches an entry inserted or lost before them.
        QCOMPARE(chinese.at(11), u"Events"_s);
        QCOMPARE(english.at(11), u"Events"_s);
        QCOMPARE(chinese.at(12), u"搜索"_s);
        QCOMPARE(english.last(), u"Other screen"_s);
        AppLanguage::applyLive(AppLanguage::ja);
        // Other languages are looked up by the English text and never yield the Chinese one.
        QVERIFY(!feedbackScreenTitles().contains(u"搜索"_s));
    }
};

PELKO_TEST(FeedbackDraftTest)
PELKO_TEST(FeedbackLabelsTest)
PELKO_TEST(FeedbackTextsTest)

} // namespace pelko

#include "tst_feedback_draft.moc"
