#include "app/app_delegate.h"

#include "account/google_web_auth.h"
#include "app/app_router.h"
#include "app/show_main_window.h"
#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "platform/termination_signals.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcAppDelegate, "pelko.app.delegate")

namespace pelko {

namespace app_delegate_detail {

// An editable text view: the kind of view whose focus means the user is typing.
bool isEditableTextView(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return false;
}

bool isTextView(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QPlainTextEdit *>(widget);
}

// The quit alert during a recording; true for "save and quit".
bool askToQuitWhileRecording()
{
    QMessageBox alert(findMainWindow());
    alert.setObjectName(u"quitAlert"_s);
    alert.setIcon(QMessageBox::Warning);
    alert.setText(appLocalized(u"正在录音"_s));
    alert.setInformativeText(
        appLocalized(u"退出后录音会停止，已录制的音频、转录和翻译都会保存。下次打开可以继续录音或结束并生成总结。"_s));
    QPushButton *saveAndQuit = alert.addButton(appLocalized(u"保存并退出"_s), QMessageBox::AcceptRole);
    QPushButton *cancel = alert.addButton(appLocalized(u"取消"_s), QMessageBox::RejectRole);
    alert.setDefaultButton(saveAndQuit);
    alert.setEscapeButton(cancel);
    alert.setWindowModality(Qt::ApplicationModal);
    alert.exec();
    return alert.clickedButton() == saveAndQuit;
}

// The argument as a link when it is one: a URL of one of the schemes the desktop entry registers, a file URL (as
// the desktop hands over files), or anything else written with "://". Other arguments are file names, even one
// with a colon in it; a link is never turned into a path.
QUrl linkArgument(const QString &argument)
{
    const QUrl url(argument, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || scheme.isEmpty())
        return {};
    if (scheme == u"pelko" || scheme == u"pelko-auth" || scheme == u"file" || argument.contains(u"://"_s))
        return url;
    return {};
}

} // namespace app_delegate_detail

AppDelegate::AppDelegate(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

AppDelegate::~AppDelegate()
{
    if (m_monitoringClicks)
        qApp->removeEventFilter(this);
    if (m_trayIcon)
        delete m_trayIcon.data();
}

AppDelegate::Recorder *AppDelegate::recorder() const
{
    return m_services.recorder ? m_services.recorder() : nullptr;
}

bool AppDelegate::recordingActive() const
{
    const Recorder *active = recorder();
    return active && active->isActive();
}

void AppDelegate::terminate()
{
    if (m_services.terminate)
        m_services.terminate();
    else
        QCoreApplication::quit();
}

void AppDelegate::applicationDidFinishLaunching()
{
    // Closing the last window is not quitting: a recording, the sync timer and the tray icon carry on.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    Clock &clock = Clock::shared();
    m_closeGuardCall = clock.callAfter(kCloseGuardDelay, this, [this] { installCloseGuards(); });
    // A window becoming active is the moment a main window opened later gets its guard.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (window)
            installCloseGuards();
    });
    if (m_services.startBackgroundServices)
        m_services.startBackgroundServices();
    m_windowlessSync = clock.repeat(kWindowlessSyncInterval, this, [this] { syncWhileWindowless(); });
    qApp->installEventFilter(this);
    m_monitoringClicks = true;
    m_focusCall = clock.callAfter(kInitialFocusDelay, this, [this] { clearInitialFocus(); });

    buildTrayMenu();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        auto *tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
        tray->setToolTip(u"Pelko"_s);
        tray->setContextMenu(m_trayMenu.get());
        // A plain click on the icon is the Linux form of clicking the Dock icon.
        connect(tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                reopen();
        });
        tray->show();
        m_trayIcon = tray;
    }

    auto *termination = new TerminationSignals(this);
    connect(termination, &TerminationSignals::terminationRequested, this, &AppDelegate::terminateWithoutAsking);
    m_termination = termination;
    // The session ending asks nobody; the session manager ends the process afterwards.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
        if (Recorder *active = recorder(); active && active->isActive())
            active->pauseForQuit();
    });
}

void AppDelegate::installCloseGuards()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!canBeMainWindow(window) || m_closeGuards.contains(window))
            continue;
        m_closeGuards.insert(window);
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this, window] { m_closeGuards.remove(window); });
    }
}

bool AppDelegate::hasCloseGuard(QWidget *window) const
{
    return m_closeGuards.contains(window);
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && !m_forwardingClose) {
        auto *window = qobject_cast<QWidget *>(watched);
        if (window && m_closeGuards.contains(window))
            return guardClose(window, event);
    } else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        endEditingOnOutsideClick(static_cast<QWidget *>(watched), static_cast<QMouseEvent *>(event));
    }
    return QObject::eventFilter(watched, event);
}

bool AppDelegate::guardClose(QWidget *window, QEvent *event)
{
    if (recordingActive()) {
        // The recording goes on with its window out of sight; the tray, the menu or a new launch bring it back.
        window->hide();
        setHiddenMainWindow(window);
        event->ignore();
        return true;
    }
    // The window's own handling decides; only a close it accepted forgets the window as the hidden one.
    {
        const QScopedValueRollback forwarding(m_forwardingClose, true);
        QCoreApplication::sendEvent(window, event);
    }
    if (!event->isAccepted())
        return true;
    if (hiddenMainWindow() == window)
        setHiddenMainWindow(nullptr);
    // Without a tray icon nothing on screen would lead back to a Pelko without windows, so closing the last one
    // quits (through the guard, as every quit does).
    if (!QSystemTrayIcon::isSystemTrayAvailable() && !anyMainWindowShown(window))
        requestQuit();
    return true;
}

bool AppDelegate::anyMainWindowShown(const QWidget *except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [except](const QWidget *window) {
        return window != except && canBeMainWindow(window) && window->isVisible() && !window->isMinimized();
    });
}

void AppDelegate::endEditingOnOutsideClick(QWidget *target, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (event == m_lastPress && event->timestamp() == m_lastPressTime)
        return;
    m_lastPress = event;
    m_lastPressTime = event->timestamp();
    QWidget *window = target->window();
    if (!window)
        return;
    QWidget *focused = window->focusWidget();
    if (!focused || !app_delegate_detail::isEditableTextView(focused))
        return;
    if (!isTextInput(target))
        focused->clearFocus();
}

bool AppDelegate::isTextInput(const QWidget *view)
{
    for (const QWidget *widget = view; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(widget) || app_delegate_detail::isEditableTextView(widget))
            return true;
    }
    return false;
}

void AppDelegate::syncWhileWindowless()
{
    if (!anyMainWindowShown(nullptr) && m_services.markSyncDirty)
        m_services.markSyncDirty();
}

void AppDelegate::clearInitialFocus()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        QWidget *focused = window->focusWidget();
        if (focused && app_delegate_detail::isTextView(focused))
            focused->clearFocus();
    }
}

bool AppDelegate::requestQuit()
{
    if (recordingActive()) {
        const bool confirmed = m_services.confirmQuit ? m_services.confirmQuit()
                                                      : app_delegate_detail::askToQuitWhileRecording();
        if (!confirmed)
            return false;
        // The alert was modal, but the recording may have ended meanwhile.
        if (Recorder *active = recorder(); active && active->isActive())
            active->pauseForQuit();
    }
    terminate();
    return true;
}

void AppDelegate::terminateWithoutAsking()
{
    if (Recorder *active = recorder(); active && active->isActive())
        active->pauseForQuit();
    terminate();
}

void AppDelegate::reopen()
{
    // With a window on screen it comes forward; without one, the hidden main window comes back, else the scene
    // opens a new one: showMainWindow does each of these in turn.
    showMainWindow();
}

QString AppDelegate::handleLaunchRequest(const SingleInstance::Request &request)
{
    bool handled = false;
    bool onlyNames = false;
    QString answer;
    for (const QString &argument : request.arguments) {
        // After a bare "--" every argument is a file or a link, however it begins ("-dash-lecture.wav").
        if (!onlyNames && argument == u"--"_s) {
            onlyNames = true;
            continue;
        }
        if (onlyNames) {
            openNamed(argument, request.workingDirectory);
            handled = true;
        } else if (argument == QLatin1StringView(kNewRecordingArgument)) {
            dockNewRecording();
            handled = true;
        } else if (argument == QLatin1StringView(kMainWindowArgument)) {
            dockShowMain();
            handled = true;
        } else if (argument == QLatin1StringView(kStartRecordingArgument)) {
            // The window comes forward first, then the request is answered.
            showMainWindow();
            if (m_services.startRecording)
                answer = m_services.startRecording();
            handled = true;
        } else if (argument.startsWith(QLatin1StringView(kSearchResultPrefix))) {
            if (m_services.openSearchResult)
                m_services.openSearchResult(argument.mid(qsizetype(qstrlen(kSearchResultPrefix))));
            handled = true;
        } else if (argument.startsWith(u"--"_s)) {
            qCInfo(lcAppDelegate) << "ignored an unknown argument";
        } else if (argument.startsWith(u'-')) {
            continue; // an option of the launch itself, such as -PelkoFrameLog
        } else {
            openNamed(argument, request.workingDirectory);
            handled = true;
        }
    }
    if (!handled)
        reopen();
    return answer;
}

void AppDelegate::openNamed(const QString &argument, const QString &workingDirectory)
{
    const QUrl link = app_delegate_detail::linkArgument(argument);
    if (link.isValid() && !link.isLocalFile()) {
        // A sign-in callback goes to the Google sign-in that waits for it, and nowhere else.
        if (link.scheme().compare(QLatin1StringView(GoogleWebAuth::kCallbackScheme), Qt::CaseInsensitive) == 0)
            GoogleWebAuth::deliver(link);
        else if (m_services.openLink)
            m_services.openLink(link);
        return;
    }
    const QString name = link.isLocalFile() ? link.toLocalFile() : argument;
    const QString path = QFileInfo(QDir(workingDirectory), name).absoluteFilePath();
    if (m_services.openFile)
        m_services.openFile(path);
    else
        qCInfo(lcAppDelegate) << "no handler for an opened file yet";
}

void AppDelegate::dockNewRecording()
{
    if (showMainWindow())
        m_newRecordingCall = Clock::shared().callAfter(kNewWindowDelay, this, [this] { openWorkspaceForNewRecording(); });
    else
        openWorkspaceForNewRecording();
}

void AppDelegate::dockShowMain()
{
    showMainWindow();
}

void AppDelegate::openWorkspaceForNewRecording()
{
    Recorder *active = recorder();
    AppRouter *router = AppRouter::shared();
    if (!active || !router)
        return;
    // Only the workspace opens: the user starts the recording there.
    if (!active->isActive())
        active->reset();
    router->navigate(Route::workspace());
}

void AppDelegate::buildTrayMenu()
{
    m_trayMenu = std::make_unique<QMenu>();
    m_trayMenu->setObjectName(u"trayMenu"_s);
    QAction *newRecording = m_trayMenu->addAction(QString());
    newRecording->setObjectName(u"dockNewRecording"_s);
    connect(newRecording, &QAction::triggered, this, &AppDelegate::dockNewRecording);
    QAction *mainWindow = m_trayMenu->addAction(QString());
    mainWindow->setObjectName(u"dockShowMain"_s);
    connect(mainWindow, &QAction::triggered, this, &AppDelegate::dockShowMain);
    // A tray menu is the only way to quit a Pelko without windows, as the Dock's own Quit item is on a Mac.
    m_trayMenu->addSeparator();
    QAction *quit = m_trayMenu->addAction(QString());
    quit->setObjectName(u"quit"_s);
    connect(quit, &QAction::triggered, this, [this] { requestQuit(); });
    retranslate();
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            retranslate();
    });
}

void AppDelegate::retranslate()
{
    if (!m_trayMenu)
        return;
    const QList<QAction *> actions = m_trayMenu->actions();
    for (QAction *action : actions) {
        if (action->objectName() == u"dockNewRecording")
            action->setText(appLocalized(u"新录音"_s));
        else if (action->objectName() == u"dockShowMain")
            action->setText(bilingualText(u"Pelko 主窗口"_s, u"Pelko Main Window"_s));
        else if (action->objectName() == u"quit")
            action->setText(bilingualText(u"退出 Pelko"_s, u"Quit Pelko"_s));
    }
}

} // namespace pelko
