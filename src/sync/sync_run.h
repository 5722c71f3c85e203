#pragma once
// One synchronisation run for one user: its start, the body the engine hands it (pull, apply, push), and the three
// ways it ends: completion without a push, completion after the push phase, and the one failure handling every
// step shares. Whatever way it takes, remote changes left unsaved are saved last. It never throws to its caller.
#include "sync/sync_engine.h"
#include "sync/sync_state_file.h"

#include <QHash>
#include <QSet>
#include <QUuid>
#include <QPointer>
#include <QString>
#include <exception>
#include <utility>

namespace pelko {

class AccountError;
class LibraryStore;

// The failures a run raises itself: its cancellation (the run no longer belongs to the signed-in user or the
// loaded stores), a step that could not go on (a reply or payload that does not decode), and a change feed the run
// cannot follow (a page over the bound, a cursor that does not move on), which asking again at once would not mend.
// The maker's server reports through AccountError.
class SyncRunError
{
public:
    enum class Kind { cancelled, failed, unusableFeed };

    static SyncRunError cancelled() { return SyncRunError(Kind::cancelled, {}); }
    static SyncRunError failed(const QString &detail) { return SyncRunError(Kind::failed, detail); }
    static SyncRunError unusableFeed(const QString &detail) { return SyncRunError(Kind::unusableFeed, detail); }

    Kind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }

private:
    SyncRunError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}
    Kind m_kind;
    QString m_detail;
};

class SyncRun
{
public:
    SyncRun(SyncEngine &engine, QString token, QString userID, LibraryStore &context);
    SyncRun(const SyncRun &) = delete;
    SyncRun &operator=(const SyncRun &) = delete;

    // Starts the run for its user, then the body; any failure of the body ends in the failure handling.
    QCoro::Task<> execute(SyncEngine::RunBody body);

    SyncEngine &engine() const { return m_engine; }
    const QString &token() const { return m_token; }
    const QString &userID() const { return m_userID; }
    LibraryStore &context() const { return m_context; }
    SyncStateFile &state() { return m_state; }
    // Writes the state; when that fails the engine keeps it for the next run, and the run says so when it ends.
    void saveState() const;

    // The run as the engine makes it: its start, the pull, and the push of what changed here.
    static QCoro::Task<> pullAndPush(SyncRun &run);
    // The checks and loads before any request: false when the run ends here, quietly and with nothing saved.
    bool prepare();
    // The pull as prepare() chose it, page by page, then the recordings put aside earlier and the chores after a
    // pull. True when there is something local to push; the run has completed otherwise.
    QCoro::Task<bool> pull();
    // The client of the maker's sync endpoints; one that refuses every request when the address is refused.
    SyncAPI api() const;
    // Categories, then the recordings whose content changed, then the study records, the deletion markers and
    // the end of the push.
    QCoro::Task<> push();
    // Whether a hand-over snapshot of the recording is current, without taking it out (one without a time stamp
    // is handed out once, to the item's application).
    static bool hasCurrentHandoff(const QUuid &id);
    bool isFullPull() const { return m_full; }
    bool isReviewRecovery() const { return m_reviewRecovery; }

    // The pull found nothing local to push (its state was saved at the end of the pull).
    void completeWithoutPush();
    // The push phase went through to its end.
    void completeAfterPush();
    // The one failure handling: classifies the error, records it in the engine and saves the state.
    void fail(const std::exception_ptr &error);

    static QString tooLargeText(qsizetype count);
    // The state could not be written on this device: sync goes on from where it got, but only while the program
    // runs.
    static QString stateUnwrittenText();
    static QString unfinishedText();
    // Seconds until the next automatic run after `streak` counted failures (the streak already raised).
    static double backOffSeconds(qint64 streak);

    static constexpr qint64 kKindsVersion = 6;
    static constexpr qsizetype kPriorityBatchSize = 40;
    static constexpr int kMaxPriorityBatches = 20;
    // The most items a page of the change feed may hold; a larger page is refused, the run ends and backs off.
    static constexpr qsizetype kMaxPageItems = 100000;
    // A deletion marker answered with a conflict is sent again at most this often in one run.
    static constexpr int kMaxMarkerResends = 3;

private:
    // Where the change feed starts after the index (or without one) and what its progress counts from.
    struct FeedStart {
        std::optional<qint64> total;
        // Item id → revision of the recordings the priority phase applied.
        QHash<QString, qint64> revs;
    };
    // After every wait: the run's engine and library still exist and the run still belongs to its user.
    void afterWait() const;
    QCoro::Task<FeedStart> readIndex();
    QCoro::Task<> readFeed(FeedStart start);
    QCoro::Task<> fetchDeferred();
    SyncEngine::PushTarget pushTarget();
    QCoro::Task<> pushCategoriesAndRecordings(QSet<QString> &present);
    QCoro::Task<> pushStudyRecords(QSet<QString> &present);
    QCoro::Task<> pushDeletionMarkers(QSet<QString> present);
    // One deletion marker sent, and its outcome handled: an accepted one forgets the key; a refused one follows
    // the rules for its kind (see the definition).
    QCoro::Task<> sendDeletionMarker(QString key, QString kind, QString id, Date at);
    // The engine's change time of the key, filled from the record's last local save when it has none.
    void fillChangeTime(const QString &key, const RecordIdentity &identity);
    void failWithAccountError(const AccountError &error);
    void failOtherwise();
    // The next automatic run waits the longer, the more failures of this kind came in a row.
    void backOff();

    SyncEngine &m_engine;
    QString m_token;
    QString m_userID;
    LibraryStore &m_context;
    SyncStateFile m_state;
    QPointer<SyncEngine> m_engineAlive;
    QPointer<LibraryStore> m_contextAlive;
    bool m_full = false;
    bool m_reviewRecovery = false;
};

// The last step of every run, whatever way it ends: remote changes the run applied and did not save are saved.
class SyncRunFlushGuard
{
public:
    SyncRunFlushGuard(SyncEngine &engine, LibraryStore &context);
    ~SyncRunFlushGuard();
    SyncRunFlushGuard(const SyncRunFlushGuard &) = delete;
    SyncRunFlushGuard &operator=(const SyncRunFlushGuard &) = delete;

private:
    QPointer<SyncEngine> m_engine;
    QPointer<LibraryStore> m_context;
};

} // namespace pelko
