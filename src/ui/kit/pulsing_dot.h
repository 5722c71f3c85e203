#pragma once
// A small dot that breathes while something is live: between full and 35 % opacity, 1.8 seconds a cycle. It holds
// still at full opacity while nothing of the application can be seen or motion is to be reduced.
#include "ui/kit/adaptive_color.h"

#include <QWidget>

class QVariantAnimation;

namespace pelko {

class AppVisibility;

class PulsingDot : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kDiameter = 7;
    static constexpr qreal kDimOpacity = 0.35;
    static constexpr int kHalfCycleMs = 900;

    explicit PulsingDot(const AdaptiveColor &color, QWidget *parent = nullptr);
    PulsingDot(const AdaptiveColor &color, AppVisibility &visibility, QWidget *parent = nullptr);

    void setColor(const AdaptiveColor &color);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);
    // Breathing now: motion allowed and the application visible.
    bool isActive() const;
    bool isBreathing() const;
    // The dot's opacity as drawn now.
    qreal opacity() const { return m_opacity; }

    QSize sizeHint() const override { return QSize(int(kDiameter), int(kDiameter)); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    AdaptiveColor m_color;
    AppVisibility &m_visibility;
    bool m_reduceMotion = false;
    qreal m_opacity = 1;
    QVariantAnimation *m_breath;
};

} // namespace pelko
