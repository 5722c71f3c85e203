// Taking over a recording another device of the account is making, in the main window with the live relay and the
// sync engine wired as the application wires them, and then syncing both devices against one server. The other
// device is the program's recorder, library and sync engine in a process of their own (support/sync_peer_main.cpp):
// it records a few lines and is stopped as handed off when this computer takes over, its engine delivering its last
// words only after that stop. Its lines never reached the live session here: either its uploads had failed, so the
// catch-up brings no segments, and this computer ends without saving; or this computer's event requests fail, so
// the catch-up gives up, and it records a line and ends with a summary. Whatever this computer syncs, the other
// device keeps every line it recorded (its last words too), in its stored transcript as in its journal, each number
// once, the recording out of the bin and dated when it began; this computer dates it so as well. This computer is
// the application in its own main window: its sidebar shows the other device's recording, the live viewer opened
// from there offers to record here, and its sync engine, live relay and watcher are the application's own.
#include "app/app_delegate.h"
#include "app/recording_toolbar_buttons.h"
#include "ui/kit/styled_button.h"
#include "recording/recording_line_files.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "live/handoff/live_ui.h"
#include "live/live_catch_up.h"
#include "live/relay/live_relay.h"
#include "live/watcher/live_watcher.h"
#include "live/wire/live_api.h"
#include "road_window.h"
#include "sync_peer_process.h"
#include "support/fake_sync_service.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "sync/sync_engine.h"
#include "sync/sync_state_file.h"
#include "ui/kit/snackbar_host.h"
#include "ui/recording/finished_row.h"
#include "ui/live/live_transcript_view.h"
#include "ui/sidebar/live_captions_row.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace pelko::tst_recording_takeover_in_window_detail {

// What the other device hears; the last are its words at the hand-off, which its engine delivers after the stop.
const QStringList kRecordedThere{u"We start with the cell membrane."_s,
                                 u"It keeps the inside apart from the outside."_s,
                                 u"And proteins carry things across it."_s};
const QString kRecordedHere = u"This computer heard the part about osmosis and water."_s;
const QString kOtherDevice = u"Lin’s laptop"_s;
const QString kThisDevice = u"This Computer"_s;
// The other device's own session; the server wrote down where it had got to when this computer took over.
constexpr qint64 kTakenOverAtMs = 16000;
// The user signed in in the window and the other device's session token.
const QString kUser = test::RoadWindow::kUserID;
const QString kOtherToken = u"tok-device-1"_s;

QString isoText(Date date)
{
    return date.toDateTime().toString(Qt::ISODateWithMs);
}

// The live-session side of the server: the other device's session S1 while it records, and S2 with which this
// computer takes it over.
struct LiveServer {
    test::FakeServer &server;
    QString recording;
    Date startedThere;
    bool takenOver = false;
    // What the takeover's catch-up is answered.
    test::FakeResponse events = test::FakeResponse::json(404, QJsonObject{});
    std::shared_ptr<test::HeldReply> polls = test::HeldReply::make();

    QJsonObject session(const QString &id, bool here) const
    {
        return QJsonObject{{u"id"_s, id},
                           {u"device_id"_s, here ? LiveAPI::liveDeviceID() : u"dev-laptop"_s},
                           {u"device_name"_s, here ? kThisDevice : kOtherDevice},
                           {u"platform"_s, u"mac"_s},
                           {u"this_device"_s, here},
                           {u"status"_s, u"recording"_s},
                           {u"recording_id"_s, recording}};
    }
    QJsonObject sessionThere() const
    {
        QJsonObject json = session(u"S1"_s, false);
        json.insert(u"started_at"_s, isoText(startedThere));
        return json;
    }
    test::FakeResponse page(const QJsonArray &segments) const
    {
        return test::FakeResponse::json(200, QJsonObject{{u"session"_s, session(u"S2"_s, true)},
                                                         {u"segments"_s, segments},
                                                         {u"next"_s, segments.size()},
                                                         {u"more"_s, false}});
    }

    void install()
    {
        server.route("POST", u"/v1/live/sessions"_s, [this](const test::RecordedRequest &request) {
            if (!request.json().toObject().value(u"takeover"_s).toBool())
                return test::FakeResponse::json(500, QJsonObject{});
            takenOver = true;
            // The server opens the session here now, and counts it from the moment it was claimed.
            QJsonObject claimed = session(u"S2"_s, true);
            claimed.insert(u"continued_from"_s, u"S1"_s);
            claimed.insert(u"offset_ms"_s, kTakenOverAtMs);
            claimed.insert(u"started_at"_s, isoText(Clock::shared().now()));
            return test::FakeResponse::json(200, claimed);
        });
        server.routePrefix("POST", u"/v1/live/sessions/"_s, [this](const test::RecordedRequest &request) {
            QJsonObject answered = session(request.path.section(u'/', 4, 4), true);
            if (request.path.endsWith(u"/end"_s))
                answered.insert(u"status"_s, u"ended"_s);
            return test::FakeResponse::json(200, answered);
        });
        // The watcher's first question is answered at once; its long polls wait, as the server holds them, and its
        // resyncs are answered at once again.
        server.route("GET", u"/v1/live/active"_s, [this](const test::RecordedRequest &request) {
            if (request.query.queryItemValue(u"wait"_s) != u"0"_s)
                return test::FakeResponse::heldBy(polls);
            if (takenOver)
                return test::FakeResponse::json(200, QJsonObject{});
            return test::FakeResponse::json(200,
                                            QJsonObject{{u"session"_s, sessionThere()}, {u"state"_s, u"recording"_s}});
        });
        server.route("GET", u"/v1/live/sessions/S2/events"_s, [this](const test::RecordedRequest &) { return events; });
    }
};

QStringList texts(const QJsonArray &lines)
{
    QStringList result;
    for (const QJsonValue &line : lines)
        result.append(line.toObject().value(u"text"_s).toString());
    return result;
}

QStringList texts(const QList<TranscriptSegment> &lines)
{
    QStringList result;
    for (const TranscriptSegment &line : lines)
        result.append(line.text);
    return result;
}

// The clock and the event loop on by `seconds` in quarter seconds, the microphone hearing a tone while the
// recorder records.
void pass(test::RoadWindow &road, double seconds)
{
    for (double passed = 0.0; passed < seconds; passed += 0.25) {
        if (road.recorder().phase() == RecordingController::Phase::recording && road.source && road.source->isRunning())
            road.source->deliver(test::FakeAudioInput::sine(test::FakeAudioInput::kCaptureFormat, 4000, 440.0, 0.3));
        road.advance(0.25);
        QTest::qWait(2);
    }
}
// The same until `done`, or until `seconds` have passed.
template<typename Done>
bool passUntil(test::RoadWindow &road, Done done, double seconds = 120.0)
{
    for (double passed = 0.0; passed < seconds && !done(); passed += 0.25)
        pass(road, 0.25);
    return done();
}

} // namespace pelko::tst_recording_takeover_in_window_detail

class RecordingTakeoverInWindowTest : public QObject
{
    Q_OBJECT

    pelko::test::RoadWindow *m_road = nullptr;

    // The other device, in its own folders under `home`, on a clock that reads what this one reads now: it does
    // `command` and syncs; `shown` is what it then holds of the recording.
    void onOtherDevice(const QString &home, const QStringList &command, QJsonObject &shown)
    {
        using namespace pelko;
        namespace d = tst_recording_takeover_in_window_detail;
        const QString now = QString::number(Clock::shared().now().timeIntervalSinceReferenceDate(), 'f', 3);
        test::runSyncPeer(home, QStringList{d::kUser, d::kOtherToken} + command, {{u"PELKO_SYNC_PEER_NOW"_s, now}},
                          shown);
    }

    // This computer syncs, as its heartbeat would once the recording ended.
    void syncHere()
    {
        using namespace pelko;
        namespace d = tst_recording_takeover_in_window_detail;
        SyncEngine &engine = m_road->app->sync();
        QVERIFY2(d::passUntil(*m_road, [&] { return !engine.isSyncing(); }, 600.0), "this computer's sync did not end");
        const std::optional<Date> before = engine.lastSyncedAt();
        QCoro::Task<> syncing = engine.syncNow(m_road->app->account(), m_road->store());
        QVERIFY2(d::passUntil(*m_road, [&] { return syncing.isReady() && !engine.isSyncing(); }, 600.0),
                 "this computer's sync did not end");
        QVERIFY2(!engine.lastError(), qPrintable(engine.lastError().value_or(QString())));
        QVERIFY2(engine.lastSyncedAt() && engine.lastSyncedAt() != before, "this computer did not sync");
    }

    // What the other device holds: every line it recorded, its last words too, in time order and each number once,
    // its journal's lines among them under the same numbers, with its audio, out of the bin, dated when it began.
    static void checkKept(const QJsonObject &there, const QStringList &lines, double startedAt, qsizetype parts)
    {
        namespace d = pelko::tst_recording_takeover_in_window_detail;
        QVERIFY2(!there.isEmpty() && there.contains(u"lines"_s), "the other device no longer holds the recording");
        const QJsonArray stored = there.value(u"lines"_s).toArray();
        QCOMPARE(d::texts(stored), lines);
        for (qsizetype i = 0; i < stored.size(); ++i) {
            QCOMPARE(stored[i].toObject().value(u"id"_s).toInteger(), i);
            if (i > 0)
                QVERIFY(stored[i].toObject().value(u"start"_s).toDouble()
                        > stored[i - 1].toObject().value(u"start"_s).toDouble());
        }
        const QJsonArray journal = there.value(u"journal"_s).toArray();
        QVERIFY(!journal.isEmpty());
        for (const QJsonValue &line : journal) {
            const qint64 id = line.toObject().value(u"id"_s).toInteger();
            QVERIFY(id >= 0 && id < stored.size());
            QCOMPARE(stored[id].toObject().value(u"text"_s), line.toObject().value(u"text"_s));
        }
        QVERIFY2(!there.contains(u"deletedAt"_s), "the other device's recording went to the bin");
        QCOMPARE(there.value(u"createdAt"_s).toDouble(), startedAt);
        QCOMPARE(there.value(u"parts"_s).toInteger(), parts);
    }

private Q_SLOTS:
    void takingOverKeepsWhatTheOtherDeviceRecorded_data()
    {
        QTest::addColumn<bool>("eventsFail");
        QTest::newRow("nothing caught up, ended without saving") << false;
        QTest::newRow("event requests fail, a line recorded here, summarised") << true;
    }
    void takingOverKeepsWhatTheOtherDeviceRecorded()
    {
        using namespace pelko;
        using namespace pelko::tst_recording_takeover_in_window_detail;
        using Phase = RecordingController::Phase;
        QFETCH(bool, eventsFail);
        test::RoadWindow road;
        m_road = &road;
        std::unique_ptr<test::FakeSyncService> service;
        std::unique_ptr<LiveServer> live;
        road.beforeLaunch = [&] {
            LiveAPI::resetForTesting();
            service = std::make_unique<test::FakeSyncService>(*road.server);
            // This computer's sync engine starts from nothing, as a device that never synced.
            if (const std::optional<QString> state = SyncStateFile::path(kUser))
                QFile::remove(*state);
            live = std::make_unique<LiveServer>(LiveServer{*road.server});
            live->install();
        };
        const auto idle = qScopeGuard([&] {
            LiveUI::shared().setRecordHereRequest(std::nullopt);
            LiveUI::shared().setPresented(std::nullopt);
            DialogCenter::shared().dismiss();
            if (live)
                live->takenOver = true;
            if (road.app && road.recorder().isActive()) {
                QCoro::Task<> stopping = road.recorder().stop(&road.app->coordinator());
                passUntil(road, [&] { return stopping.isReady(); });
            }
            if (road.app) {
                passUntil(road, [&] {
                    return !LiveRelay::shared().sessionID() && !LiveRelay::shared().recordingID
                           && !LiveWatcher::shared().activeOther();
                });
                pass(road, 1.0);
            }
            if (live)
                live->polls->release(test::FakeResponse::json(200, QJsonObject{}));
            m_road = nullptr;
        });
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        // The launch's own work, as the program does it after the window's first frame: the live relay and the
        // watcher start among it.
        road.app->delegate().applicationDidFinishLaunching();
        // A device of its own for each case, which never synced before.
        const QString otherHome = test::TestEnvironment::instance().current() + u"/other-device-"_s
                                  + (eventsFail ? u"b"_s : u"a"_s);

        // The other device records its lines and is stopped as handed off to this computer; its engine's last
        // words come after that.
        const double startedThere = road.clock->now().timeIntervalSinceReferenceDate();
        QJsonObject there;
        onOtherDevice(otherHome, QStringList{u"handoff"_s, kThisDevice} + kRecordedThere, there);
        if (QTest::currentTestFailed())
            return;
        const QString id = there.value(u"id"_s).toString();
        QVERIFY(!QUuid::fromString(id).isNull());
        const qsizetype partsThere = there.value(u"parts"_s).toInteger();
        QVERIFY(partsThere > 0);
        QCOMPARE(there.value(u"status"_s).toString(), u"handedOff"_s);
        checkKept(there, kRecordedThere, startedThere, partsThere);
        if (QTest::currentTestFailed())
            return;

        // Minutes into the lecture this computer sees the other device's recording in its sidebar, opens its live
        // captions from there and takes it over with "Record on This Device".
        live->recording = id;
        live->startedThere = Date::fromReferenceSeconds(startedThere);
        live->events = eventsFail ? test::FakeResponse::json(500, QJsonObject{}) : live->page({});
        // The application comes to the front, as it does when the user turns to it: the watcher asks at once.
        LiveWatcher::shared().activate();
        LiveCaptionsRow *row = nullptr;
        QVERIFY2(passUntil(road, [&] {
                     row = nullptr;
                     for (LiveCaptionsRow *shown : road.window()->findChildren<LiveCaptionsRow *>())
                         row = shown->isVisible() && shown->session().id == u"S1"_s ? shown : row;
                     return row != nullptr;
                 }, 60.0),
                 "the sidebar does not show the other device's recording");
        pass(road, 300.0);
        const Date tookOverAt = road.clock->now();
        QVERIFY(row && row->button()->isVisible());
        test::RoadWindow::click(row->button());
        LiveTranscriptView *viewer = nullptr;
        QVERIFY2(passUntil(road, [&] {
                     viewer = nullptr;
                     for (QWidget *top : QApplication::topLevelWidgets())
                         for (LiveTranscriptView *shown : top->findChildren<LiveTranscriptView *>())
                             viewer = shown->isVisible() ? shown : viewer;
                     return viewer != nullptr;
                 }, 10.0),
                 "the sidebar's row opened no live captions");
        QVERIFY(QTest::qWaitForWindowExposed(viewer->window()));
        QVERIFY(viewer->recordHereButton()->isVisible() && viewer->recordHereButton()->isEnabled());
        test::RoadWindow::click(viewer->recordHereButton());
        QVERIFY(passUntil(road, [&] { return test::dialogButton(u"Record on This Device"_s) != nullptr; }, 10.0));
        test::clickDialogButton(u"Record on This Device"_s);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(passUntil(road, [&] {
                     return road.recorder().phase() == Phase::recording && road.recorder().transcriber()
                         && road.recorder().project()
                         && uuidText(road.recorder().project()->id()).compare(id, Qt::CaseInsensitive) == 0;
                 }),
                 "the takeover did not start recording the other device's recording");
        const QPointer<MeetingProject> project = road.recorder().project();
        QCOMPARE(project->createdAt(), Date::fromReferenceSeconds(startedThere));
        QVERIFY(project->createdAt() < tookOverAt);

        const QString eventsPath = u"/v1/live/sessions/S2/events"_s;
        if (eventsFail) {
            pass(road, 3.0);
            road.say(kRecordedHere, 1.0, 4.0);
            // The catch-up gives up: the user is told, and it is asked for again.
            const QString told = u"Couldn’t get what the other device recorded yet. Trying again."_s;
            SnackbarToast *shown = nullptr;
            QVERIFY2(passUntil(road, [&] {
                         for (SnackbarHost *host : road.window()->findChildren<SnackbarHost *>())
                             if (host->toast() && host->toast()->isVisible() && host->toast()->message() == told)
                                 shown = host->toast();
                         return shown != nullptr;
                     }),
                     "nobody said that the other device's lines are still missing");
            // What is still missing is a failure, and the toast says so with its mark.
            QCOMPARE(shown->symbolName(), u"exclamationmark.circle.fill"_s);
            QCOMPARE(road.server->requests("GET", eventsPath).size(), qsizetype(kCatchUpFailureBudget));
            QVERIFY2(passUntil(road, 
                         [&] { return road.server->requests("GET", eventsPath).size() > kCatchUpFailureBudget; }, 60.0),
                     "the catch-up was not tried again");
            QCOMPARE(texts(road.recorder().segments()), QStringList{kRecordedHere});

            test::RoadWindow::click(road.row()->recordingButtons()->stopButton());
            road.settle(1.0);
            QVERIFY2(test::dialogButton(u"End and Summarize"_s),
                     "the end-recording dialog offers no \"End and Summarize\"");
            test::clickDialogButton(u"End and Summarize"_s);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(passUntil(road, [&] {
                const auto *result = road.page() ? road.page()->findChild<FinishedRow *>() : nullptr;
                return result && result->state() == recording_status::FinishedState::summarized;
            }, 600.0));
        } else {
            pass(road, 20.0);
            QCOMPARE(road.server->requests("GET", eventsPath).size(), qsizetype(1));
            QVERIFY(road.recorder().segments().isEmpty());
            test::RoadWindow::click(road.row()->recordingButtons()->stopButton());
            road.settle(1.0);
            QVERIFY2(test::dialogButton(u"End Without Saving"_s),
                     "the end-recording dialog offers no \"End Without Saving\"");
            test::clickDialogButton(u"End Without Saving"_s);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(passUntil(road, [&] { return road.recorder().phase() == Phase::idle; }));
            // This computer keeps nothing of what it recorded, and puts nothing in the bin.
            QVERIFY2(!project || !project->deletedAt(), "this computer put the taken-over recording in the bin");
            QVERIFY(!road.store().project(QUuid::fromString(id)));
            const auto &toast = SnackbarCenter::shared().current();
            QVERIFY(toast);
            QCOMPARE(toast->message,
                     u"What was recorded here wasn’t saved. The recording stays on the other device."_s);
        }
        syncHere();
        if (QTest::currentTestFailed())
            return;
        const std::optional<test::FakeSyncService::Stored> sent = service->item(u"recording"_s, id.toUpper());
        if (eventsFail) {
            QVERIFY2(sent && sent->data, "this computer did not upload the recording it summarised");
            QVERIFY(project);
            QCOMPARE(project->createdAt(), Date::fromReferenceSeconds(startedThere));
        } else {
            QVERIFY2(!sent || (!sent->deleted && !sent->data->toObject().contains(u"deletedAt"_s)),
                     "this computer's upload deletes the recording or puts it in the bin");
        }

        // The other device syncs: it keeps all it recorded, and takes the line recorded here in.
        const QStringList everything = eventsFail ? kRecordedThere + QStringList{kRecordedHere} : kRecordedThere;
        onOtherDevice(otherHome, {u"show"_s, id}, there);
        if (QTest::currentTestFailed())
            return;
        checkKept(there, everything, startedThere, partsThere);
        if (QTest::currentTestFailed() || !eventsFail)
            return;

        // Its lines come back to this computer with the next syncs of both.
        onOtherDevice(otherHome, {u"show"_s, id}, there);
        if (QTest::currentTestFailed())
            return;
        syncHere();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(project);
        const QList<TranscriptSegment> here = project->transcript();
        QCOMPARE(texts(here), everything);
        for (qsizetype i = 0; i < here.size(); ++i)
            QCOMPARE(here[i].id, i);
        // The journal of the lines recorded here numbers them as the record does now.
        const QList<TranscriptSegment> journal = readTranscriptLines(kTranscriptLinesFile, project->id());
        QVERIFY(!journal.isEmpty());
        for (const TranscriptSegment &line : journal) {
            QVERIFY2(line.id >= 0 && line.id < here.size(), qPrintable(QString::number(line.id)));
            QCOMPARE(line.text, here[line.id].text);
        }
        QCOMPARE(project->createdAt(), Date::fromReferenceSeconds(startedThere));
    }
};

PELKO_TEST(RecordingTakeoverInWindowTest)
#include "tst_recording_takeover_in_window.moc"
