#pragma once
// The copy of events and classes in calendars of the application's own: the items a run writes (built from the
// timetable and the event rows by pure functions that read only the current calendar and the in-app language),
// and the runs that make a calendar hold exactly those items. Each of the two targets has its own calendar,
// bookkeeping and run state. A run writes into the calendar store, saves and removals without commit, and commits
// once when something changed; it never touches an event without one of our links, nor an item the user deleted
// from the calendar and that has not changed since. Main thread.
#include "core/date.h"
#include "platform/calendar_store.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

namespace pelko {

class PermissionPrimer;
struct ManualEvent;
struct StudyEvent;
struct Timetable;

class CalendarSync
{
public:
    enum class Target { events, timetable };

    // "events.calendarSync": the events export is on.
    static constexpr auto kEventsSyncKey = "events.calendarSync";
    // Managed events are looked for this far before and after now.
    static constexpr double kWindowSeconds = 63072000;
    // A legacy reminder clean-up runs at most this often.
    static constexpr double kReminderCleanupPause = 300;
    // One item of the calendar.
    struct Spec {
        // The item's identity across runs, unique within one list.
        QString key;
        QString title;
        Date start;
        Date end;
        bool allDay = false;
        std::optional<QString> location;
        std::optional<QString> notes;
        // Seconds from `start` to the alarm; negative is before.
        std::optional<double> alarm;
        // Repeats every that many weeks, until `repeatUntil`.
        std::optional<qint64> repeatWeeks;
        std::optional<Date> repeatUntil;

        bool operator==(const Spec &) const = default;
    };

    // "tt|<course UUID>|<day stamp>" specs: one per run of meetings a week or two weeks apart.
    static QList<Spec> timetableSpecs(const Timetable &timetable);
    // One spec per dated row that is not done; a row of a manual event takes that event's times and alarm.
    static QList<Spec> eventSpecs(const QList<StudyEvent> &rows, const QSet<QString> &doneKeys,
                                  const QList<ManualEvent> &manualEvents, bool autoRemind);
    // The notes, then the "From recording:" line of the source title, a blank line apart; none when both are blank.
    static std::optional<QString> composeNotes(const QString &notes, const QString &sourceTitle);
    // "20250303": the date's day in the current calendar.
    static QString dayStamp(Date date);

    // `Spec(key: "…", title: "…", start: 2025-03-03 07:00:00 +0000, …, repeatUntil: nil)`: every field, in order.
    static QString canonicalText(const Spec &spec);
    // 64-bit FNV-1a of the canonical text, in base 36: what the calendar was written with.
    static QString digest(const Spec &spec);
    // The canonical texts of the list, one a line: an unchanged list has an unchanged signature.
    static QString runSignature(const QList<Spec> &specs);
    // "pelko://event?id=<key>" and, for replaced items, "&v=<digest>", the values percent-encoded.
    static QUrl eventURL(const QString &key, const std::optional<QString> &digest = std::nullopt);
    // The key of an event whose link is one of ours; none for any other link (the event is not ours to touch).
    static std::optional<QString> managedKey(const QUrl &url);

    // Makes the target's calendar hold exactly the specs. A list equal to the last one that finished without
    // error does nothing; a list asked for during a run of the target is written right after it (only the last).
    static void sync(const QList<Spec> &specs, Target target);
    // Turns the events export on, asking for access first when the store has none; true when it is on.
    static QCoro::Task<bool> enableEventsSync();
    // Turns the events export off and removes its managed events; the calendar stays.
    static void disableEventsSync();
    static bool eventsSyncEnabled();
    // The next run of each target does its work even with an unchanged list.
    static void forgetSignatures();
    // Removes reminders carrying one of our event links, where the store gives reminder access.
    static void removeLegacyReminders();

    // "events.calendarSync.calendarID" or "timetable.calendarID".
    static QString calendarIDKey(Target target);
    // The calendar found by its stored identifier, else the first writable one with one of the target's titles.
    static std::optional<CalendarInfo> existingCalendar(Target target);
    // The existing calendar, else a new one; none when no source takes it.
    static std::optional<CalendarInfo> targetCalendar(Target target);
    // The calendar's events with one of our links, within the window around now.
    static QList<CalendarEvent> managedEvents(const CalendarInfo &calendar);
    // Brings the event's title, times, place, notes and alarm to the wanted ones; whether anything changed.
    static bool apply(const Spec &spec, CalendarEvent &event);
    // "<calendar identifier key>.written.<calendar identifier>".
    static QString writtenKey(Target target, const QString &calendarID);
    // Item key to digest, of what the last run wrote into the calendar.
    static QHash<QString, QString> writtenDigests(Target target, const QString &calendarID);
    static void clearWrittenDigests(Target target);

    // The store runs write into (the calendar files unless set) and the primer asked before access.
    static CalendarStore &store();
    static void setStore(CalendarStore *store);
    static void setPrimer(PermissionPrimer *primer);
    // Forgets the run state of the process: signatures, parked lists, the last clean-up.
    static void resetForTesting();

private:
    static void run(const QList<Spec> &specs, Target target, const QString &signature);
    static void switchEventsSyncOn();
};

} // namespace pelko
