// What the user chose, and what the program says, around a quit. A short recording ended with "Don’t Save" on the
// "Too short for an AI summary" dialog, and the program quit through its own quit path at once: the next launch
// finds the recording in the Bin, and its upload to the server says so. A long file transcribed in parts through the
// user's Whisper-style endpoint, the program quit while a part was on its way: nothing of the parts is left in the
// cache, and the next launch's note says what is true (there is no transcript to keep). A recording whose summary
// failed because the session had ended: signing in again makes its summary, without a click on Retry.
//
// The quits are real: a child process of this test runs the window, ends its event loop through the application's
// quit handling and exits; the next launch is the program itself in this process, on the child's folders.
#include "app/app_delegate.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/project_detail_container.h"
#include "app/recording_toolbar_buttons.h"
#include "app/root_view.h"
#include "app/interrupted_processing_repair.h"
#include "account/account_store.h"
#include "ai/llm_error.h"
#include "core/app_paths.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "library/file_store.h"
#include "library/library_container.h"
#include "library/upload_policy.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "processing/processing_coordinator.h"
#include "processing/summary_skip_reason.h"
#include "recording/recording_store.h"
#include "road_window.h"
#include "support/fake_server.h"
#include "support/fake_sync_service.h"
#include "support/gateway_replies.h"
#include "support/hang_limit.h"
#include "support/media_fixtures.h"
#include "support/required_tools.h"
#include "support/test_registry.h"
#include "sync/recording_payload.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/account/widgets/code_field.h"
#include "ui/detail/project_detail_view.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/sidebar/account/account_area.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace pelko::tst_choices_kept_at_quit_detail {

// The folder a child works in, handed over by the parent; the child's data, cache and settings live under it.
const char *const kHomeVariable = "PELKO_QUIT_CHILD_HOME";
// The signed-in account of the child's window and of the next launch.
const QString kUser = u"U1"_s;
const QString kLine = u"Osmosis moves water across the membrane."_s;
const QString kTranscriptionsPath = u"/v1/audio/transcriptions"_s;

// The process's folders under `home`, as a launch with that home would have them.
void useHome(const QString &home)
{
    for (const auto &[variable, folder] : {std::pair{"XDG_DATA_HOME", "/data"}, {"XDG_CACHE_HOME", "/cache"},
                                           {"XDG_CONFIG_HOME", "/config"}}) {
        QDir().mkpath(home + QLatin1String(folder));
        qputenv(variable, QFile::encodeName(home + QLatin1String(folder)));
    }
    resetAppSupportFolderForTesting();
}

// Puts the folders back to what they were when it was made, and forgets the libraries opened meanwhile.
struct HomeScope {
    QList<std::pair<const char *, QByteArray>> kept;
    HomeScope()
    {
        for (const char *variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            kept.append({variable, qgetenv(variable)});
    }
    ~HomeScope()
    {
        LibraryContainer::resetForTesting();
        InterruptedProcessingRepair::resetForTesting();
        for (const auto &[variable, value] : kept)
            qputenv(variable, value);
        resetAppSupportFolderForTesting();
    }
};

void saveSession(const QString &token)
{
    QVERIFY(KeychainStore::save(
        u"{\"session_token\":\"%1\",\"user\":{\"id\":\"%2\",\"email\":\"ana@example.com\",\"providers\":[\"email\"]}}"_s
            .arg(token, kUser),
        KeychainStore::Key::accountSession));
}

QJsonObject user()
{
    return QJsonObject{{u"id"_s, kUser}, {u"email"_s, u"ana@example.com"_s}, {u"providers"_s, QJsonArray{u"email"_s}}};
}

test::FakeResponse me()
{
    return test::FakeResponse::json(200, user());
}

// Runs `function` of this test class in a child process that works under `home`, to its end; the id of the
// recording it reported as "id <uuid>".
void runChild(const QString &function, const QString &home, QUuid &id)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kHomeVariable), home);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {u"-class"_s, u"ChoicesKeptAtQuitTest"_s, function});
    QVERIFY(child.waitForStarted());
    // The child's own event loop runs its window; this one only waits, long enough for the child's own waits to
    // give up first and say why.
    const bool finished = child.waitForFinished(3 * test::kHangLimitMs);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAllStandardOutput();
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(finished, qPrintable(u"the child never quit: "_s + QString::fromUtf8(output + errors).right(4000)));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(QString::fromUtf8(output + errors)));
    QVERIFY2(output.contains("\nquit\n"), qPrintable(QString::fromUtf8(output + errors)));
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("id "))
            id = QUuid::fromString(QString::fromLatin1(line.mid(3).trimmed()));
    }
    QVERIFY2(!id.isNull(), qPrintable(QString::fromUtf8(output)));
}

void report(const QByteArray &line)
{
    std::fprintf(stdout, "\n%s\n", line.constData());
    std::fflush(stdout);
}

// Ends the event loop of the child through `quit` once the loop runs, as a key press does, and reports it after.
void quitThroughEventLoop(const std::function<void()> &quit)
{
    QMetaObject::invokeMethod(qApp, quit, Qt::QueuedConnection);
    const int status = QCoreApplication::exec();
    report(status == 0 ? "quit" : "quit failed");
}

ProjectDetailView *openDetail(PelkoApp &app, const QUuid &id)
{
    app.router().navigate(Route::detail(id));
    ProjectDetailView *detail = nullptr;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            auto *root = qobject_cast<RootView *>(app.mainWindow()->centralWidget());
            auto *container = root ? qobject_cast<ProjectDetailContainer *>(root->page()) : nullptr;
            detail = container ? qobject_cast<ProjectDetailView *>(container->shownView()) : nullptr;
            return detail && detail->isVisible() && detail->project() && detail->project()->id() == id;
        }(), test::kHangLimitMs);
    }();
    return detail;
}

} // namespace pelko::tst_choices_kept_at_quit_detail

class ChoicesKeptAtQuitTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        pelko::DialogCenter::shared().dismiss();
        // The next test is a new launch.
        pelko::LibraryContainer::resetForTesting();
        pelko::InterruptedProcessingRepair::resetForTesting();
        pelko::KeychainStore::remove(pelko::KeychainStore::Key::accountSession);
        pelko::KeychainStore::remove(pelko::KeychainStore::Key::transcriptionAPIKey);
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    // The child's part of notSavedStaysNotSavedAfterQuit: records a few seconds in the window, ends the recording
    // with "Don’t Save" and quits through the application delegate right after. Skipped when run on its own.
    void childEndsWithoutSavingAndQuits()
    {
        using namespace pelko;
        namespace d = tst_choices_kept_at_quit_detail;
        using Phase = RecordingController::Phase;
        if (qEnvironmentVariableIsEmpty(d::kHomeVariable))
            QSKIP("runs as the child of notSavedStaysNotSavedAfterQuit");
        d::useHome(qEnvironmentVariable(d::kHomeVariable));
        test::RoadWindow road;
        road.dataFolder = qgetenv("XDG_DATA_HOME");
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(road.store().filePath(), *LibraryContainer::accountFolder(d::kUser) + u"/Pelko.store"_s);
        RecordingController &recorder = road.recorder();

        road.router().navigate(Route::workspace());
        road.settle();
        auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
        QVERIFY(workspace && workspace->showsSetupPane());
        test::RoadWindow::click(workspace->startButton());
        QVERIFY(road.runUntil([&] { return recorder.phase() == Phase::recording && recorder.transcriber(); }));
        const QPointer<MeetingProject> project = recorder.project();
        QVERIFY(project);
        road.settle(3.0);
        road.say(d::kLine, 1.0, 3.0);
        road.settle(1.0);

        test::RoadWindow::click(road.row()->recordingButtons()->stopButton());
        road.settle(1.0);
        QVERIFY(DialogCenter::shared().current());
        QCOMPARE(DialogCenter::shared().current()->title, u"Too short for an AI summary"_s);
        QVERIFY(test::dialogShowsText(u"Too short for an AI summary"_s));
        QAbstractButton *dontSave = test::dialogButton(u"Don’t Save"_s);
        QVERIFY(dontSave && !dontSave->visibleRegion().isEmpty());
        d::report("id " + uuidText(project->id()).toLatin1());
        // The choice, and the window's Quit on its heels: nothing else runs between them.
        QAction *quit = road.window()->findChild<QAction *>(u"quit"_s);
        QVERIFY(quit && quit->shortcut() == QKeySequence(QKeySequence::Quit));
        d::quitThroughEventLoop([&] {
            test::RoadWindow::click(dontSave);
            quit->trigger();
        });
        // The stop was still waiting for the engine when the process ended, as it does for a second on a real one.
        QCOMPARE(recorder.phase(), Phase::stopping);
    }

    // The next launch after "Don’t Save" and a quit: the recording is in the Bin here, and the server was told.
    void notSavedStaysNotSavedAfterQuit()
    {
        using namespace pelko;
        namespace d = tst_choices_kept_at_quit_detail;
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QUuid id;
        d::runChild(u"childEndsWithoutSavingAndQuits"_s, home.path(), id);
        if (QTest::currentTestFailed())
            return;

        const d::HomeScope scope;
        d::useHome(home.path());
        d::saveSession(u"tok-1"_s);
        m_server->route("GET", u"/v1/me"_s, d::me());
        test::routeUnpromptedGatewayReplies(*m_server);
        test::FakeSyncService service(*m_server);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // The launch's sync uploads the recording as it now is.
        QTRY_VERIFY_WITH_TIMEOUT(service.item(u"recording"_s, uuidText(id)).has_value(), test::kHangLimitMs);
        MeetingProject *project = app.library().store().project(id);
        QVERIFY(project);
        QVERIFY2(project->deletedAt().has_value(), qPrintable(u"the recording is kept as "_s + project->statusRaw()));
        const std::optional<test::FakeSyncService::Stored> stored = service.item(u"recording"_s, uuidText(id));
        QVERIFY(stored->data);
        const std::optional<RecordingPayload> sent =
            RecordingPayload::fromJson(QJsonDocument(stored->data->toObject()).toJson(QJsonDocument::Compact));
        QVERIFY(sent);
        QVERIFY2(sent->deletedAt.has_value(), "the upload does not put the recording in the Bin");
        // Kept as its key, read in each device's language.
        QCOMPARE(summary_skip_reason::shown(sent->summarySkipReason.value_or(QString())),
                 u"This recording was not saved."_s);
        window->close();
    }

    // The child's part of partsLeaveNothingBehindAtQuit: a file of three parts, imported and transcribed through
    // the user's endpoint in the window; after the first part's answer, while the second part is on its way, the
    // window's Quit. Skipped when run on its own.
    void childTranscribesInPartsAndQuits()
    {
        using namespace pelko;
        namespace d = tst_choices_kept_at_quit_detail;
        if (qEnvironmentVariableIsEmpty(d::kHomeVariable))
            QSKIP("runs as the child of partsLeaveNothingBehindAtQuit");
        const QString home = qEnvironmentVariable(d::kHomeVariable);
        d::useHome(home);
        const QString file = home + u"/Cell biology, week 3.m4a"_s;
        QVERIFY(test::runTool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                             u"sine=frequency=440:sample_rate=16000:duration=1250"_s, u"-ac"_s, u"1"_s,
                                             u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"24k"_s, u"-y"_s, file}));
        test::FakeServer server;
        QVERIFY(server.start());
        qputenv(kAPIBaseURLVariable, server.baseUrl().toString().toUtf8());
        server.route("GET", u"/v1/me"_s, d::me());
        const std::shared_ptr<test::HeldReply> held = test::HeldReply::make();
        int uploads = 0;
        server.route("POST", d::kTranscriptionsPath, [&](const test::RecordedRequest &) {
            if (++uploads > 1)
                return test::FakeResponse::heldBy(held);
            const QJsonObject segment{{u"start"_s, 1.0}, {u"end"_s, 4.0}, {u"text"_s, d::kLine}};
            return test::FakeResponse::json(200, QJsonObject{{u"segments"_s, QJsonArray{segment}}});
        });
        Settings::standard().setString(u"transcription.baseURL"_s, server.baseUrl().toString() + u"/v1"_s);
        QVERIFY(KeychainStore::save(u"sk-own"_s, KeychainStore::Key::transcriptionAPIKey));
        d::saveSession(u"tok-1"_s);

        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Imported as the upload page imports a file, to be transcribed in the cloud.
        const auto kind = UploadPolicy::validate(file);
        QVERIFY(kind);
        const auto stored = FileStore::importFile(file);
        QVERIFY(stored);
        LibraryStore &library = app.library().store();
        auto made = std::make_unique<MeetingProject>(QFileInfo(file).completeBaseName(), *kind);
        made->setStatusRaw(u"imported"_s);
        made->setSourceFileName(QFileInfo(file).fileName());
        made->setSourceFileSize(stored->size);
        made->setStoredFileName(stored->storedName);
        made->setTranscriptionEngineRaw(u"cloud"_s);
        MeetingProject *project = library.insert(std::move(made));
        QVERIFY(library.save());
        app.coordinator().start(*project, library, false);
        QTRY_COMPARE_WITH_TIMEOUT(held->waiting(), 1, test::kHangLimitMs);
        QCOMPARE(project->statusRaw(), u"transcribing"_s);
        d::report("id " + uuidText(project->id()).toLatin1());

        QAction *quit = window->findChild<QAction *>(u"quit"_s);
        QVERIFY(quit && quit->shortcut() == QKeySequence(QKeySequence::Quit));
        d::quitThroughEventLoop([quit] { quit->trigger(); });
    }

    // The next launch after a quit in the middle of a transcription in parts: no part is left in the cache, and
    // the recording's page says that there is no transcript yet and that Retry starts over.
    void partsLeaveNothingBehindAtQuit()
    {
        using namespace pelko;
        namespace d = tst_choices_kept_at_quit_detail;
        if (!test::mediaToolsAvailable())
            PELKO_NEEDS_TOOL("ffmpeg makes the long file of this test");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QUuid id;
        d::runChild(u"childTranscribesInPartsAndQuits"_s, home.path(), id);
        if (QTest::currentTestFailed())
            return;

        // Before anything of a launch runs: the cache holds no part.
        QStringList left;
        for (QDirIterator parts(home.path() + u"/cache"_s, {u"*.m4a"_s}, QDir::Files, QDirIterator::Subdirectories);
             parts.hasNext();)
            left.append(parts.next());
        QVERIFY2(left.isEmpty(), qPrintable(u"left in the cache: "_s + left.join(u", "_s)));

        const d::HomeScope scope;
        d::useHome(home.path());
        d::saveSession(u"tok-1"_s);
        m_server->route("GET", u"/v1/me"_s, d::me());
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        MeetingProject *project = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((project = app.library().store().project(id)) && project->statusRaw() == u"failed"_s,
                                 test::kHangLimitMs);
        QVERIFY(!project->hasTranscript());
        ProjectDetailView *detail = d::openDetail(app, id);
        QVERIFY(detail);
        QLabel *message = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((message = detail->findChild<QLabel *>(u"errorMessage"_s)) && message->isVisible(),
                                 test::kHangLimitMs);
        QCOMPARE(message->text(), u"Processing was interrupted because the app was closed. The recording was kept, but "
                                  u"it has no transcript yet; click “Retry” to start over."_s);
        window->close();
    }

    // A summary refused because the session had ended, then the sign-in: the summary is made.
    void signingInAgainMakesTheSummary()
    {
        using namespace pelko;
        namespace d = tst_choices_kept_at_quit_detail;
        d::saveSession(u"tok-0"_s);
        m_server->route("GET", u"/v1/me"_s, d::me());
        test::routeUnpromptedGatewayReplies(*m_server);
        const QJsonObject refusal{{u"error"_s, QJsonObject{{u"code"_s, u"unauthorized"_s}}}};
        m_server->route("POST", test::RoadWindow::kSummaryJobsPath, test::FakeResponse::json(401, refusal));
        LibraryStore &library = LibraryContainer::shared().container(d::kUser);
        auto made = std::make_unique<MeetingProject>(u"Membranes"_s, SourceKind::recording);
        made->setTranscript({TranscriptSegment{.id = 0, .start = 1.0, .end = 4.0, .text = d::kLine}});
        made->setDurationSeconds(300);
        MeetingProject *project = library.insert(std::move(made));
        QVERIFY(library.save());
        const QUuid id = project->id();
        // Recorded on this device: its folder is here.
        RecordingStore::directory(id);

        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The summary asked for (as its Retry does) is refused: the session is no longer good.
        app.coordinator().start(*project, library, false);
        QTRY_VERIFY_WITH_TIMEOUT(project->statusRaw() == u"failed"_s, test::kHangLimitMs);
        QVERIFY(LLMError::isSignInRequiredText(project->errorMessage().value_or(QString())));
        m_server->route("GET", u"/v1/me"_s, test::FakeResponse::json(401, refusal));
        // The launch's own check of the account may still be under way, and a refresh asked meanwhile joins it
        // (and its good answer): ask again until one is answered with the refusal.
        QTRY_VERIFY_WITH_TIMEOUT((runDetached(app.account().refreshUser()), !app.account().isSignedIn()),
                                 test::kHangLimitMs);
        DialogCenter::shared().dismiss();

        // Signed in again with an e-mailed code, in the sidebar's account sheet.
        m_server->route("GET", u"/v1/me"_s, d::me());
        m_server->route("POST", u"/v1/auth/email/start"_s, test::FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
        const QJsonObject session{{u"session_token"_s, u"tok-1"_s}, {u"user"_s, d::user()}};
        m_server->route("POST", u"/v1/auth/email/verify"_s, test::FakeResponse::json(200, session));
        const QJsonObject summary{{u"overview"_s, u"Water crosses a membrane by osmosis."_s},
                                  {u"cardSummary"_s, u"Osmosis"_s}};
        const QString written = QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact));
        m_server->route("POST", test::RoadWindow::kSummaryJobsPath, test::chatReply(written, 900, 200));
        AccountArea *area = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((area = window->findChild<AccountArea *>()) && area->mainButton()->isVisible(),
                                 test::kHangLimitMs);
        QTest::mouseClick(area->mainButton(), Qt::LeftButton, {}, area->mainButton()->rect().center());
        AccountSignInView *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = window->findChild<AccountSignInView *>()) && form->isVisible(),
                                 test::kHangLimitMs);
        QVERIFY(QTest::qWaitForWindowExposed(form->window()));
        if (!form->agreed())
            QTest::mouseClick(form->consentBox(), Qt::LeftButton, {}, form->consentBox()->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(form->emailButton()->isEnabled(), test::kHangLimitMs);
        QTest::mouseClick(form->emailButton(), Qt::LeftButton, {}, form->emailButton()->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(form->emailField() && form->emailField()->isVisible(), test::kHangLimitMs);
        QTest::keyClicks(form->emailField(), u"ana@example.com"_s);
        QTest::keyClick(form->emailField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(form->codeField() && form->codeField()->isVisible(), test::kHangLimitMs);
        for (char digit : QByteArrayView("482913"))
            QTest::keyClick(form->window()->windowHandle(), digit);
        QTRY_VERIFY_WITH_TIMEOUT(app.account().isSignedIn(), test::kHangLimitMs);

        // Nobody clicks Retry: the summary is made with the new session.
        QTRY_VERIFY_WITH_TIMEOUT((project = app.library().store().project(id)) && project->statusRaw() == u"completed"_s
                                     && project->summary(),
                                 test::kHangLimitMs);
        QCOMPARE(project->summary()->overview, u"Water crosses a membrane by osmosis."_s);
        QCOMPARE(project->errorMessage(), std::nullopt);
        const QList<test::RecordedRequest> asked = m_server->requests("POST", test::RoadWindow::kSummaryJobsPath);
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.last().header("authorization"), QByteArray("Bearer tok-1"));
        window->close();
    }
};

PELKO_TEST(ChoicesKeptAtQuitTest)
#include "tst_choices_kept_at_quit.moc"
