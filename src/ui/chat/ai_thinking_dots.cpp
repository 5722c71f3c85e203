/*
 * Draws a wave through a row of dots from the clock's current time. The timeline is unpaused
 * between showEvent() and hideEvent(), and each of its frames only requests a repaint;
 * paintEvent() then asks dotState() where each dot stands. Since nothing is advanced from frame to
 * frame, late or dropped frames cost smoothness but do not slow the wave.
 */
#include "ui/chat/ai_thinking_dots.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "ui/kit/animation_timeline.h"
#include "ui/kit/appearance.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace pelko {

AIThinkingDots::AIThinkingDots(bool compact, QWidget *parent)
    : AIThinkingDots(compact, AppVisibility::shared(), parent)
{
}

AIThinkingDots::AIThinkingDots(bool compact, AppVisibility &visibility, QWidget *parent)
    : QWidget(parent), m_compact(compact), m_timeline(new AnimationTimeline(kFramesPerSecond, visibility, this))
{
    setAccessibleName(bilingualText(u"正在回答"_s, LocalizedText(u"Answering"_s)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A new widget is hidden, so frames wait for the first showEvent().
    m_timeline->setPaused(true);
    connect(m_timeline, &AnimationTimeline::frame, this, qOverload<>(&QWidget::update));
    repaintOnColorChange(this);
}

AIThinkingDots::Metrics AIThinkingDots::metrics(bool compact)
{
    return compact ? Metrics{6, 4.5, 2} : Metrics{8, 6, 3};
}

// p swings between 0 and 1 along a sine, so opacity spans 0.35 to 0.9, scale 0.85 to 1.05, and
// lift 0 to the metric's value. Dot 0 first peaks at 0.275 s, a quarter of the period, and dot 1
// at 0.455 s, one lag later.
AIThinkingDots::DotState AIThinkingDots::dotState(double seconds, int index, bool compact)
{
    const double p = (std::sin((seconds - kLag * index) * 2 * std::numbers::pi / kPeriod) + 1) * 0.5;
    return DotState{0.35 + 0.55 * p, 0.85 + 0.2 * p, metrics(compact).lift * p};
}

bool AIThinkingDots::isAnimating() const
{
    return m_timeline->isRunning();
}

QSize AIThinkingDots::sizeHint() const
{
    const Metrics m = metrics();
    // Room for the largest dot and its lift.
    const qreal width = 3 * m.diameter + 2 * m.spacing;
    // The lift counts twice because paintEvent() rests the dots on the vertical centre, so room
    // added above needs the same below. The normal size gives 8.4 + 6 = 14.4, rounded up to 15.
    const qreal height = m.diameter * 1.05 + 2 * m.lift;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void AIThinkingDots::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timeline->setPaused(false);
}

void AIThinkingDots::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timeline->setPaused(true);
}

void AIThinkingDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const Metrics m = metrics();
    const double seconds = Clock::shared().now().timeIntervalSinceReferenceDate();
    const QColor brand = themeBrandColor().color();
    const qreal rowWidth = 3 * m.diameter + 2 * m.spacing;
    const qreal left = (width() - rowWidth) / 2;
    const qreal centreY = height() / 2.0;
    for (int i = 0; i < 3; ++i) {
        const DotState dot = dotState(seconds, i, m_compact);
        QColor fill = brand;
        fill.setAlphaF(brand.alphaF() * dot.opacity);
        painter.setBrush(fill);
        const qreal radius = m.diameter * dot.scale / 2;
        // y grows downwards in widget coordinates, so a rising dot has its lift subtracted.
        const QPointF centre(left + m.diameter / 2 + i * (m.diameter + m.spacing), centreY - dot.lift);
        painter.drawEllipse(centre, radius, radius);
    }
}

} // namespace pelko
