#pragma once
// What the sidebar support tests share: a shown, active top-level window and a widget that counts what reaches it.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace pelko::sidebar_test {

// Counts the presses and keys delivered to it.
class CountingWidget : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;
    QList<int> keys;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        keys.append(event->key());
        event->accept();
    }
};

inline std::unique_ptr<QWidget> shownWindow(int width = 320, int height = 240)
{
    auto window = std::make_unique<QWidget>();
    window->resize(width, height);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("window did not become active");
    return window;
}

// A press of `button` at the centre of `widget`, sent to its top-level window as the platform would.
inline void clickThroughWindow(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mouseClick(widget->window()->windowHandle(), button, {}, at);
    QCoreApplication::processEvents();
}

inline void keyThroughWindow(QWidget *anyWidget, Qt::Key key)
{
    QTest::keyClick(anyWidget->window()->windowHandle(), key);
}

} // namespace pelko::sidebar_test
