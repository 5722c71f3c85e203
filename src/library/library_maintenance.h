#pragma once
// The work on a library file that no save should wait for, done on a thread of its own through a connection of its
// own: checkpoints, which copy the write-ahead log back into the database file, and the merging of the search
// index's segments. A save still commits its rows and its index in one transaction and waits for the log to reach
// the disk; what it no longer does is run the checkpoint that SQLite would start when the log passes its limit, or
// merge index segments a level at a time, inside the commit that happens to come then (it merges a small step
// itself: LibrarySearchIndex::Writer::keepUp).
//
// Checkpoints are PASSIVE while the library is in use: after a quiet second without saves and, while saves keep
// coming, once the log has grown past a size, then for every few pages it grows by, each pass's pages written to the
// disk before the next; one that cannot finish (a reader still needs the log, the disk is full) is tried again a
// quiet second later. The worker's merges wait for saves to pause, and a save that finds a merge step under way
// interrupts it at once (the step is its own transaction, undone and merged again later). Saves that leave their
// sync for later and come back to back (a sync applying a large page) get no pass while they come: past their
// allowance their writer pauses for one (wantsWriterPause), so none of them waits for the worker. Only ordinary saves
// that come back to back for long, or a writer of deferred ones that never pauses, ever wait for the worker: for the
// short pass, once the log is past its size and nearly all copied, that lets it start over (see checkpointPass).
// Closing runs a TRUNCATE checkpoint, which leaves the log empty.
#include "core/clock.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

class QSqlDatabase;
struct sqlite3;

namespace pelko {

class LibraryMaintenance : public QObject
{
    Q_OBJECT
public:
    // The log's length, in pages, past which checkpoints run while saves keep coming, instead of at the next quiet
    // second (about 8 MB): a long recording's saves come seconds apart, but a burst of them (a sync applying a batch)
    // comes without a pause. The first pass of a burst copies all of it at once; the log starts over at about this
    // length too.
    static constexpr int kCheckpointPages = 2048;
    // From then on, until the library is quiet, a pass for every this many pages the log grows by: what a pass
    // copies reaches the disk with the saves of a moment, not all at once ahead of one of them.
    static constexpr int kPassPages = 64;
    static constexpr Milliseconds kQuietTime{1000};
    // Merges wait until no save has come for this long: saves back to back never meet a merge step, and typing
    // leaves time enough between its saves.
    static constexpr Milliseconds kMergeQuiet{50};
    // How much of the search index one merge step writes, in pages.
    static constexpr int kMergePages = 8;
    // Steps between two looks at the log, which merges write to as well.
    static constexpr int kMergeStepsPerRound = 64;
    // How often a save sends its interrupt again while a merge step winds down: one that comes between two
    // statements of the step is lost.
    static constexpr std::chrono::microseconds kInterruptRetry{100};

    // Starts the worker for the library at `filePath`, which opens a connection of that name when it first has work.
    LibraryMaintenance(const QString &filePath, const QString &connectionName);
    // close(), if it was not called.
    ~LibraryMaintenance() override;

    // Every write this process makes to the library holds it: a save and a merge step take turns instead of one
    // waiting out SQLite's busy timeout. A save that asks for it gets it before the next merge step, and cuts a step
    // under way short at once.
    [[nodiscard]] std::unique_lock<std::timed_mutex> saveTurn();
    // Follows the log's length through the commits made on `db`, in place of SQLite's automatic checkpoint, which
    // this turns off. False when `db` is not an SQLite connection.
    bool watchCommits(QSqlDatabase &db);
    static void unwatchCommits(QSqlDatabase &db);
    // The library's search index leaves its merges to the worker (LibrarySearchIndex::leaveMergesToSteps).
    void mergeSearchIndex() { m_mergeSearchIndex = true; }
    // While saves that leave their sync to the disk for later keep coming (a sync applying a page of items), the log
    // grows up to this many times kCheckpointPages without a checkpoint pass: a pass that copies all of it lets the
    // log start over, and whoever starts it over waits for the disk to take the log's new header while holding
    // the library's writes back, a save included. The burst's writer asks for the checkpoint when it pauses
    // (checkpointNow), and pauses for it once the log passes this (wantsWriterPause).
    static constexpr int kDeferredLogFactor = 4;
    // A writer of deferred saves that never pauses for the checkpoint: past this many times kCheckpointPages the
    // worker paces it as it does ordinary saves.
    static constexpr int kUnpausedLogFactor = 2 * kDeferredLogFactor;
    // What a held pass may have left to copy (see checkpointPass): saves wait while it is copied.
    static constexpr int kHeldPassPages = kCheckpointPages / 4;
    // Whether deferred saves that came back to back have taken the log past their allowance: their writer then
    // waits for checkpointNow() before it saves again (without holding up its thread), which copies the log and
    // starts it over while no save comes. After a pause whose checkpoint could not start the log over (a reader
    // still needs it), asked again once the log has grown by kCheckpointPages more.
    bool wantsWriterPause() const;

    // A save committed; `deferred` when it left its sync to the disk for later.
    void committed(bool deferred = false);
    // Copies the log into the database file and starts it over, on the worker; true when the whole log was copied.
    QFuture<bool> checkpointNow();
    // Empties the log (a TRUNCATE checkpoint) and stops the worker. The library's own connection must not be in a
    // transaction. Nothing is done after it.
    void close();

Q_SIGNALS:
    // The worker merged segments of the search index.
    void merged();
    // The worker ran a checkpoint: `wholeLog` when the log is all in the database file now; otherwise it tries again
    // after the next quiet second.
    void checkpointFinished(bool wholeLog);

private:
    struct Worker;
    static int logPagesAfterCommit(void *maintenance, sqlite3 *, const char *, int pages);
    void requestRound(bool checkpoint, bool merge = false);
    void armQuietCheckpoint();
    void stepRunning(sqlite3 *connection);

    std::unique_ptr<Worker> m_worker; // used on the worker thread only
    QThread m_thread;
    std::unique_ptr<QObject> m_workerContext; // lives in m_thread
    std::timed_mutex m_writeLock;
    std::atomic<int> m_savesWaiting = 0;
    // The worker's connection while it runs a merge step, for a save to interrupt; set and cleared under
    // m_stepGuard, so that an interrupt never reaches the worker's other statements (a checkpoint).
    sqlite3 *m_stepRunning = nullptr;
    std::mutex m_stepGuard;
    std::atomic<bool> m_roundQueued = false;
    std::atomic<bool> m_checkpointWanted = false;
    std::atomic<bool> m_mergeWanted = false;
    std::atomic<int> m_commits = 0;
    std::atomic<int> m_logPages = 0;
    // The commits the hook has seen on the library's connection and the worker's.
    std::atomic<quint64> m_logCommits = 0;
    std::atomic<bool> m_mergeSearchIndex = false;
    std::atomic<bool> m_deferredBurst = false;
    // The log's length at the last writer's pause that could not start it over; 0 when the last one did.
    std::atomic<int> m_unpausedAt = 0;
    std::unique_ptr<ScheduledCall> m_quietCheckpoint;
    std::unique_ptr<ScheduledCall> m_quietMerge;
    bool m_closed = false;
};

} // namespace pelko
