#include "ui/kit/first_frame.h"

#include <QEvent>
#include <QObject>
#include <QTimer>

namespace pelko {

namespace first_frame_detail {

// Watches the window's events for its first paint; lives as the window's child, so it goes with the window.
class FirstFrameWatch : public QObject
{
public:
    FirstFrameWatch(QWidget *window, std::function<void()> work, std::chrono::milliseconds limit)
        : QObject(window), m_work(std::move(work))
    {
        window->installEventFilter(this);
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
        if (!m_work)
            return;
        const std::function<void()> work = std::move(m_work);
        m_work = nullptr;
        parent()->removeEventFilter(this);
        deleteLater();
        work();
    }

    std::function<void()> m_work;
    bool m_painted = false;
};

} // namespace first_frame_detail

void afterFirstFrame(QWidget *window, std::function<void()> work, std::chrono::milliseconds limit)
{
    new first_frame_detail::FirstFrameWatch(window, std::move(work), limit);
}

} // namespace pelko
