// Audio holds on a real data folder: recording folders with a CAF part and a session file, imported source files,
// holds moved aside and back, purged, expired on the server's clock, and hostile records and folder names that
// must neither crash a sweep nor reach outside the data folder.
#include "audio/caf_part_file.h"
#include "core/app_paths.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "integrations/cloudaudio/audio_cloud_sync.h"
#include "library/file_store.h"
#include "support/test_registry.h"
#include "sync/audio_hold.h"
#include "sync/pending_delete.h"
#include "sync_clock_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_audio_hold_detail {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A recording folder as the recorder leaves it: one CAF part and the session file.
void makeRecordingFolder(const QUuid &id)
{
    const QString folder = FileStore::recordingFolder(id);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(CafPartFile::create(folder + u"/part-1.caf"_s).has_value());
    writeFile(folder + u"/session.json"_s, R"({"parts":["part-1.caf"]})");
}

void holdNow(const QUuid &id, const std::optional<QString> &source, AudioHold::Info info = {})
{
    QMutexLocker locker(&AudioHold::lock());
    AudioHold::hold(id, FileStore::recordingFolder(id), source, info);
    AudioHold::setInfo(id, info);
}

bool setImmutable(const QString &path, bool immutable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// A folder nobody may change, root included (root passes by permissions; the immutable flag stops it where the
// file system has one). True when the folder is as asked.
bool setReadOnly(const QString &path, bool readOnly)
{
    const bool root = geteuid() == 0;
    if (!readOnly && root)
        setImmutable(path, false);
    QFile::setPermissions(path, readOnly ? QFile::ReadOwner | QFile::ExeOwner
                                         : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (readOnly && root && !setImmutable(path, true))
        return false;
    const QString probe = path + u"/probe"_s;
    if (QDir().mkdir(probe)) {
        QDir().rmdir(probe);
        return !readOnly;
    }
    return readOnly;
}

} // namespace tst_audio_hold_detail

class AudioHoldTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        for (const QString &name : {u"PendingDeletion"_s, u"Recordings"_s, u"Sources"_s})
            QDir(appSupportFolder() + u'/' + name).removeRecursively();
    }
    void cleanup()
    {
        QThreadPool::globalInstance()->waitForDone();
        m_fixture.tearDown();
    }

    void holdMovesWhatThereIs()
    {
        using namespace tst_audio_hold_detail;
        const QUuid id = QUuid::createUuid();
        makeRecordingFolder(id);
        holdNow(id, std::nullopt);
        const QString hold = AudioHold::holdFolder(id);
        QVERIFY(QFileInfo::exists(hold + u"/recording/part-1.caf"_s));
        QVERIFY(QFileInfo::exists(hold + u"/recording/session.json"_s));
        QVERIFY(!QFileInfo::exists(FileStore::recordingFolder(id)));
        QCOMPARE(QDir(hold).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"recording"_s});
        const auto info = AudioHold::info(id);
        QVERIFY(info && !info->leftRecording && !info->leftSource);

        // Held again while the first hold is still there: the next free name, with a source this time.
        makeRecordingFolder(id);
        const QString source = FileStore::storedFilePath(u"lecture.m4a"_s);
        writeFile(source, "source bytes");
        holdNow(id, source);
        QVERIFY(QFileInfo::exists(hold + u"/recording-2/part-1.caf"_s));
        QCOMPARE(readFile(hold + u"/source/lecture.m4a"_s), QByteArray("source bytes"));
        QVERIFY(!QFileInfo::exists(source));

        // Neither folder nor source: no hold folder stays, the record is still the caller's to store.
        const QUuid bare = QUuid::createUuid();
        holdNow(bare, FileStore::storedFilePath(u"missing.m4a"_s));
        QVERIFY(!QFileInfo::exists(AudioHold::holdFolder(bare)));
        QVERIFY(AudioHold::info(bare));
    }

    void variantsAndUniqueNames()
    {
        const QString folder = appSupportFolder() + u"/PendingDeletion/names"_s;
        for (const QString &name : {u"recording"_s, u"recording-10"_s, u"recording-2"_s, u"recording-x"_s,
                                    u"recordings"_s, u".recording-3"_s, u"source-4"_s})
            QVERIFY(QDir().mkpath(folder + u'/' + name));
        QCOMPARE(AudioHold::variants(folder, u"recording"_s),
                 (QStringList{folder + u"/recording"_s, folder + u"/recording-2"_s, folder + u"/recording-10"_s}));
        QCOMPARE(AudioHold::uniqueURL(folder, u"recording"_s), folder + u"/recording-3"_s);
        QCOMPARE(AudioHold::uniqueURL(folder, u"source"_s), folder + u"/source"_s);
        QVERIFY(AudioHold::variants(folder + u"/absent"_s, u"recording"_s).isEmpty());

        // A hidden file deep down counts; empty folders do not.
        QVERIFY(!AudioHold::containsRegularFile(folder));
        tst_audio_hold_detail::writeFile(folder + u"/recording-x/a/.hidden"_s, "x");
        QVERIFY(AudioHold::containsRegularFile(folder));
        QVERIFY(!AudioHold::containsRegularFile(folder + u"/absent"_s));
    }

    void restoreMergesNewestFirstAndNeverOverwrites()
    {
        using namespace tst_audio_hold_detail;
        const QUuid id = QUuid::createUuid();
        const QString hold = AudioHold::holdFolder(id);
        writeFile(hold + u"/recording/part-1.caf"_s, "older take");
        writeFile(hold + u"/recording/session.json"_s, "same session");
        writeFile(hold + u"/recording-2/part-1.caf"_s, "newer take");
        writeFile(hold + u"/recording-2/session.json"_s, "same session");
        writeFile(hold + u"/source/lecture.m4a"_s, "source");
        AudioHold::Info info;
        info.local = RecordingPayload::LocalFields{.storedFileName = u"lecture.m4a"_s, .progress = 1.0};
        AudioHold::setInfo(id, info);

        AudioHold::restore(id);
        const QString recording = FileStore::recordingFolder(id);
        QCOMPARE(readFile(recording + u"/part-1.caf"_s), QByteArray("newer take"));
        QCOMPARE(readFile(recording + u"/session.json"_s), QByteArray("same session"));
        QCOMPARE(readFile(FileStore::storedFilePath(u"lecture.m4a"_s)), QByteArray("source"));
        // The differing take stays held, the identical session file is gone from the hold.
        QCOMPARE(readFile(hold + u"/recording/part-1.caf"_s), QByteArray("older take"));
        QVERIFY(!QFileInfo::exists(hold + u"/recording/session.json"_s));
        QVERIFY(!QFileInfo::exists(hold + u"/recording-2"_s));
        QCOMPARE(AudioHold::info(id)->state, AudioHold::State::released);

        // The local fields go out once; the record stays while a file is held.
        QCOMPARE(AudioHold::takeLocalFields(id)->storedFileName, std::optional(u"lecture.m4a"_s));
        QVERIFY(!AudioHold::takeLocalFields(id));
        QVERIFY(AudioHold::info(id));
    }

    void restoreWithoutRecord()
    {
        using namespace tst_audio_hold_detail;
        const QUuid nothing = QUuid::createUuid();
        AudioHold::restore(nothing);
        QVERIFY(!AudioHold::info(nothing) && !QFileInfo::exists(AudioHold::holdFolder(nothing)));

        const QUuid id = QUuid::createUuid();
        makeRecordingFolder(id);
        holdNow(id, std::nullopt);
        AudioHold::forget(id);
        QVERIFY(!AudioHold::info(id));
        AudioHold::restore(id);
        QVERIFY(QFileInfo::exists(FileStore::recordingFolder(id) + u"/part-1.caf"_s));
        QVERIFY(!QFileInfo::exists(AudioHold::holdFolder(id)));
        QVERIFY(!AudioHold::info(id));
        QVERIFY(!AudioHold::takeLocalFields(id));
    }

    void dropPurgesOnThePool()
    {
        using namespace tst_audio_hold_detail;
        const QUuid id = QUuid::createUuid();
        makeRecordingFolder(id);
        holdNow(id, std::nullopt);
        AudioHold::drop(id);
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!QFileInfo::exists(AudioHold::holdFolder(id)));
        QVERIFY(!AudioHold::info(id));

        const QUuid never = QUuid::createUuid();
        AudioHold::drop(never);
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!AudioHold::info(never));
    }

    // A test that replaces the user defaults waits there for a purge still on its way, which writes into them: the
    // dropped record is gone from the old store's file once the replacement has returned. The pool is kept busy,
    // so the purge has not begun when the replacement is asked for.
    void replacingTheUserDefaultsWaitsForAPurge()
    {
        using namespace tst_audio_hold_detail;
        const QUuid id = QUuid::createUuid();
        makeRecordingFolder(id);
        holdNow(id, std::nullopt);
        const QString file = Settings::standard().filePath();
        QThreadPool &pool = *QThreadPool::globalInstance();
        QSemaphore release;
        for (int i = 0; i < pool.maxThreadCount(); ++i)
            pool.start([&release] { release.tryAcquire(1, 20000); });
        AudioHold::drop(id);
        Settings::setStandard(std::make_shared<Settings>());
        const bool purged = !Settings(file).bytesValue(QLatin1String(AudioHold::kInfoKey)).has_value();
        release.release(pool.maxThreadCount());
        pool.waitForDone();
        QVERIFY(purged);
        QVERIFY(!QFileInfo::exists(AudioHold::holdFolder(id)));
    }

    // Drops here against their purges on the pool and purges here, thousands of them: whichever comes first, each
    // round ends with no hold folder and no record left. (Quitting and switching the library wait for the purges
    // still running: tests/app.)
    void dropsAndPurgesAgainstEachOther()
    {
        using namespace tst_audio_hold_detail;
        // In memory: thousands of writes to a file would make the test slow, not sharper.
        Settings::setStandard(std::make_shared<Settings>());
        for (int round = 0; round < 200; ++round) {
            QList<QUuid> ids;
            for (int i = 0; i < 10; ++i) {
                const QUuid id = QUuid::createUuid();
                writeFile(FileStore::recordingFolder(id) + u"/part-1.caf"_s, "audio");
                holdNow(id, std::nullopt);
                AudioHold::drop(id);
                AudioHold::purge(id);
                AudioHold::drop(id);
                ids.append(id);
            }
            const auto settled = [&ids] {
                return std::ranges::none_of(ids, [](const QUuid &id) {
                    return QFileInfo::exists(AudioHold::holdFolder(id)) || AudioHold::info(id);
                });
            };
            QTRY_VERIFY(settled());
        }
    }

    void sweepExpiresOnTheServerClock_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<QString>("pendingFor");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("exactly 30 days") << 2592000.0 << QString() << false;
        QTest::newRow("a second older") << 2592001.0 << QString() << true;
        QTest::newRow("a year, pending for another user") << 31536000.0 << u"U2"_s << false;
    }
    void sweepExpiresOnTheServerClock()
    {
        using namespace tst_audio_hold_detail;
        QFETCH(double, age);
        QFETCH(QString, pendingFor);
        QFETCH(bool, dropped);
        m_fixture.learnServerClock(7200);
        const Date serverNow = *SyncAPI::serverNow();
        const QUuid id = QUuid::createUuid();
        makeRecordingFolder(id);
        AudioHold::Info info;
        info.at = serverNow.addingTimeInterval(-age);
        holdNow(id, std::nullopt, info);
        if (!pendingFor.isEmpty())
            PendingDelete::mark({id}, pendingFor, Date::fromReferenceSeconds(1), false);

        const QString cloudCache = AudioCloudSync::shared().cacheFolder(id);
        QVERIFY(QDir().mkpath(cloudCache));

        AudioHold::sweep(serverNow);
        QCoreApplication::processEvents(); // the backup forgets on the main thread
        QCOMPARE(QFileInfo::exists(cloudCache), !dropped);
        QCOMPARE(QFileInfo::exists(AudioHold::holdFolder(id) + u"/recording/part-1.caf"_s), !dropped);
        QCOMPARE(!AudioHold::info(id), dropped);
        if (!dropped)
            QCOMPARE(AudioHold::info(id)->at, info.at);
    }

    void sweepWithoutServerTimeStampsNothing()
    {
        using namespace tst_audio_hold_detail;
        const QUuid undated = QUuid::createUuid();
        makeRecordingFolder(undated);
        holdNow(undated, std::nullopt);
        const QUuid dropped = QUuid::createUuid();
        writeFile(AudioHold::holdFolder(dropped) + u"/recording/part-1.caf"_s, "x");
        AudioHold::setInfo(dropped, AudioHold::Info{.state = AudioHold::State::dropped});
        const QUuid released = QUuid::createUuid();
        writeFile(AudioHold::holdFolder(released) + u"/recording/part-1.caf"_s, "x");
        AudioHold::setInfo(released, AudioHold::Info{.state = AudioHold::State::released});
        // A hold folder from long ago without a record: no age can be told without the server.
        const QUuid orphan = QUuid::createUuid();
        writeFile(AudioHold::holdFolder(orphan) + u"/recording/part-1.caf"_s, "x");

        AudioHold::sweep(std::nullopt);
        QVERIFY(!AudioHold::info(undated)->at);
        QVERIFY(!AudioHold::info(dropped) && !QFileInfo::exists(AudioHold::holdFolder(dropped)));
        QVERIFY(!AudioHold::info(released));
        QVERIFY(QFileInfo::exists(FileStore::recordingFolder(released) + u"/part-1.caf"_s));
        QVERIFY(!AudioHold::info(orphan));
        QVERIFY(QFileInfo::exists(AudioHold::holdFolder(orphan)));

        // With the server's time the undated holds count from this sweep.
        m_fixture.learnServerClock(0);
        AudioHold::sweep(m_fixture.clock->now());
        QCOMPARE(AudioHold::info(undated)->at, std::optional(m_fixture.clock->now()));
    }

    void failedMoveIsCompletedByALaterSweep()
    {
        using namespace tst_audio_hold_detail;
        const QUuid id = QUuid::createUuid();
        makeRecordingFolder(id);
        const QString recordings = appSupportFolder() + u"/Recordings"_s;
        if (!setReadOnly(recordings, true)) {
            setReadOnly(recordings, false);
            QSKIP("this file system cannot make a folder read-only for the test's user");
        }
        holdNow(id, std::nullopt);
        QVERIFY(setReadOnly(recordings, false));
        QVERIFY(AudioHold::info(id)->leftRecording);
        QVERIFY(QFileInfo::exists(FileStore::recordingFolder(id) + u"/part-1.caf"_s));

        AudioHold::sweep(std::nullopt);
        QVERIFY(!AudioHold::info(id)->leftRecording);
        QVERIFY(!QFileInfo::exists(FileStore::recordingFolder(id)));
        QVERIFY(QFileInfo::exists(AudioHold::holdFolder(id) + u"/recording/part-1.caf"_s));
    }

    void hostileRecordsStayInsideTheDataFolder_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("readable");
        QTest::newRow("an array") << QByteArray("[1,2]") << false;
        QTest::newRow("an unknown state") << QByteArray(R"({"%1":{"state":"gone","leftRecording":false}})") << false;
        QTest::newRow("a date of text") << QByteArray(R"({"%1":{"state":"held","at":"1","leftRecording":false}})")
                                        << false;
        QTest::newRow("nulls for absent members")
            << QByteArray(R"({"%1":{"state":"held","at":null,"local":null,"leftRecording":false,"leftSource":null}})")
            << true;
        QTest::newRow("a source name climbing out")
            << QByteArray(R"({"%1":{"state":"dropped","leftRecording":false,"leftSource":"../../outside.txt"}})")
            << true;
        QTest::newRow("ids that are no UUIDs")
            << QByteArray(R"({"../../outside":{"state":"dropped","leftRecording":true},)"
                          R"("%2":{"state":"dropped","leftRecording":true}})")
            << true;
    }
    void hostileRecordsStayInsideTheDataFolder()
    {
        using namespace tst_audio_hold_detail;
        QFETCH(QByteArray, stored);
        QFETCH(bool, readable);
        const QUuid id = QUuid::createUuid();
        QTemporaryDir outside;
        const QString outsideFile = outside.filePath(u"outside.txt"_s);
        writeFile(outsideFile, "keep me");
        // Files that sit where a careless path would lead.
        writeFile(appSupportFolder() + u"/../outside.txt"_s, "keep me too");
        const QString lowerCaseID = uuidText(id).toLower();
        Settings::standard().setBytes(u"trash.holdInfo"_s,
                                      QString::fromUtf8(stored)
                                          .replace(u"%1"_s, uuidText(id))
                                          .replace(u"%2"_s, lowerCaseID)
                                          .toUtf8());
        QCOMPARE(!AudioHold::loadInfo().isEmpty(), readable);

        // A hold folder that is a link out of the data folder, and folders with names that are no ids.
        QDir().mkpath(AudioHold::pendingDeletionFolder());
        const QUuid linked = QUuid::createUuid();
        QVERIFY(QFile::link(outside.path(), AudioHold::holdFolder(linked)));
        QDir().mkpath(AudioHold::pendingDeletionFolder() + u"/not-a-uuid/recording"_s);
        writeFile(AudioHold::pendingDeletionFolder() + u"/not-a-uuid/recording/x"_s, "x");

        m_fixture.learnServerClock(0);
        AudioHold::sweep(m_fixture.clock->now().addingTimeInterval(400 * 86400.0));
        QCOMPARE(readFile(outsideFile), QByteArray("keep me"));
        QCOMPARE(readFile(appSupportFolder() + u"/../outside.txt"_s), QByteArray("keep me too"));
        QVERIFY(QFileInfo::exists(AudioHold::pendingDeletionFolder() + u"/not-a-uuid/recording/x"_s));
        QFile::remove(appSupportFolder() + u"/../outside.txt"_s);
    }

private:
    test::SyncClockFixture m_fixture;
};

PELKO_TEST(AudioHoldTest)
#include "tst_audio_hold.moc"
