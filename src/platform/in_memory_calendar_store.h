#pragma once
// A calendar store held in memory: the model every store shares (calendars, series with their skipped
// occurrences, uncommitted changes on a working copy) and, for tests, calendars of other programs, denied access,
// reminders, and saves or commits that fail. IcsCalendarStore keeps the same model in calendar files.
#include "platform/calendar_store.h"

#include <QSet>
#include <QTimeZone>
#include <functional>

namespace pelko {

class InMemoryCalendarStore : public CalendarStore
{
    Q_OBJECT
public:
    // One stored event: a single event or a repeating series.
    struct Item {
        CalendarEvent event;
        // The zone whose wall clock a timed series keeps; empty: the zone in force.
        QString timeZone;
        // Occurrences taken out of a series, by their place in the rule.
        QList<Date> exceptions;
        // What a file held for the event that the store does not read, written back unchanged.
        QStringList foreignLines;
    };
    struct CalendarData {
        CalendarInfo info;
        QList<Item> items;
        // Properties and components of a file the store does not read (tasks, changed occurrences), written back
        // unchanged.
        QStringList foreignProperties;
        QStringList foreignComponents;
    };

    explicit InMemoryCalendarStore(QObject *parent = nullptr);
    ~InMemoryCalendarStore() override;

    bool hasFullEventAccess() const override { return m_fullAccess; }
    QCoro::Task<bool> requestFullEventAccess() override;
    bool hasFullReminderAccess() const override { return m_reminderAccess; }
    bool deliversAlarms() const override { return m_deliversAlarms; }

    QList<CalendarInfo> calendars() override;
    std::optional<CalendarInfo> calendar(const QString &identifier) override;
    QList<CalendarSource> sources() override;
    std::optional<CalendarInfo> defaultCalendar() override;
    bool saveCalendar(CalendarInfo &calendar) override;

    QList<CalendarEvent> events(Date from, Date to, const QStringList &calendarIDs) override;
    bool saveEvent(CalendarEvent &event, CalendarSpan span) override;
    bool removeEvent(const CalendarEvent &event, CalendarSpan span) override;
    bool commit() override;
    void reset() override;

    QList<CalendarReminder> reminders() override;
    bool removeReminder(const QString &identifier) override;

    // Test settings.
    void setFullEventAccess(bool granted) { m_fullAccess = granted; }
    // The answer to requestFullEventAccess().
    void setGrantsAccess(bool grants) { m_grants = grants; }
    void setReminderAccess(bool granted) { m_reminderAccess = granted; }
    void setDeliversAlarms(bool delivers) { m_deliversAlarms = delivers; }
    void setSources(QList<CalendarSource> sources) { m_sources = std::move(sources); }
    void setDefaultCalendarID(std::optional<QString> identifier) { m_defaultCalendarID = std::move(identifier); }
    // Saves of events for which this answers true fail.
    void setFailingSave(std::function<bool(const CalendarEvent &)> fails) { m_failSave = std::move(fails); }
    void setFailingCommit(bool fails) { m_failCommit = fails; }
    void setFailingCalendarSave(bool fails) { m_failCalendarSave = fails; }
    void setReminders(QList<CalendarReminder> reminders) { m_reminders = std::move(reminders); }
    // Successful commits so far.
    int commitCount() const { return m_commits; }
    // Event saves and removals since the store was made, failed or not.
    int writeCount() const { return m_writes; }
    // The series and single events of a calendar as committed.
    QList<Item> committedItems(const QString &calendarID) const;

protected:
    // Called before reads while nothing is uncommitted: a file store takes outside changes in here.
    virtual void refresh() {}
    // Makes the committed calendars durable; only the named ones changed.
    virtual bool persist(const QSet<QString> &calendarIDs);
    // Calendars in their order, as last committed or read.
    QList<CalendarData> &committedCalendars() { return m_committed; }
    // Starts the working copy afresh from the committed one.
    void takeCommitted();
    bool hasUncommittedChanges() const { return !m_dirty.isEmpty(); }

private:
    CalendarData *workingCalendar(const QString &identifier);
    Item *workingItem(const QString &calendarID, const QString &identifier);
    void readingNow();

    QList<CalendarData> m_committed;
    QList<CalendarData> m_working;
    QSet<QString> m_dirty;
    QList<CalendarSource> m_sources;
    std::optional<QString> m_defaultCalendarID;
    QList<CalendarReminder> m_reminders;
    std::function<bool(const CalendarEvent &)> m_failSave;
    bool m_fullAccess = true;
    bool m_grants = true;
    bool m_reminderAccess = false;
    bool m_deliversAlarms = false;
    bool m_failCommit = false;
    bool m_failCalendarSave = false;
    int m_commits = 0;
    int m_writes = 0;
};

// The zone of that name (a Windows name is mapped), else the zone in force.
QTimeZone calendarTimeZone(const QString &identifier);
// The start of each occurrence of `item` that overlaps [from, to), skipped ones left out, in order; a single
// event gives its start when it overlaps.
QList<Date> occurrenceStarts(const InMemoryCalendarStore::Item &item, Date from, Date to);

} // namespace pelko
