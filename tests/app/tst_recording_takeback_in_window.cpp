// Taking a recording back from the device that took it over, in the main window with the live relay wired as the
// application wires it. This computer records two lines; the iPad takes the recording over (the server ends this
// computer's session as taken over, and the relay stops the recording here as handed off), and the engine's last
// words, which come only after that stop, go into the recording too; then the user takes it back with "Record on
// This Device" and records one more line. Whatever the take-back's catch-up brings — no
// segments (at once, or only after the wait for them), event requests that fail, only the iPad's line, or this
// computer's lines back with the iPad's — every line recorded here stays, a caught-up line joins in time order, no
// line number is used twice, and the recording page, the journal, the summary request and the Transcript tab agree.
// This computer is the application in its own main window, with the launch's own live relay and watcher: the user
// takes the recording back from the live captions of the iPad's session, with their Record Here button.
#include "app/app_delegate.h"
#include "app/project_detail_container.h"
#include "app/recording_toolbar_buttons.h"
#include "audio/live_transcriber.h"
#include "core/dialog_center.h"
#include "core/stored_json.h"
#include "live/feed/live_feed.h"
#include "live/handoff/live_ui.h"
#include "live/relay/live_relay.h"
#include "live/watcher/live_watcher.h"
#include "live/wire/live_api.h"
#include "recording/recording_store.h"
#include "road_window.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/kit/styled_button.h"
#include "ui/live/live_transcript_view.h"
#include "ui/recording/finished_row.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/sidebar/live_captions_row.h"
#include "ui/transcript/transcript_view.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace pelko::tst_recording_takeback_in_window_detail {

const QString kFirst = u"We start with the cell membrane."_s;
const QString kSecond = u"It keeps the inside apart from the outside."_s;
const QString kLastWords = u"Proteins carry things across it."_s;
const QString kOnIPad = u"The iPad heard the part about proteins."_s;
const QString kBack = u"Back on this computer for the summary."_s;
const QString kIPad = u"Lin’s iPad"_s;
// Where the iPad took the recording over, and where it had got to when this computer took it back.
constexpr qint64 kTakenOverAtMs = 8000;
constexpr qint64 kTakenBackAtMs = 20000;

// The live-session side of the maker's server for this computer and the iPad of the same account: this computer's
// first session S1, the iPad's S2 that continued it, and S3 with which this computer takes it back.
struct LiveServer {
    enum class Holder { here, iPad, back };

    test::FakeServer &server;
    QString recording;
    Holder holder = Holder::here;
    // The final segments this computer sent to its first session, as the server keeps them.
    QJsonArray keptFromHere;
    // What the take-back's catch-up is answered.
    test::FakeResponse events = test::FakeResponse::json(404, QJsonObject{});
    std::shared_ptr<test::HeldReply> polls = test::HeldReply::make();

    QJsonObject session(const QString &id, bool here, const QString &status = u"recording"_s) const
    {
        return QJsonObject{{u"id"_s, id},
                           {u"device_id"_s, here ? LiveAPI::liveDeviceID() : u"dev-ipad"_s},
                           {u"device_name"_s, here ? u"This Computer"_s : kIPad},
                           {u"platform"_s, here ? u"mac"_s : u"ipad"_s},
                           {u"this_device"_s, here},
                           {u"status"_s, status},
                           {u"recording_id"_s, recording}};
    }
    QJsonObject iPadSession() const
    {
        QJsonObject json = session(u"S2"_s, false);
        json.insert(u"continued_from"_s, u"S1"_s);
        json.insert(u"offset_ms"_s, kTakenOverAtMs);
        return json;
    }
    static QJsonObject segment(const QString &id, const QString &text, qint64 startMs, qint64 endMs)
    {
        return QJsonObject{{u"id"_s, id}, {u"text"_s, text}, {u"final"_s, true}, {u"start_ms"_s, startMs},
                           {u"end_ms"_s, endMs}};
    }
    // One page of the take-back's session holding `segments`, the whole of them.
    test::FakeResponse page(const QJsonArray &segments) const
    {
        return test::FakeResponse::json(200, QJsonObject{{u"session"_s, session(u"S3"_s, true)},
                                                   {u"segments"_s, segments},
                                                   {u"next"_s, segments.size()},
                                                   {u"more"_s, false}});
    }

    void install()
    {
        server.route("POST", u"/v1/live/sessions"_s, [this](const test::RecordedRequest &request) {
            const QJsonObject body = request.json().toObject();
            if (body.value(u"takeover"_s).toBool()) {
                holder = Holder::back;
                QJsonObject back = session(u"S3"_s, true);
                back.insert(u"continued_from"_s, u"S2"_s);
                back.insert(u"offset_ms"_s, kTakenBackAtMs);
                return test::FakeResponse::json(200, back);
            }
            recording = body.value(u"recording_id"_s).toString();
            return test::FakeResponse::json(200, session(u"S1"_s, true));
        });
        server.routePrefix("POST", u"/v1/live/sessions/"_s, [this](const test::RecordedRequest &request) {
            const QString id = request.path.section(u'/', 4, 4);
            if (id == u"S1"_s && holder != Holder::here) {
                QJsonObject ended = session(id, true, u"ended"_s);
                ended.insert(u"end_reason"_s, u"taken_over"_s);
                const QJsonObject refusal{{u"code"_s, u"session_ended"_s}};
                return test::FakeResponse::json(409, QJsonObject{{u"error"_s, refusal}, {u"session"_s, ended}});
            }
            if (id == u"S1"_s) {
                for (const QJsonValue &sent : request.json().toObject().value(u"segments"_s).toArray()) {
                    QJsonObject kept = sent.toObject();
                    if (!kept.value(u"final"_s).toBool() || kept.value(u"text"_s).toString().isEmpty())
                        continue;
                    // The server keeps a committed line under a "c" id of its own.
                    kept.insert(u"id"_s, QString(u"c"_s + kept.value(u"id"_s).toString().mid(1)));
                    keptFromHere.append(kept);
                }
            }
            return test::FakeResponse::json(200, session(id, true, request.path.endsWith(u"/end"_s) ? u"ended"_s
                                                                                             : u"recording"_s));
        });
        // The watcher's first question and its resyncs are answered at once; its long polls wait, as the server
        // holds them.
        server.route("GET", u"/v1/live/active"_s, [this](const test::RecordedRequest &request) {
            if (request.query.queryItemValue(u"wait"_s) != u"0"_s)
                return test::FakeResponse::heldBy(polls);
            if (holder != Holder::iPad)
                return test::FakeResponse::json(200, QJsonObject{});
            const QJsonObject active{{u"session"_s, iPadSession()}, {u"state"_s, u"recording"_s}};
            return test::FakeResponse::json(200, active);
        });
        // The iPad's session as its captions follow it: recording, no line yet; the long polls wait.
        server.route("GET", u"/v1/live/sessions/S2/events"_s, [this](const test::RecordedRequest &request) {
            if (request.query.queryItemValue(u"wait"_s) != u"0"_s)
                return test::FakeResponse::heldBy(polls);
            return test::FakeResponse::json(200, QJsonObject{{u"session"_s, iPadSession()},
                                                             {u"segments"_s, QJsonArray{}},
                                                             {u"next"_s, 0},
                                                             {u"more"_s, false}});
        });
        server.route("GET", u"/v1/live/sessions/S3/events"_s,
                     [this](const test::RecordedRequest &) { return events; });
    }
};

QStringList texts(const QList<TranscriptSegment> &lines)
{
    QStringList result;
    for (const TranscriptSegment &line : lines)
        result.append(line.text);
    return result;
}

// The live captions shown now, in whichever window they show, or none.
LiveTranscriptView *shownViewer()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        for (LiveTranscriptView *viewer : top->findChildren<LiveTranscriptView *>())
            if (viewer->isVisible())
                return viewer;
    return nullptr;
}

} // namespace pelko::tst_recording_takeback_in_window_detail

class RecordingTakebackInWindowTest : public QObject
{
    Q_OBJECT

    pelko::test::RoadWindow *m_road = nullptr;

    // The clock and the event loop on by `seconds` in quarter seconds, the microphone hearing a tone while the
    // recorder records.
    void pass(double seconds)
    {
        using namespace pelko;
        for (double passed = 0.0; passed < seconds; passed += 0.25) {
            if (m_road->recorder().phase() == RecordingController::Phase::recording && m_road->source
                && m_road->source->isRunning())
                m_road->source->deliver(
                    test::FakeAudioInput::sine(test::FakeAudioInput::kCaptureFormat, 4000, 440.0, 0.3));
            m_road->advance(0.25);
            QTest::qWait(2);
        }
    }
    // The same until `done`, or until `seconds` have passed.
    template<typename Done>
    bool passUntil(Done done, double seconds = 120.0)
    {
        for (double passed = 0.0; passed < seconds && !done(); passed += 0.25)
            pass(0.25);
        return done();
    }

private Q_SLOTS:
    void takingARecordingBackKeepsItsLines_data()
    {
        using namespace pelko::tst_recording_takeback_in_window_detail;
        QTest::addColumn<QString>("caughtUp");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no segments") << u"nothing"_s << QStringList{kFirst, kSecond, kLastWords, kBack};
        QTest::newRow("no segments, after the wait for them")
            << u"late"_s << QStringList{kFirst, kSecond, kLastWords, kBack};
        QTest::newRow("event requests fail") << u"failures"_s << QStringList{kFirst, kSecond, kLastWords, kBack};
        QTest::newRow("only the iPad's line") << u"iPad"_s << QStringList{kFirst, kSecond, kLastWords, kOnIPad, kBack};
        QTest::newRow("this computer's lines back with the iPad's")
            << u"everything"_s << QStringList{kFirst, kSecond, kLastWords, kOnIPad, kBack};
    }
    void takingARecordingBackKeepsItsLines()
    {
        using namespace pelko;
        using namespace pelko::tst_recording_takeback_in_window_detail;
        using Phase = RecordingController::Phase;
        QFETCH(QString, caughtUp);
        QFETCH(QStringList, lines);
        test::RoadWindow road;
        m_road = &road;
        std::unique_ptr<LiveServer> installed;
        road.beforeLaunch = [&] {
            LiveAPI::resetForTesting();
            installed = std::make_unique<LiveServer>(LiveServer{*road.server});
            installed->install();
        };
        LiveRelay &relay = LiveRelay::shared();
        // Whatever the row leaves running ends on its own clock, so that the next row finds the relay, the viewer
        // and the watcher idle.
        const auto idle = qScopeGuard([&] {
            LiveUI::shared().setRecordHereRequest(std::nullopt);
            LiveUI::shared().setPresented(std::nullopt);
            DialogCenter::shared().dismiss();
            if (installed)
                installed->holder = LiveServer::Holder::back;
            if (road.app && road.recorder().isActive()) {
                QCoro::Task<> stopping = road.recorder().stop(&road.app->coordinator());
                passUntil([&] { return stopping.isReady(); });
            }
            if (road.app) {
                passUntil(
                    [&] { return !relay.sessionID() && !relay.recordingID && !LiveWatcher::shared().activeOther(); });
                pass(1.0);
            }
            if (installed)
                installed->polls->release(test::FakeResponse::json(200, QJsonObject{}));
            m_road = nullptr;
        });
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        LiveServer &live = *installed;
        // The launch's own work, as the program does it after the window's first frame: the live relay and the
        // watcher start among it.
        road.app->delegate().applicationDidFinishLaunching();

        // This computer records two lines, and the server has them.
        road.router().navigate(Route::workspace());
        road.settle();
        auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
        QVERIFY(workspace && workspace->showsSetupPane());
        test::RoadWindow::click(workspace->startButton());
        QVERIFY(passUntil([&] {
            return road.recorder().phase() == Phase::recording && road.recorder().transcriber();
        }));
        const QPointer<MeetingProject> project = road.recorder().project();
        QVERIFY(project);
        pass(3.0);
        road.say(kFirst, 1.0, 3.0);
        pass(3.0);
        road.say(kSecond, 4.0, 6.0);
        QVERIFY2(passUntil([&] { return live.keptFromHere.size() == 2; }), "the two lines never reached the server");
        QCOMPARE(live.recording.compare(uuidText(project->id()), Qt::CaseInsensitive), 0);

        // The iPad takes it over: the relay finds its session ended and stops the recording here as handed off.
        LiveTranscriber *engine = road.recorder().transcriber();
        live.holder = LiveServer::Holder::iPad;
        QVERIFY2(passUntil([&] {
                     return road.recorder().phase() == Phase::idle && project->statusRaw() == u"handedOff"_s;
                 }),
                 "the recording was not handed off");
        // The engine's last words come after the stop, which waits for them only briefly.
        engine->onFinal(kLastWords, 6.5, 7.5, std::nullopt);
        pass(1.0);
        QCOMPARE(texts(project->transcript()), (QStringList{kFirst, kSecond, kLastWords}));
        QCOMPARE(RecordingStore::transcriptForRecovery(project->id()), project->transcript());

        // Taken back with "Record on This Device"; the catch-up is answered as the row says.
        const std::shared_ptr<test::HeldReply> late = test::HeldReply::make();
        if (caughtUp == u"nothing"_s)
            live.events = live.page({});
        else if (caughtUp == u"late"_s)
            live.events = test::FakeResponse::heldBy(late);
        else if (caughtUp == u"failures"_s)
            live.events = test::FakeResponse::json(500, QJsonObject{});
        else if (caughtUp == u"iPad"_s)
            live.events = live.page({LiveServer::segment(u"c7"_s, kOnIPad, 12000, 14000)});
        else
            live.events = live.page(QJsonArray(live.keptFromHere)
                                           << LiveServer::segment(u"c7"_s, kOnIPad, 12000, 14000));
        // The iPad's live captions and their Record Here. The hand-off shows them when the watcher saw the iPad's
        // session before the relay heard that its own had ended; otherwise the user opens them from the sidebar's
        // row of the iPad's recording.
        LiveTranscriptView *viewer = nullptr;
        pass(1.0);
        if (!(viewer = shownViewer())) {
            LiveWatcher::shared().activate();
            LiveCaptionsRow *row = nullptr;
            QVERIFY2(passUntil([&] {
                         row = nullptr;
                         for (LiveCaptionsRow *shown : road.window()->findChildren<LiveCaptionsRow *>())
                             row = shown->isVisible() && shown->session().id == u"S2"_s ? shown : row;
                         return row != nullptr;
                     }, 60.0),
                     "the sidebar does not show the iPad's recording");
            test::RoadWindow::click(row->button());
            QVERIFY2(passUntil([&] { return (viewer = shownViewer()) != nullptr; }, 10.0),
                     "the sidebar's row opened no live captions");
        }
        QCOMPARE(viewer->feed().session().id, u"S2"_s);
        QVERIFY(QTest::qWaitForWindowExposed(viewer->window()));
        QVERIFY2(passUntil([&] {
                     return viewer->recordHereButton()->isVisible() && viewer->recordHereButton()->isEnabled();
                 }, 10.0),
                 "the live captions offer no Record Here");
        test::RoadWindow::click(viewer->recordHereButton());
        QVERIFY(passUntil([&] { return test::dialogButton(u"Record on This Device"_s) != nullptr; }, 10.0));
        test::clickDialogButton(u"Record on This Device"_s);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(passUntil([&] {
                     return road.recorder().phase() == Phase::recording && road.recorder().transcriber()
                         && road.recorder().project() == project;
                 }),
                 "the take-back did not start recording the same recording");
        QCOMPARE(relay.sessionID(), std::optional<QString>(u"S3"_s));
        pass(3.0);
        road.say(kBack, 1.0, 3.0);
        if (caughtUp == u"late"_s) {
            // The line said here is not held for longer than the wait; the answer comes after it.
            pass(RecordingController::kSeedWaitSeconds + 2.0);
            QVERIFY(!road.recorder().seedPending());
            QCOMPARE(late->waiting(), 1);
            late->release(live.page({}));
        }
        // Long enough for a catch-up whose requests all fail to give up while the recording runs.
        pass(50.0);
        QVERIFY(!road.recorder().seedPending());
        const qsizetype pages = road.server->requests("GET", u"/v1/live/sessions/S3/events"_s).size();
        QCOMPARE(pages, caughtUp == u"failures"_s ? qsizetype(6) : qsizetype(1));
        // The recording page shows what the recorder holds.
        QCOMPARE(texts(road.recorder().segments()), lines);

        // End and Summarize.
        test::RoadWindow::click(road.row()->recordingButtons()->stopButton());
        road.settle(1.0);
        QVERIFY2(test::dialogButton(u"End and Summarize"_s), "the end-recording dialog offers no \"End and Summarize\"");
        test::clickDialogButton(u"End and Summarize"_s);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(passUntil([&] {
            const auto *result = road.page() ? road.page()->findChild<FinishedRow *>() : nullptr;
            return result && result->state() == recording_status::FinishedState::summarized;
        }, 600.0));
        QVERIFY(project);

        // The project: every line, in time order, each number once; the journal reads the same.
        const QList<TranscriptSegment> stored = project->transcript();
        QCOMPARE(texts(stored), lines);
        for (qsizetype i = 0; i < stored.size(); ++i) {
            QCOMPARE(stored[i].id, i);
            if (i > 0)
                QVERIFY(stored[i].start && stored[i - 1].start && *stored[i].start > *stored[i - 1].start);
        }
        QVERIFY(*stored.last().start >= double(kTakenBackAtMs) / 1000.0);
        QCOMPARE(RecordingStore::transcriptForRecovery(project->id()), stored);

        // The summary was asked for with every line.
        const QList<test::RecordedRequest> asked = road.server->requests("POST", test::RoadWindow::kSummaryJobsPath);
        QVERIFY(!asked.isEmpty());
        for (const QString &line : std::as_const(lines))
            QVERIFY2(asked.first().body.contains(line.toUtf8()),
                     qPrintable(u"the summary request lacks \"%1\""_s.arg(line)));

        // The Transcript tab of the recording's page shows them.
        road.router().navigate(Route::detail(project->id()));
        ProjectDetailView *detail = nullptr;
        QVERIFY(passUntil([&] {
            auto *container = qobject_cast<ProjectDetailContainer *>(road.page());
            detail = container ? qobject_cast<ProjectDetailView *>(container->shownView()) : nullptr;
            return detail && detail->isVisible() && detail->project() == project;
        }, 10.0));
        QAbstractButton *transcriptTab = detail->tabBar()->button(int(ProjectDetailView::Tab::transcript));
        QVERIFY(transcriptTab && transcriptTab->isVisible());
        test::RoadWindow::click(transcriptTab);
        TranscriptView *shown = nullptr;
        QVERIFY(passUntil([&] {
            return detail->tab() == ProjectDetailView::Tab::transcript
                && (shown = detail->findChild<TranscriptView *>()) && shown->isVisible()
                && !shown->shownLines().isEmpty();
        }, 10.0));
        road.settle(1.0);
        QTest::qWait(300);
        test::saveWidgetPng(road.window(), u"recording_takeback_in_window-transcript-"_s + caughtUp);
        QCOMPARE(shown->shownLines(), stored);

        // The relay lets the session of the ended recording go.
        QVERIFY(passUntil([&] { return !relay.sessionID() && !relay.recordingID; }));
    }
};

PELKO_TEST(RecordingTakebackInWindowTest)
#include "tst_recording_takeback_in_window.moc"
