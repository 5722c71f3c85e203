#include "sync/sync_run.h"

#include "account/account_error.h"
#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "library/library_store.h"
#include "sync/sync_wire.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

SyncRunFlushGuard::SyncRunFlushGuard(SyncEngine &engine, LibraryStore &context)
    : m_engine(&engine)
    , m_context(&context)
{
}

SyncRunFlushGuard::~SyncRunFlushGuard()
{
    if (m_engine && m_context)
        m_engine->flushRemoteChanges(*m_context);
}

SyncRun::SyncRun(SyncEngine &engine, QString token, QString userID, LibraryStore &context)
    : m_engine(engine)
    , m_token(std::move(token))
    , m_userID(std::move(userID))
    , m_context(context)
    , m_engineAlive(&engine)
    , m_contextAlive(&context)
{
}

QCoro::Task<> SyncRun::execute(SyncEngine::RunBody body)
{
    // Declared first, so it runs last, on every way out.
    const SyncRunFlushGuard flush(m_engine, m_context);
    QPointer engine(&m_engine);
    // Server items an earlier run applied and left unsaved are saved as the engine's own before this one starts.
    if (m_engine.remoteUnsaved())
        m_engine.saveRemoteChanges(m_context);
    m_engine.setRunUserID(m_userID);
    m_state = m_engine.loadState(m_userID);
    std::exception_ptr failure;
    try {
        QCoro::Task<> running = body(*this);
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && engine)
        fail(failure);
}

void SyncRun::saveState() const
{
    // The state never records as applied server items that a power cut could still take from the library: they
    // would not be asked for again. Meanwhile it is kept in memory, as a state that could not be written is: the
    // library this program runs with holds what the run applied, and a later run must not ask for it all again.
    if (m_contextAlive && m_context.hasUnsyncedSaves() && !m_context.syncSavesToDiskNow()) {
        qCWarning(lcSync) << "the sync state is kept as it was: the library's saves could not be synced to the disk";
        m_engine.stateWritten(m_state, m_userID, false);
        return;
    }
    const bool written = SyncStateFile::save(m_state, m_userID);
    if (!written)
        qCWarning(lcSync) << "the sync state is kept in memory until it can be written";
    m_engine.stateWritten(m_state, m_userID, written);
}

void SyncRun::completeWithoutPush()
{
    m_engine.setLastSyncedAt(Clock::shared().now());
    m_engine.setLastError(m_engine.holdsUnwrittenState() ? std::optional(stateUnwrittenText()) : std::nullopt);
    m_engine.setPullProgress(std::nullopt);
}

void SyncRun::completeAfterPush()
{
    // Only the engine's own unsaved changes: an edit the user made during the push stays the user's.
    m_engine.flushRemoteChanges(m_context);
    saveState();
    m_engine.setLastSyncedAt(Clock::shared().now());
    m_engine.setFullySyncedUser(m_userID);
    const qsizetype tooLarge = m_engine.tooLargeKeys().size();
    if (m_engine.holdsUnwrittenState())
        m_engine.setLastError(stateUnwrittenText());
    else
        m_engine.setLastError(tooLarge > 0 ? std::optional(tooLargeText(tooLarge)) : std::nullopt);
    m_engine.setFailStreak(0);
    m_engine.setRetryAfter(Date::distantPast());
    m_engine.setPullProgress(std::nullopt);
}

void SyncRun::fail(const std::exception_ptr &error)
{
    m_engine.setPullProgress(std::nullopt);
    try {
        std::rethrow_exception(error);
    } catch (const SyncRunError &runError) {
        if (runError.kind() == SyncRunError::Kind::cancelled) {
            saveState();
            return;
        }
        if (runError.kind() == SyncRunError::Kind::unusableFeed) {
            qCCritical(lcSync).noquote() << "sync run ended:" << runError.detail();
            backOff();
        }
    } catch (const AccountError &accountError) {
        failWithAccountError(accountError);
        return;
    } catch (...) {
    }
    failOtherwise();
}

void SyncRun::failWithAccountError(const AccountError &error)
{
    m_engine.setLocalDirty(true);
    m_engine.setNeedsFullScan(true);
    if (error.kind() == AccountError::accountBanned || error.kind() == AccountError::unauthorized)
        NotificationHub::shared().post(QString::fromLatin1(kAccountCheckNotification));
    m_engine.setLastError(error.description());
    if (error.kind() == AccountError::rateLimited || error.kind() == AccountError::serverUnavailable)
        backOff();
    saveState();
}

void SyncRun::backOff()
{
    const qint64 streak = m_engine.failStreak() + 1;
    m_engine.setFailStreak(streak);
    m_engine.setRetryAfter(Clock::shared().now().addingTimeInterval(backOffSeconds(streak)));
}

void SyncRun::failOtherwise()
{
    m_engine.setLocalDirty(true);
    m_engine.setNeedsFullScan(true);
    saveState();
    m_engine.setLastError(unfinishedText());
}

double SyncRun::backOffSeconds(qint64 streak)
{
    return std::min(300.0, 5.0 * std::pow(2.0, double(std::min<qint64>(streak, 6))));
}

QString SyncRun::tooLargeText(qsizetype count)
{
    const QString n = QString::number(count);
    return bilingualCountText(count, u"有 "_s + n + u" 条录音内容太大，没能同步到其他设备。"_s,
                              u"1 recording is too large to sync to your other devices."_s,
                              LocalizedText(u"%@ recordings are too large to sync to your other devices."_s, {n}));
}

QString SyncRun::stateUnwrittenText()
{
    return bilingualText(u"同步进度没能保存到这台设备上（存储空间可能已满）。Pelko 运行期间会继续同步。"_s,
                         u"Sync couldn\u2019t save its progress on this device (its storage may be full). It keeps "
                         u"syncing while Pelko is open."_s);
}

QString SyncRun::unfinishedText()
{
    return bilingualText(u"同步没有完成，稍后会自动重试。"_s, u"Sync didn\u2019t finish. It\u2019ll retry automatically."_s);
}

} // namespace pelko
