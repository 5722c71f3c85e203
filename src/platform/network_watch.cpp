#include "platform/network_watch.h"

#include <QCoroSignal>
#include <QMutexLocker>
#include <QNetworkInformation>

namespace pelko {

namespace network_watch_detail {

// The system's view of the network through Qt's network information backend (NetworkManager on most desktops).
// Without a backend no report ever comes, and the network counts as reachable.
class SystemNetworkWatch final : public NetworkWatch
{
public:
    SystemNetworkWatch()
    {
        if (!QNetworkInformation::loadDefaultBackend())
            return;
        QNetworkInformation *information = QNetworkInformation::instance();
        const auto report = [this, information] {
            // Unknown is no report yet: the watch keeps what it had.
            if (information->reachability() == QNetworkInformation::Reachability::Unknown)
                return;
            const bool online = information->reachability() == QNetworkInformation::Reachability::Online;
            applyPath(online, online && !information->isMetered());
        };
        connect(information, &QNetworkInformation::reachabilityChanged, this, report);
        connect(information, &QNetworkInformation::isMeteredChanged, this, report);
        report();
    }
};

std::shared_ptr<NetworkWatch> &sharedSlot()
{
    static std::shared_ptr<NetworkWatch> watch;
    return watch;
}

} // namespace network_watch_detail

NetworkWatch::NetworkWatch() = default;
NetworkWatch::~NetworkWatch() = default;

NetworkWatch &NetworkWatch::shared()
{
    std::shared_ptr<NetworkWatch> &slot = network_watch_detail::sharedSlot();
    if (!slot)
        slot = std::make_shared<network_watch_detail::SystemNetworkWatch>();
    return *slot;
}

void NetworkWatch::setShared(std::shared_ptr<NetworkWatch> watch)
{
    network_watch_detail::sharedSlot() = std::move(watch);
}

bool NetworkWatch::isOnline() const
{
    const QMutexLocker locker(&m_lock);
    return m_online;
}

bool NetworkWatch::unmetered() const
{
    const QMutexLocker locker(&m_lock);
    return m_unmetered;
}

QCoro::Task<> NetworkWatch::waitUntilOnline()
{
    // Reports arrive on the main thread, where waiters wait, so none can slip in between the check and the wait.
    if (isOnline())
        co_return;
    co_await qCoro(this, &NetworkWatch::onlineReached);
}

void NetworkWatch::applyPath(bool satisfied, bool unmetered)
{
    {
        const QMutexLocker locker(&m_lock);
        m_unmetered = unmetered;
        m_online = satisfied;
    }
    // Waiters are released after the lock is let go.
    if (satisfied)
        Q_EMIT onlineReached();
}

} // namespace pelko
