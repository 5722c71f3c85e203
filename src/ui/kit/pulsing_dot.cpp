/*
 * An endlessly looping animation sets the dot's opacity, and sync alone starts or stops it.
 * Changes of visibility and of reduce motion both lead to sync, which decides from isActive, so
 * their order does not matter. Colour changes just repaint and leave the breath's phase alone.
 */
#include "ui/kit/pulsing_dot.h"
#include "platform/reduce_motion.h"

#include "ui/kit/app_visibility.h"
#include "ui/kit/appearance.h"
#include "ui/kit/spring.h"

#include <QPainter>
#include <QVariantAnimation>

namespace pelko {

PulsingDot::PulsingDot(const AdaptiveColor &color, QWidget *parent)
    : PulsingDot(color, AppVisibility::shared(), parent)
{
}

// The visibility object is kept by reference and read on each sync, so it must outlive the dot.
PulsingDot::PulsingDot(const AdaptiveColor &color, AppVisibility &visibility, QWidget *parent)
    : QWidget(parent), m_color(color), m_visibility(visibility), m_breath(new QVariantAnimation(this))
{
    setFixedSize(sizeHint());
    // One cycle: eased down to the dim opacity over the first half, eased back up over the second.
    m_breath->setStartValue(0.0);
    m_breath->setEndValue(1.0);
    m_breath->setDuration(2 * kHalfCycleMs);
    m_breath->setLoopCount(-1);
    connect(m_breath, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Folds the cycle into a rise and a fall: values 0.25 and 0.75 both give 0.5 to the
        // easing, so the way back mirrors the way down. At 0.5 the fold reaches 1 and the opacity
        // 0.35.
        const qreal t = value.toReal() * 2;
        const qreal towardDim = easeInOutCurve().valueForProgress(t <= 1 ? t : 2 - t);
        m_opacity = 1 - (1 - kDimOpacity) * towardDim;
        update();
    });
    connect(&m_visibility, &AppVisibility::visibleChanged, this, &PulsingDot::sync);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    // Needed even with the call below: setReduceMotion returns early when the setting equals the
    // initial false, and would then never start the breath.
    sync();
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

void PulsingDot::setColor(const AdaptiveColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void PulsingDot::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    sync();
}

bool PulsingDot::isActive() const
{
    return !m_reduceMotion && m_visibility.visible();
}

bool PulsingDot::isBreathing() const
{
    return m_breath->state() == QAbstractAnimation::Running;
}

void PulsingDot::sync()
{
    if (isActive()) {
        if (!isBreathing())
            m_breath->start();
        return;
    }
    // Stops at once, at full opacity, wherever the breath was.
    m_breath->stop();
    // A stopped animation sends no further values, so the opacity has to be reset by hand or the
    // dot would stay dimmed.
    m_opacity = 1;
    update();
}

void PulsingDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(m_opacity);
    painter.setBrush(m_color.color());
    const qreal d = kDiameter;
    painter.drawEllipse(QRectF((width() - d) / 2, (height() - d) / 2, d, d));
}

} // namespace pelko
