#include "ui/kit/spring.h"

#include "core/thread_kept.h"

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace pelko {
namespace spring_detail {

// Springs within this of critical damping are treated as critically damped, where the general solutions divide
// by zero.
constexpr double kCriticalBand = 1e-9;
// Step of the search for the settling time, in seconds.
constexpr double kScanStep = 0.0005;

// An upper bound of the remaining distance at `t`, falling monotonically: where the search may stop.
double envelope(double omega, double zeta, double v0, double t)
{
    if (zeta < 1.0 - kCriticalBand) {
        const double decay = zeta * omega;
        const double b = (decay - v0) / (omega * std::sqrt(1.0 - zeta * zeta));
        return std::exp(-decay * t) * std::sqrt(1.0 + b * b);
    }
    if (zeta <= 1.0 + kCriticalBand)
        return std::exp(-omega * t) * (1.0 + std::abs(omega - v0) * t);
    const double root = std::sqrt(zeta * zeta - 1.0);
    const double r1 = -omega * (zeta - root);
    const double r2 = -omega * (zeta + root);
    const double c1 = (-v0 - r2) / (r1 - r2);
    return std::abs(c1) * std::exp(r1 * t) + std::abs(1.0 - c1) * std::exp(r2 * t);
}

// The spring of the change withAnimation is making now.
const Spring *currentChangeSpring = nullptr;

// The settling times already found, by the spring's parameters: views make the same few springs again and again,
// and each search steps through up to a few thousand points of the curve.
struct KnownDuration {
    double omega;
    double zeta;
    double v0;
    Milliseconds duration;
};
constexpr size_t kKnownDurations = 64;

} // namespace spring_detail

Spring::Spring(double omega, double dampingFraction, double initialVelocity)
    : m_omega(omega)
    , m_dampingFraction(dampingFraction)
    , m_initialVelocity(initialVelocity)
{
    static ThreadKept<std::vector<spring_detail::KnownDuration>> kept;
    std::vector<spring_detail::KnownDuration> &known = kept.local();
    for (const spring_detail::KnownDuration &entry : known) {
        if (entry.omega == omega && entry.zeta == dampingFraction && entry.v0 == initialVelocity) {
            m_duration = entry.duration;
            return;
        }
    }
    m_duration = Milliseconds(qint64(std::ceil(settlingTime() * 1000.0)));
    if (known.size() < spring_detail::kKnownDurations)
        known.push_back({omega, dampingFraction, initialVelocity, m_duration});
}

Spring Spring::fromResponse(double response, double dampingFraction)
{
    return Spring(2.0 * std::numbers::pi / std::max(response, 1e-6), std::max(dampingFraction, 0.0), 0.0);
}

Spring Spring::interpolating(double mass, double stiffness, double damping, double initialVelocity)
{
    const double omega = std::sqrt(stiffness / mass);
    return Spring(omega, damping / (2.0 * std::sqrt(stiffness * mass)), initialVelocity);
}

double Spring::response() const
{
    return 2.0 * std::numbers::pi / m_omega;
}

double Spring::value(double seconds) const
{
    if (seconds <= 0)
        return 0;
    // Solved for the distance still to go, d(0) = 1 and d'(0) = -initial velocity.
    const double zeta = m_dampingFraction;
    const double omega = m_omega;
    const double v0 = m_initialVelocity;
    const double t = seconds;
    double remaining;
    if (zeta < 1.0 - spring_detail::kCriticalBand) {
        const double decay = zeta * omega;
        const double damped = omega * std::sqrt(1.0 - zeta * zeta);
        const double b = (decay - v0) / damped;
        remaining = std::exp(-decay * t) * (std::cos(damped * t) + b * std::sin(damped * t));
    } else if (zeta <= 1.0 + spring_detail::kCriticalBand) {
        remaining = std::exp(-omega * t) * (1.0 + (omega - v0) * t);
    } else {
        const double root = std::sqrt(zeta * zeta - 1.0);
        const double r1 = -omega * (zeta - root);
        const double r2 = -omega * (zeta + root);
        const double c1 = (-v0 - r2) / (r1 - r2);
        remaining = c1 * std::exp(r1 * t) + (1.0 - c1) * std::exp(r2 * t);
    }
    return 1.0 - remaining;
}

double Spring::settlingTime(double tolerance) const
{
    double bound = 0.01;
    while (spring_detail::envelope(m_omega, m_dampingFraction, m_initialVelocity, bound) > tolerance && bound < 600)
        bound *= 1.25;
    // The last point of the scan that is still outside the tolerance, found from the far end: the curve is
    // evaluated only over its last stretch instead of at every point (a few thousand of them), and the points are
    // the forward scan's own, so the answer is the same.
    static ThreadKept<std::vector<double>> keptPoints;
    std::vector<double> &points = keptPoints.local();
    points.clear();
    for (double t = 0; t <= bound; t += spring_detail::kScanStep)
        points.push_back(t);
    double lastOutside = 0;
    for (auto t = points.crbegin(); t != points.crend(); ++t) {
        if (std::abs(1.0 - value(*t)) > tolerance) {
            lastOutside = *t;
            break;
        }
    }
    return std::min(lastOutside + spring_detail::kScanStep, bound);
}

Milliseconds Spring::duration() const
{
    return m_duration;
}

qreal springSegment(const Spring &spring, qreal from, qreal to, double elapsed, double length)
{
    return from + (to - from) * spring.value(elapsed) / spring.value(length);
}

double Spring::valueForProgress(double progress) const
{
    if (progress >= 1.0)
        return 1.0;
    return value(progress * double(duration().count()) / 1000.0);
}

void withAnimation(const Spring &spring, const std::function<void()> &change)
{
    const Spring *outer = spring_detail::currentChangeSpring;
    spring_detail::currentChangeSpring = &spring;
    change();
    spring_detail::currentChangeSpring = outer;
}

const Spring *changeSpring()
{
    return spring_detail::currentChangeSpring;
}

const Spring &standardSpring()
{
    static const Spring spring = Spring::interpolating(1, 320, 44, 0);
    return spring;
}

const Spring &bouncySpring()
{
    static const Spring spring = Spring::fromResponse(0.34, 0.52);
    return spring;
}

const Spring &gentleSpring()
{
    static const Spring spring = Spring::fromResponse(0.36, 0.9);
    return spring;
}

const Spring &smoothSpring()
{
    static const Spring spring = Spring::fromResponse(0.38, 1.0);
    return spring;
}

const Spring &softBounceSpring()
{
    static const Spring spring = Spring::fromResponse(0.46, 0.74);
    return spring;
}

const Spring &settleSpring()
{
    static const Spring spring = Spring::fromResponse(0.44, 0.86);
    return spring;
}

const Spring &snappySpring()
{
    static const Spring spring = Spring::interpolating(1, 320, 44, 0);
    return spring;
}

QEasingCurve easeOutCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

QEasingCurve easeInCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
    return curve;
}

QEasingCurve easeInOutCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// Changing the motion of a stopped animation makes QVariantAnimation report a value for the new motion at the old
// time; nobody should see that, so the changes are made without signals and the start reports the first value.
void SpringAnimation::setSpring(const Spring &spring)
{
    const QSignalBlocker blocker(this);
    m_spring = spring;
    setEasingCurve(QEasingCurve::Linear);
    setDuration(int(spring.duration().count()));
}

void SpringAnimation::setTimingCurve(const QEasingCurve &curve, Milliseconds duration)
{
    const QSignalBlocker blocker(this);
    m_spring.reset();
    setEasingCurve(curve);
    setDuration(int(duration.count()));
}

void SpringAnimation::animate(const QVariant &from, const QVariant &to)
{
    {
        const QSignalBlocker blocker(this);
        stop();
        setStartValue(from);
        setEndValue(to);
    }
    start();
}

QVariant SpringAnimation::interpolated(const QVariant &from, const QVariant &to, qreal progress) const
{
    if (!m_spring)
        return QVariantAnimation::interpolated(from, to, progress);
    // The base class mixes by any factor, past 1 too, which is what an overshoot needs.
    return QVariantAnimation::interpolated(from, to, m_spring->valueForProgress(progress));
}

} // namespace pelko
