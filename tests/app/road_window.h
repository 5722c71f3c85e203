#pragma once
// The application's own main window for a road test, started as the program starts it: the start-up steps, then
// PelkoApp and its main window, in fresh folders and settings, on the manual clock, against the fake server as the
// maker's server (its gateway writes a small summary and answers the program's own filing question), with an
// account signed in from key storage. The microphone and the live engines are handed to the application the way it
// takes them at start-up: a fake audio input the test feeds and a scripted engine factory. Everything else, the
// toolbar's recording actions among it, is the application's own wiring. Clicks go to the window as real mouse
// presses and releases.
#include "app/main_window.h"
#include "app/account_library.h"
#include "app/mac_toolbar_row.h"
#include "app/pelko_app.h"
#include "app/recording_toolbar_buttons.h"
#include "app/root_view.h"
#include "app/toolbar_actions.h"
#include "account/account_store.h"
#include "account/avatars/avatar_store.h"
#include "account/recording_consent_gate.h"
#include "audio/live_transcriber.h"
#include "core/app_language.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "export/library/data_export_center.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/transcript_segment.h"
#include "notices/whats_new_state.h"
#include "onboarding/first_visit_tips.h"
#include "onboarding/onboarding_state.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "recording/recording_controller.h"
#include "support/animation_stepper.h"
#include "support/fake_audio_input.h"
#include "support/fake_server.h"
#include "support/gateway_replies.h"
#include "support/hang_limit.h"
#include "support/scripted_engine.h"
#include "support/test_environment.h"
#include "timetable/timetable_store.h"
#include "ui/chat/ai_chat_toolbar_control.h"
#include "ui/chat/chat_panel.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/detail/project_detail_view.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/recording_card.h"
#include "ui/kit/styled_button.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/sidebar/support/sidebar_row_button.h"
#include "window_fixture_steps.h"
#include "window_roads.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <memory>

namespace pelko::test {

class RoadWindow
{
public:
    static inline const QString kUserID = QStringLiteral("U1");
    static inline const QString kOverview = window_fixture::kOverview;
    static inline const QString kSummaryJobsPath = window_fixture::kSummaryJobsPath;
    static inline const QString kSummaryCompletionsPath = window_fixture::kSummaryCompletionsPath;

    // The data folder the application keeps its libraries in, when set before setUp(); a fresh one otherwise.
    QByteArray dataFolder;
    // Run once the server is up and before the application starts, when set before setUp(): the routes a launch
    // must find already there (a sync service, live sessions) go in here.
    std::function<void()> beforeLaunch;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<ScriptedEngineFactory> factory;
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<PelkoApp> app;
    // The microphone of the recording's sink made last.
    FakeAudioInput *source = nullptr;

    RoadWindow() = default;
    RoadWindow(const RoadWindow &) = delete;
    RoadWindow &operator=(const RoadWindow &) = delete;
    // A test that stopped at a failed check still leaves the process as it found it.
    ~RoadWindow()
    {
        if (m_up)
            tearDown();
    }

    // The gateway writes the summary on `summaryPath`; every other route of the server answers 404. Fails the test
    // (QVERIFY) when the window does not come up; check QTest::currentTestFailed() after.
    void setUp(const QString &summaryPath = kSummaryJobsPath)
    {
        m_up = true;
        TestEnvironment::instance().freshFolders(QStringLiteral("road"));
        if (!dataFolder.isEmpty())
            qputenv("XDG_DATA_HOME", dataFolder);
        // The application's folder is looked up once and kept; the libraries are opened once and kept.
        resetAppSupportFolderForTesting();
        LibraryContainer::resetForTesting();
        // Photos are kept in memory for the process: a window starts with its fresh folder's, none, whatever an
        // earlier window picked or removed.
        AvatarStore::shared().resetForTesting();
        Settings::setStandard(std::make_shared<Settings>());
        clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        AppLanguage::setSystemLanguagesForTesting(QStringList{QStringLiteral("en-US")});
        AppLanguage::resetForTesting();
        // The timetable is shared: a window starts with what its fresh settings hold, whatever an earlier one saved.
        TimetableStore::shared().load(TimetableStore::shared().userID());
        window_fixture::markEveryTipSeen();

        server = std::make_unique<FakeServer>();
        QVERIFY(server->start());
        qputenv(kAPIBaseURLVariable, server->baseUrl().toString().toUtf8());
        const QJsonObject user{{QStringLiteral("id"), kUserID}, {QStringLiteral("providers"), QJsonArray{}}};
        // The account's refreshes find it as it is, so it stays signed in whatever the clock does.
        server->route("GET", QStringLiteral("/v1/me"), FakeResponse::json(200, user));
        window_fixture::routeSummary(*server, summaryPath);
        KeychainStore::clearCacheForTesting();
        const QJsonObject session{{QStringLiteral("session_token"), QStringLiteral("tok-1")}, {QStringLiteral("user"), user}};
        QVERIFY(KeychainStore::save(QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)),
                                    KeychainStore::Key::accountSession));
        RecordingConsentGate::recordRecordingConsent();
        if (beforeLaunch)
            beforeLaunch();

        PelkoApp::runStartUpSteps();
        OnboardingState::shared().setShowing(false);
        WhatsNewState::shared().isShowing.set(false);
        factory = std::make_shared<ScriptedEngineFactory>();
        app = std::make_unique<PelkoApp>();
        app->setRecorderPartsForTesting({[this] {
                                             auto made = std::make_unique<FakeAudioInput>();
                                             source = made.get();
                                             return made;
                                         },
                                         factory});
        MainWindow *main = app->openMainWindow();
        QVERIFY(main);
        main->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QApplication::setActiveWindow(main);
        QVERIFY(root() && row());
        QTRY_VERIFY_WITH_TIMEOUT(app->account().isSignedIn(), kHangLimitMs);
    }

    void tearDown()
    {
        m_up = false;
        window_fixture::dismissSharedNotices();
        if (app) {
            closeOtherWindows();
            if (MainWindow *main = window())
                main->close();
            ChatPanelState::shared().setOpen(false);
            // The panel's page is shared state too; every window starts on the chat page.
            ChatPanelState::shared().switchMode(ChatPanelState::Mode::chat);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        ChatPanel::setDefaultServices({});
        source = nullptr;
        factory.reset();
        LibraryContainer::resetForTesting();
        KeychainStore::remove(KeychainStore::Key::accountSession);
        KeychainStore::clearCacheForTesting();
        qunsetenv(kAPIBaseURLVariable);
        server.reset();
        AppLanguage::resetForTesting();
        FirstVisitTips::shared().resetForTesting();
        Clock::setShared(nullptr);
        clock.reset();
    }

    MainWindow *window() const { return app ? app->mainWindow() : nullptr; }
    // The window's content now (it is built anew when the library or the language changes).
    RootView *root() const
    {
        MainWindow *main = window();
        return main ? qobject_cast<RootView *>(main->centralWidget()) : nullptr;
    }
    MacToolbarRow *row() const
    {
        RootView *content = root();
        return content ? qobject_cast<MacToolbarRow *>(content->toolbarRow()) : nullptr;
    }
    QWidget *page() const
    {
        RootView *content = root();
        return content ? content->page() : nullptr;
    }
    AppRouter &router() const { return app->router(); }
    RecordingController &recorder() const { return app->recorder(); }
    LibraryStore &store() const { return app->library().store(); }

    // A recording in the library whose run has completed, with its transcript and summary.
    MeetingProject *summarizedProject()
    {
        auto made = std::make_unique<MeetingProject>(QStringLiteral("Lecture"), SourceKind::recording);
        window_fixture::makeSummarized(*made);
        MeetingProject *project = store().insert(std::move(made));
        [&] { QVERIFY(store().save()); }();
        return project;
    }

    // Audio from the microphone in whole blocks of the sink; the source must be running.
    void speak(qint64 frames)
    {
        QVERIFY(source && source->isRunning());
        source->deliver(FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, frames, 440.0, 0.3));
    }
    // Text from the recorder's live engine, as the engine would send it.
    void say(const QString &text, std::optional<double> start = {}, std::optional<double> end = {})
    {
        QVERIFY(recorder().transcriber());
        recorder().transcriber()->onFinal(text, start, end, std::nullopt);
        QCoreApplication::processEvents();
    }
    // The manual clock on by `seconds`, then one turn of the event loop.
    void advance(double seconds)
    {
        clock->advance(std::chrono::milliseconds(qRound64(seconds * 1000.0)));
        QCoreApplication::processEvents();
    }

    // Turns of the event loop, with the manual clock moved on by `seconds` in small steps; what was left for
    // deletion on the next turn goes.
    void settle(double seconds = 0.5) { window_fixture::settle(*clock, seconds); }

    // Runs the clock and the event loop until `done`, or gives up after `seconds` of clock time.
    template<typename Done>
    bool runUntil(Done done, double seconds = 600)
    {
        return window_fixture::runUntil(*clock, std::move(done), seconds);
    }

    // A press and a release in the middle of `button`, as the window system delivers them.
    static void click(QAbstractButton *button) { window_fixture::click(button); }

    // Closes every popup, modal dialog and window a click opened, leaving the main window.
    void closeOtherWindows() const { window_fixture::closeWindowsBut(window()); }

    // A press and a release in the middle of `widget` as the window system delivers them: to what lies under the
    // pointer there (a card's title, say), from which a press nobody takes goes up to its parents.
    static void clickWidget(QWidget *widget)
    {
        QWidget *top = widget->window();
        const QPoint inTop = widget->mapTo(top, widget->rect().center());
        QWidget *under = top->childAt(inTop);
        if (!under)
            under = top;
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(top, inTop));
    }

    // A key pressed in the main window, brought to the front first: it goes to the widget with the focus, or to the
    // window, and a shortcut of the window's menus takes it first.
    void pressInWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        MainWindow *main = window();
        main->activateWindow();
        QApplication::setActiveWindow(main);
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused && focused->window() == main ? focused : static_cast<QWidget *>(main), key, modifiers);
    }

    // The sidebar of the window's content now.
    AppSidebar *sidebar() const { return root() ? root()->findChild<AppSidebar *>() : nullptr; }

    // The sidebar's All Recordings, then the recording's card in the library: the recording's page once it shows,
    // or none (the test has failed).
    ProjectDetailView *openFromLibrary(const MeetingProject &project)
    {
        ProjectDetailView *shown = nullptr;
        [&] {
            // The content is made anew on a change of language or library: the sidebar shown now.
            QVERIFY(runUntil([this] { return sidebar() && sidebar()->libraryRow()->isVisible(); }, 5));
            click(sidebar()->libraryRow());
            RecordingCard *card = nullptr;
            QVERIFY2(runUntil([&] {
                         auto *home = qobject_cast<HomeView *>(page());
                         if (!home && page())
                             home = page()->findChild<HomeView *>();
                         if (!home || !home->isVisible())
                             return false;
                         for (RecordingCard *built : home->builtCards())
                             if (built->isVisible() && built->project() && built->project()->id() == project.id())
                                 card = built;
                         return card != nullptr;
                     }, 30),
                     "the library shows no card of the recording");
            settle();
            clickWidget(card);
            // A click on the card's title opens the page only once the time for a second click has passed.
            QTRY_VERIFY2_WITH_TIMEOUT(runUntil([&] {
                                          shown = qobject_cast<ProjectDetailView *>(page());
                                          if (!shown && page())
                                              shown = page()->findChild<ProjectDetailView *>();
                                          return shown && shown->isVisible() && shown->project() == &project;
                                      }, 0.25),
                                      "the card did not open the recording's page", kHangLimitMs);
            settle();
        }();
        return QTest::currentTestFailed() ? nullptr : shown;
    }

    // The side panel of the page shown, opened with the toolbar's button: its control in the toolbar, or none.
    AIChatToolbarControl *openSidePanel()
    {
        auto *control = row() ? row()->findChild<AIChatToolbarControl *>() : nullptr;
        [&] {
            QVERIFY(control && control->openButton()->isVisible());
            click(control->openButton());
            settle(1.0);
            QVERIFY2(ChatPanelState::shared().isOpen(), "the toolbar's button did not open the side panel");
        }();
        return QTest::currentTestFailed() ? nullptr : control;
    }

    // A click on the sidebar's navigation row `row` (&AppSidebar::eventsRow, ...), the sidebar first shown by its
    // toggle when the page folded it away, as the user brings it back. Check QTest::currentTestFailed() after.
    void clickSidebarRow(SidebarRowButton *(AppSidebar::*row)() const)
    {
        AppSidebar *column = sidebar();
        QVERIFY(column);
        if (root()->isCollapsed()) {
            QAbstractButton *toggle = root()->sidebarToggleButton();
            QVERIFY(toggle && toggle->isVisible());
            click(toggle);
        }
        SidebarRowButton *button = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((button = (column->*row)()) && button->isVisible() && !root()->isCollapsed()
                                     && !endingAnimationRunning(root()),
                                 kHangLimitMs);
        QVERIFY(button->visibleRegion().boundingRect() == button->rect());
        click(button);
    }

    // The clock and the event loop on by `seconds` in quarter seconds, the microphone hearing a tone while the
    // recorder records.
    void pass(double seconds)
    {
        for (double passed = 0.0; passed < seconds; passed += 0.25) {
            if (recorder().phase() == RecordingController::Phase::recording && source && source->isRunning())
                source->deliver(FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, 4000, 440.0, 0.3));
            advance(0.25);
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

    // The toolbar's Record, as the user opens the recording page: the page once it shows its setup pane, or none.
    RecordingWorkspaceView *openRecordingPage()
    {
        StyledButton *record = row() && row()->actions() ? row()->actions()->recordButton() : nullptr;
        if (!record || !record->isVisible() || !record->isEnabled())
            return nullptr;
        click(record);
        RecordingWorkspaceView *workspace = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                advance(0.1);
                workspace = qobject_cast<RecordingWorkspaceView *>(page());
                return workspace && workspace->isVisible() && workspace->showsSetupPane();
            },
            kHangLimitMs);
        settle();
        return shown ? workspace : nullptr;
    }

    // The card of `project` that All Recordings shows now, or none.
    RecordingCard *shownCard(const MeetingProject *project) const
    {
        QWidget *shown = page();
        auto *home = shown ? qobject_cast<HomeView *>(shown) : nullptr;
        home = home || !shown ? home : shown->findChild<HomeView *>();
        for (RecordingCard *card : home ? home->builtCards() : QList<RecordingCard *>{}) {
            if (card->isVisible() && card->project() == project)
                return card;
        }
        return nullptr;
    }

    // A click near the top of `card` (clear of its title and its buttons) once the page it is on has come to rest,
    // as the user opens a recording from its card. Check QTest::currentTestFailed() after.
    void clickCard(QWidget *card) const
    {
        QVERIFY(card && card->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!endingAnimationRunning(root()), kHangLimitMs);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 8));
    }

    // The toolbar's End, then the button `choice` of the dialog it brings ("End and Summarize", ...), as the user
    // clicks them. Check QTest::currentTestFailed() after.
    void endRecording(const QString &choice)
    {
        click(row()->recordingButtons()->stopButton());
        settle(1.0);
        QVERIFY2(dialogButton(choice), qPrintable(QStringLiteral("the end-recording dialog offers no \"%1\"").arg(choice)));
        clickDialogButton(choice);
    }

    // A click on `opener`, which opens a menu, and a click on the menu's entry `text`, as a user picks it. Check
    // QTest::currentTestFailed() after.
    static void pickFromMenu(QWidget *opener, const QString &text)
    {
        QVERIFY(opener && opener->isVisible());
        QTest::mouseClick(opener, Qt::LeftButton, {}, opener->rect().center());
        QMenu *menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) && menu->isVisible(),
                                 kHangLimitMs);
        QAction *entry = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                entry = action;
        }
        QVERIFY2(entry && entry->isVisible() && entry->isEnabled(),
                 qPrintable(QStringLiteral("the menu has no \"%1\"").arg(text)));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), kHangLimitMs);
        // A window manager gives the window its activation back once the menu goes; the offscreen platform has none,
        // and leaves the hidden menu the active window.
        opener->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(opener->window()));
    }

    // An installation that has been through its onboarding, for a launch to find (from beforeLaunch): no onboarding
    // is due, so the menu bar's commands act at once rather than only bringing the window forward.
    static void markOnboardingDone() { Settings::standard().setBool(QLatin1String(kOnboardingDoneKey), true); }

    // The item of the window's menu bar (its menus' items) that has `shortcut`, or none.
    QAction *menuItem(const QKeySequence &shortcut) const
    {
        MainWindow *main = window();
        if (!main)
            return nullptr;
        for (QAction *entry : main->menuBar()->actions()) {
            if (auto *menu = entry->menu<QMenu *>()) {
                for (QAction *item : menu->actions()) {
                    if (item->shortcut() == shortcut)
                        return item;
                }
            }
        }
        return nullptr;
    }
    // The keys of `keys` pressed and released on the window, as the window system delivers them: a shortcut reaches
    // the menu bar's item through the application's shortcut map, as the user's keys do.
    void pressKeys(const QKeySequence &keys) const
    {
        MainWindow *main = window();
        QVERIFY(main && main->windowHandle());
        for (int at = 0; at < keys.count(); ++at)
            QTest::keyClick(main->windowHandle(), keys[at].key(), keys[at].keyboardModifiers());
    }

private:
    bool m_up = false;
};

} // namespace pelko::test
