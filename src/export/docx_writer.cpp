/*
 * Builds a Word .docx package from parsed Markdown blocks by joining WordprocessingML strings. The
 * document call takes the current time and passes it with the blocks to the parts step, which
 * walks the blocks once, appends each one's XML to a body string and wraps that body and the fixed
 * parts as named zip entries; the archive writer then packs them. Inline text goes through the
 * Markdown inline parser and is escaped piece by piece, while the paragraph and style helpers
 * insert what they are given as finished XML. Lists share a Numbering object that grows as the
 * body is built, so the numbering part can be written only after the last block. Style names,
 * relationship ids and part paths are plain strings repeated in several functions and must agree.
 */
#include "export/docx_writer.h"

#include "core/clock.h"
#include "core/date.h"

#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko {

namespace docx_writer_detail {

// An XML declaration counts only at the very start of a part, so each part function puts this
// before anything else.
const QString kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"_s;
const QString kMainNamespace = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"_s;
const QString kRelationshipsNamespace = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"_s;
const QString kSansFont = u"PingFang SC"_s;
const QString kSerifFont = u"Times New Roman"_s;
const QString kChineseSerifFont = u"Songti SC"_s;
// Width between the page margins in twentieths of a point: the page is 11906 wide with margins of
// 1400 left and right, and 11906 - 1400 - 1400 = 9106. It must change together with the page size
// and margins in documentPart.
constexpr int kTextWidth = 9106;
// Number of list depths given a definition; deeper items are clamped to the last one, index 3.
constexpr int kLevels = 4;
// Marks a line break inside a block's text; run() turns it into a Word break, since escape() would
// pass it through as an ordinary character.
constexpr QChar kLineSeparator(0x2028);

QString sansFonts() { return DocxWriter::fonts(kSansFont, kSansFont); }

// A Word field is a sequence of runs: begin, instruction, separate, cached result, end. The "1" is
// only the cached result, shown until the application computes the real page number or count.
QString field(const QString &instruction)
{
    return u"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> "_s
        + instruction
        + u" </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r>"
          "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"_s;
}

// One paragraph style; Normal alone is the default and is based on nothing.
QString style(const QString &id, const QString &name, const QString &base, const QString &paragraphProperties,
              const QString &runProperties)
{
    QString xml = u"<w:style w:type=\"paragraph\""_s;
    if (base.isEmpty())
        xml += u" w:default=\"1\""_s;
    xml += u" w:styleId=\""_s + id + u"\"><w:name w:val=\""_s + name + u"\"/>"_s;
    if (!base.isEmpty())
        xml += u"<w:basedOn w:val=\""_s + base + u"\"/>"_s;
    // The children of a style have a fixed order in the schema: name, basedOn, next, qFormat, then
    // paragraph and run properties. With this one, pressing Enter after a title continues in the
    // Subtitle style.
    if (id == u"Title"_s)
        xml += u"<w:next w:val=\"Subtitle\"/>"_s;
    return xml + u"<w:qFormat/><w:pPr>"_s + paragraphProperties + u"</w:pPr><w:rPr>"_s + runProperties
        + u"</w:rPr></w:style>"_s;
}

// Word counts font sizes in half points, so 24 is 12 pt and 21 is 10.5 pt. The second element sets
// the same size for complex scripts, which ignore the first.
QString sizes(int halfPoints)
{
    const QString value = QString::number(halfPoints);
    return u"<w:sz w:val=\""_s + value + u"\"/><w:szCs w:val=\""_s + value + u"\"/>"_s;
}

QString color(const QString &hex) { return u"<w:color w:val=\""_s + hex + u"\"/>"_s; }

// The text is still Markdown here; runs() parses its inline marks and escapes it.
QString blockParagraph(const QString &style, const QString &text)
{
    return DocxWriter::paragraph(style, {}, DocxWriter::runs(text));
}

// Markdown levels are shifted by one because the document title has its own block kind and style:
// "##" becomes Heading1 and "###" Heading2. Any other level falls to Heading3.
QString headingStyle(int level)
{
    if (level == 2)
        return u"Heading1"_s;
    if (level == 3)
        return u"Heading2"_s;
    return u"Heading3"_s;
}

QString relationship(const QString &id, const QString &type, const QString &target)
{
    return u"<Relationship Id=\""_s + id + u"\" Type=\""_s + type + u"\" Target=\""_s + target + u"\"/>"_s;
}

QString overrideEntry(const QString &part, const QString &type)
{
    return u"<Override PartName=\""_s + part + u"\" ContentType=\""_s + type + u"\"/>"_s;
}

// Part names here are absolute, with a leading slash, and must match the entry names in parts(). A
// part without an override would get the plain application/xml default, by which Word cannot tell
// its role.
QString contentTypesPart()
{
    const QString word = u"application/vnd.openxmlformats-officedocument.wordprocessingml."_s;
    return kDeclaration
        + u"<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"_s
        + overrideEntry(u"/word/document.xml"_s, word + u"document.main+xml"_s)
        + overrideEntry(u"/word/styles.xml"_s, word + u"styles+xml"_s)
        + overrideEntry(u"/word/numbering.xml"_s, word + u"numbering+xml"_s)
        + overrideEntry(u"/word/header1.xml"_s, word + u"header+xml"_s)
        + overrideEntry(u"/word/footer1.xml"_s, word + u"footer+xml"_s)
        + overrideEntry(u"/docProps/core.xml"_s, u"application/vnd.openxmlformats-package.core-properties+xml"_s)
        + u"</Types>"_s;
}

// Targets are relative to the package root here, whereas documentRelationshipsPart gives them
// relative to the word folder, hence "word/document.xml" here but "styles.xml" there.
QString packageRelationshipsPart()
{
    return kDeclaration + u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"_s
        + relationship(u"rId1"_s, kRelationshipsNamespace + u"/officeDocument"_s, u"word/document.xml"_s)
        + relationship(u"rId2"_s,
                       u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"_s,
                       u"docProps/core.xml"_s)
        + u"</Relationships>"_s;
}

// The header and footer ids are the ones the section properties in documentPart refer to; renaming
// one side alone breaks the link.
QString documentRelationshipsPart()
{
    return kDeclaration + u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"_s
        + relationship(u"rIdStyles"_s, kRelationshipsNamespace + u"/styles"_s, u"styles.xml"_s)
        + relationship(u"rIdNumbering"_s, kRelationshipsNamespace + u"/numbering"_s, u"numbering.xml"_s)
        + relationship(u"rIdHeader"_s, kRelationshipsNamespace + u"/header"_s, u"header1.xml"_s)
        + relationship(u"rIdFooter"_s, kRelationshipsNamespace + u"/footer"_s, u"footer1.xml"_s)
        + u"</Relationships>"_s;
}

QString corePropertiesPart(const QString &title, const QDateTime &created)
{
    // The time is converted to UTC before formatting because the pattern prints a literal Z: 09:30
    // at UTC+8 is written as 01:30:00Z.
    return kDeclaration
        + u"<cp:coreProperties"
          " xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
          " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\""
          " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>"_s
        + DocxWriter::escape(title) + u"</dc:title><dc:creator>Pelko</dc:creator>"
          "<dcterms:created xsi:type=\"dcterms:W3CDTF\">"_s
        + created.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s) + u"</dcterms:created></cp:coreProperties>"_s;
}

QString headerPart(const QString &title)
{
    return kDeclaration + u"<w:hdr xmlns:w=\""_s + kMainNamespace
        + u"\"><w:p><w:pPr><w:pStyle w:val=\"Header\"/></w:pPr><w:r><w:t xml:space=\"preserve\">"_s
        + DocxWriter::escape(title) + u"</w:t></w:r></w:p></w:hdr>"_s;
}

QString footerPart()
{
    return kDeclaration + u"<w:ftr xmlns:w=\""_s + kMainNamespace
        + u"\"><w:p><w:pPr><w:pStyle w:val=\"Footer\"/></w:pPr>"_s + field(u"PAGE"_s)
        + u"<w:r><w:t xml:space=\"preserve\"> / </w:t></w:r>"_s + field(u"NUMPAGES"_s) + u"</w:p></w:ftr>"_s;
}

QString documentPart(const QString &body)
{
    // The section properties must be the last child of the body. The titlePg flag gives the first
    // page its own header and footer: no first-page header is referenced, so that page shows none,
    // while the footer is referenced for both types and its page number appears from page one.
    return kDeclaration + u"<w:document xmlns:w=\""_s + kMainNamespace + u"\" xmlns:r=\""_s
        + kRelationshipsNamespace + u"\">\n<w:body>"_s + body
        + u"<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>"
          "<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>"
          "<w:footerReference w:type=\"first\" r:id=\"rIdFooter\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
          "<w:pgMar w:top=\"1400\" w:right=\"1400\" w:bottom=\"1480\" w:left=\"1400\" w:header=\"720\""
          " w:footer=\"720\" w:gutter=\"0\"/><w:titlePg/></w:sectPr></w:body>\n</w:document>"_s;
}

} // namespace docx_writer_detail

// The result fits both element text and double-quoted attributes; apostrophes stay as they are, so
// it does not suit single-quoted ones. It works on UTF-16 units, and the halves of a surrogate
// pair pass through the default case unchanged and in order.
QString DocxWriter::escape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        // Tabs and newlines become spaces so that the words around them stay apart. A carriage
        // return is dropped by the default case, so "\r\n" leaves one space, not two.
        case u'\t':
        case u'\n': out += u' '; break;
        case u'"': out += u"&quot;"_s; break;
        case u'&': out += u"&amp;"_s; break;
        case u'<': out += u"&lt;"_s; break;
        case u'>': out += u"&gt;"_s; break;
        default:
            // XML 1.0 cannot carry the other controls nor the two non-characters.
            if (u >= 0x20 && u != 0xFFFE && u != 0xFFFF)
                out += c;
        }
    }
    return out;
}

// Word picks the font per character by script, so one run can mix Latin letters in the first font
// with Chinese ones in the second. The names are inserted unescaped.
QString DocxWriter::fonts(const QString &latin, const QString &eastAsian)
{
    return u"<w:rFonts w:ascii=\""_s + latin + u"\" w:hAnsi=\""_s + latin + u"\" w:eastAsia=\""_s + eastAsian
        + u"\" w:cs=\""_s + latin + u"\"/>"_s;
}

// The style reference has to come first among the paragraph properties, so the extra ones are
// appended after it and must themselves be in schema order. Empty runs are allowed and give a
// blank paragraph.
QString DocxWriter::paragraph(const QString &style, const QString &extraProperties, const QString &runs)
{
    return u"<w:p><w:pPr><w:pStyle w:val=\""_s + style + u"\"/>"_s + extraProperties + u"</w:pPr>"_s + runs
        + u"</w:p>"_s;
}

QString DocxWriter::run(const ExportMarkdownParser::InlineRun &inlineRun)
{
    // Run properties are appended in schema order, fonts, bold, italic, size, which is why the
    // code flag is tested twice.
    QString properties;
    if (inlineRun.code)
        properties += u"<w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\"/>"_s;
    if (inlineRun.bold)
        properties += u"<w:b/><w:bCs/>"_s;
    if (inlineRun.italic)
        properties += u"<w:i/><w:iCs/>"_s;
    // Code is set at 10.5 pt in whatever paragraph it stands, against 12 pt body text.
    if (inlineRun.code)
        properties += u"<w:sz w:val=\"21\"/>"_s;
    if (!properties.isEmpty())
        properties = u"<w:rPr>"_s + properties + u"</w:rPr>"_s;
    QString xml;
    bool first = true;
    // Text "a", U+2028, "b" gives three runs: "a", a break, "b". Each text run repeats the
    // properties, because formatting does not carry over from one run to the next.
    for (const QStringView piece : QStringView(inlineRun.text).split(docx_writer_detail::kLineSeparator)) {
        if (!first)
            xml += u"<w:r><w:br/></w:r>"_s;
        first = false;
        // Without the preserve attribute, spaces at the ends of a run are lost, and words on
        // either side of a bold or code span would run together.
        xml += u"<w:r>"_s + properties + u"<w:t xml:space=\"preserve\">"_s + escape(piece) + u"</w:t></w:r>"_s;
    }
    return xml;
}

QString DocxWriter::runs(const QString &text)
{
    QString xml;
    for (const ExportMarkdownParser::InlineRun &inlineRun : ExportMarkdownParser::inlineRuns(text))
        xml += run(inlineRun);
    return xml;
}

QString DocxWriter::table(const QList<QStringList> &rows)
{
    // The widest row sets the column count, and shorter rows are filled up with empty cells below.
    // Without any cell there is no table, which also keeps the width division from dividing by
    // zero.
    qsizetype columns = 0;
    for (const QStringList &row : rows)
        columns = std::max(columns, row.size());
    if (columns == 0)
        return {};
    // A width of type pct is counted in fiftieths of a percent, so 5000 is the full text width.
    QString xml = u"<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders>"_s;
    for (const QString &side : {u"top"_s, u"left"_s, u"bottom"_s, u"right"_s, u"insideH"_s, u"insideV"_s})
        xml += u"<w:"_s + side + u" w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"D6D8DE\"/>"_s;
    xml += u"</w:tblBorders><w:tblCellMar><w:top w:w=\"80\" w:type=\"dxa\"/><w:left w:w=\"100\" w:type=\"dxa\"/>"
           "<w:bottom w:w=\"80\" w:type=\"dxa\"/><w:right w:w=\"100\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
           "<w:tblGrid>"_s;
    // Equal columns with the remainder dropped: 4 columns get 9106 / 4 = 2276 each.
    const QString width = QString::number(columns > docx_writer_detail::kTextWidth
                                              ? 0
                                              : docx_writer_detail::kTextWidth / columns);
    for (qsizetype column = 0; column < columns; ++column)
        xml += u"<w:gridCol w:w=\""_s + width + u"\"/>"_s;
    xml += u"</w:tblGrid>"_s;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // The first row is taken as the header: it is shaded, gets its own text style, and
        // tblHeader makes Word repeat it at the top of each page the table runs onto.
        const bool header = r == 0;
        xml += header ? u"<w:tr><w:trPr><w:tblHeader/></w:trPr>"_s : u"<w:tr>"_s;
        for (qsizetype column = 0; column < columns; ++column) {
            xml += u"<w:tc><w:tcPr>"_s;
            if (header)
                xml += u"<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F4F5F8\"/>"_s;
            // A cell must hold at least one paragraph, so one is written even for empty text.
            // value() returns an empty string past the end of a short row: with rows of 3 and 2
            // cells, the second row gets a blank third cell.
            xml += u"</w:tcPr>"_s
                + paragraph(header ? u"TableHeader"_s : u"TableText"_s, {}, runs(rows[r].value(column)))
                + u"</w:tc>"_s;
        }
        xml += u"</w:tr>"_s;
    }
    // The empty paragraph, exactly 8 pt high, is the gap below the table. It also keeps two tables
    // in a row apart, which Word would otherwise join into one.
    return xml + u"</w:tbl>"_s
        + paragraph(u"Normal"_s, u"<w:spacing w:after=\"0\" w:line=\"160\" w:lineRule=\"exact\"/>"_s, {});
}

// Turns one unbroken sequence of item blocks into paragraphs and adds one numbering definition to
// `numbering`. A definition of its own is what makes each list count from its own start instead of
// continuing the previous one.
QString DocxWriter::list(const QList<ExportBlock> &items, Numbering &numbering)
{
    using namespace docx_writer_detail;
    // Ids start at 1 because a numId of 0 means "no numbering" in Word. Both lists in `numbering`
    // grow by one per call, so the same id serves the abstract definition and its instance.
    const QString id = QString::number(numbering.abstractNums.size() + 1);

    std::array<std::optional<ExportListKind::Type>, kLevels> kinds{};
    std::array<int, kLevels> starts{1, 1, 1, 1};
    std::array<qsizetype, kLevels> markerWidths{};
    // Collects what each depth looks like before any XML is written. Tasks are left out, as they
    // carry their own marker and do not use Word's numbering.
    for (const ExportBlock &item : items) {
        if (item.listKind.isTask())
            continue;
        const int level = std::clamp(item.level, 0, kLevels - 1);
        // The first item on a depth decides its type and start value, and later items there follow
        // it even if their own type differs. A first marker of "3" starts the level at 3; Word
        // counts on from there, so later markers are not written out. A marker that is not a bare
        // integer starts at 1.
        if (!kinds[level]) {
            kinds[level] = item.listKind.type;
            bool isNumber = false;
            const int start = item.marker.toInt(&isNumber);
            starts[level] = isNumber ? start : 1;
        }
        // The widest marker decides the indent below, so that a list reaching "10" has room for
        // two digits at every item.
        if (item.listKind.type == ExportListKind::Type::number)
            markerWidths[level] = std::max(markerWidths[level], item.marker.size());
    }

    static const std::array<QString, kLevels> glyphs{u"•"_s, u"◦"_s, u"▪"_s, u"▫"_s};
    std::array<int, kLevels> bases{};
    QString abstractNum = u"<w:abstractNum w:abstractNumId=\""_s + id
        + u"\"><w:multiLevelType w:val=\"multilevel\"/>"_s;
    int base = 0;
    // All four depths are defined even if the list uses fewer; a depth without items counts as
    // bulleted. Each depth begins where the text of the one above begins. For numbers up to "12"
    // with bullets below: level 0 has step 480 and text at 480, level 1 has base 480, step 300 and
    // text at 780.
    for (int m = 0; m < kLevels; ++m) {
        const bool numbered = kinds[m] == ExportListKind::Type::number;
        const int step = numbered ? (markerWidths[m] > 1 ? 480 : 380) : 300;
        const QString format = numbered ? u"decimal"_s : u"bullet"_s;
        // In a level text, %1 stands for the current number of the first level, so depth m,
        // counted from 0, needs m + 1: "%1." at the top and "%2." one deeper.
        const QString levelText = numbered ? u'%' + QString::number(m + 1) + u'.' : glyphs[m];
        const QString runProperties = numbered ? QString()
                                               : u"<w:rPr><w:rFonts w:ascii=\"PingFang SC\" w:hAnsi=\"PingFang SC\""
                                                 " w:eastAsia=\"PingFang SC\"/><w:color w:val=\"616168\"/>"
                                                 "<w:sz w:val=\"20\"/></w:rPr>"_s;
        bases[m] = base;
        // The left indent places the text and the equal hanging step pulls the marker back to the
        // base, with the tab stop bringing the first line to the same edge as wrapped lines.
        const QString left = QString::number(base + step);
        abstractNum += u"<w:lvl w:ilvl=\""_s + QString::number(m) + u"\"><w:start w:val=\""_s
            + QString::number(starts[m]) + u"\"/><w:numFmt w:val=\""_s + format
            + u"\"/><w:suff w:val=\"tab\"/><w:lvlText w:val=\""_s + levelText
            + u"\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\""_s + left
            + u"\"/></w:tabs><w:ind w:left=\""_s + left + u"\" w:hanging=\""_s + QString::number(step)
            + u"\"/></w:pPr>"_s + runProperties + u"</w:lvl>"_s;
        base += step;
    }
    numbering.abstractNums.append(abstractNum + u"</w:abstractNum>"_s);
    numbering.nums.append(u"<w:num w:numId=\""_s + id + u"\"><w:abstractNumId w:val=\""_s + id
                          + u"\"/></w:num>"_s);

    QString xml;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ExportBlock &item = items[i];
        // Items stand 4 pt apart. The last one sets no spacing of its own, so the 9 pt after it
        // comes from the ListParagraph style and separates the list from what follows.
        const QString spacing = i + 1 < items.size() ? u"<w:spacing w:after=\"80\"/>"_s : QString();
        const int level = std::clamp(item.level, 0, kLevels - 1);
        if (item.listKind.isTask()) {
            // The check box and a tab are written as text, with a hanging indent of 360 from the
            // base of the depth. In a list of tasks alone the bases grow by the bullet step, so a
            // task on level 1 has its text at 300 + 360 = 660.
            const QString indent = QString::number(bases[level] + 360);
            // The spacing sits between tabs and indent here, and after numPr in the other branch,
            // because the schema fixes the order of paragraph properties.
            xml += u"<w:p><w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:tabs><w:tab w:val=\"left\" w:pos=\""_s
                + indent + u"\"/></w:tabs>"_s + spacing + u"<w:ind w:left=\""_s + indent
                + u"\" w:hanging=\"360\"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"PingFang SC\""
                  " w:hAnsi=\"PingFang SC\" w:eastAsia=\"PingFang SC\"/></w:rPr><w:t>"_s
                + escape(item.marker) + u"</w:t></w:r><w:r><w:tab/></w:r>"_s + runs(item.text) + u"</w:p>"_s;
        } else {
            xml += u"<w:p><w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\""_s
                + QString::number(level) + u"\"/><w:numId w:val=\""_s + id + u"\"/></w:numPr>"_s + spacing
                + u"</w:pPr>"_s + runs(item.text) + u"</w:p>"_s;
        }
    }
    return xml;
}

// The schema wants all abstract definitions before the first instance, which is why the two are
// collected in separate lists. Call it only after every list() call, or paragraphs will refer to
// numbers that are not defined.
QString DocxWriter::numberingPart(const Numbering &numbering)
{
    return docx_writer_detail::kDeclaration + u"<w:numbering xmlns:w=\""_s + docx_writer_detail::kMainNamespace
        + u"\">"_s + numbering.abstractNums.join(QString()) + numbering.nums.join(QString())
        + u"</w:numbering>"_s;
}

// The ids defined here are the ones used as literals by parts(), table(), list(), headerPart and
// footerPart; a paragraph naming an id that is not here falls back to the default style. Line
// heights marked "exact" are in twentieths of a point, so 380 is 19 pt whatever font is used.
QString DocxWriter::stylesPart()
{
    using namespace docx_writer_detail;
    // Keeps a heading on the same page as the paragraph after it and does not split the heading
    // itself across pages.
    const QString keep = u"<w:keepNext/><w:keepLines/>"_s;
    // Single line spacing with no gap after, replacing the fixed line height and 9 pt gap
    // inherited from Normal.
    const QString headerFooterSpacing = u"<w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"_s;
    const QString headerFooterRun = sansFonts() + color(u"8C8C93"_s) + u"<w:sz w:val=\"17\"/>"_s;
    return kDeclaration + u"<w:styles xmlns:w=\""_s + kMainNamespace
        + u"\"><w:docDefaults><w:rPrDefault><w:rPr>"_s + fonts(kSerifFont, kChineseSerifFont) + sizes(24)
        + u"<w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
          "<w:spacing w:after=\"0\"/></w:pPr></w:pPrDefault></w:docDefaults>"_s
        + style(u"Normal"_s, u"Normal"_s, {},
                u"<w:widowControl/><w:spacing w:after=\"180\" w:line=\"380\" w:lineRule=\"exact\"/>"_s,
                fonts(kSerifFont, kChineseSerifFont) + color(u"17171A"_s) + sizes(24)
                    + u"<w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\"/>"_s)
        + style(u"Title"_s, u"Title"_s, u"Normal"_s,
                u"<w:keepNext/><w:spacing w:before=\"0\" w:after=\"80\" w:line=\"600\" w:lineRule=\"exact\"/>"_s,
                sansFonts() + u"<w:b/><w:bCs/>"_s + sizes(42))
        + style(u"Subtitle"_s, u"Subtitle"_s, u"Normal"_s,
                u"<w:keepNext/><w:spacing w:after=\"440\" w:line=\"300\" w:lineRule=\"exact\"/>"_s,
                sansFonts() + color(u"8C8C93"_s) + sizes(19))
        + style(u"Heading1"_s, u"heading 1"_s, u"Normal"_s,
                keep + u"<w:spacing w:before=\"440\" w:after=\"160\" w:line=\"440\" w:lineRule=\"exact\"/>"
                       "<w:outlineLvl w:val=\"0\"/>"_s,
                sansFonts() + u"<w:b/><w:bCs/>"_s + color(u"2159A3"_s) + sizes(30))
        + style(u"Heading2"_s, u"heading 2"_s, u"Normal"_s,
                keep + u"<w:spacing w:before=\"280\" w:after=\"120\" w:line=\"380\" w:lineRule=\"exact\"/>"
                       "<w:outlineLvl w:val=\"1\"/>"_s,
                sansFonts() + u"<w:b/><w:bCs/>"_s + color(u"17171A"_s) + sizes(25))
        + style(u"Heading3"_s, u"heading 3"_s, u"Normal"_s,
                keep + u"<w:spacing w:before=\"160\" w:after=\"60\" w:line=\"340\" w:lineRule=\"exact\"/>"
                       "<w:outlineLvl w:val=\"2\"/>"_s,
                sansFonts() + color(u"616168"_s) + sizes(21))
        + style(u"ListParagraph"_s, u"List Paragraph"_s, u"Normal"_s,
                u"<w:keepLines/><w:spacing w:after=\"180\"/>"_s, {})
        + style(u"Quote"_s, u"Quote"_s, u"Normal"_s, u"<w:ind w:left=\"280\"/>"_s, color(u"616168"_s))
        + style(u"TableText"_s, u"Table Text"_s, u"Normal"_s,
                u"<w:spacing w:after=\"0\" w:line=\"300\" w:lineRule=\"exact\"/>"_s, sizes(21))
        + style(u"TableHeader"_s, u"Table Header"_s, u"TableText"_s, {}, sansFonts() + u"<w:b/>"_s)
        + style(u"Header"_s, u"header"_s, u"Normal"_s, headerFooterSpacing, headerFooterRun)
        + style(u"Footer"_s, u"footer"_s, u"Normal"_s, headerFooterSpacing + u"<w:jc w:val=\"center\"/>"_s,
                headerFooterRun)
        + u"</w:styles>"_s;
}

QList<StoredZipWriter::Entry> DocxWriter::parts(const QList<ExportBlock> &blocks, const QString &title,
                                                const QDateTime &created)
{
    using namespace docx_writer_detail;
    Numbering numbering;
    QString body;
    // The loop has no step of its own, because a list consumes several blocks at once.
    for (qsizetype i = 0; i < blocks.size();) {
        const ExportBlock &block = blocks[i];
        switch (block.kind) {
        case ExportBlock::Kind::title: body += blockParagraph(u"Title"_s, block.text); break;
        case ExportBlock::Kind::meta: body += blockParagraph(u"Subtitle"_s, block.text); break;
        case ExportBlock::Kind::heading: body += blockParagraph(headingStyle(block.level), block.text); break;
        case ExportBlock::Kind::paragraph: body += blockParagraph(u"Normal"_s, block.text); break;
        case ExportBlock::Kind::quote: body += blockParagraph(u"Quote"_s, block.text); break;
        // A Markdown rule becomes a blank paragraph, not a drawn line.
        case ExportBlock::Kind::rule: body += paragraph(u"Normal"_s, {}, {}); break;
        case ExportBlock::Kind::table: body += table(block.rows); break;
        case ExportBlock::Kind::item: {
            // Takes all items up to the next block of another kind, so a paragraph between two
            // items makes two lists with separate numbering. The current block is an item, so at
            // least one is consumed and the loop moves on.
            qsizetype end = i;
            while (end < blocks.size() && blocks[end].kind == ExportBlock::Kind::item)
                ++end;
            body += list(blocks.mid(i, end - i), numbering);
            i = end;
            // Continues the for loop, not the switch, and so skips the increment below; otherwise
            // the block after the list would be lost.
            continue;
        }
        }
        ++i;
    }
    // The body is complete by now, so `numbering` holds every list it refers to. The title passed
    // in goes to the properties and the page header; the visible title in the text comes from a
    // title block.
    return {
        {u"[Content_Types].xml"_s, contentTypesPart().toUtf8()},
        {u"_rels/.rels"_s, packageRelationshipsPart().toUtf8()},
        {u"docProps/core.xml"_s, corePropertiesPart(title, created).toUtf8()},
        {u"word/document.xml"_s, documentPart(body).toUtf8()},
        {u"word/styles.xml"_s, stylesPart().toUtf8()},
        {u"word/numbering.xml"_s, numberingPart(numbering).toUtf8()},
        {u"word/header1.xml"_s, headerPart(title).toUtf8()},
        {u"word/footer1.xml"_s, footerPart().toUtf8()},
        {u"word/_rels/document.xml.rels"_s, documentRelationshipsPart().toUtf8()},
    };
}

std::expected<QByteArray, StoredZipWriter::Error> DocxWriter::document(const QList<ExportBlock> &blocks,
                                                                       const QString &title)
{
    // The creation time in the properties is the moment of export as the shared clock gives it. An
    // archive error is handed to the caller unchanged.
    return StoredZipWriter::archive(parts(blocks, title, Clock::shared().now().toDateTime()));
}

} // namespace pelko
