/*
 * Asks the session bus about the Secret Service, and reruns this test executable as a child whose
 * bus address leads nowhere.
 */
#include "support/secret_service_probe.h"

#include "support/hang_limit.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace pelko::test {

bool secretServiceOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString name = u"org.freedesktop.secrets"_s;
    if (bus.interface()->isServiceRegistered(name))
        return true;
    // A service that is not running yet may still be started on demand; listing the names does not
    // start it.
    const QDBusReply<QStringList> activatable = bus.interface()->call(u"ListActivatableNames"_s);
    return activatable.isValid() && activatable.value().contains(name);
}

ChildRun runClassWithoutSessionBus(const QString &className)
{
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The path lies in a new, empty temporary folder, so no socket exists there.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + dir.filePath(u"no-bus"_s));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {u"-class"_s, className});
    ChildRun run;
    const bool finished = child.waitForFinished(kHangLimitMs);
    run.output = child.readAllStandardOutput();
    // A run without tests would print "Totals: 0 passed, 0 failed, 0 skipped", which matches the
    // first text, so the second check rules it out.
    run.allPassed = finished && child.exitCode() == 0 && run.output.contains(" passed, 0 failed, 0 skipped")
        && !run.output.contains("Totals: 0 passed");
    return run;
}

} // namespace pelko::test
