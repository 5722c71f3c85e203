/*
 * Writes trace lines and reads the log file back to check their format, their order across threads
 * and that separate processes append to one file. The tests share that file, so those that read it
 * back remove it first. The process test starts this same test program again with childTraces as
 * its only test, and hands over a name and the cache folder in environment variables.
 */
#include "audio/stop_trace.h"
#include "core/clock.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <thread>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_stop_trace_detail {

// Marks a process as the child; its value is the name the child puts in its lines, so "first"
// gives "first one" and "first two".
const char *const kChildVariable = "PELKO_STOP_TRACE_CHILD";
const char *const kCacheVariable = "PELKO_STOP_TRACE_CACHE";

// Gives an empty list if the file can't be opened, but one empty string if the file is there and
// empty.
QStringList traceLines()
{
    stopTraceFlush();
    QFile file(stopTraceFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Without this, the newline that ends the last line would give an extra empty entry: "a\nb\n"
    // would split into three.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

} // namespace tst_stop_trace_detail

class StopTraceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The child's part: traces two lines in a process of its own. Skipped when run on its own.
    void childTraces()
    {
        using namespace tst_stop_trace_detail;
        if (qEnvironmentVariableIsEmpty(kChildVariable))
            QSKIP("runs as the child of linesAppendAcrossProcesses");
        // Must come before the first stopTrace(), so that the child's lines go to the parent's
        // cache folder.
        qputenv("XDG_CACHE_HOME", qgetenv(kCacheVariable));
        const QString name = qEnvironmentVariable(kChildVariable);
        stopTrace(name + u" one"_s);
        stopTrace(name + u" two"_s);
        stopTraceFlush();
    }

    // The first line creates the file (and its folder); lines carry the local time of the call and the thread
    // it was made on.
    void lineFormat()
    {
        const QString path = stopTraceFilePath();
        QVERIFY(path.endsWith(u"/pelko-stop-trace.log"_s));
        QFile::remove(path);
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        auto clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        // Small values show the zero padding: 9:05:07 and 42 ms must come out as 09:05:07.042.
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 5, 7, 42), Qt::LocalTime);
        clock->setWallTime(Date::fromDateTime(at));
        stopTrace(u"stop: begin"_s);
        // The join puts this line second and keeps it under the manual clock. Only the start of a
        // message gets a prefix, so the text after the line break stands bare and two calls give
        // three lines.
        std::thread([] { stopTrace(u"engine: finish\nsecond line"_s); }).join();
        // Done before the comparison, because a failed QCOMPARE returns at once and would leave
        // the manual clock in place for later tests.
        Clock::setShared(nullptr);
        QCOMPARE(tst_stop_trace_detail::traceLines(),
                 (QStringList{u"09:05:07.042 [main] stop: begin"_s, u"09:05:07.042 [bg] engine: finish"_s,
                              u"second line"_s}));
    }

    // Calls from several threads arrive whole and in the order they were made.
    void linesKeepCallOrder()
    {
        QFile::remove(stopTraceFilePath());
        constexpr int kThreads = 4;
        constexpr int kLines = 200;
        std::vector<std::jthread> threads;
        QMutex order;
        QStringList called;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t, &order, &called] {
                for (int i = 0; i < kLines; ++i) {
                    const QString message = u"thread %1 line %2 "_s.arg(t).arg(i) + QString(60, u'x');
                    // The lock makes the call order known; the trace must keep it.
                    const QMutexLocker locker(&order);
                    stopTrace(message);
                    called.append(message);
                }
            });
        }
        // Destroying a jthread joins it, so from here on all calls have been made and `called` can
        // be read without the lock.
        threads.clear();
        const QStringList lines = tst_stop_trace_detail::traceLines();
        QCOMPARE(lines.size(), kThreads * kLines);
        static const QRegularExpression prefix(u"^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d \\[bg\\] "_s);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY2(prefix.match(lines[i]).hasMatch(), qPrintable(lines[i]));
            // The prefix is 18 characters long: 12 for the time, a space, 4 for "[bg]" and another
            // space.
            QCOMPARE(lines[i].mid(18), called[i]);
        }
    }

    // Later processes append to what earlier ones wrote.
    void linesAppendAcrossProcesses()
    {
        using namespace tst_stop_trace_detail;
        QFile::remove(stopTraceFilePath());
        stopTrace(u"parent"_s);
        // The parent's line has to be in the file before a child starts, or the order checked
        // below would not be certain.
        stopTraceFlush();
        for (const QString &child : {u"first"_s, u"second"_s}) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kChildVariable), child);
            environment.insert(QString::fromLatin1(kCacheVariable), qEnvironmentVariable("XDG_CACHE_HOME"));
            process.setProcessEnvironment(environment);
            process.start(QCoreApplication::applicationFilePath(), {u"-class"_s, u"StopTraceTest"_s, u"childTraces"_s});
            // Each child ends before the next one starts, which fixes the order of their lines.
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitCode(), 0);
        }
        stopTrace(u"parent again"_s);
        QStringList messages;
        // Drops the first two fields, time and thread, and keeps the spaces in the message:
        // "09:05:07.042 [main] first one" becomes "first one".
        for (const QString &line : traceLines())
            messages.append(line.section(u' ', 2));
        QCOMPARE(messages, (QStringList{u"parent"_s, u"first one"_s, u"first two"_s, u"second one"_s,
                                        u"second two"_s, u"parent again"_s}));
    }
};

PELKO_TEST(StopTraceTest)
#include "tst_stop_trace.moc"
