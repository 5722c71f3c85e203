#pragma once
// The one timetable of the account on screen: kept in the user defaults as a data value under
// "timetable.<user id>" (a guest's only in memory, like the guest library: nothing is written for it), reported to
// synchronisation as "timetable/<UUID>", and followed after each change by the class reminders and the copy of
// the classes in the system calendar. Reminders and the calendar live in a higher layer; the app shell hands them
// in as hooks, and without hooks nothing but the stored entry follows a change. Main thread only.
#include "core/cancel_token.h"
#include "core/clock.h"
#include "timetable/timetable.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace pelko {

class TimetableStore : public QObject
{
    Q_OBJECT
public:
    // Changes in quick succession lead to one calendar run, this long after the last of them.
    static constexpr Milliseconds kCalendarDelay{800};

    struct Hooks {
        // Replaces the pending class reminders with those of the timetable (none when absent).
        std::function<void(const std::optional<Timetable> &)> scheduleClassReminders;
        // Whether the application may read and write the system calendar's events in full.
        std::function<bool()> hasFullCalendarAccess;
        // Makes the application's calendar hold exactly the classes of the timetable, none when absent.
        std::function<void(const std::optional<Timetable> &)> syncCalendar;
        // Forgets what the calendar sync remembers of its last run, so the next one looks at the calendar itself.
        std::function<void()> forgetCalendarSignatures;
    };

    // Made on first use and kept for the process.
    static TimetableStore &shared();
    explicit TimetableStore(QObject *parent = nullptr);
    ~TimetableStore() override;

    const std::optional<Timetable> &timetable() const { return m_timetable; }
    const std::optional<QString> &userID() const { return m_userID; }
    // The last load found data for the account that did not read; the data is kept until it is rewritten.
    bool loadFailed() const { return m_loadFailed; }

    // Receives the sync item key of every local change.
    void setOnLocalChange(std::function<void(const QString &)> callback) { m_onLocalChange = std::move(callback); }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Switches to an account (none: signed out, which reads nothing and removes the "timetable.guest" entry that
    // earlier versions wrote) and reads its timetable.
    void load(const std::optional<QString> &userID);
    // Makes it the account's timetable and reports it (and a replaced one with another id, first).
    void save(const Timetable &timetable);
    // Removes the account's timetable and reports it; nothing when none is held.
    void deleteTimetable();
    // A pulled sync item: a timetable replaces the held one; a deletion (none) removes the held one only when it
    // is the item's. Never reported back as a local change.
    void applyRemote(const std::optional<Timetable> &timetable, const QUuid &itemID);
    // Writes the held timetable (or removes the entry) and brings reminders and calendar in step.
    void persist();
    // Replaces the class reminders with those of the held timetable.
    void rescheduleClassReminders();
    // Schedules the calendar export; an earlier one not yet run is dropped.
    void startCalendarSync();
    // The application came to the front: the calendar is checked again even when the timetable is unchanged.
    void applicationBecameActive();

    static QString storageKey(const std::optional<QString> &userID);
    static QString changeKey(const QUuid &timetableID);

Q_SIGNALS:
    void timetableChanged();
    void userIDChanged();

private:
    void setTimetable(const std::optional<Timetable> &timetable);
    void reportLocalChange(const QUuid &timetableID);
    void exportToCalendar();
    static QCoro::Task<> runCalendarSync(QPointer<TimetableStore> store, CancelToken token);

    std::optional<Timetable> m_timetable;
    std::optional<QString> m_userID;
    bool m_loadFailed = false;
    std::function<void(const QString &)> m_onLocalChange;
    Hooks m_hooks;
    CancelToken m_calendarToken;
};

} // namespace pelko
