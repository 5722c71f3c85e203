#include "app/pelko_app.h"
#include "app/notification_wiring.h"

#include "app/app_sidebar_router.h"
#include "app/app_upload_router.h"
#include "app/workspace_page_router.h"
#include "integrations/search/spotlight_index.h"
#include "integrations/quick_record_request.h"
#include "integrations/search/spotlight_sync.h"
#include "integrations/start_recording_intent.h"
#include "platform/search_index.h"
#include "core/snackbar_center.h"
#include "ui/account/account_sheet.h"
#include "ui/account/devices/mac_devices_sheet.h"
#include "ui/account/manage/account_manage_view.h"
#include "ui/account/sign_in_methods_section.h"
#include "ui/account/terms_update_sheet.h"
#include "ui/recording/end_recording_confirm.h"
#include "ui/live/live_host.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/upload/upload_view.h"

#include "account/account_store.h"
#include "account/browser_apple_auth.h"
#include "ai/review_generator.h"
#include "account/sign_in_prompt.h"
#include "account/terms_update_prompt.h"
#include "account/wipe/local_wipe_run.h"
#include "app/account_library.h"
#include "app/project_detail_wiring.h"
#include "app/review_router.h"
#include "app/app_delegate.h"
#include "app/controller_toolbar_recorder.h"
#include "app/deep_link_center.h"
#include "app/library_toolbar_binding.h"
#include "app/mac_toolbar_row.h"
#include "app/main_window.h"
#include "app/main_window_commands.h"
#include "app/sync_engine_hooks.h"
#include "app/update_check_dialogs.h"
#include "app/root_view.h"
#include "app/root_view_pages.h"
#include "app/scene_library_backend.h"
#include "app/show_main_window.h"
#include "app/whats_new_host.h"
#include "audio/live_speech_activity_detector.h"
#include "audio/offline_pack.h"
#include "audio/standard_live_engine_factory.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "events/events_reminder_sync.h"
#include "import/incoming_files.h"
#include "library/search_text_backfill.h"
#include "app/live_relay_wiring.h"
#include "app/weather_wiring.h"
#include "live/handoff/handoff_confirmations.h"
#include "live/notes/recording_notes_relay.h"
#include "live/relay/live_relay.h"
#include "live/notes/recording_notes_relay.h"
#include "live/wire/live_api.h"
#include "live/watcher/live_watcher.h"
#include "model/appearance_mode.h"
#include "model/meeting_project.h"
#include "model/project_status.h"
#include "model/transcription_engine.h"
#include "core/localized_text.h"
#include "library/library_store.h"
#include "model/meeting_summary.h"
#include "model/speech_language.h"
#include "model/transcript_segment.h"
#include "onboarding/launch_intro_state.h"
#include "onboarding/onboarding_state.h"
#include "notices/app_popup_center.h"
#include "notices/notice_api.h"
#include "notices/web_updater.h"
#include "notices/app_config.h"
#include "notices/whats_new_state.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "platform/network_policy.h"
#include "processing/minutes_markdown.h"
#include "processing/processing_coordinator.h"
#include "processing/review_translator.h"
#include "processing/translation_center.h"
#include "recording/recording_controller.h"
#include "recording/recording_store.h"
#include "review/practice_vault.h"
#include "review/review_store.h"
#include "sync/audio_hold.h"
#include "sync/pending_delete.h"
#include "sync/sync_engine.h"
#include "timetable/timetable_store.h"
#include "transcription/settings_migrations.h"
#include "ui/chat/ai_chat_toolbar_control.h"
#include "ui/chat/chat_panel.h"
#include "ui/notices/app_popup_host.h"
#include "ui/notices/update_prompt_host.h"
#include "onboarding/first_visit_tips.h"
#include "ui/timetable/timetable_category_offer.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/notes/notes_panel_content.h"
#include "ui/import/file_drop_zone.h"
#include "ui/inbox/feedback_view.h"
#include "ui/kit/accessible_folder_lists.h"
#include "ui/kit/accessible_popups.h"
#include "ui/kit/app_font.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/app_palette.h"
#include "ui/kit/app_icon_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/first_frame.h"
#include "ui/kit/first_paint_probe.h"
#include "ui/kit/island_frame.h"
#include "ui/kit/theme_store.h"
#include "ui/review/lecture_review_pane.h"
#include "ui/review/mac_review_page.h"
#include "ui/library/library_toolbar.h"
#include "ui/review/review_host.h"
#include "ui/review/review_set_view.h"
#include "ui/review/review_ui.h"
#include "ui/review/review_view_context.h"
#include "ui/onboarding/mac_launch_intro.h"
#include "ui/onboarding/onboarding_host.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/today/weather_store.h"
#include "ui/today/recent_opened.h"
#include "ui/today/today_view.h"
#include "ui/settings/settings_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QKeySequence>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <QLatin1StringView>
#include <QLoggingCategory>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcPelkoApp, "pelko.app")

namespace pelko {

namespace pelko_app_detail {

// How long the answer to a start-recording request from outside stays on screen.
constexpr double kStartRecordingToastSeconds = 4;

constexpr QLatin1StringView kLightDefaultAppliedKey{"ui.lightDefaultApplied"};

// Gives `action` its text now and again whenever the interface language changes.
void keepTranslated(QAction *action, const QString &zh, const QString &en)
{
    const auto retranslate = [action, zh, en] { action->setText(bilingualText(zh, en)); };
    retranslate();
    QObject::connect(&NotificationHub::shared(), &NotificationHub::posted, action, [retranslate](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            retranslate();
    });
}

// What the window shows until its content is made: the content's own backdrop, so the content appears over the
// same colour.
class ContentBackdrop : public QWidget
{
public:
    ContentBackdrop() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), islandBackdropColor().resolved(Appearance::currentColorScheme()));
    }
};

} // namespace pelko_app_detail

// What the router needs of the recorder, read from the scene's recording controller.
class PelkoApp::RecorderAdapter final : public AppRouter::Recorder, public AppDelegate::Recorder
{
public:
    explicit RecorderAdapter(RecordingController &controller) : m_controller(controller) {}
    bool isActive() const override { return m_controller.isActive(); }
    bool isIdle() const override { return m_controller.phase() == RecordingController::Phase::idle; }
    bool holdsProject() const override { return m_controller.project() != nullptr; }
    void reset() override { m_controller.reset(); }
    void pauseForQuit() override { m_controller.pauseForQuit(); }

private:
    RecordingController &m_controller;
};

PelkoApp::PelkoApp() = default;

AppDelegate &PelkoApp::delegate()
{
    if (!m_delegate) {
        AppDelegate::Services services;
        services.recorder = [this]() -> AppDelegate::Recorder * {
            return RecordingController::shared() ? m_recorderAdapter.get() : nullptr;
        };
        // Files and links from a later launch take the same way as a link opened in the window.
        services.openFile = [](const QString &path) { DeepLinkCenter::shared().receive(QUrl::fromLocalFile(path)); };
        services.openLink = [](const QUrl &link) { DeepLinkCenter::shared().receive(link); };
        services.openSearchResult = [](const QString &id) {
            DeepLinkCenter::shared().openSearchResult(QString::fromLatin1(SpotlightIndex::kActivityType),
                                                      {{QString::fromLatin1(SpotlightIndex::kActivityIdentifierKey), id}});
        };
        services.startRecording = [this] {
            StartRecordingIntent::Services intent;
            intent.recordingActive = [] {
                return RecordingController::shared() && RecordingController::shared()->isActive();
            };
            intent.onboardingPendingOrShowing = [] { return OnboardingState::shared().isPendingOrShowing(); };
            intent.yieldWhatsNew = [] { WhatsNewState::shared().yield(); };
            const QString answer = StartRecordingIntent::perform(intent);
            SnackbarCenter::shared().show(answer, {}, pelko_app_detail::kStartRecordingToastSeconds);
            return answer;
        };
        // With no window on screen the delegate's timer asks for a sync run now and then.
        services.markSyncDirty = [this] { sync().markDirtyNow(); };
        services.startBackgroundServices = [this] {
            const auto start = [this] {
                if (!m_liveRecorder)
                    m_liveRecorder = std::make_shared<RecordingLiveRecorder>(recorder(), &coordinator());
                startLiveRelay(LiveRelay::shared(), recorder(), m_liveRecorder, &router());
                startLiveWatcher(LiveWatcher::shared());
            };
            // They ask the server about the account's live sessions at once: once the window's pages have painted.
            if (QWidget *content = m_window ? m_window->centralWidget() : nullptr)
                afterFirstFrame(content, start);
            else
                start();
        };
        m_delegate = std::make_unique<AppDelegate>(std::move(services));
    }
    return *m_delegate;
}
PelkoApp::~PelkoApp()
{
    // The bin's purges and sweeps still on the thread pool read the hold records and post to the audio backup:
    // they end before the scene they report to goes.
    AudioHold::waitForBackgroundWork();
    // The links' services reach into this scene.
    DeepLinkCenter::shared().setServices({});
    delete m_window.data();
}

void PelkoApp::runStartUpSteps()
{
    // The steps set about a dozen keys on a fresh profile: one write of the file instead of one each.
    const Settings::WriteBatch batch(Settings::standard());
    OnboardingState::prepareAtLaunch();
    installNotificationHooks();
    AppLanguage::applyAtLaunch();
    migrateSettingsV1();
    applyDeepgramDefault();
    applySonioxDefault();
    SpeechLanguage::migrateStoredChoice();
    TranslationCenter::applyDefaultEngineOnce();
    Settings &settings = Settings::standard();
    if (!settings.boolValue(pelko_app_detail::kLightDefaultAppliedKey).value_or(false)) {
        settings.setString(AppearanceMode::kDefaultsKey, AppearanceMode(AppearanceMode::light).toRaw());
        settings.setBool(pelko_app_detail::kLightDefaultAppliedKey, true);
    }
}

ProcessingCoordinator &PelkoApp::coordinator()
{
    if (!m_coordinator) {
        m_coordinator = std::make_unique<ProcessingCoordinator>();
        m_coordinator->setTranslationCenter(&translationCenter());
        // A recording without a transcript is rebuilt from the part files the recorder left in its folder, and one
        // whose live lines a crash cut off gets the lines of that audio first.
        m_coordinator->setRunServices({&RecordingStore::folderPath, {}, &RecordingController::completeTranscript});
    }
    return *m_coordinator;
}

AppRouter &PelkoApp::router()
{
    if (!m_router) {
        m_router = std::make_unique<AppRouter>();
        m_router->setQuickRecordRequest([] { QuickRecordRequest::shared().setPending(true); });
    }
    return *m_router;
}

RecordingController &PelkoApp::recorder()
{
    if (!m_recorder) {
        RecordingController::Services services;
        services.isAppVisible = [] { return AppVisibility::shared().visible(); };
        services.speechDetector = std::make_shared<LiveSpeechActivityDetector>();
        services.makeCaptureSource = m_recorderParts.makeCaptureSource;
        services.engineFactory = m_recorderParts.engineFactory ? m_recorderParts.engineFactory
                                                               : std::make_shared<StandardLiveEngineFactory>();
        services.recordingDidStart = [](SpeechLanguage language) { OfflinePack::shared().recordingDidStart(language); };
        services.recordingPaused = [] { LiveRelay::shared().recordingPaused(); };
        LiveRelay::cancelProcessing = [processing = QPointer<ProcessingCoordinator>(&coordinator())](
                                          const MeetingProject &project) {
            if (processing)
                processing->cancel(project);
        };
        services.stoppedWithoutHandoff = [](const QUuid &recording) { LiveRelay::shared().endSessionFor(recording); };
        services.seeded = [](qint64 count) { LiveRelay::shared().seededCount = count; };
        services.takePendingHandoff = [](const QUuid &recording) -> std::optional<QString> {
            QHash<QUuid, QString> &pending = LiveRelay::shared().pendingHandoff;
            const auto found = pending.constFind(recording);
            if (found == pending.cend())
                return std::nullopt;
            return pending.take(recording);
        };
        m_recorder = std::make_unique<RecordingController>(std::move(services));
        OfflinePack::shared().setRecordingIsActive(
            [controller = QPointer<RecordingController>(m_recorder.get())] { return controller && controller->isActive(); });
        // Back on screen, the live text and the recording time catch up at once.
        QObject::connect(&AppVisibility::shared(), &AppVisibility::visibleChanged, m_recorder.get(),
                         [controller = m_recorder.get()](bool visible) {
                             if (visible)
                                 controller->appBecameVisible();
                         });
        m_recorderAdapter = std::make_unique<RecorderAdapter>(*m_recorder);
    }
    return *m_recorder;
}

TranslationCenter &PelkoApp::translationCenter()
{
    if (!m_translationCenter)
        m_translationCenter = std::make_unique<TranslationCenter>();
    return *m_translationCenter;
}

AccountLibrary &PelkoApp::library()
{
    if (!m_library) {
        m_libraryBackend = std::make_unique<SceneLibraryBackend>(recorder(), coordinator());
        m_library = std::make_unique<AccountLibrary>(account(), *m_libraryBackend);
        AccountLibrary *library = m_library.get();
        connect(library, &AccountLibrary::libraryChanged, this, [this] { rebuildContent(true); });
        connect(&recorder(), &RecordingController::phaseChanged, library, &AccountLibrary::workStateChanged);
        connect(&coordinator(), &ProcessingCoordinator::tasksChanged, library, &AccountLibrary::workStateChanged);
        // A new interface language rebuilds the content in that language, on the same library.
        connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
            if (name == QLatin1StringView(kLanguageChangedNotification))
                rebuildContent();
        });
    }
    return *m_library;
}

QStringList PelkoApp::workBeingSent()
{
    QStringList sending;
    if (LiveRelay::shared().endsUnderWay())
        sending.append(bilingualText(u"实时共享的结束"_s, u"the end of the live session"_s));
    ProcessingCoordinator *coordinator = ProcessingCoordinator::current();
    if (!coordinator || !m_library)
        return sending;
    for (const QUuid &id : coordinator->tasks()) {
        const MeetingProject *project = library().store().project(id);
        if (!project)
            continue;
        const QString status = project->statusRaw();
        const QString title = project->title();
        if (status == ProjectStatus(ProjectStatus::analyzing).toRaw())
            sending.append(bilingualText(u"「%1」的 AI 总结"_s.arg(title),
                                         LocalizedText(u"the AI summary of “%@”"_s, {title})));
        else if ((status == ProjectStatus(ProjectStatus::extracting).toRaw()
                  || status == ProjectStatus(ProjectStatus::transcribing).toRaw())
                 && project->transcriptionEngineRaw() == TranscriptionEngine(TranscriptionEngine::cloud).toRaw())
            sending.append(bilingualText(u"「%1」的音频"_s.arg(title),
                                         LocalizedText(u"the audio of “%@”"_s, {title})));
    }
    return sending;
}

AccountStore &PelkoApp::account()
{
    if (!m_account) {
        // The address is checked once here; a rejected override leaves the account signed out of any server.
        const auto base = apiBaseURL();
        if (!base)
            qCWarning(lcPelkoApp) << "the API address was refused; the account cannot reach the server";
        m_account = std::make_unique<AccountStore>(base.value_or(QUrl()));
        m_account->setEndingServices(AccountStore::EndingServices{
            .clearRelayToken = [] { LiveAPI::clearCachedToken(); },
            .isRecording = [this] { return recorder().isActive(); },
            .turnOffCloudTranscription =
                [this](const std::optional<QString> &notice) { recorder().turnOffCloudTranscription(notice); },
            .workBeingSent = [this] { return workBeingSent(); },
        });
        // A sign-in brings a recording that went to the device for want of an account back to the cloud.
        connect(m_account.get(), &AccountStore::userChanged, this, [this] {
            if (m_recorder && m_account->isSignedIn())
                m_recorder->turnOnCloudTranscription();
        });
        // The review store follows the account, so it is asked for only when a deletion needs it.
        m_account->setDeletionServices(AccountStore::DeletionServices{
            .reviewStore =
                [this] {
                    AccountStore::DeletionServices::ReviewSide side{review().userID(), {}};
                    for (const ReviewSet &set : review().sets())
                        side.setIDs.append(set.id);
                    return side;
                },
            .removeSetPractice = &PracticeVault::removeLegacy,
            .removeAccountPractice = &PracticeVault::removeAccountFiles,
            .pendingDeletes = &PendingDelete::ids,
            .wipe = std::make_shared<LocalWipe::RemovingRunner>(),
        });
        // Back from the browser sign-in; a Wayland compositor may keep the browser in front.
        BrowserAppleAuth::setBringToFront([] {
            if (QWidget *window = findMainWindow()) {
                window->raise();
                window->activateWindow();
            }
        });
    }
    return *m_account;
}

ReviewStore &PelkoApp::review()
{
    if (!m_review) {
        m_review = std::make_unique<ReviewStore>();
        m_review->setChangeNotice([this](const QStringList &itemIDs, Date at, bool scheduleRun, bool urgent) {
            sync().noteChanges(itemIDs, at, scheduleRun, urgent);
        });
        const auto follow = [this] {
            const std::optional<AccountUser> &user = account().user();
            m_review->loadInBackground(user ? std::optional(user->id) : std::nullopt);
        };
        connect(&account(), &AccountStore::userChanged, m_review.get(), follow);
        follow();
    }
    return *m_review;
}

ReviewTranslator &PelkoApp::reviewTranslator()
{
    if (!m_reviewTranslator)
        m_reviewTranslator = std::make_unique<ReviewTranslator>(review());
    return *m_reviewTranslator;
}

SyncEngine &PelkoApp::sync()
{
    if (!m_sync) {
        m_sync = std::make_unique<SyncEngine>();
        SyncEngine::setShared(m_sync.get());
        // The share links and the cloud audio keep the engine's own defaults.
        SyncEngine::Services services = m_sync->services();
        services.retryPractice = [this] { review().retryPractice(); };
        m_sync->setServices(std::move(services));
        installSyncEngineHooks(*m_sync, ThemeStore::shared());
        // A theme choice is synced to the user's other devices.
        ThemeStore::shared().setChangeNotice([this](const QStringList &itemKeys, Date at, bool scheduleRun, bool urgent) {
            sync().noteChanges(itemKeys, at, scheduleRun, urgent);
        });
    }
    return *m_sync;
}

ReviewGenerator &PelkoApp::reviewGenerator()
{
    if (!m_reviewGenerator) {
        const auto minutes = [](const MeetingProject &project, const MeetingSummary &summary) {
            return minutesMarkdown(project, summary, {});
        };
        m_reviewGenerator = std::make_unique<ReviewGenerator>(Settings::standard(), review(), minutes);
    }
    return *m_reviewGenerator;
}

ReviewUI &PelkoApp::reviewUI()
{
    if (!m_reviewUI)
        m_reviewUI = std::make_unique<ReviewUI>(Clock::shared(), ReviewRouter::sharedLookup());
    return *m_reviewUI;
}

bool PelkoApp::termsSheetShown()
{
    return TermsUpdatePrompt::shared().needed() && !WhatsNewState::shared().isShowing.value()
           && !WhatsNewState::shared().checking.value() && account().isSignedIn() && !recorder().isActive()
           && coordinator().tasks().isEmpty() && !SignInPrompt::shared().shown();
}

MainWindow *PelkoApp::openMainWindow(ContentTiming timing)
{
    // What the menus and the launch's requests work with; the other stores come with the content.
    coordinator();
    router();
    recorder();
    if (timing == ContentTiming::withWindow)
        makeContentStores();
    FirstPaintProbe::mark("stores");
    // Theme choices take the icon along from the first one on.
    AppIconStore::shared();
    // A screen reader finds the window's open menus under the application, beside the window.
    exposePopupWindows();
    // And the file dialog's list of files by the files of the folder it shows.
    exposeFolderListItems();

    installDeepLinks();
    auto *window = new MainWindow;
    window->setObjectName(QString::fromLatin1(kMainWindowName));
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_window = window;
    FirstPaintProbe::mark("deep links");
    applyWindowLook(window);
    if (timing == ContentTiming::withWindow) {
        fillWindow(window);
    } else {
        window->setCentralWidget(new pelko_app_detail::ContentBackdrop);
        QPointer<MainWindow> opened(window);
        afterFirstFrame(window, [this, opened] {
            if (opened)
                fillWindow(opened);
        });
    }
    installMenus(window);
    FirstPaintProbe::mark("menus");
    rememberWindowOpener(openWindowAction());
    // The stores the pages read, the library among them, draw nothing: made here, they take the time the window's
    // first layout would spend waiting for the font database, which start-up threads are still filling. Only when
    // the session is already known, so that nothing here can wait for the user to unlock the key storage; a read
    // ahead of it still under way is waited for only while the fonts are still being read, as long as the first
    // layout would wait anyway.
    if (timing == ContentTiming::afterFirstFrame
        && KeychainStore::answersAtOnce(KeychainStore::Key::accountSession, [] { return fontsBeingPrepared(); })) {
        makeContentStores();
        // The sidebar's numbers are counted on the pool meanwhile.
        AppSidebar::countAhead(library().store());
        // The pages read the whole library; read on the pool, it does not hold up their first frames.
        library().store().readProjectsAhead();
        FirstPaintProbe::mark("content stores");
    }
    window->show();
    return window;
}

void PelkoApp::makeContentStores()
{
    // The stores exist from the first content on, in the order the content reads them (the session in the key
    // storage among them).
    coordinator();
    router();
    recorder();
    translationCenter();
    sync();
    account();
    review();
    library();
}

void PelkoApp::fillWindow(MainWindow *window)
{
    if (QWidget *backdrop = window->takeCentralWidget())
        backdrop->deleteLater();
    makeContentStores();
    library().store().readProjectsAhead();
    RootView *root = makeRootView();
    window->setCentralWidget(root);
    FirstPaintProbe::watchContent(root);
    FirstPaintProbe::mark("root view");
    attachWindowWork(window);
    FirstPaintProbe::mark("window work");
}

void PelkoApp::resumeRecordingHere()
{
    if (!m_liveRecorder)
        m_liveRecorder = std::make_shared<RecordingLiveRecorder>(recorder(), &coordinator());
    confirmResumeHere(*m_liveRecorder);
}

void PelkoApp::installDeepLinks()
{
    DeepLinkCenter::Services services;
    services.recorder = [this]() -> AppRouter::Recorder * {
        return RecordingController::shared() ? m_recorderAdapter.get() : nullptr;
    };
    services.receiveFile = [](const QString &path) { IncomingFiles::shared().receive(QUrl::fromLocalFile(path)); };
    DeepLinkCenter::shared().setServices(std::move(services));
    // The server's notices sit below the app and open their deep links through the centre.
    setPopupDeepLinkOpener([](DeepLinkKind kind) { DeepLinkCenter::shared().handle(kind); });
    connect(&IncomingFiles::shared(), &IncomingFiles::calendarFilesChanged, &DeepLinkCenter::shared(),
            &DeepLinkCenter::calendarFilesChanged, Qt::UniqueConnection);
}

RootView *PelkoApp::makeRootView()
{
    // The old content's host, on its way out, is not the one the new pages ask.
    m_reviewHost = nullptr;
    m_reviewTitlesWanted = false;
    RootView::Services services;
    services.context = [this] { return &library().store(); };
    services.repair.recoverInterruptedRecordings = &RecordingController::recoverInterruptedRecordings;
    services.repair.runningTasks = [this] { return coordinator().tasks(); };
    services.repair.wasStartedHere = &ProcessingCoordinator::wasStartedHere;
    services.discardIncomingCopy = &IncomingFiles::discardCopy;
    services.makeFeedbackPage = [this](std::function<void()> onClose) -> SheetPage * {
        return new FeedbackView(&account(), std::move(onClose));
    };
    services.makeWorkspace = [this](qreal topInset, QWidget *parent) -> QWidget * {
        RecordingWorkspaceView::Environment environment;
        environment.recorder = &recorder();
        environment.coordinator = &coordinator();
        environment.translationCenter = &translationCenter();
        environment.account = &account();
        environment.context = [this] { return &library().store(); };
        environment.topInset = topInset;
        auto *pageRouter = new WorkspacePageRouter(router());
        environment.router = pageRouter;
        auto *page = new RecordingWorkspaceView(std::move(environment), parent);
        pageRouter->setParent(page);
        return page;
    };
    services.makeUploadPage = [this](qreal topInset, QWidget *parent) -> QWidget * {
        UploadView::Environment environment;
        environment.coordinator = &coordinator();
        environment.context = [this] { return &library().store(); };
        environment.account = &account();
        environment.topInset = topInset;
        auto *pageRouter = new AppUploadRouter(router());
        environment.router = pageRouter;
        auto *page = new UploadView(std::move(environment), parent);
        pageRouter->setParent(page);
        return page;
    };
    services.makeTodayPage = [this](qreal topInset, QWidget *parent) -> QWidget * {
        startWeather(QCoreApplication::instance());
        TodayView::Sources sources;
        sources.context = &library().store();
        sources.router = &router();
        sources.account = &account();
        sources.review = &review();
        sources.openRecording = [this](const QUuid &id) { router().navigate(Route::detail(id)); };
        sources.openLibrary = [this] { router().navigate(Route::home()); };
        sources.showEvents = [this] { router().navigate(Route::events()); };
        sources.setPageQuery = [this](const QString &query) { router().setPageQuery(query); };
        auto *page = new TodayView(std::move(sources), topInset, parent);
        page->setSearchQuery(router().searchQuery());
        QObject::connect(&router(), &AppRouter::searchQueryChanged, page,
                         [this, page] { page->setSearchQuery(router().searchQuery()); });
        return page;
    };
    services.touchRecentOpened = [](const QUuid &id) { RecentOpened::shared().touch(id); };
    services.makeSidebar = [this](QWidget *parent) -> QWidget * {
        return makeAppSidebar(router(), library().store(), recorder(), coordinator(), account(),
                              [this] { delegate().requestQuit(); }, m_processStarter,
                              [this] { resumeRecordingHere(); }, parent);
    };
    services.makeSettingsPage = [this](qreal topInset, QWidget *parent) -> QWidget * {
        SettingsEnvironment environment;
        environment.account = &account();
        environment.coordinator = &coordinator();
        environment.recorder = &recorder();
        environment.context = [this] { return &library().store(); };
        return new SettingsView(std::move(environment), topInset, parent);
    };
    services.makeReviewPage = [this](const Route &route, qreal topInset, QWidget *parent) -> QWidget * {
        reviewTitlesNeeded();
        const ReviewViewContext context = reviewContext();
        // Both review pages start their content under the toolbar as top padding.
        auto *page = new QWidget(parent);
        page->setObjectName(pageViewName(route.kind()));
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, int(std::lround(topInset)), 0, 0);
        if (route.kind() == Route::Kind::reviewSet && route.id()) {
            const QUuid setID = *route.id();
            layout->addWidget(new ReviewSetView(context, setID, reviewUI().isQuizRequested(setID),
                                                [this] { router().goBack(); }, page));
        } else {
            layout->addWidget(new MacReviewPage(context, page));
        }
        return page;
    };
    services.makeTermsSheet = [this](QWidget *parent) -> QDialog * { return new TermsUpdateSheet(account(), parent); };
    services.termsSheetDue = [this] { return termsSheetShown(); };
    AccountSheet::PageMakers sheetPages;
    sheetPages.feedback = [this](std::function<void()> onClose) -> QWidget * {
        return new FeedbackView(&account(), std::move(onClose));
    };
    sheetPages.manage = [this](std::function<void()> onClose) -> QWidget * {
        auto *page = new AccountManageView(account(), std::move(onClose));
        if (const std::optional<AccountUser> &user = account().user())
            page->setSignInMethodsSection(new SignInMethodsSection(&account(), *user));
        QObject::connect(page, &AccountManageView::devicesRequested, page,
                         [this, page] { presentMacDevicesSheet(&account(), page->window()); });
        return page;
    };
    AccountSheet::setPageMakers(std::move(sheetPages));
    services.makeAccountSheet = [this](std::function<void()> onClose, QWidget *parent) -> QDialog * {
        return new AccountSheet(account(), AccountSheetPage::account, std::move(onClose), parent);
    };
    services.signedInUserID = [this] {
        const std::optional<AccountUser> &user = account().user();
        return user ? std::optional(user->id) : std::nullopt;
    };
    services.lookAccountStep = [](const std::optional<QString> &userID) {
        AppIconStore::shared().runAccountStep(userID);
    };
    // The reminders, the calendar copies and the scan follow the events whichever page is shown. They start once
    // the content has painted: they read every recording and the calendar stores, and nothing of them shows.
    services.contentAppeared = [context = &library().store()](QWidget *content) {
        // The reminders read the library's recordings as they are made: while the library is read ahead on the
        // pool, reading it here too would hold the first click up.
        const auto appear = [context, content] { (new EventsReminderSync({.context = context}, content))->appear(); };
        context->afterProjectsReadAhead(content, appear);
    };
    services.launchIntroPlaying = [] { return MacLaunchIntroState::shared().playing(); };
    auto *root = new RootView(router(), *m_recorderAdapter, coordinator(), std::move(services));
    attachReviewHost(*root);
    FirstVisitTips::shared().setWhatsNewBusy(
        [] { return WhatsNewState::shared().isShowing.value() || WhatsNewState::shared().checking.value(); });
    // A bubble already up when the flow comes would stand over its title.
    connect(&WhatsNewState::shared().isShowing, &ObservableFlag::changed, root, [] {
        if (!WhatsNewState::shared().isShowing.value())
            return;
        if (const std::optional<FirstVisitTipID> shown = FirstVisitTips::shared().showing())
            FirstVisitTips::shared().close(*shown);
    });
    // The end of the onboarding hands over to the what's-new check and the weather, which sit above it.
    OnboardingState::Handover handover;
    handover.appVersion = [] { return appVersion(); };
    handover.checkForNewVersion = [] { WhatsNewState::shared().checkForNewVersion(); };
    handover.refreshWeather = [] {
        if (WeatherStore *store = WeatherStore::shared())
            store->refreshIfNeeded();
    };
    OnboardingState::shared().setHandover(std::move(handover));
    UpdatePromptHost::Services updatePrompt;
    updatePrompt.recorder = &recorder();
    updatePrompt.coordinator = &coordinator();
    new UpdatePromptHost(std::move(updatePrompt), root);
    new WhatsNewHost({.recorder = &recorder(), .coordinator = &coordinator(), .account = &account()}, root);
    // The popup centre sits below the timetable views; whether their course-folder offer shows is handed in.
    AppPopupCenter::shared().setOfferShowing([] { return TimetableCategoryOffer::shared().isShowing(); });
    new AppPopupHost(AppPopupCenter::shared(), root);
    // Following the user's other devices: the relays and the watcher start with the content, the watcher follows
    // activation and the signed-in user, and the live viewer shows while a session is presented.
    new LiveHost(root, account(),
                 {.startRelay = [] { LiveRelay::shared().start(); },
                  .startNotesRelay = [] { RecordingNotesRelay::shared().start(); },
                  .library = [this] { return &library().store(); }});
    connect(&account(), &AccountStore::userChanged, root, &RootView::updateTermsSheet);
    connect(&account(), &AccountStore::userChanged, root, &RootView::signedInUserChanged);
    installDetailOnScreenCheck();
    connect(&IncomingFiles::shared(), &IncomingFiles::mediaFileChanged, root,
            [root] { root->openedMediaFile(IncomingFiles::shared().mediaFile()); });
    IncomingFiles::shared().setMediaGate([root = QPointer<RootView>(root)] { return !root || root->takesIncomingMedia(); });
    // Files dropped anywhere on the window go to the same inbox.
    new FileDropZone(root, IncomingFiles::shared());
    connect(&recorder(), &RecordingController::phaseChanged, root,
            [this, root] { root->recordingActiveChanged(recorder().isActive()); });
    // The toolbar pauses the recorder itself; resuming here and ending go through the flows below.
    ControllerToolbarRecorder::Actions actions;
    actions.endRecording = [this] {
        confirmEndRecording(recorder(), &coordinator(), &library().store(), [this] {
            router().setLibraryFilter(LibraryFilter::all());
            router().navigate(Route::home());
        });
    };
    // Resuming here first asks about another device's session of the account.
    actions.resumeHere = [this] { resumeRecordingHere(); };
    auto *toolbarRecorder = new ControllerToolbarRecorder(recorder(), std::move(actions), root);
    connect(&QuickRecordRequest::shared(), &QuickRecordRequest::pendingChanged, root, &RootView::quickRecordRequested);
    // The desktop's search follows the open library and the signed-in user.
    SpotlightSync::Services searchSync;
    searchSync.userID = [this] {
        const std::optional<AccountUser> &user = account().user();
        return user ? std::optional(user->id) : std::nullopt;
    };
    searchSync.store = [this] { return &library().store(); };
    searchSync.index = std::make_shared<SqliteSearchIndex>();
    auto *spotlight = new SpotlightSync(std::move(searchSync), root);
    connect(&account(), &AccountStore::userChanged, spotlight, &SpotlightSync::userChanged);
    connect(&library(), &AccountLibrary::libraryChanged, spotlight, &SpotlightSync::userChanged);
    // Its bookkeeping is written to the settings file (synced to disk) at once: after the pages have painted. So are
    // the search texts that the start-up sweep found missing (a search made before finishes them first), and the
    // found events' dedupe, which reads the whole library.
    afterFirstFrame(root, [this, spotlight = QPointer<SpotlightSync>(spotlight)] {
        if (spotlight) {
            // It reads every recording: while the library is read ahead on the pool, once that read is back.
            LibraryStore &store = library().store();
            store.afterProjectsReadAhead(spotlight.data(), [spotlight] {
                if (spotlight)
                    spotlight->start();
            });
        }
        SearchTextBackfill::start(library().store());
        m_libraryBackend->contentPainted();
    });
    auto *row = new MacToolbarRow(root->metrics(), router(), *toolbarRecorder);
    auto *libraryTitle = new ToolbarLibraryTitle;
    row->setLibraryTitle(libraryTitle);
    (new LibraryToolbarBinding(router(), library().store(), libraryTitle))->bindTitle(libraryTitle);
    wireChatPanel(*root, *row);
    root->setToolbarRow(row);
    // The onboarding covers everything the content holds; the launch card, outermost, covers the onboarding.
    OnboardingHost::attach(root, account());
    MacLaunchIntro::attach(root, QCoreApplication::arguments());
    return root;
}

ReviewViewContext PelkoApp::reviewContext()
{
    return ReviewViewContext{&review(), &reviewGenerator(), &reviewUI(), &library().store(), &reviewTranslator()};
}

void PelkoApp::attachReviewHost(RootView &root)
{
    const auto context = [this] { return reviewContext(); };
    // The titles wait for the content's first frame unless the page the root view made already shows them.
    const bool titlesWanted = std::exchange(m_reviewTitlesWanted, false);
    auto *host = new ReviewHost(&root, ReviewHost::Services{&account(), context, !titlesWanted});
    m_reviewHost = host;
    connect(&library(), &AccountLibrary::libraryChanged, host, &ReviewHost::libraryChanged);
    setDetailReviewPaneMaker([this, context](MeetingProject &project) -> QWidget * {
        reviewTitlesNeeded();
        return new LectureReviewPane(context(), project);
    });
}

void PelkoApp::reviewTitlesNeeded()
{
    if (m_reviewHost)
        m_reviewHost->titlesNeeded();
    else
        m_reviewTitlesWanted = true;
}

void PelkoApp::wireChatPanel(RootView &root, MacToolbarRow &row)
{
    ChatPanel::setDefaultServices({&library().store(), [this] { router().navigate(Route::settings()); },
                                   [this](MeetingProject &project) -> QWidget * {
                                       return new NotesPanelContent(project, library().store(), ChatPanelState::shared(),
                                                                    &RecordingNotesRelay::shared());
                                   }});
    row.setChatControl(new AIChatToolbarControl);
    ChatPanelState &state = ChatPanelState::shared();
    connect(&row, &MacToolbarRow::toolbarMaxWidthChanged, &state, &ChatPanelState::setToolbarMaxWidth);
    const auto sync = [&root, &state] { root.setChatPanel(state.isOpen(), state.width()); };
    connect(&state, &ChatPanelState::openChanged, &root, sync);
    connect(&state, &ChatPanelState::widthChanged, &root, sync);
    sync();
}

void PelkoApp::rebuildContent(bool newLibrary)
{
    // The old content may be the one asking (a sign-out from its own sheet): it goes once that call returned.
    QWidget *old = m_window ? m_window->takeCentralWidget() : nullptr;
    if (old) {
        old->hide();
        old->deleteLater();
    }
    if (newLibrary)
        leaveOldLibraryPages(old);
    if (!m_window)
        return;
    RootView *root = makeRootView();
    m_window->setCentralWidget(root);
    // What had the keyboard in the window went with the old content (the onboarding's code field, the page under
    // the account sheet); the new page takes it, in the window also while a sheet is still in front of it.
    root->focusPage();
}

void PelkoApp::leaveOldLibraryPages(QWidget *oldContent)
{
    // The old content, on its way out, builds no page for the route changes below.
    if (oldContent) {
        disconnect(&router(), nullptr, oldContent, nullptr);
        for (QObject *part : oldContent->findChildren<QObject *>())
            disconnect(&router(), nullptr, part, nullptr);
    }
    // A finished recording stays on the workspace until it is let go; it is the old library's. A recording under
    // way is never let go here.
    RecordingController &recorder = this->recorder();
    const bool finishedShown = router().currentRoute() == Route::workspace() && !recorder.isActive()
                               && recorder.project();
    if (!recorder.isActive())
        recorder.reset();
    router().leaveLibraryPages(finishedShown);
}

std::function<void()> PelkoApp::openWindowAction()
{
    return [this] { openMainWindow(); };
}

void PelkoApp::installMenus(MainWindow *window)
{
    auto *commands = new MainWindowCommands(router(), *m_recorderAdapter, openWindowAction(), window);
    commands->install(window->menuBar());
    installQuitCommand(window);
    // The self-updater's check sits with Help, where a Linux desktop keeps what a Mac puts in its app menu.
    QMenu *help = window->menuBar()->findChild<QMenu *>(QStringLiteral("helpMenu"));
    if (!help)
        return;
    help->addSeparator();
    QAction *checkForUpdates = help->addAction(QString());
    checkForUpdates->setObjectName(QStringLiteral("checkForUpdates"));
    connect(checkForUpdates, &QAction::triggered, window, [] { runDetached(checkForUpdatesNow()); });
    pelko_app_detail::keepTranslated(checkForUpdates, u"检查更新…"_s, u"Check for Updates…"_s);
}

void PelkoApp::installQuitCommand(MainWindow *window)
{
    // Where a Mac has Quit in its application menu, a Linux application has it last in File; it goes through the
    // same guard as every other way of quitting.
    QMenu *file = window->menuBar()->findChild<QMenu *>(QStringLiteral("fileMenu"));
    if (!file)
        return;
    file->addSeparator();
    QAction *quit = file->addAction(QString());
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, window, [this] { delegate().requestQuit(); });
    pelko_app_detail::keepTranslated(quit, u"退出 Pelko"_s, u"Quit Pelko"_s);
}

void PelkoApp::attachWindowWork(MainWindow *window)
{
    // The work that starts when the content appears. The account's refresh goes out once the pages have painted:
    // its request and reply are no part of what the user waits for.
    afterFirstFrame(window->centralWidget(), [this] { runDetached(account().refreshUser()); });
    const Settings &settings = Settings::standard();
    const auto pending = settings.stringValue(QString::fromLatin1(kOfflinePendingLanguageKey));
    if (settings.boolValue(QString::fromLatin1(kOfflineEnabledKey)).value_or(false) && pending
        && SpeechLanguage::fromRaw(*pending))
        OfflinePack::shared().resumePendingDownload();
    connectUpdateCheckDialogs(WebUpdater::shared(), window);
    WebUpdater::shared().start();

    // Back in front: the account is refreshed unless a recording runs, and the library catches up.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, window, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            return;
        if (!recorder().isActive())
            runDetached(account().refreshUser());
        library().applicationBecameActive();
        TimetableStore::shared().applicationBecameActive();
    });
    library().start();
    connect(&NotificationHub::shared(), &NotificationHub::posted, window,
            [this](const QString &name, const QVariantMap &userInfo) {
                if (name == QLatin1StringView(kSessionReplacedNotification)) {
                    const QVariant token = userInfo.value(QStringLiteral("token"));
                    account().handleSessionReplaced(token.typeId() == QMetaType::QString
                                                        ? std::optional(token.toString())
                                                        : std::nullopt);
                } else if (name == QLatin1StringView(kAccountCheckNotification)) {
                    runDetached(account().refreshUser());
                }
            });
    // A successful sign-in closes the sign-in sheet.
    connect(&account(), &AccountStore::userChanged, window, [this] {
        if (account().isSignedIn())
            SignInPrompt::shared().setShown(false);
    });
}

void PelkoApp::applyWindowLook(MainWindow *window)
{
    // The look: applied at once and again on the next turn (windows made meanwhile pick it up), then animated
    // whenever the user changes it; the accent follows the colour theme.
    applyAppearanceMode(AppearanceMode::stored(), false);
    QMetaObject::invokeMethod(window, [] { applyAppearanceMode(AppearanceMode::stored(), false); },
                              Qt::QueuedConnection);
    connect(&Settings::standard(), &Settings::valueChanged, window, [](const QString &key) {
        if (key == AppearanceMode::kDefaultsKey)
            applyAppearanceMode(AppearanceMode::stored(), true);
    });
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, window,
            [] { applyAppearanceMode(AppearanceMode::stored(), false); });
}

} // namespace pelko
