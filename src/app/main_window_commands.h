#pragma once
// The menu bar commands of the main window: new recording, upload and paste in File; the standard editing commands
// (Undo, Redo, Cut, Copy, Paste, Select All, acting on the field the user is in) and Settings… in Edit; the Go menu with its pages and Back/Forward; Pelko Help at the top of Help; the main window and the
// floating captions at the top of Window. There is deliberately no New Window item: one main window is enough.
//
// Menus are found on the bar by object name (fileMenu, editMenu, goMenu, windowMenu, helpMenu) and made when
// missing, so the scene may put its own items in them before or after.
#include "app/app_router.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace pelko {

class MainWindowCommands : public QObject
{
    Q_OBJECT
public:
    // How long a command waits for a window it just had opened to attach to the router.
    static constexpr std::chrono::milliseconds kNewWindowDelay{350};

    // `openWindow` is the scene's action that makes and shows a new main window.
    MainWindowCommands(AppRouter &router, AppRouter::Recorder &recorder, std::function<void()> openWindow,
                       QObject *parent = nullptr);
    ~MainWindowCommands() override;

    // Once, on the bar of the window the commands belong to.
    void install(QMenuBar *menuBar);

private:
    struct Deferred;
    struct EditCommand {
        QKeySequence::StandardKey key;
        QPointer<QAction> action;
    };

    QAction *addAction(QMenu *menu, QAction *before, const QKeySequence &shortcut, std::function<void()> trigger);
    // What every command but the Window menu's does: bring the main window forward (or have one opened), then
    // act, later when a new window must attach first; while onboarding is due, only the first half.
    void perform(std::function<void()> action);
    void openUpload(bool paste);
    void toggleFloatingCaptions();
    void updateNavigation();
    void retranslate();
    // The field the Edit commands act on: the focused widget of this bar's window, or the one focused last before
    // the menu bar took the keyboard.
    QWidget *editTarget() const;
    void updateEditCommands();
    // Hands the command's key to the field, as the user's key would come, when the field takes that key.
    void runEditCommand(QKeySequence::StandardKey key);

    AppRouter &m_router;
    AppRouter::Recorder &m_recorder;
    std::function<void()> m_openWindow;

    QPointer<QMenu> m_fileMenu;
    QPointer<QMenu> m_editMenu;
    QPointer<QMenu> m_goMenu;
    QPointer<QMenu> m_windowMenu;
    QPointer<QMenu> m_helpMenu;
    QPointer<QMenuBar> m_menuBar;
    QPointer<QWidget> m_editTarget;
    std::vector<EditCommand> m_editCommands;
    QPointer<QAction> m_newRecording;
    QPointer<QAction> m_uploadFile;
    QPointer<QAction> m_pasteText;
    QPointer<QAction> m_home;
    QPointer<QAction> m_workspace;
    QPointer<QAction> m_back;
    QPointer<QAction> m_forward;
    QPointer<QAction> m_settings;
    QPointer<QAction> m_help;
    QPointer<QAction> m_mainWindow;
    QPointer<QAction> m_floatingCaptions;

    std::vector<Deferred> m_deferred;
};

} // namespace pelko
