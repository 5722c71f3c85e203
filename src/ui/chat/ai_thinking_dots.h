#pragma once
// Three dots that rise, grow and brighten one after another while an AI answer is being prepared. The dots keep
// no state: each frame places them by the clock's time, so after a pause the wave is where the time says. Frames
// come at most 30 times a second and not at all while the application cannot be seen.
#include <QWidget>

namespace pelko {

class AnimationTimeline;
class AppVisibility;

class AIThinkingDots : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kPeriod = 1.1;   // seconds of one wave
    static constexpr double kLag = 0.18;     // seconds each dot trails the one before it
    static constexpr double kFramesPerSecond = 30;

    struct Metrics {
        qreal diameter;
        qreal spacing;
        qreal lift;
    };
    struct DotState {
        qreal opacity;
        qreal scale;
        qreal lift; // points up
    };

    explicit AIThinkingDots(bool compact = false, QWidget *parent = nullptr);
    AIThinkingDots(bool compact, AppVisibility &visibility, QWidget *parent = nullptr);

    bool isCompact() const { return m_compact; }
    Metrics metrics() const { return metrics(m_compact); }
    static Metrics metrics(bool compact);
    // Dot `index` (0...2) at `seconds` since the reference date.
    static DotState dotState(double seconds, int index, bool compact);
    // Whether frames are being delivered now.
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_compact;
    AnimationTimeline *m_timeline;
};

} // namespace pelko
