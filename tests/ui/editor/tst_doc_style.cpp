/*
 * Checks how DocStyle turns the private keys kept in a QTextDocument into display formats. A case
 * writes a block signature or run keys, calls DocStyle::apply over a character range and reads the
 * resulting margins, fonts, colours and links back from the blocks and fragments. The keys are the
 * source and the formats are derived, so restyling must keep the keys and may be repeated freely.
 * Look and colour theme are shared by the whole process and are put back in cleanup. Further cases
 * cover typing attributes, the text exported for other programs and the register of notes
 * documents.
 */
#include "support/test_registry.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_document.h"
#include "ui/editor/editor_fixtures.h"
#include "ui/editor/editor_key.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace pelko {
namespace doc_style_test {

// A document of one paragraph whose block property holds `signature` (left out when invalid), restyled.
std::unique_ptr<QTextDocument> styledParagraph(const QVariant &signature, bool notes, const QString &text = u"Hello"_s,
                                               const QTextCharFormat &run = {})
{
    // Registration as notes has to precede apply, because sizes and spacings differ between notes
    // and summaries. The run format goes in with the text, so apply finds the run keys already in
    // place.
    auto document = std::make_unique<QTextDocument>();
    if (notes)
        DocStyle::addNotesStorage(document.get());
    QTextCursor cursor(document.get());
    QTextBlockFormat format;
    if (signature.isValid())
        format.setProperty(blockProperty, signature);
    cursor.setBlockFormat(format);
    cursor.insertText(text, run);
    DocStyle::apply(document.get(), 0, text.size(), false);
    return document;
}

// Needs a first paragraph with text: an empty block has no fragment to read a format from.
QTextCharFormat firstRun(const QTextDocument &document)
{
    return document.firstBlock().begin().fragment().charFormat();
}

QTextCharFormat runProperty(int property, const QVariant &value)
{
    QTextCharFormat format;
    format.setProperty(property, value);
    return format;
}

} // namespace doc_style_test

class DocStyleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ThemeStore::shared() outlives a test, so a theme adopted in one case would change the
    // colours that later cases expect.
    void cleanup()
    {
        kit_test::useLook(u"light"_s);
        ThemeStore::shared().adopt(ColorTheme::theme(ColorTheme::kDefaultId), Date::now());
    }

    // A signature reads kind, checked, level, origin, style and spacing, separated by bars, with
    // "-" for no origin or style. The "stored" column is what apply must leave on the block: the
    // same signature with all six fields spelled out.
    void paragraphFormatsFollowTheBlock_data()
    {
        QTest::addColumn<QVariant>("signature");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<qreal>("lineSpacing");
        QTest::addColumn<qreal>("before");
        QTest::addColumn<qreal>("after");
        QTest::addColumn<qreal>("indent");
        // Kept as int because a data row only accepts the exact type its column was declared with,
        // and the font weight enum is not that type.
        const int regular = QFont::Normal;
        const int semibold = QFont::DemiBold;
        // Apply writes a full body signature onto a block that had none, so later readers find
        // one.
        QTest::newRow("no block format") << QVariant() << false << false << u"text|0|0|-|-|0"_s << 16 << regular << 5.0 << 0.0 << 12.0 << 0.0;
        // A value of the wrong type is replaced by the body signature, just like a missing one.
        QTest::newRow("block format that is no text") << QVariant(42) << false << false << u"text|0|0|-|-|0"_s << 16 << regular << 5.0 << 0.0 << 12.0 << 0.0;
        QTest::newRow("unknown kind") << QVariant(u"title|0|0"_s) << false << false << u"text|0|0|-|-|0"_s << 16 << regular << 5.0 << 0.0 << 12.0 << 0.0;
        QTest::newRow("h1 light summary") << QVariant(u"h1|0|0|-|-|0"_s) << false << false << u"h1|0|0|-|-|0"_s << 28 << semibold << 3.0 << 20.0 << 10.0 << 0.0;
        QTest::newRow("h1 dark summary") << QVariant(u"h1|0|0|-|-|0"_s) << true << false << u"h1|0|0|-|-|0"_s << 27 << semibold << 3.0 << 20.0 << 10.0 << 0.0;
        // Notes have their own scale: the same h1 in the dark look drops from 27 to 26 pixels,
        // loses its heavier weight and has no space before it.
        QTest::newRow("h1 dark notes") << QVariant(u"h1|0|0|-|-|0"_s) << true << true << u"h1|0|0|-|-|0"_s << 26 << regular << 1.0 << 0.0 << 6.0 << 0.0;
        // The style sets the text's size and weight (22, semibold, as for h2), while the kind
        // keeps the indent of 26 and the 4 after a bullet.
        QTest::newRow("bullet styled h2") << QVariant(u"bullet|0|0|-|h2|0"_s) << false << false << u"bullet|0|0|-|h2|0"_s << 22 << semibold << 7.0 << 0.0 << 4.0 << 26.0;
        // Each level adds 22 to the indent: 26 + 22 = 48. Body text starts from 0, so its level 2
        // lies at 2 × 22 = 44.
        QTest::newRow("bullet styled h2, level 1") << QVariant(u"bullet|0|1|-|h2|0"_s) << false << false << u"bullet|0|1|-|h2|0"_s << 22 << semibold << 7.0 << 0.0 << 4.0 << 48.0;
        QTest::newRow("kind only") << QVariant(u"bullet"_s) << false << false << u"bullet|0|0|-|-|0"_s << 16 << regular << 5.0 << 0.0 << 4.0 << 26.0;
        // Only the displayed distance is held at 0; the stored signature keeps -3, so the document
        // itself is not altered.
        QTest::newRow("spacing -3 clamps") << QVariant(u"text|0|0|-|-|-3"_s) << false << false << u"text|0|0|-|-|-3"_s << 16 << regular << 0.0 << 0.0 << 12.0 << 0.0;
        // A field that is no whole number falls back to 0 by itself, without discarding the rest
        // of the signature.
        QTest::newRow("unreadable level and spacing") << QVariant(u"text|0|x|-|-|2.5"_s) << false << false << u"text|0|0|-|-|0"_s << 16 << regular << 5.0 << 0.0 << 12.0 << 0.0;
        QTest::newRow("level-2 body") << QVariant(u"text|0|2|-|-|0"_s) << false << false << u"text|0|2|-|-|0"_s << 16 << regular << 5.0 << 0.0 << 12.0 << 44.0;
        // The origin -1000000 is what makes this heading a chapter title and brings the indent of
        // 14. The next row shows that an origin like 5 changes nothing in the layout.
        QTest::newRow("chapter title") << QVariant(u"h2|0|0|-1000000|-|0"_s) << false << false << u"h2|0|0|-1000000|-|0"_s << 22 << semibold << 3.0 << 26.0 << 12.0 << 14.0;
        QTest::newRow("ordinary origin") << QVariant(u"text|0|0|5|-|0"_s) << false << false << u"text|0|0|5|-|0"_s << 16 << regular << 5.0 << 0.0 << 12.0 << 0.0;
        QTest::newRow("code") << QVariant(u"code|0|0|-|-|0"_s) << false << false << u"code|0|0|-|-|0"_s << 13 << regular << 5.0 << 0.0 << 2.0 << 14.0;
        QTest::newRow("quote styled h6") << QVariant(u"quote|0|0|-|h6|1"_s) << false << false << u"quote|0|0|-|h6|1"_s << 13 << semibold << 6.0 << 0.0 << 10.0 << 18.0;
    }
    void paragraphFormatsFollowTheBlock()
    {
        QFETCH(QVariant, signature);
        QFETCH(bool, dark);
        QFETCH(bool, notes);
        QFETCH(QString, stored);
        QFETCH(int, size);
        QFETCH(int, weight);
        QFETCH(qreal, lineSpacing);
        QFETCH(qreal, before);
        QFETCH(qreal, after);
        QFETCH(qreal, indent);
        // The look must be set before styling, since apply resolves sizes for the look in force:
        // an h1 gets 28 pixels in light and 27 in dark.
        kit_test::useLook(dark ? u"dark"_s : u"light"_s);
        const auto document = doc_style_test::styledParagraph(signature, notes);
        const QTextBlockFormat paragraph = document->firstBlock().blockFormat();
        QCOMPARE(paragraph.property(blockProperty).toString(), stored);
        const QFont font = doc_style_test::firstRun(*document).font();
        QCOMPARE(font.pixelSize(), size);
        QCOMPARE(font.weight(), weight);
        // With this type the height is a distance added between lines, not a factor, so 0 means
        // lines without extra space.
        QCOMPARE(paragraph.lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
        QCOMPARE(paragraph.lineHeight(), lineSpacing);
        QCOMPARE(paragraph.topMargin(), before);
        QCOMPARE(paragraph.bottomMargin(), after);
        // First line and the following ones start at the same indent.
        QCOMPARE(paragraph.leftMargin(), indent);
        QCOMPARE(paragraph.textIndent(), 0.0);
    }

    // Every row sets one run key on "Hello" and lists all display attributes, so a key that
    // affects more than it should is caught too.
    void runFormatsFollowTheirKeys_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<int>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("strike");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("codeFill");
        QTest::addColumn<int>("size");
        const int regular = QFont::Normal;
        const int semibold = QFont::DemiBold;
        // An explicit false differs from a missing key: headings are semibold by default, and only
        // the false turns this run regular.
        QTest::newRow("heading run unbolded") << u"h2|0|0|-|-|0"_s << int(boldProperty) << QVariant(false) << regular << false << false << QString() << false << 22;
        QTest::newRow("body run bold") << u"text|0|0|-|-|0"_s << int(boldProperty) << QVariant(true) << semibold << false << false << QString() << false << 16;
        QTest::newRow("italic") << u"text|0|0|-|-|0"_s << int(italicProperty) << QVariant(true) << regular << true << false << QString() << false << 16;
        // The invalid value means that no run key is set at all. The strike comes solely from the
        // 1 in the block's checked field.
        QTest::newRow("checked to-do") << u"todo|1|0|-|-|0"_s << int(boldProperty) << QVariant() << regular << false << true << QString() << false << 16;
        // The segment number becomes an internal link, and the citation is set at 13 pixels
        // instead of the body's 16.
        QTest::newRow("citation") << u"text|0|0|-|-|0"_s << int(segmentProperty) << QVariant(12) << regular << false << false << u"pelko-seg:12"_s << false << 13;
        // The run still gets the citation size, but without a number there is nothing to link to.
        QTest::newRow("citation that is no number") << u"text|0|0|-|-|0"_s << int(segmentProperty) << QVariant(u"x y"_s) << regular << false << false << QString() << false << 13;
        QTest::newRow("link") << u"text|0|0|-|-|0"_s << int(linkProperty) << QVariant(u"https://example.com/a"_s) << regular << false << false << u"https://example.com/a"_s << false << 16;
        // Text that does not parse as a URL gives no anchor, yet the key stays on the run, as the
        // last check of the test confirms.
        QTest::newRow("link that is no URL") << u"text|0|0|-|-|0"_s << int(linkProperty) << QVariant(u"not a url"_s) << regular << false << false << QString() << false << 16;
        QTest::newRow("link that is no text") << u"text|0|0|-|-|0"_s << int(linkProperty) << QVariant(7) << regular << false << false << QString() << false << 16;
        // Inline code is a step smaller than the 16-pixel text around it and carries its own fill.
        QTest::newRow("inline code in body") << u"text|0|0|-|-|0"_s << int(codeProperty) << QVariant(true) << regular << false << false << QString() << true << 15;
        // Inside a code paragraph the run keeps the block's 13 pixels and gets no fill, as the
        // whole paragraph already has a background.
        QTest::newRow("inline code in a code block") << u"code|0|0|-|-|0"_s << int(codeProperty) << QVariant(true) << regular << false << false << QString() << false << 13;
        QTest::newRow("size") << u"text|0|0|-|-|0"_s << int(sizeProperty) << QVariant(20.0) << regular << false << false << QString() << false << 20;
        QTest::newRow("size that is no number") << u"text|0|0|-|-|0"_s << int(sizeProperty) << QVariant(u"big"_s) << regular << false << false << QString() << false << 16;
    }
    void runFormatsFollowTheirKeys()
    {
        QFETCH(QString, signature);
        QFETCH(int, property);
        QFETCH(QVariant, value);
        QFETCH(int, weight);
        QFETCH(bool, italic);
        QFETCH(bool, strike);
        QFETCH(QString, link);
        QFETCH(bool, codeFill);
        QFETCH(int, size);
        const QTextCharFormat run = value.isValid() ? doc_style_test::runProperty(property, value) : QTextCharFormat();
        const auto document = doc_style_test::styledParagraph(signature, false, u"Hello"_s, run);
        const QTextCharFormat styled = doc_style_test::firstRun(*document);
        QCOMPARE(styled.font().weight(), weight);
        QCOMPARE(styled.fontItalic(), italic);
        QCOMPARE(styled.fontStrikeOut(), strike);
        QCOMPARE(styled.anchorHref(), link);
        // The anchor flag has to go together with the address; a flag without an address would
        // leave a link that leads nowhere.
        QCOMPARE(styled.isAnchor(), !link.isEmpty());
        QCOMPARE(styled.background().style() != Qt::NoBrush, codeFill);
        QCOMPARE(styled.font().pixelSize(), size);
        // The private key is kept as it was.
        if (value.isValid())
            QCOMPARE(styled.property(property), value);
    }

    void citationsAreRaisedAndNeverSlanted()
    {
        // All three keys sit on one run to settle which wins: the citation suppresses the slant,
        // the monospaced family and the code fill.
        QTextCharFormat run = doc_style_test::runProperty(segmentProperty, 12);
        run.setProperty(italicProperty, true);
        run.setProperty(codeProperty, true);
        const auto document = doc_style_test::styledParagraph(u"text|0|0|-|-|0"_s, false, u"0:12"_s, run);
        const QTextCharFormat styled = doc_style_test::firstRun(*document);
        QVERIFY(!styled.fontItalic());
        QCOMPARE(styled.property(baselineRaiseProperty).toDouble(), 1.0);
        QVERIFY(!styled.font().families().constFirst().contains(u"Mono"_s));
        // A linked code run gets no fill.
        QCOMPARE(styled.background().style(), Qt::NoBrush);
    }

    void checkedToDoLosesItsLookWhenUnchecked()
    {
        const auto document = doc_style_test::styledParagraph(u"todo|1|0|-|-|0"_s, false);
        QCOMPARE(doc_style_test::firstRun(*document).foreground().color(), secondaryTextColor().light());
        QTextCursor cursor(document.get());
        // Starts from a copy of the existing format because setBlockFormat replaces everything,
        // and margins left out here would be lost.
        QTextBlockFormat format = document->firstBlock().blockFormat();
        format.setProperty(blockProperty, u"todo|0|0|-|-|0"_s);
        cursor.setBlockFormat(format);
        // Changing the signature does not touch the runs. Apply has to take the strike and the
        // grey away again, not just add looks on top of old ones.
        DocStyle::apply(document.get(), 0, 5, false);
        const QTextCharFormat styled = doc_style_test::firstRun(*document);
        QVERIFY(!styled.fontStrikeOut());
        QCOMPARE(styled.foreground().color(), primaryTextColor().light());
    }

    void quoteTextKeepsTheQuoteColour()
    {
        // The checked field is 1 and the style is h6, yet neither may replace the colour that the
        // quote kind gives.
        const auto document = doc_style_test::styledParagraph(u"quote|1|0|-|h6|0"_s, false);
        QCOMPARE(doc_style_test::firstRun(*document).foreground().color(), DocStyle::quoteText().light());
    }

    void restyleKeepsTextAndPrivateKeysAndIsIdempotent()
    {
        QTextDocument document;
        DocTextDocument::load(&document, editor_test::everyKindDocument(false));
        const AttributedText before = DocTextDocument::attributedText(&document);
        DocStyle::apply(&document, 0, document.characterCount(), false);
        QCOMPARE(DocTextDocument::attributedText(&document), before);
        // The HTML covers the display formats, which attributedText above does not speak for.
        // Anything that builds up from one styling to the next, such as a size scaled twice, would
        // make the second HTML differ.
        const QString html = document.toHtml();
        DocStyle::apply(&document, 0, document.characterCount(), false);
        QCOMPARE(document.toHtml(), html);
    }

    void restylePastTheEndIsClamped()
    {
        QTextDocument document;
        DocTextDocument::load(&document, editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::text, u"one"_s),
                                                                  editor_test::paragraph(DocBlock::Kind::h1, u"two"_s)}));
        // The text "one", separator, "two" has 7 characters, so -4 lies before it and 500 far
        // behind. Both calls must cope, and the h1 at the end must still have its 28 pixels.
        DocStyle::apply(&document, -4, 2, true);
        DocStyle::apply(&document, 500, 20, false);
        QCOMPARE(document.lastBlock().begin().fragment().charFormat().font().pixelSize(), 28);
        QTextDocument empty;
        DocStyle::apply(&empty, 0, 10, false);
        // An empty document stays without a signature, unlike a paragraph with text, which is
        // given the body one.
        QVERIFY(!empty.firstBlock().blockFormat().hasProperty(blockProperty));
    }

    void clippedRestyleTouchesOnlyTheRange()
    {
        QTextDocument document;
        DocTextDocument::load(&document, editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::h1, u"abcdef"_s)}));
        DocStyle::apply(&document, 0, 6, false);
        QTextCursor cursor(&document);
        cursor.setPosition(2);
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        QTextCharFormat plain;
        plain.setProperty(italicProperty, true);
        // This replaces the format of "cd", so those two characters lose their display format and
        // hold just the italic key.
        cursor.setCharFormat(plain);
        cursor.setPosition(0);
        cursor.setPosition(6, QTextCursor::KeepAnchor);
        // Now all six characters carry the italic key, but none is shown slanted until apply runs
        // over it.
        cursor.mergeCharFormat(plain);
        // The last argument limits the work to the range, here characters 2 and 3.
        DocStyle::apply(&document, 2, 2, true);
        // Outside the range the runs keep their old display format: upright.
        QTextCursor probe(&document);
        // A cursor reports the format of the character before it: position 1 reads "a", outside
        // the range, and position 3 reads "c", inside it.
        probe.setPosition(1);
        QVERIFY(!probe.charFormat().fontItalic());
        probe.setPosition(3);
        QVERIFY(probe.charFormat().fontItalic());
    }

    // Nominal means not adjusted for the look: although it is dark, the size is 28, where a styled
    // h1 would show 27. The character format also carries the block's signature and a flag, so
    // typed text can be told from styled text.
    void typingAttributesAreNominal()
    {
        kit_test::useLook(u"dark"_s);
        const DocStyle::TypingAttributes typing = DocStyle::typingAttributes(*BlockInfo::parse(u"bullet|0|1|-|h1|0"_s));
        QCOMPARE(typing.character.property(blockProperty).toString(), u"bullet|0|1|-|h1|0"_s);
        QVERIFY(typing.character.property(typingRawProperty).toBool());
        QCOMPARE(typing.character.font().pixelSize(), 28);
        QCOMPARE(typing.character.font().weight(), int(QFont::DemiBold));
        QCOMPARE(typing.paragraph.leftMargin(), 48.0);
    }

    void fontsFallBackToNotoCjk()
    {
        const QFont font = DocStyle::font(false, 16, QFont::DemiBold);
        // Families are tried in order, so the CJK font comes last and serves only the characters
        // that the ones before it lack.
        QCOMPARE(font.families().constLast(), u"Noto Sans CJK SC"_s);
        // 0.92 × 16 is 14.72, which rounds to 15, the size expected for inline code in body text.
        QCOMPARE(DocStyle::font(true, 16, QFont::Normal).pixelSize(), 15); // 0.92 × 16
    }

    void coloursFollowTheTheme()
    {
        // Joins the light and dark values in one string, so both are checked without switching the
        // look.
        const auto pair = [](const AdaptiveColor &c) -> QString { return c.light().name() + u" "_s + c.dark().name(); };
        QCOMPARE(pair(DocStyle::accent()), u"#2e87f5 #4a8fe7"_s);
        QCOMPARE(pair(DocStyle::accentSoft()), u"#d1e3fc #293b53"_s);
        const ColorTheme other = ColorTheme::theme(u"Sage");
        // Were this the default theme, the comparisons below could pass without any colour having
        // followed the change.
        QVERIFY(!other.isDefault());
        ThemeStore::shared().adopt(other, Date::now());
        QCOMPARE(DocStyle::accent(), AdaptiveColor::fromValues(other.brandL, other.brandD));
        // The expected soft accent is worked out from the brand colour, mixed with white for light
        // and with a near-black grey for dark.
        QCOMPARE(DocStyle::accentSoft(), AdaptiveColor::fromValues(mixColor(other.brandL, 0xFFFFFF, 0.76),
                                                                   mixColor(other.brandD, 0x1C1C1E, 0.74)));
    }

    void portableTextNumbersFromOneAndDropsPrivateKeys()
    {
        QTextDocument document;
        DocTextDocument::load(&document, editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::numbered, u"one"_s),
                                                                  editor_test::paragraph(DocBlock::Kind::numbered, u"two"_s),
                                                                  editor_test::paragraph(DocBlock::Kind::numbered, u"three"_s),
                                                                  editor_test::paragraph(DocBlock::Kind::bullet, u"dot"_s),
                                                                  editor_test::paragraph(DocBlock::Kind::todo, u"do"_s)}));
        DocStyle::apply(&document, 0, document.characterCount(), false);
        const int second = document.findBlockByNumber(1).position();
        // "two" starts at 4 and characterCount() is 21 with the final separator. 21 - 1 - 4 = 16
        // characters reach exactly to the end of "do". Numbering starts again at 1 because the
        // copy begins with the second item.
        const auto portable = DocStyle::portableText(&document, second, document.characterCount() - 1 - second);
        QCOMPARE(portable->toPlainText(), u"1. two\n2. three\n• dot\n☐ do"_s);
        // Characters 1 to 4 are "ne", the separator and "t". An item cut at its start gets no
        // marker, while one cut at its end does.
        const auto middle = DocStyle::portableText(&document, 1, 4);
        QCOMPARE(middle->toPlainText(), u"ne\n2. t"_s); // the first item counts though it has no marker
        for (QTextBlock block = portable->begin(); block.isValid(); block = block.next()) {
            QVERIFY(!block.blockFormat().hasProperty(blockProperty));
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                // Qt leaves the ids from UserProperty upwards to applications, so staying below it
                // proves that no private key is left on a run.
                for (int property : it.fragment().charFormat().properties().keys())
                    QVERIFY(property < QTextFormat::UserProperty);
            }
        }
    }

    void notesStoragesAreHeldWeakly()
    {
        auto document = std::make_unique<QTextDocument>();
        // After the reset the address is only looked up, not read through. The entry must be gone
        // by then, since a new document could be allocated at the same address and would pass for
        // notes.
        const QTextDocument *address = document.get();
        DocStyle::addNotesStorage(document.get());
        QVERIFY(DocStyle::isNotesStorage(address));
        document.reset();
        QVERIFY(!DocStyle::isNotesStorage(address));
    }
};

PELKO_TEST(DocStyleTest)

} // namespace pelko

#include "tst_doc_style.moc"
