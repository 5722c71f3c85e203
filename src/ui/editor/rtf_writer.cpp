/*
 * Converts a text document to RTF in one walk over its blocks and their fragments. The body is
 * built first, because the colour table stands before it in the output but is filled while the
 * runs are written. Each fragment becomes a group in braces, so its formatting ends with it. The
 * result is plain ASCII.
 */
#include "ui/editor/rtf_writer.h"

#include <QColor>
#include <QFontInfo>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace rtf_writer_detail {

// Twentieths of a point, the unit of RTF's indents and spaces.
int twips(qreal points)
{
    // Rounds to the nearest whole: 18 points give 360, and 0.02 gives 0, which the caller leaves
    // out.
    return int(std::lround(points * 20));
}

// 7-bit text with RTF's specials escaped; everything else as \uN with a '?' for readers without Unicode.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            // The space ends the control word and is swallowed by the reader; without it a tab
            // before "le" would read as \table.
            out += "\\tab ";
        } else if (u == QChar::LineSeparator || u == u'\n') {
            out += "\\line ";
        } else if (u == QChar::Nbsp) {
            out += "\\~";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x20) {
            // RTF's \u takes a signed 16-bit number; surrogate pairs go as two.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

bool isMonospaced(const QTextCharFormat &format)
{
    // The format may ask for a fixed pitch itself or just name a family that has one, which
    // QFontInfo reports for the font actually resolved.
    return format.fontFixedPitch() || QFontInfo(format.font()).fixedPitch();
}

} // namespace rtf_writer_detail

QByteArray RtfWriter::rtf(const QTextDocument &text)
{
    using namespace rtf_writer_detail;
    if (text.isEmpty())
        return {};
    // The colour table: index 0 is the reader's automatic colour.
    QList<QRgb> colors;
    const auto colorIndex = [&colors](const QTextCharFormat &format) -> int {
        if (!format.hasProperty(QTextFormat::ForegroundBrush))
            return 0;
        const QRgb rgb = format.foreground().color().rgb();
        qsizetype index = colors.indexOf(rgb);
        if (index < 0) {
            colors.append(rgb);
            index = colors.size() - 1;
        }
        // Shifted by one, as 0 is taken: the first colour used gets 1, the second 2, and a
        // repeated one its old number.
        return int(index) + 1;
    };

    QByteArray body;
    bool firstBlock = true;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (!firstBlock)
            body += "\\par\n";
        firstBlock = false;
        const QTextBlockFormat paragraph = block.blockFormat();
        // Resets paragraph and character formatting, so nothing carries over from the block before
        // and zero margins can be left out.
        body += "\\pard\\plain";
        if (const int left = twips(paragraph.leftMargin()); left != 0)
            body += "\\li" + QByteArray::number(left);
        if (const int first = twips(paragraph.textIndent()); first != 0)
            body += "\\fi" + QByteArray::number(first);
        if (const int before = twips(paragraph.topMargin()); before != 0)
            body += "\\sb" + QByteArray::number(before);
        if (const int after = twips(paragraph.bottomMargin()); after != 0)
            body += "\\sa" + QByteArray::number(after);
        body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QFont font = format.font();
            QByteArray run = "{";
            run += isMonospaced(format) ? "\\f1" : "\\f0";
            if (font.weight() >= QFont::DemiBold)
                run += "\\b";
            if (font.italic())
                run += "\\i";
            if (font.underline())
                run += "\\ul";
            if (font.strikeOut())
                run += "\\strike";
            // Qt gives -1 for the unit the font was not sized in. A pixel size is taken over as
            // the same number of points; \fs counts half points, so 13 becomes 26.
            const qreal size = font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF();
            if (size > 0)
                run += "\\fs" + QByteArray::number(int(std::lround(size * 2)));
            if (const int color = colorIndex(format); color > 0)
                run += "\\cf" + QByteArray::number(color);
            run += ' ';
            const QByteArray chars = escaped(fragment.text());
            if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                QString href = format.anchorHref();
                // A quote in the address would end the quoted argument of HYPERLINK early.
                href.replace(u"\""_s, u"%22"_s);
                run += "{\\field{\\*\\fldinst HYPERLINK \"" + escaped(href) + "\"}{\\fldrslt " + chars + "}}";
            } else {
                run += chars;
            }
            run += '}';
            body += run;
        }
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier;}}\n";
    out += "{\\colortbl;";
    for (const QRgb rgb : colors) {
        out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue"
            + QByteArray::number(qBlue(rgb)) + ';';
    }
    out += "}\n";
    out += body;
    out += "\n}";
    return out;
}

} // namespace pelko
