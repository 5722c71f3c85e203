#pragma once
// One pass of work on a later turn of the event loop, however often it is asked for before then: a batch of changes
// (a save of many properties, an undo of many records) is answered once, after them all.
#include <QMetaObject>
#include <QObject>
#include <functional>

namespace pelko {

class NextTurnCall
{
public:
    // A member of `context`, which runs the work on its thread; a pass still asked for goes with it.
    NextTurnCall(QObject *context, std::function<void()> work) : m_context(context), m_work(std::move(work)) {}
    Q_DISABLE_COPY_MOVE(NextTurnCall)

    bool pending() const { return m_pending; }
    // Asks for the pass; while one is asked for, asking again changes nothing.
    void schedule()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(m_context, [this] { run(); }, Qt::QueuedConnection);
    }
    // The work is being done now, so the pass asked for has nothing left to do.
    void cancel() { m_pending = false; }

private:
    void run()
    {
        if (!m_pending)
            return;
        m_pending = false;
        m_work();
    }

    QObject *m_context;
    std::function<void()> m_work;
    bool m_pending = false;
};

} // namespace pelko
