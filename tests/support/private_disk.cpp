/*
 * Runs the current test function again in a child of the same executable and judges it by the
 * child's output. One environment variable carries the mount point and tells the two processes
 * apart: while it is empty the caller is the parent and starts the child, once set the caller goes
 * straight on. The read-only remount reads that same variable, so it belongs after onPrivateDisk()
 * has returned true.
 */
#include "support/private_disk.h"

#include "support/hang_limit.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::test {

namespace private_disk_detail {
constexpr auto kVariable = "PELKO_TEST_PRIVATE_DISK";
} // namespace private_disk_detail

QString privateDiskPath()
{
    return qEnvironmentVariable(private_disk_detail::kVariable);
}

bool onPrivateDisk(int megabytes)
{
    if (!privateDiskPath().isEmpty())
        return true;
    QTemporaryDir mountPoint;
    if (!mountPoint.isValid()) {
        QTest::qFail("no folder for the private disk", __FILE__, __LINE__);
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(private_disk_detail::kVariable), mountPoint.path());
    environment.insert(u"TMPDIR"_s, mountPoint.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    // A row named "full" of a function fills() is passed as fills:full, which keeps the other rows
    // out of the child.
    if (const char *row = QTest::currentDataTag())
        function += u':' + QString::fromLatin1(row);
    const QString className = QString::fromLatin1(QTest::testObject()->metaObject()->className());
    // The shell gets the mount point as $0 and the program with its arguments as "$@", so no path
    // is spliced into the script.
    child.start(u"unshare"_s, {u"-rm"_s, u"sh"_s, u"-c"_s,
                               u"mount -t tmpfs -o size=%1m pelko-test-disk \"$0\" && exec \"$@\""_s.arg(megabytes),
                               mountPoint.path(), QCoreApplication::applicationFilePath(), u"-class"_s, className,
                               function});
    const bool finished = child.waitForFinished(kHangLimitMs);
    const QByteArray output = child.readAll();
    // A skipped test exits with 0 too, hence the demand for a PASS line; the parenthesis stops a
    // longer function name from matching.
    const QByteArray passed = "PASS   : " + className.toLatin1() + "::" + QTest::currentTestFunction() + '(';
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !output.contains(passed))
        QTest::qFail(QByteArray("the run on the private disk failed:\n" + output).constData(), __FILE__, __LINE__);
    return false;
}

bool remountPrivateDiskReadOnly()
{
    QProcess mount;
    mount.start(u"mount"_s, {u"-o"_s, u"remount,ro"_s, privateDiskPath()});
    return mount.waitForFinished(kHangLimitMs) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
}

} // namespace pelko::test
