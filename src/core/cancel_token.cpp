/*
 * Keeps a cancelled flag and a map of pending callbacks behind one mutex, in a state that copies
 * of a token share. Cancelling sets the flag and takes the callbacks out in one locked step, so a
 * callback registered before it is in the batch and one registered later runs at once in its
 * caller. The batch runs on the thread that cancels, in the order of registration.
 */
#include "core/cancel_token.h"

#include <QCoreApplication>
#include <QMutex>
#include <map>

namespace pelko {

struct CancelToken::State {
    QMutex mutex;
    bool cancelled = false;
    quint64 nextId = 1;
    std::map<quint64, std::function<void()>> callbacks;
};

CancelToken::CancelToken()
    : m_state(std::make_shared<State>())
{
}

void CancelToken::cancel() const
{
    std::map<quint64, std::function<void()>> callbacks;
    {
        QMutexLocker lock(&m_state->mutex);
        if (m_state->cancelled)
            return;
        m_state->cancelled = true;
        callbacks.swap(m_state->callbacks);
    }
    // Called outside the lock: a callback may resume a coroutine that touches this token again.
    for (auto &[id, callback] : callbacks)
        callback();
}

bool CancelToken::isCancelled() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->cancelled;
}

quint64 CancelToken::onCancel(std::function<void()> callback) const
{
    {
        QMutexLocker lock(&m_state->mutex);
        if (!m_state->cancelled) {
            const quint64 id = m_state->nextId++;
            m_state->callbacks.emplace(id, std::move(callback));
            return id;
        }
    }
    callback();
    // Real ids start at 1, so 0 says that nothing was stored, and removeCallback(0) erases
    // nothing.
    return 0;
}

void CancelToken::removeCallback(quint64 id) const
{
    QMutexLocker lock(&m_state->mutex);
    m_state->callbacks.erase(id);
}

const CancelToken &CancelToken::applicationQuit()
{
    static const CancelToken token = [] {
        CancelToken made;
        if (QCoreApplication *application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, [made] { made.cancel(); });
        return made;
    }();
    return token;
}

} // namespace pelko
