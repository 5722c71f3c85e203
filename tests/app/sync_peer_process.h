#pragma once
// Another device of the signed-in user, for tests that follow one account on two devices: support/sync_peer_main.cpp
// in a process of its own, with its own profile.
#include "support/hang_limit.h"

#include <QByteArray>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>
#include <utility>

namespace pelko::test {

// Runs the other device with its HOME and XDG folders under `home` and `variables` added to its environment, on
// `arguments` (user, session token, command and its words); `shown` receives the object it printed. Fails the test
// when it does not end with a clean sync.
inline void runSyncPeer(const QString &home, const QStringList &arguments,
                        const QList<std::pair<QString, QString>> &variables, QJsonObject &shown)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[variable, folder] :
         {std::pair{"HOME", ""}, {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CONFIG_HOME", "/.config"},
          {"XDG_CACHE_HOME", "/.cache"}, {"XDG_STATE_HOME", "/.local/state"}}) {
        QVERIFY(QDir().mkpath(home + QLatin1String(folder)));
        environment.insert(QLatin1String(variable), home + QLatin1String(folder));
    }
    for (const auto &[name, value] : variables)
        environment.insert(name, value);
    QProcess peer;
    peer.setProcessEnvironment(environment);
    peer.start(QStringLiteral(PELKO_SYNC_PEER), arguments);
    // The server answers on this thread: the wait turns the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QProcess::NotRunning, kHangLimitMs);
    const QByteArray output = peer.readAllStandardOutput();
    QVERIFY2(peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0,
             qPrintable(QString::fromUtf8(output + peer.readAllStandardError())));
    shown = QJsonDocument::fromJson(output.trimmed()).object();
}

} // namespace pelko::test
