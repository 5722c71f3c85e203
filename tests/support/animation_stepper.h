#pragma once
// Moves the running animations below an object forward by hand, in frame-sized steps, so a test can look at a
// spring halfway through its motion without waiting for real time. Animations that others start on finishing are
// picked up at the next step. The test does not spin the event loop meanwhile, so Qt's own timer stays out of it.
#include <QAbstractAnimation>
#include <QList>
#include <QObject>
#include <QPointer>
#include <algorithm>

namespace pelko::test {

inline void stepAnimations(QObject *root, qint64 milliseconds)
{
    constexpr qint64 frame = 4;
    for (qint64 left = milliseconds; left > 0; left -= frame) {
        const qint64 step = std::min(left, frame);
        // An animation that ends in this step can delete others of the list (its own, or a group's), so each is
        // held by a guard that knows when it went.
        QList<QPointer<QAbstractAnimation>> animations;
        for (QAbstractAnimation *animation : root->findChildren<QAbstractAnimation *>())
            animations.append(animation);
        for (const QPointer<QAbstractAnimation> &animation : animations) {
            if (animation && animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(int(animation->currentTime() + step));
        }
    }
}

// Whether an animation below `root` is running that comes to an end by itself: one that loops for ever (a
// spinner's) never rests, so it does not count.
inline bool endingAnimationRunning(const QObject *root)
{
    for (QAbstractAnimation *animation : root->findChildren<QAbstractAnimation *>()) {
        if (animation->state() == QAbstractAnimation::Running && animation->totalDuration() >= 0)
            return true;
    }
    return false;
}

} // namespace pelko::test
