#pragma once
// A small row of bars that ripple while a recording runs and lie flat and grey while it does not. It reads no
// audio level, only the clock, and redraws at most 15 times a second, not at all while it stands still or nothing
// of the application can be seen.
#include <QList>
#include <QWidget>

namespace pelko {

class AnimationTimeline;
class AppVisibility;

class RecordingWave : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kHeight = 13;
    static constexpr qreal kBarWidth = 2.5;
    static constexpr qreal kSpacing = 2;
    static constexpr qreal kStillHeight = 3;
    static constexpr double kFramesPerSecond = 15;

    RecordingWave(bool active, int bars, QWidget *parent = nullptr);
    RecordingWave(bool active, int bars, AppVisibility &visibility, QWidget *parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    int bars() const { return m_bars; }
    // Whether redraws are being scheduled now.
    bool isAnimating() const;
    // Paint events received so far, and redraws the timeline asked for.
    int paintCount() const { return m_paints; }
    int frameCount() const { return m_frames; }

    // The height of bar `index` of an active wave at `seconds` since 1 January 2001 UTC: 4 to 12.
    static qreal barHeight(double seconds, int index);
    // Every bar's height as drawn now.
    QList<qreal> barHeights() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_active;
    int m_bars;
    int m_paints = 0;
    int m_frames = 0;
    AnimationTimeline *m_timeline;
};

} // namespace pelko
