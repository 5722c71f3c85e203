#include "core/clock.h"
#include "library/library_maintenance.h"
#include "library/library_store.h"
#include "support/file_size_limit.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;

namespace tst_library_maintenance_detail {

// A notes document of about 100 KB (25 pages of the log), different for each project.
QByteArray notesOf(int n)
{
    QByteArray notes;
    notes.reserve(100 * 1024);
    while (notes.size() < 100 * 1024)
        notes += QCryptographicHash::hash(QByteArray(QByteArray::number(n) + QByteArray::number(notes.size())),
                                          QCryptographicHash::Sha256);
    return notes;
}

bool saveProject(LibraryStore &store, int n)
{
    auto project = std::make_unique<MeetingProject>(QStringLiteral("project %1").arg(n), SourceKind::recording);
    project->setNotesDocData(notesOf(n));
    store.insert(std::move(project));
    return bool(store.save());
}

// The store holds `count` projects, each whole.
bool holdsProjects(LibraryStore &store, int count)
{
    const auto projects = store.fetchProjects();
    if (!projects || projects->size() != count)
        return false;
    for (MeetingProject *project : *projects) {
        const int n = project->title().section(u' ', 1).toInt();
        if (project->notesDocData() != notesOf(n)) {
            qWarning() << "project" << n << "is not whole";
            return false;
        }
    }
    return true;
}

qint64 logSize(const QString &path)
{
    return QFileInfo(path + u"-wal").size();
}

// The log header's checkpoint count and salts, which change each time the log starts over from its beginning.
QByteArray logGeneration(const QString &path)
{
    QFile log(path + u"-wal");
    return log.open(QIODevice::ReadOnly) ? log.read(24).mid(12) : QByteArray();
}

int schemaVersion(const QString &path)
{
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("version"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
            version = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("version"));
    return version;
}

QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

int maintenanceConnections()
{
    int count = 0;
    for (const QString &name : QSqlDatabase::connectionNames())
        count += name.endsWith(u".maintenance");
    return count;
}

} // namespace tst_library_maintenance_detail

class LibraryMaintenanceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath(QStringLiteral("Pelko.store"));
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
    }
    void cleanup() { Clock::setShared(nullptr); }

    // Saves leave their pages in the log, past the length at which SQLite would checkpoint inside a save; the
    // database file takes them in after a quiet second. A disk too full for that checkpoint costs the checkpoint
    // only: every save that returned stays readable, and a later quiet second copies them once there is room.
    void aFullDiskDuringACheckpointLosesNoSave()
    {
        namespace detail = tst_library_maintenance_detail;
        auto opened = LibraryStore::open(m_path);
        QVERIFY(opened && (*opened)->maintenance());
        std::unique_ptr<LibraryStore> store = std::move(*opened);
        store->setAutosaveEnabled(false);
        QSignalSpy checkpoints(store->maintenance(), &LibraryMaintenance::checkpointFinished);
        // 5.5 MB: past SQLite's 4 MB, short of the maintenance's limit with the pages of each row's indexes besides
        constexpr int kProjects = 55;
        for (int n = 0; n < kProjects; ++n)
            QVERIFY(detail::saveProject(*store, n));
        const qint64 fileBefore = QFileInfo(m_path).size();
        QVERIFY2(fileBefore < 1'000'000, QByteArray::number(fileBefore));
        QVERIFY(detail::logSize(m_path) > 5'500'000);
        m_clock->advance(LibraryMaintenance::kQuietTime - Milliseconds(1));
        QTest::qWait(20);
        QCOMPARE(checkpoints.count(), 0);

        {
            const test::FileSizeLimit diskFull(fileBefore + 4096);
            m_clock->advance(Milliseconds(1));
            QVERIFY(checkpoints.wait());
            QCOMPARE(checkpoints.takeFirst().first().toBool(), false);
            auto reader = LibraryStore::open(m_path, LibraryStore::Access::readOnly);
            QVERIFY(reader);
            QVERIFY(detail::holdsProjects(**reader, kProjects));
            QVERIFY(detail::holdsProjects(*store, kProjects));
        }

        m_clock->advance(LibraryMaintenance::kQuietTime);
        QVERIFY(checkpoints.wait());
        QCOMPARE(checkpoints.takeFirst().first().toBool(), true);
        QVERIFY(QFileInfo(m_path).size() > 5'500'000);
        QVERIFY(detail::saveProject(*store, kProjects));
        store.reset();
        // Closed: the log is empty.
        QCOMPARE(detail::logSize(m_path), 0);

        auto reopened = LibraryStore::open(m_path);
        QVERIFY(reopened);
        QVERIFY(detail::holdsProjects(**reopened, kProjects + 1));
        reopened->reset();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(m_path);
        QVERIFY(db.open());
        QSqlQuery check(db);
        QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
        check = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    // The first commit after a checkpoint that copied the whole log starts the log over and waits for the disk to
    // take the log's new header, whatever the commit's own sync. The worker makes that commit as it checkpoints, so
    // the next save (one of a sync's, which leaves its sync to the pool) only adds to the log; and what the library
    // holds is what it held. So too for a log that no save of this session wrote: the one the open wrote as it made
    // the library's tables.
    void theWorkerStartsTheLogOverAfterACheckpoint_data()
    {
        QTest::addColumn<int>("projects");
        QTest::newRow("a log of saves") << 4;
        QTest::newRow("the log the open wrote") << 0;
    }
    void theWorkerStartsTheLogOverAfterACheckpoint()
    {
        namespace detail = tst_library_maintenance_detail;
        QFETCH(const int, projects);
        auto opened = LibraryStore::open(m_path);
        QVERIFY(opened && (*opened)->maintenance());
        std::unique_ptr<LibraryStore> store = std::move(*opened);
        store->setAutosaveEnabled(false);
        QSignalSpy checkpoints(store->maintenance(), &LibraryMaintenance::checkpointFinished);
        for (int n = 0; n < projects; ++n)
            QVERIFY(detail::saveProject(*store, n));
        const QByteArray before = detail::logGeneration(m_path);
        QCOMPARE(before.size(), 12);
        m_clock->advance(LibraryMaintenance::kQuietTime);
        QVERIFY(checkpoints.wait());
        QCOMPARE(checkpoints.takeFirst().first().toBool(), true);
        const QByteArray started = detail::logGeneration(m_path);
        QVERIFY(started != before);
        QCOMPARE(detail::schemaVersion(m_path), LibraryStore::kSchemaVersion);

        auto project = std::make_unique<MeetingProject>(QStringLiteral("project %1").arg(projects), SourceKind::recording);
        project->setNotesDocData(detail::notesOf(projects));
        store->insert(std::move(project));
        QVERIFY(store->save(LibraryStore::DiskSync::deferred));
        QCOMPARE(detail::logGeneration(m_path), started);
        QVERIFY(store->syncSavesToDiskNow());
        store.reset();
        auto reopened = LibraryStore::open(m_path);
        QVERIFY(reopened);
        QVERIFY(detail::holdsProjects(**reopened, projects + 1));
    }

    // Saves that leave their sync for later and come back to back (a sync applying a page of items) get no
    // checkpoint pass while the log stays within its allowance for them, so none lets the log start over under a
    // save; their writer has it copied and started over once it pauses, and the library holds every save.
    void deferredSavesLeaveTheCheckpointToTheirPause()
    {
        namespace detail = tst_library_maintenance_detail;
        auto opened = LibraryStore::open(m_path);
        QVERIFY(opened && (*opened)->maintenance());
        std::unique_ptr<LibraryStore> store = std::move(*opened);
        store->setAutosaveEnabled(false);
        QSignalSpy checkpoints(store->maintenance(), &LibraryMaintenance::checkpointFinished);
        constexpr int kProjects = 120; // 12 MB: past the limit of ordinary saves, within the allowance
        static_assert(kProjects * 25 > LibraryMaintenance::kCheckpointPages);
        static_assert(kProjects * 30 < LibraryMaintenance::kCheckpointPages * LibraryMaintenance::kDeferredLogFactor);
        for (int n = 0; n < kProjects; ++n) {
            auto project = std::make_unique<MeetingProject>(QStringLiteral("project %1").arg(n), SourceKind::recording);
            project->setNotesDocData(detail::notesOf(n));
            store->insert(std::move(project));
            QVERIFY(store->save(LibraryStore::DiskSync::deferred));
        }
        const QByteArray grown = detail::logGeneration(m_path);
        QFuture<bool> checkpointing = store->checkpointLog();
        QTRY_VERIFY_WITH_TIMEOUT(checkpointing.isFinished(), test::kHangLimitMs);
        QVERIFY(checkpointing.result());
        QCoreApplication::processEvents();
        QCOMPARE(checkpoints.count(), 0);
        QVERIFY(detail::logGeneration(m_path) != grown);
        QVERIFY(QFileInfo(m_path).size() > 12'000'000);
        QVERIFY(store->syncSavesToDiskNow());
        QVERIFY(detail::holdsProjects(*store, kProjects));
    }

    // Past their allowance, deferred saves that come back to back ask their writer to pause for the checkpoint, and
    // the worker leaves the log to that pause: it runs no pass of its own meanwhile, so no save of the burst ever
    // waits for one (a pass that lets the log start over holds the library's writes back while the disk takes the
    // log's new header). Each pause starts the log over, so it never grows far past the allowance, and every save
    // is kept.
    void deferredSavesPastTheirAllowanceHaveTheirWriterPauseForTheCheckpoint()
    {
        namespace detail = tst_library_maintenance_detail;
        auto opened = LibraryStore::open(m_path);
        QVERIFY(opened && (*opened)->maintenance());
        std::unique_ptr<LibraryStore> store = std::move(*opened);
        store->setAutosaveEnabled(false);
        QSignalSpy checkpoints(store->maintenance(), &LibraryMaintenance::checkpointFinished);
        constexpr qint64 kFrameBytes = 4096 + 24;
        constexpr qint64 kAllowanceBytes =
            qint64(LibraryMaintenance::kCheckpointPages) * LibraryMaintenance::kDeferredLogFactor * kFrameBytes;
        // A save of ten projects: about a megabyte of the log.
        constexpr int kPerSave = 10;
        constexpr qint64 kSaveBytes = 2'000'000;
        int saved = 0;
        int pauses = 0;
        qint64 largestLog = 0;
        QSet<QByteArray> generations{detail::logGeneration(m_path)};
        while (pauses < 2 && saved < 300) {
            for (int n = 0; n < kPerSave; ++n) {
                auto project = std::make_unique<MeetingProject>(QStringLiteral("project %1").arg(saved * kPerSave + n),
                                                                SourceKind::recording);
                project->setNotesDocData(detail::notesOf(saved * kPerSave + n));
                store->insert(std::move(project));
            }
            QVERIFY(store->save(LibraryStore::DiskSync::deferred));
            ++saved;
            const qint64 log = detail::logSize(m_path);
            largestLog = std::max(largestLog, log);
            if (!store->wantsCheckpointPause())
                continue;
            QVERIFY2(log >= kAllowanceBytes, QByteArray::number(log));
            QFuture<bool> checkpointing = store->checkpointLog();
            QTRY_VERIFY_WITH_TIMEOUT(checkpointing.isFinished(), test::kHangLimitMs);
            QVERIFY(checkpointing.result());
            QVERIFY(!store->wantsCheckpointPause());
            generations.insert(detail::logGeneration(m_path));
            ++pauses;
        }
        QCOMPARE(pauses, 2);
        // Each pause started the log over from its beginning.
        QCOMPARE(generations.size(), 3);
        QVERIFY2(largestLog <= kAllowanceBytes + kSaveBytes, QByteArray::number(largestLog));
        // Whatever the worker's rounds for these saves did is heard by now: the pauses' checkpoints came after them.
        QCoreApplication::processEvents();
        QCOMPARE(checkpoints.count(), 0);
        QVERIFY(store->syncSavesToDiskNow());
        QVERIFY(detail::holdsProjects(*store, saved * kPerSave));
    }

    // A burst of saves without a pause (a sync applying a batch) gets its checkpoint when the log passes its limit,
    // and the log starts over instead of growing with the burst.
    void aBurstOfSavesIsCheckpointedWithoutAPause()
    {
        namespace detail = tst_library_maintenance_detail;
        auto opened = LibraryStore::open(m_path);
        QVERIFY(opened);
        std::unique_ptr<LibraryStore> store = std::move(*opened);
        store->setAutosaveEnabled(false);
        QSignalSpy checkpoints(store->maintenance(), &LibraryMaintenance::checkpointFinished);
        constexpr int kProjects = 450; // 45 MB of saves
        constexpr qint64 kLimitBytes = qint64(LibraryMaintenance::kCheckpointPages) * 4096;
        qint64 largestLog = 0;
        for (int n = 0; n < kProjects; ++n) {
            QVERIFY(detail::saveProject(*store, n));
            largestLog = std::max(largestLog, detail::logSize(m_path));
        }
        QTRY_VERIFY(checkpoints.contains(QVariantList{true}));
        // Saves back to back keep the log from starting over by itself; past the limit they wait for a checkpoint
        // pass that lets it start over.
        QVERIFY2(largestLog < kLimitBytes * 3, QByteArray::number(largestLog));
        QVERIFY(detail::holdsProjects(*store, kProjects));
    }

    // The worker's merging of the search index begins once no save has come for a moment, so that no save that
    // comes back to back with another meets a merge step on its way. The saves' own small steps leave most of it
    // to the worker.
    void mergesWaitForSavesToPause()
    {
        auto opened = LibraryStore::open(m_path);
        QVERIFY(opened && (*opened)->maintenance());
        std::unique_ptr<LibraryStore> store = std::move(*opened);
        store->setAutosaveEnabled(false);
        QSignalSpy merged(store->maintenance(), &LibraryMaintenance::merged);
        // A segment each, twice the four at which the index has something to merge, each of many pages: more than
        // the saves merge themselves.
        for (int n = 0; n < 8; ++n) {
            auto project = std::make_unique<MeetingProject>(QStringLiteral("project %1").arg(n), SourceKind::text);
            QString text;
            for (int line = 0; line < 400; ++line)
                text += QStringLiteral("line %1 of lecture %2 on the heat engine and its reservoir\n").arg(line).arg(n);
            project->setSearchText(text);
            store->insert(std::move(project));
            QVERIFY(store->save());
        }
        m_clock->advance(LibraryMaintenance::kMergeQuiet - Milliseconds(1));
        QTest::qWait(20);
        QCOMPARE(merged.count(), 0);
        m_clock->advance(Milliseconds(1));
        QVERIFY(merged.wait());
    }

    // A library opened to be read is never written: it has no maintenance, not even after a quiet second.
    void aReadOnlyLibraryStartsNoMaintenance()
    {
        namespace detail = tst_library_maintenance_detail;
        {
            auto store = LibraryStore::open(m_path);
            QVERIFY(store);
            QVERIFY(detail::saveProject(**store, 1));
            QTRY_COMPARE(detail::maintenanceConnections(), 1);
        }
        QCOMPARE(detail::maintenanceConnections(), 0);
        const QByteArray before = detail::fileDigest(m_path);
        auto reader = LibraryStore::open(m_path, LibraryStore::Access::readOnly);
        QVERIFY(reader);
        QVERIFY(!(*reader)->maintenance());
        m_clock->advance(LibraryMaintenance::kQuietTime * 2);
        QTest::qWait(20);
        QCOMPARE(detail::maintenanceConnections(), 0);
        QVERIFY(detail::holdsProjects(**reader, 1));
        reader->reset();
        QCOMPARE(detail::fileDigest(m_path), before);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::shared_ptr<ManualClock> m_clock;
};

PELKO_TEST(LibraryMaintenanceTest)
#include "tst_library_maintenance.moc"
