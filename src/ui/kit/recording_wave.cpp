/*
 * Draws a centred row of rounded bars whose heights are computed afresh from the shared clock at
 * each paint, so no wave state is carried from one frame to the next. The timeline only asks for
 * repaints; paintEvent() then calls barHeights() for the current values. The active flag drives
 * both: it pauses or resumes the timeline and picks the colour and heights.
 */
#include "ui/kit/recording_wave.h"

#include "core/clock.h"
#include "ui/kit/animation_timeline.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pelko {

RecordingWave::RecordingWave(bool active, int bars, QWidget *parent)
    : RecordingWave(active, bars, AppVisibility::shared(), parent)
{
}

RecordingWave::RecordingWave(bool active, int bars, AppVisibility &visibility, QWidget *parent)
    : QWidget(parent)
    , m_active(active)
    , m_bars(std::max(0, bars))
    , m_timeline(new AnimationTimeline(kFramesPerSecond, visibility, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timeline->setPaused(!m_active);
    connect(m_timeline, &AnimationTimeline::frame, this, [this] {
        ++m_frames;
        update();
    });
}

void RecordingWave::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    m_timeline->setPaused(!active);
    // A paused timeline asks for no more frames, so the still look needs this repaint of its own.
    update();
}

bool RecordingWave::isAnimating() const
{
    return m_timeline->isRunning();
}

qreal RecordingWave::barHeight(double seconds, int index)
{
    const double i = index;
    // The cosine factor stays within 0.5 to 1, so the absolute product lies in 0 to 1 and the
    // result in 4 to 12. At 0 seconds bar 0 is 4 high and bar 1 about 9.55.
    return std::abs((std::cos(1.7 * seconds + i) * 0.25 + 0.75) * std::sin(4.2 * seconds + 0.9 * i)) * 8 + 4;
}

QList<qreal> RecordingWave::barHeights() const
{
    QList<qreal> heights;
    // Read once, so that all bars show the same instant.
    const double t = Clock::shared().now().timeIntervalSinceReferenceDate();
    for (int i = 0; i < m_bars; ++i)
        heights.append(m_active ? barHeight(t, i) : kStillHeight);
    return heights;
}

QSize RecordingWave::sizeHint() const
{
    // Five bars need 5 × 2.5 + 4 × 2 = 20.5, rounded up to 21. Without the case for no bars the
    // width would be -2.
    const qreal width = m_bars > 0 ? m_bars * kBarWidth + (m_bars - 1) * kSpacing : 0;
    return QSize(int(std::ceil(width)), int(kHeight));
}

void RecordingWave::paintEvent(QPaintEvent *)
{
    ++m_paints;
    if (m_bars == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = m_active ? dangerColor().color() : secondaryTextColor().color();
    if (!m_active)
        fill.setAlphaF(fill.alphaF() * 0.6);
    painter.setBrush(fill);
    const QList<qreal> heights = barHeights();
    const qreal total = m_bars * kBarWidth + (m_bars - 1) * kSpacing;
    qreal x = (width() - total) / 2;
    for (const qreal h : heights) {
        const QRectF bar(x, (height() - h) / 2, kBarWidth, h);
        painter.drawRoundedRect(bar, kBarWidth / 2, kBarWidth / 2);
        x += kBarWidth + kSpacing;
    }
}

} // namespace pelko
