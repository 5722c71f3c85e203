#include "core/clock.h"
#include "support/test_registry.h"

#include <QList>
#include <QTest>
#include <memory>
#include <qcorotimer.h>
#include <vector>

using namespace pelko;
using namespace std::chrono_literals;

namespace tst_clock_detail {

// Records when (monotonic) a sleep ended and how.
QCoro::Task<> sleeper(Clock &clock, Milliseconds delay, CancelToken token, std::optional<bool> &result,
                      Milliseconds &wokeAt)
{
    result = co_await clock.sleep(delay, token);
    wokeAt = clock.monotonicNow();
}

QCoro::Task<> continuousSleeper(Clock &clock, Milliseconds delay, CancelToken token, std::optional<bool> &result)
{
    result = co_await clock.sleepContinuous(delay, token);
}

// Sleeps again and again on one token until it is cancelled, counting its rounds.
QCoro::Task<> ticker(Clock &clock, CancelToken token, int &rounds)
{
    while (!token.isCancelled()) {
        ++rounds;
        co_await clock.sleep(5s, token);
    }
}

} // namespace

class ClockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sleepWakesExactlyAtItsTime()
    {
        ManualClock clock;
        std::optional<bool> result;
        Milliseconds wokeAt{-1};
        auto task = tst_clock_detail::sleeper(clock, 45s, {}, result, wokeAt);
        QVERIFY(!result);
        clock.advance(44'999ms);
        QVERIFY(!result);
        clock.advance(1ms);
        QCOMPARE(result, std::optional<bool>(true));
        QCOMPARE(wokeAt, Milliseconds(45'000));
    }

    void sleepEndsInsideALongerAdvanceAtItsDueTime()
    {
        ManualClock clock;
        const Date start = clock.now();
        std::optional<bool> result;
        Milliseconds wokeAt{-1};
        auto task = tst_clock_detail::sleeper(clock, 45s, {}, result, wokeAt);
        clock.advance(10min);
        QCOMPARE(wokeAt, Milliseconds(45'000));
        QCOMPARE(clock.monotonicNow(), Milliseconds(600'000));
        QCOMPARE(clock.now().timeIntervalSince(start), 600.0);
    }

    void cancelWakesAtOnce()
    {
        ManualClock clock;
        CancelToken token;
        std::optional<bool> result;
        Milliseconds wokeAt{-1};
        auto task = tst_clock_detail::sleeper(clock, 45s, token, result, wokeAt);
        clock.advance(5s);
        token.cancel();
        QCOMPARE(result, std::optional<bool>(false));
        QCOMPARE(wokeAt, Milliseconds(5'000));
        QCOMPARE(clock.pendingCalls(), 0);
        // A sleep on an already cancelled token does not wait at all.
        std::optional<bool> again;
        auto second = tst_clock_detail::sleeper(clock, 45s, token, again, wokeAt);
        QCOMPARE(again, std::optional<bool>(false));
    }

    // Every sleep of a long-running loop lets go of the token it was given, no more: the loop's and the owner's
    // hold stay good through many rounds, and cancelling still stops the loop at once.
    void aLoopSleepsManyTimesOnOneToken()
    {
        ManualClock clock;
        int rounds = 0;
        auto token = std::make_unique<CancelToken>();
        auto task = tst_clock_detail::ticker(clock, *token, rounds);
        for (int i = 0; i < 20; ++i)
            clock.advance(5s);
        QCOMPARE(rounds, 21);
        token->cancel();
        token.reset();
        clock.advance(1min);
        QCOMPARE(rounds, 21);
        QVERIFY(task.isReady());
        QCOMPARE(clock.pendingCalls(), 0);
    }

    // A day's wait counts the hours the computer slept: suspended for most of it, it ends at most one recheck
    // after the day is over in continuous time, not a full day of timers later.
    void continuousSleepCountsSuspendedTime_data()
    {
        QTest::addColumn<int>("suspendedMinutes");
        QTest::addColumn<int>("awakeMinutesUntilDone");
        QTest::newRow("never suspended") << 0 << 24 * 60;
        QTest::newRow("suspended 23 h") << 23 * 60 << 60;
        QTest::newRow("suspended past the due time") << 30 * 60 << 0;
    }
    void continuousSleepCountsSuspendedTime()
    {
        QFETCH(int, suspendedMinutes);
        QFETCH(int, awakeMinutesUntilDone);
        const Milliseconds suspended = std::chrono::minutes(suspendedMinutes);
        const Milliseconds awakeUntilDone = std::chrono::minutes(awakeMinutesUntilDone);
        ManualClock clock;
        std::optional<bool> result;
        auto task = tst_clock_detail::continuousSleeper(clock, 24h, {}, result);
        clock.suspend(suspended);
        QCOMPARE(clock.monotonicNow(), Milliseconds(0));
        if (awakeUntilDone > Milliseconds(0)) {
            clock.advance(awakeUntilDone - 1ms);
            QVERIFY(!result);
        }
        // The recheck that follows a resume sees the time that passed.
        clock.advance(awakeUntilDone > Milliseconds(0) ? 1ms : Clock::kContinuousRecheck);
        QCOMPARE(result, std::optional<bool>(true));
        QCOMPARE(clock.pendingCalls(), 0);
    }

    void continuousSleepEndsEarlyOnCancel()
    {
        ManualClock clock;
        CancelToken token;
        std::optional<bool> result;
        auto task = tst_clock_detail::continuousSleeper(clock, 24h, token, result);
        clock.advance(5h);
        token.cancel();
        QCOMPARE(result, std::optional<bool>(false));
        QCOMPARE(clock.pendingCalls(), 0);
    }

    void callsRunInDueOrder()
    {
        ManualClock clock;
        QList<int> order;
        auto c = clock.callAfter(3s, nullptr, [&] { order << 3; });
        auto a = clock.callAfter(1s, nullptr, [&] { order << 1; });
        auto b1 = clock.callAfter(2s, nullptr, [&] { order << 21; });
        auto b2 = clock.callAfter(2s, nullptr, [&] { order << 22; });
        clock.advance(5s);
        QCOMPARE(order, (QList<int>{1, 21, 22, 3}));
    }

    // Where wall time ends after an advance does not hang on the calls that fall due on the way (a timer of some
    // other part of the program), not even by a rounding; calls see the wall time of their due moment, and one
    // that moves wall time is where it goes on from.
    void wallTimeEndsWhereverCallsFall()
    {
        ManualClock plain;
        ManualClock busy;
        const Date start = plain.now();
        std::vector<std::unique_ptr<ScheduledCall>> calls;
        QList<Date> seen;
        for (const Milliseconds due : {Milliseconds(1000), Milliseconds(3050)})
            calls.push_back(busy.callAfter(due, nullptr, [&] { seen << busy.now(); }));
        for (ManualClock *clock : {&plain, &busy}) {
            clock->advance(3s);
            clock->advance(700ms);
            clock->advance(100ms);
        }
        QCOMPARE(busy.now(), plain.now());
        QCOMPARE(plain.now(), start.addingTimeInterval(3.8));
        QCOMPARE(seen, (QList<Date>{start.addingTimeInterval(1.0), start.addingTimeInterval(3.05)}));

        auto moving = busy.callAfter(1s, nullptr, [&] { busy.setWallTime(start); });
        busy.advance(1500ms);
        QCOMPARE(busy.now(), start.addingTimeInterval(0.5));
    }

    // Many small steps land exactly where one long step does: wall time and continuous time never drift apart
    // however many steps a test takes (a reminder "120 s after" reads 120 s, not 119.9999 s).
    void manySmallStepsLandExactly()
    {
        ManualClock clock;
        const Date start = clock.now();
        for (int step = 1; step <= 100'000; ++step) {
            clock.advance(50ms);
            if (step == 2'400)
                QCOMPARE(clock.now().timeIntervalSince(start), 120.0);
        }
        QCOMPARE(clock.now(), start.addingTimeInterval(5'000.0));
        QCOMPARE(clock.now().timeIntervalSince(start), double(clock.continuousNow().count()) / 1000.0);
        clock.suspend(50ms);
        clock.advance(50ms);
        QCOMPARE(clock.now(), start.addingTimeInterval(5'000.1));
    }

    void cancelledOrOrphanedCallsNeverRun()
    {
        ManualClock clock;
        int ran = 0;
        auto kept = clock.callAfter(1s, nullptr, [&] { ++ran; });
        clock.callAfter(1s, nullptr, [&] { ran += 100; }); // handle dropped at once: cancelled
        auto context = std::make_unique<QObject>();
        auto orphan = clock.callAfter(1s, context.get(), [&] { ran += 1000; });
        context.reset();
        clock.advance(2s);
        QCOMPARE(ran, 1);
    }

    void repeatingTimer()
    {
        ManualClock clock;
        int ticks = 0;
        auto timer = clock.repeat(10s, nullptr, [&] { ++ticks; });
        clock.advance(35s);
        QCOMPARE(ticks, 3);
        timer->stop();
        clock.advance(60s);
        QCOMPARE(ticks, 3);
        auto context = std::make_unique<QObject>();
        auto second = clock.repeat(1s, context.get(), [&] { ++ticks; });
        clock.advance(2s);
        context.reset();
        clock.advance(5s);
        QCOMPARE(ticks, 5);
    }

    void systemClockSleeps()
    {
        SystemClock clock;
        const Milliseconds before = clock.monotonicNow();
        QVERIFY(QCoro::waitFor(clock.sleep(20ms)));
        QVERIFY(clock.monotonicNow() - before >= 19ms);

        CancelToken token;
        auto task = clock.sleep(1h, token);
        QTimer::singleShot(0, [token] { token.cancel(); });
        QCOMPARE(QCoro::waitFor(std::move(task)), false);
    }

    void sharedClockCanBeReplaced()
    {
        auto manual = std::make_shared<ManualClock>(Date::fromReferenceSeconds(1000.0));
        Clock::setShared(manual);
        QCOMPARE(Date::now(), Date::fromReferenceSeconds(1000.0));
        manual->advance(1500ms);
        QCOMPARE(Date::now().timeIntervalSinceReferenceDate(), 1001.5);
        Clock::setShared(nullptr);
        QVERIFY(Date::now().timeIntervalSinceReferenceDate() > 800'000'000.0);
    }

    // A task still sleeping on the shared clock when another clock takes its place (a detached wait of a test that
    // has ended, say) wakes on the clock it slept on.
    void aSleepOutlivesTheSharedClockItSleptOn()
    {
        auto system = std::make_shared<SystemClock>();
        // Held so that the clock's memory stays in place should the clock itself be destroyed: the wake then finds a
        // destroyed clock rather than whatever took its memory.
        const std::weak_ptr<Clock> memory = system;
        Clock::setShared(std::move(system));
        std::optional<bool> result;
        tst_clock_detail::continuousSleeper(Clock::shared(), 20ms, {}, result);
        Clock::setShared(std::make_shared<ManualClock>(Date::fromReferenceSeconds(1000.0)));
        Clock::setShared(nullptr);
        QTRY_COMPARE(result, std::optional<bool>(true));
    }
};

PELKO_TEST(ClockTest)
#include "tst_clock.moc"
