#pragma once
// What the application does besides its windows' content: it keeps a running recording safe from closing the
// main window (the window is hidden instead) and from quitting (the user is asked, and the recording is saved as
// interrupted), brings the main window back when Pelko is opened again, offers the tray icon's menu where the
// desktop has a tray, keeps synchronising every 180 seconds while no window is on screen, and ends text editing
// when the user clicks outside any text input. It lives as long as the process. Main thread only.
//
// "Opened again" on Linux is a second launch of `pelko`: it hands its arguments to this process (see
// SingleInstance) and they arrive in handleLaunchRequest(). SIGTERM and the end of the desktop session quit without
// asking, but never before the recording is saved. Where the desktop has no tray, closing the last main window
// quits, since nothing would lead back to a Pelko without windows.
#include "core/clock.h"
#include "platform/single_instance.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <functional>
#include <memory>

class QMenu;
class QMouseEvent;
class QSystemTrayIcon;
class QWidget;

namespace pelko {

class AppDelegate : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kWindowlessSyncInterval{180'000};
    static constexpr Milliseconds kCloseGuardDelay{500};
    static constexpr Milliseconds kInitialFocusDelay{300};
    // How long the new-recording item waits for a main window it had opened.
    static constexpr Milliseconds kNewWindowDelay{350};

    // The launch arguments of the desktop entry's actions.
    static constexpr auto kNewRecordingArgument = "--new-recording";
    static constexpr auto kMainWindowArgument = "--main-window";
    // `pelko --start-recording` (an action of the desktop entry, or a keyboard shortcut bound in the desktop's
    // settings) and `pelko --search-result=<id>` (a result chosen in the desktop's search).
    static constexpr auto kStartRecordingArgument = "--start-recording";
    static constexpr auto kSearchResultPrefix = "--search-result=";

    // What the delegate needs of the scene's recording controller.
    class Recorder
    {
    public:
        virtual ~Recorder() = default;
        // Starting, recording or paused.
        virtual bool isActive() const = 0;
        // Clears a finished recording; does nothing while one is under way.
        virtual void reset() = 0;
        // At termination: stops capture and saves the recording as interrupted, so the next launch can continue
        // or end it. Does nothing without an active recording.
        virtual void pauseForQuit() = 0;
    };

    // Every member may be left empty.
    struct Services {
        // The scene's recorder while it exists.
        std::function<Recorder *()> recorder;
        // Starts a sync run now.
        std::function<void()> markSyncDirty;
        // The process-wide services started at launch (live relay, recording notes relay, live watcher).
        std::function<void()> startBackgroundServices;
        // The quit alert during a recording: true for "save and quit". A modal message box when empty.
        std::function<bool()> confirmQuit;
        // Ends the event loop; QCoreApplication::quit when empty.
        std::function<void()> terminate;
        // A file (given as a path or a file URL) or a link (any other URL) that a later launch handed over.
        std::function<void(const QString &path)> openFile;
        std::function<void(const QUrl &link)> openLink;
        // Asks for a recording to start; returns the answer for the user.
        std::function<QString()> startRecording;
        // The id of a result chosen in the desktop's search, as given.
        std::function<void(const QString &id)> openSearchResult;
    };

    explicit AppDelegate(Services services, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The launch steps: guards on the main windows now and whenever a window becomes active, the background
    // services, the windowless sync timer, the outside-click monitor, no text field focused at the start, the
    // tray icon where the desktop has a tray, SIGTERM and the session's end.
    void applicationDidFinishLaunching();
    // Puts a close guard on every window that can become main and has none yet.
    void installCloseGuards();
    bool hasCloseGuard(QWidget *window) const;

    // The quit guard: quits at once without a recording; during one, asks first. True when it quit.
    bool requestQuit();
    // SIGTERM, the session ending: the recording is saved as interrupted, without asking; then quits.
    void terminateWithoutAsking();

    // Pelko opened again, or its tray icon clicked: the main window comes back, or a new one opens.
    void reopen();
    // Returns the answer for the launch that asked (a start-recording request's), else an empty text.
    QString handleLaunchRequest(const SingleInstance::Request &request);

    // The tray icon's menu: new recording, the main window, quit.
    QMenu *trayMenu() const { return m_trayMenu.get(); }
    void dockNewRecording();
    void dockShowMain();

    // Whether `view` or one of its ancestors takes text: a line edit, or a text view that is not read-only.
    static bool isTextInput(const QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Recorder *recorder() const;
    bool recordingActive() const;
    void terminate();
    void openWorkspaceForNewRecording();
    // A file (relative to `workingDirectory`) or a link named by a launch.
    void openNamed(const QString &argument, const QString &workingDirectory);
    bool guardClose(QWidget *window, QEvent *event);
    // A window that can become main is on screen (not miniaturised), `except` aside.
    static bool anyMainWindowShown(const QWidget *except);
    void endEditingOnOutsideClick(QWidget *target, QMouseEvent *event);
    void syncWhileWindowless();
    void clearInitialFocus();
    void buildTrayMenu();
    void retranslate();

    Services m_services;
    QSet<QWidget *> m_closeGuards;
    std::unique_ptr<RepeatingTimer> m_windowlessSync;
    std::unique_ptr<ScheduledCall> m_closeGuardCall;
    std::unique_ptr<ScheduledCall> m_focusCall;
    std::unique_ptr<ScheduledCall> m_newRecordingCall;
    std::unique_ptr<QMenu> m_trayMenu;
    QPointer<QSystemTrayIcon> m_trayIcon;
    QObject *m_termination = nullptr;
    bool m_monitoringClicks = false;
    bool m_forwardingClose = false;
    // The press last looked at: an application-wide filter sees a press again at every parent it propagates to.
    const QMouseEvent *m_lastPress = nullptr;
    quint64 m_lastPressTime = 0;
};

} // namespace pelko
