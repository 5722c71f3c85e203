#pragma once
// Painter calls noted on one thread and made on another. The typesetter reads each page's glyph runs out of its
// layouts and notes them here, while a thread of its own draws the pages already noted into the PDF writer, so
// that the writer's drawing and page compression run beside the reading instead of after it.
//
// A glyph run's font belongs to the thread that laid the run out, so the calls carry each font as a description,
// and the drawing thread draws with its own font made from it. Each description is checked, where it is noted, to
// make a font that draws as the one the run was laid out with; one that does not is reported, and the runs are
// then drawn on their own thread.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <variant>
#include <vector>

class QPainter;

namespace pelko {

class PaintCalls
{
public:
    struct Font {
        QString family;
        double pixelSize = 0;
        int weight = QFont::Normal;
        QFont::Style style = QFont::StyleNormal;
        QFont::HintingPreference hinting = QFont::PreferDefaultHinting;
    };
    struct Pen {
        QPen pen;
    };
    struct Brush {
        QBrush brush;
    };
    struct Fill {
        QRectF rect;
        QColor color;
    };
    struct Rect {
        QRectF rect;
    };
    // A font's first use: the glyph runs after it name it by the number of fonts noted before it.
    struct NewFont {
        Font font;
    };
    struct Glyphs {
        QPointF position;
        int font = 0;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        QGlyphRun::GlyphRunFlags flags;
    };
    using Call = std::variant<Pen, Brush, Fill, Rect, NewFont, Glyphs>;

    // The pen the calls noted so far leave the painter with (a new painter's own at the start).
    const QPen &pen() const { return m_pen; }
    void setPen(const QPen &pen);
    void setBrush(const QBrush &brush);
    void fillRect(const QRectF &rect, const QColor &color);
    void drawRect(const QRectF &rect);
    void drawGlyphRun(const QPointF &position, const QGlyphRun &run);

    // Whether every font noted so far is made again from its description, on another thread, as a font that draws
    // alike.
    bool fontsMadeAgain() const { return m_madeAgain; }

    // The calls noted since the last take, in order; the pen and the fonts noted stay.
    std::vector<Call> take();

    // The font a description gives on the calling thread.
    static QRawFont make(const Font &font);

    // Makes noted calls on a painter: with fonts made on the painter's thread from their descriptions, or with the
    // very fonts of `source` when the painter is on the thread that noted them.
    class Player
    {
    public:
        explicit Player(const PaintCalls *source = nullptr) : m_source(source) {}
        // False, with nothing more drawn, once a font cannot be made.
        bool play(QPainter &painter, const std::vector<Call> &calls);

    private:
        const PaintCalls *m_source;
        std::vector<QRawFont> m_fonts;
    };

private:
    std::vector<Call> m_calls;
    QPen m_pen;
    QHash<QRawFont, int> m_fontNumbers;
    std::vector<QRawFont> m_fonts;
    bool m_madeAgain = true;
};

} // namespace pelko
