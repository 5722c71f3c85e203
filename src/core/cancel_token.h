#pragma once
#include <QtGlobal>
#include <functional>
#include <memory>

namespace pelko {

// Explicit cancellation for long-running work: the owner calls cancel(); the worker checks isCancelled() after
// each await, and sleeps on the Clock wake early. Copies share one state.
class CancelToken
{
public:
    CancelToken();

    void cancel() const;
    bool isCancelled() const;

    // Runs the callback once when the token is cancelled (at once when it already is). Returns an id for
    // removeCallback().
    quint64 onCancel(std::function<void()> callback) const;
    void removeCallback(quint64 id) const;

    // Cancelled once the application's event loop has ended (QCoreApplication::aboutToQuit): work on a thread that the
    // program would wait for at its exit, such as a copy of a file being imported, checks it and ends early.
    static const CancelToken &applicationQuit();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace pelko
