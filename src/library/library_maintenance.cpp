#include "library/library_maintenance.h"

#include "library/library_search_index.h"

#include <QLoggingCategory>
#include <QPromise>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

Q_DECLARE_LOGGING_CATEGORY(lcLibraryStore)

namespace pelko {

namespace library_maintenance_detail {

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace library_maintenance_detail

// Everything here runs on the worker thread, which owns the connection.
struct LibraryMaintenance::Worker {
    LibraryMaintenance &owner;
    QString filePath;
    QString connectionName;
    std::atomic<bool> closing = false;
    QSqlDatabase db;
    int logAtCheckpoint = 0;
    // Saves have taken the log past kCheckpointPages since the library was last quiet.
    bool pacing = false;
    // The log's length at the last held pass, until it starts over.
    int heldLog = 0;
    bool openFailed = false;

    bool open()
    {
        if (db.isOpen())
            return true;
        if (openFailed)
            return false;
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(filePath);
        // A merge step that finds the library locked by another program gives up at once and is tried again later.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QSqlQuery query(db);
        // The worker's own commits (merge steps) need not wait for the disk: the log is written in order, so the
        // next save's sync takes them along, and a merge lost to a power cut leaves the index as it was before it.
        // Checkpoints sync the database file whatever this says.
        // Merges free the pages of the segments they replace: zeroed only where the page is written anyway, as
        // the saves do it (see LibraryStore::openDatabase).
        if (!db.open() || !query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
            || !query.exec(QStringLiteral("PRAGMA secure_delete=FAST")) || !owner.watchCommits(db)) {
            qCWarning(lcLibraryStore).noquote() << "the library's maintenance could not open it:"
                                                << (db.isOpen() ? query.lastError() : db.lastError()).text();
            openFailed = true;
            return false;
        }
        return true;
    }

    // Merges in small steps until nothing is left to merge, a save comes, the round has merged its share
    // (checkpoints take turns with merges, which write to the log too) or the library closes. A save that came asks
    // for merges again once the library is quiet; `mergesLeft` asks for another round at once.
    bool mergeIndex(bool &mergesLeft)
    {
        bool merged = false;
        sqlite3 *handle = library_maintenance_detail::sqliteHandle(db);
        const int commits = owner.m_commits;
        const auto saveCame = [&] { return owner.m_savesWaiting > 0 || owner.m_commits != commits; };
        for (int step = 0; !closing && !saveCame(); ++step) {
            if (step == kMergeStepsPerRound) {
                mergesLeft = true;
                break;
            }
            std::unique_lock turn(owner.m_writeLock);
            // A save that came while this waited for the turn goes first.
            if (saveCame())
                break;
            owner.stepRunning(handle);
            const std::expected<bool, QSqlError> done = LibrarySearchIndex::mergeStep(db, kMergePages);
            owner.stepRunning(nullptr);
            turn.unlock();
            if (!done) {
                // Interrupted by a save: merged again later, not worth a word.
                if (done.error().nativeErrorCode() != QString::number(SQLITE_INTERRUPT))
                    qCDebug(lcLibraryStore).noquote() << "index merge put off:" << done.error().text();
                break;
            }
            if (!*done)
                break;
            merged = true;
        }
        return merged;
    }

    struct Pass {
        int log = 0;  // the log's length, in pages
        int left = 0; // pages of it not in the database file
    };
    std::optional<Pass> checkpoint(const char *mode)
    {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(%1)").arg(QLatin1StringView(mode))) || !query.next()) {
            qCWarning(lcLibraryStore).noquote() << "checkpoint failed, tried again later:" << query.lastError().text();
            return std::nullopt;
        }
        // busy, pages in the log, pages of it in the database file (-1, -1 when the file is not in WAL mode)
        const int busy = query.value(0).toInt();
        const int log = query.value(1).toInt();
        const int copied = query.value(2).toInt();
        qCDebug(lcLibraryStore) << "checkpoint" << mode << "busy" << busy << "log" << log << "copied" << copied;
        return Pass{log, busy ? std::max(log, 1) : log - copied};
    }

    // SQLite syncs the database file after a pass only when no save committed while the pass ran, which saves that
    // come back to back never allow: every page copied would wait in memory for the pass that lets the log start
    // over, and all reach the disk at once, ahead of the saves' own writes or with saves held back.
    void syncDatabaseFile()
    {
        sqlite3_file *file = nullptr;
        sqlite3 *handle = library_maintenance_detail::sqliteHandle(db);
        if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
            || !file->pMethods)
            return;
        if (file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) != SQLITE_OK)
            qCDebug(lcLibraryStore) << "the database file could not be synced after a checkpoint pass";
    }

    // Whether the whole log is in the database file afterwards. The log starts over at the first save that begins
    // after a checkpoint has copied all of it; saves that come back to back always begin while the last pass still
    // runs, and the log grows on. Past its limit, once a pass has left no more than one pass's worth, a last pass
    // runs with saves held back (RESTART, which waits for no one here): it copies what the saves of that moment
    // added, and the next save starts the log over.
    std::optional<bool> checkpointPass()
    {
        // Whether a save committed meanwhile is told by the commits, not by the log's length: the length is known
        // only from the first commit the hook sees, and a log left by the open's own writes or by the last session
        // is longer than that.
        const quint64 commitsBefore = owner.m_logCommits;
        const auto savedSince = [&] { return owner.m_logCommits != commitsBefore; };
        const std::optional<Pass> pass = checkpoint("PASSIVE");
        if (!pass)
            return std::nullopt;
        if (pass->left > 0 || savedSince())
            syncDatabaseFile();
        // Until a save has started the log over, the log a held pass left is no longer than it was then.
        if (pass->log < heldLog)
            heldLog = 0;
        if (pass->left == 0 && pass->log > 0) {
            std::unique_lock turn(owner.m_writeLock);
            if (!savedSince()) {
                startLogOver();
                return true;
            }
            // A save that came meanwhile found the log copied and started it over itself.
            if (owner.m_logPages < pass->log)
                return true;
            // Saves added to the log while the pass copied it, so it cannot start over; past its limit, the pass
            // below that holds saves back copies the rest.
        }
        // What the saves added while the pass ran is left too: a slow pass (a busy disk) may leave thousands of
        // pages, which would hold the saves back for as long.
        const int leftNow = pass->left + (savedSince() ? std::max(0, owner.m_logPages - pass->log) : 0);
        if (pass->log < kCheckpointPages || pass->left > kPassPages || leftNow > kHeldPassPages
            || pass->log <= heldLog + kPassPages)
            return pass->left == 0;
        std::unique_lock turn(owner.m_writeLock);
        const std::optional<Pass> held = checkpoint("RESTART");
        if (!held || held->left > 0)
            return false;
        heldLog = held->log;
        startLogOver();
        return true;
    }

    // The first commit after a checkpoint has copied the whole log writes the log anew from its start, and SQLite
    // syncs the log's new header inside that commit, whatever the connection's synchronous says: a save would
    // wait for the disk there, on the main thread. The worker makes that commit instead, at once, while saves
    // wait for their turn (the caller holds it): it writes the database's first page as it is (the schema version
    // read and written back), so that the library holds what it held. One that fails (another program writing)
    // leaves the start to the next save.
    void startLogOver()
    {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return;
        bool written = query.exec(QStringLiteral("PRAGMA user_version")) && query.next();
        if (written) {
            const qint64 version = query.value(0).toLongLong();
            query.finish();
            written = query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version))
                && query.exec(QStringLiteral("COMMIT"));
        }
        if (!written) {
            qCDebug(lcLibraryStore).noquote() << "the log is started over by the next save:" << query.lastError().text();
            query.exec(QStringLiteral("ROLLBACK"));
        }
    }

    void close()
    {
        if (db.isOpen()) {
            QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout=2000"));
            if (const std::optional<Pass> pass = checkpoint("TRUNCATE"); pass && pass->left > 0)
                qCWarning(lcLibraryStore) << "the log is still in use; it is checkpointed when the library next opens";
            db.close();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }
};

LibraryMaintenance::LibraryMaintenance(const QString &filePath, const QString &connectionName)
    : m_worker(new Worker{*this, filePath, connectionName})
    , m_workerContext(new QObject)
{
    m_thread.setObjectName(QStringLiteral("library maintenance"));
    m_workerContext->moveToThread(&m_thread);
    m_thread.start(QThread::LowPriority);
    // A log left by the last session, or by a crash, goes into the database file once the library is quiet.
    armQuietCheckpoint();
}

LibraryMaintenance::~LibraryMaintenance()
{
    close();
}

std::unique_lock<std::timed_mutex> LibraryMaintenance::saveTurn()
{
    ++m_savesWaiting;
    std::unique_lock turn(m_writeLock, std::try_to_lock);
    while (!turn.owns_lock()) {
        {
            const std::lock_guard guard(m_stepGuard);
            if (m_stepRunning)
                sqlite3_interrupt(m_stepRunning);
        }
        // Not a merge step (the held pass of a checkpoint), or one winding down.
        if (turn.try_lock_for(kInterruptRetry))
            break;
    }
    --m_savesWaiting;
    return turn;
}

void LibraryMaintenance::stepRunning(sqlite3 *connection)
{
    const std::lock_guard guard(m_stepGuard);
    m_stepRunning = connection;
}

bool LibraryMaintenance::watchCommits(QSqlDatabase &db)
{
    sqlite3 *handle = library_maintenance_detail::sqliteHandle(db);
    if (!handle)
        return false;
    // Having a hook of our own replaces SQLite's automatic checkpoint; the pragma says so in as many words.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    sqlite3_wal_hook(handle, &LibraryMaintenance::logPagesAfterCommit, this);
    return true;
}

void LibraryMaintenance::unwatchCommits(QSqlDatabase &db)
{
    if (sqlite3 *handle = library_maintenance_detail::sqliteHandle(db))
        sqlite3_wal_hook(handle, nullptr, nullptr);
}

// Called in the committing thread after each commit, with the log's length in pages.
int LibraryMaintenance::logPagesAfterCommit(void *maintenance, sqlite3 *, const char *, int pages)
{
    auto *self = static_cast<LibraryMaintenance *>(maintenance);
    self->m_logPages = pages;
    ++self->m_logCommits;
    return SQLITE_OK;
}

void LibraryMaintenance::committed(bool deferred)
{
    if (m_closed)
        return;
    if (deferred)
        m_deferredBurst = true;
    ++m_commits;
    requestRound(false);
    armQuietCheckpoint();
    if (m_mergeSearchIndex)
        m_quietMerge = Clock::shared().callAfter(kMergeQuiet, this, [this] { requestRound(false, true); });
}

void LibraryMaintenance::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_quietCheckpoint.reset();
    m_quietMerge.reset();
    m_worker->closing = true;
    QMetaObject::invokeMethod(m_workerContext.get(), [worker = m_worker.get()] { worker->close(); },
                              Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    m_workerContext.reset();
}

QFuture<bool> LibraryMaintenance::checkpointNow()
{
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> done = promise->future();
    promise->start();
    if (m_closed) {
        promise->addResult(false);
        promise->finish();
        return done;
    }
    QMetaObject::invokeMethod(
        m_workerContext.get(),
        [this, promise] {
            m_deferredBurst = false;
            const int logPages = m_logPages;
            const bool whole = !m_worker->closing && m_worker->open() && m_worker->checkpointPass() == true;
            m_unpausedAt = whole ? 0 : logPages;
            // The writer's pause ends its burst, as a quiet second would.
            if (whole) {
                m_worker->logAtCheckpoint = 0;
                m_worker->pacing = false;
            }
            promise->addResult(whole);
            promise->finish();
        },
        Qt::QueuedConnection);
    return done;
}

void LibraryMaintenance::requestRound(bool checkpoint, bool merge)
{
    if (checkpoint)
        m_checkpointWanted = true;
    if (merge)
        m_mergeWanted = true;
    // Saves that come while a round is queued join it.
    if (m_roundQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        m_workerContext.get(),
        [this] {
            m_roundQueued = false;
            if (m_worker->closing || !m_worker->open())
                return;
            bool mergesLeft = false;
            const bool merged = m_mergeSearchIndex && m_mergeWanted.exchange(false) && m_worker->mergeIndex(mergesLeft);
            const int logPages = m_logPages;
            // Smaller than at the last checkpoint: the log started over.
            if (logPages < m_worker->logAtCheckpoint)
                m_worker->logAtCheckpoint = 0;
            const bool quiet = m_checkpointWanted.exchange(false);
            if (quiet)
                m_deferredBurst = false;
            m_worker->pacing = m_worker->pacing || logPages >= kCheckpointPages;
            // Their writer pauses for the checkpoint once they pass their allowance (wantsWriterPause).
            const bool heldOff = m_deferredBurst && logPages < kCheckpointPages * kUnpausedLogFactor;
            const bool checkpointDue =
                quiet || (!heldOff && m_worker->pacing && logPages - m_worker->logAtCheckpoint >= kPassPages);
            bool checkpointed = false;
            if (checkpointDue) {
                checkpointed = m_worker->checkpointPass() == true;
                m_worker->logAtCheckpoint = logPages;
                // A quiet second ends a burst: the next one leaves the log alone again until it passes its limit.
                m_worker->pacing = m_worker->pacing && !quiet;
            }
            if (mergesLeft)
                requestRound(false, true);
            if (!merged && !checkpointDue)
                return;
            QMetaObject::invokeMethod(
                this,
                [this, merged, checkpointDue, checkpointed] {
                    if (merged)
                        Q_EMIT this->merged();
                    if (!checkpointDue)
                        return;
                    // Readers kept part of the log, or the disk is full: another try once the library is quiet.
                    if (!checkpointed && !m_closed)
                        armQuietCheckpoint();
                    Q_EMIT checkpointFinished(checkpointed);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

bool LibraryMaintenance::wantsWriterPause() const
{
    const int logPages = m_logPages;
    const int unpausedAt = m_unpausedAt;
    // A log shorter than at that pause has started over since.
    return !m_closed && m_deferredBurst && logPages >= kCheckpointPages * kDeferredLogFactor
        && (unpausedAt == 0 || logPages < unpausedAt || logPages >= unpausedAt + kCheckpointPages);
}

void LibraryMaintenance::armQuietCheckpoint()
{
    m_quietCheckpoint = Clock::shared().callAfter(kQuietTime, this, [this] { requestRound(true); });
}

} // namespace pelko
