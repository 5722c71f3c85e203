#pragma once
// The session and system buses, connected ahead: the first use of each waits for Qt's D-Bus thread to connect and
// authenticate (a millisecond or more apiece), and the window's first frame and pages use both.

namespace pelko::bus_connections {

// Connects Qt to the session and the system bus from the calling thread; later uses on any thread find them
// connected (or, where a bus is missing, known to be missing). Needs the application object.
void connectAhead();

} // namespace pelko::bus_connections
