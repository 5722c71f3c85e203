#pragma once
// For tests of key storage against the desktop's Secret Service: whether one answers on the session bus, and a
// run of one test class of this program in a child process that has no session bus at all.
#include <QByteArray>
#include <QString>

namespace pelko::test {

// Registered on the session bus, or activatable there.
bool secretServiceOnBus();

struct ChildRun {
    QByteArray output;
    // Exited cleanly with at least one test passed and none failed or skipped.
    bool allPassed = false;
};

// Runs `-class className` of this test program with a session bus address that leads nowhere.
ChildRun runClassWithoutSessionBus(const QString &className);

} // namespace pelko::test
