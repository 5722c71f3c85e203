#pragma once
// The clock of a continuously animating view (loading indicators, answering dots, breathing dots): a frame at most
// every 1 / frame rate seconds, none at all while the view pauses it, nothing is visible or the machine saves
// power. The view repaints on frame() and reads the time from the clock.
#include "core/clock.h"
#include "ui/kit/app_visibility.h"

#include <QObject>
#include <memory>

namespace pelko {

class AnimationTimeline : public QObject
{
    Q_OBJECT
public:
    AnimationTimeline(double framesPerSecond, AppVisibility &visibility, QObject *parent = nullptr);
    explicit AnimationTimeline(double framesPerSecond, QObject *parent = nullptr)
        : AnimationTimeline(framesPerSecond, AppVisibility::shared(), parent) {}
    ~AnimationTimeline() override;

    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    AnimationSchedule schedule() const;
    // Whether frames are being delivered now.
    bool isRunning() const { return m_timer != nullptr; }

Q_SIGNALS:
    void frame();

private:
    void update();

    double m_framesPerSecond;
    AppVisibility &m_visibility;
    bool m_paused = false;
    std::unique_ptr<RepeatingTimer> m_timer;
};

} // namespace pelko
