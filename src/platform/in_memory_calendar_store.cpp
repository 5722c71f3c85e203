/*
 * Holds calendars twice: a working copy that event edits change and reads see, and the committed
 * list that is handed to persist(). Event saves and removals note their calendar as dirty;
 * commit() copies the working list over the committed one, persists the dirty calendars and puts
 * the committed list back if that fails, while reset() drops the edits. Saving a calendar skips
 * this cycle and is persisted at once. A series is stored as one item and expanded into
 * occurrences at each read; the occurrence date given out then tells later saves and removals
 * which occurrence is meant.
 */
#include "platform/in_memory_calendar_store.h"

#include "core/calendar.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace in_memory_calendar_store_detail {

constexpr double kDaySeconds = 86400;
// A series without an end is listed this far at most, so a stray rule cannot run a read away.
constexpr int kMostOccurrences = 5000;

// The range is half-open: an event from 10:00 to 11:00 does not overlap a range that starts at
// 11:00. An all-day event counts as at least 86400 seconds long, even when its end equals its
// start.
bool overlaps(Date start, Date end, bool allDay, Date from, Date to)
{
    const Date last = allDay ? std::max(end, start.addingTimeInterval(kDaySeconds)) : end;
    // An event without length is a point in time. The general test below would miss one that
    // starts exactly at `from`, since `from < last` is then false.
    if (last <= start)
        return from <= start && start < to;
    return start < to && from < last;
}

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace in_memory_calendar_store_detail

QTimeZone calendarTimeZone(const QString &identifier)
{
    // The name is tried as an IANA zone first and as a Windows name second: "W. Europe Standard
    // Time" is no IANA name and is mapped to "Europe/Berlin". An empty or unknown name falls
    // through to the zone in force.
    if (!identifier.isEmpty()) {
        if (const QTimeZone named(identifier.toUtf8()); named.isValid())
            return named;
        if (const QTimeZone mapped(QTimeZone::windowsIdToDefaultIanaId(identifier.toUtf8())); mapped.isValid())
            return mapped;
    }
    const QTimeZone current(Calendar::current().timeZoneIdentifier().toUtf8());
    return current.isValid() ? current : QTimeZone::systemTimeZone();
}

QList<Date> occurrenceStarts(const InMemoryCalendarStore::Item &item, Date from, Date to)
{
    using namespace in_memory_calendar_store_detail;
    const CalendarEvent &event = item.event;
    if (!event.start)
        return {};
    const Date start = *event.start;
    const double length = event.end ? std::max(0.0, event.end->timeIntervalSince(start)) : 0.0;
    if (!event.recurrence) {
        if (overlaps(start, start.addingTimeInterval(length), event.allDay, from, to))
            return {start};
        return {};
    }
    // An interval of 2 gives steps of 14 days. Zero or a negative interval counts as 1; a step of
    // 0 would repeat the first date until the cap.
    const qint64 step = std::max<qint64>(1, event.recurrence->intervalWeeks) * 7;
    // Each occurrence keeps the wall-clock time of the first in the series' zone, across clock changes.
    const QDateTime first = start.toDateTime().toTimeZone(calendarTimeZone(event.allDay ? QString() : item.timeZone));
    QList<Date> starts;
    // The count runs from the start of the series, not from `from`, so a weekly series is followed
    // for 35000 days, about 95 years.
    for (int k = 0; k < kMostOccurrences; ++k) {
        // Days are added to the local date: a series at 09:00 in Berlin is at 08:00 UTC in winter
        // and 07:00 UTC in summer. Each date is computed from the first one, so a time shifted by
        // a clock change does not carry over to later occurrences.
        const Date at = Date::fromDateTime(first.addDays(step * k));
        // The dates ascend, so nothing after this one can match either. An occurrence exactly at
        // `until` still belongs to the series.
        if (at >= to || (event.recurrence->until && at > *event.recurrence->until))
            break;
        // An exception has to equal the computed start exactly to take the occurrence out.
        if (overlaps(at, at.addingTimeInterval(length), event.allDay, from, to) && !item.exceptions.contains(at))
            starts << at;
    }
    return starts;
}

InMemoryCalendarStore::InMemoryCalendarStore(QObject *parent)
    : CalendarStore(parent), m_sources{{u"local"_s, u"On My Computer"_s, CalendarSourceType::local}}
{
}

InMemoryCalendarStore::~InMemoryCalendarStore() = default;

QCoro::Task<bool> InMemoryCalendarStore::requestFullEventAccess()
{
    // Access once held stays, even when a later request would be refused.
    m_fullAccess = m_fullAccess || m_grants;
    co_return m_fullAccess;
}

void InMemoryCalendarStore::readingNow()
{
    // refresh() may replace the working copy, which would discard edits, so while something is
    // dirty reads are served from the working copy as it stands.
    if (m_dirty.isEmpty())
        refresh();
}

QList<CalendarInfo> InMemoryCalendarStore::calendars()
{
    readingNow();
    QList<CalendarInfo> out;
    for (const CalendarData &data : std::as_const(m_working))
        out << data.info;
    return out;
}

std::optional<CalendarInfo> InMemoryCalendarStore::calendar(const QString &identifier)
{
    readingNow();
    if (const CalendarData *data = workingCalendar(identifier))
        return data->info;
    return std::nullopt;
}

QList<CalendarSource> InMemoryCalendarStore::sources()
{
    return m_sources;
}

std::optional<CalendarInfo> InMemoryCalendarStore::defaultCalendar()
{
    return m_defaultCalendarID ? calendar(*m_defaultCalendarID) : std::nullopt;
}

// Needs no commit(): the calendar goes into both lists and is persisted at once. Uncommitted event
// changes stay in the working copy and remain dirty when this succeeds. A calendar whose source is
// not among m_sources is refused.
bool InMemoryCalendarStore::saveCalendar(CalendarInfo &calendar)
{
    if (m_failCalendarSave)
        return false;
    const bool known = std::any_of(m_sources.cbegin(), m_sources.cend(), [&](const CalendarSource &source) {
        return source.identifier == calendar.sourceID;
    });
    if (!known)
        return false;
    // The new identifier is written into the caller's object, which can use it for events straight
    // away.
    if (calendar.identifier.isEmpty())
        calendar.identifier = in_memory_calendar_store_detail::newIdentifier();
    // For a known calendar only the info is replaced; its items and the foreign lines of its file
    // stay.
    const auto place = [&](QList<CalendarData> &list) {
        for (CalendarData &data : list) {
            if (data.info.identifier == calendar.identifier) {
                data.info = calendar;
                return;
            }
        }
        list.append(CalendarData{calendar, {}, {}, {}});
    };
    // The copy shares its data with m_committed until place() writes, so keeping it for a rollback
    // costs little.
    const QList<CalendarData> before = m_committed;
    place(m_committed);
    place(m_working);
    if (!persist({calendar.identifier})) {
        m_committed = before;
        takeCommitted();
        return false;
    }
    Q_EMIT changed();
    return true;
}

// The pointer leads into m_working and is valid only until that list is changed or replaced, so it
// must not be kept across takeCommitted().
InMemoryCalendarStore::CalendarData *InMemoryCalendarStore::workingCalendar(const QString &identifier)
{
    for (CalendarData &data : m_working) {
        if (data.info.identifier == identifier)
            return &data;
    }
    return nullptr;
}

InMemoryCalendarStore::Item *InMemoryCalendarStore::workingItem(const QString &calendarID, const QString &identifier)
{
    CalendarData *data = workingCalendar(calendarID);
    if (!data)
        return nullptr;
    for (Item &item : data->items) {
        if (item.event.identifier == identifier)
            return &item;
    }
    return nullptr;
}

// Gives one entry per occurrence that overlaps the range. An empty list of calendar IDs gives no
// events; it does not stand for all calendars.
QList<CalendarEvent> InMemoryCalendarStore::events(Date from, Date to, const QStringList &calendarIDs)
{
    readingNow();
    QList<CalendarEvent> out;
    for (const CalendarData &data : std::as_const(m_working)) {
        if (!calendarIDs.contains(data.info.identifier))
            continue;
        for (const Item &item : data.items) {
            const double length = item.event.start && item.event.end
                                      ? item.event.end->timeIntervalSince(*item.event.start)
                                      : 0.0;
            for (const Date at : occurrenceStarts(item, from, to)) {
                CalendarEvent occurrence = item.event;
                occurrence.calendarID = data.info.identifier;
                // The copy of the series gets the times of this occurrence. The occurrence date
                // keeps its place in the rule even after the caller changes the start, and
                // saveEvent() measures the move from it.
                if (occurrence.recurrence) {
                    occurrence.start = at;
                    occurrence.end = at.addingTimeInterval(length);
                    occurrence.occurrenceDate = at;
                }
                out << occurrence;
            }
        }
    }
    // Events with the same start keep the order of their calendars and items.
    std::stable_sort(out.begin(), out.end(), [](const CalendarEvent &a, const CalendarEvent &b) {
        return a.start.value_or(Date::distantPast()) < b.start.value_or(Date::distantPast());
    });
    return out;
}

// Changes the working copy only; commit() makes it durable. The span is ignored, so saving one
// occurrence changes its whole series.
bool InMemoryCalendarStore::saveEvent(CalendarEvent &event, CalendarSpan span)
{
    Q_UNUSED(span);
    ++m_writes;
    if (m_failSave && m_failSave(event))
        return false;
    CalendarData *data = workingCalendar(event.calendarID);
    if (!data || !data->info.allowsModifications || !event.start)
        return false;
    if (event.identifier.isEmpty()) {
        event.identifier = in_memory_calendar_store_detail::newIdentifier();
        CalendarEvent stored = event;
        stored.occurrenceDate.reset();
        // The zone in force is stored with the event, so a series keeps its wall-clock time there
        // even if the user's zone changes later.
        data->items.append(Item{stored, Calendar::current().timeZoneIdentifier(), {}, {}});
    } else {
        // The event is looked up in the calendar it names, so an identifier held by another
        // calendar fails instead of moving the event.
        Item *item = workingItem(event.calendarID, event.identifier);
        if (!item)
            return false;
        CalendarEvent stored = event;
        if (item->event.recurrence && event.occurrenceDate && item->event.start) {
            // A change of one occurrence's time moves the whole series by as much.
            const double shift = event.start->timeIntervalSince(*event.occurrenceDate);
            // For a series from 1 June 09:00, saving the occurrence of 15 June 09:00 as 10:00 to
            // 11:30 gives a shift of 3600 and a length of 5400 seconds: the series now starts on 1
            // June at 10:00 and ends at 11:30. Storing the occurrence's own start would lose the
            // earlier dates.
            const double length = event.end ? event.end->timeIntervalSince(*event.start) : 0.0;
            stored.start = item->event.start->addingTimeInterval(shift);
            stored.end = stored.start->addingTimeInterval(length);
        }
        stored.occurrenceDate.reset();
        // Only the event is replaced; the item's zone, exceptions and foreign lines stay.
        item->event = stored;
    }
    m_dirty.insert(data->info.identifier);
    return true;
}

bool InMemoryCalendarStore::removeEvent(const CalendarEvent &event, CalendarSpan span)
{
    ++m_writes;
    CalendarData *data = workingCalendar(event.calendarID);
    if (!data || !data->info.allowsModifications)
        return false;
    const auto found = std::find_if(data->items.begin(), data->items.end(),
                                    [&](const Item &item) { return item.event.identifier == event.identifier; });
    if (found == data->items.end())
        return false;
    const std::optional<Date> at = event.occurrenceDate;
    // Covers single events, a series passed without an occurrence date, and the first occurrence.
    // The first one alone becomes an exception; removing it with those that follow leaves nothing,
    // so the item is erased. For a later occurrence the series is cut instead: with dates on 1, 8
    // and 15 June at 09:00, removal from the 15th on sets the end to 08:59:59 that day and keeps
    // two.
    if (!found->event.recurrence || !at || !found->event.start || *at <= *found->event.start) {
        if (found->event.recurrence && at && span == CalendarSpan::thisEvent)
            found->exceptions << *at;
        else
            data->items.erase(found);
    } else if (span == CalendarSpan::thisEvent) {
        found->exceptions << *at;
    } else {
        // The series ends before this occurrence; the earlier ones stay.
        found->event.recurrence->until = at->addingTimeInterval(-1);
    }
    m_dirty.insert(data->info.identifier);
    return true;
}

bool InMemoryCalendarStore::persist(const QSet<QString> &calendarIDs)
{
    Q_UNUSED(calendarIDs);
    return true;
}

bool InMemoryCalendarStore::commit()
{
    if (m_failCommit)
        return false;
    // With nothing to write this succeeds without counting a commit or emitting changed().
    if (m_dirty.isEmpty())
        return true;
    const QList<CalendarData> before = m_committed;
    // The committed list is updated before persist() because a file store writes from that list.
    m_committed = m_working;
    if (!persist(m_dirty)) {
        // The working copy and the dirty set are left alone, so the caller can commit again or
        // call reset().
        m_committed = before;
        return false;
    }
    // Cleared before the signal, so that a slot reading the store already finds nothing
    // uncommitted.
    m_dirty.clear();
    ++m_commits;
    Q_EMIT changed();
    return true;
}

void InMemoryCalendarStore::reset()
{
    takeCommitted();
}

void InMemoryCalendarStore::takeCommitted()
{
    // The two lists are equal after this, so the dirty set has to be emptied with it; otherwise
    // readingNow() would go on holding back refresh().
    m_working = m_committed;
    m_dirty.clear();
}

// Reads the committed list without a refresh. An unknown calendar and one without items both give
// an empty list.
QList<InMemoryCalendarStore::Item> InMemoryCalendarStore::committedItems(const QString &calendarID) const
{
    for (const CalendarData &data : m_committed) {
        if (data.info.identifier == calendarID)
            return data.items;
    }
    return {};
}

QList<CalendarReminder> InMemoryCalendarStore::reminders()
{
    return m_reminderAccess ? m_reminders : QList<CalendarReminder>();
}

// Takes effect at once, without commit(). The result is false when no reminder had the identifier.
bool InMemoryCalendarStore::removeReminder(const QString &identifier)
{
    const qsizetype before = m_reminders.size();
    m_reminders.removeIf([&](const CalendarReminder &reminder) { return reminder.identifier == identifier; });
    return m_reminders.size() != before;
}

} // namespace pelko
