#include "app/account_library.h"

#include "account/account_store.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "library/library_container.h"
#include "library/search_text_backfill.h"
#include "notices/web_updater.h"
#include "sync/audio_hold.h"

#include <QDir>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace pelko {

namespace account_library_detail {

bool &failureShown()
{
    static bool shown = false;
    return shown;
}

// The read-only library the user was last told of: told once for each library opened so.
const LibraryStore *&readOnlyShown()
{
    static const LibraryStore *shown = nullptr;
    return shown;
}

// What stands between two sentences of a message: a space in English, nothing after a Chinese full stop.
QString sentenceGap()
{
    return bilingualText(QString(), u" "_s);
}

} // namespace account_library_detail

AccountLibrary::HeartbeatWork AccountLibrary::heartbeatWork(qint64 tick, bool quiet, bool visible,
                                                            bool recentActivity, bool showsSignedInAccount)
{
    if (!quiet)
        return HeartbeatWork::none;
    const qint64 phase = tick % 3;
    if (phase != 0) {
        const bool due = phase == 1 || recentActivity;
        return visible && due && showsSignedInAccount ? HeartbeatWork::sync : HeartbeatWork::none;
    }
    const bool minute = tick % 12 == 0;
    if (!minute && !visible)
        return HeartbeatWork::none;
    return minute ? HeartbeatWork::inboxThenCatchUp : HeartbeatWork::catchUp;
}

AccountLibrary::AccountLibrary(AccountStore &account, Backend &backend, QObject *parent)
    : QObject(parent)
    , m_account(account)
    , m_backend(backend)
{
    m_signedIn = signedInUserID();
    m_shown = libraryUserID();
    m_wasBusy = isBusy();
    connect(&m_account, &AccountStore::userChanged, this, &AccountLibrary::userChanged);
}

AccountLibrary::~AccountLibrary()
{
    m_task.cancel();
    if (m_started) {
        WebUpdater::shared().setIsBusy({});
        m_backend.setSyncRunner({});
    }
}

std::optional<QString> AccountLibrary::signedInUserID() const
{
    const std::optional<AccountUser> &user = m_account.user();
    return user ? std::optional(user->id) : std::nullopt;
}

std::optional<QString> AccountLibrary::libraryUserID() const
{
    return m_held ? *m_held : signedInUserID();
}

QString AccountLibrary::identity() const
{
    return libraryUserID().value_or(QString::fromLatin1(kGuestIdentity));
}

LibraryStore &AccountLibrary::store() const
{
    const std::optional<QString> user = libraryUserID();
    return user ? LibraryContainer::shared().container(user) : LibraryContainer::shared().signedOut();
}

bool AccountLibrary::isBusy() const
{
    return m_backend.recordingBusy() || m_backend.processing();
}

bool AccountLibrary::failureShown()
{
    return account_library_detail::failureShown();
}

void AccountLibrary::resetForTesting()
{
    account_library_detail::failureShown() = false;
    account_library_detail::readOnlyShown() = nullptr;
}

void AccountLibrary::start()
{
    if (m_started)
        return;
    m_started = true;
    WebUpdater::shared().setIsBusy([this] { return isBusy(); });
    watchSaves();
    startLibraryTask();
}

void AccountLibrary::userChanged()
{
    const std::optional<QString> old = std::exchange(m_signedIn, signedInUserID());
    if (old == m_signedIn)
        return;
    // The first change during busy work decides what stays on screen; later ones leave the hold alone.
    if (isBusy() && !m_held)
        m_held = old;
    m_backend.resetInbox();
    const std::optional<QString> shownBefore = m_shown;
    libraryMayHaveChanged();
    // Signed in to the library kept on screen through busy work: its task goes on, so what failed there for want
    // of a sign-in is started again from here (a library newly shown does it in its task).
    if (m_started && m_shown == shownBefore)
        retryFailedForSignInSoon();
}

void AccountLibrary::retryFailedForSignInSoon()
{
    // On the next turn: the sign-in that changed the user stores its session after telling, and the runs started
    // here read that session.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_signedIn && m_shown == m_signedIn)
                m_backend.retryFailedForSignIn(store());
        },
        Qt::QueuedConnection);
}

void AccountLibrary::workStateChanged()
{
    const bool busy = isBusy();
    if (busy == std::exchange(m_wasBusy, busy) || busy)
        return;
    m_held.reset();
    m_backend.scheduleSync();
    libraryMayHaveChanged();
}

void AccountLibrary::libraryMayHaveChanged()
{
    const std::optional<QString> shown = libraryUserID();
    // Signed out, the store shown follows the kept accounts as well as the user.
    if (shown == m_shown && (!m_shownStore || &store() == m_shownStore))
        return;
    // A purge or sweep of the bin started while the old library was shown ends before the new one is: it reads and
    // writes the hold records and the held folders, and tells the audio backup what it removed.
    AudioHold::waitForBackgroundWork();
    const std::optional<QString> old = std::exchange(m_shown, shown);
    if (old)
        m_backend.resetTranslationRunners();
    Q_EMIT libraryChanged();
    if (m_started) {
        watchSaves();
        startLibraryTask();
    }
}

void AccountLibrary::watchSaves()
{
    disconnect(m_saves);
    disconnect(m_saveFailures);
    m_saveRetry.reset();
    LibraryStore &library = store();
    m_shownStore = &library;
    m_saveFailures = connect(&library, &LibraryStore::saveFailureChanged, this,
                             [this, &library] { saveFailureChanged(library); });
    saveFailureChanged(library);
    m_saves = connect(&library, &LibraryStore::didSave, this, [this, &library](const LibrarySave &save) {
        // Signed out nothing is synchronised: the guest library lives in memory only, and a kept account's
        // library waits for its account.
        if (!libraryUserID())
            return;
        // Search texts filled in for an older build's records are no edit of the user's to send.
        if (SearchTextBackfill::isSaving(library))
            return;
        // Saves during busy work are noted without a run; the end of the work schedules one.
        m_backend.noteSave(save, library, !isBusy());
    });
}

void AccountLibrary::saveFailureChanged(LibraryStore &library)
{
    const std::optional<LibraryStoreError> &failure = library.saveFailure();
    if (!failure) {
        m_saveRetry.reset();
        if (const std::optional<QUuid> toast = std::exchange(m_saveFailureToast, std::nullopt))
            SnackbarCenter::shared().dismiss(toast);
        return;
    }
    // What was typed stays in the records; the user is told it is not on the disk yet, and what would let it be.
    const std::optional<SnackbarCenter::Item> &shown = SnackbarCenter::shared().current();
    if (!m_saveFailureToast || !shown || shown->id != *m_saveFailureToast) {
        const QString text = failure->kind == LibraryStoreError::Kind::diskFull
            ? failure->description()
            : failure->description() + u' '
                + bilingualText(u"改动先留在 Pelko 里，稍后会再试着保存。"_s,
                                u"Your changes stay in Pelko, and saving is tried again shortly."_s);
        SnackbarCenter::shared().show(text, {}, kSaveFailureToastSeconds, SnackbarCenter::Kind::refusal);
        m_saveFailureToast = SnackbarCenter::shared().current() ? std::optional(SnackbarCenter::shared().current()->id)
                                                                : std::nullopt;
    }
    // Nothing else may save soon (the user may have stopped typing): the library tries again by itself.
    if (!m_saveRetry) {
        m_saveRetry = Clock::shared().callAfter(kSaveRetryInterval, this, [this, &library] {
            m_saveRetry.reset();
            if (&library != m_shownStore)
                return;
            // Still failing: the failure's signal schedules the next try; written, it clears the toast.
            (void)library.save();
        });
    }
}

void AccountLibrary::applicationBecameActive()
{
    // The activation that shows the content at launch is no return to the front: the first heartbeat tick
    // catches up then.
    if (!m_started || !std::exchange(m_activatedSinceStart, true))
        return;
    m_backend.setLastActivity(Clock::shared().now());
    if (!isBusy())
        runDetached(refreshThenCatchUp());
    m_backend.resumeTimetableImport();
}

QCoro::Task<> AccountLibrary::refreshThenCatchUp()
{
    QPointer self(this);
    co_await m_backend.refreshInbox();
    if (self)
        co_await catchUp();
}

void AccountLibrary::startLibraryTask()
{
    m_task.cancel();
    m_task = CancelToken();
    runDetached(libraryTask());
}

QCoro::Task<> AccountLibrary::libraryTask()
{
    const std::optional<QString> user = libraryUserID();
    const CancelToken token = m_task;
    if (LibraryContainer::storeFailed() && !failureShown()) {
        account_library_detail::failureShown() = true;
        presentOpenFailure();
    }
    LibraryStore &library = store();
    // A library found damaged is told about, whether that was found as it opened or later, at a read or a save.
    const auto tellRepair = [&library] {
        if (const std::optional<LibraryRepair> repair = library.takeRepair())
            presentRepair(*repair);
    };
    disconnect(m_repairs);
    m_repairs = connect(&library, &LibraryStore::repaired, this, tellRepair);
    tellRepair();
    if (library.isReadOnly() && !library.isInMemory() && account_library_detail::readOnlyShown() != &library) {
        account_library_detail::readOnlyShown() = &library;
        presentReadOnly();
    }
    // The index is checked once the window has painted, or at the first search or save before that.
    const auto tellRebuilt = [this, &library] {
        if (library.takeSearchIndexRebuilt())
            presentSearchIndexRebuilt();
    };
    if (library.isSearchIndexChecked())
        tellRebuilt();
    else
        connect(&library, &LibraryStore::searchIndexChecked, this, tellRebuilt, Qt::SingleShotConnection);
    m_backend.resumeLocalWipes(m_account);
    m_backend.loadEvents(user, library);
    m_backend.syncAccountChanged(user);
    m_backend.setSyncRunner([self = QPointer(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->catchUp();
    });
    m_backend.loadTimetable(user);
    m_backend.resumeTimetableImport();
    if (!user || token.isCancelled())
        co_return;
    retryFailedForSignInSoon();
    // The first tick's requests, their replies and the failures they may report are no part of the pages the user
    // waits for: they go out once those have painted.
    QCoro::Task<> shown = m_backend.contentShown();
    co_await std::move(shown);
    for (qint64 tick = 0;; ++tick) {
        if (token.isCancelled())
            co_return;
        const HeartbeatWork work = heartbeatWorkNow(tick, *user);
        if (work == HeartbeatWork::sync) {
            QCoro::Task<> sync = m_backend.syncNow(m_account, library);
            co_await std::move(sync);
        } else if (work != HeartbeatWork::none) {
            if (work == HeartbeatWork::inboxThenCatchUp) {
                QCoro::Task<> inbox = m_backend.refreshInbox();
                co_await std::move(inbox);
                // The inbox waits on the server, and the library may have gone or changed meanwhile.
                if (token.isCancelled())
                    co_return;
            }
            // After each refresh of the inbox and every third tick while visible.
            QCoro::Task<> plan = m_backend.carryOutPlanRefresh(m_account);
            co_await std::move(plan);
            if (token.isCancelled())
                co_return;
            QCoro::Task<> caughtUp = catchUp();
            co_await std::move(caughtUp);
        }
        if (token.isCancelled())
            co_return;
        QCoro::Task<bool> pause = Clock::shared().sleep(kHeartbeatInterval, token);
        co_await std::move(pause);
    }
}

AccountLibrary::HeartbeatWork AccountLibrary::heartbeatWorkNow(qint64 tick, const QString &user) const
{
    const bool quiet = !m_backend.applicationHidden() && m_backend.recordingQuiet();
    const std::optional<Date> last = m_backend.lastActivity();
    const bool recent = last && Clock::shared().now().timeIntervalSince(*last) <= kRecentActivitySeconds;
    return heartbeatWork(tick, quiet, m_backend.applicationVisible(), recent, signedInUserID() == user);
}

QCoro::Task<> AccountLibrary::catchUp()
{
    const std::optional<QString> user = libraryUserID();
    if (!user)
        co_return;
    QPointer self(this);
    LibraryStore &library = LibraryContainer::shared().container(user);
    if (signedInUserID() == user) {
        co_await m_backend.syncNow(m_account, library);
        if (!self)
            co_return;
        if (m_backend.fullySyncedUser() == user && signedInUserID() == user) {
            co_await m_backend.reconcileBin(library);
            if (!self)
                co_return;
        }
    }
    m_backend.retryShareLinkRevokes();
    m_backend.kickAudioBackup(library, [self, user] { return self && self->signedInUserID() == user; });
    co_await m_backend.dedupeEvents(library, *user);
}

void AccountLibrary::presentSearchIndexRebuilt()
{
    SnackbarCenter::shared().show(bilingualText(u"资料库的搜索索引损坏了，已根据你的录音重建；没有丢失任何内容。"_s,
                                                u"Your library’s search index was damaged and has been rebuilt from your "
                                                u"recordings. Nothing was lost."_s),
                                  {}, 6);
}

void AccountLibrary::presentRepair(const LibraryRepair &repair)
{
    const auto recordings = [](qsizetype count) {
        const QString number = QString::number(count);
        return bilingualCountText(count, u' ' + number + u" 个录音"_s, u"1 recording"_s,
                                  LocalizedText(u"%@ recordings"_s, {number}));
    };
    const auto folders = [](qsizetype count) {
        const QString number = QString::number(count);
        return bilingualCountText(count, u' ' + number + u" 个文件夹"_s, u"1 folder"_s, LocalizedText(u"%@ folders"_s, {number}));
    };
    DialogModel dialog;
    dialog.id = QUuid::createUuid();
    dialog.width = 400;
    dialog.title = bilingualText(u"资料库文件损坏了"_s, u"Your library file was damaged"_s);
    const QString kept = recordings(repair.projectsKept);
    const QString keptFolders = folders(repair.categoriesKept);
    QString outcome;
    if (repair.nothingLost()) {
        outcome = bilingualText(u"Pelko 已用其中的内容把资料库重建好了，你的录音和文件夹都在。"_s,
                                u"Pelko has made the library anew from it, and all your recordings and folders are "
                                u"there."_s);
    } else if (repair.projectsLost < 0 || repair.categoriesLost < 0) {
        outcome = bilingualText(u"Pelko 已用其中还能读出的内容把资料库重建好了：保留了"_s + kept + u"和"_s + keptFolders
                                    + u"，但有些内容可能没能读出。"_s,
                                LocalizedText(u"Pelko has made the library anew from what could still be read: %@ and "
                                              u"%@ are kept, but some may not have been readable."_s,
                                              {kept, keptFolders}));
    } else {
        const QString lost = recordings(repair.projectsLost);
        const QString lostFolders = folders(repair.categoriesLost);
        outcome = bilingualText(u"Pelko 已用其中还能读出的内容把资料库重建好了：保留了"_s + kept + u"和"_s + keptFolders
                                    + u"；有"_s + lost + u"和"_s + lostFolders + u"没能读出。"_s,
                                LocalizedText(u"Pelko has made the library anew from what could still be read: %@ and "
                                              u"%@ are kept; %@ and %@ couldn’t be read."_s,
                                              {kept, keptFolders, lost, lostFolders}));
    }
    const QString copy = QDir::toNativeSeparators(repair.keptCopy);
    dialog.message = bilingualText(u"资料库文件有一部分损坏了，读不出来。"_s,
                                   u"Part of the library file was damaged and couldn’t be read."_s)
        + account_library_detail::sentenceGap() + outcome + account_library_detail::sentenceGap()
        + bilingualText(u"损坏的文件原样保存在“"_s + copy + u"”。"_s,
                        LocalizedText(u"The damaged file is kept as it was at “%@”."_s, {copy}));
    dialog.actions.append(DialogAction{QUuid::createUuid(), bilingualText(u"关闭"_s, u"Close"_s),
                                       DialogAction::Kind::cancel, {}});
    DialogCenter::shared().present(std::move(dialog));
}

void AccountLibrary::presentReadOnly()
{
    DialogModel dialog;
    dialog.id = QUuid::createUuid();
    dialog.width = 400;
    dialog.title = bilingualText(u"资料库只能查看"_s, u"Your library is read-only"_s);
    dialog.message = bilingualText(
        u"存放资料库的磁盘不允许写入，所以 Pelko 只能显示你的录音，不能保存任何改动：总结和笔记现在不能编辑，新录的音也存不下来。"
        u"让这个磁盘可以写入（比如取消它的只读挂载），再重新打开 Pelko。"_s,
        u"The disk that holds your library can’t be written to, so Pelko can show your recordings but can’t keep any "
        u"change: summaries and notes can’t be edited now, and new recordings can’t be kept. Make the disk writable "
        u"(for example, mount it read-write again), then open Pelko again."_s);
    dialog.actions.append(DialogAction{QUuid::createUuid(), bilingualText(u"好"_s, u"OK"_s),
                                       DialogAction::Kind::cancel, {}});
    DialogCenter::shared().present(std::move(dialog));
}

void AccountLibrary::presentOpenFailure()
{
    DialogModel dialog;
    dialog.id = QUuid::createUuid();
    dialog.width = 400;
    dialog.title = bilingualText(u"没能打开资料库"_s, u"Couldn’t open your library"_s);
    using Kind = LibraryStoreError::Kind;
    const std::optional<LibraryStoreError> failure = LibraryContainer::openFailure();
    const bool named = failure
        && (failure->kind == Kind::locked || failure->kind == Kind::isDirectory || failure->kind == Kind::folderMissing
            || failure->kind == Kind::folderIsFile
            || failure->kind == Kind::diskFull || failure->kind == Kind::readOnly || failure->kind == Kind::notALibrary);
    // What happened and what the user can do, when the store could tell; otherwise the general advice.
    dialog.message = named
        ? failure->description() + account_library_detail::sentenceGap()
              + bilingualText(u"你的数据还在这台设备上，但现在显示不出来；这次录的音在关闭 Pelko 后可能会丢。"_s,
                              u"Your data is still on this device, but it can’t be shown right now, and recordings "
                              u"made now may be lost when Pelko closes."_s)
        : bilingualText(
              u"你的数据还在这台设备上，但现在显示不出来；这次录的音在关闭 Pelko 后可能会丢。请退出 Pelko、清出一些存储空间，再重新打开。"_s,
              u"Your data is still on this device, but it can’t be shown right now, and recordings made now may be lost "
              u"when Pelko closes. Quit Pelko, free up some storage and open it again."_s);
    dialog.actions.append(DialogAction{QUuid::createUuid(), bilingualText(u"关闭"_s, u"Close"_s),
                                       DialogAction::Kind::cancel, {}});
    DialogCenter::shared().present(std::move(dialog));
}

} // namespace pelko
