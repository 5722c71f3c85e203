/*
 * Works out each dot's opacity and lift from the time alone, so paint() keeps nothing between
 * frames.
 */
#include "ui/recording/listening_dots.h"

#include <QColor>
#include <QPainter>
#include <cmath>
#include <numbers>

namespace pelko {

ListeningDots::Dot ListeningDots::dot(int index, double t)
{
    double a = std::fmod(2.2 * t - 0.28 * index, 1.4);
    // fmod keeps the sign of its first operand: at t = 0 dot 1 gets -0.28, which becomes 1.12 and
    // rests.
    if (a < 0)
        a += 1.4;
    const double bump = a < 0.7 ? std::sin(std::numbers::pi * a / 0.7) : 0.0;
    return {0.35 + 0.45 * bump, 2.5 * bump};
}

void ListeningDots::paint(QPainter &painter, QPointF leftBaseline, double t, const QColor &brand)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const Dot d = dot(i, t);
        QColor color = brand;
        // The dot's opacity scales the brand's own alpha, so a translucent brand stays
        // translucent.
        color.setAlphaF(float(color.alphaF() * d.opacity));
        painter.setBrush(color);
        // Centred in the 11-point row whose bottom sits on the baseline.
        const double x = leftBaseline.x() + i * (kDot + kSpacing);
        const double y = leftBaseline.y() - kHeight / 2 - kDot / 2 - d.lift;
        painter.drawEllipse(QRectF(x, y, kDot, kDot));
    }
    painter.restore();
}

} // namespace pelko
