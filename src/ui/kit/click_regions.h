#pragma once
// Closing a floating element on a click elsewhere: areas registered by the widgets that cover them, and an
// application event filter that exists only while the element is open. Presses are read where they reach their
// top-level window, so each is seen once however far it then travels among the widgets.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QWindow;

namespace pelko {

// A press of the left or right mouse button as its top-level window receives it; nothing for any other event or
// receiver.
struct WindowPress {
    QWindow *window = nullptr;
    QPointF position; // in the window's coordinates
};
std::optional<WindowPress> windowPress(QObject *watched, QEvent *event);
// Whether `press` lies in `widget`'s window and inside its rectangle grown by `grow` on every side.
bool pressIsInside(const WindowPress &press, const QWidget *widget, qreal grow = 0);

// An area where a click counts as inside: the rectangle of `widget`. A region whose widget is gone is skipped.
class ClickRegion
{
public:
    ClickRegion() = default;
    explicit ClickRegion(QWidget *widget) : m_widget(widget) {}
    QWidget *widget() const { return m_widget; }
    void setWidget(QWidget *widget) { m_widget = widget; }

private:
    QPointer<QWidget> m_widget;
};

class DismissOnOutsideClick : public QObject
{
    Q_OBJECT
public:
    // Owned by `owner`; removed with it.
    DismissOnOutsideClick(QObject *owner, QList<ClickRegion> inside, std::function<void()> onDismiss);
    ~DismissOnOutsideClick() override;

    bool isActive() const { return m_active; }
    // Turning true installs the filter, turning false removes it; there is never more than one.
    void setActive(bool active);
    bool isMonitoring() const { return m_monitoring; }
    // Filters installed by every instance, for checking that none is left behind.
    static int monitorCount();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void removeMonitor();

    QList<ClickRegion> m_inside;
    std::function<void()> m_onDismiss;
    bool m_active = false;
    bool m_monitoring = false;
};

} // namespace pelko
