// The light Markdown of inbox messages: the line classifier over a table of edge cases, the inline text with its
// bold-marker normalisation and link rule, and the styled document the body draws.
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "ui/inbox/inbox_message_body.h"
#include "ui/kit/app_font.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace inbox_message_body_test {

// "p:…", "h:…", "li:marker|text|indent", "hr": one word per block, so a table row reads as the blocks it expects.
QStringList described(const QList<InboxMessageBody::Block> &blocks)
{
    QStringList out;
    for (const InboxMessageBody::Block &block : blocks) {
        switch (block.kind) {
        case InboxMessageBody::Block::Kind::paragraph:
            out << u"p:"_s + block.text;
            break;
        case InboxMessageBody::Block::Kind::heading:
            out << u"h:"_s + block.text;
            break;
        case InboxMessageBody::Block::Kind::listItem:
            // The marker and text go in through one arg call, so a "%2" inside the marker is not
            // taken for a placeholder. The indent is a number and needs a call of its own.
            out << u"li:%1|%2|%3"_s.arg(block.marker, block.text).arg(block.indent);
            break;
        case InboxMessageBody::Block::Kind::divider:
            out << u"hr"_s;
            break;
        }
    }
    return out;
}

QString nbsp(int count)
{
    // Expected paragraphs use these because leading spaces of a text line come out of the
    // classifier as no-break spaces.
    return QString(count, QChar(0x00A0));
}

// The first fragment of the document whose text contains `text`.
QTextFragment fragment(const QTextDocument &document, const QString &text)
{
    // A fragment is a stretch of characters sharing one format, so the wanted text must lie within
    // a single style to be found.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text))
                return it.fragment();
        }
    }
    // An invalid fragment carries an empty format, so text missing from the document fails the
    // italic, strike-out and link checks.
    return {};
}

} // namespace inbox_message_body_test

// Qt Test calls each private slot as a test and pairs a slot with the table of the same name plus
// "_data". init and cleanup run around every table row as well as every plain test. Q_OBJECT in a
// .cpp file needs the .moc include at the end.
class InboxMessageBodyTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::SiteOriginOverride> m_site;

private Q_SLOTS:
    // The link rule depends on the site origin; inlineText and documentStyles expect links for
    // this host.
    void init() { m_site = std::make_unique<test::SiteOriginOverride>("https://pelko.app"); }
    // Without this, the assignment in init would construct the next override before the previous
    // one was destroyed.
    void cleanup() { m_site.reset(); }

    void blocks_data()
    {
        using inbox_message_body_test::nbsp;
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("only blank lines") << u"\n  \n\t\n"_s << QStringList();
        // An asterisk followed by a space is read as a bullet first, leaving "* *" as its text; a
        // divider needs its three characters side by side.
        QTest::newRow("spaced asterisks are a bullet") << u"* * *"_s << QStringList{u"li:•|* *|0"_s};
        QTest::newRow("padded divider") << u" *** "_s << QStringList{u"hr"_s};
        // A divider is exactly three characters, so a fourth hyphen turns the line into text.
        QTest::newRow("four hyphens") << u"----"_s << QStringList{u"p:----"_s};
        QTest::newRow("closing hashes stay") << u"## a ##"_s << QStringList{u"h:a ##"_s};
        QTest::newRow("three spaces before a heading") << u"   # x"_s << QStringList{u"h:x"_s};
        // Three leading spaces still allow a heading. The fourth makes the line a paragraph, and
        // its indent is kept as no-break spaces.
        QTest::newRow("four spaces before a hash") << u"    # x"_s << QStringList{u"p:"_s + nbsp(4) + u"# x"_s};
        QTest::newRow("hash without space") << u"#x"_s << QStringList{u"p:#x"_s};
        QTest::newRow("seven hashes") << u"####### x"_s << QStringList{u"p:####### x"_s};
        QTest::newRow("hyphen without space") << u"-a"_s << QStringList{u"p:-a"_s};
        // The digit count of a list number is limited: "12)" below is a marker, ten digits are
        // plain text.
        QTest::newRow("ten digits") << u"1234567890. x"_s << QStringList{u"p:1234567890. x"_s};
        QTest::newRow("number and parenthesis") << u"12) x"_s << QStringList{u"li:12)|x|0"_s};
        QTest::newRow("bullets") << u"- a\n+ b\n* c\n• d"_s
                                 << QStringList{u"li:•|a|0"_s, u"li:•|b|0"_s, u"li:•|c|0"_s, u"li:•|d|0"_s};
        // A tab counts as four columns of indent.
        QTest::newRow("tab before an item") << u"\t- a"_s << QStringList{u"li:•|a|4"_s};
        // Indent is capped, at 12 for an item and at 16 for text. Twenty spaces therefore give 12
        // here and 16 no-break spaces in the next row, and forty spaces further down also give 16.
        QTest::newRow("twenty spaces before an item") << QString(20, u' ') + u"- a"_s << QStringList{u"li:•|a|12"_s};
        QTest::newRow("twenty spaces before text") << QString(20, u' ') + u"a"_s
                                                   << QStringList{u"p:"_s + nbsp(16) + u"a"_s};
        // "\r\n" must count as one break. Taken as two, it would leave a blank line between a and
        // b and split them into two paragraphs.
        QTest::newRow("windows line ends") << u"a\r\nb"_s << QStringList{u"p:a\nb"_s};
        QTest::newRow("old mac line ends") << u"a\rb"_s << QStringList{u"p:a\nb"_s};
        QTest::newRow("no underlined headings") << u"text\n==="_s << QStringList{u"p:text\n==="_s};
        QTest::newRow("blank line splits paragraphs") << u"a\nb\n\nc"_s << QStringList{u"p:a\nb"_s, u"p:c"_s};
        // An item takes no continuation lines, so the next line starts a paragraph.
        QTest::newRow("paragraph after an item") << u"- a\nb"_s << QStringList{u"li:•|a|0"_s, u"p:b"_s};
        QTest::newRow("heading closes a paragraph") << u"a\n# h\nb"_s << QStringList{u"p:a"_s, u"h:h"_s, u"p:b"_s};
        QTest::newRow("divider closes a paragraph") << u"a\n---\nb"_s << QStringList{u"p:a"_s, u"hr"_s, u"p:b"_s};
        // The classifier leaves tags and inline markers such as an unpaired "**" untouched.
        QTest::newRow("server markup stays text") << u"<b>x</b>\n**"_s << QStringList{u"p:<b>x</b>\n**"_s};
        QTest::newRow("forty spaces") << QString(40, u' ') + u"x"_s << QStringList{u"p:"_s + nbsp(16) + u"x"_s};
    }
    void blocks()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, expected);
        QCOMPARE(inbox_message_body_test::described(InboxMessageBody::blocks(source)), expected);
    }

    void boldMarkers_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        // Markdown does not open bold when a space follows the asterisks, so the padding inside a
        // pair is removed before parsing.
        QTest::newRow("spaces inside") << u"** word **"_s << u"**word**"_s;
        QTest::newRow("tabs inside") << u"**\tword\t**"_s << u"**word**"_s;
        // The source holds one backslash. An escaped opener leaves the whole text alone, including
        // the later pair.
        QTest::newRow("escaped") << u"\\** word **"_s << u"\\** word **"_s;
        QTest::newRow("three asterisks") << u"*** word ***"_s << u"*** word ***"_s;
        QTest::newRow("lone pair") << u"**"_s << u"**"_s;
        // A pair is matched within one line only.
        QTest::newRow("across lines") << u"** a\nb **"_s << u"** a\nb **"_s;
    }
    void boldMarkers()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QCOMPARE(normalizedBoldMarkers(source), expected);
    }

    void inlineText()
    {
        const StyledText bold = inboxInlineMarkdown(u"a ** word ** b"_s);
        QCOMPARE(bold.plainText(), u"a word b"_s);
        bool wordBold = false;
        // The run must be exactly "word": a space left inside the bold part would fail here
        // although the plain text might look right.
        for (const TextRun &run : bold.runs())
            wordBold = wordBold || (run.text == u"word"_s && run.bold);
        QVERIFY(wordBold);

        // Only https on the site's host or its subdomain may link. The others have the host in the
        // path, use http, or merely begin with the site's name.
        const StyledText links = inboxInlineMarkdown(
            u"[site](https://pelko.app/x) [help](https://help.pelko.app) [other](https://evil.example/pelko.app) "
            "[plain](http://pelko.app) [look](https://pelko.app.evil.example)"_s);
        QStringList linked;
        for (const TextRun &run : links.runs()) {
            if (run.hasLink())
                linked << run.text;
        }
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        QCOMPARE(linked, (QStringList{u"site"_s, u"help"_s}));
        // A refused link keeps its label as ordinary text.
        QCOMPARE(links.plainText(), u"site help other plain look"_s);
    }

    void documentStyles()
    {
        using inbox_message_body_test::fragment;
        const StyledText text = inboxInlineMarkdown(u"plain **strong** *em* ~~gone~~ [site](https://pelko.app)"_s);
        for (const bool dark : {false, true}) {
            QTextDocument body;
            // The false flag asks for body text rather than a heading. The 0.3 spacing reads back
            // as 19/64, about 0.297, hence the tolerance below.
            InboxInlineText::buildDocument(body, text, false, 17, 7, 0.3, dark);
            // Dark text is drawn one point smaller, 16 instead of 17.
            const qreal size = dark ? 16 : 17;
            QCOMPARE(fragment(body, u"plain"_s).charFormat().font().pointSizeF(),
                     makeAppFont(dark, size, FontWeight::regular).pointSizeF());
            // Comparing against Medium tells bold from regular without fixing exact weights.
            QVERIFY(fragment(body, u"strong"_s).charFormat().font().weight() > QFont::Medium);
            QVERIFY(fragment(body, u"plain"_s).charFormat().font().weight() < QFont::Medium);
            QVERIFY(fragment(body, u"em"_s).charFormat().font().italic());
            QVERIFY(fragment(body, u"gone"_s).charFormat().font().strikeOut());
            QCOMPARE(fragment(body, u"site"_s).charFormat().anchorHref(), u"https://pelko.app"_s);
            // Qt keeps letter spacing in 1/64 points.
            QVERIFY(qAbs(fragment(body, u"plain"_s).charFormat().font().letterSpacing() - 0.3) < 0.02);
            QCOMPARE(body.begin().blockFormat().lineHeight(), 7.0);

            QTextDocument heading;
            InboxInlineText::buildDocument(heading, inboxInlineMarkdown(u"Title"_s), true, 17, 7, 0.3, dark);
            const QFont font = fragment(heading, u"Title"_s).charFormat().font();
            // A heading is two points larger than the body, 19 in light and 18 in dark. "Title"
            // has no bold markers, so its weight comes from the heading flag alone.
            QCOMPARE(font.pointSizeF(), makeAppFont(dark, size + 2, FontWeight::bold).pointSizeF());
            QVERIFY(font.weight() > QFont::Medium);
        }
    }

    // Whatever the server sends, the body is built and its text shown as written.
    void hostileBodies()
    {
        // Mixes lone "\r" with "\n", and adds unclosed markers, an overlong number, a deep indent,
        // a script link, and a hash and a hyphen with nothing after them.
        const QString source = u"**\r<script>x</script>\r1234567890) y\r"_s + QString(40, u' ')
            + u"z\n[a](javascript:alert(1)) <img src=x>\n#\n-\n***\n~~"_s;
        InboxMessageBody body(source, 17, 7, 12, 0.3);
        body.resize(400, 400);
        body.show();
        // Lets the pending show and layout events run before the text is read.
        QCoreApplication::processEvents();
        QString shown;
        for (const InboxInlineText *text : body.findChildren<InboxInlineText *>()) {
            // The newline keeps the text of two children from joining into a false match.
            shown += text->toPlainText() + u'\n';
            for (const TextRun &run : text->styledText().runs())
                QVERIFY(!run.hasLink());
        }
        // If no text child were found, the loop would check nothing, but the empty string would
        // fail here.
        QVERIFY(shown.contains(u"<script>x</script>"_s));
        QVERIFY(shown.contains(u"<img src=x>"_s));
    }
};

PELKO_TEST(InboxMessageBodyTest)

} // namespace pelko

#include "tst_inbox_message_body.moc"
