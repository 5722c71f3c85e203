/*
 * Moves a set of springs with closed-form solutions. The solver holds the spring's parameters, a
 * Motion precomputes the factors for one step length, and the follower applies it to its parallel
 * lists of positions and velocities. Velocity persists between calls, so a bar whose target
 * changes midway carries on smoothly from its current speed.
 */
#include "audio/bands/capsule_spring_follower.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace pelko {

namespace capsule_spring_follower_detail {
constexpr double kMinimumResponse = 0.001;
// Between these the damping counts as critical, where the underdamped and overdamped forms lose precision.
constexpr double kCriticalLow = 0.9999;
constexpr double kCriticalHigh = 1.0001;
// Floor for the divisors in apply, which approach 0 near critical damping.
constexpr double kTiny = 1e-12;
} // namespace capsule_spring_follower_detail

CapsuleSpringSolver::CapsuleSpringSolver(double response, double dampingFraction)
    : response(std::max(response, capsule_spring_follower_detail::kMinimumResponse))
    , dampingFraction(std::max(dampingFraction, 0.0))
{
}

CapsuleSpringSolver CapsuleSpringSolver::fromDuration(double duration, double damping)
{
    // The response is 2π / ω: a duration of 0.5 s gives ω = 17.9 and a response of about 0.351 s.
    return CapsuleSpringSolver(2 * std::numbers::pi * std::max(duration, 0.01) / 8.95, damping);
}

double CapsuleSpringSolver::omega() const
{
    // The limit is applied again because response is a public field that can change after
    // construction.
    return 2 * std::numbers::pi / std::max(response, capsule_spring_follower_detail::kMinimumResponse);
}

CapsuleSpringSolver::Motion::Motion(double omega, double zeta, double h)
    : m_omega(omega)
    , m_zeta(zeta)
    , m_h(h)
{
    using namespace capsule_spring_follower_detail;
    // Leaves the regime at still, in which apply returns its input unchanged. The negated tests
    // catch NaN as well.
    if (!(omega > 0) || !(h > 0))
        return;
    if (zeta < kCriticalLow) {
        m_regime = Regime::underdamped;
        m_a = omega * std::sqrt(std::max(1 - zeta * zeta, 0.0));
        m_b = std::exp(-zeta * omega * h);
        m_c = std::cos(m_a * h);
        m_d = std::sin(m_a * h);
    } else if (zeta <= kCriticalHigh) {
        m_regime = Regime::critical;
        m_a = std::exp(-omega * h);
    } else {
        m_regime = Regime::overdamped;
        const double g = std::sqrt(std::max(zeta * zeta - 1, 0.0));
        // Both roots are negative, so both exponentials decay; m_a is the faster one.
        m_a = -omega * (zeta + g);
        m_b = -omega * (zeta - g);
        m_c = std::exp(m_a * h);
        m_d = std::exp(m_b * h);
    }
}

std::pair<double, double> CapsuleSpringSolver::Motion::apply(double x, double v, double target) const
{
    using namespace capsule_spring_follower_detail;
    const double d = x - target;
    switch (m_regime) {
    case Regime::still:
        break;
    case Regime::underdamped: {
        const double zw = m_zeta * m_omega;
        const double wd = m_a;
        // b is chosen so that the solution starts with velocity v: at time 0 its derivative is
        // b·ωd − ζω·d.
        const double b = (v + zw * d) / std::max(wd, kTiny);
        const double c = d * m_c + b * m_d;
        return {target + m_b * c, m_b * ((b * m_c - d * m_d) * wd - zw * c)};
    }
    case Regime::critical: {
        // With ω = 10, h = 0.1 and a spring at rest at 0 pulled towards 1, d is -1, a is -10 and c
        // is -2, so the new position is 1 − 2/e, about 0.264, and the velocity about 3.68.
        const double a = v + m_omega * d;
        const double c = m_h * a + d;
        return {target + m_a * c, (a - m_omega * c) * m_a};
    }
    case Regime::overdamped: {
        const double r1 = m_a, r2 = m_b;
        // Splits the offset into m on the r1 root and d - m on the r2 root, so that the start
        // position and start velocity both match.
        const double m = std::abs(r1 - r2) > kTiny ? (v - r2 * d) / (r1 - r2) : 0.0;
        return {target + m * m_c + (d - m) * m_d, m * r1 * m_c + (d - m) * r2 * m_d};
    }
    }
    return {x, v};
}

std::pair<double, double> CapsuleSpringSolver::step(double position, double velocity, double target, double omega,
                                                    double zeta, double h)
{
    return Motion(omega, zeta, h).apply(position, velocity, target);
}

CapsuleSpringFollower::CapsuleSpringFollower(int count, CapsuleSpringSolver solver)
    : m_solver(solver)
    , m_positions(size_t(std::max(count, 1)), 0.0)
    , m_velocities(size_t(std::max(count, 1)), 0.0)
{
}

const std::vector<double> &CapsuleSpringFollower::step(const std::vector<double> &targets, double dt)
{
    // Written as a negation so that a NaN dt also moves nothing.
    if (!(dt > 0))
        return m_positions;
    const size_t n = std::min(targets.size(), m_positions.size());
    const double omega = m_solver.omega();
    const double zeta = m_solver.dampingFraction;
    double remaining = dt;
    // Sub-steps of equal length share one motion; only the last, shorter one needs its own.
    const CapsuleSpringSolver::Motion full(omega, zeta, kMaxSubStep);
    // A dt of 0.02 s runs as two sub-steps of 1/120 s and one of about 0.0033 s. The targets stay
    // fixed throughout, so the split changes the result by no more than rounding.
    do {
        const double h = std::min(remaining, kMaxSubStep);
        const CapsuleSpringSolver::Motion partial = h < kMaxSubStep ? CapsuleSpringSolver::Motion(omega, zeta, h) : full;
        for (size_t i = 0; i < n; ++i)
            std::tie(m_positions[i], m_velocities[i]) = partial.apply(m_positions[i], m_velocities[i], targets[i]);
        remaining -= h;
    } while (remaining > 0);
    return m_positions;
}

void CapsuleSpringFollower::reset(double position)
{
    std::fill(m_positions.begin(), m_positions.end(), position);
    // Without this the springs would leave the new position with their old speed.
    std::fill(m_velocities.begin(), m_velocities.end(), 0.0);
}

bool CapsuleSpringFollower::isSettled(const std::vector<double> &targets, double positionTolerance,
                                      double velocityTolerance) const
{
    const size_t n = std::min(targets.size(), m_positions.size());
    for (size_t i = 0; i < n; ++i) {
        // The velocity counts too, since an underdamped spring can cross its target at speed. With
        // no targets the loop does not run and the result is true.
        if (std::abs(m_positions[i] - targets[i]) > positionTolerance || std::abs(m_velocities[i]) > velocityTolerance)
            return false;
    }
    return true;
}

} // namespace pelko
