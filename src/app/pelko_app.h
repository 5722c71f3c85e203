#pragma once
// The application itself: the start-up steps that run once per process before any window exists, the long-lived
// stores (made on first use, then kept for the whole process) and the one main window with the work and the
// listeners that belong to the window rather than to a page. Main thread only.
#include "app/app_router.h"
#include "core/app_language.h"
#include "ui/review/review_view_context.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

namespace pelko {

class AccountLibrary;
class AccountStore;
class AppDelegate;
class AudioInput;
class LiveEngineFactory;
class MacToolbarRow;
class MainWindow;
class ProcessingCoordinator;
class RecordingController;
class RecordingLiveRecorder;
class ReviewGenerator;
class ReviewHost;
class ReviewStore;
class ReviewTranslator;
class ReviewUI;
class RootView;
class SceneLibraryBackend;
class SyncEngine;
class TranslationCenter;

class PelkoApp : public QObject
{
    Q_OBJECT
public:
    PelkoApp();
    ~PelkoApp() override;

    // What a test puts in place of the microphone and the live engines; an empty member keeps the program's own.
    struct RecorderParts {
        std::function<std::unique_ptr<AudioInput>()> makeCaptureSource;
        std::shared_ptr<LiveEngineFactory> engineFactory;
    };
    // Only before the recorder is first asked for.
    void setRecorderPartsForTesting(RecorderParts parts) { m_recorderParts = std::move(parts); }
    // How a new instance of the program is started when the language switch relaunches it; empty:
    // QProcess::startDetached. Only before the window is opened.
    void setProcessStarter(ProcessStarter start) { m_processStarter = std::move(start); }

    // The one-time work of a launch, in its order: onboarding first (it recognises a fresh installation by a
    // flag that the settings steps set), the notification presenter, the interface language, the settings
    // steps, then the light appearance once per installation.
    static void runStartUpSteps();

    ProcessingCoordinator &coordinator();
    AppRouter &router();
    RecordingController &recorder();
    TranslationCenter &translationCenter();
    AccountStore &account();
    // What is on its way to the server with the account's session now, in the user's words (the account's sign-out
    // waits for it).
    QStringList workBeingSent();
    // The signed-in account's review sets and study progress; it follows the account as it signs in and out.
    ReviewStore &review();
    // Shows review sets in other languages and runs their translations into the review store.
    ReviewTranslator &reviewTranslator();
    // The synchronisation with the maker's server; installed as the process's engine while the app lives.
    SyncEngine &sync();
    // Makes and remakes review sets on the maker's server and stores them in review().
    ReviewGenerator &reviewGenerator();
    // The review area's shared presentation state: the new-set request, recording titles, the ways to its pages.
    ReviewUI &reviewUI();
    // The application delegate, made on first use; main() runs its launch steps once the window is open.
    AppDelegate &delegate();

    // The binding of the window's content to the signed-in account's library; made with the first window.
    AccountLibrary &library();

    // When a window's content is made: with the window, or on the event-loop turn after the window's first frame,
    // so that a launch shows its window before it builds the pages (the window paints the content's backdrop
    // meanwhile).
    enum class ContentTiming { withWindow, afterFirstFrame };
    // The scene's open-window action: a new main window with its menus, work and listeners, shown.
    MainWindow *openMainWindow(ContentTiming timing = ContentTiming::withWindow);
    MainWindow *mainWindow() const { return m_window; }

    // Whether the terms sheet is due now: new terms, nothing else on screen or running that it would interrupt.
    bool termsSheetShown();

private:
    class RecorderAdapter;
    std::function<void()> openWindowAction();
    void installDeepLinks();
    // Resumes the paused recording, first asking about another device's session of the account.
    void resumeRecordingHere();
    RootView *makeRootView();
    // What the review views read and call.
    ReviewViewContext reviewContext();
    // The review host on the root view, and the review pane of the recordings' pages.
    void attachReviewHost(RootView &root);
    // A page that shows the recordings' titles of the review area is made (the host may not exist yet: the root
    // view makes its first page before it).
    void reviewTitlesNeeded();
    // The side panel's control in the window toolbar, and what the toolbar and the root view learn of the panel.
    void wireChatPanel(RootView &root, MacToolbarRow &row);
    // A new root view in place of the window's current one (another library, another interface language).
    // `newLibrary`: the library switched, and the pages and the finished recording of the old one are let go.
    void rebuildContent(bool newLibrary = false);
    void leaveOldLibraryPages(QWidget *oldContent);
    void installMenus(MainWindow *window);
    void installQuitCommand(MainWindow *window);
    // The content and the work that starts with it.
    void fillWindow(MainWindow *window);
    void makeContentStores();
    void attachWindowWork(MainWindow *window);
    void applyWindowLook(MainWindow *window);
    void applyTheme();

    std::unique_ptr<ProcessingCoordinator> m_coordinator;
    std::unique_ptr<AppRouter> m_router;
    RecorderParts m_recorderParts;
    ProcessStarter m_processStarter;
    std::unique_ptr<RecordingController> m_recorder;
    std::unique_ptr<RecorderAdapter> m_recorderAdapter;
    std::shared_ptr<RecordingLiveRecorder> m_liveRecorder;
    std::unique_ptr<TranslationCenter> m_translationCenter;
    std::unique_ptr<AccountStore> m_account;
    // Before the stores that report changes to it, so it outlives them.
    std::unique_ptr<SyncEngine> m_sync;
    std::unique_ptr<ReviewStore> m_review;
    // After the store: runs end before the store they write into goes.
    std::unique_ptr<ReviewTranslator> m_reviewTranslator;
    std::unique_ptr<ReviewGenerator> m_reviewGenerator;
    std::unique_ptr<ReviewUI> m_reviewUI;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<SceneLibraryBackend> m_libraryBackend;
    std::unique_ptr<AccountLibrary> m_library;
    QPointer<MainWindow> m_window;
    // The current root view's review host, and whether a page asked for its titles before the host was made.
    QPointer<ReviewHost> m_reviewHost;
    bool m_reviewTitlesWanted = false;
};

} // namespace pelko
