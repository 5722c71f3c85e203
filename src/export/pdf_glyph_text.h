#pragma once
// The characters behind the glyphs of a PDF we draw. Qt's PDF writer gives each embedded font a ToUnicode map made
// by looking every character up in the font's character map, keeping the first that reaches a glyph: a glyph no
// character reaches that way (the digits of Latin text in Noto Sans CJK, which its layout features pick) maps to
// nothing, a glyph two characters share maps to the lower one (月 to the Kangxi radical ⽉, the space to the tab),
// and copying, searching or extracting the text then loses or changes those characters. The typesetter draws its
// lines through here instead, glyph run by glyph run, noting what each glyph was laid out from; once the file is
// written, an incremental update gives every font a ToUnicode map made from those notes.
#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <optional>
#include <vector>

class QPointF;
class QTextLayout;
class QTextLine;

namespace pelko {

class PaintCalls;

class PdfGlyphText
{
public:
    // Draws the line as QTextLine::draw does (the same glyphs at the same places in each range's colour), as calls
    // for the painter that makes the file, and notes the text of every glyph drawn.
    void drawLine(PaintCalls &painter, const QTextLayout &layout, const QTextLine &line, const QPointF &position);

    // The file as written by Qt with an update appended that replaces each font's ToUnicode map by the noted
    // text; nothing when the file's drawing does not match what was drawn through here.
    std::optional<QByteArray> withTextMaps(const QByteArray &pdf) const;

private:
    void learn(const QTextLine &line, const QString &text, int from, int length);

    // The text of every glyph drawn, in order, as an index into the texts noted; where each run's glyphs end.
    std::vector<quint32> m_drawnTexts;
    std::vector<size_t> m_drawnRuns;
    // The texts glyphs were laid out from, the empty one first.
    std::vector<QString> m_texts{QString()};
    // Per font, the text its glyphs were laid out from; a glyph alone in its cluster wins over one of several.
    struct Known {
        quint32 text = 0;
        bool alone = false;
    };
    QHash<QRawFont, QHash<quint32, Known>> m_known;
};

} // namespace pelko
