#pragma once
// One library's object store: the projects and course folders of an account (or of the guest) in one SQLite
// database, and the main-thread context the application works in. Records fetched from it are the store's
// objects: the same row always gives the same object, edits are tracked and written by save() (or by autosave
// on the next turn of the event loop), and large blobs are read from the database only when first asked for.
//
// Every statement binds its values; property names are the only text that becomes SQL, and they come from the
// records' schemas. Writes happen in one transaction each. A file that is not a library, is locked, is a
// directory or comes from a newer version is refused before anything is written to it. A library with a page SQLite
// cannot read, found when it opens or at any later read or save, is made anew from what can still be read, its
// damaged file kept beside it (library_damage.h).
#include "library/library_damage.h"
#include "library/library_search_index.h"
#include "library/record_query.h"
#include "model/course_category.h"
#include "model/meeting_project.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <QSet>
#include <QSqlDatabase>
#include <QUuid>
#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSqlQuery;
struct sqlite3_stmt;

namespace pelko {

class LibraryMaintenance;

namespace library_store_detail {
struct InOrderStatements;
struct AheadRow;
}

struct LibraryStoreError {
    enum class Kind {
        cannotOpen,   // unreadable for some other reason
        locked,       // another program holds the file
        isDirectory,  // a folder stands at the library's path
        folderMissing, // the folder the library lives in is gone
        folderIsFile, // a file stands where the library's folder should be
        diskFull,     // no space left to write
        readOnly,     // the disk or the file may not be written
        notALibrary,  // damaged, or some other database
        newerVersion, // written by a newer version of Pelko
        readFailed,
        writeFailed,
        outOfService, // the store was retired
    };
    Kind kind;
    // The database's own message, for the log.
    QString detail;
    // SQLite found a page of the file damaged (told to the user as notALibrary): the store makes the library anew
    // from what can still be read (LibraryDamage).
    bool fileDamaged = false;

    QString description() const;
};

// A record's identity that outlives its object and its row: the table it is in and its id.
struct RecordIdentity {
    enum class Kind { project, category };
    Kind kind = Kind::project;
    QUuid id;

    bool operator==(const RecordIdentity &) const = default;
};

inline size_t qHash(const RecordIdentity &identity, size_t seed = 0)
{
    return qHashMulti(seed, int(identity.kind), identity.id);
}

class LibraryStore;

// One successful save: which store saved, and the records it wrote new and the ones it wrote changes of (records it
// removed are not listed).
struct LibrarySave {
    LibraryStore *store = nullptr;
    QList<RecordIdentity> inserted;
    QList<RecordIdentity> updated;
};

// Every store's saves, whatever thread the store lives on: a listener that follows saves of any library.
class LibrarySaves : public QObject
{
    Q_OBJECT
public:
    static LibrarySaves &shared();

Q_SIGNALS:
    // Emitted on the saving thread, inside the save.
    void didSave(const pelko::LibrarySave &save);
};

class LibraryStore : public QObject, private RecordContext
{
    Q_OBJECT
public:
    enum class Access { readWrite, readOnly };
    // The layout of the database; older files are migrated when opened, newer ones are refused.
    static constexpr int kSchemaVersion = 3;

    // Opens, or creates, the store file at `filePath`. A read-only store is never written, not even to migrate.
    static std::expected<std::unique_ptr<LibraryStore>, LibraryStoreError> open(const QString &filePath,
                                                                                 Access access = Access::readWrite);
    // A store of which nothing outlives the process.
    static std::expected<std::unique_ptr<LibraryStore>, LibraryStoreError> openInMemory();
    // Saves what autosave would have saved.
    ~LibraryStore() override;

    QString filePath() const { return m_filePath; }
    bool isInMemory() const { return m_filePath.isEmpty(); }
    bool isReadOnly() const { return m_readOnly; }
    // Why the last save could not write its changes; none once a save has written them (or none ever failed).
    const std::optional<LibraryStoreError> &saveFailure() const { return m_saveFailure; }
    // Whether searches of the projects' text are narrowed by the search index. Not while the index is damaged
    // and cannot be rebuilt (a read-only store): searches then read every project, with the same results.
    bool isSearchIndexed()
    {
        checkSearchIndexNow();
        return m_searchIndexed;
    }
    // Whether the check found the search index damaged and made it anew from the projects (nothing of the records
    // was lost, and the user is told so); true once, for the one who tells.
    bool takeSearchIndexRebuilt()
    {
        checkSearchIndexNow();
        return std::exchange(m_searchIndexRebuilt, false);
    }
    // The check of the search index against the rows reads all of the index, which takes longer than the rest of
    // the open together in a large library: the open leaves it to the first search or save, or to this call
    // (made once the window has painted). Once; the signal searchIndexChecked() follows it.
    void checkSearchIndexNow();
    // The same check with the reading of the index on the pool, through a read-only connection of its own: a
    // healthy index of 10,000 recordings held this thread for most of a frame. An index found intact there is taken
    // as checked once the answer is back; any other answer (and a store without a write-ahead log, whose readers
    // would hold up its saves) is checked here as checkSearchIndexNow() does, where a damaged index is made anew. A
    // search or save meanwhile checks it at once, and the answer from the pool is then dropped.
    void checkSearchIndexAhead();
    bool isSearchIndexChecked() const { return m_searchIndexChecked; }
    // The repair of a damaged library made when it opened or since (see LibraryDamage): what it kept, once, for the
    // one who tells the user. repaired() follows a repair made after the open.
    std::optional<LibraryRepair> takeRepair() { return std::exchange(m_repair, std::nullopt); }
    bool hasRepair() const { return m_repair.has_value(); }

    // The thread that checkpoints the library's log and merges its search index, so that no save waits for either;
    // none for a read-only or in-memory store, or once the store is retired.
    LibraryMaintenance *maintenance() const { return m_maintenance.get(); }

    // Saved rows and unsaved changes together: new records are included, removed ones are not, and filters see
    // the edited values.
    std::expected<QList<MeetingProject *>, LibraryStoreError> fetchProjects(const RecordQuery &query = {});
    std::expected<QList<CourseCategory *>, LibraryStoreError> fetchCategories(const RecordQuery &query = {});
    // Reads the rows of every project and the summaries of those not in the bin on the pool, through a read-only
    // connection of its own, and makes here, in one step once they are back, the records of those not in memory
    // yet; records in memory keep what they hold, and a summary not loaded yet is taken from the read. A library of
    // ten thousand recordings takes seconds to read whole, which this thread would otherwise wait for at start.
    // Reads made meanwhile read the database as before. The read is dropped when a save or a repair wrote the file
    // meanwhile, or when it failed. projectsReadAhead() follows it either way. Once in a store's life; none for an
    // in-memory store.
    void readProjectsAhead();
    bool isReadingAhead() const { return m_readingAhead; }
    // Work handed to afterProjectsReadAhead() that has not run yet (or runs now).
    bool hasWorkAfterReadAhead() const { return m_runningAfterReadAhead || !m_afterReadAhead.isEmpty(); }
    // Runs `work` once the read ahead is back (at once when none is under way), each piece of work asked for so on
    // a turn of the event loop of its own, in the order asked, and none whose `context` is gone by then. What the
    // pages and the start's sweeps do with the read library is each a few tens of milliseconds in a large one:
    // all on the turn the read came back, they held the window for the sum.
    void afterProjectsReadAhead(QObject *context, std::function<void()> work);
    // Counts every change of what a fetch could answer (writes, inserts, removals, saves, rollbacks): a list
    // fetched earlier is still the answer, its records all alive, while this stays the same.
    quint64 changeCount() const { return m_generation; }
    // Counts every record that left the store or its fetch results (removed, dropped by a save or a rollback): a
    // list read earlier that holds one of them has to drop it before the record is deleted, which is never before
    // the announcement of the change returns.
    quint64 removalCount() const { return m_removals; }
    // What fetchProjects(query) answers once it is back, with the rows read on the pool through a read-only
    // connection of its own where the query is sorted by one date or real number and has no limit: such a fetch of a
    // hundred thousand recordings steps through as many rows, longer than a frame here. Only the rows' keys come
    // back; the records are found here. A read that a save made meanwhile, or a change waiting to be saved, leaves
    // behind is made again (a few times, then here). Any other query, and a store whose readers would hold up its
    // saves (one without a write-ahead log), is answered here at once.
    QCoro::Task<std::expected<QList<MeetingProject *>, LibraryStoreError>> fetchProjectsInBackground(RecordQuery query);
    // How many projects a fetch with `filter` would answer with, without reading their rows.
    std::expected<qsizetype, LibraryStoreError> countProjects(const RecordFilter &filter = {});
    // Counts on the pool, through a read-only connection of its own, what countProjects() will be asked for each of
    // `filters`; while nothing in the store changes, countProjects() answers those from that read (waiting for it
    // when it is not back yet). The sidebar's numbers, a dozen counts through indexes of the whole library, took the
    // pages' first frame 3-5 ms here; asked for while the window paints its first frame, they are back by then. A
    // store with changes not saved yet, an in-memory one and a failed read count here as before.
    void countProjectsAhead(const QList<RecordFilter> &filters);
    // The store that holds the record, or nothing when none does.
    static LibraryStore *holding(const StoredRecord &record);
    // The first with that id; nothing when there is none or the store cannot be read.
    MeetingProject *project(const QUuid &id);
    CourseCategory *category(const QUuid &id);
    // project() for each of many ids, read in one statement: a page of server items asks for the record of each of
    // its recordings, and a statement for each of them took a third of the page's time, most of them finding
    // nothing. While it lives, its answers follow the store's inserts and removals; an id it was not made for, or
    // one whose answer a change it cannot follow made unknown (a rollback, an id written, the library made anew),
    // is looked up as project() does. Main thread, one scope.
    class ProjectLookup
    {
    public:
        ProjectLookup(LibraryStore &store, const QList<QUuid> &ids);
        ~ProjectLookup();
        Q_DISABLE_COPY_MOVE(ProjectLookup)

        LibraryStore *store() const { return m_store; }
        // What project(id) answers now.
        MeetingProject *project(const QUuid &id);

    private:
        friend class LibraryStore;
        QPointer<LibraryStore> m_store;
        QHash<QUuid, MeetingProject *> m_answers;
    };

    // Room for this many more projects, made now: a page of server items brings tens of thousands, and the store's
    // table of saved rows growing by itself copies all it holds each time it doubles, inside one of their saves.
    void reserveProjects(qsizetype more);
    // The store takes the record over and returns it.
    MeetingProject *insert(std::unique_ptr<MeetingProject> project);
    // At most one folder per id: a folder whose id is already in the store updates that folder, which is
    // returned in its place.
    CourseCategory *insert(std::unique_ptr<CourseCategory> category);
    // The record leaves fetch results at once and the store at the next save; it is deleted (deleteLater) when
    // that save succeeds, or at once when it was never saved.
    void remove(StoredRecord *record);

    // Whether the record was removed from this store by a removal not saved yet (after the save it has no
    // context at all).
    bool isRemoved(const StoredRecord &record) const;

    bool hasChanges() const;
    // When a save's commit is on the disk. `now`: before save() returns, so that it survives a power cut too.
    // `deferred`: once the log is synced, which the save starts on the pool (syncSavesToDisk() waits for it, and
    // the next save made `now` does it too); until then the commit survives the program ending or crashing but not
    // a power cut, and the save does not wait for the disk. For
    // writes that could be made again (what the server sent), by a caller that records them as done only after
    // the sync. A store without a write-ahead log saves `now` either way.
    enum class DiskSync { now, deferred };
    // Writes every insert, edit and removal in one transaction. On failure nothing is written and the changes
    // stay pending.
    std::expected<void, LibraryStoreError> save(DiskSync sync = DiskSync::now);
    // Whether a deferred save is not yet synced to the disk.
    bool hasUnsyncedSaves() const;
    // Syncs the deferred saves made so far to the disk on the pool, without holding up this thread; true when
    // they are all there. A store destroyed meanwhile has synced them as it closed.
    QFuture<bool> syncSavesToDisk();
    // The same, waiting for the disk here.
    bool syncSavesToDiskNow();
    // Deferred saves that come back to back leave the log to grow (see LibraryMaintenance::kDeferredLogFactor):
    // their writer asks for the checkpoint when it pauses. Copies the log into the database file and starts it over
    // on the maintenance's thread; true when all of it was copied (false without maintenance).
    QFuture<bool> checkpointLog();
    // Whether such a writer should pause for checkpointLog() before it saves again: its saves have taken the log
    // past their allowance (LibraryMaintenance::wantsWriterPause). Waiting for it without holding up this thread, it
    // lets the log start over with no save held up meanwhile, and the log stays within its allowance.
    bool wantsCheckpointPause() const;
    // Forgets unsaved changes: edited records read their stored values again, removed ones come back, new ones
    // are dropped (deleteLater).
    void rollback();

    // Writes announced as one. Writes made while a hold lives (inserts and removals too) are not announced one by
    // one, neither by recordEdited nor by contentsChanged: the lists that follow the store fetch the library again
    // on every announcement, and a page of server items writes some thirty properties of each of its records. What
    // a hold gathered is announced as one contentsChanged when it ends, or, while a ChangeBatch is open, when the last
    // batch ends. Each record still announces its own writes (StoredRecord::changed). Main thread, one scope.
    class HeldWrites
    {
    public:
        explicit HeldWrites(LibraryStore &store);
        ~HeldWrites();
        Q_DISABLE_COPY_MOVE(HeldWrites)

        // The records written under this hold (a record removed meanwhile may be gone).
        const QSet<RecordIdentity> &records() const { return m_records; }

    private:
        friend class LibraryStore;
        QPointer<LibraryStore> m_store;
        HeldWrites *m_outer = nullptr;
        QSet<RecordIdentity> m_records;
    };
    // Keeps what the holds inside it gathered until it ends: a page of server items is one announcement, however
    // many holds it took. Writes outside a hold are announced as they happen. May be kept across awaits.
    class ChangeBatch
    {
    public:
        explicit ChangeBatch(LibraryStore &store);
        ~ChangeBatch();
        Q_DISABLE_COPY_MOVE(ChangeBatch)

    private:
        QPointer<LibraryStore> m_store;
    };

    bool autosaveEnabled() const { return m_autosave; }
    void setAutosaveEnabled(bool enabled);

    // Out of service for good: no autosave, the database closed. Records already fetched stay readable in memory.
    void retire();
    bool isRetired() const { return m_retired; }

Q_SIGNALS:
    // Records were inserted, removed or brought back, or many were written at once (HeldWrites): fetch results
    // may differ.
    void contentsChanged();
    // After every write of a property of one of the store's records, saved or not, so that a list can follow a
    // record moving in or out of it (a recording binned on another page) at once.
    void recordEdited(pelko::StoredRecord *record, int property);
    void saved();
    // A save failed (each time), or a save wrote its changes after one had failed.
    void saveFailureChanged();
    // Inside every save that wrote something, on the store's thread, before saved(): a listener reading the
    // store's state then sees the state of the save.
    void didSave(const pelko::LibrarySave &save);
    void searchIndexChecked();
    // The read of readProjectsAhead() is over (whether it brought anything or not).
    void projectsReadAhead();
    // The library was found damaged while in use and has been made anew (takeRepair() tells what was kept); emitted
    // on the next turn of the event loop, so a read or save that met the damage has returned first.
    void repaired();

private:
    // One fetch's result, kept while nothing in the store has changed since (m_generation): the pages, the
    // toolbar and the services each ask for the whole library at start and after every change, and on ten thousand
    // recordings each answer costs a scan of the table and a sort.
    struct FetchMemo {
        QByteArray query;
        quint64 generation = 0;
        std::vector<StoredRecord *> found;
    };
    struct Table {
        const RecordSchema *schema = nullptr;
        // Columns as they are laid out in the database: properties in schema order, external ones last.
        std::vector<int> columnOrder;
        QString selectList; // "pk" first, then the columns, external ones as typeof(), those read later as below
        // The same with every value read whole but the external ones: the read ahead's, on the pool.
        QString aheadSelectList;
        // Properties whose large values the reads here leave to the read ahead, or to the first that asks for them:
        // selected as '' when empty and as nothing otherwise, which leaves the value to load.
        quint64 readLater = 0;
        QHash<qint64, StoredRecord *> rows;
        std::vector<StoredRecord *> inserted;
        QSet<StoredRecord *> removed;
        // The statements saves write the table with, prepared at their first use: a save of a few records spends
        // as long preparing a statement as running it.
        std::optional<QSqlQuery> remove;
        std::optional<QSqlQuery> insert;
        QHash<quint64, QSqlQuery> updates; // by the set of columns written
        // The last results of the large fetches (see fetch()), newest first.
        std::vector<FetchMemo> memos;
    };

    LibraryStore(const QString &filePath, bool readOnly);
    std::expected<void, LibraryStoreError> openDatabase();
    std::expected<void, LibraryStoreError> migrate();
    // Closes the connection (the maintenance and the prepared statements with it) so the file can be replaced.
    void closeDatabase();
    // After `met`, a failure because the file is damaged: the library made anew from what can be read and opened
    // again, true when it was. A read or save that failed so is then tried once more.
    bool mendDamage(const LibraryStoreError &met);
    void checkSearchIndex();
    void startMaintenance();
    void startSearchIndexMerges();
    void stopMaintenance();
    std::expected<void, LibraryStoreError> usable() const;
    RecordIdentity identityOf(const StoredRecord &record);
    Table &tableOf(const StoredRecord &record);
    // What the reads here select of the table: its select list, or the read ahead's where the texts read later
    // cannot be told empty without reading them.
    const QString &selectListOf(const Table &table) const;
    // A row selected by selectListOf().
    void fillFromRow(StoredRecord &record, const Table &table, sqlite3_stmt *row);
    // The rows of the table `where` selects: those not in memory yet become records. Each row's key and record are
    // appended to `read` when given.
    std::expected<void, LibraryStoreError> readRows(Table &table, const QString &where, const QVariantList &bindings,
                                                    std::vector<std::pair<qint64, StoredRecord *>> *read);
    // The keys a statement that selects row keys gives.
    std::expected<std::vector<qint64>, LibraryStoreError> rowKeysOf(const QString &statement,
                                                                    const QVariantList &bindings);
    std::expected<std::vector<qint64>, LibraryStoreError> rowKeysWhere(const Table &table, const QString &where,
                                                                       const QVariantList &bindings);
    std::expected<std::vector<StoredRecord *>, LibraryStoreError> fetch(Table &table, const RecordQuery &query);
    // `sql`, when given, is the query's filter as a condition written for the database, with its values: the filter
    // itself then only decides for the records in memory.
    std::expected<std::vector<StoredRecord *>, LibraryStoreError>
    fetchFromRows(Table &table, const RecordQuery &query, qsizetype &rowsRead,
                  const std::pair<QString, QVariantList> *sql = nullptr);
    // A fetch with a limit whose sort reads no external value: the sort's columns of every matching row are read and
    // only the rows of the records it answers with. Nothing when the query is not such a fetch.
    std::optional<std::expected<std::vector<StoredRecord *>, LibraryStoreError>>
    fetchFirst(Table &table, const RecordQuery &query, const QString &where, const QVariantList &bindings,
               qsizetype &rowsRead);
    // A fetch of every matching row by one date or real number, answered in the database's order through the index
    // of that column, while nothing of the table waits in memory to be saved: the rows come sorted, no value of them
    // is read or compared here. Nothing when the query is not such a fetch, or a row holds a value stored otherwise.
    std::optional<std::expected<std::vector<StoredRecord *>, LibraryStoreError>>
    fetchInOrder(Table &table, const RecordQuery &query, const QString &where, const QVariantList &bindings,
                 qsizetype &rowsRead);
    // The statements of fetchInOrder(), or nothing when the query is not such a fetch.
    std::optional<library_store_detail::InOrderStatements> inOrderStatements(const Table &table,
                                                                             const RecordQuery &query,
                                                                             const QString &where) const;
    // Whether a record edited or made since the last save may be in the query's answer: only this side knows where.
    bool placedInMemory(const Table &table, const RecordQuery &query) const;
    // The records of the rows, in the keys' order, those removed left out; rows not in memory yet are read.
    std::expected<std::vector<StoredRecord *>, LibraryStoreError> recordsOfKeys(Table &table,
                                                                              const std::vector<qint64> &keys);
    // The memo of the query's key made since the last change, if any; and the keeping of a fetch's answer.
    const FetchMemo *currentMemo(const Table &table, const QByteArray &key) const;
    void keepMemo(Table &table, const QByteArray &key, const std::vector<StoredRecord *> &found, qsizetype rowsRead);
    std::expected<qsizetype, LibraryStoreError> count(Table &table, const RecordFilter &filter);
    // What fetch() answers the query by: the filter's SQL with its values, and the sort.
    QByteArray memoKey(const Table &table, const RecordQuery &query) const;
    void changed() { ++m_generation; }
    template<typename Record>
    std::expected<QList<Record *>, LibraryStoreError> fetchAs(int table, const RecordQuery &query);
    template<typename Record>
    Record *firstWithID(int table, const QUuid &id);
    void adopt(StoredRecord &record);
    void forget(StoredRecord &record);
    // Whether every table has the columns this build writes and can be read from its first page on.
    std::expected<void, LibraryStoreError> checkTables();
    std::expected<void, LibraryStoreError> writeChanges(std::vector<std::pair<StoredRecord *, qint64>> &newRows);
    void scheduleAutosave();
    // Drops the prepared statements, before the database closes.
    void forgetStatements();

    void recordChanged(StoredRecord &record, int property) override;
    // The answers of the lookups open now, after a change they cannot follow one by one.
    void forgetLookedUp();
    // contentsChanged now, or once the holds and batches open now end.
    void announceContents();
    void announceHeld();
    std::optional<StoredValue> loadExternal(const StoredRecord &record, int property) override;

    QString m_filePath;
    bool m_readOnly = false;
    // Read-only because the disk is: saves say so.
    bool m_onReadOnlyDisk = false;
    std::optional<LibraryStoreError> m_saveFailure;
    bool m_searchIndexChecked = false;
    bool m_checkingSearchIndexAhead = false;
    bool m_searchIndexed = false;
    bool m_searchIndexRebuilt = false;
    // Some of the index is there but cannot be read: saves take it out unread (see LibrarySearchIndex::remove).
    bool m_searchIndexUnreadable = false;
    QString m_connectionName;
    // The file's layout was read (a library of a version this build knows): damage met from then on can be mended.
    bool m_layoutRead = false;
    // open() has handed the store out.
    bool m_inUse = false;
    int m_mendAttempts = 0;
    // Reads and saves under way, whose statements keep the connection from closing.
    int m_statementsOpen = 0;
    // Damage was met and could not be mended: nothing more is saved into the file, since it could not be read back.
    bool m_damageUnmended = false;
    std::optional<LibraryRepair> m_repair;
    QSqlDatabase m_db;
    std::unique_ptr<LibraryMaintenance> m_maintenance;
    std::optional<LibrarySearchIndex::Writer> m_indexWriter;
    std::array<Table, 2> m_tables; // projects, categories
    QSet<StoredRecord *> m_dirty;   // saved records with unsaved edits
    bool m_autosave = true;
    bool m_autosavePending = false;
    bool m_retired = false;
    // Counts every change of what a fetch could answer: writes of records, inserts, removals, saves, rollbacks.
    quint64 m_generation = 0;
    quint64 m_removals = 0;
    // The innermost hold open now, the batches open now, and whether what they hold still waits to be announced.
    HeldWrites *m_hold = nullptr;
    std::vector<ProjectLookup *> m_lookups;
    int m_batches = 0;
    bool m_heldChanges = false;
    bool m_readingAhead = false;
    bool m_readAheadStarted = false;
    // The counts of countProjectsAhead(): each filter's statement and bindings, the read, and the store's state it
    // answers for.
    struct CountsAhead {
        std::vector<std::pair<QString, QVariantList>> statements;
        QFuture<std::optional<std::vector<qint64>>> counted;
        quint64 generation = 0;
        quint64 fileWrites = 0;
    };
    std::optional<CountsAhead> m_countsAhead;
    std::optional<qsizetype> countedAhead(const RecordFilter &filter);
    struct AfterReadAhead {
        QPointer<QObject> context;
        std::function<void()> work;
    };
    QList<AfterReadAhead> m_afterReadAhead;
    bool m_runningAfterReadAhead = false;
    QCoro::Task<> runAfterReadAhead();
    // Makes the records of the rows read ahead, a part per turn of the event loop; stops where a write of the file
    // came in between.
    QCoro::Task<> adoptReadAhead(std::shared_ptr<std::vector<library_store_detail::AheadRow>> read, quint64 writes);
    // The index of the filed recordings is there (see writeChanges).
    bool m_filedIndexMade = false;
    // And the index of the recordings without a search text.
    bool m_untextedIndexMade = false;
    // Counts the writes of the file and its reopenings: rows read elsewhere before one of them may be stale.
    quint64 m_fileWrites = 0;
    // The database keeps a write-ahead log, so a commit may leave its sync to the disk for later.
    bool m_logged = false;
    // Deferred saves committed, and what the pool knows of their syncs (see library_store.cpp).
    quint64 m_deferredSaves = 0;
    struct LogSyncs;
    std::shared_ptr<LogSyncs> m_logSyncs;
};

} // namespace pelko
