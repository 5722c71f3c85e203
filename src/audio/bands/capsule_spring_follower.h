#pragma once
// Damped springs that pull each spectrum bar towards its latest level. Each step uses the exact solution of the
// damped harmonic oscillator, not an integrator, so the bars move the same at any frame rate.
#include <utility>
#include <vector>

namespace pelko {

struct CapsuleSpringSolver {
    // The period in seconds of the undamped spring, at least 0.001.
    double response = 0.001;
    // Below 1 underdamped, 1 critical, above 1 overdamped; at least 0.
    double dampingFraction = 0;

    CapsuleSpringSolver(double response, double dampingFraction);
    // A spring that takes about `duration` seconds to arrive: ω = 8.95 / duration (durations below 0.01 count
    // as 0.01).
    static CapsuleSpringSolver fromDuration(double duration, double damping);

    double omega() const;

    // How one spring moves over h seconds towards a target, for given ω and ζ. The exponentials and the sine and
    // cosine depend only on ω, ζ and h, so a sub-step computes them once for every spring.
    class Motion
    {
    public:
        Motion(double omega, double zeta, double h);
        // The new position and velocity of a spring at `position` with `velocity`, pulled towards `target`.
        std::pair<double, double> apply(double position, double velocity, double target) const;

    private:
        enum class Regime { still, underdamped, critical, overdamped };
        Regime m_regime = Regime::still;
        double m_omega = 0, m_zeta = 0, m_h = 0;
        // underdamped: ωd, e^(−ζωh), cos(ωd h), sin(ωd h); critical: e^(−ωh); overdamped: r1, r2, e^(r1 h), e^(r2 h)
        double m_a = 0, m_b = 0, m_c = 0, m_d = 0;
    };

    static std::pair<double, double> step(double position, double velocity, double target, double omega, double zeta,
                                          double h);

    bool operator==(const CapsuleSpringSolver &) const = default;
};

class CapsuleSpringFollower
{
public:
    // Sub-steps never exceed this, whatever dt a tick brings.
    static constexpr double kMaxSubStep = 1.0 / 120.0;

    // At least one spring, all at rest at 0.
    CapsuleSpringFollower(int count, CapsuleSpringSolver solver);

    int count() const { return int(m_positions.size()); }
    const CapsuleSpringSolver &solver() const { return m_solver; }
    const std::vector<double> &positions() const { return m_positions; }
    const std::vector<double> &velocities() const { return m_velocities; }

    // Moves the springs towards `targets` over dt seconds; springs beyond the targets stay where they are, and a dt
    // of 0 or less moves nothing.
    const std::vector<double> &step(const std::vector<double> &targets, double dt);
    // Every spring at `position`, at rest.
    void reset(double position = 0);
    // Every spring up to the shorter list is within the tolerances of its target.
    bool isSettled(const std::vector<double> &targets, double positionTolerance, double velocityTolerance) const;

private:
    CapsuleSpringSolver m_solver;
    std::vector<double> m_positions;
    std::vector<double> m_velocities;
};

} // namespace pelko
