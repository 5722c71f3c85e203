#pragma once
// Where the keyboard is. The program's controls draw themselves and show no focus of their own, so a control that
// Tab or Shift+Tab moved the focus to is outlined in the accent colour until the focus leaves it; a click that moves
// the focus shows no ring (the pointer already says where the user is). Text fields are left alone: their caret
// shows the focus.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pelko {

class KeyboardFocusRingView;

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
    void drop();
    void place();

    QPointer<QWidget> m_widget;
    QPointer<KeyboardFocusRingView> m_view;
    // Whether the pointer, not the keyboard, was the last thing the user worked with.
    bool m_pointerLast = false;
};

} // namespace pelko
