/*
 * Checks the motion curves and the widget effects that run on them. Springs and keyframes are
 * tested as functions of time, against peaks and settling times that follow from their parameters.
 * The animations are then moved along in milliseconds through stepAnimations, and the scale is
 * read from the bounce object and, once at rest, from the widget's ShapeEffect as well, since the
 * two must agree.
 */
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"

#include <QTest>
#include <QVariantAnimation>
#include <QWidget>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace motion_test {

// Lets a data row name its spring by a string. The table holds functions, so a spring is fetched
// when it is asked for and not when the table is built. A row's name must be one of the keys,
// because a name not found yields a null function pointer.
const Spring &namedSpring(const QString &name)
{
    static const QHash<QString, const Spring *(*)()> springs{
        {u"standard"_s, [] { return &standardSpring(); }},     {u"bouncy"_s, [] { return &bouncySpring(); }},
        {u"gentle"_s, [] { return &gentleSpring(); }},         {u"smooth"_s, [] { return &smoothSpring(); }},
        {u"softBounce"_s, [] { return &softBounceSpring(); }}, {u"settle"_s, [] { return &settleSpring(); }},
    };
    return *springs.value(name)();
}

// The highest value over the whole motion and when it is reached, sampled every 0.1 ms.
std::pair<double, double> peak(const Spring &spring)
{
    double best = 0, at = 0;
    // Runs half a second past settling, so a spring that only creeps up to 1 is sampled close to
    // its limit.
    const double end = spring.settlingTime() + 0.5;
    for (double t = 0; t <= end; t += 0.0001) {
        // The strict comparison keeps the first time at which the highest value is reached.
        if (spring.value(t) > best) {
            best = spring.value(t);
            at = t;
        }
    }
    return {best, at};
}

} // namespace motion_test

class MotionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Peaks from the damping ratio alone: 1 + exp(-pi z / sqrt(1 - z^2)) at half a damped period; none from 1 up.
    void springsOvershootAsTheirDampingImplies_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("expectedPeak");
        QTest::addColumn<double>("peakTime");
        QTest::addColumn<double>("settlesBy");
        // A peak time of -1 means there is none to check: a spring damped at 1 or more approaches
        // its target without passing it.
        QTest::newRow("standard, over-damped") << u"standard"_s << 1.0 << -1.0 << 0.85;
        // With damping 0.52, sqrt(1 - 0.52^2) is 0.8542 and exp(-pi * 0.52 / 0.8542) is 0.1477,
        // hence the peak of 1.1477. Half a damped period is 0.34 / (2 * 0.8542) = 0.1990 s.
        QTest::newRow("bouncy") << u"bouncy"_s << 1.1477 << 0.1990 << 0.8;
        QTest::newRow("gentle") << u"gentle"_s << 1.0015 << 0.4130 << 0.6;
        QTest::newRow("smooth, critical") << u"smooth"_s << 1.0 << -1.0 << 0.6;
        QTest::newRow("soft bounce") << u"softBounce"_s << 1.0315 << 0.3420 << 0.8;
        QTest::newRow("settle") << u"settle"_s << 1.0050 << 0.4311 << 0.7;
    }
    void springsOvershootAsTheirDampingImplies()
    {
        QFETCH(QString, name);
        QFETCH(double, expectedPeak);
        QFETCH(double, peakTime);
        QFETCH(double, settlesBy);
        const Spring &spring = motion_test::namedSpring(name);
        const auto [highest, at] = motion_test::peak(spring);
        QVERIFY2(std::abs(highest - expectedPeak) < 0.0006, qPrintable(QString::number(highest, 'f', 5)));
        if (peakTime > 0)
            QVERIFY2(std::abs(at - peakTime) < 0.001, qPrintable(QString::number(at, 'f', 4)));
        QCOMPARE(spring.value(0), 0.0);
        // Settled: within the tolerance from the settling time on, and not long before it.
        const double settled = spring.settlingTime();
        QVERIFY2(settled < settlesBy, qPrintable(QString::number(settled)));
        // Sampled for a whole second, because a spring that swings can enter the tolerance and
        // leave it again.
        for (double t = settled; t < settled + 1.0; t += 0.001)
            QVERIFY(std::abs(1.0 - spring.value(t)) <= Spring::kSettleTolerance);
        QVERIFY(std::abs(1.0 - spring.value(settled - 0.002)) > Spring::kSettleTolerance);
    }

    void standardSpringIsTheInterpolatingSpringOfItsParameters()
    {
        // Mass 1, stiffness 320, damping 44: response 2 pi / sqrt(320), damping 44 / (2 sqrt(320)).
        QVERIFY(std::abs(standardSpring().response() - 0.35124) < 1e-4);
        // sqrt(320) is about 17.8885, which gives 6.28319 / 17.8885 = 0.35124 above and 44 /
        // 35.7771 = 1.22984 here. Being over 1, the damping allows no overshoot.
        QVERIFY(std::abs(standardSpring().dampingFraction() - 1.22984) < 1e-4);
        QCOMPARE(bouncySpring().response(), 0.34);
        QCOMPARE(bouncySpring().dampingFraction(), 0.52);
    }

    void springAnimationMovesAlongTheSpring()
    {
        QObject owner;
        // The owner frees the animation as its child, and stepAnimations is handed the owner
        // rather than the animation.
        auto &animation = *new SpringAnimation(&owner);
        animation.setSpring(bouncySpring());
        QCOMPARE(animation.duration(), int(bouncySpring().duration().count()));
        animation.animate(10.0, 20.0);
        // 200 ms is next to the bouncy spring's peak of 1.1477 at 199 ms, so between 10 and 20 the
        // value is about 21.48, hence the bound of 21 below. The expected value uses the
        // animation's own time, so it does not depend on how exactly the step lands.
        test::stepAnimations(&owner, 200);
        // Past the target near the first peak, as the spring is.
        const double expected = 10.0 + 10.0 * bouncySpring().value(animation.currentTime() / 1000.0);
        QVERIFY(std::abs(animation.currentValue().toDouble() - expected) < 1e-9);
        QVERIFY(animation.currentValue().toDouble() > 21.0);
        // Another full duration runs past the end. The animation must then stop on the target
        // itself and not on a spring value merely within the settling tolerance.
        test::stepAnimations(&owner, animation.duration());
        QCOMPARE(animation.state(), QAbstractAnimation::Stopped);
        QCOMPARE(animation.currentValue().toDouble(), 20.0);
    }

    void tapBounceKeyframes_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("scale");
        QTest::newRow("start") << 0.0 << 1.0;
        QTest::newRow("dipped") << 0.08 << 0.96;
        QTest::newRow("overshot") << 0.22 << 1.03;
        QTest::newRow("settled") << 0.44 << 1.0;
        QTest::newRow("after") << 1.0 << 1.0;
    }
    void tapBounceKeyframes()
    {
        QFETCH(double, seconds);
        QFETCH(double, scale);
        // The start row also asks for the scale just before 0 in the check below, so scaleAt has
        // to take a slightly negative time and give about 1 there.
        QVERIFY(std::abs(TapBounce::scaleAt(seconds) - scale) < 1e-6);
        // Continuous at each keyframe, whichever segment computes it.
        QVERIFY(std::abs(TapBounce::scaleAt(seconds - 1e-6) - TapBounce::scaleAt(seconds + 1e-6)) < 1e-4);
    }

    void tapBouncePlaysOncePerChange()
    {
        QWidget widget;
        TapBounce bounce(&widget);
        QList<qreal> scales;
        connect(&bounce, &TapBounce::scaleChanged, this, [&scales](qreal scale) { scales.append(scale); });
        // Setting 0 on a new bounce is no change to play: not a single scale is reported in the
        // half second that follows.
        bounce.setTrigger(0);
        test::stepAnimations(&bounce, 500);
        QVERIFY(scales.isEmpty());

        bounce.setTrigger(1);
        // The steps add up to the keyframe times: 80 ms for the dip, 80 + 140 = 220 ms for the
        // overshoot, and 520 ms in total, past the end at 440 ms.
        test::stepAnimations(&bounce, 80);
        QVERIFY(std::abs(bounce.scale() - 0.96) < 0.005);
        test::stepAnimations(&bounce, 140);
        QVERIFY(std::abs(bounce.scale() - 1.03) < 0.005);
        test::stepAnimations(&bounce, 300);
        QCOMPARE(bounce.scale(), 1.0);
        QCOMPARE(ShapeEffect::of(&widget)->scale(), 1.0);
    }

    // Held down it stays at 96 %; released it passes 103 % and comes to rest at 100 %.
    void pressBounceDipsOvershootsAndSettles()
    {
        QWidget widget;
        // The two numbers are the scale held while pressed and the peak passed after the release.
        PressBounce bounce(&widget, 0.96, 1.03);
        qreal highest = 0;
        connect(&bounce, &PressBounce::scaleChanged, this,
                [&highest](qreal scale) { highest = std::max(highest, scale); });

        bounce.setPressed(true);
        test::stepAnimations(&bounce, PressBounce::kPressMilliseconds + 8);
        QVERIFY(std::abs(bounce.scale() - 0.96) < 1e-3);
        // Two more seconds held down: the scale must neither drift nor start to return before the
        // release.
        test::stepAnimations(&bounce, 2000);
        QVERIFY(std::abs(bounce.scale() - 0.96) < 1e-3);
        // The highest scale is tracked over both halves. Not having passed 1 so far, the 1.03
        // found later can only come from the release.
        QVERIFY(highest <= 1.0);

        bounce.setPressed(false);
        // The peak must have been reached by the end of the release spring, and the scale must be
        // back at 1 after the bouncy spring's duration on top. The few extra milliseconds carry
        // each step past the end.
        test::stepAnimations(&bounce, PressBounce::releaseSpring().duration().count() + 8);
        QVERIFY2(std::abs(highest - 1.03) < 2e-3, qPrintable(QString::number(highest)));
        test::stepAnimations(&bounce, bouncySpring().duration().count() + 40);
        QCOMPARE(bounce.scale(), 1.0);
        QCOMPARE(ShapeEffect::of(&widget)->scale(), 1.0);
    }

    // A press that interrupts the release has to carry on from the current scale; starting again
    // from a fixed one would show as a jump. The check 4 ms later allows a change of 0.02 at most.
    void pressAgainDuringTheReleaseStartsFromWhereItIs()
    {
        QWidget widget;
        PressBounce bounce(&widget, 0.92, 1.04);
        bounce.setPressed(true);
        test::stepAnimations(&bounce, 200);
        bounce.setPressed(false);
        test::stepAnimations(&bounce, 40);
        const qreal midway = bounce.scale();
        QVERIFY(midway > 0.92 && midway < 1.04);
        bounce.setPressed(true);
        test::stepAnimations(&bounce, 4);
        QVERIFY(std::abs(bounce.scale() - midway) < 0.02);
        test::stepAnimations(&bounce, 200);
        QVERIFY(std::abs(bounce.scale() - 0.92) < 1e-3);
    }
};

PELKO_TEST(MotionTest)

} // namespace pelko

#include "tst_motion.moc"
