#pragma once
// The calendars Pelko writes its events and classes into, as one event store: calendars with a source, events in
// them (a repeating event listed once per occurrence), saves and removals that wait for one commit, and a reset
// that drops what was not committed. The desktop has no shared calendar service, so the store of the program is a
// set of calendar files (IcsCalendarStore) that any calendar program can open; tests use InMemoryCalendarStore.
// Main thread.
#include "core/date.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace pelko {

// Generic RGB, each 0 to 1; alpha is always 1.
struct CalendarColor {
    double red = 0;
    double green = 0;
    double blue = 0;

    bool operator==(const CalendarColor &) const = default;
};

enum class CalendarSourceType { local = 0, calDAV = 2 };

struct CalendarSource {
    QString identifier;
    QString title;
    CalendarSourceType type = CalendarSourceType::local;

    bool operator==(const CalendarSource &) const = default;
};

struct CalendarInfo {
    // Empty until the calendar is saved.
    QString identifier;
    QString title;
    CalendarColor color;
    QString sourceID;
    bool allowsModifications = true;

    bool operator==(const CalendarInfo &) const = default;
};

// Every `intervalWeeks` weeks from the event's start, up to and including `until`.
struct WeeklyRecurrence {
    qint64 intervalWeeks = 1;
    std::optional<Date> until;

    bool operator==(const WeeklyRecurrence &) const = default;
};

struct CalendarEvent {
    // Empty until saved; every occurrence of a repeating event carries its series' identifier.
    QString identifier;
    QString calendarID;
    std::optional<QString> title;
    bool allDay = false;
    std::optional<Date> start;
    std::optional<Date> end;
    std::optional<QString> location;
    std::optional<QString> notes;
    QUrl url;
    // Seconds from the start to each alarm, in order; negative is before.
    QList<double> alarms;
    std::optional<WeeklyRecurrence> recurrence;
    // The start of this occurrence in its series as the rule places it (none for a single event).
    std::optional<Date> occurrenceDate;

    bool hasRecurrenceRules() const { return recurrence.has_value(); }
};

// What a save or removal of one occurrence of a repeating event covers.
enum class CalendarSpan { thisEvent, futureEvents };

struct CalendarReminder {
    QString identifier;
    QUrl url;
};

class CalendarStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CalendarStore() override = default;

    // Full access to the events: read, write and remove.
    virtual bool hasFullEventAccess() const = 0;
    // Asks for full access to the events; true when it is granted.
    virtual QCoro::Task<bool> requestFullEventAccess() = 0;
    virtual bool hasFullReminderAccess() const = 0;
    // Whether the calendars ring their events' alarms themselves.
    virtual bool deliversAlarms() const = 0;

    virtual QList<CalendarInfo> calendars() = 0;
    virtual std::optional<CalendarInfo> calendar(const QString &identifier) = 0;
    virtual QList<CalendarSource> sources() = 0;
    // Where new events go when the user has not chosen; none when there is no such calendar.
    virtual std::optional<CalendarInfo> defaultCalendar() = 0;
    // Saves and commits the calendar; a new one gets its identifier.
    virtual bool saveCalendar(CalendarInfo &calendar) = 0;

    // The events of the calendars that overlap [from, to), a repeating event once per occurrence, by start.
    virtual QList<CalendarEvent> events(Date from, Date to, const QStringList &calendarIDs) = 0;
    // Saves without committing; a new event gets its identifier.
    virtual bool saveEvent(CalendarEvent &event, CalendarSpan span) = 0;
    // Removes without committing.
    virtual bool removeEvent(const CalendarEvent &event, CalendarSpan span) = 0;
    // Keeps every save and removal since the last commit or reset; `changed` follows.
    virtual bool commit() = 0;
    // Drops every save and removal since the last commit.
    virtual void reset() = 0;

    // The reminders of every reminder list; empty without reminder access.
    virtual QList<CalendarReminder> reminders() = 0;
    // Removes without committing.
    virtual bool removeReminder(const QString &identifier) = 0;

Q_SIGNALS:
    // After a commit, and when the calendars were changed from outside.
    void changed();
};

} // namespace pelko
