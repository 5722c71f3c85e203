#pragma once
// One synchronisation run for one user: its start, the body the engine hands it (pull, apply, push), and the three
// ways it ends: completion without a push, completion after the push phase, and the one failure handling every
// step shares. Whatever way it takes, remote changes left unsaved are saved last. It never throws to its caller.
#include "sync/sync_engine.h"
#include "sync/sync_state_file.h"

#include <QPointer>
#include <QString>
#include <exception>
#include <utility>

namespace pelko {

class AccountError;
class LibraryStore;

// The failures a run raises itself: its cancellation (the run no longer belongs to the signed-in user or the
// loaded stores) and a step that could not go on (a reply or payload that does not decode). The maker's server
// reports through AccountError.
class SyncRunError
{
public:
    enum class Kind { cancelled, failed };

    static SyncRunError cancelled() { return SyncRunError(Kind::cancelled, {}); }
    static SyncRunError failed(const QString &detail) { return SyncRunError(Kind::failed, detail); }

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
    void saveState() const;

    // The pull found nothing local to push (its state was saved at the end of the pull).
    void completeWithoutPush();
    // The push phase went through to its end.
    void completeAfterPush();
    // The one failure handling: classifies the error, records it in the engine and saves the state.
    void fail(const std::exception_ptr &error);

    static QString tooLargeText(qsizetype count);
    static QString unfinishedText();
    // Seconds until the next automatic run after `streak` counted failures (the streak already raised).
    static double backOffSeconds(qint64 streak);

private:
    void failWithAccountError(const AccountError &error);
    void failOtherwise();

    SyncEngine &m_engine;
    QString m_token;
    QString m_userID;
    LibraryStore &m_context;
    SyncStateFile m_state;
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
