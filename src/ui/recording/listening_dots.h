#pragma once
// The three dots beside the words the engine has not finalised yet: each rises and brightens once a cycle and
// rests for the second half of it, a little behind the one before it.
#include <QPointF>

class QColor;
class QPainter;

namespace pelko {

struct ListeningDots {
    static constexpr double kFramesPerSecond = 15.0;
    static constexpr double kHeight = 11.0;
    static constexpr double kDot = 5.0;
    static constexpr double kSpacing = 4.0;

    struct Dot {
        double opacity = 0.35;
        double lift = 0.0;
    };
    // Dot `index` (0...2) at `t` seconds since the reference date.
    static Dot dot(int index, double t);
    // Draws the dots with their bottom edge on `baseline`, from `left`.
    static void paint(QPainter &painter, QPointF leftBaseline, double t, const QColor &brand);
};

} // namespace pelko
