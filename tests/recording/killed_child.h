#pragma once
// A child process of this test executable that runs one test function of its own and is killed with SIGKILL in the
// middle of its work, for tests of what survives a crash. The child reports its progress on standard output, one
// "<prefix><number>" line at a time.
#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <functional>
#include <utility>

namespace pelko::test {

// The number of the last complete line that starts with `prefix`; 0 when there is none. The last piece of the
// output has no line feed yet (or is empty): it may be cut short and is not read.
inline qint64 lastReported(const QByteArray &output, const QByteArray &prefix)
{
    qint64 number = 0;
    const QList<QByteArray> lines = output.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].startsWith(prefix))
            number = lines[i].mid(prefix.size()).toLongLong();
    }
    return number;
}

// The child's last step: reports `ready` with the number 1 on its output, then turns `tick` (the clock moved on a
// little) every 20 ms until it is killed.
[[noreturn]] inline void reportReadyUntilKilled(const QByteArray &ready, const std::function<void()> &tick)
{
    std::fprintf(stdout, "%s1\n", ready.constData());
    std::fflush(stdout);
    for (;;) {
        tick();
        QThread::usleep(20000);
    }
}

// Runs `testClass`'s `function` in a child with `variables` added to the environment, reads its output until
// `killNow` holds for it, kills the child and gives everything it wrote. Fails the test when the child ends first
// or does not die of the kill.
inline void runAndKill(const QString &testClass, const QString &function,
                       const QList<std::pair<QString, QString>> &variables,
                       const std::function<bool(const QByteArray &output)> &killNow, QByteArray &output)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : variables)
        environment.insert(name, value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-class"), testClass, function});
    QVERIFY(child.waitForStarted());
    output.clear();
    while (!killNow(output)) {
        QVERIFY2(child.state() == QProcess::Running || child.bytesAvailable() > 0,
                 child.readAllStandardError().constData());
        child.waitForReadyRead(10000);
        output += child.readAllStandardOutput();
    }
    // Killed in the middle of its work, with no chance to close anything.
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    output += child.readAllStandardOutput();
}

} // namespace pelko::test
