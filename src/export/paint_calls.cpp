#include "export/paint_calls.h"

#include <QPainter>
#include <utility>

namespace pelko {

void PaintCalls::setPen(const QPen &pen)
{
    m_pen = pen;
    m_calls.emplace_back(Pen{pen});
}

void PaintCalls::setBrush(const QBrush &brush) { m_calls.emplace_back(Brush{brush}); }

void PaintCalls::fillRect(const QRectF &rect, const QColor &color) { m_calls.emplace_back(Fill{rect, color}); }

void PaintCalls::drawRect(const QRectF &rect) { m_calls.emplace_back(Rect{rect}); }

void PaintCalls::drawGlyphRun(const QPointF &position, const QGlyphRun &run)
{
    m_calls.emplace_back(Glyphs{position, run});
}

std::vector<PaintCalls::Call> PaintCalls::take() { return std::exchange(m_calls, {}); }

void PaintCalls::replay(QPainter &painter, const std::vector<Call> &calls)
{
    for (const Call &call : calls) {
        if (const auto *glyphs = std::get_if<Glyphs>(&call))
            painter.drawGlyphRun(glyphs->position, glyphs->run);
        else if (const auto *pen = std::get_if<Pen>(&call))
            painter.setPen(pen->pen);
        else if (const auto *brush = std::get_if<Brush>(&call))
            painter.setBrush(brush->brush);
        else if (const auto *fill = std::get_if<Fill>(&call))
            painter.fillRect(fill->rect, fill->color);
        else if (const auto *rect = std::get_if<Rect>(&call))
            painter.drawRect(rect->rect);
    }
}

} // namespace pelko
