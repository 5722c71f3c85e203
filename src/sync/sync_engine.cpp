#include "sync/sync_engine.h"

#include "account/account_store.h"
#include "core/detached_task.h"

#include <QPointer>

namespace pelko {

SyncEngine &SyncEngine::shared()
{
    static SyncEngine engine;
    return engine;
}

SyncEngine::SyncEngine(QObject *parent)
    : QObject(parent)
{
}

SyncEngine::~SyncEngine() = default;

QCoro::Task<> SyncEngine::syncNow(AccountStore &account, LibraryStore &)
{
    if (!account.isSignedIn())
        co_return;
    if (m_running) {
        m_pending = true;
        co_return;
    }
    m_running = true;
    // The exchange with the server goes here once the sync protocol lands.
    m_dirty = false;
    m_running = false;
    if (std::exchange(m_pending, false))
        scheduleSoon();
}

void SyncEngine::scheduleSoon()
{
    m_dirty = true;
    if (m_running) {
        m_pending = true;
        return;
    }
    scheduleRun(kNormalDelay);
}

void SyncEngine::noteChanges(const QStringList &keys, Date date, bool scheduleRun, bool urgent)
{
    m_lastActivity = Clock::shared().now();
    for (const QString &key : keys) {
        const auto known = m_changeTimes.constFind(key);
        if (known == m_changeTimes.cend() || *known < date)
            m_changeTimes.insert(key, date);
    }
    m_dirty = true;
    if (urgent)
        this->scheduleRun(kUrgentDelay);
    else if (scheduleRun)
        this->scheduleRun(kNormalDelay);
}

void SyncEngine::noteContextSave(LibraryStore &, bool scheduleRun)
{
    const Date now = Clock::shared().now();
    m_lastActivity = now;
    m_lastLocalSave = now;
    if (scheduleRun)
        scheduleSoon();
    else
        m_dirty = true;
}

void SyncEngine::accountChanged(const std::optional<QString> &accountID)
{
    if (m_accountKnown && m_account == accountID)
        return;
    m_accountKnown = true;
    m_account = accountID;
    // A run already scheduled stays: it serves the new account.
    m_changeTimes.clear();
    m_fullySyncedUser.reset();
}

void SyncEngine::markDirtyNow()
{
    m_dirty = true;
    m_scheduled.reset();
    run();
}

QCoro::Task<> SyncEngine::syncNowAndWait(Milliseconds timeout)
{
    // Listening before the run starts: a run that needs no await ends inside markDirtyNow() or syncNow().
    CancelToken ended;
    const QMetaObject::Connection connection =
        connect(this, &SyncEngine::runFinished, this, [ended] { ended.cancel(); });
    if (m_running) {
        m_dirty = true;
        m_pending = true;
    } else {
        markDirtyNow();
    }
    if (!m_runner) // nothing will run, so nothing is worth waiting for
        ended.cancel();
    co_await Clock::shared().sleep(timeout, ended);
    disconnect(connection);
}

void SyncEngine::setPullProgress(const std::optional<PullProgress> &progress)
{
    if (m_pullProgress == progress)
        return;
    m_pullProgress = progress;
    Q_EMIT pullProgressChanged();
}

void SyncEngine::noteSummarizedOnServer(const QUuid &id)
{
    if (m_summarizedOnServer.contains(id))
        return;
    m_summarizedOnServer.insert(id);
    Q_EMIT summarizedOnServerChanged();
}

std::optional<Date> SyncEngine::changeTime(const QString &key) const
{
    const auto found = m_changeTimes.constFind(key);
    return found == m_changeTimes.cend() ? std::nullopt : std::optional(*found);
}

void SyncEngine::scheduleRun(Milliseconds delay)
{
    m_scheduled = Clock::shared().callAfter(delay, this, [this] {
        m_scheduled.reset();
        run();
    });
}

void SyncEngine::run()
{
    if (!m_runner)
        return;
    runDetached([](QPointer<SyncEngine> engine, QCoro::Task<> running) -> QCoro::Task<> {
        co_await std::move(running);
        if (engine)
            Q_EMIT engine->runFinished();
    }(QPointer<SyncEngine>(this), m_runner()));
}

} // namespace pelko
