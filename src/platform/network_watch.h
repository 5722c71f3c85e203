#pragma once
// Whether the network can be reached, for the code that waits for it: the recording's reconnection to a cloud
// engine, the translation retry and the offline language packs. One instance for the process, created on first
// use; tests install a watch of their own. Its state may be read from any thread; the updates and the waiters'
// wake-ups happen on the main thread.
#include <QCoroTask>
#include <QMutex>
#include <QObject>
#include <memory>

namespace pelko {

class NetworkWatch : public QObject
{
    Q_OBJECT
public:
    ~NetworkWatch() override;

    // The process's watch: the system's unless a test installed another; setShared(nullptr) restores it.
    static NetworkWatch &shared();
    static void setShared(std::shared_ptr<NetworkWatch> watch);

    // The network can be reached. True until the first report says otherwise, so a wait at launch never blocks.
    bool isOnline() const;
    // Reachable and not metered; false until the first report.
    bool unmetered() const;
    // Returns once the network can be reached; at once when it already can.
    QCoro::Task<> waitUntilOnline();

Q_SIGNALS:
    // The network became reachable; every waiter is released.
    void onlineReached();

protected:
    NetworkWatch();
    // One report of the network path (main thread).
    void applyPath(bool satisfied, bool unmetered);

private:
    mutable QMutex m_lock;
    bool m_online = true;
    bool m_unmetered = false;
};

} // namespace pelko
