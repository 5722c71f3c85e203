/*
 * Checks the closed-form solution of a damped spring and the follower that moves several springs
 * with it. CapsuleSpringSolver turns a duration and a damping into a response and an ω, and its
 * static step() maps position, velocity and target to the state after a time h. The follower keeps
 * a position and a velocity per spring and carries them from step to step. Expected values come
 * from a separate numerical integration, from fixed numbers or from step() itself.
 */
#include "audio/bands/capsule_spring_follower.h"
#include "support/test_registry.h"

#include <QTest>
#include <cmath>
#include <numbers>

using namespace pelko;

namespace tst_capsule_spring_detail {

// x'' = −ω²(x − c) − 2ζω x', integrated with small classical Runge-Kutta steps: an independent reference for the
// closed forms.
std::pair<double, double> integrate(double x, double v, double c, double omega, double zeta, double h)
{
    const int steps = 20000;
    const double dt = h / steps;
    auto accel = [&](double position, double velocity) {
        return -omega * omega * (position - c) - 2 * zeta * omega * velocity;
    };
    // All four slopes start from the same x and v, which change only after the last slope is
    // known; mixing old and new state would spoil the fourth-order accuracy. At h = 0.3 one step
    // is 0.000015 s, which keeps the error far below the 1e-9 asked for.
    for (int i = 0; i < steps; ++i) {
        const double k1x = v, k1v = accel(x, v);
        const double k2x = v + dt / 2 * k1v, k2v = accel(x + dt / 2 * k1x, v + dt / 2 * k1v);
        const double k3x = v + dt / 2 * k2v, k3v = accel(x + dt / 2 * k2x, v + dt / 2 * k2v);
        const double k4x = v + dt * k3v, k4v = accel(x + dt * k3x, v + dt * k3v);
        x += dt / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
        v += dt / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
    }
    return {x, v};
}

} // namespace tst_capsule_spring_detail

class CapsuleSpringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ω is 8.95 / duration and the response is 2π / ω: 0.325 gives 27.538 and 0.22816. A duration
    // of 0 acts like 0.01, as 2π · 0.01 / 8.95 = 0.0070203. The constructor raises the response to
    // at least 0.001, and negative damping becomes 0.
    void solverLimits()
    {
        const CapsuleSpringSolver bars = CapsuleSpringSolver::fromDuration(0.325, 0.83);
        QVERIFY(std::abs(bars.response - 0.22816036031657716) < 1e-15);
        QCOMPARE(bars.dampingFraction, 0.83);
        QVERIFY(std::abs(bars.omega() - 8.95 / 0.325) < 1e-9);

        QVERIFY(std::abs(CapsuleSpringSolver::fromDuration(0, 0.83).response - 0.0070203) < 1e-7);
        QCOMPARE(CapsuleSpringSolver::fromDuration(1, -2).dampingFraction, 0.0);
        QCOMPARE(CapsuleSpringSolver(0, 0.5).response, 0.001);
        QCOMPARE(CapsuleSpringSolver(-1, -1).dampingFraction, 0.0);
    }

    // The closed form in every regime matches a fine numerical integration of the same oscillator.
    void stepSolvesTheOscillator_data()
    {
        QTest::addColumn<double>("zeta");
        QTest::newRow("undamped") << 0.0;
        QTest::newRow("underdamped") << 0.3;
        QTest::newRow("bars") << 0.83;
        // The underdamped solution divides by √(1 − ζ²), which is only about 0.0148 here, so a
        // loss of precision would show in this row first.
        QTest::newRow("nearly critical, below") << 0.99989;
        QTest::newRow("critical") << 1.0;
        QTest::newRow("overdamped") << 1.6;
    }

    void stepSolvesTheOscillator()
    {
        QFETCH(double, zeta);
        const double omega = 27.538;
        for (double h : {1.0 / 120, 0.05, 0.3}) {
            const auto [x, v] = CapsuleSpringSolver::step(0.2, -3, 0.9, omega, zeta, h);
            const auto [rx, rv] = tst_capsule_spring_detail::integrate(0.2, -3, 0.9, omega, zeta, h);
            QVERIFY2(std::abs(x - rx) < 1e-9 && std::abs(v - rv) < 1e-7,
                     qPrintable(QStringLiteral("h %1: %2 %3 vs %4 %5").arg(h).arg(x).arg(v).arg(rx).arg(rv)));
        }
    }

    // Within 0.0001 of 1 the critical form holds, which does not depend on ζ; just below, the underdamped one does.
    void nearCriticalRegimes()
    {
        const double omega = 27.538, h = 0.1;
        const auto critical = CapsuleSpringSolver::step(0, 0, 1, omega, 1.0, h);
        // Pairs are compared with plain ==, without the tolerance QCOMPARE gives single doubles,
        // so equality shows that the same ζ-free formula ran. Both ends, 0.9999 and 1.0001, belong
        // to the critical range.
        QCOMPARE(CapsuleSpringSolver::step(0, 0, 1, omega, 1.00005, h), critical);
        QCOMPARE(CapsuleSpringSolver::step(0, 0, 1, omega, 0.9999, h), critical);
        QCOMPARE(CapsuleSpringSolver::step(0, 0, 1, omega, 1.0001, h), critical);
        QVERIFY(CapsuleSpringSolver::step(0, 0, 1, omega, 0.99989, h) != critical);
        QVERIFY(CapsuleSpringSolver::step(0, 0, 1, omega, 1.00011, h) != critical);
    }

    // A zero or negative h, or an ω of 0, returns the state as it came in. The spring does not
    // even coast: with velocity 2 and h = 0.1 free motion would reach 0.5, but the position stays
    // 0.3.
    void stillWithoutTimeOrFrequency()
    {
        using Result = std::pair<double, double>;
        QCOMPARE(CapsuleSpringSolver::step(0.3, 2, 1, 27.5, 0.83, 0), Result(0.3, 2));
        QCOMPARE(CapsuleSpringSolver::step(0.3, 2, 1, 27.5, 0.83, -0.1), Result(0.3, 2));
        QCOMPARE(CapsuleSpringSolver::step(0.3, 2, 1, 0, 0.83, 0.1), Result(0.3, 2));
    }

    // The bars' spring from rest at 0 towards 1 at 30 steps a second: overshoots at the sixth step, settles by the
    // twelfth.
    void barSpringTrajectory()
    {
        CapsuleSpringFollower follower(1, CapsuleSpringSolver::fromDuration(0.325, 0.83));
        const double expected[] = {0.2528, 0.6098, 0.8452, 0.9591, 1.0004, 1.0093};
        for (double position : expected) {
            const double actual = follower.step({1.0}, 1.0 / 30)[0];
            QVERIFY2(std::abs(actual - position) < 0.0001, qPrintable(QString::number(actual, 'g', 8)));
        }
        for (int i = 6; i < 12; ++i)
            follower.step({1.0}, 1.0 / 30);
        QVERIFY(std::abs(follower.positions()[0] - 0.9999) < 0.00005);
        // The state is the same for both calls, so the target alone decides: 0.9999 is next to 1
        // but about half a unit away from 0.5.
        QVERIFY(follower.isSettled({1.0}, 0.001, 0.05));
        QVERIFY(!follower.isSettled({0.5}, 0.001, 0.05));
    }

    // Sub-steps compose: a long dt lands where one exact step over it would.
    void subStepsCompose()
    {
        const CapsuleSpringSolver solver = CapsuleSpringSolver::fromDuration(0.325, 0.83);
        CapsuleSpringFollower follower(2, solver);
        follower.step({1.0, -0.4}, 0.1);
        // With a fixed target the exact solution can be cut anywhere in time, so only rounding may
        // separate the two results. The second target shows that the springs do not mix.
        const auto one = CapsuleSpringSolver::step(0, 0, 1, solver.omega(), 0.83, 0.1);
        const auto two = CapsuleSpringSolver::step(0, 0, -0.4, solver.omega(), 0.83, 0.1);
        QVERIFY(std::abs(follower.positions()[0] - one.first) < 1e-12);
        QVERIFY(std::abs(follower.velocities()[0] - one.second) < 1e-10);
        QVERIFY(std::abs(follower.positions()[1] - two.first) < 1e-12);
    }

    void followerEdges()
    {
        QCOMPARE(CapsuleSpringFollower(0, CapsuleSpringSolver(0.2, 1)).count(), 1);
        QCOMPARE(CapsuleSpringFollower(-3, CapsuleSpringSolver(0.2, 1)).count(), 1);

        CapsuleSpringFollower follower(3, CapsuleSpringSolver::fromDuration(0.325, 0.83));
        follower.step({1, 1, 1}, 0.05);
        // Copies, not references: they have to hold the state from before the calls below.
        const std::vector<double> positions = follower.positions();
        const std::vector<double> velocities = follower.velocities();
        follower.step({0, 0, 0}, 0);
        follower.step({0, 0, 0}, -1);
        QCOMPARE(follower.positions(), positions);
        QCOMPARE(follower.velocities(), velocities);

        // Fewer targets than springs: the rest keep their place and speed.
        follower.step({0.5}, 0.05);
        QVERIFY(follower.positions()[0] != positions[0]);
        QCOMPARE(follower.positions()[1], positions[1]);
        QCOMPARE(follower.velocities()[2], velocities[2]);
        // An empty target list counts as settled even with zero tolerances, although the springs
        // are still moving.
        QVERIFY(follower.isSettled({}, 0, 0)); // no spring to judge

        follower.reset(0.25);
        QCOMPARE(follower.positions(), std::vector<double>(3, 0.25));
        QCOMPARE(follower.velocities(), std::vector<double>(3, 0.0));
    }
};

PELKO_TEST(CapsuleSpringTest)
#include "tst_capsule_spring.moc"
