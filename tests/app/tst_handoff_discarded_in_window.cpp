// A recording of this computer that the iPad took over and then ended with "Don't Save", in the application's own
// main window with the launch's own live relay, watcher and sync engine. This computer records two lines; the
// iPad takes the recording over (the server ends this computer's session as taken over, and the relay stops the
// recording here as handed off); the iPad records on for a while, then its session ends and no version of the
// recording ever comes back through sync. What this computer recorded becomes an ordinary recording here: its lines
// and audio kept, uploaded, its card in All Recordings showing its words, and its page, opened from the card,
// offering a summary that can be made.
#include "app/app_delegate.h"
#include "app/project_detail_container.h"
#include "core/dialog_center.h"
#include "core/stored_json.h"
#include "live/handoff/live_ui.h"
#include "live/relay/live_relay.h"
#include "live/watcher/live_watcher.h"
#include "live/wire/live_api.h"
#include "recording/recording_store.h"
#include "road_window.h"
#include "support/fake_sync_service.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "sync/recording_payload.h"
#include "sync/sync_engine.h"
#include "sync/sync_state_file.h"
#include "ui/detail/detail_tab_body.h"
#include "ui/detail/project_detail_view.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/recording_card.h"
#include "ui/kit/styled_button.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/sidebar/app_sidebar.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace pelko::tst_handoff_discarded_in_window_detail {

const QString kFirst = u"We start with the cell membrane."_s;
const QString kSecond = u"It keeps the inside apart from the outside."_s;
const QString kIPad = u"Lin’s iPad"_s;
const QString kUser = test::RoadWindow::kUserID;

// The live-session side of the server: this computer's session S1, then the iPad's S2 that continued it, until
// the iPad ends it.
struct LiveServer {
    enum class Holder { here, iPad, ended };

    test::FakeServer &server;
    QString recording;
    Holder holder = Holder::here;
    qsizetype finalsSent = 0;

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

    void install()
    {
        server.route("POST", u"/v1/live/sessions"_s, [this](const test::RecordedRequest &request) {
            recording = request.json().toObject().value(u"recording_id"_s).toString();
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
            for (const QJsonValue &sent : request.json().toObject().value(u"segments"_s).toArray())
                finalsSent += sent.toObject().value(u"final"_s).toBool() ? 1 : 0;
            return test::FakeResponse::json(200, session(id, true));
        });
        server.route("GET", u"/v1/live/active"_s, [this](const test::RecordedRequest &) {
            QJsonObject active{{u"state"_s, u"st-%1"_s.arg(int(holder))}};
            if (holder == Holder::iPad) {
                QJsonObject iPad = session(u"S2"_s, false);
                iPad.insert(u"continued_from"_s, u"S1"_s);
                active.insert(u"session"_s, iPad);
            }
            return test::FakeResponse::json(200, active);
        });
    }
};

} // namespace pelko::tst_handoff_discarded_in_window_detail

class HandoffDiscardedInWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aTakeoverEndedWithoutSavingLeavesThisComputersPartAsARecording()
    {
        using namespace pelko;
        using namespace pelko::tst_handoff_discarded_in_window_detail;
        using Phase = RecordingController::Phase;
        test::RoadWindow road;
        std::unique_ptr<test::FakeSyncService> service;
        std::unique_ptr<LiveServer> installed;
        road.beforeLaunch = [&] {
            LiveAPI::resetForTesting();
            service = std::make_unique<test::FakeSyncService>(*road.server);
            // This computer's sync engine starts from nothing, as a device that never synced.
            if (const std::optional<QString> state = SyncStateFile::path(kUser))
                QFile::remove(*state);
            installed = std::make_unique<LiveServer>(LiveServer{*road.server});
            installed->install();
        };
        LiveRelay &relay = LiveRelay::shared();
        // Whatever the road leaves running ends on its own clock, so that the next test finds the relay and the
        // watcher idle.
        const auto idle = qScopeGuard([&] {
            LiveUI::shared().setPresented(std::nullopt);
            DialogCenter::shared().dismiss();
            if (installed)
                installed->holder = LiveServer::Holder::ended;
            if (road.app && road.recorder().isActive()) {
                QCoro::Task<> stopping = road.recorder().stop(&road.app->coordinator());
                road.passUntil([&] { return stopping.isReady(); });
            }
            if (road.app) {
                road.passUntil(
                    [&] { return !relay.sessionID() && !relay.recordingID && !LiveWatcher::shared().activeOther(); });
                road.pass(1.0);
            }
        });
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        LiveServer &live = *installed;
        // The launch's own work, as the program does it after the window's first frame: the live relay and the
        // watcher start among it.
        road.app->delegate().applicationDidFinishLaunching();
        SyncEngine &engine = road.app->sync();
        // This computer syncs, as its heartbeat does.
        const auto syncHere = [&] {
            QVERIFY2(road.passUntil([&] { return !engine.isSyncing(); }, 600.0), "this computer's sync did not end");
            QCoro::Task<> syncing = engine.syncNow(road.app->account(), road.store());
            QVERIFY2(road.passUntil([&] { return syncing.isReady() && !engine.isSyncing(); }, 600.0),
                     "this computer's sync did not end");
            QVERIFY2(!engine.lastError(), qPrintable(engine.lastError().value_or(QString())));
        };

        // This computer records two lines.
        RecordingWorkspaceView *workspace = road.openRecordingPage();
        QVERIFY(workspace);
        test::RoadWindow::click(workspace->startButton());
        QVERIFY(road.passUntil([&] {
            return road.recorder().phase() == Phase::recording && road.recorder().transcriber();
        }));
        const QPointer<MeetingProject> project = road.recorder().project();
        QVERIFY(project);
        const QUuid id = project->id();
        road.pass(3.0);
        road.say(kFirst, 1.0, 3.0);
        road.pass(3.0);
        road.say(kSecond, 4.0, 6.0);
        QVERIFY2(road.passUntil([&] { return live.finalsSent >= 2; }), "the two lines never reached the server");

        // The iPad takes it over.
        live.holder = LiveServer::Holder::iPad;
        QVERIFY2(road.passUntil([&] {
                     return road.recorder().phase() == Phase::idle && project->statusRaw() == u"handedOff"_s;
                 }),
                 "the recording was not handed off");
        const QList<RecordingPart> parts = project->recordingParts();
        QVERIFY(!parts.isEmpty());
        const double duration = project->durationSeconds();
        QVERIFY(duration > 5.0);

        // While the iPad records, this computer waits for its version, however long that takes.
        for (int round = 0; round < 30; ++round) {
            road.pass(30.0);
            syncHere();
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(project->statusRaw(), u"handedOff"_s);

        // The iPad ends it without saving: its session goes, and nothing comes through sync.
        live.holder = LiveServer::Holder::ended;
        bool kept = false;
        for (int round = 0; round < 60 && !kept; ++round) {
            road.pass(30.0);
            syncHere();
            if (QTest::currentTestFailed())
                return;
            kept = project && project->statusRaw() != u"handedOff"_s;
        }
        QVERIFY2(kept, "the recording still waits for the iPad, which ended it without saving");
        syncHere();
        if (QTest::currentTestFailed())
            return;

        // An ordinary recording of what this computer recorded: its lines and audio, uploaded.
        QCOMPARE(project->statusRaw(), u"completed"_s);
        QStringList lines;
        for (const TranscriptSegment &line : project->transcript())
            lines.append(line.text);
        QCOMPARE(lines, (QStringList{kFirst, kSecond}));
        QCOMPARE(project->recordingParts(), parts);
        for (const RecordingPart &part : parts)
            QVERIFY2(QFile::exists(QDir(RecordingStore::folderPath(id)).filePath(part.fileName)),
                     qPrintable(part.fileName));
        QCOMPARE(project->durationSeconds(), duration);
        const std::optional<test::FakeSyncService::Stored> sent = service->item(u"recording"_s, uuidText(id).toUpper());
        QVERIFY2(sent && sent->data && !sent->deleted, "the recording was not uploaded");
        const std::optional<RecordingPayload> payload =
            RecordingPayload::fromJson(QJsonDocument(sent->data->toObject()).toJson(QJsonDocument::Compact));
        QVERIFY(payload);
        QCOMPARE(payload->statusRaw, u"completed"_s);
        QVERIFY(payload->transcript);
        QVERIFY(QString::fromUtf8(*payload->transcript).contains(kFirst));
        QVERIFY(QString::fromUtf8(*payload->transcript).contains(kSecond));

        // All Recordings shows its words.
        road.clickSidebarRow(&AppSidebar::libraryRow);
        if (QTest::currentTestFailed())
            return;
        RecordingCard *card = nullptr;
        QVERIFY(road.passUntil([&] { return (card = road.shownCard(project)) != nullptr; }, 10.0));
        QCOMPARE(card->bodyText(), kFirst);

        // Its page, opened from the card once the page has come in, offers the summary, which is made when asked for.
        road.clickCard(card);
        if (QTest::currentTestFailed())
            return;
        ProjectDetailView *detail = nullptr;
        StyledButton *create = nullptr;
        QVERIFY(road.passUntil([&] {
            auto *container = qobject_cast<ProjectDetailContainer *>(road.page());
            detail = container ? qobject_cast<ProjectDetailView *>(container->shownView()) : nullptr;
            auto *body = detail && detail->project() == project ? detail->findChild<DetailTabBody *>() : nullptr;
            create = body ? body->createSummaryButton() : nullptr;
            return create && create->isVisible() && create->isEnabled();
        }, 10.0));
        road.settle(1.0);
        test::saveWidgetPng(road.window(), u"handoff_discarded_in_window-page"_s);
        test::RoadWindow::click(create);
        QVERIFY2(road.passUntil([&] { return project && project->summary().has_value(); }, 600.0),
                 "no summary was made");
    }
};

PELKO_TEST(HandoffDiscardedInWindowTest)
#include "tst_handoff_discarded_in_window.moc"
