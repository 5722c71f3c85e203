#pragma once
// The environment the benchmarks that start the real program give it: a fresh profile under `root`, drawn
// offscreen, with no keyring to wait for.
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace pelko::bench_program {

inline QProcessEnvironment profileEnvironment(const QString &root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    // A runtime folder of its own: with the shared one, a Pelko already running as this user would take the
    // launch over and the start measured would be a hand-off.
    const QString runtime = root + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // No keyring: the account reads as signed out at once instead of waiting for a bus.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

} // namespace pelko::bench_program
