#pragma once
// The main window's content wired as the application wires it — the router, the root view with its toolbar row and
// chat control, the recording page made by the workspace factory, the recording's detail pages, the end-recording
// checks and a real processing coordinator — with the microphone, the live engines, the key storage and the
// maker's server replaced: a fake audio input, scripted engines, keys in memory and the fake server, whose gateway
// writes a small summary. The window is shown; clicks go to it as real mouse presses and releases.
#include "app/app_router.h"
#include "app/controller_toolbar_recorder.h"
#include "app/live_relay_wiring.h"
#include "app/mac_toolbar_row.h"
#include "app/root_view.h"
#include "app/workspace_page_router.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "export/library/data_export_center.h"
#include "live/handoff/handoff_confirmations.h"
#include "onboarding/first_visit_tips.h"
#include "onboarding/onboarding_state.h"
#include "notices/whats_new_state.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "processing/translation_center.h"
#include "account/account_store.h"
#include "model/meeting_summary.h"
#include "recording/recording_fixture.h"
#include "support/gateway_replies.h"
#include "timetable/timetable_store.h"
#include "account/recording_consent_gate.h"
#include "ui/chat/ai_chat_toolbar_control.h"
#include "ui/chat/chat_panel.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/kit/dialog_host.h"
#include "ui/recording/end_recording_confirm.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/today/today_view.h"
#include "window_fixture_steps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QTest>

namespace pelko::test {

// The scene's recorder with the steps that put it in a state directly open to the tests.
class SceneRecorder : public RecordingUnderTest
{
public:
    using RecordingUnderTest::RecordingUnderTest;
    using RecordingController::setPhase;
    using RecordingController::setProject;
};

// What the router and the root view read of the recorder.
class SceneRecorderView final : public AppRouter::Recorder
{
public:
    explicit SceneRecorderView(RecordingController &controller) : m_controller(controller) {}
    bool isActive() const override { return m_controller.isActive(); }
    bool isIdle() const override { return m_controller.phase() == RecordingController::Phase::idle; }
    bool holdsProject() const override { return m_controller.project() != nullptr; }
    void reset() override { m_controller.reset(); }

private:
    RecordingController &m_controller;
};

class Scene
{
public:
    static inline const QString kOverview = window_fixture::kOverview;

    RecordingFixture recording;
    std::shared_ptr<InMemoryKeyStorage> keys;
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<ProcessingCoordinator> coordinator;
    std::unique_ptr<SceneRecorder> recorder;
    std::unique_ptr<SceneRecorderView> recorderView;
    std::unique_ptr<AppRouter> router;
    std::shared_ptr<RecordingLiveRecorder> liveRecorder;
    std::unique_ptr<TranslationCenter> translationCenter;
    std::unique_ptr<AccountStore> account;
    std::unique_ptr<RootView> root;
    MacToolbarRow *row = nullptr;
    // The library on disk the scene records into, when set before setUp(); an in-memory one otherwise.
    QString libraryFile;
    // The Today page as the application makes it, when set before setUp; a placeholder otherwise.
    bool todayPage = false;

    Scene() = default;
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;
    // A test that stopped at a failed check still leaves the process as it found it.
    ~Scene()
    {
        if (m_up)
            tearDown();
    }

    static inline const QString kSummaryJobsPath = window_fixture::kSummaryJobsPath;
    static inline const QString kSummaryCompletionsPath = window_fixture::kSummaryCompletionsPath;

    // The gateway writes the summary on `summaryPath` and answers the program's own filing question; every other
    // route of the server answers 404.
    void setUp(const QString &summaryPath = kSummaryJobsPath)
    {
        m_up = true;
        recording.setUp();
        if (!libraryFile.isEmpty()) {
            auto opened = LibraryStore::open(libraryFile);
            QVERIFY(opened);
            recording.store = std::move(*opened);
        }
        Settings::setStandard(std::make_shared<Settings>());
        // The timetable is shared too: a scene starts with what its fresh settings hold, whatever an earlier scene
        // saved.
        TimetableStore::shared().load(TimetableStore::shared().userID());
        OnboardingState::shared().setShowing(false);
        window_fixture::markEveryTipSeen();
        WhatsNewState::shared().isShowing.set(false);
        keys = std::make_shared<InMemoryKeyStorage>();
        KeychainStore::setStorage(keys);
        KeychainStore::clearCacheForTesting();
        RecordingFixture::signIn();
        RecordingConsentGate::recordRecordingConsent();
        server = std::make_unique<FakeServer>();
        QVERIFY(server->start());
        qputenv(kAPIBaseURLVariable, server->baseUrl().toString().toUtf8());
        window_fixture::routeSummary(*server, summaryPath);

        coordinator = std::make_unique<ProcessingCoordinator>();
        coordinator->setRunServices({&RecordingStore::folderPath, {}});
        recorder = std::make_unique<SceneRecorder>(recording.services());
        recorderView = std::make_unique<SceneRecorderView>(*recorder);
        router = std::make_unique<AppRouter>();
        translationCenter = std::make_unique<TranslationCenter>();
        account = std::make_unique<AccountStore>(server->baseUrl());
        makeRoot();
    }

    void tearDown()
    {
        m_up = false;
        window_fixture::dismissSharedNotices();
        closeWindows();
        root.reset();
        row = nullptr;
        ChatPanelState::shared().setOpen(false);
        // The panel's page and format sheet are shared state too; every scene starts on the chat page.
        ChatPanelState::shared().switchMode(ChatPanelState::Mode::chat);
        ChatPanel::setDefaultServices({});
        // What the pages left for the next turn goes while the stores it may reach still live.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        liveRecorder.reset();
        recorder.reset();
        recorderView.reset();
        account.reset();
        translationCenter.reset();
        router.reset();
        coordinator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qunsetenv(kAPIBaseURLVariable);
        server.reset();
        recording.tearDown();
        KeychainStore::setStorage(nullptr);
        KeychainStore::clearCacheForTesting();
    }

    LibraryStore &store() const { return *recording.store; }

    // A recording in the library whose run has completed, with its transcript and summary.
    MeetingProject *summarizedProject()
    {
        MeetingProject *project = recording.storedProject();
        window_fixture::makeSummarized(*project);
        [&] { QVERIFY(store().save()); }();
        return project;
    }

    // Turns of the event loop, with the manual clock moved on by `seconds` in small steps; what was left for
    // deletion on the next turn goes.
    void settle(double seconds = 0.5) { window_fixture::settle(*recording.clock, seconds); }

    // The clock and the event loop on by `seconds` in quarter seconds, the microphone hearing a tone while the
    // recorder records (the source goes with the recording's sink when it stops).
    void pass(double seconds)
    {
        for (double passed = 0.0; passed < seconds; passed += 0.25) {
            if (recorder->phase() == RecordingController::Phase::recording && recording.source
                && recording.source->isRunning())
                recording.source->deliver(FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, 4000, 440.0, 0.3));
            recording.advance(0.25);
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

    // Runs the clock and the event loop until `done`, or gives up after `seconds` of clock time.
    template<typename Done>
    bool runUntil(Done done, double seconds = 600)
    {
        return window_fixture::runUntil(*recording.clock, std::move(done), seconds);
    }

    // A press and a release in the middle of `button`, as the window system delivers them.
    static void click(QAbstractButton *button) { window_fixture::click(button); }

    // The button of the dialog card on screen with `title`, or none.
    QAbstractButton *dialogButton(const QString &title) const
    {
        const auto *host = root->findChild<DialogHost *>();
        if (!host || !host->card())
            return nullptr;
        for (QAbstractButton *button : host->card()->findChildren<QAbstractButton *>()) {
            if (button->text() == title)
                return button;
        }
        return nullptr;
    }

    // Closes every popup, modal dialog and window a click opened, leaving the main window.
    void closeWindows() const { window_fixture::closeWindowsBut(root.get()); }

private:
    bool m_up = false;

    void makeRoot()
    {
        RootView::Services services;
        services.context = [this] { return recording.store.get(); };
        services.makeWorkspace = [this](qreal topInset, QWidget *parent) -> QWidget * {
            RecordingWorkspaceView::Environment environment;
            environment.recorder = recorder.get();
            environment.coordinator = coordinator.get();
            environment.translationCenter = translationCenter.get();
            environment.account = account.get();
            environment.context = [this] { return recording.store.get(); };
            environment.topInset = topInset;
            environment.previewInput = [] { return std::make_unique<FakeAudioInput>(); };
            environment.availableDevices = [] { return QList<AudioInputDevice>{{QStringLiteral("usb-1"), QStringLiteral("USB Microphone")}}; };
            auto *pageRouter = new WorkspacePageRouter(*router);
            environment.router = pageRouter;
            auto *page = new RecordingWorkspaceView(std::move(environment), parent);
            pageRouter->setParent(page);
            return page;
        };
        if (todayPage) {
            services.makeTodayPage = [this](qreal topInset, QWidget *parent) -> QWidget * {
                TodayView::Sources sources;
                sources.context = recording.store.get();
                sources.router = router.get();
                sources.account = account.get();
                sources.openRecording = [this](const QUuid &id) { router->navigate(Route::detail(id)); };
                sources.openLibrary = [this] { router->navigate(Route::home()); };
                return new TodayView(std::move(sources), topInset, parent);
            };
        }
        root = std::make_unique<RootView>(*router, *recorderView, *coordinator, std::move(services));
        QObject::connect(recorder.get(), &RecordingController::phaseChanged, root.get(),
                         [this] { root->recordingActiveChanged(recorder->isActive()); });
        ControllerToolbarRecorder::Actions actions;
        actions.endRecording = [this] {
            confirmEndRecording(*recorder, coordinator.get(), recording.store.get(), [this] {
                router->setLibraryFilter(LibraryFilter::all());
                router->navigate(Route::home());
            });
        };
        // Resuming asks about another device's session of the account first, as the application does.
        actions.resumeHere = [this] {
            if (!liveRecorder)
                liveRecorder = std::make_shared<RecordingLiveRecorder>(*recorder, coordinator.get());
            confirmResumeHere(*liveRecorder);
        };
        auto *toolbarRecorder = new ControllerToolbarRecorder(*recorder, std::move(actions), root.get());
        row = new MacToolbarRow(root->metrics(), *router, *toolbarRecorder);
        ChatPanel::setDefaultServices({recording.store.get(), [this] { router->navigate(Route::settings()); }, {}});
        row->setChatControl(new AIChatToolbarControl);
        ChatPanelState &state = ChatPanelState::shared();
        const auto sync = [this, &state] { root->setChatPanel(state.isOpen(), state.width()); };
        QObject::connect(&state, &ChatPanelState::openChanged, root.get(), sync);
        QObject::connect(&state, &ChatPanelState::widthChanged, root.get(), sync);
        sync();
        root->setToolbarRow(row);
        root->resize(1240, 800);
        root->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(root.get())); }();
    }
};

} // namespace pelko::test
