/*
 * Fetches both shared connections so that they are made now, ignoring whether either succeeded.
 */
#include "platform/bus_connections.h"

#include <QDBusConnection>

namespace pelko::bus_connections {

void connectAhead()
{
    (void)QDBusConnection::sessionBus().isConnected();
    (void)QDBusConnection::systemBus().isConnected();
}

} // namespace pelko::bus_connections
