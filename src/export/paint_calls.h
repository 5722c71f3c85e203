#pragma once
// Painter calls noted on one thread and made on another. The typesetter reads each page's glyph runs out of its
// layouts and notes them here, while a thread of its own draws the pages already noted into the PDF writer, so
// that the writer's drawing and page compression run beside the reading instead of after it.
#include <QBrush>
#include <QColor>
#include <QGlyphRun>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <variant>
#include <vector>

class QPainter;

namespace pelko {

class PaintCalls
{
public:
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
    struct Glyphs {
        QPointF position;
        QGlyphRun run;
    };
    using Call = std::variant<Pen, Brush, Fill, Rect, Glyphs>;

    // The pen the calls noted so far leave the painter with (a new painter's own at the start).
    const QPen &pen() const { return m_pen; }
    void setPen(const QPen &pen);
    void setBrush(const QBrush &brush);
    void fillRect(const QRectF &rect, const QColor &color);
    void drawRect(const QRectF &rect);
    void drawGlyphRun(const QPointF &position, const QGlyphRun &run);

    // The calls noted since the last take, in order; the pen stays as they left it. A glyph run holds its font,
    // which belongs to the thread that laid it out: the calls are made elsewhere but released where they were taken.
    std::vector<Call> take();

    static void replay(QPainter &painter, const std::vector<Call> &calls);

private:
    std::vector<Call> m_calls;
    QPen m_pen;
};

} // namespace pelko
