/*
 * Passes left presses to the platform as window moves and turns left double clicks into a change
 * of the window's state. The stored preference is looked up at each double click and mapped by a
 * pure function, so the mapping can be used without the settings.
 */
#include "ui/shell/window_drag_area.h"

#include "core/settings.h"

#include <QMouseEvent>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace pelko {

WindowDragArea::WindowDragArea(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"WindowDragArea"_s);
}

// An absent preference equals neither string, so it zooms; the match is exact, so "minimize" in
// lower case zooms too.
WindowDragArea::DoubleClickAction WindowDragArea::doubleClickAction(const std::optional<QString> &preference)
{
    if (preference == u"Minimize"_s)
        return DoubleClickAction::minimize;
    if (preference == u"None"_s)
        return DoubleClickAction::none;
    return DoubleClickAction::zoom;
}

WindowDragArea::DoubleClickAction WindowDragArea::storedDoubleClickAction()
{
    return doubleClickAction(Settings::standard().stringValue(QString::fromLatin1(kDoubleClickKey)));
}

void WindowDragArea::mousePressEvent(QMouseEvent *event)
{
    QWindow *handle = window()->windowHandle();
    // The handle is null until the top-level window has a native window.
    if (event->button() != Qt::LeftButton || !handle) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window follows the pointer; the window manager does the moving.
    handle->startSystemMove();
    event->accept();
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget *main = window();
    // An area that is itself the top-level window has no host window to change.
    if (event->button() != Qt::LeftButton || !main || main == this) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    switch (storedDoubleClickAction()) {
    case DoubleClickAction::minimize:
        main->showMinimized();
        break;
    case DoubleClickAction::none:
        break;
    case DoubleClickAction::zoom:
        if (main->isMaximized())
            main->showNormal();
        else
            main->showMaximized();
        break;
    }
}

} // namespace pelko
