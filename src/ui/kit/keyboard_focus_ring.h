#pragma once
// Where the keyboard is. The program's controls draw themselves and show no focus of their own, so a control that
// Tab or Shift+Tab moved the focus to is outlined in the accent colour until the focus leaves it; a click that moves
// the focus shows no ring (the pointer already says where the user is). Text fields are left alone: their caret
// shows the focus. A control the keyboard moved to below or above a scrolled page's visible part is scrolled into
// sight.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pelko {

class KeyboardFocusRingView;

// Where the keyboard goes when the screen changes under it. A page, step or sheet that replaces what had the focus
// hands it to its own first control, so a keyboard user goes on from there instead of from nowhere (or from a
// container that only holds the controls). Parts made after the rest of the window (rows of a list built later)
// would otherwise come last in the window's Tab order, after the sidebar: they are put back where they stand.

// The first control inside `container` that Tab would stop at (enabled, shown, taking Tab), or none.
QWidget *firstTabStop(QWidget *container);
// The same, passing over the scroll areas that only hold the controls (a page's own, a list's), or none.
QWidget *firstControl(QWidget *container);
// Moves the focus to the first control of `container` (to its focus proxy when it has one); to `container` itself
// when it has none that Tab reaches.
// The move counts as a keyboard one, so the focus ring shows it when the keyboard was the last thing used.
void focusFirstControl(QWidget *container);
// Puts the controls inside `container` that Tab stops at into the Tab order one after the other as they stand in
// the widget tree (top to bottom, as the layouts place them), after the first of them.
void keepTabOrderAsBuilt(QWidget *container);

class KeyboardFocusRing : public QObject
{
    Q_OBJECT
public:
    // Watches the whole application from now on; calling it again does nothing.
    static void install();
    // The control the ring is drawn around now, or none.
    static QWidget *ringedWidget();

    // How far the ring lies outside the control and how thick it is drawn.
    static constexpr int kGap = 1;
    static constexpr int kWidth = 2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static KeyboardFocusRing *instance();
    void follow(QWidget *widget);
    void bringIntoSight(QWidget *widget);
    void drop();
    void place();

    QPointer<QWidget> m_widget;
    QPointer<KeyboardFocusRingView> m_view;
    // Whether the pointer, not the keyboard, was the last thing the user worked with.
    bool m_pointerLast = false;
};

} // namespace pelko
