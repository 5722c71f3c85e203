// Taking over a recording another device of the account is making, in the main window with the live relay and the
// sync engine wired as the application wires them, and then syncing both devices against one server. The other
// device is the program's recorder, library and sync engine in a process of their own (support/sync_peer_main.cpp):
// it records a few lines and is stopped as handed off when this computer takes over, its engine delivering its last
// words only after that stop. Its lines never reached the live session here: either its uploads had failed, so the
// catch-up brings no segments, and this computer ends without saving; or this computer's event requests fail, so
// the catch-up gives up, and it records a line and ends with a summary. Whatever this computer syncs, the other
// device keeps every line it recorded (its last words too), in its stored transcript as in its journal, each number
// once, the recording out of the bin and dated when it began; this computer dates it so as well.
#include "app/recording_toolbar_buttons.h"
#include "ui/kit/styled_button.h"
#include "app/live_relay_wiring.h"
#include "app/sync_engine_hooks.h"
#include "recording/recording_line_files.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "events/events_state.h"
#include "live/handoff/live_ui.h"
#include "live/live_catch_up.h"
#include "live/relay/live_relay.h"
#include "live/watcher/live_watcher.h"
#include "live/wire/live_api.h"
#include "review/review_store.h"
#include "scene_fixture.h"
#include "sync_peer_process.h"
#include "support/fake_sync_service.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "sync/sync_engine.h"
#include "sync/sync_state_file.h"
#include "timetable/timetable_store.h"
#include "ui/kit/snackbar_host.h"
#include "ui/recording/finished_row.h"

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
// The user of the scene (RecordingFixture::signIn) and the other device's session token.
const QString kUser = u"U1"_s;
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
        server.route("GET", u"/v1/live/active"_s, [this](const test::RecordedRequest &) {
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

} // namespace pelko::tst_recording_takeover_in_window_detail

class RecordingTakeoverInWindowTest : public QObject
{
    Q_OBJECT

    pelko::test::Scene *m_scene = nullptr;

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
        SyncEngine &engine = SyncEngine::shared();
        const std::optional<Date> before = engine.lastSyncedAt();
        QCoro::Task<> syncing = engine.syncNow(*m_scene->account, m_scene->store());
        QVERIFY2(m_scene->passUntil([&] { return syncing.isReady() && !engine.isSyncing(); }, 600.0),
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
        test::Scene scene;
        m_scene = &scene;
        scene.setUp();
        LiveAPI::resetForTesting();
        test::FakeSyncService service(*scene.server);
        // This computer's sync engine starts from nothing, as a device that never synced.
        if (const std::optional<QString> state = SyncStateFile::path(kUser))
            QFile::remove(*state);
        // The stores a sync run reads besides the library, loaded for the account as the application loads them.
        const std::optional<QString> eventsUser = EventsState::shared().userID();
        const std::optional<QString> timetableUser = TimetableStore::shared().userID();
        EventsState::shared().load(kUser);
        TimetableStore::shared().load(kUser);
        ReviewStore review;
        review.load(kUser);
        SyncEngine engine;
        // It reaches the recorder as the application wires it.
        installSyncEngineRecordingHooks(engine);
        SyncEngine::setShared(&engine);
        engine.accountChanged(kUser);
        QObject::connect(&scene.store(), &LibraryStore::didSave, &engine,
                         [&engine, &scene](const LibrarySave &save) {
                             engine.noteContextSave(save, scene.store(), false);
                         });
        LiveServer live{*scene.server};
        live.install();
        LiveRelay &relay = LiveRelay::shared();
        scene.liveRecorder = std::make_shared<RecordingLiveRecorder>(*scene.recorder, scene.coordinator.get());
        startLiveRelay(relay, *scene.recorder, scene.liveRecorder, scene.router.get());
        const auto idle = qScopeGuard([&] {
            LiveUI::shared().setRecordHereRequest(std::nullopt);
            LiveUI::shared().setPresented(std::nullopt);
            DialogCenter::shared().dismiss();
            live.takenOver = true;
            if (scene.recorder->isActive()) {
                QCoro::Task<> stopping = scene.recorder->stop(scene.coordinator.get());
                scene.passUntil([&] { return stopping.isReady(); });
            }
            scene.passUntil(
                [&] { return !relay.sessionID() && !relay.recordingID && !LiveWatcher::shared().activeOther(); });
            scene.pass(1.0);
            SyncEngine::setShared(nullptr);
            EventsState::shared().load(eventsUser);
            TimetableStore::shared().load(timetableUser);
            m_scene = nullptr;
        });
        // A device of its own for each case, which never synced before.
        const QString otherHome = test::TestEnvironment::instance().current() + u"/other-device-"_s
                                  + (eventsFail ? u"b"_s : u"a"_s);

        // The other device records its lines and is stopped as handed off to this computer; its engine's last
        // words come after that.
        const double startedThere = scene.recording.clock->now().timeIntervalSinceReferenceDate();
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

        // Minutes into the lecture this computer takes it over with "Record on This Device".
        live.recording = id;
        live.startedThere = Date::fromReferenceSeconds(startedThere);
        scene.pass(300.0);
        const Date tookOverAt = scene.recording.clock->now();
        live.events = eventsFail ? test::FakeResponse::json(500, QJsonObject{}) : live.page({});
        scene.router->navigate(Route::workspace());
        scene.settle();
        LiveUI::shared().requestRecordHere(*LiveSession::fromJson(live.sessionThere()));
        QAbstractButton *recordHere = nullptr;
        QVERIFY(scene.passUntil(
            [&] { return (recordHere = scene.dialogButton(u"Record on This Device"_s)) != nullptr; }, 10.0));
        test::Scene::click(recordHere);
        QVERIFY2(scene.passUntil([&] {
                     return scene.recorder->phase() == Phase::recording && scene.recorder->transcriber()
                         && scene.recorder->project()
                         && uuidText(scene.recorder->project()->id()).compare(id, Qt::CaseInsensitive) == 0;
                 }),
                 "the takeover did not start recording the other device's recording");
        const QPointer<MeetingProject> project = scene.recorder->project();
        QCOMPARE(project->createdAt(), Date::fromReferenceSeconds(startedThere));
        QVERIFY(project->createdAt() < tookOverAt);

        const QString eventsPath = u"/v1/live/sessions/S2/events"_s;
        if (eventsFail) {
            scene.pass(3.0);
            test::RecordingFixture::say(*scene.recorder, kRecordedHere, 1.0, 4.0);
            // The catch-up gives up: the user is told, and it is asked for again.
            const QString told = u"Couldn’t get what the other device recorded yet. Trying again."_s;
            SnackbarToast *shown = nullptr;
            QVERIFY2(scene.passUntil([&] {
                         for (SnackbarHost *host : scene.root->findChildren<SnackbarHost *>())
                             if (host->toast() && host->toast()->isVisible() && host->toast()->message() == told)
                                 shown = host->toast();
                         return shown != nullptr;
                     }),
                     "nobody said that the other device's lines are still missing");
            // What is still missing is a failure, and the toast says so with its mark.
            QCOMPARE(shown->symbolName(), u"exclamationmark.circle.fill"_s);
            QCOMPARE(scene.server->requests("GET", eventsPath).size(), qsizetype(kCatchUpFailureBudget));
            QVERIFY2(scene.passUntil(
                         [&] { return scene.server->requests("GET", eventsPath).size() > kCatchUpFailureBudget; }, 60.0),
                     "the catch-up was not tried again");
            QCOMPARE(texts(scene.recorder->segments()), QStringList{kRecordedHere});

            test::Scene::click(scene.row->recordingButtons()->stopButton());
            scene.settle(1.0);
            QAbstractButton *endAndSummarize = scene.dialogButton(u"End and Summarize"_s);
            QVERIFY2(endAndSummarize, "the end-recording dialog offers no \"End and Summarize\"");
            test::Scene::click(endAndSummarize);
            QVERIFY(scene.passUntil([&] {
                const auto *result = scene.root->page() ? scene.root->page()->findChild<FinishedRow *>() : nullptr;
                return result && result->state() == recording_status::FinishedState::summarized;
            }, 600.0));
        } else {
            scene.pass(20.0);
            QCOMPARE(scene.server->requests("GET", eventsPath).size(), qsizetype(1));
            QVERIFY(scene.recorder->segments().isEmpty());
            test::Scene::click(scene.row->recordingButtons()->stopButton());
            scene.settle(1.0);
            QAbstractButton *discard = scene.dialogButton(u"End Without Saving"_s);
            QVERIFY2(discard, "the end-recording dialog offers no \"End Without Saving\"");
            test::Scene::click(discard);
            QVERIFY(scene.passUntil([&] { return scene.recorder->phase() == Phase::idle; }));
            // This computer keeps nothing of what it recorded, and puts nothing in the bin.
            QVERIFY2(!project || !project->deletedAt(), "this computer put the taken-over recording in the bin");
            QVERIFY(!scene.store().project(QUuid::fromString(id)));
            const auto &toast = SnackbarCenter::shared().current();
            QVERIFY(toast);
            QCOMPARE(toast->message,
                     u"What was recorded here wasn’t saved. The recording stays on the other device."_s);
        }
        syncHere();
        if (QTest::currentTestFailed())
            return;
        const std::optional<test::FakeSyncService::Stored> sent = service.item(u"recording"_s, id.toUpper());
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
