#pragma once
// Motion: a damped spring and the animation that moves a value along it, the six springs every view shares, and
// the two timing curves the controls use. A spring moves a value from 0 to 1 starting at rest; its animation lasts
// until it has settled, so an overshooting spring bounces past its target before it comes to rest.
#include "core/clock.h"

#include <QEasingCurve>
#include <QVariantAnimation>
#include <functional>
#include <optional>

namespace pelko {

class Spring
{
public:
    // The spring by its perceived period (seconds) and how much of critical damping it has: below 1 it
    // overshoots, 1 is critically damped, above 1 it creeps in without overshooting.
    static Spring fromResponse(double response, double dampingFraction);
    // The same by its physical parameters, with the initial velocity in units of the distance per second.
    static Spring interpolating(double mass, double stiffness, double damping, double initialVelocity = 0);
    // A spring that lasts about `duration` seconds with `bounce` in 0...1 (0 no bounce; 0.3 a visible one).
    static Spring fromDuration(double duration, double bounce) { return fromResponse(duration, 1.0 - bounce); }

    double response() const;
    double dampingFraction() const { return m_dampingFraction; }

    // The distance covered at `seconds` after the start, 0 at the start and 1 at rest; past 1 while it overshoots.
    double value(double seconds) const;
    // The first time after which the value stays within `tolerance` of 1.
    double settlingTime(double tolerance = kSettleTolerance) const;
    Milliseconds duration() const;
    // The distance covered at `progress` (0...1) of duration(); exactly 1 at the end.
    double valueForProgress(double progress) const;

    // A tenth of a percent of the distance: under a third of a point for a move across a wide window.
    static constexpr double kSettleTolerance = 0.001;

private:
    Spring(double omega, double dampingFraction, double initialVelocity);

    double m_omega;
    double m_dampingFraction;
    double m_initialVelocity;
    Milliseconds m_duration{0};
};

// The shared springs, each made on first use. standardSpring carries most state changes and never overshoots;
// bouncySpring overshoots visibly; smoothSpring is critically damped.
const Spring &standardSpring();
const Spring &bouncySpring();
const Spring &gentleSpring();
const Spring &smoothSpring();
const Spring &softBounceSpring();
const Spring &settleSpring();
// The same spring as bouncySpring under the name pops (a badge, a snackbar, a picked cell) use.
inline const Spring &popSpring()
{
    return bouncySpring();
}
// Quick and barely overshooting: a knob growing under the pointer, a badge changing its text.
const Spring &snappySpring();
// The same spring under the name presses and focus edges use.
inline const Spring &pressSpring()
{
    return snappySpring();
}

// Makes a state change whose views move along `spring`: while `change` runs, changeSpring() gives that spring, so a
// view redrawn by the change can animate into its new state instead of jumping. Nested changes keep the inner
// spring until they return. Main thread.
void withAnimation(const Spring &spring, const std::function<void()> &change);
inline void withStandardAnimation(const std::function<void()> &change) { withAnimation(standardSpring(), change); }
// The spring of the change being made now; null outside withAnimation.
const Spring *changeSpring();

// A segment of a keyframe track that springs from `from` to `to` in `length` seconds: the spring's own motion,
// stretched so that it arrives when the next keyframe takes over. `elapsed` is the time into the segment.
qreal springSegment(const Spring &spring, qreal from, qreal to, double elapsed, double length);

// The platform's ease-out, ease-in and ease-in-out timing curves.
QEasingCurve easeOutCurve();
QEasingCurve easeInCurve();
QEasingCurve easeInOutCurve();

// A QVariantAnimation that moves along a spring, or along a timing curve for a fixed time. (Qt's own spline
// easing holds at most ten pieces, too few for a bouncing spring, so the spring maps time itself.)
class SpringAnimation : public QVariantAnimation
{
    Q_OBJECT
public:
    explicit SpringAnimation(QObject *parent = nullptr) : QVariantAnimation(parent) {}

    // Lasts until the spring settles.
    void setSpring(const Spring &spring);
    void setTimingCurve(const QEasingCurve &curve, Milliseconds duration);
    // From `from` to `to`, restarting if it runs.
    void animate(const QVariant &from, const QVariant &to);

protected:
    QVariant interpolated(const QVariant &from, const QVariant &to, qreal progress) const override;

private:
    std::optional<Spring> m_spring;
};

} // namespace pelko
