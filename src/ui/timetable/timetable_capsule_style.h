#pragma once
// The card's buttons: a label in a given text style and colour on a filled capsule (or circle) with the press
// bounce. Colours are read when painted, so they follow the look and the theme.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shape_paths.h"

#include <QPainter>
#include <functional>

namespace pelko {

// An adaptive colour in the current look, its alpha multiplied by `alpha`.
inline QColor timetableColor(const AdaptiveColor &color, qreal alpha = 1)
{
    QColor value = color.resolved(Appearance::currentColorScheme());
    value.setAlphaF(float(value.alphaF() * alpha));
    return value;
}

class TimetableCapsuleStyle : public PlainBounceStyle
{
public:
    struct Look {
        TextStyle text;
        std::function<QColor()> foreground;
        std::function<QColor()> fill;
        qreal padding = 0;
        qreal height = 26;
        // A circle of this diameter in place of a capsule.
        std::optional<qreal> diameter;
        std::function<QColor()> stroke;
    };
    explicit TimetableCapsuleStyle(Look look) : m_look(std::move(look)) {}

    std::optional<TextStyle> textStyle() const override { return m_look.text; }
    qreal horizontalPadding() const override { return m_look.padding; }
    std::optional<qreal> height() const override { return m_look.diameter ? m_look.diameter : m_look.height; }
    std::optional<qreal> fixedWidth() const override { return m_look.diameter; }
    std::optional<QColor> foreground(const ButtonState &) const override { return m_look.foreground(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = capsulePath(rect);
        painter.fillPath(shape, m_look.fill());
        if (m_look.stroke) {
            painter.setPen(QPen(m_look.stroke(), 1));
            painter.drawPath(capsulePath(rect.adjusted(0.5, 0.5, -0.5, -0.5)));
        }
    }

private:
    Look m_look;
};

} // namespace pelko
