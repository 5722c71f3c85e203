/*
 * Runs code on several threads to check that ThreadKept gives each one a value of its own, and
 * that a Calendar answers the same wherever it is asked. Counted reports to two global counters,
 * which the test sets to zero first and reads after waiting for the threads. Results come back
 * through an atomic sum and a list guarded by a mutex, so the checks themselves run on the test's
 * own thread.
 */
#include "core/calendar.h"
#include "core/date.h"
#include "core/thread_kept.h"
#include "support/test_registry.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QObject>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

using namespace pelko;

namespace {

std::atomic<int> g_made{0};
std::atomic<int> g_gone{0};

struct Counted {
    Counted() { ++g_made; }
    Counted(const Counted &) = delete;
    // Moving hands the count over: g_made stays as it is and the source no longer adds to g_gone,
    // so a Counted returned through several moves still counts as one made and one gone.
    Counted(Counted &&other) noexcept : value(other.value) { other.moved = true; }
    ~Counted()
    {
        if (!moved)
            ++g_gone;
    }
    int value = 0;
    bool moved = false;
};

} // namespace

class ThreadKeptTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each thread makes its value once, keeps it between uses and sees only its own; a thread's value goes when the
    // thread ends.
    void eachThreadKeepsItsOwnValueUntilItEnds()
    {
        static ThreadKept<Counted> storage;
        g_made = 0;
        g_gone = 0;
        QMutex lock;
        QList<const Counted *> seen;
        const auto use = [&](int value) {
            Counted &first = storage.local([] { return Counted(); });
            first.value += value;
            Counted &again = storage.local();
            QMutexLocker locked(&lock);
            seen << (&first == &again ? &again : nullptr);
            return again.value;
        };
        constexpr int kThreads = 3;
        std::vector<std::unique_ptr<QThread>> threads;
        std::atomic<int> sum{0};
        // The index is copied into each lambda, because the threads start only after this loop has
        // ended. Counting from 1 exposes sharing: if threads 1 and 2 used the same value, the
        // later of them would read 3 and add nothing to the sum.
        for (int i = 1; i <= kThreads; ++i)
            threads.push_back(std::unique_ptr<QThread>(QThread::create([&, i] { sum += use(i) == i ? 1 : 0; })));
        for (const auto &thread : threads)
            thread->start();
        for (const auto &thread : threads)
            QVERIFY(thread->wait(10'000));
        QCOMPARE(sum.load(), kThreads);
        QCOMPARE(seen.size(), kThreads);
        QVERIFY(!seen.contains(nullptr));
        QCOMPARE(QSet<const Counted *>(seen.cbegin(), seen.cend()).size(), kThreads);
        QCOMPARE(g_made.load(), kThreads);
        QCOMPARE(g_gone.load(), kThreads);
    }

    // The calendar keeps one prototype a thread: answers on other threads, and again on this one, are the same.
    void calendarAnswersAlikeOnEveryThread()
    {
        const Calendar calendar(QStringLiteral("gregorian"), QStringLiteral("Asia/Shanghai"));
        const Date date = Date::fromUnixSeconds(1'767'225'600); // 2026-01-01 00:00 UTC, 08:00 in Shanghai
        const auto answer = [&] {
            return QList<int>{calendar.year(date), calendar.month(date), calendar.dayOfMonth(date),
                              calendar.minuteOfDay(date)};
        };
        const QList<int> expected{2026, 1, 1, 8 * 60};
        QCOMPARE(answer(), expected);
        QList<int> there;
        std::unique_ptr<QThread> thread(QThread::create([&] { there = answer(); }));
        thread->start();
        QVERIFY(thread->wait(10'000));
        QCOMPARE(there, expected);
        QCOMPARE(answer(), expected);
    }
};

PELKO_TEST(ThreadKeptTest)
#include "tst_thread_kept.moc"
