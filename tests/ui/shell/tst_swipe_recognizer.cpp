// Swipes told from scrolling: the distance and dominance thresholds, one swipe per gesture, wheels and momentum,
// natural scrolling, the start point and interruptions.
#include "support/test_registry.h"
#include "ui/shell/swipe_recognizer.h"

#include <QTest>

namespace pelko {

namespace tst_swipe_recognizer_detail {

using Scroll = SwipeRecognizer::Scroll;

// The default start (100, 200) differs from the (500, 500) that changed() reports, so a test can
// tell whether a swipe carries the point where the gesture began or the point of the latest event.
Scroll began(QPointF point = {100, 200})
{
    return Scroll{Scroll::began, true, false, {}, false, point};
}

// A precise event without momentum, as from fingers on a trackpad. The wheel and momentum test
// takes this and turns one flag at a time.
Scroll changed(qreal dx, qreal dy, bool inverted = false)
{
    return Scroll{Scroll::changed, true, false, {dx, dy}, inverted, {500, 500}};
}

Scroll ended()
{
    return Scroll{Scroll::ended, true, false, {}, false, {}};
}

} // namespace tst_swipe_recognizer_detail

class SwipeRecognizerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A swipe needs a horizontal sum of more than 45 that is also more than 2.2 times the vertical
    // one: 20 × 2.2 = 44 lets 46 through, 21 × 2.2 = 46.2 does not. The sign of the drift makes no
    // difference.
    void thresholds_data()
    {
        QTest::addColumn<qreal>("dx");
        QTest::addColumn<qreal>("dy");
        QTest::addColumn<bool>("swipe");
        QTest::newRow("40 never") << -40.0 << 0.0 << false;
        QTest::newRow("45 is not past the distance") << -45.0 << 0.0 << false;
        QTest::newRow("46 with drift 20 (46 > 44)") << -46.0 << 20.0 << true;
        QTest::newRow("46 with drift 21 (46 < 46.2)") << -46.0 << 21.0 << false;
        QTest::newRow("46 with drift −20") << -46.0 << -20.0 << true;
        QTest::newRow("vertical") << -10.0 << 300.0 << false;
    }

    void thresholds()
    {
        using namespace tst_swipe_recognizer_detail;
        QFETCH(qreal, dx);
        QFETCH(qreal, dy);
        QFETCH(bool, swipe);
        SwipeRecognizer recognizer;
        QVERIFY(!recognizer.scroll(began()));
        // In small steps, as a trackpad reports them; only the sum counts.
        std::optional<SwipeRecognizer::Swipe> result;
        // For −46 the sums are −11.5, −23, −34.5 and −46, so only the fourth step can decide.
        // Quarters of these values are exact in binary, so −45 adds up to exactly −45 and cannot
        // slip past the limit. The loop stops at a swipe, because a further step would replace the
        // result with an empty one.
        for (int step = 0; step < 4 && !result; ++step)
            result = recognizer.scroll(changed(dx / 4, dy / 4));
        QCOMPARE(result.has_value(), swipe);
    }

    void fingersToTheRightAreBack_data()
    {
        // The same finger movement has opposite signs in the two modes: +50 with natural scrolling
        // and −50 without it both mean fingers to the right, and so back.
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<qreal>("dx");
        QTest::addColumn<bool>("back");
        // With natural scrolling the delta follows the fingers; without it, the content.
        QTest::newRow("natural, right") << true << 50.0 << true;
        QTest::newRow("natural, left") << true << -50.0 << false;
        QTest::newRow("classic, right") << false << -50.0 << true;
        QTest::newRow("classic, left") << false << 50.0 << false;
    }

    void fingersToTheRightAreBack()
    {
        using namespace tst_swipe_recognizer_detail;
        QFETCH(bool, inverted);
        QFETCH(qreal, dx);
        QFETCH(bool, back);
        SwipeRecognizer recognizer;
        recognizer.scroll(began());
        const auto swipe = recognizer.scroll(changed(dx, 0, inverted));
        QVERIFY(swipe);
        QCOMPARE(swipe->back, back);
        QCOMPARE(swipe->point, QPointF(100, 200)); // where the gesture began, not where it is now
    }

    // Once a swipe is reported, the gesture counts as decided and gives nothing more, however far
    // it goes on. Only its end makes room for the next one, which then needs its own full
    // distance.
    void oneSwipePerGesture()
    {
        using namespace tst_swipe_recognizer_detail;
        SwipeRecognizer recognizer;
        recognizer.scroll(began());
        QVERIFY(recognizer.scroll(changed(-50, 0)));
        QVERIFY(!recognizer.scroll(changed(-100, 0)));
        // A "began" inside a decided gesture does not start over.
        QVERIFY(!recognizer.scroll(began()));
        QVERIFY(!recognizer.scroll(changed(-100, 0)));
        recognizer.scroll(ended());
        QVERIFY(!recognizer.decided());
        recognizer.scroll(began());
        QVERIFY(recognizer.scroll(changed(-50, 0)));
    }

    // Both deltas are 200, far past the distance, so only the flags can hold them back. The sum
    // has to stay at zero as well, or such events would help a later small movement to become a
    // swipe.
    void wheelsAndMomentumNeverCount()
    {
        using namespace tst_swipe_recognizer_detail;
        SwipeRecognizer recognizer;
        recognizer.scroll(began());
        Scroll wheel = changed(-200, 0);
        wheel.precise = false;
        QVERIFY(!recognizer.scroll(wheel));
        Scroll momentum = changed(-200, 0);
        momentum.momentum = true;
        QVERIFY(!recognizer.scroll(momentum));
        QCOMPARE(recognizer.accumulated(), QPointF(0, 0));
    }

    void mayBeginResetsAndAStartAtTheOriginTakesTheEventsPoint()
    {
        using namespace tst_swipe_recognizer_detail;
        SwipeRecognizer recognizer;
        recognizer.scroll(began());
        recognizer.scroll(changed(-30, 0));
        // Drops the −30 collected so far. The next −30 is then still too short, and only the one
        // after it, at −60, gives the swipe. Without the reset the swipe would come one event
        // earlier, and the checked call would return nothing.
        recognizer.scroll(Scroll{Scroll::mayBegin, true, false, {}, false, {0, 0}});
        QCOMPARE(recognizer.accumulated(), QPointF(0, 0));
        recognizer.scroll(changed(-30, 0));
        const auto swipe = recognizer.scroll(changed(-30, 0));
        QVERIFY(swipe);
        // A start at (0, 0) counts as no position, so the point comes from the first movement
        // after it.
        QCOMPARE(swipe->point, QPointF(500, 500));
    }

    void interruptionLetsGoAndSystemSwipes()
    {
        using namespace tst_swipe_recognizer_detail;
        SwipeRecognizer recognizer;
        recognizer.scroll(began());
        QVERIFY(recognizer.scroll(changed(-50, 0)));
        // Clears the decided state without waiting for an end event, which may never arrive once a
        // gesture is interrupted.
        recognizer.interrupt();
        QVERIFY(!recognizer.decided());
        // Swipes the system has already recognised skip the thresholds: −1 is back, 1 is forward,
        // and 0 is no swipe at all.
        QCOMPARE(SwipeRecognizer::systemSwipe(-1, {3, 4}), (SwipeRecognizer::Swipe{true, {3, 4}}));
        QCOMPARE(SwipeRecognizer::systemSwipe(1, {}), (SwipeRecognizer::Swipe{false, {}}));
        QVERIFY(!SwipeRecognizer::systemSwipe(0, {}));
    }
};

PELKO_TEST(SwipeRecognizerTest)

} // namespace pelko

#include "tst_swipe_recognizer.moc"
