#pragma once
// The lists the events page is drawn from, as plain functions of the store's rows: the search filter, the open and
// done split, the recordings whose found events lead the page ("new"), the section of an open event, the gathering
// of one recording's events of a section into a unit, the day view, the calendar dots, the three counts and the
// sizes of the calendar column. Built again on every change of the store and every keystroke of the search, so
// each is one walk over the rows. No state; `now` and the calendar are handed in.
#include "core/calendar.h"
#include "core/date.h"
#include "events/event_records.h"
#include "events/event_rows.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>
#include <set>
#include <utility>

namespace pelko {

// What the page needs of one recording that is not in the bin.
struct RecordingStamp {
    QUuid id;
    Date createdAt;
};

// One display unit of a section: a single event, or every event one recording gives the section.
struct EventUnit {
    std::optional<QUuid> projectID;
    QList<StudyEvent> events;
    QString id() const;
};

struct EventSection {
    EventGroup group = EventGroup::later;
    // Every unit of the section, in order.
    QList<EventUnit> units;
    // The open events of all its units.
    int eventCount = 0;
};

struct EventStats {
    int overdue = 0;
    // Due today or within the next 7 days.
    int week = 0;
    int list = 0;
};

struct EventsPageLists {
    QList<StudyEvent> visible;
    QList<StudyEvent> pending;
    QList<StudyEvent> completed;
    QList<StudyEvent> dayEvents;
    QList<QUuid> newRecordingIDs;
    std::set<Date> markedDays;
    // Only sections with open events, in the order new, overdue, today, week, later.
    QList<EventSection> sections;
    EventStats stats;
};

// A section shows this many units until the user asks for all; the Completed section this many events.
inline constexpr qsizetype kSectionUnitLimit = 12;
inline constexpr qsizetype kCompletedLimit = 24;
// Recordings made this long before the day's newest one still count as new.
inline constexpr double kNewRecordingWindowSeconds = 21600;

// The search text trimmed of spaces and tabs at both ends (line breaks stay), lower-cased.
QString eventSearchQuery(const QString &searchText);
// `query` as made by eventSearchQuery: a plain substring of task, recording title, location, notes or deadline.
bool eventMatchesSearch(const StudyEvent &event, const QString &query);
// Newest first; empty unless the newest recording was made today.
QList<QUuid> newRecordingIDs(const QList<RecordingStamp> &recordings, Date now, const Calendar &calendar);
// A manual event keeps its due-date group; a found event of a new recording is `new_`.
EventGroup sectionOf(const StudyEvent &event, const QList<QUuid> &newRecordingIDs, Date now);
// A recording with two or more events becomes one unit where its first event stands; every other event its own.
QList<EventUnit> eventUnits(const QList<StudyEvent> &events);
// The open and done events of the recording that fall in `section` when open: (done, total).
std::pair<int, int> recordingUnitCounts(const QList<StudyEvent> &visible, const QSet<QString> &done,
                                        const QUuid &projectID, EventGroup section,
                                        const QList<QUuid> &newRecordingIDs, Date now);

EventsPageLists buildEventsPageLists(const QList<StudyEvent> &studyEvents, const QSet<QString> &done,
                                     const QList<RecordingStamp> &recordings, const QString &searchText,
                                     const std::optional<Date> &selectedDay, Date now, const Calendar &calendar);

// "0" ... "4".
QString sectionKey(EventGroup group);
// The section key, "|", the recording's upper-case id.
QString unitKey(EventGroup group, const QUuid &projectID);

// The calendar card's width for the measured page width (0 before the first measure), and the grid's cell size.
qreal calendarColumnWidth(qreal pageWidth);
qreal calendarCellSize(qreal columnWidth);
// The page width as measured: kept between 970 and 1345.
qreal clampedPageWidth(qreal width);

// Consecutive pairs in order; the last of an odd list has no second element.
template<typename T>
QList<std::pair<T, std::optional<T>>> pairUp(const QList<T> &items)
{
    QList<std::pair<T, std::optional<T>>> pairs;
    pairs.reserve((items.size() + 1) / 2);
    for (qsizetype i = 0; i < items.size(); i += 2)
        pairs.append({items[i], i + 1 < items.size() ? std::optional<T>(items[i + 1]) : std::nullopt});
    return pairs;
}

} // namespace pelko
