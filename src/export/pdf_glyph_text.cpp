/*
 * Draws laid-out lines as glyph runs while noting which characters each glyph stands for, then
 * gives the finished PDF new ToUnicode maps made from those notes, so that text copied from it
 * reads as it was laid out. drawLine() records the glyph count and texts of each run;
 * withTextMaps() reads the PDF back, pairs its text objects with those runs by order and count,
 * and appends the maps as an incremental update. The runs must therefore appear in the PDF in the
 * order they were drawn here. A count that differs, or a structure the parser does not follow,
 * gives no result instead of a guess.
 */
#include "export/pdf_glyph_text.h"

#include "export/paint_calls.h"

#include <QByteArrayView>
#include <QGlyphRun>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRegularExpression>
#include <QTextFormat>
#include <QTextLayout>
#include <QtConcurrent/qtconcurrentmap.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace pdf_glyph_text_detail {

// One glyph as a glyph run of a single character gives it: a cluster's characters all give the same ones.
struct Placed {
    QRawFont font;
    quint32 glyph = 0;
    QPointF position;
    // The position takes part in the comparison, so the two equal glyphs of "ll" still count as
    // two clusters.
    bool operator==(const Placed &) const = default;
};

QList<Placed> placed(const QTextLine &line, int from, int length)
{
    QList<Placed> out;
    for (const QGlyphRun &run : line.glyphRuns(from, length)) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            out.append({run.rawFont(), glyphs[i], positions.value(i)});
    }
    return out;
}

// The objects of a PDF as Qt writes it: one cross-reference table, indirect page contents and resources.
class PdfFile
{
public:
    explicit PdfFile(const QByteArray &data) : m_data(data) {}

    // Has to succeed before object(), trailer() or tableAt() are of use. It reads the one table
    // that the last "startxref" points to and does not follow a /Prev entry.
    bool readTable()
    {
        const qsizetype mark = m_data.lastIndexOf("startxref");
        if (mark < 0)
            return false;
        m_pos = mark + 9;
        bool ok = false;
        m_tableAt = token().toLongLong(&ok);
        if (!ok || m_tableAt <= 0 || m_tableAt >= m_data.size())
            return false;
        m_pos = m_tableAt;
        if (token() != "xref")
            return false;
        // A section head such as "0 3" is followed by three entries of offset, generation and
        // kind, for objects 0, 1 and 2. At the end of the data token() gives an empty word, which
        // is no number, so a table without a trailer ends the loop with false.
        for (QByteArray first = token(); first != "trailer"; first = token()) {
            bool firstOk = false;
            bool countOk = false;
            const int number = first.toInt(&firstOk);
            const int count = token().toInt(&countOk);
            if (!firstOk || !countOk || count < 0)
                return false;
            for (int i = 0; i < count; ++i) {
                bool offsetOk = false;
                const qsizetype offset = token().toLongLong(&offsetOk);
                token(); // generation
                const QByteArray kind = token();
                if (!offsetOk || (kind != "n" && kind != "f"))
                    return false;
                // Free entries get no offset, so object() finds nothing under their numbers.
                if (kind == "n")
                    m_offsets.insert(number + i, offset);
            }
        }
        // The position is just behind the word "trailer" here, so this takes the trailer's
        // dictionary.
        const qsizetype end = m_data.indexOf("startxref", m_pos);
        m_trailer = QString::fromLatin1(m_data.mid(m_pos, end - m_pos));
        return true;
    }

    // An object's dictionary (or other direct value) and, for a stream, its data as stored.
    std::optional<std::pair<QString, QByteArray>> object(int number) const
    {
        const auto found = m_offsets.constFind(number);
        if (found == m_offsets.cend())
            return std::nullopt;
        // The offset points at the object's number, as in "12 0 obj"; searching from there skips
        // the number and generation, and the 3 added below skips "obj" itself.
        const qsizetype begin = m_data.indexOf("obj", *found);
        const qsizetype end = m_data.indexOf("endobj", *found);
        if (begin < 0 || end < 0)
            return std::nullopt;
        // A "stream" found behind this object's "endobj" belongs to a later object, and this one
        // is a plain value.
        const qsizetype stream = m_data.indexOf("stream", begin);
        if (stream < 0 || stream > end)
            return std::pair{QString::fromLatin1(m_data.mid(begin + 3, end - begin - 3)), QByteArray()};
        const QString dictionary = QString::fromLatin1(m_data.mid(begin + 3, stream - begin - 3));
        // The length is either direct, "/Length 120", or a reference, "/Length 13 0 R". The second
        // group tells them apart; with a reference the number captured first is the object that
        // holds the size.
        static const QRegularExpression lengthKey(u"/Length\\s+(\\d+)(\\s+\\d+\\s+R)?(?![\\w])"_s);
        const QRegularExpressionMatch length = lengthKey.match(dictionary);
        if (!length.hasMatch())
            return std::nullopt;
        qsizetype size = length.captured(1).toLongLong();
        if (length.hasCaptured(2)) {
            const auto value = object(int(size));
            if (!value)
                return std::nullopt;
            size = value->first.trimmed().toLongLong();
        }
        // Skips the word "stream" and the one line end after it, which is not part of the data.
        // Any further byte is data, even if it looks like white space.
        qsizetype start = stream + 6;
        if (m_data.mid(start, 2) == "\r\n")
            start += 2;
        else if (start < m_data.size() && m_data.at(start) == '\n')
            ++start;
        if (size < 0 || start + size > m_data.size())
            return std::nullopt;
        return std::pair{dictionary, m_data.mid(start, size)};
    }

    QString trailer() const { return m_trailer; }
    qsizetype tableAt() const { return m_tableAt; }

private:
    // Gives the next word between white space and moves past it; an empty array means the data has
    // ended.
    QByteArray token()
    {
        while (m_pos < m_data.size() && QChar::isSpace(uchar(m_data.at(m_pos))))
            ++m_pos;
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && !QChar::isSpace(uchar(m_data.at(m_pos))))
            ++m_pos;
        return m_data.mid(start, m_pos - start);
    }

    // A reference, not a copy: the bytes handed to the constructor must outlive this object.
    const QByteArray &m_data;
    QHash<int, qsizetype> m_offsets;
    QString m_trailer;
    qsizetype m_tableAt = 0;
    qsizetype m_pos = 0;
};

// The pattern of a reference under a key: "/Key 12 0 R".
QRegularExpression referencePattern(const QString &key)
{
    // The white space required after the key keeps "Pages" from matching a longer key that begins
    // the same way. The key goes into the pattern unescaped, so it must be a plain name.
    return QRegularExpression(u"/"_s + key + u"\\s+(\\d+)\\s+\\d+\\s+R"_s);
}

std::optional<int> reference(const QString &dictionary, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(dictionary);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

// The pages in order, each as its content streams and its font resources (resource name → font object).
struct Page {
    QList<int> contents;
    QHash<QByteArray, int> fonts;
};

// Walks the page tree depth first, which gives the pages in document order. The depth limit ends
// the walk if a node leads back to itself. One node that cannot be followed fails the whole walk,
// since a page left out would shift the pairing of text objects and runs.
bool collectPages(const PdfFile &file, int node, QList<Page> &pages, int depth)
{
    const auto object = file.object(node);
    if (!object || depth > 32)
        return false;
    const QString &dictionary = object->first;
    static const QRegularExpression anyReference(u"(\\d+)\\s+\\d+\\s+R"_s);
    static const QRegularExpression kids(u"/Kids\\s*\\[([^\\]]*)\\]"_s);
    static const QRegularExpression pagesType(u"/Type\\s*/Pages(?![\\w])"_s);
    if (pagesType.match(dictionary).hasMatch()) {
        const QRegularExpressionMatch list = kids.match(dictionary);
        if (!list.hasMatch())
            return false;
        for (const QRegularExpressionMatch &kid : anyReference.globalMatch(list.captured(1))) {
            if (!collectPages(file, kid.captured(1).toInt(), pages, depth + 1))
                return false;
        }
        return true;
    }
    Page page;
    static const QRegularExpression contents(u"/Contents\\s*(\\[[^\\]]*\\]|\\d+\\s+\\d+\\s+R)"_s);
    const QRegularExpressionMatch streams = contents.match(dictionary);
    // The contents are a single reference or an array of them; both forms yield their references
    // in order. A page without contents is kept with no streams.
    if (streams.hasMatch()) {
        for (const QRegularExpressionMatch &stream : anyReference.globalMatch(streams.captured(1)))
            page.contents.append(stream.captured(1).toInt());
    }
    static const QRegularExpression resourcesKey = referencePattern(u"Resources"_s);
    // Resources are followed where the page's own dictionary names them by reference; anything
    // else ends the walk.
    const std::optional<int> resourcesAt = reference(dictionary, resourcesKey);
    if (!resourcesAt)
        return false;
    const auto resources = file.object(*resourcesAt);
    if (!resources)
        return false;
    static const QRegularExpression fontDictionary(u"/Font\\s*<<([^>]*)>>"_s);
    static const QRegularExpression fontEntry(u"/([^\\s/<>\\[\\]()]+)\\s+(\\d+)\\s+\\d+\\s+R"_s);
    const QRegularExpressionMatch fonts = fontDictionary.match(resources->first);
    if (fonts.hasMatch()) {
        // An entry such as "/F7 7 0 R" is stored as F7 without its slash, the form in which
        // textObjects() gives font names.
        for (const QRegularExpressionMatch &entry : fontEntry.globalMatch(fonts.captured(1)))
            page.fonts.insert(entry.captured(1).toLatin1(), entry.captured(2).toInt());
    }
    pages.append(page);
    return true;
}

// The glyph codes of one text object (BT … ET), and the font resource they are shown in from each code on where it
// changes (a text object shows its glyphs in one font as a rule).
struct Shown {
    std::vector<quint16> codes;
    // Each entry holds the index of the first code in that font. With codes 5, 6, 7 and entries
    // (0, F1), (2, F2), codes 5 and 6 are in F1 and 7 is in F2. The names are views, so the
    // stream's bytes must stay in place while this is used.
    std::vector<std::pair<size_t, QByteArrayView>> fonts;
};

inline bool isDelimiter(char c)
{
    switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return true;
    default:
        return false;
    }
}

// A byte QChar::isSpace counts as white space: tab to carriage return, the space, and 0x85 and 0xA0 of Latin-1.
inline bool isSpace(char c)
{
    const uchar u = uchar(c);
    return u == 0x20 || (u >= 0x09 && u <= 0x0d) || u == 0x85 || u == 0xa0;
}

// A word against a literal of known length, which the compiler compares in place.
template <qsizetype N>
inline bool isWord(QByteArrayView word, const char (&literal)[N])
{
    // N counts the literal's closing zero byte, hence the N - 1.
    return word.size() == N - 1 && std::memcmp(word.data(), literal, N - 1) == 0;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the text objects of a content stream; nothing when it holds what this reader does not follow (an inline
// image's data, a string shown in any form but a hexadecimal Tj). A stream of a long document holds hundreds of
// thousands of tokens, so they are read as views into the stream and only the last two operands are kept; the
// font names are views into the stream too.
std::optional<std::vector<Shown>> textObjects(const QByteArray &content)
{
    std::vector<Shown> out;
    // The operands since the last operator; only the last two are ever read.
    QByteArrayView last;
    QByteArrayView beforeLast;
    qsizetype operandCount = 0;
    const auto operand = [&](QByteArrayView token) {
        beforeLast = last;
        last = token;
        ++operandCount;
    };
    // Kept outside the text object: one that sets no font of its own is taken to show in the font
    // set last.
    QByteArrayView font;
    std::optional<Shown> current;
    // Needs an open text object, which the Tj branch checks first. A new font entry is made just
    // where the font differs from the last one, so repeated Tf operators for the same font add
    // nothing.
    const auto show = [&](quint16 code) {
        if (current->fonts.empty() || current->fonts.back().second != font)
            current->fonts.push_back({current->codes.size(), font});
        current->codes.push_back(code);
    };
    const char *const data = content.constData();
    qsizetype i = 0;
    const qsizetype n = content.size();
    while (i < n) {
        const char c = data[i];
        if (isSpace(c)) {
            ++i;
        } else if (c == '%') {
            while (i < n && data[i] != '\n' && data[i] != '\r')
                ++i;
        } else if (c == '/') {
            // The slash stays in the operand, and Tf relies on it to tell a name from other
            // operands.
            qsizetype end = i + 1;
            while (end < n && !isSpace(data[end]) && !isDelimiter(data[end]))
                ++end;
            operand(QByteArrayView(data + i, end - i));
            i = end;
        } else if (c == '<' && i + 1 < n && data[i + 1] == '<') {
            // Tested ahead of the single '<', which would take a dictionary for a hexadecimal
            // string.
            operand("<<");
            i += 2;
        } else if (c == '>' && i + 1 < n && data[i + 1] == '>') {
            operand(">>");
            i += 2;
        } else if (c == '<') {
            const qsizetype end = content.indexOf('>', i);
            if (end < 0)
                return std::nullopt;
            // The brackets stay in the operand: Tj knows the hexadecimal form by the leading '<'
            // and then cuts both off.
            operand(QByteArrayView(data + i, end - i + 1));
            i = end + 1;
        } else if (c == '(') {
            // Parentheses nest and a backslash takes the next byte with it, so (a\)b(c)) is one
            // operand.
            int depth = 0;
            qsizetype end = i;
            for (; end < n; ++end) {
                const char d = data[end];
                if (d == '\\')
                    ++end;
                else if (d == '(')
                    ++depth;
                else if (d == ')' && --depth == 0)
                    break;
            }
            // In a string that is not closed the loop can run past the last byte; the bound keeps
            // the view inside the content.
            operand(QByteArrayView(data + i, std::min(end, n - 1) - i + 1));
            i = end + 1;
        } else if (isDelimiter(c)) {
            operand(QByteArrayView(data + i, 1));
            ++i;
        } else {
            qsizetype end = i;
            while (end < n && !isSpace(data[end]) && !isDelimiter(data[end]))
                ++end;
            const QByteArrayView word(data + i, end - i);
            i = end;
            const char lead = word.isEmpty() ? ' ' : word.at(0);
            // The first character is enough to tell a number, as no PDF operator begins with a
            // digit, a sign or a point.
            const bool number = lead == '+' || lead == '-' || lead == '.' || (lead >= '0' && lead <= '9');
            if (number || isWord(word, "true") || isWord(word, "false") || isWord(word, "null")) {
                operand(word);
                continue;
            }
            // Passing over one of these would lose glyphs from the count and pair later codes with
            // the wrong texts, so the whole stream is given up.
            if (isWord(word, "BI") || isWord(word, "ID") || isWord(word, "TJ") || isWord(word, "'")
                || isWord(word, "\""))
                return std::nullopt;
            if (isWord(word, "BT")) {
                current = Shown{};
            } else if (isWord(word, "ET")) {
                // A text object without codes is dropped, just as drawLine() records no run
                // without glyphs; the two sequences would otherwise drift apart.
                if (current && !current->codes.empty())
                    out.push_back(std::move(*current));
                current.reset();
            } else if (isWord(word, "Tf") && operandCount >= 2 && beforeLast.startsWith('/')) {
                // The operands are the name and the size, as in "/F7 12 Tf", so the name is the
                // one before the last.
                font = beforeLast.sliced(1);
            } else if (isWord(word, "Tj")) {
                if (!current || operandCount == 0 || !last.startsWith('<'))
                    return std::nullopt;
                const QByteArrayView digits = last.sliced(1, last.size() - 2);
                // The usual string is nothing but digits and is decoded in place. Any other goes
                // through fromHex, which passes over white space inside the string but needs a
                // copy.
                bool plain = digits.size() % 2 == 0;
                for (qsizetype k = 0; plain && k < digits.size(); ++k)
                    plain = hexDigit(digits[k]) >= 0;
                if (plain) {
                    // Four digits make one code, high byte first: <00410042> shows the codes
                    // 0x0041 and 0x0042.
                    for (qsizetype k = 0; k + 3 < digits.size(); k += 4) {
                        const int code = hexDigit(digits[k]) << 12 | hexDigit(digits[k + 1]) << 8
                            | hexDigit(digits[k + 2]) << 4 | hexDigit(digits[k + 3]);
                        show(quint16(code));
                    }
                } else {
                    const QByteArray hex = QByteArray::fromHex(digits.toByteArray());
                    for (qsizetype k = 0; k + 1 < hex.size(); k += 2)
                        show(quint16(uchar(hex.at(k)) << 8 | uchar(hex.at(k + 1))));
                }
            }
            // An operator uses up its operands; without this reset a later Tj or Tf could pick up
            // one left from before.
            last = {};
            beforeLast = {};
            operandCount = 0;
        }
    }
    return out;
}

// Data without the Flate filter is returned as it is. Data that fails to inflate comes back empty,
// so any glyphs it showed are missing from the count that withTextMaps() checks.
QByteArray inflate(const QString &dictionary, const QByteArray &data)
{
    if (!dictionary.contains(u"/FlateDecode"_s))
        return data;
    // qUncompress reads the expected size ahead of the zlib data, and grows its buffer when the guess is short.
    QByteArray framed(4, '\0');
    // The guess is eight times the stored size, capped to stay within a signed 32-bit number, and
    // is written high byte first: 1000 bytes give 8000, the bytes 00 00 1F 40.
    const quint32 guess = quint32(std::min<qsizetype>(data.size() * 8, 0x7fffffff));
    framed[0] = char(guess >> 24);
    framed[1] = char(guess >> 16);
    framed[2] = char(guess >> 8);
    framed[3] = char(guess);
    return qUncompress(framed + data);
}

QByteArray hexCode(quint16 code)
{
    // Four upper-case digits for any code: 0x41 becomes "0041". The maps declare two-byte codes,
    // so leading zeros must stay.
    return QByteArray::number(code, 16).rightJustified(4, '0').toUpper();
}

// The text of each glyph code of one font, the first noted for it: codes are small numbers given out in order.
class CodeTexts
{
public:
    void note(quint16 code, const QString &text)
    {
        // Codes skipped on the way stay unset: noting code 5 first makes six entries, of which 0
        // to 4 are empty and are left out of the map.
        if (code >= m_texts.size())
            m_texts.resize(code + 1);
        if (!m_texts[code])
            m_texts[code] = text;
    }
    const std::vector<std::optional<QString>> &texts() const { return m_texts; }

private:
    std::vector<std::optional<QString>> m_texts;
};

QByteArray toUnicodeMap(const CodeTexts &codes)
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<quint16, QString>> entries;
    // Going through the codes by index gives the entries in ascending order.
    for (size_t code = 0; code < codes.texts().size(); ++code) {
        if (codes.texts()[code])
            entries.push_back({quint16(code), *codes.texts()[code]});
    }
    // A bfchar section holds at most 100 entries.
    for (size_t first = 0; first < entries.size(); first += 100) {
        // The last section takes what remains: 250 entries make sections of 100, 100 and 50.
        const size_t end = std::min(entries.size(), first + 100);
        out += QByteArray::number(qsizetype(end - first)) + " beginbfchar\n";
        for (size_t k = first; k < end; ++k) {
            out += '<' + hexCode(entries[k].first) + "> <";
            // The text is written as UTF-16 units, so one code can stand for several characters: a
            // ligature for "fi" gives <00660069>, and a character beyond 0xFFFF gives its
            // surrogate pair.
            for (const QChar unit : entries[k].second)
                out += hexCode(unit.unicode());
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

} // namespace pdf_glyph_text_detail

// Asks the line for the glyphs of one character at a time and joins neighbours that give the same
// glyphs into a cluster. If "f" and "i" both give one ligature glyph, that glyph gets the text
// "fi". `from` and `length` count in the layout's whole text, which `all` must be.
void PdfGlyphText::learn(const QTextLine &line, const QString &all, int from, int length)
{
    using namespace pdf_glyph_text_detail;
    const auto note = [this](const QList<Placed> &cluster, const QString &text) {
        const bool alone = cluster.size() == 1;
        // Index 0 stands for "no text", so m_texts must already have an entry when the first text
        // is added.
        const auto textIndex = [&] {
            m_texts.push_back(text);
            return quint32(m_texts.size() - 1);
        };
        for (qsizetype g = 0; g < cluster.size(); ++g) {
            QHash<quint32, Known> &known = m_known[cluster[g].font];
            const auto found = known.find(cluster[g].glyph);
            // The first glyph of a cluster carries the whole text and the others none, so that
            // copying does not repeat it. A glyph that later turns up as a cluster of its own
            // takes that text instead, once: an "e" first met with a separate accent glyph stood
            // for both characters, and from then on stands for "e" alone.
            if (found == known.end())
                known.insert(cluster[g].glyph, {g == 0 && !text.isEmpty() ? textIndex() : 0, alone});
            else if (alone && !found->alone)
                *found = {text.isEmpty() ? 0 : textIndex(), true};
        }
    };
    QList<Placed> cluster;
    QString text;
    for (int c = from; c < from + length; ++c) {
        const QList<Placed> glyphs = placed(line, c, 1);
        // A character that gives no glyphs ends the open cluster and starts none, so its text is
        // not noted.
        if (glyphs != cluster || glyphs.isEmpty()) {
            if (!cluster.isEmpty())
                note(cluster, text);
            cluster = glyphs;
            text.clear();
        }
        if (!glyphs.isEmpty())
            text += all.at(c);
    }
    // The loop notes a cluster when the next one begins, which leaves the last one to be noted
    // here.
    if (!cluster.isEmpty())
        note(cluster, text);
}

// Draws the line run by run and records each run's glyph count and texts for withTextMaps(). The
// painter gets back the pen it came with.
void PdfGlyphText::drawLine(PaintCalls &painter, const QTextLayout &layout, const QTextLine &line,
                            const QPointF &position)
{
    using namespace pdf_glyph_text_detail;
    const int lineStart = line.textStart();
    const int lineEnd = lineStart + line.textLength();
    // The line in pieces of one format each (a piece no format covers keeps the painter's pen).
    std::vector<std::pair<std::pair<int, int>, const QTextLayout::FormatRange *>> pieces;
    // The pieces point into this list, so it has to live until the drawing below is done.
    const QList<QTextLayout::FormatRange> formats = layout.formats();
    int covered = lineStart;
    std::vector<const QTextLayout::FormatRange *> sorted;
    for (const QTextLayout::FormatRange &range : formats)
        sorted.push_back(&range);
    std::sort(sorted.begin(), sorted.end(), [](auto *a, auto *b) { return a->start < b->start; });
    for (const QTextLayout::FormatRange *range : sorted) {
        // Cuts a range to the line and to what earlier ranges left free, so where two overlap the
        // one that starts first keeps the overlap. For a line from 10 to 20 with ranges 5 to 12
        // and 15 to 18 the pieces are 10–12 formatted, 12–15 plain, 15–18 formatted and 18–20
        // plain.
        const int start = std::max(range->start, covered);
        const int end = std::min(range->start + range->length, lineEnd);
        if (start >= end)
            continue;
        if (start > covered)
            pieces.push_back({{covered, start}, nullptr});
        pieces.push_back({{start, end}, range});
        covered = end;
    }
    if (covered < lineEnd)
        pieces.push_back({{covered, lineEnd}, nullptr});

    // The texts of every glyph of the runs, appended to the texts drawn; false, and nothing appended, while a glyph
    // is not known yet, or with `whatever` the empty text for it (a glyph that learning its piece did not reach:
    // none of its characters gives it).
    const auto textsOf = [this](const QList<QGlyphRun> &runs, bool whatever) {
        // Remembered so that a failed attempt can be taken back; m_drawnTexts must hold exactly
        // one entry for each glyph drawn.
        const size_t start = m_drawnTexts.size();
        for (const QGlyphRun &run : runs) {
            const QList<quint32> glyphs = run.glyphIndexes();
            if (glyphs.isEmpty())
                continue;
            const auto found = m_known.constFind(run.rawFont());
            const QHash<quint32, Known> *font = found == m_known.cend() ? nullptr : &*found;
            for (const quint32 glyph : glyphs) {
                const auto known = font ? font->constFind(glyph) : QHash<quint32, Known>::const_iterator();
                if (font && known != font->cend()) {
                    m_drawnTexts.push_back(known->text);
                } else if (whatever) {
                    m_drawnTexts.push_back(0);
                } else {
                    m_drawnTexts.resize(start);
                    return false;
                }
            }
        }
        return true;
    };
    const QPen pen = painter.pen();
    for (const auto &[span, range] : pieces) {
        const int length = span.second - span.first;
        const QList<QGlyphRun> runs = line.glyphRuns(span.first, length);
        // Learning walks the piece character by character, so it is done just for pieces with a
        // glyph not seen before. The second attempt accepts unknown glyphs and so always appends a
        // full set.
        if (!textsOf(runs, false)) {
            learn(line, layout.text(), span.first, length);
            textsOf(runs, true);
        }
        if (range && range->format.hasProperty(QTextFormat::ForegroundBrush))
            painter.setPen(QPen(range->format.foreground(), 0));
        else
            painter.setPen(pen);
        // m_drawnRuns holds running totals, not single counts: after a total of 10, runs of 3 and
        // 5 glyphs add 13 and 18. A run's texts lie between the total before it and its own.
        size_t end = m_drawnRuns.empty() ? 0 : m_drawnRuns.back();
        for (const QGlyphRun &run : runs) {
            const qsizetype glyphs = run.glyphIndexes().size();
            // textsOf() skips empty runs as well, which keeps totals and texts in step.
            if (glyphs == 0)
                continue;
            painter.drawGlyphRun(position, run);
            m_drawnRuns.push_back(end += size_t(glyphs));
        }
    }
    painter.setPen(pen);
}

// Returns the given bytes with the new maps appended, or nothing if the PDF cannot be read or does
// not pair exactly with the recorded runs. It changes no state here.
std::optional<QByteArray> PdfGlyphText::withTextMaps(const QByteArray &pdf) const
{
    using namespace pdf_glyph_text_detail;
    PdfFile file(pdf);
    if (!file.readTable())
        return std::nullopt;
    const QString trailer = file.trailer();
    const std::optional<int> root = reference(trailer, referencePattern(u"Root"_s));
    static const QRegularExpression sizeKey(u"/Size\\s+(\\d+)"_s);
    const QRegularExpressionMatch size = sizeKey.match(trailer);
    if (!root || !size.hasMatch())
        return std::nullopt;
    const auto catalog = file.object(*root);
    if (!catalog)
        return std::nullopt;
    const std::optional<int> pagesAt = reference(catalog->first, referencePattern(u"Pages"_s));
    QList<Page> pages;
    if (!pagesAt || !collectPages(file, *pagesAt, pages, 0))
        return std::nullopt;

    // The content streams in page order, each inflated and read on the worker threads: reading them is most of
    // this pass, and a stream's reading needs nothing but its bytes.
    struct Stream {
        // Points into `pages`, which must not change from here on.
        const Page *page = nullptr;
        QString dictionary;
        QByteArray data;
        std::optional<std::vector<Shown>> shown;
    };
    std::vector<Stream> streams;
    for (const Page &page : std::as_const(pages)) {
        for (const int number : page.contents) {
            auto content = file.object(number);
            if (!content)
                return std::nullopt;
            streams.push_back({&page, std::move(content->first), std::move(content->second), {}});
        }
    }
    // Returns when every stream is done. Each call touches its own element alone, so no lock is
    // needed. The inflated bytes replace the stored ones before they are read, because the font
    // names found are views into them; `streams` must keep its elements in place afterwards.
    QtConcurrent::blockingMap(streams, [](Stream &stream) {
        stream.data = inflate(stream.dictionary, stream.data);
        stream.shown = textObjects(stream.data);
    });

    // Each text object is one glyph run drawn here, in the same order; its codes are the run's glyphs.
    std::map<int, CodeTexts> maps; // per ToUnicode object
    QHash<int, int> toUnicodeOf;   // font object → its ToUnicode object
    static const QRegularExpression toUnicodeKey = referencePattern(u"ToUnicode"_s);
    size_t drawn = 0;
    for (const Stream &stream : streams) {
        if (!stream.shown)
            return std::nullopt;
        for (const Shown &text : *stream.shown) {
            // More text objects than recorded runs: something else was drawn as text, and it
            // cannot be told which.
            if (drawn >= m_drawnRuns.size())
                return std::nullopt;
            // With totals 13 and 18 the second run's texts start at 13, and its text object must
            // show 5 codes.
            const size_t first = drawn > 0 ? m_drawnRuns[drawn - 1] : 0;
            if (m_drawnRuns[drawn++] - first != text.codes.size())
                return std::nullopt;
            for (size_t f = 0; f < text.fonts.size(); ++f) {
                const auto fontAt = stream.page->fonts.constFind(text.fonts[f].second.toByteArray());
                if (fontAt == stream.page->fonts.cend())
                    return std::nullopt;
                // Looks up each font object's map reference once, however many text objects use
                // it. Fonts that share a map object also share its texts.
                if (!toUnicodeOf.contains(*fontAt)) {
                    const auto font = file.object(*fontAt);
                    const std::optional<int> map = font ? reference(font->first, toUnicodeKey) : std::nullopt;
                    if (!map)
                        return std::nullopt;
                    toUnicodeOf.insert(*fontAt, *map);
                }
                CodeTexts &codes = maps[toUnicodeOf.value(*fontAt)];
                // A font's codes end where the next entry begins, or with the text object.
                const size_t end = f + 1 < text.fonts.size() ? text.fonts[f + 1].first : text.codes.size();
                for (size_t k = text.fonts[f].first; k < end; ++k) {
                    // The code and the text at the same place belong to the same glyph. A glyph
                    // without text notes nothing, which leaves the code free for a text met later.
                    if (const quint32 known = m_drawnTexts[first + k])
                        codes.note(text.codes[k], m_texts[known]);
                }
            }
        }
    }
    // Runs left over mean that some drawn text was not found in the PDF, so the pairs made so far
    // cannot be relied on.
    if (drawn != m_drawnRuns.size())
        return std::nullopt;

    // An incremental update: the new maps under the old object numbers, a table of their offsets, and a trailer
    // that leads back to the original table.
    QByteArray out = pdf;
    // The original bytes stay as they are, so the offsets in the old table remain right; the line
    // end just puts the first new object on a line of its own.
    if (!out.endsWith('\n'))
        out += '\n';
    std::map<int, qsizetype> offsets;
    for (const auto &[object, codes] : maps) {
        const QByteArray map = toUnicodeMap(codes);
        // Taken before the object is appended, as the table needs the place where its number
        // begins.
        offsets[object] = out.size();
        out += QByteArray::number(object) + " 0 obj\n<< /Length " + QByteArray::number(map.size()) + " >>\nstream\n"
            + map + "endstream\nendobj\n";
    }
    const qsizetype tableAt = out.size();
    out += "xref\n";
    for (const auto &[object, offset] : offsets) {
        // Each object gets a section of its own, as the numbers need not follow one another. An
        // entry must be exactly 20 bytes long: ten digits of offset, and ten more for the rest
        // with the space before the line end.
        out += QByteArray::number(object) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0')
            + " 00000 n \n";
    }
    static const QRegularExpression infoKey(u"/Info\\s+(\\d+\\s+\\d+\\s+R)"_s);
    const QRegularExpressionMatch info = infoKey.match(trailer);
    // Readers start from this last trailer, so it repeats the root and the document information.
    // The size can stay because the maps reuse existing object numbers.
    out += "trailer\n<< /Size " + size.captured(1).toLatin1() + " /Root " + QByteArray::number(*root) + " 0 R";
    if (info.hasMatch())
        out += " /Info " + info.captured(1).toLatin1();
    // /Prev names the original table, where readers find the objects not replaced here;
    // "startxref" names the new one.
    out += " /Prev " + QByteArray::number(file.tableAt()) + " >>\nstartxref\n" + QByteArray::number(tableAt)
        + "\n%%EOF\n";
    return out;
}

} // namespace pelko
