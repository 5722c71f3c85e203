#include "export/paint_calls.h"

#include <QImage>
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

namespace paint_calls_detail {

// Whether a font made from a description draws the glyphs as the font described does: the very font of the font
// cache, or one of the same face (a font Qt fell back on for characters another lacked is made anew, its request
// unknown) at the same size and with the same advances, which a stretch the description leaves out would change.
bool drawsAlike(const QRawFont &made, const QRawFont &font, const QList<quint32> &glyphs)
{
    if (made == font)
        return true;
    return made.isValid() && made.familyName() == font.familyName() && made.styleName() == font.styleName()
        && made.pixelSize() == font.pixelSize() && made.weight() == font.weight() && made.style() == font.style()
        && made.fontTable("head") == font.fontTable("head")
        && made.advancesForGlyphIndexes(glyphs) == font.advancesForGlyphIndexes(glyphs);
}

} // namespace paint_calls_detail

void PaintCalls::drawGlyphRun(const QPointF &position, const QGlyphRun &run)
{
    using namespace paint_calls_detail;
    const QRawFont font = run.rawFont();
    auto number = m_fontNumbers.constFind(font);
    if (number == m_fontNumbers.cend()) {
        const Font described{font.familyName(), font.pixelSize(), font.weight(), font.style(), font.hintingPreference()};
        m_madeAgain = m_madeAgain && drawsAlike(make(described), font, run.glyphIndexes());
        number = m_fontNumbers.insert(font, int(m_fonts.size()));
        m_fonts.push_back(font);
        m_calls.emplace_back(NewFont{described});
    }
    m_calls.emplace_back(Glyphs{position, *number, run.glyphIndexes(), run.positions(), run.flags()});
}

std::vector<PaintCalls::Call> PaintCalls::take() { return std::exchange(m_calls, {}); }

QRawFont PaintCalls::make(const Font &font)
{
    // Sizes in points on a 72-dpi device are sizes in pixels, fractions included.
    QImage device(1, 1, QImage::Format_ARGB32);
    const int dotsPerMeter = qRound(72 / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    QFont query(font.family);
    query.setPointSizeF(font.pixelSize);
    query.setWeight(QFont::Weight(font.weight));
    query.setStyle(font.style);
    query.setHintingPreference(font.hinting);
    return QRawFont::fromFont(QFont(query, &device));
}

bool PaintCalls::Player::play(QPainter &painter, const std::vector<Call> &calls)
{
    for (const Call &call : calls) {
        if (const auto *glyphs = std::get_if<Glyphs>(&call)) {
            QGlyphRun run;
            run.setRawFont(m_fonts[size_t(glyphs->font)]);
            run.setGlyphIndexes(glyphs->glyphs);
            run.setPositions(glyphs->positions);
            run.setFlags(glyphs->flags);
            painter.drawGlyphRun(glyphs->position, run);
        } else if (const auto *pen = std::get_if<Pen>(&call)) {
            painter.setPen(pen->pen);
        } else if (const auto *brush = std::get_if<Brush>(&call)) {
            painter.setBrush(brush->brush);
        } else if (const auto *fill = std::get_if<Fill>(&call)) {
            painter.fillRect(fill->rect, fill->color);
        } else if (const auto *rect = std::get_if<Rect>(&call)) {
            painter.drawRect(rect->rect);
        } else if (const auto *font = std::get_if<NewFont>(&call)) {
            m_fonts.push_back(m_source ? m_source->m_fonts[m_fonts.size()] : make(font->font));
            if (!m_fonts.back().isValid())
                return false;
        }
    }
    return true;
}

} // namespace pelko
