#pragma once
// The environment the benchmarks that start the real program give it: a fresh profile under `root`, drawn
// offscreen, with no keyring to wait for.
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
    // No keyring: the account reads as signed out at once instead of waiting for a bus.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

} // namespace pelko::bench_program
