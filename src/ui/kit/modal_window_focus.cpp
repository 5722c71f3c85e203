#include "ui/kit/modal_window_focus.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <QWindow>

namespace pelko {

namespace modal_window_focus_detail {

// The modal window that keeps `window` from taking keys, if one shows.
QWidget *blockerOf(QWidget *window)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !window || modal == window || !modal->isVisible() || modal->isAncestorOf(window))
        return nullptr;
    if (modal->windowModality() == Qt::ApplicationModal)
        return modal;
    // A window-modal one blocks the windows it stands over: its parent's window and theirs.
    for (QWidget *covered = modal->parentWidget(); covered; covered = covered->parentWidget()) {
        covered = covered->window();
        if (covered == window)
            return modal;
    }
    return nullptr;
}

} // namespace modal_window_focus_detail

void ModalWindowFocus::install()
{
    static ModalWindowFocus *watch = nullptr;
    if (!watch && qApp) {
        watch = new ModalWindowFocus;
        watch->setParent(qApp);
        qApp->installEventFilter(watch);
        connect(qApp, &QGuiApplication::focusWindowChanged, watch, &ModalWindowFocus::frontWindowChanged);
    }
}

bool ModalWindowFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Hide || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *closed = static_cast<QWidget *>(watched);
    if (!closed->isWindow() || closed->windowModality() == Qt::NonModal || !closed->parentWidget())
        return false;
    QWidget *covered = closed->parentWidget()->window();
    // On the next turn: the window system may hand the keyboard back itself meanwhile.
    QMetaObject::invokeMethod(
        this, [this, closed = QPointer<QWidget>(closed), covered = QPointer<QWidget>(covered)] {
            giveBackAfter(closed, covered);
        },
        Qt::QueuedConnection);
    return false;
}

void ModalWindowFocus::giveBackAfter(QPointer<QWidget> closed, QPointer<QWidget> covered)
{
    if (!covered || !covered->isVisible() || (closed && closed->isVisible()))
        return;
    QWidget *active = QApplication::activeWindow();
    if (active && active != closed)
        return;
    // Another modal window over it now (a sheet that follows the one closed) takes the keyboard itself.
    if (QWidget *blocker = modal_window_focus_detail::blockerOf(covered)) {
        blocker->activateWindow();
        return;
    }
    // The window brings back the control that had its focus.
    covered->activateWindow();
}

void ModalWindowFocus::frontWindowChanged(QWindow *front)
{
    if (!front)
        return;
    // The window system's window in front, which gets the keys: Qt keeps its own active window on the modal one,
    // and drops every key the blocked window gets.
    QWidget *window = nullptr;
    for (QWidget *topLevel : QApplication::topLevelWidgets())
        if (topLevel->windowHandle() == front)
            window = topLevel;
    QWidget *blocker = modal_window_focus_detail::blockerOf(window);
    if (!blocker)
        return;
    blocker->raise();
    blocker->activateWindow();
}

} // namespace pelko
