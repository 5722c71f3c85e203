// The live watcher against the fake server's long poll and a recorder the test drives: what a reply about this
// device's own session or another device's session changes, pause and resume requests handled once, the clock
// that glides over small corrections, the failure back-off that forgets a stale session, and the reasons to poll.
#include "core/bilingual_text.h"
#include "live/watcher/live_watcher.h"
#include "live_relay_fixture.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QSignalSpy>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Phase = LiveRecorder::Phase;

namespace tst_live_watcher_detail {

const QString kActive = u"/v1/live/active"_s;

QJsonObject otherSession(const QString &id, const QString &status, std::optional<double> elapsedMs = std::nullopt)
{
    QJsonObject json{{u"id"_s, id},           {u"device_id"_s, u"dev-ipad"_s}, {u"device_name"_s, u"iPad"_s},
                     {u"platform"_s, u"ios"_s}, {u"status"_s, status},         {u"this_device"_s, false}};
    if (elapsedMs)
        json.insert(u"elapsed_ms"_s, *elapsedMs);
    return json;
}

QJsonObject active(const std::optional<QJsonObject> &session, const QString &state = u"st-1"_s)
{
    QJsonObject json{{u"state"_s, state}};
    if (session)
        json.insert(u"session"_s, *session);
    return json;
}

double seconds(const Milliseconds &time)
{
    return double(time.count()) / 1000.0;
}

} // namespace tst_live_watcher_detail

class LiveWatcherTest : public QObject
{
    Q_OBJECT

    LiveRelayFixture f;
    std::unique_ptr<LiveWatcher> m_watcher;
    std::shared_ptr<HeldReply> m_poll;

    // Answers the request the watcher holds open and lets it send the next one.
    void answer(const QJsonObject &reply)
    {
        QCOMPARE(m_poll->waiting(), 1);
        m_poll->release(FakeResponse::json(200, reply));
        f.settle();
    }
    QList<RecordedRequest> polls() const { return f.server->requests("GET", tst_live_watcher_detail::kActive); }
    double now() const { return tst_live_watcher_detail::seconds(f.clock->monotonicNow()); }
    void startPolling()
    {
        m_poll = f.hold("GET", tst_live_watcher_detail::kActive);
        m_watcher->restart();
        f.settle();
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        m_watcher = std::make_unique<LiveWatcher>(*f.relay);
    }
    void cleanup()
    {
        m_watcher.reset();
        f.tearDown();
    }

    // The reply about this device's own session never shows it as another device's; a pause or resume that
    // another device left is applied once, only in the phase it fits, and counts as handled in any case.
    void ownSessionControls_data()
    {
        QTest::addColumn<qint64>("handled");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("device");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<Phase>("after");
        QTest::addColumn<QString>("notice");
        QTest::newRow("pause while recording") << qint64(6) << u"pause"_s << u"iPad"_s << Phase::recording
                                               << Phase::paused << u"iPad paused the recording"_s;
        QTest::newRow("resume without a device name") << qint64(6) << u"resume"_s << QString() << Phase::paused
                                                      << Phase::recording << u"another device resumed the recording"_s;
        QTest::newRow("handled before") << qint64(7) << u"pause"_s << u"iPad"_s << Phase::recording
                                        << Phase::recording << QString();
        QTest::newRow("nothing recorded") << qint64(6) << u"pause"_s << u"iPad"_s << Phase::idle << Phase::idle
                                          << QString();
        QTest::newRow("phase does not fit") << qint64(6) << u"resume"_s << u"iPad"_s << Phase::recording
                                            << Phase::recording << QString();
        QTest::newRow("unknown action") << qint64(6) << u"stop"_s << u"iPad"_s << Phase::recording
                                        << Phase::recording << QString();
    }
    void ownSessionControls()
    {
        namespace detail = tst_live_watcher_detail;
        QFETCH(qint64, handled);
        QFETCH(QString, action);
        QFETCH(QString, device);
        QFETCH(Phase, phase);
        QFETCH(Phase, after);
        QFETCH(QString, notice);
        Settings::standard().setInt(QString::fromLatin1(kLiveHandledControlKey), handled);
        f.recorder->setPhase(phase);
        startPolling();
        answer(detail::active(detail::otherSession(u"S-other"_s, u"recording"_s, 1000)));
        QVERIFY(m_watcher->other());

        QJsonObject control{{u"id"_s, 7}, {u"action"_s, action}};
        if (!device.isEmpty())
            control.insert(u"device_name"_s, device);
        QJsonObject own = LiveRelayFixture::session(u"S-own"_s);
        own.insert(u"this_device"_s, true);
        own.insert(u"control"_s, control);
        answer(detail::active(own));
        QVERIFY(!m_watcher->other());
        QVERIFY(!m_watcher->shownID());
        QVERIFY(!f.relay->watchedOther);
        QCOMPARE(f.recorder->phase(), after);
        QCOMPARE(Settings::standard().intValue(QString::fromLatin1(kLiveHandledControlKey)), std::optional<qint64>(7));
        QCOMPARE(f.shownToast(), notice);
        // The next request tells the server which control was handled.
        QCOMPARE(polls().last().query.queryItemValue(u"control"_s), u"7"_s);

        // Seen again, the same control does nothing.
        const int changes = f.recorder->pauses + f.recorder->resumes;
        answer(detail::active(own));
        QCOMPARE(f.recorder->pauses + f.recorder->resumes, changes);
        if (!notice.isEmpty()) {
            f.run(3900ms);
            QCOMPARE(f.shownToast(), notice);
            f.run(100ms);
            QCOMPARE(f.shownToast(), QString());
        }
    }

    // Another device's session: shown while it is not ended, with its clock; a paused one away from its device
    // stays the watched session but is not offered; the requests carry the state, the device and the course.
    void otherDeviceSession()
    {
        namespace detail = tst_live_watcher_detail;
        f.relay->setSessionID(u"S-mine"_s);
        f.relay->categorySynced = u"C0FFEE"_s;
        startPolling();
        QSignalSpy others(m_watcher.get(), &LiveWatcher::otherChanged);
        QSignalSpy shown(m_watcher.get(), &LiveWatcher::shownIDChanged);
        answer(detail::active(detail::otherSession(u"S1"_s, u"recording"_s, 65000), u"st-1"_s));
        QCOMPARE(m_watcher->other()->id, u"S1"_s);
        QCOMPARE(m_watcher->shownID(), std::optional(u"S1"_s));
        QVERIFY(m_watcher->otherRecording());
        QCOMPARE(f.relay->watchedOther, m_watcher->other());
        QCOMPARE(m_watcher->clock().seconds(now()), 65.0);
        QVERIFY(m_watcher->resyncing());

        const QList<RecordedRequest> sent = polls();
        QCOMPARE(sent.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(sent.at(i).query.queryItemValue(u"wait"_s), i == 0 ? u"0"_s : u"25"_s);
            QCOMPARE(sent.at(i).query.queryItemValue(u"state"_s), i == 0 ? u"none"_s : u"st-1"_s);
            QCOMPARE(sent.at(i).query.queryItemValue(u"device_id"_s), LiveAPI::liveDeviceID());
            QCOMPARE(sent.at(i).query.queryItemValue(u"control"_s), u"0"_s);
            QCOMPARE(sent.at(i).query.queryItemValue(u"category"_s), u"C0FFEE"_s);
        }

        // The same session again changes nothing; without an elapsed time and with its status unchanged the
        // clock stays as it was.
        f.run(2000ms);
        const LiveClock before = m_watcher->clock();
        answer(detail::active(detail::otherSession(u"S1"_s, u"recording"_s)));
        QCOMPARE(others.size(), 2);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(m_watcher->clock(), before);
        QCOMPARE(m_watcher->clock().seconds(now()), 67.0);

        answer(detail::active(detail::otherSession(u"S1"_s, u"paused"_s, 70000)));
        QVERIFY(!m_watcher->shownID());
        QVERIFY(!m_watcher->otherRecording());
        QCOMPARE(m_watcher->activeOther()->id, u"S1"_s);
        f.run(3000ms);
        QCOMPARE(m_watcher->clock().seconds(now()), 70.0);

        QJsonObject away = detail::otherSession(u"S1"_s, u"paused"_s, 70000);
        away.insert(u"away"_s, true);
        answer(detail::active(away));
        QCOMPARE(m_watcher->other()->id, u"S1"_s);
        QVERIFY(!m_watcher->activeOther());

        answer(detail::active(detail::otherSession(u"S1"_s, u"ended"_s, 70000)));
        QVERIFY(!m_watcher->other());
        QVERIFY(!f.relay->watchedOther);
        answer(detail::active(std::nullopt, u"st-9"_s));
        QCOMPARE(m_watcher->state(), u"st-9"_s);
    }

    // While the other device records, an immediate request every 10 s keeps the clock fresh between long polls;
    // it ends once the session stops recording.
    void resyncWhileRecording()
    {
        namespace detail = tst_live_watcher_detail;
        startPolling();
        answer(detail::active(detail::otherSession(u"S1"_s, u"recording"_s, 1000)));
        QCOMPARE(polls().size(), 2);
        f.run(9900ms);
        QCOMPARE(polls().size(), 2);
        f.run(100ms);
        QCOMPARE(polls().size(), 3);
        QCOMPARE(polls().last().query.queryItemValue(u"wait"_s), u"0"_s);
        // The resync's answer: the session is paused now. Both requests are held; the release answers both.
        m_poll->release(FakeResponse::json(200, detail::active(detail::otherSession(u"S1"_s, u"paused"_s, 12000))));
        f.settle();
        QCOMPARE(m_watcher->clock().seconds(now()), 12.0);
        f.run(10000ms);
        QVERIFY(!m_watcher->resyncing());
        QCOMPARE(polls().size(), 4);
    }

    // Failed cycles pause 1, 2, 4, 8, 15, 15 … s and ask at once again; the first failure more than 60 s after
    // the last good cycle forgets the other device and the state.
    void failuresBackOffAndForget()
    {
        namespace detail = tst_live_watcher_detail;
        QList<double> times;
        QList<QString> waits;
        int answered = 0;
        f.server->route("GET", detail::kActive, [&](const RecordedRequest &request) {
            times.append(now());
            waits.append(request.query.queryItemValue(u"wait"_s));
            if (answered++ == 0)
                return FakeResponse::json(200, detail::active(detail::otherSession(u"S1"_s, u"paused"_s, 5000)));
            return answered % 2 ? FakeResponse::text(503, {}) : FakeResponse::text(200, "not json");
        });
        m_watcher->restart();
        f.run(74900ms, 500ms);
        QCOMPARE(times, (QList<double>{0, 0, 1, 3, 7, 15, 30, 45, 60}));
        QCOMPARE(waits, (QList<QString>{u"0"_s, u"25"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
        QVERIFY(m_watcher->other());
        QCOMPARE(m_watcher->state(), u"st-1"_s);
        f.run(100ms);
        QCOMPARE(times.size(), 10);
        QVERIFY(!m_watcher->other());
        QCOMPARE(m_watcher->state(), u"none"_s);
        QVERIFY(m_watcher->polling());
    }

    // Signed out, the watcher forgets the other device and sends nothing, looking again every 30 s.
    void signedOutSendsNothing()
    {
        namespace detail = tst_live_watcher_detail;
        startPolling();
        answer(detail::active(detail::otherSession(u"S1"_s, u"paused"_s, 5000)));
        QVERIFY(m_watcher->other());
        LiveRelayFixture::signOut();
        m_poll->release(FakeResponse::text(503, {}));
        f.run(1000ms);
        QVERIFY(!m_watcher->other());
        f.run(58000ms, 500ms);
        QCOMPARE(polls().size(), 2);
        // The next look, 30 s after the last one, finds the user signed in again.
        LiveRelayFixture::signIn();
        f.run(1500ms, 500ms);
        QCOMPARE(polls().size(), 2);
        f.run(500ms);
        QCOMPARE(polls().size(), 3);
    }

    // Without a reason to run, a restart ends both tasks, drops the long poll's late reply and forgets the other
    // device; a viewer or a recording here starts polling again.
    void reasonsToPoll()
    {
        namespace detail = tst_live_watcher_detail;
        startPolling();
        answer(detail::active(detail::otherSession(u"S1"_s, u"recording"_s, 5000)));
        QVERIFY(m_watcher->polling() && m_watcher->resyncing());
        m_watcher->setForeground(false);
        m_watcher->restart();
        QVERIFY(!m_watcher->polling());
        QVERIFY(!m_watcher->resyncing());
        QVERIFY(!m_watcher->other());
        QCOMPARE(m_watcher->state(), u"none"_s);
        // The aborted long poll's answer, should it still come, is dropped.
        m_poll->release(FakeResponse::json(200, detail::active(detail::otherSession(u"S2"_s, u"recording"_s, 1))));
        f.settle();
        QVERIFY(!m_watcher->other());
        f.run(20000ms, 1000ms);
        QCOMPARE(polls().size(), 2);

        m_watcher->viewerClosed();
        QCOMPARE(m_watcher->viewers(), 0);
        m_watcher->viewerOpened();
        QVERIFY(m_watcher->polling());
        m_watcher->viewerClosed();
        QCOMPARE(m_watcher->viewers(), 0);
        QVERIFY(!m_watcher->polling());

        // The relay binding a recording is a reason too; letting go of it stops the watcher again.
        MeetingProject *project = f.addProject(u"Lecture"_s);
        f.relay->bindRecording(project->id());
        QVERIFY(m_watcher->recording());
        QVERIFY(m_watcher->polling());
        f.relay->bindRecording(std::nullopt);
        QVERIFY(!m_watcher->polling());

        m_watcher->activate();
        QVERIFY(m_watcher->foreground());
        QVERIFY(m_watcher->polling());
        m_watcher->accountChanged(false);
        QVERIFY(!m_watcher->polling());
    }

    // The clock: a first reading, a correction of a second or more, a change between running and paused jump;
    // a smaller correction glides in over 0.3 s; a paused clock gets no latency; a report without a time only
    // freezes or starts the clock where it stands.
    void clockFollowsReports_data()
    {
        QTest::addColumn<bool>("first");
        QTest::addColumn<double>("elapsedMs");
        QTest::addColumn<bool>("running");
        QTest::addColumn<double>("latency");
        QTest::addColumn<QList<double>>("readings"); // now, 0.15 s and 0.3 s later
        QTest::newRow("first reading") << true << 65000.0 << true << 0.05 << QList<double>{65.05, 65.2, 65.35};
        QTest::newRow("small correction glides") << false << 20400.0 << true << 0.0 << QList<double>{20.0, 20.35, 20.7};
        QTest::newRow("a correction back glides") << false << 19600.0 << true << 0.0 << QList<double>{20.0, 19.95, 19.9};
        QTest::newRow("a second off jumps") << false << 21000.0 << true << 0.0 << QList<double>{21.0, 21.15, 21.3};
        QTest::newRow("paused jumps without latency") << false << 20400.0 << false << 0.5
                                                      << QList<double>{20.4, 20.4, 20.4};
        QTest::newRow("no time, still running") << false << -1.0 << true << 0.0 << QList<double>{20.0, 20.15, 20.3};
        QTest::newRow("no time, paused freezes") << false << -1.0 << false << 0.0 << QList<double>{20.0, 20.0, 20.0};
    }
    void clockFollowsReports()
    {
        QFETCH(bool, first);
        QFETCH(double, elapsedMs);
        QFETCH(bool, running);
        QFETCH(double, latency);
        QFETCH(QList<double>, readings);
        LiveClock clock = LiveClock::atRest();
        if (!first) {
            clock.update(10000.0, true, 0.0);
            f.clock->advance(10s);
        }
        const LiveClock before = clock;
        clock.update(elapsedMs < 0 ? std::nullopt : std::optional(elapsedMs), running, latency);
        if (elapsedMs < 0 && running)
            QCOMPARE(clock, before);
        const double at = now();
        for (int i = 0; i < 3; ++i)
            QVERIFY2(qAbs(clock.seconds(at + 0.15 * i) - readings.at(i)) < 1e-9,
                     qPrintable(QString::number(clock.seconds(at + 0.15 * i), 'f', 6)));
    }
};

PELKO_TEST(LiveWatcherTest)
#include "tst_live_watcher.moc"
