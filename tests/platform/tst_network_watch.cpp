/*
 * Drives a fake network watch by hand and checks who gets through waitUntilOnline() and when. Each
 * test reports paths with setPath() and reads the result from the getters or from coroutines that
 * count their own release. The last test installs the fake as the process-wide watch.
 */
#include "platform/network_watch.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QTest>

using namespace pelko;
using namespace pelko::test;

class NetworkWatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function, so a fake installed with setShared() doesn't
    // carry over into the next one.
    void cleanup() { NetworkWatch::setShared(nullptr); }

    // Before the first report the network counts as reachable, so a wait at launch never blocks.
    void reachableUntilToldOtherwise()
    {
        FakeNetworkWatch watch;
        QVERIFY(watch.isOnline());
        QVERIFY(!watch.unmetered());
        bool passed = false;
        const auto wait = [&]() -> QCoro::Task<> {
            co_await watch.waitUntilOnline();
            passed = true;
        };
        // A QCoro task starts running inside the call, so with no suspension passed is true before
        // any event is processed.
        QCoro::Task<> task = wait();
        QVERIFY(passed);
    }

    void everyWaiterIsReleasedByTheFirstReachablePath()
    {
        FakeNetworkWatch watch;
        watch.setPath(false);
        QVERIFY(!watch.isOnline());
        int released = 0;
        const auto wait = [&]() -> QCoro::Task<> {
            co_await watch.waitUntilOnline();
            ++released;
        };
        std::vector<QCoro::Task<>> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.push_back(wait());
        // A repeated unreachable report must release nobody; events are processed so that a
        // wrongly queued resumption would show in the count.
        watch.setPath(false);
        QCoreApplication::processEvents();
        QCOMPARE(released, 0);

        watch.setPath(true, false);
        QCoreApplication::processEvents();
        QCOMPARE(released, 3);
        QVERIFY(watch.isOnline());
        QVERIFY(!watch.unmetered());
    }

    void sharedCanBeReplaced()
    {
        auto fake = std::make_shared<FakeNetworkWatch>();
        NetworkWatch::setShared(fake);
        QCOMPARE(&NetworkWatch::shared(), fake.get());
        fake->setPath(false);
        QVERIFY(!NetworkWatch::shared().isOnline());
    }
};

PELKO_TEST(NetworkWatchTest)
#include "tst_network_watch.moc"
