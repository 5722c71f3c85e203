// The profile's lock file as a later start finds it: the file stays from one start to the next and names the last
// holder, but only a running process that keeps it locked holds the profile. A holder that ended (however), a
// process id since given to another program, a computer sharing the home folder that no longer runs Pelko: all
// give way.
#include "platform/profile_lock.h"
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_profile_lock_detail {

enum Left {
    ended,        // the process the file names has ended
    otherProgram, // its id now belongs to a program that is not Pelko and keeps no lock on the file
    keptLocked,   // a running process keeps the file locked
};

std::unique_ptr<QProcess> started(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->start(program, arguments);
    if (!process->waitForStarted(test::kHangLimitMs))
        return nullptr;
    return process;
}

void stop(QProcess *process)
{
    if (process && process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(test::kHangLimitMs);
    }
}

// The file as a holder writes it: its process id and its computer's name.
bool writeLock(const QString &path, qint64 pid, const QString &host)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(QByteArray::number(pid) + '\n' + host.toUtf8() + '\n') > 0;
}

QString lockFile(const QString &folder)
{
    return folder + u'/' + QLatin1StringView(ProfileLock::kFileName);
}

} // namespace pelko::tst_profile_lock_detail

class ProfileLockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aLeftLockGivesWayALivingOneDoesNot_data()
    {
        using namespace pelko::tst_profile_lock_detail;
        QTest::addColumn<bool>("onThisComputer");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("taken");
        QTest::newRow("its process ended") << true << int(ended) << true;
        QTest::newRow("its id is another program's now") << true << int(otherProgram) << true;
        QTest::newRow("held by a running process") << true << int(keptLocked) << false;
        QTest::newRow("another computer, nobody keeps it locked") << false << int(ended) << true;
        QTest::newRow("another computer, kept locked") << false << int(keptLocked) << false;
    }
    void aLeftLockGivesWayALivingOneDoesNot()
    {
        using namespace pelko;
        namespace d = tst_profile_lock_detail;
        QFETCH(bool, onThisComputer);
        QFETCH(int, left);
        QFETCH(bool, taken);
        const QString folder = test::TestEnvironment::instance().current() + u"/profile-"_s + QTest::currentDataTag();
        QVERIFY(QDir().mkpath(folder));
        const QString path = d::lockFile(folder);
        const QString host = onThisComputer ? QSysInfo::machineHostName() : u"lab-7"_s;

        std::unique_ptr<QProcess> holder;
        const auto stopHolder = qScopeGuard([&] { d::stop(holder.get()); });
        switch (left) {
        case d::ended: {
            const std::unique_ptr<QProcess> ended = d::started(u"true"_s, {});
            QVERIFY(ended);
            const qint64 pid = ended->processId();
            QVERIFY(ended->waitForFinished(test::kHangLimitMs));
            QVERIFY(d::writeLock(path, pid, host));
            break;
        }
        case d::otherProgram:
            holder = d::started(u"sleep"_s, {u"600"_s});
            QVERIFY(holder);
            QVERIFY(d::writeLock(path, holder->processId(), host));
            break;
        case d::keptLocked:
            // flock(1) keeps the file locked while its command runs, as a running Pelko keeps it locked.
            holder = d::started(u"flock"_s, {u"--nonblock"_s, path, u"-c"_s, u"echo locked; exec sleep 600"_s});
            QVERIFY(holder);
            QVERIFY(holder->waitForReadyRead(test::kHangLimitMs));
            QVERIFY(holder->readAllStandardOutput().startsWith("locked"));
            QVERIFY(d::writeLock(path, holder->processId(), host));
            break;
        }

        ProfileLock lock(folder);
        QCOMPARE(lock.tryTake(), taken ? ProfileLock::Outcome::taken : ProfileLock::Outcome::held);
        QCOMPARE(lock.isTaken(), taken);
        const std::optional<ProfileLock::Holder> named = lock.holder();
        QVERIFY(named);
        if (taken) {
            // The file names this process now, for the next launch to read.
            QCOMPARE(named->pid, QCoreApplication::applicationPid());
            QCOMPARE(named->hostName, QSysInfo::machineHostName());
            QVERIFY(named->onThisComputer);
        } else {
            QCOMPARE(named->pid, holder->processId());
            QCOMPARE(named->hostName, host);
            QCOMPARE(named->onThisComputer, onThisComputer);
            // Asked again, still held by the running process, and the file still names it.
            QCOMPARE(lock.tryTake(), ProfileLock::Outcome::held);
            QCOMPARE(lock.holder()->pid, holder->processId());
        }
    }

    // While one holds the profile nobody else takes it, even in the same process; once it is given up, the next
    // takes it at once, though the file stays.
    void aProfileIsHeldUntilGivenUp()
    {
        using namespace pelko;
        const QString folder = test::TestEnvironment::instance().current() + u"/free"_s;
        QVERIFY(QDir().mkpath(folder));
        {
            ProfileLock first(folder);
            QCOMPARE(first.tryTake(), ProfileLock::Outcome::taken);
            QCOMPARE(first.tryTake(), ProfileLock::Outcome::taken);
            ProfileLock second(folder);
            QCOMPARE(second.tryTake(), ProfileLock::Outcome::held);
            QVERIFY(first.isTaken());
        }
        QVERIFY(QFile::exists(tst_profile_lock_detail::lockFile(folder)));
        ProfileLock next(folder);
        QCOMPARE(next.tryTake(), ProfileLock::Outcome::taken);
    }

    // Deleting the lock file, or putting another in its place, under a running holder gives nobody the profile: a
    // later launch finds it held as long as the holder runs, and takes it once the holder gives it up.
    void aLockFileRemovedUnderItsHolderGivesNothingAway_data()
    {
        QTest::addColumn<bool>("replaced"); // a new file in its place rather than none
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced") << true;
    }
    void aLockFileRemovedUnderItsHolderGivesNothingAway()
    {
        using namespace pelko;
        QFETCH(bool, replaced);
        const QString folder = test::TestEnvironment::instance().current() + u"/removed-"_s + QTest::currentDataTag();
        QVERIFY(QDir().mkpath(folder));
        const QString path = tst_profile_lock_detail::lockFile(folder);
        {
            ProfileLock first(folder);
            QCOMPARE(first.tryTake(), ProfileLock::Outcome::taken);
            QVERIFY(QFile::remove(path));
            if (replaced)
                QVERIFY(tst_profile_lock_detail::writeLock(path, 1, QSysInfo::machineHostName()));
            for (int launch = 0; launch < 2; ++launch) {
                ProfileLock second(folder);
                QCOMPARE(second.tryTake(), ProfileLock::Outcome::held);
                QVERIFY(!second.isTaken());
            }
            QVERIFY(first.isTaken());
        }
        ProfileLock next(folder);
        QCOMPARE(next.tryTake(), ProfileLock::Outcome::taken);
        QCOMPARE(next.holder()->pid, QCoreApplication::applicationPid());
    }
};

PELKO_TEST(ProfileLockTest)
#include "tst_profile_lock.moc"
