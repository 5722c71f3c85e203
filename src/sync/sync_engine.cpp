/*
 * Decides when the library is synced and makes sure passes don't overlap. Saves, edits, manual
 * requests and account changes mark the engine dirty, and most of them start m_runner at once or
 * after a delay; syncNow carries out the passes through SyncRun. A request that arrives during a
 * pass sets m_pending, which makes syncNow go round again instead of starting a second pass. The
 * change times collected from saves are what the apply rules later weigh against the server's
 * times. Engine state belongs to the engine's thread, so saves seen on other threads are queued
 * over to it.
 */
#include "sync/sync_engine.h"

#include "account/account_session.h"
#include "account/account_store.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/notification_hub.h"
#include "core/stored_json.h"
#include "integrations/cloudaudio/audio_cloud_sync.h"
#include "integrations/share_link_store.h"
#include "sync/sync_run.h"

#include <QCoreApplication>
#include <QThread>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sync_engine_detail {

// A QPointer, so an installed engine that is destroyed reads as null and shared() turns to its
// fallback.
QPointer<SyncEngine> &installed()
{
    static QPointer<SyncEngine> engine;
    return engine;
}

// The item key of a record of the library.
QString itemKey(const RecordIdentity &identity)
{
    const QString kind = identity.kind == RecordIdentity::Kind::project ? u"recording/"_s : u"category/"_s;
    return kind + uuidText(identity.id);
}

// Shared between syncNowAndWait and the task it starts.
struct SyncWaitFlag {
    bool done = false;
};

// Assigns an observed field and tells observers only when the value changed.
template<typename T>
void assignObserved(SyncEngine *engine, T &field, const T &value, void (SyncEngine::*changed)())
{
    // An equal value returns without a signal. Otherwise the field is written before the signal
    // goes out, so a slot that reads it back sees the new value.
    if (field == value)
        return;
    field = value;
    Q_EMIT(engine->*changed)();
}

} // namespace sync_engine_detail

SyncEngine &SyncEngine::shared()
{
    if (SyncEngine *engine = sync_engine_detail::installed())
        return *engine;
    static SyncEngine fallback;
    return fallback;
}

// Does not take ownership. Passing null brings the fallback engine of shared() back into use.
void SyncEngine::setShared(SyncEngine *engine)
{
    sync_engine_detail::installed() = engine;
}

SyncEngine::SyncEngine(QObject *parent)
    : QObject(parent)
    , m_lastActivity(Clock::shared().now())
{
    m_services.revokeShareLinks = [](const QList<QUuid> &ids) { ShareLinkStore::shared().revokeLinks(ids); };
    m_services.forgetCloudAudio = [](const QUuid &id) { AudioCloudSync::shared().forget(id); };
    m_runBody = &SyncEngine::defaultRunBody;
}

SyncEngine::~SyncEngine()
{
    if (m_soonTask)
        m_soonTask->cancel();
    // Done here and not left to QObject's destructor, because the direct connection could
    // otherwise still call into the engine after its own members are gone.
    disconnect(m_saveWatcher);
}

QCoro::Task<> SyncEngine::defaultRunBody(SyncRun &run)
{
    return SyncRun::pullAndPush(run);
}

// --- Triggers ---

void SyncEngine::scheduleSoon()
{
    scheduleRun(kNormalDelay);
}

void SyncEngine::scheduleUrgent()
{
    scheduleRun(kUrgentDelay);
}

// Each call cancels the run still waiting and starts the delay over, so a burst of edits ends in
// one run after the last of them.
void SyncEngine::scheduleRun(Milliseconds delay)
{
    m_lastActivity = Clock::shared().now();
    m_localDirty = true;
    // No timer is needed during a pass: syncNow checks m_pending when the pass ends and runs
    // another.
    if (m_isSyncing) {
        m_pending = true;
        return;
    }
    if (m_soonTask)
        m_soonTask->cancel();
    m_soonTask = CancelToken();
    runDetached(runAfter(QPointer(this), delay, *m_soonTask));
}

// Holds the engine only through a QPointer, since it may be destroyed during the sleep. The token
// is checked once, after the sleep, so cancelling it later does not stop a runner that has already
// started.
QCoro::Task<> SyncEngine::runAfter(QPointer<SyncEngine> engine, Milliseconds delay, CancelToken token)
{
    QCoro::Task<bool> sleeping = Clock::shared().sleep(delay, token);
    co_await std::move(sleeping);
    if (token.isCancelled() || !engine || !engine->m_runner)
        co_return;
    QCoro::Task<> running = engine->m_runner();
    co_await std::move(running);
}

QCoro::Task<> SyncEngine::runNow(QPointer<SyncEngine> engine, std::function<void()> then)
{
    if (engine && engine->m_runner) {
        QCoro::Task<> running = engine->m_runner();
        co_await std::move(running);
    }
    // Called even when the engine is gone or has no runner, so that syncNowAndWait isn't left
    // waiting for its flag.
    if (then)
        then();
}

void SyncEngine::startRunnerTask()
{
    runDetached(runNow(QPointer(this), {}));
}

// Keeps the later of two times: after 10:05 is noted, a call with 10:03 changes nothing.
void SyncEngine::noteChangeTime(const QString &key, Date date)
{
    const auto known = m_changeTimes.constFind(key);
    if (known == m_changeTimes.cend() || *known < date)
        m_changeTimes.insert(key, date);
}

// Urgent takes precedence over schedule. With neither set, the change is only marked for a later
// run.
void SyncEngine::noteChanges(const QStringList &keys, Date date, bool schedule, bool urgent)
{
    m_lastActivity = Clock::shared().now();
    for (const QString &key : keys)
        noteChangeTime(key, date);
    if (urgent)
        scheduleUrgent();
    else if (schedule)
        scheduleSoon();
    else
        m_localDirty = true;
}

// On the engine's own thread the save is handled at once, while m_savingRemote still tells whether
// the engine made it. A queued save whose store has since been destroyed arrives with a null
// container, and handleSave drops it.
void SyncEngine::noteContextSave(const LibrarySave &save, LibraryStore &container, bool idle)
{
    if (QThread::currentThread() != thread()) {
        // The engine is touched on its own thread only; the saving thread's store is never the shown one, so the
        // hop only has to keep the identities.
        QMetaObject::invokeMethod(
            this, [this, save, store = QPointer(&container), idle] { handleSave(save, store.data(), idle); },
            Qt::QueuedConnection);
        return;
    }
    handleSave(save, &container, idle);
}

void SyncEngine::handleSave(const LibrarySave &save, LibraryStore *container, bool idle)
{
    // Drops the engine's own saves, which would otherwise come back as local edits, and saves of
    // any store other than the given one.
    if (m_savingRemote || !container || save.store != container)
        return;
    const Date now = Clock::shared().now();
    // A save of removals alone is the user's; one that only carried server items the engine had not saved yet (the
    // store's autosave came first) is not.
    bool edited = save.inserted.isEmpty() && save.updated.isEmpty();
    for (const QList<RecordIdentity> *identities : {&save.inserted, &save.updated}) {
        for (const RecordIdentity &identity : *identities) {
            // Records the engine wrote itself are not edits. If a save inserts A, listed in
            // m_remoteWrites, and updates B, only B is marked dirty; with A alone, edited stays
            // false and the save is ignored.
            if (m_remoteWrites.contains(identity))
                continue;
            edited = true;
            m_dirtyModels.insert(identity);
            m_modelTimes.insert(identity, now);
            // The time the item syncs with: a change time left from before (an upload that failed, or one filled
            // in for a push that found nothing to send) must not make this edit look older than it is.
            noteChangeTime(sync_engine_detail::itemKey(identity), now);
        }
    }
    if (!edited)
        return;
    m_lastActivity = now;
    m_lastLocalSave = now;
    if (idle)
        scheduleSoon();
    else
        m_localDirty = true;
}

// Starts a run without delay, but does nothing at all during a pass.
void SyncEngine::markDirtyNow()
{
    if (m_isSyncing)
        return;
    installSaveWatcher();
    // The watcher learns that a save happened but not which records it touched, so only a full
    // scan can find them. The exchange clears the flag, so one such save asks for one scan.
    if (std::exchange(m_savedWhileWindowless, false))
        m_needsFullScan = true;
    m_localDirty = true;
    startRunnerTask();
}

void SyncEngine::installSaveWatcher()
{
    if (m_saveWatcher)
        return;
    // Direct: the signal comes on the saving thread, and a save on the main thread must be seen while the
    // engine's own save is still marked.
    m_saveWatcher = connect(
        &LibrarySaves::shared(), &LibrarySaves::didSave, this,
        [this](const LibrarySave &) { watcherSawSave(QThread::currentThread() == thread()); }, Qt::DirectConnection);
}

// m_savingRemote is read only on the engine's thread. A save from another thread always counts,
// and its flag is set through the event queue.
void SyncEngine::watcherSawSave(bool onMainThread)
{
    if (onMainThread) {
        if (!m_savingRemote)
            m_savedWhileWindowless = true;
        return;
    }
    QMetaObject::invokeMethod(this, [this] { m_savedWhileWindowless = true; }, Qt::QueuedConnection);
}

void SyncEngine::accountChanged(const std::optional<QString> &userID)
{
    setSummarizedOnServer({});
    // True only for a real change after the first call: none to A, A to B, or A to none. The first
    // call, and a repeat of the same account, keep the change times, the error and the retry wait.
    const bool other = m_accountSeen && ((!m_lastAccount && userID) || (m_lastAccount && m_lastAccount != userID));
    if (other) {
        m_changeTimes.clear();
        m_modelTimes.clear();
        m_tooLargeKeys.clear();
        m_unwrittenState.reset();
        m_retryAfter = Date::distantPast();
        m_failStreak = 0;
        setLastError(std::nullopt);
        setLastSyncedAt(std::nullopt);
    }
    m_accountSeen = true;
    m_lastAccount = userID;
    // Runs for every call, the same account included, so the next pass starts from a full scan.
    m_fullySyncedUser.reset();
    m_dirtyModels.clear();
    m_needsFullScan = true;
    m_localDirty = true;
}

// The account is read again after each pass and has to outlive this coroutine. The container is
// watched through a QPointer before another pass begins.
QCoro::Task<> SyncEngine::syncNow(AccountStore &account, LibraryStore &container)
{
    if (!account.user())
        co_return;
    const QString userID = account.user()->id;
    const std::optional<QString> token = AccountSession::storedToken();
    const Date now = Clock::shared().now();
    if (!token) {
        setLastError(bilingualText(u"同步暂停：正在重新确认登录。"_s, u"Sync paused: checking your sign-in."_s));
        // Limits how often the sign-in check is asked for, since every trigger may come through
        // here while the token is missing.
        if (now.timeIntervalSince(m_lastTokenCheck) > kTokenCheckSeconds) {
            m_lastTokenCheck = now;
            NotificationHub::shared().post(QString::fromLatin1(kAccountCheckNotification));
        }
        co_return;
    }
    if (m_isSyncing) {
        m_pending = true;
        co_return;
    }
    // A recent manual request gets past the retry wait, which otherwise holds back every pass
    // until m_retryAfter.
    const bool manualPass = m_manualAt && now.timeIntervalSince(*m_manualAt) < kManualPassSeconds;
    if (now < m_retryAfter && !manualPass)
        co_return;

    QPointer self(this);
    QPointer store(&container);
    setSyncing(true);
    for (;;) {
        // Cleared before the pass, so that a request made while it runs is still seen afterwards.
        m_pending = false;
        {
            // Each round uses the token read at the start; it is not read again between passes.
            SyncRun run(*this, *token, userID, container);
            QCoro::Task<> running = run.execute(m_runBody);
            co_await std::move(running);
        }
        // The engine may have been destroyed while the pass was suspended, so no member may be
        // touched before this check.
        if (!self)
            co_return;
        if (!m_pending || !store)
            break;
        // The user may have signed out or switched during the pass, and a further pass would run
        // under the old id and token.
        const std::optional<AccountUser> &user = account.user();
        if (!user || user->id != userID)
            break;
    }
    setSyncing(false);
}

// Waits for the sync to end or the timeout to pass, and doesn't say which happened. A timeout only
// ends the waiting; the run itself goes on.
QCoro::Task<> SyncEngine::syncNowAndWait(Milliseconds timeout)
{
    m_localDirty = true;
    if (m_soonTask)
        m_soonTask->cancel();
    // Shared because the started task may finish after this coroutine has timed out and returned,
    // and it still writes the flag.
    const auto flag = std::make_shared<sync_engine_detail::SyncWaitFlag>();
    if (m_isSyncing) {
        // The running pass takes in the request. The flag can be set at once because m_isSyncing
        // stays true until the extra pass is over too.
        m_pending = true;
        flag->done = true;
    } else {
        runDetached(runNow(QPointer(this), [flag] { flag->done = true; }));
    }
    QPointer self(this);
    Clock &clock = Clock::shared();
    // Monotonic time keeps a change of the wall clock from stretching or cutting the wait.
    const Milliseconds deadline = clock.monotonicNow() + timeout;
    while (clock.monotonicNow() < deadline && !(flag->done && self && !self->m_isSyncing)) {
        if (!self)
            co_return;
        QCoro::Task<bool> pause = clock.sleep(kWaitPoll);
        co_await std::move(pause);
    }
}

bool SyncEngine::canStartManualSync() const
{
    if (m_isSyncing)
        return false;
    return !m_manualAt
           || Clock::shared().now().timeIntervalSince(*m_manualAt) >= std::chrono::duration<double>(kManualSpacing).count();
}

void SyncEngine::manualSync()
{
    if (!canStartManualSync())
        return;
    // Set before the run starts, so that syncNow finds a recent m_manualAt and skips the retry
    // wait.
    sync_engine_detail::assignObserved(this, m_manualAt, std::optional(Clock::shared().now()),
                                       &SyncEngine::manualAtChanged);
    m_localDirty = true;
    if (m_soonTask)
        m_soonTask->cancel();
    startRunnerTask();
    runDetached(remindManual(QPointer(this)));
}

// canStartManualSync() turns true again through the passing of time alone, with no field assigned,
// so the signal is sent by hand once the spacing is over.
QCoro::Task<> SyncEngine::remindManual(QPointer<SyncEngine> engine)
{
    QCoro::Task<bool> pause = Clock::shared().sleep(kManualSpacing);
    co_await std::move(pause);
    // The value stays; a control showing it asks canStartManualSync() again.
    if (engine)
        Q_EMIT engine->manualAtChanged();
}

// Records activity only; nothing is marked dirty or scheduled.
void SyncEngine::touchActivity()
{
    m_lastActivity = Clock::shared().now();
}

// --- Observed ---

void SyncEngine::setSyncing(bool syncing)
{
    sync_engine_detail::assignObserved(this, m_isSyncing, syncing, &SyncEngine::isSyncingChanged);
}

void SyncEngine::setLastSyncedAt(std::optional<Date> date)
{
    sync_engine_detail::assignObserved(this, m_lastSyncedAt, date, &SyncEngine::lastSyncedAtChanged);
}

void SyncEngine::setLastError(const std::optional<QString> &text)
{
    sync_engine_detail::assignObserved(this, m_lastError, text, &SyncEngine::lastErrorChanged);
}

void SyncEngine::setPullProgress(const std::optional<PullProgress> &progress)
{
    sync_engine_detail::assignObserved(this, m_pullProgress, progress, &SyncEngine::pullProgressChanged);
}

void SyncEngine::setSummarizedOnServer(const QSet<QUuid> &ids)
{
    sync_engine_detail::assignObserved(this, m_summarizedOnServer, ids, &SyncEngine::summarizedOnServerChanged);
}

// Adds a single id in place and signals only when it is new, whereas setSummarizedOnServer
// replaces the whole set.
void SyncEngine::noteSummarizedOnServer(const QUuid &id)
{
    if (m_summarizedOnServer.contains(id))
        return;
    m_summarizedOnServer.insert(id);
    Q_EMIT summarizedOnServerChanged();
}

// After a failed write the copy in memory is newer than the file, so it is preferred. It must
// belong to this user and carry the current wipe generation; otherwise a state wiped in the
// meantime would come back.
SyncStateFile SyncEngine::loadState(const QString &userID) const
{
    if (m_unwrittenState && m_unwrittenState->first == userID
        && m_unwrittenState->second.wipes == SyncStateFile::wipeGeneration(userID))
        return m_unwrittenState->second;
    return SyncStateFile::load(userID);
}

// A failed write keeps the state for loadState, and a successful one makes the kept copy needless.
void SyncEngine::stateWritten(const SyncStateFile &state, const QString &userID, bool written)
{
    if (written)
        m_unwrittenState.reset();
    else
        m_unwrittenState = std::pair(userID, state);
}

// Absent means no change is noted for the key; localRecordingTime then turns to its other sources.
std::optional<Date> SyncEngine::changeTime(const QString &key) const
{
    const auto found = m_changeTimes.constFind(key);
    return found == m_changeTimes.cend() ? std::nullopt : std::optional(*found);
}

} // namespace pelko
