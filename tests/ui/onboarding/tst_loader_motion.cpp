#include "support/test_registry.h"
#include "ui/onboarding/pelko_loader_motion.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <numbers>

namespace pelko {

namespace tst_loader_motion_detail {

using Motion = PelkoLoaderMotion;

QPointF point(const QPainterPath &path, int index)
{
    const QPainterPath::Element element = path.elementAt(index);
    return {element.x, element.y};
}

// Sample i's left edge point: the outline starts with the 201 left points from tail to head. (The right points
// come back after them, but the path drops a point equal to the one before it, as at a round end, so their
// positions are not fixed.)
QPointF left(const QPainterPath &path, int i)
{
    return point(path, i);
}

qreal distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The half-width at an end: how far its left point lies from the centreline's end.
qreal endHalfWidth(const Motion &motion, double x, const QPainterPath &path, bool head)
{
    const Motion::Stage stage = motion.stage(x);
    const Motion::P end = motion.centreline(x, head ? stage.head : stage.tail);
    return distance(left(path, head ? Motion::kSamples - 1 : 0), QPointF(end.x, end.y));
}

// The width across the ribbon at left point i: the nearest point of the other side.
qreal widthAt(const QPainterPath &path, int i)
{
    qreal nearest = std::numeric_limits<qreal>::max();
    for (int k = Motion::kSamples; k < path.elementCount(); ++k)
        nearest = std::min(nearest, distance(left(path, i), point(path, k)));
    return nearest;
}

// How far a point lies from the still L's outer corner: the edges x = -302.5 and y = 410 joined by a quarter
// circle of radius 93 around (-209.5, 317).
qreal offOuterCorner(QPointF p)
{
    if (p.x() < -209.5 && p.y() > 317)
        return std::abs(distance(p, QPointF(-209.5, 317)) - 93);
    return std::min(std::abs(p.x() + 302.5), std::abs(p.y() - 410));
}

} // namespace tst_loader_motion_detail

class LoaderMotionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void finishFixesLapsEndAndDuration_data()
    {
        QTest::addColumn<double>("seen");
        QTest::addColumn<double>("laps");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("duration");
        QTest::newRow("2.0 s") << 2.0 << 3.0 << 3.47403 << 0.780326;
        QTest::newRow("5.0 s") << 5.0 << 8.0 << 8.47403 << 0.870326;
    }

    void finishFixesLapsEndAndDuration()
    {
        QFETCH(double, seen);
        QFETCH(double, laps);
        QFETCH(double, end);
        QFETCH(double, duration);
        const auto motion = tst_loader_motion_detail::Motion::finishing(seen);
        QCOMPARE(*motion.laps, laps);
        QCOMPARE(*motion.finishAt, seen);
        QVERIFY(std::abs(motion.endPhase() - end) < 5e-6);
        QVERIFY(std::abs(motion.duration() - duration) < 5e-6);

        // Running speed up to the finish, then a cubic that lands on the end phase at rest.
        for (const double t : {0.0, 0.4, 1.0, seen})
            QCOMPARE(motion.position(t), (t - 0.4) * 1.5);
        const double landing = seen + motion.duration();
        QCOMPARE(motion.position(landing), motion.endPhase());
        QCOMPARE(motion.position(landing + 3), motion.endPhase());
        QVERIFY(motion.position(landing) - motion.position(landing - 1e-4) < 1e-6);
        // It leaves the finish at the running speed, 1.5 turns a second.
        QVERIFY(std::abs((motion.position(seen + 1e-5) - motion.position(seen)) / 1e-5 - 1.5) < 1e-3);
        for (double t = seen; t < landing; t += 0.01)
            QVERIFY(motion.position(t + 0.01) >= motion.position(t));
    }

    void stillLBeforeTheRunStarts()
    {
        using namespace tst_loader_motion_detail;
        const Motion motion;
        for (const double t : {0.0, 0.25, 0.399}) {
            const Motion::Frame frame = motion.frame(motion.position(t));
            QCOMPARE(frame.path.elementCount(), 2 * Motion::kSamples + 1);
            const QRectF box = frame.path.boundingRect();
            QVERIFY2(std::abs(box.left() + 302.5) < 0.5 && std::abs(box.right() - 302.5) < 0.5,
                     qPrintable(QStringLiteral("%1 … %2").arg(box.left()).arg(box.right())));
            QVERIFY2(std::abs(box.top() + 410) < 0.5 && std::abs(box.bottom() - 410) < 0.5,
                     qPrintable(QStringLiteral("%1 … %2").arg(box.top()).arg(box.bottom())));
            // Square ends: the full width right at the top of the stem and at the bar's end.
            const double x = motion.position(t);
            QVERIFY(std::abs(endHalfWidth(motion, x, frame.path, false) - 100.5) < 1e-6);
            QVERIFY(std::abs(endHalfWidth(motion, x, frame.path, true) - 94.5) < 1e-6);
            QCOMPARE(frame.trail, 0.0);
        }
    }

    void stillLKeepsItsRoundedOuterCorner()
    {
        using namespace tst_loader_motion_detail;
        const Motion motion;
        const Motion::Frame frame = motion.frame(0);
        int onCorner = 0;
        for (int i = 0; i < Motion::kSamples; ++i) {
            const double s = i * Motion::kStillHead / 200;
            if (s <= Motion::kStemLength || s >= Motion::kCornerEnd)
                continue;
            ++onCorner;
            const QPointF outer = left(frame.path, i);
            QVERIFY2(offOuterCorner(outer) < 0.5,
                     qPrintable(QStringLiteral("sample %1 at (%2, %3)").arg(i).arg(outer.x()).arg(outer.y())));
        }
        QVERIFY(onCorner > 40);
    }

    void opacityAndScaleEnvelopes_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("scale");
        // With the 2.0 s finish the check is at rest at 2.7803 s and fades from 2.9803 s to 3.2803 s.
        QTest::newRow("start") << 0.0 << 0.0 << 1.0;
        QTest::newRow("fading in") << 0.1 << 0.5 << 1.0;
        QTest::newRow("in") << 0.2 << 1.0 << 1.0;
        QTest::newRow("at rest") << 2.9 << 1.0 << 1.0;
        QTest::newRow("half faded") << 3.130326 << 0.5 << 0.96;
        QTest::newRow("gone") << 3.3 << 0.0 << 0.92;
    }

    void opacityAndScaleEnvelopes()
    {
        QFETCH(double, t);
        QFETCH(double, opacity);
        QFETCH(double, scale);
        const auto motion = tst_loader_motion_detail::Motion::finishing(2.0);
        QVERIFY(std::abs(motion.opacity(t) - opacity) < 1e-5);
        QVERIFY(std::abs(motion.scale(t) - scale) < 1e-5);
        // Running without a finish: only the fade-in.
        QVERIFY(std::abs(tst_loader_motion_detail::Motion().opacity(t) - (t >= 0.2 ? 1.0 : opacity)) < 1e-5);
    }

    void checkMarkAtTheEndPhase()
    {
        using namespace tst_loader_motion_detail;
        const auto motion = Motion::finishing(2.0);
        const double end = motion.endPhase();
        const Motion::Stage stage = motion.stage(end);
        QCOMPARE(stage.checkWeight, 1.0);
        QVERIFY(std::abs(stage.span - Motion::kCheckLength) < 1e-6);

        const Motion::P lowest = motion.centreline(end, motion.anchor());
        QVERIFY(std::abs(lowest.x + 102) < 1e-9 && std::abs(lowest.y - 165.5) < 1e-9);
        QCOMPARE(lowest.th, 0.0);
        // Both arms leave the bend at 48°: the long one rising to the right, the short one to the left.
        const Motion::P head = motion.centreline(end, stage.head);
        const Motion::P tail = motion.centreline(end, stage.tail);
        QVERIFY2(std::abs(head.th + 4 * std::numbers::pi / 15) < 1e-3, qPrintable(QString::number(head.th)));
        QVERIFY2(std::abs(tail.th - 4 * std::numbers::pi / 15) < 1e-3, qPrintable(QString::number(tail.th)));
        QVERIFY(head.y < lowest.y && tail.y < lowest.y && head.x > lowest.x && tail.x < lowest.x);
        for (double s = stage.tail; s <= stage.head; s += 2)
            QVERIFY(motion.centreline(end, s).y <= lowest.y + 1e-9);

        const Motion::Frame frame = motion.frame(end);
        QVERIFY(std::abs(widthAt(frame.path, 100) - 140) < 1e-6);
        // Round ends close to a point on the centreline.
        QVERIFY(endHalfWidth(motion, end, frame.path, false) < 1e-6);
        QVERIFY(endHalfWidth(motion, end, frame.path, true) < 1e-6);
        QCOMPARE(frame.trailOpacity, 0.0);
    }

    void headTailAndTrack()
    {
        using Motion = tst_loader_motion_detail::Motion;
        QCOMPARE(Motion::ease(0.7), 0.35);
        QCOMPARE(Motion::ease(-1), 0.0);
        const Motion running;
        QVERIFY(std::abs(running.stage(0).head - Motion::s0 - 302.5) < 1e-9);
        // The tail has gone round once: the whole ring is track.
        const Motion::Frame lapped = running.frame(3.0);
        QCOMPARE(lapped.trail, 2 * std::numbers::pi);
        QVERIFY(std::abs(lapped.trailOpacity - 0.14) < 1e-12);

        const auto finishing = Motion::finishing(2.0);
        const double end = finishing.endPhase();
        QVERIFY(std::abs(finishing.frame(end - 1700 / Motion::C).trailOpacity - 0.14) < 1e-12);
        QCOMPARE(finishing.frame(end - 400 / Motion::C).trailOpacity, 0.0);
        const double fading = finishing.frame(end - 1050 / Motion::C).trailOpacity;
        QVERIFY(fading > 0.01 && fading < 0.13);
    }

    void notANumberCountsAsZero()
    {
        using Motion = tst_loader_motion_detail::Motion;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QCOMPARE(Motion::clamp01(nan), 0.0);
        for (const Motion &motion : {Motion(), Motion::finishing(2.0)}) {
            const Motion::Frame frame = motion.frame(motion.position(nan));
            for (int i = 0; i < frame.path.elementCount(); ++i) {
                const QPainterPath::Element element = frame.path.elementAt(i);
                QVERIFY(std::isfinite(element.x) && std::isfinite(element.y));
            }
            QVERIFY(std::isfinite(motion.opacity(nan)) && std::isfinite(motion.scale(nan)));
        }
    }

    void curlSamplesAndTheRing()
    {
        using Motion = tst_loader_motion_detail::Motion;
        QCOMPARE(Motion::curl(-1, 2000, 0.5).size(), size_t(500));
        QCOMPARE(Motion::curl(1, 800, 0.5).size(), size_t(200));
        // Without weight the curve is the ring itself.
        for (const Motion::P &p : Motion::curl(1, 800, 0))
            QVERIFY(std::abs(std::hypot(p.x, p.y) - Motion::R) < 0.05);
    }
};

PELKO_TEST(LoaderMotionTest)

} // namespace pelko

#include "tst_loader_motion.moc"
