/*
 * Checks that local notification requests fire at their wall-clock minute, survive restarts
 * through a file, and reach the desktop over D-Bus. A fixture joins a temporary folder, a
 * hand-moved clock and the center under test; dropping and rebuilding the center over the same
 * folder and clock stands for a restart. Tests add requests, move the clock, then compare the
 * identifiers the center reported and what it still holds pending. The delivery tests need a
 * notification service on the session bus, so they sit in a second class that the first one starts
 * in a child process.
 */
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "platform/desktop_notifications.h"
#include "platform/local_notification_center.h"
#include "support/fake_notification_service.h"
#include "support/hang_limit.h"
#include "support/task_result.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <memory>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace pelko::tst_local_notification_center_detail {

// Names the environment variable that tells the child process apart: LocalNotificationBusTest
// skips itself while the variable is unset or empty.
constexpr auto kPrivateBusFlag = "PELKO_LOCAL_NOTIFICATIONS_PRIVATE_BUS";

// Turns a wall-clock time in a named zone into an absolute moment, whatever zone is in force:
// 2026-03-02 07:00 in Europe/Berlin gives 06:00 UTC.
Date at(const QString &zone, int year, int month, int day, int hour, int minute)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(zone.toUtf8())));
}

// Title and body follow from the arguments, and the bus test relies on them: identifier
// "summary|1" gives the title "Title summary|1" and the body "Body".
LocalNotificationRequest request(const QString &identifier, FireComponents fire, QVariantMap userInfo = {})
{
    return LocalNotificationRequest{identifier, u"Title "_s + identifier, u"Body"_s, fire, std::move(userInfo)};
}

// The center gets a raw pointer to the clock, so the clock is declared first and thereby destroyed
// after it. The fired handler captures this, so a started fixture must stay at its address.
struct Fixture {
    std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<LocalNotificationCenter> center;
    // Grows across reopen() and is not cleared there, so comparisons cover the identifiers fired
    // since the fixture was made.
    QStringList fired;

    // Meant to be called once per fixture: a second call would replace the clock while the
    // existing center still points to the old one. Use reopen() for a restart, which keeps the
    // time.
    void start(Date now)
    {
        clock = std::make_shared<ManualClock>(now);
        reopen();
    }
    // A new run of the application over the same folder.
    void reopen()
    {
        // The new center is constructed before the assignment destroys the previous one, so the
        // two overlap briefly. Tests that change the clock or the file between runs reset center
        // themselves first.
        center = std::make_unique<LocalNotificationCenter>(folder->path(), clock.get(), DesktopNotifications::shared());
        // Connected before start(), because start() itself can fire requests that came due while
        // no center was running.
        QObject::connect(center.get(), &LocalNotificationCenter::fired,
                         [this](const QString &identifier) { fired << identifier; });
        center->start();
    }
    void advanceTo(Date date)
    {
        // The clock moves by a difference in milliseconds: from 07:00 to 07:59 is 3540 s, so it
        // advances by 3,540,000.
        clock->advance(Milliseconds(qint64(date.timeIntervalSince(clock->now()) * 1000)));
    }
};

} // namespace pelko::tst_local_notification_center_detail

class LocalNotificationCenterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The minute of the wall clock decides, in the zone in force when it comes; a wait never runs past 60 s.
    void firesAtTheStartOfItsMinuteInTheZoneInForce()
    {
        namespace d = tst_local_notification_center_detail;
        // Set before the fixture exists, so the center sees this zone from its first request on.
        test::TimeZoneOverride berlin(u"Europe/Berlin"_s);
        d::Fixture f;
        f.start(d::at(u"Europe/Berlin"_s, 2026, 3, 2, 7, 0));
        f.center->add(d::request(u"a"_s, FireComponents{2026, 3, 2, 8, 0}));
        f.center->add(d::request(u"b"_s, FireComponents{2026, 3, 3, 8, 0}));
        // Two requests are pending but one call is scheduled: the center keeps a single wait for
        // all its requests, not one for each.
        QCOMPARE(f.clock->pendingCalls(), 1);
        f.advanceTo(d::at(u"Europe/Berlin"_s, 2026, 3, 2, 7, 59));
        QCOMPARE(f.fired, QStringList());
        f.advanceTo(d::at(u"Europe/Berlin"_s, 2026, 3, 2, 8, 0));
        QCOMPARE(f.fired, QStringList{u"a"_s});
        QCOMPARE(f.center->pendingRequests().size(), 1);

        // "b" was made for 08:00 Berlin time; the user is in London now, where 08:00 comes an hour later.
        test::TimeZoneOverride london(u"Europe/London"_s);
        // 08:30 in Berlin is 07:30 in London, so "b" must still be waiting half an hour after its
        // time in the old zone.
        f.advanceTo(d::at(u"Europe/Berlin"_s, 2026, 3, 3, 8, 30));
        QCOMPARE(f.fired, QStringList{u"a"_s});
        f.advanceTo(d::at(u"Europe/London"_s, 2026, 3, 3, 8, 0));
        QCOMPARE(f.fired, (QStringList{u"a"_s, u"b"_s}));
        QVERIFY(f.center->pendingRequests().isEmpty());
        // With nothing left to wait for, the center must not keep waking up.
        QCOMPARE(f.clock->pendingCalls(), 0);
    }

    // Lateness counts from 08:00, the request's own minute. The limit of 12 hours is exclusive:
    // 719 minutes is still shown, 720 is not.
    void lateRequestsAtStart_data()
    {
        QTest::addColumn<int>("lateMinutes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("3 hours late") << 180 << true;
        QTest::newRow("just under 12 hours") << 719 << true;
        QTest::newRow("12 hours") << 720 << false;
        QTest::newRow("13 hours late") << 780 << false;
    }
    // What came due while the application was closed is shown at the next start only when it is not stale.
    void lateRequestsAtStart()
    {
        namespace d = tst_local_notification_center_detail;
        QFETCH(int, lateMinutes);
        QFETCH(bool, shown);
        test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        d::Fixture f;
        f.start(d::at(u"Asia/Shanghai"_s, 2026, 5, 1, 6, 0));
        f.center->add(d::request(u"late"_s, FireComponents{2026, 5, 1, 8, 0}));
        // The center goes before the clock jumps, so no running center sees the request come due
        // and it exists just in the file.
        f.center.reset();
        // For 719 minutes this adds 43,140 s, which makes the restart happen at 19:59 on the same
        // day; 720 minutes makes it 20:00.
        f.clock->setWallTime(d::at(u"Asia/Shanghai"_s, 2026, 5, 1, 8, 0).addingTimeInterval(lateMinutes * 60.0));
        f.reopen();
        QCOMPARE(f.fired, shown ? QStringList{u"late"_s} : QStringList());
        // Holds in each row: a stale request is dropped without being shown, not kept for later.
        QVERIFY(f.center->pendingRequests().isEmpty());
        // The file says so too.
        f.reopen();
        QVERIFY(f.center->pendingRequests().isEmpty());
    }

    // Adding under a pending identifier replaces; removal takes only what it names; all of it survives a restart.
    void addReplacesAndRemoveTakesNamedOnes()
    {
        namespace d = tst_local_notification_center_detail;
        d::Fixture f;
        // This moment lies in May 2026, so requests for 2030 stay pending through each restart
        // below.
        f.start(Date::fromUnixSeconds(1'780'000'000));
        const FireComponents later{2030, 1, 1, 9, 0};
        f.center->add(d::request(u"class|A"_s, later));
        f.center->add(d::request(u"summary|B"_s, later, {{u"projectID"_s, u"x"_s}}));
        LocalNotificationRequest changed = d::request(u"class|A"_s, FireComponents{2030, 1, 2, 9, 30});
        changed.body = u"Moved"_s;
        f.center->add(changed);
        f.reopen();
        // The comparison includes order: the replaced request still comes first although it now
        // fires a day after the other, so the list is not sorted by fire time. User info must come
        // back from the file unchanged as well.
        QCOMPARE(f.center->pendingRequests(),
                 (QList<LocalNotificationRequest>{changed, d::request(u"summary|B"_s, later, {{u"projectID"_s, u"x"_s}})}));
        // An identifier that is not pending is ignored and does not stop the others from being
        // removed.
        f.center->remove({u"class|A"_s, u"unknown"_s});
        f.reopen();
        QCOMPARE(f.center->pendingRequests().size(), 1);
        QCOMPARE(f.center->pendingRequests().constFirst().identifier, u"summary|B"_s);
    }

    void unreadableFileReadsAsNoRequests_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray("[{\"identifier\":\"a\",\"title\":\"T\",\"bo");
        QTest::newRow("not an array") << QByteArray("{\"identifier\":\"a\"}");
        // The array is sound JSON, but each entry fails for its own reason: the first has a number
        // as identifier, the second a string as year and no other fire fields.
        QTest::newRow("wrong types")
            << QByteArray("[{\"identifier\":7,\"title\":\"T\",\"body\":\"B\",\"fire\":{\"year\":2030,\"month\":1,\"day\":1,"
                          "\"hour\":9,\"minute\":0}},{\"identifier\":\"b\",\"title\":\"T\",\"body\":\"B\",\"fire\":{\"year\":\"2030\"}}]");
    }
    void unreadableFileReadsAsNoRequests()
    {
        namespace d = tst_local_notification_center_detail;
        QFETCH(QByteArray, content);
        d::Fixture f;
        f.start(Date::fromUnixSeconds(1'780'000'000));
        // The center is gone before the file is overwritten, so what reopen() reads is the content
        // of this row.
        f.center.reset();
        QFile file(QDir(f.folder->path()).filePath(u"pending-notifications.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        f.reopen();
        QVERIFY(f.center->pendingRequests().isEmpty());
        QVERIFY(f.fired.isEmpty());
        // The next change writes a sound file again.
        f.center->add(d::request(u"a"_s, FireComponents{2030, 1, 1, 9, 0}));
        f.reopen();
        QCOMPARE(f.center->pendingRequests().size(), 1);
    }

    // The desktop needs a notification service: the class below runs in a child on a bus of its own.
    void deliveryOnAPrivateBus()
    {
        const QByteArray output = test::runClassOnPrivateBus(
            u"LocalNotificationBusTest"_s, tst_local_notification_center_detail::kPrivateBusFlag);
        // Output that begins with "!" reports a problem. "!needs" must be tested first, since it
        // also begins with "!" but means a missing prerequisite, which skips the test; other such
        // output fails it and becomes the message.
        if (output.startsWith("!needs"))
            QSKIP(output.constData());
        QVERIFY2(!output.startsWith('!'), output.constData());
    }
};

// Runs against a fake service that it registers on the session bus. The registration spans the
// whole class, so the calls recorded by the service add up from one test to the next.
class LocalNotificationBusTest : public QObject
{
    Q_OBJECT
    test::FakeNotificationService m_service;

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping in initTestCase skips all tests of the class, so an ordinary run registers no
        // fake service on the user's own session bus.
        if (qEnvironmentVariableIsEmpty(tst_local_notification_center_detail::kPrivateBusFlag))
            QSKIP("runs in the child that LocalNotificationCenterTest starts on a bus of its own");
        QVERIFY(m_service.registerOnSessionBus());
    }
    void cleanupTestCase() { test::FakeNotificationService::unregister(); }

    // A fired request is sent with its sound and a default action, replaces its predecessor while that is on
    // screen, and a click on it comes back as the request's identifier and user info.
    void firedRequestsReachTheServiceAndClicksComeBack()
    {
        namespace d = tst_local_notification_center_detail;
        test::TimeZoneOverride zone(u"UTC"_s);
        d::Fixture f;
        f.start(d::at(u"UTC"_s, 2026, 6, 1, 7, 59));
        // The fixture hands this same shared object to its center, so the spies see what the
        // center posts.
        DesktopNotifications &desktop = DesktopNotifications::shared();
        QSignalSpy posted(&desktop, &DesktopNotifications::posted);
        QSignalSpy activated(&desktop, &DesktopNotifications::activated);
        const QVariantMap info{{u"projectID"_s, u"6B29FC40-CA47-1067-B31D-00DD010662DA"_s}};
        f.center->add(d::request(u"summary|1"_s, FireComponents{2026, 6, 1, 8, 0}, info));
        f.advanceTo(d::at(u"UTC"_s, 2026, 6, 1, 8, 0));
        // Posting is asynchronous: wait() needs an emission that comes after it is called, so
        // posted must arrive through the event loop and not during advanceTo().
        QVERIFY(posted.wait(test::kHangLimitMs));
        QCOMPARE(m_service.calls.size(), 1);
        // Refers into the service's list, so it is read before the next post can grow that list.
        const test::FakeNotificationService::Call &call = m_service.calls.constFirst();
        QCOMPARE(call.appName, u"Pelko"_s);
        QCOMPARE(call.title, u"Title summary|1"_s);
        QCOMPARE(call.body, u"Body"_s);
        QCOMPARE(call.hints.value(u"sound-name"_s).toString(), u"message-new-instant"_s);
        QVERIFY(call.actions.contains(u"default"_s));
        // In the desktop notification protocol, 0 means that nothing is replaced.
        QCOMPARE(call.replaces, 0u);
        const uint id = posted.constFirst().at(1).toUInt();

        f.center->add(d::request(u"summary|1"_s, FireComponents{2026, 6, 1, 8, 1}, info));
        f.advanceTo(d::at(u"UTC"_s, 2026, 6, 1, 8, 1));
        QVERIFY(posted.wait(test::kHangLimitMs));
        QCOMPARE(m_service.calls.at(1).replaces, id);

        m_service.click(id);
        QVERIFY(activated.wait(test::kHangLimitMs));
        QCOMPARE(activated.constFirst().at(0).toString(), u"summary|1"_s);
        QCOMPARE(activated.constFirst().at(1).toMap(), info);

        // Once the desktop closed it, the next one under the identifier is a new notification. The service's
        // signals keep their order, so the answer to a later post comes after the closing.
        m_service.close(id);
        posted.clear();
        desktop.post(DesktopNotification{u"other"_s, u"Other"_s, QString(), QString(), {}});
        QVERIFY(posted.wait(test::kHangLimitMs));
        f.center->add(d::request(u"summary|1"_s, FireComponents{2026, 6, 1, 8, 2}, info));
        f.advanceTo(d::at(u"UTC"_s, 2026, 6, 1, 8, 2));
        QVERIFY(posted.wait(test::kHangLimitMs));
        // The four calls are those of 08:00, 08:01, "other" and 08:02, so index 3 is the post made
        // after the closing.
        QCOMPARE(m_service.calls.size(), 4);
        QCOMPARE(m_service.calls.at(3).replaces, 0u);
    }

    // Our own "yes" is the user's agreement on the primer: remembered whether or not a notification service
    // answers. Without one, a toast says that reminders cannot appear for now.
    void agreementIsRememberedAndAMissingServiceNamed_data()
    {
        QTest::addColumn<bool>("service");
        QTest::newRow("service running") << true;
        QTest::newRow("no service") << false;
    }
    void agreementIsRememberedAndAMissingServiceNamed()
    {
        namespace d = tst_local_notification_center_detail;
        QFETCH(bool, service);
        if (!service)
            test::FakeNotificationService::unregister();
        // Runs on early returns from failed checks too, so tests that follow find the service
        // registered again.
        const auto back = qScopeGuard([this, service] {
            if (!service)
                QVERIFY(m_service.registerOnSessionBus());
        });
        // The snackbar center is shared by the process. A toast left from earlier would spoil the
        // check for one below, hence the call before the fixture starts, and the one at the end
        // leaves none behind.
        const auto clearToast = [] {
            if (const std::optional<SnackbarCenter::Item> &toast = SnackbarCenter::shared().current())
                SnackbarCenter::shared().dismiss(toast->id);
        };
        clearToast();
        d::Fixture f;
        f.start(Date::fromUnixSeconds(1'780'000'000));
        QCOMPARE(f.center->authorization(), NotificationAuthorization::notDetermined);
        // The inner optional stays empty until the request is answered, which tells "no answer
        // yet" from an answer of false.
        auto result = std::make_shared<std::optional<bool>>();
        QCoro::Task<> running = test::keepResult(f.center->requestAuthorization(), result);
        QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), test::kHangLimitMs);
        QCOMPARE(*result, std::optional(true));
        QCOMPARE(SnackbarCenter::shared().current().has_value(), !service);
        if (!service)
            QVERIFY(SnackbarCenter::shared().current()->message.contains(u"no notification service"_s));
        // The agreement must hold in a new center, also in the row without a service.
        f.reopen();
        QCOMPARE(f.center->authorization(), NotificationAuthorization::authorized);
        clearToast();
    }
};

PELKO_TEST(LocalNotificationCenterTest)
PELKO_TEST(LocalNotificationBusTest)

#include "tst_local_notification_center.moc"
