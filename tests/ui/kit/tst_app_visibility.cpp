/*
 * Checks when the application counts as seen by the user and what that does to animations. The
 * rule is tested first on plain window facts, then on real windows whose events reach an
 * AppVisibility instance. That instance also decides the animation schedule, from its visibility
 * and low-power state, and a timeline driven by a manual clock shows the effect in counted frames.
 * The last test feeds the low-power state through a monitor from a small D-Bus service on a second
 * connection.
 */
#include "core/clock.h"
#include "platform/power_profile_monitor.h"
#include "support/test_registry.h"
#include "ui/kit/animation_timeline.h"
#include "ui/kit/app_visibility.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {
namespace app_visibility_test {

// The facts of a window that passes every condition. The values are given by position and so
// depend on the field order in WindowFacts; the single false is the minimised flag. 201 by 201 is
// the smallest whole size that counts.
WindowFacts seenWindow()
{
    return WindowFacts{true, false, true, true, QSizeF(201, 201), true};
}

// Stands in for power-profiles-daemon on the session bus.
class PowerProfilesStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)
public:
    QString activeProfile() const { return m_profile; }
    // Qt does not send PropertiesChanged for exported properties by itself, so the signal is built
    // by hand. `bus` should be the connection that owns the service, so that the signal comes from
    // the same sender as the property.
    void setProfile(QDBusConnection &bus, const QString &profile)
    {
        // Stored before the signal goes out, so a listener that answers the signal by reading the
        // property gets the new value.
        m_profile = profile;
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(PowerProfileMonitor::kPath),
                                                         u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s);
        // The standard signal carries three arguments in this order: the interface name, the
        // changed values, and the names of properties that were invalidated without a value, here
        // none.
        signal << QString::fromLatin1(PowerProfileMonitor::kInterface) << QVariantMap{{u"ActiveProfile"_s, profile}}
               << QStringList{};
        bus.send(signal);
    }

private:
    QString m_profile = u"balanced"_s;
};

// Shows a top-level window of `size` and lets the visibility see its exposure.
std::unique_ptr<QWidget> showWindow(QSize size, Qt::WindowFlags flags = {})
{
    auto window = std::make_unique<QWidget>(nullptr, flags);
    window->resize(size);
    window->show();
    // A window that is not exposed in time gives a null pointer, which the callers check before
    // they go on. The caller must keep the returned pointer, since the window disappears with it.
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    // Delivers events that are still queued, so the visibility can be checked directly after this
    // function returns.
    QCoreApplication::processEvents();
    return window;
}

} // namespace app_visibility_test

class AppVisibilityTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The clock is shared by the process. Dropping the manual one here also covers a timeline test
    // that stopped early.
    void cleanup() { Clock::setShared(nullptr); }

    void visibilityRule_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QList<WindowFacts>>("windows");
        QTest::addColumn<bool>("seen");
        const WindowFacts good = app_visibility_test::seenWindow();
        // Each row gets its own copy of the good window with one fact changed, so a wrong result
        // points at that fact alone. The parameter is `auto` because every lambda has its own
        // type.
        const auto with = [good](auto change) {
            WindowFacts facts = good;
            change(facts);
            return facts;
        };
        // The limit lies between 200 and 201 and applies to each side separately: 200 by 600 and
        // 600 by 200 both fail although the other side is large.
        QTest::newRow("201 x 201 counts") << false << QList<WindowFacts>{good} << true;
        QTest::newRow("200 wide does not")
            << false << QList<WindowFacts>{with([](WindowFacts &f) { f.size = QSizeF(200, 600); })} << false;
        QTest::newRow("200 tall does not")
            << false << QList<WindowFacts>{with([](WindowFacts &f) { f.size = QSizeF(600, 200); })} << false;
        QTest::newRow("minimised") << false << QList<WindowFacts>{with([](WindowFacts &f) { f.minimized = true; })}
                                   << false;
        QTest::newRow("covered") << false << QList<WindowFacts>{with([](WindowFacts &f) { f.exposed = false; })}
                                 << false;
        QTest::newRow("without content")
            << false << QList<WindowFacts>{with([](WindowFacts &f) { f.hasContent = false; })} << false;
        QTest::newRow("floating panel only")
            << false << QList<WindowFacts>{with([](WindowFacts &f) { f.normalLevel = false; })} << false;
        QTest::newRow("not shown") << false << QList<WindowFacts>{with([](WindowFacts &f) { f.visible = false; })}
                                   << false;
        // A hidden application outweighs a window that would count by itself.
        QTest::newRow("application hidden") << true << QList<WindowFacts>{good} << false;
        // One window that counts is enough, and it need not come first in the list.
        QTest::newRow("one good window among others")
            << false << QList<WindowFacts>{with([](WindowFacts &f) { f.minimized = true; }), good} << true;
        QTest::newRow("no windows") << false << QList<WindowFacts>{} << false;
    }
    void visibilityRule()
    {
        QFETCH(bool, hidden);
        QFETCH(QList<WindowFacts>, windows);
        QFETCH(bool, seen);
        // The rule is a static function of its two arguments, so the table needs neither an
        // instance nor a window on screen.
        QCOMPARE(AppVisibility::anyWindowSeen(hidden, windows), seen);
    }

    // Real windows: a fresh instance says visible until a window event, then follows the windows on screen; the
    // catch-up signal fires once per change to visible.
    void followsTheApplicationsWindows()
    {
        AppVisibility visibility(nullptr);
        QVERIFY(visibility.visible());
        QSignalSpy caughtUp(&visibility, &AppVisibility::becameVisible);

        // The first window event ends the initial assumption of being visible. At 200 by 200 this
        // window is too small to count, so the state turns to not visible.
        auto small = app_visibility_test::showWindow(QSize(200, 200));
        QVERIFY(small);
        QVERIFY(!visibility.visible());
        // Large enough, but a tool window that stays on top is a floating panel and does not count
        // as a normal window.
        auto panel = app_visibility_test::showWindow(QSize(400, 400), Qt::Tool | Qt::WindowStaysOnTopHint);
        QVERIFY(panel);
        QVERIFY(!visibility.visible());

        auto main = app_visibility_test::showWindow(QSize(201, 201));
        QVERIFY(main);
        QVERIFY(visibility.visible());
        QCOMPARE(caughtUp.count(), 1);
        // Working the state out again with unchanged windows must not send the catch-up signal a
        // second time.
        visibility.recompute();
        QCOMPARE(caughtUp.count(), 1);

        // Closing only hides the widget, as it is not set to be deleted on close, so the same
        // window can be shown again below.
        main->close();
        QTRY_VERIFY(!visibility.visible());
        main->show();
        QTRY_VERIFY(visibility.visible());
        QCOMPARE(caughtUp.count(), 2);
    }

    void scheduleStopsWhenNothingCanBeSeen()
    {
        AppVisibility visibility(nullptr);
        // The arguments are whether the caller wants a pause and the frames per second. At 12
        // frames the interval is 1/12, about 0.083 seconds.
        QCOMPARE(visibility.animationSchedule(false, 12), (AnimationSchedule{1.0 / 12.0, false}));
        QVERIFY(visibility.animationSchedule(true, 12).paused);
        visibility.setLowPower(true);
        // Low power pauses the schedule without making the application count as unseen.
        QVERIFY(visibility.visible());
        QVERIFY(visibility.animationSchedule(false, 12).paused);
        visibility.setLowPower(false);
        visibility.setVisible(false);
        QVERIFY(visibility.animationSchedule(false, 30).paused);
    }

    void timelineTicksOnlyWhileItMay()
    {
        auto clock = std::make_shared<ManualClock>();
        // Installed before the timeline is built, so its time moves only when the test advances
        // this clock.
        Clock::setShared(clock);
        AppVisibility visibility(nullptr);
        AnimationTimeline timeline(12, visibility);
        int frames = 0;
        connect(&timeline, &AnimationTimeline::frame, this, [&frames] { ++frames; });

        clock->advance(Milliseconds(250));
        // At 12 frames per second a frame is due about every 83.3 ms, so the third one falls at
        // 250 ms.
        QCOMPARE(frames, 3);
        visibility.setVisible(false);
        // A whole second would bring 12 frames. The same span is repeated for hidden, low power
        // and paused, and each earlier cause is lifted first, so each one is shown to stop the
        // timeline alone.
        clock->advance(Milliseconds(1000));
        QCOMPARE(frames, 3);
        visibility.setVisible(true);
        visibility.setLowPower(true);
        clock->advance(Milliseconds(1000));
        QCOMPARE(frames, 3);
        visibility.setLowPower(false);
        timeline.setPaused(true);
        clock->advance(Milliseconds(1000));
        QCOMPARE(frames, 3);
        timeline.setPaused(false);
        clock->advance(Milliseconds(170));
        // Two intervals take about 166.7 ms, so 170 ms adds two frames to the three. Frames missed
        // during the pauses are not made up.
        QCOMPARE(frames, 5);
    }

    void lowPowerFollowsThePowerProfile()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus to stand the power profile daemon on");
        const QString peerName = u"pelko-power-profiles-stand-in"_s;
        // A second, named connection lets the service and the monitor talk over the bus as two
        // separate programs would.
        QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, peerName);
        app_visibility_test::PowerProfilesStandIn daemon;
        // The object is registered before the service name, so whoever sees the name appear finds
        // the object already answering. The export flag makes ActiveProfile readable over the bus.
        QVERIFY(peer.registerObject(QString::fromLatin1(PowerProfileMonitor::kPath), &daemon,
                                    QDBusConnection::ExportAllProperties));
        QVERIFY(peer.registerService(QString::fromLatin1(PowerProfileMonitor::kService)));
        // Power saver is set before the monitor exists, so the first check is about the starting
        // value and not about a change.
        daemon.setProfile(peer, QString::fromLatin1(PowerProfileMonitor::kPowerSaver));

        {
            // The inner block ends the visibility first and then the monitor it points to, both
            // before the service is taken off the bus.
            PowerProfileMonitor monitor(bus);
            AppVisibility visibility(&monitor);
            QTRY_VERIFY(visibility.lowPower());
            QVERIFY(visibility.visible());
            QSignalSpy changes(&visibility, &AppVisibility::lowPowerChanged);
            daemon.setProfile(peer, u"balanced"_s);
            QTRY_VERIFY(!visibility.lowPower());
            daemon.setProfile(peer, u"performance"_s);
            daemon.setProfile(peer, QString::fromLatin1(PowerProfileMonitor::kPowerSaver));
            QTRY_VERIFY(visibility.lowPower());
            // Leaving power saver is the first change and returning to it the second. Going from
            // balanced to performance is none, since neither is low power.
            QCOMPARE(changes.count(), 2);
        }
        peer.unregisterService(QString::fromLatin1(PowerProfileMonitor::kService));
        QDBusConnection::disconnectFromBus(peerName);
    }
};

PELKO_TEST(AppVisibilityTest)

} // namespace pelko

#include "tst_app_visibility.moc"
