/*
 * Reruns this test executable for a single class under dbus-run-session and judges the child by
 * its exit code and its printed totals.
 */
#include "support/fake_notification_service.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace pelko::test {

QByteArray runClassOnPrivateBus(const QString &testClass, const char *flag)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty())
        return QByteArrayLiteral("!needs dbus-run-session");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(flag), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QCoreApplication::applicationFilePath(), QStringLiteral("-class"), testClass});
    if (!child.waitForFinished(60000))
        return QByteArrayLiteral("!the child did not finish");
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    // The exit code alone is not enough: a skipped test does not fail the run, so the totals must
    // show 0 failed and 0 skipped, and a run in which nothing passed is refused too.
    const bool passed = child.exitCode() == 0 && output.contains(" passed, 0 failed, 0 skipped")
        && !output.contains("Totals: 0 passed");
    return passed ? output : '!' + output;
}

} // namespace pelko::test
