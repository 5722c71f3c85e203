#include "ui/kit/settled_layout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace pelko {

namespace settled_layout_detail {

// Counts the layout requests delivered anywhere while it is installed on the application.
class LayoutRequestCount : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// Layouts nest a few levels deep in a window; a chain longer than this is a loop (a layout that keeps changing its
// hint as it is laid out), which must not hold the frame.
constexpr int kMaxLevels = 64;

class SettleBeforePaint : public QObject
{
public:
    explicit SettleBeforePaint(QWidget *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && watched == parent())
            settle();
        return QObject::eventFilter(watched, event);
    }

private:
    static void settle()
    {
        // A widget shown since the last frame asks for its own repaint on a posted event of its own. A page shown
        // on a queued turn (a widget added to a visible window's layout is shown on the next turn) posts one for
        // each of its widgets after the frame's request, so the frame painted the whole page and those requests
        // painted it all once more right after. Taken in here, they are part of this frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
        QCoreApplication *application = QCoreApplication::instance();
        LayoutRequestCount delivered;
        application->installEventFilter(&delivered);
        // Each pass delivers what was posted before it; what those post goes to the next pass.
        for (int level = 0; level < kMaxLevels; ++level) {
            const int before = delivered.count;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (delivered.count == before)
                break;
        }
        application->removeEventFilter(&delivered);
    }
};

} // namespace settled_layout_detail

void settleLayoutsBeforePainting(QWidget *window)
{
    new settled_layout_detail::SettleBeforePaint(window);
}

} // namespace pelko
