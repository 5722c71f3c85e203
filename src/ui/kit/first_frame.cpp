#include "ui/kit/first_frame.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QTimer>

namespace pelko {

namespace first_frame_detail {

// Watches one window's events for its first paint and then runs what waits for it, in the order it was asked
// for; lives as the window's child, so it goes with the window, and stays to tell later work that the frame has
// been.
class FirstFrameWatch : public QObject
{
public:
    explicit FirstFrameWatch(QWidget *window) : QObject(window) { window->installEventFilter(this); }

    static FirstFrameWatch *of(QWidget *window)
    {
        for (QObject *child : window->children()) {
            if (auto *watch = dynamic_cast<FirstFrameWatch *>(child))
                return watch;
        }
        return new FirstFrameWatch(window);
    }

    void add(std::function<void()> work, std::chrono::milliseconds limit)
    {
        if (m_done) {
            // The window has had its first frame: the next turn will do.
            QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
            return;
        }
        m_work.append(std::move(work));
        QTimer::singleShot(limit, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == parent() && !m_painted) {
            m_painted = true;
            // Queued: the paint being delivered is drawn and flushed before this runs.
            QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void run()
    {
        if (m_done)
            return;
        m_done = true;
        parent()->removeEventFilter(this);
        const QList<std::function<void()>> work = std::move(m_work);
        for (const std::function<void()> &step : work)
            step();
    }

    QList<std::function<void()>> m_work;
    bool m_painted = false;
    bool m_done = false;
};

} // namespace first_frame_detail

void afterFirstFrame(QWidget *window, std::function<void()> work, std::chrono::milliseconds limit)
{
    first_frame_detail::FirstFrameWatch::of(window)->add(std::move(work), limit);
}

} // namespace pelko
