#pragma once
// The binding of the main window to the library of the signed-in account (signed out, the one the container gives
// a signed-out user: a kept account's, or the in-memory guest library). It chooses the library's account, holds on
// to the library on screen while a recording or a processing job runs (a sign-in, sign-out or switch then takes
// effect when the work is over), tells the scene when the library changes so the whole view tree is rebuilt on the
// new store, and runs the library's background work: it hands the account to the per-account services, beats
// every 5 seconds to synchronise, refresh the inbox and catch up, reports saves to the sync engine, catches up when
// the application comes to the front, and says once per process when a library could not be opened. Main thread
// only.
#include "core/cancel_token.h"
#include "core/clock.h"
#include "core/date.h"
#include "library/library_damage.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class AccountStore;
class LibraryStore;
struct LibrarySave;

class AccountLibrary : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kHeartbeatInterval{5000};
    // Local activity this recent makes every heartbeat tick but the catch-up ones synchronise.
    static constexpr double kRecentActivitySeconds = 120;
    // While the library cannot save: how often it tries again, and how long each telling of it stays (told again
    // at a try that fails once it has gone).
    static constexpr Milliseconds kSaveRetryInterval{5000};
    static constexpr double kSaveFailureToastSeconds = 30;
    static constexpr auto kGuestIdentity = "guest";

    // What one heartbeat tick does.
    enum class HeartbeatWork { none, sync, catchUp, inboxThenCatchUp };

    // The heartbeat's schedule for tick `tick` (counted from 0). `quiet`: the application is not hidden and no
    // recording is starting, running or stopping. `visible`: some window of the application can be seen.
    // `recentActivity`: the last local activity is at most 120 seconds old. `showsSignedInAccount`: the library
    // on screen is the signed-in account's. Visible and quiet, ticks 1, 4, 7, ... synchronise, ticks 2, 5, 8, ...
    // too after recent activity, and ticks 0, 3, 6, ... catch up; unseen, only ticks 0, 12, 24, ... run; every
    // twelfth tick refreshes the inbox before it catches up. Each catch-up tick first carries out an account
    // refresh that an inbox message asked for.
    static HeartbeatWork heartbeatWork(qint64 tick, bool quiet, bool visible, bool recentActivity,
                                       bool showsSignedInAccount);

    // The state the binding reads and the services it drives, handed in by the scene.
    class Backend
    {
    public:
        virtual ~Backend() = default;

        // A recording is starting, running, paused or stopping.
        virtual bool recordingBusy() const = 0;
        // No recording is starting, running or stopping (idle, paused and finished are quiet).
        virtual bool recordingQuiet() const = 0;
        // The processing queue has a job running.
        virtual bool processing() const = 0;
        virtual bool applicationHidden() const = 0;
        virtual bool applicationVisible() const = 0;
        // Returns once the window's pages have painted their first frame (at once where there is no such wait).
        virtual QCoro::Task<> contentShown() { co_return; }

        // The per-account services, switched by the library task in this order.
        virtual void resumeLocalWipes(AccountStore &) {}
        virtual void loadEvents(const std::optional<QString> &, LibraryStore &) {}
        virtual void syncAccountChanged(const std::optional<QString> &accountID) = 0;
        virtual void setSyncRunner(std::function<QCoro::Task<>()> runner) = 0;
        virtual void loadTimetable(const std::optional<QString> &) {}
        virtual void resumeTimetableImport() {}

        // Synchronisation.
        virtual QCoro::Task<> syncNow(AccountStore &account, LibraryStore &store) = 0;
        virtual std::optional<Date> lastActivity() const = 0;
        virtual void setLastActivity(Date date) = 0;
        virtual std::optional<QString> fullySyncedUser() const = 0;
        virtual void scheduleSync() = 0;
        virtual void noteSave(const LibrarySave &save, LibraryStore &store, bool idle) = 0;

        // The rest of the background work.
        virtual void resetInbox() = 0;
        virtual QCoro::Task<> refreshInbox() = 0;
        // The account refresh an inbox message asked for, when one is pending.
        virtual QCoro::Task<> carryOutPlanRefresh(AccountStore &) { co_return; }
        virtual QCoro::Task<> reconcileBin(LibraryStore &) { co_return; }
        virtual void retryShareLinkRevokes() = 0;
        virtual void kickAudioBackup(LibraryStore &store, std::function<bool()> stillCurrent) = 0;
        virtual QCoro::Task<> dedupeEvents(LibraryStore &, const QString &) { co_return; }
        virtual void resetTranslationRunners() = 0;
        // Starts again what failed in the library only because nobody was signed in.
        virtual void retryFailedForSignIn(LibraryStore &) {}
    };

    AccountLibrary(AccountStore &account, Backend &backend, QObject *parent = nullptr);
    ~AccountLibrary() override;

    // The account whose library is shown: the held one while holding, else the signed-in one; none for the guest.
    std::optional<QString> libraryUserID() const;
    // The identity of the view tree: the account id, or "guest".
    QString identity() const;
    // The store of the library shown. Signed out, a kept account's library is shown without its account: nothing
    // of it is synchronised, and the per-account services are the guest's.
    LibraryStore &store() const;
    // A recording is under way or a processing job runs.
    bool isBusy() const;
    bool isHolding() const { return m_held.has_value(); }

    // The window's content appeared: the updater learns whether the application is busy, saves are reported and
    // the library task starts.
    void start();
    // The recorder's phase or the processing queue changed.
    void workStateChanged();
    // The application came to the front. The first activation after start() is the launch's own and is passed
    // over.
    void applicationBecameActive();
    // Catches up the background work of the library shown: a sync (and then the bin's reconciliation once fully
    // synchronised), share links, audio backup, found events.
    QCoro::Task<> catchUp();

    // Whether the dialog about a library that could not be opened has been shown in this process.
    static bool failureShown();
    static void resetForTesting();

Q_SIGNALS:
    // The library account changed: the view tree is to be rebuilt on store().
    void libraryChanged();

private:
    std::optional<QString> signedInUserID() const;
    void userChanged();
    void libraryMayHaveChanged();
    // What failed in the library shown for want of a sign-in starts again once the signed-in user's library is
    // the one shown.
    void retryFailedForSignInSoon();
    void startLibraryTask();
    void watchSaves();
    // Tells of a save the shown library could not write and tries it again until it is written, then clears.
    void saveFailureChanged(LibraryStore &library);
    QCoro::Task<> libraryTask();
    HeartbeatWork heartbeatWorkNow(qint64 tick, const QString &user) const;
    QCoro::Task<> refreshThenCatchUp();
    static void presentOpenFailure();
    static void presentReadOnly();
    static void presentSearchIndexRebuilt();
    // The library file was found damaged and made anew from what could be read (at its open or since).
    static void presentRepair(const LibraryRepair &repair);

    AccountStore &m_account;
    Backend &m_backend;
    // While holding: the account whose library stays on screen (none inside: the guest).
    std::optional<std::optional<QString>> m_held;
    std::optional<QString> m_signedIn;
    std::optional<QString> m_shown;
    // The store on screen: signed out, a kept account's library or the guest library.
    LibraryStore *m_shownStore = nullptr;
    bool m_wasBusy = false;
    bool m_started = false;
    bool m_activatedSinceStart = false;
    CancelToken m_task;
    QMetaObject::Connection m_saves;
    QMetaObject::Connection m_repairs;
    QMetaObject::Connection m_saveFailures;
    // While the shown library cannot save: the next try, and the toast that says the changes wait for it.
    std::unique_ptr<ScheduledCall> m_saveRetry;
    std::optional<QUuid> m_saveFailureToast;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::AccountLibrary::HeartbeatWork)
