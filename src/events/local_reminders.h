#pragma once
// The reminders of manual events, of events found in recordings and of timetable classes, queued in the local
// notification centre. Each kind owns its identifiers: a manual event's upper-case UUID, "auto|<event key>",
// "class|<course UUID>|<start in Unix seconds>"; a run removes only requests of its own kind and leaves the rest
// ("summary|…", "inbox|…") alone. The bulk runs reconcile what is pending with what is wanted instead of adding
// on top, and a run of a kind cancels the one of that kind still going. Main thread.
#include "core/cancel_token.h"
#include "core/clock.h"
#include "core/date.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace pelko {

class LocalNotificationCenter;
class PermissionPrimer;
struct ManualEvent;
struct Timetable;

struct AutoReminderItem {
    // The event's row key.
    QString key;
    QString title;
    // When it falls due.
    Date date;
    QString body;
};

struct PlannedReminder {
    Date fireDate;
    QString title;
    QString body;
};

// "Starts in 2 hours": the end of a class reminder's title.
QString classStartsInText(qint64 minutes);
// The label of an event's reminder lead ("At time of event", "1 week before").
QString eventLeadLabel(qint64 minutes);
// The same label under the name the event sheet reads it by: one function, two names.
inline constexpr auto &leadTimeLabel = eventLeadLabel;
// The label of a course's alert ("At start of class", "None").
QString classAlertLabel(qint64 minutes);

class LocalReminders : public QObject
{
    Q_OBJECT
public:
    // The classes of the 14 days from today, the 40 earliest of them.
    static constexpr int kClassWindowDays = 14;
    static constexpr int kClassCap = 40;
    static constexpr auto kAutoPrefix = "auto|";
    static constexpr auto kClassPrefix = "class|";

    struct Hooks {
        // Whether the calendar the events are exported to rings their alarms itself. Without it: no.
        std::function<bool()> calendarDeliversAlarms;
        // Whether the events store still holds the manual event. Without it: the shared events store is asked.
        std::function<bool(const QUuid &)> holdsManualEvent;
        // Whether the events, or the timetable's classes, belong to a guest: a guest's data lives only while the
        // program runs, and so do its reminders. Without them: the shared events store, or the shared timetable
        // store, holds no account.
        std::function<bool()> eventsOfGuest;
        std::function<bool()> classesOfGuest;
    };

    LocalReminders(LocalNotificationCenter &center, PermissionPrimer &primer, Clock *clock,
                   QObject *parent = nullptr);
    static LocalReminders &shared();
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    static QString classIdentifier(const QUuid &courseID, Date start);

    // Replaces the event's pending reminder (or only removes it, when it should not remind or its moment passed).
    void scheduleManualEventReminder(const ManualEvent &event);
    // Makes the pending "auto|" requests those of the items.
    void scheduleAutoEventReminders(const QList<AutoReminderItem> &items);
    // Makes the pending "class|" requests those of the timetable's next meetings (none without a timetable).
    void scheduleClassReminders(const std::optional<Timetable> &timetable);

    // Whether notifications may be queued; asks through our primer, then the desktop, while undecided. Every road
    // that wants to notify (a reminder of any kind, a finished summary) asks here, and none shows the primer within
    // three days after its "Not Now": the answer is then false at once.
    QCoro::Task<bool> ensureNotificationAuthorization();

    // Events exported to the calendar take their alarms from it instead of from us: only while the export is on
    // and the calendar rings alarms.
    bool calendarCopyRuleHolds() const;

private:
    bool calendarDeliversAlarms() const;
    bool eventsOfGuest() const;
    bool classesOfGuest() const;
    QCoro::Task<> addManual(ManualEvent event, Date fire);
    // Removes the pending requests under `prefix` that are not wanted and adds the wanted ones that are missing
    // or differ in minute, title or body. `wanted` is in the order of adding.
    QCoro::Task<> reconcile(QString prefix, QList<std::pair<QString, PlannedReminder>> wanted, bool kept,
                            CancelToken token);

    LocalNotificationCenter &m_center;
    PermissionPrimer &m_primer;
    // None: whichever clock is the shared one at the time.
    Clock *m_clock;
    Clock &clock() const { return m_clock ? *m_clock : Clock::shared(); }
    Hooks m_hooks;
    CancelToken m_autoRun;
    CancelToken m_classRun;
};

} // namespace pelko
