#pragma once
// The library's synchronisation with the maker's server as the rest of the application sees it: which account it
// serves, when a run is due (local changes, saves, a schedule), the last local activity, and the function that
// performs a run (installed by the window's account library). The exchange with the server itself is not part of
// this yet: a run checks its preconditions, clears the dirty mark and returns. Main thread only.
#include "core/clock.h"
#include "core/date.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class AccountStore;
class LibraryStore;

// How far a pull from the server got: items received so far, and the count the server announced when it did.
struct PullProgress {
    qint64 done = 0;
    std::optional<qint64> total;

    bool operator==(const PullProgress &) const = default;
};

class SyncEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kNormalDelay{2000};
    static constexpr Milliseconds kUrgentDelay{300};

    using Runner = std::function<QCoro::Task<>()>;

    static SyncEngine &shared();
    explicit SyncEngine(QObject *parent = nullptr);
    ~SyncEngine() override;

    // What the engine calls when it decides to run.
    void setRunner(Runner runner) { m_runner = std::move(runner); }

    // One run for the signed-in user with `container`: nothing without a user; a run already going only marks
    // another one pending.
    QCoro::Task<> syncNow(AccountStore &account, LibraryStore &container);
    // Marks the library dirty and runs 2 seconds later (replacing an earlier schedule); during a run, marks another
    // run pending instead.
    void scheduleSoon();
    // Local changes of `keys` at `date`: stamps the last activity and each key's change time (the later one wins),
    // then runs soon (0.3 seconds when urgent, else 2) when asked, or only marks the library dirty.
    void noteChanges(const QStringList &keys, Date date, bool scheduleRun, bool urgent);
    // A save of `container`: stamps the last activity, then runs soon when asked, or only marks the library dirty.
    void noteContextSave(LibraryStore &container, bool scheduleRun);
    // Another account (none: the guest): what was noted for the previous one is forgotten.
    void accountChanged(const std::optional<QString> &accountID);
    // Marks the library dirty and runs at once.
    void markDirtyNow();
    // Marks the library dirty and runs at once (during a run, marks another one pending) and returns when a run
    // has ended or `timeout` has passed on the process clock, whichever comes first. Never fails.
    QCoro::Task<> syncNowAndWait(Milliseconds timeout);

    std::optional<Date> lastActivity() const { return m_lastActivity; }
    void setLastActivity(Date date) { m_lastActivity = date; }
    // The account whose complete synchronisation has finished; none before.
    std::optional<QString> fullySyncedUser() const { return m_fullySyncedUser; }
    bool isDirty() const { return m_dirty; }
    std::optional<Date> changeTime(const QString &key) const;

    // Set while a pull runs, updated as items arrive, cleared when it ends.
    const std::optional<PullProgress> &pullProgress() const { return m_pullProgress; }
    void setPullProgress(const std::optional<PullProgress> &progress);
    // The recordings the engine has learned the server holds a summary of.
    const QSet<QUuid> &summarizedOnServer() const { return m_summarizedOnServer; }
    void noteSummarizedOnServer(const QUuid &id);

Q_SIGNALS:
    // A run that the engine started has ended.
    void runFinished();
    void pullProgressChanged();
    void summarizedOnServerChanged();

private:
    void scheduleRun(Milliseconds delay);
    void run();

    Runner m_runner;
    std::optional<QString> m_account;
    bool m_accountKnown = false;
    std::optional<Date> m_lastActivity;
    std::optional<Date> m_lastLocalSave;
    std::optional<QString> m_fullySyncedUser;
    QHash<QString, Date> m_changeTimes;
    bool m_dirty = false;
    bool m_running = false;
    bool m_pending = false;
    std::unique_ptr<ScheduledCall> m_scheduled;
    std::optional<PullProgress> m_pullProgress;
    QSet<QUuid> m_summarizedOnServer;
};

} // namespace pelko
