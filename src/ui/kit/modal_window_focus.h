#pragma once
// The keyboard across the program's modal windows (sheets and dialogs over a window), on window systems that leave
// it to the program. When a modal window closes, some hand the keyboard back to nothing: no window is active, and
// Tab or the menu's shortcuts do nothing until a click. And a click on the window behind a sheet may bring that
// window to the front while the sheet still blocks it, its last focused control lit but every key dropped. Watched
// here, a closed modal window hands the keyboard back to the window it covered (to the control that had it there),
// and the keyboard landing in a window that a modal window blocks goes back to that modal window.
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace pelko {

class ModalWindowFocus : public QObject
{
    Q_OBJECT
public:
    // Watches the whole application from now on; calling it again does nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void frontWindowChanged(QWindow *front);
    void giveBackAfter(QPointer<QWidget> closed, QPointer<QWidget> covered);
};

} // namespace pelko
