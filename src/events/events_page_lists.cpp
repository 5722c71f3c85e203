/*
 * Turns the store's event rows into what the events page draws, without keeping any state between
 * calls. buildEventsPageLists drives it: the search text becomes a query, matching events are
 * split into open and done, and one walk over the open ones fills the day view, the dots, the
 * counts and the sections. eventUnits then gathers each section by recording. recordingUnitCounts
 * goes through sectionOf, while the builder applies the same placing rule inline, so the two must
 * change together.
 */
#include "events/events_page_lists.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace events_page_lists_detail {

bool containsQuery(const QString &text, const QString &query)
{
    return !text.isEmpty() && text.contains(query, Qt::CaseInsensitive);
}

bool containsQuery(const std::optional<QString> &text, const QString &query)
{
    return text && containsQuery(*text, query);
}

} // namespace events_page_lists_detail

QString EventUnit::id() const
{
    // A gathered unit's id names the recording alone, so one recording with units in two sections
    // gives both the same id; unitKey puts the section in front to tell them apart.
    if (!projectID)
        return events.isEmpty() ? QString() : events.first().id;
    return u"group|"_s + projectID->toString(QUuid::WithoutBraces).toUpper();
}

QString eventSearchQuery(const QString &searchText)
{
    qsizetype start = 0;
    qsizetype end = searchText.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(searchText[start]))
        ++start;
    // The test against start stops this loop on a text of blanks only; the query is then empty,
    // and an empty query matches every event.
    while (end > start && blank(searchText[end - 1]))
        --end;
    return searchText.mid(start, end - start).toLower();
}

bool eventMatchesSearch(const StudyEvent &event, const QString &query)
{
    namespace d = events_page_lists_detail;
    if (query.isEmpty())
        return true;
    return d::containsQuery(event.task, query) || d::containsQuery(event.projectTitle, query)
        || d::containsQuery(event.location, query) || d::containsQuery(event.notes, query)
        || d::containsQuery(event.deadlineText, query);
}

QList<QUuid> newRecordingIDs(const QList<RecordingStamp> &recordings, Date now, const Calendar &calendar)
{
    if (recordings.isEmpty())
        return {};
    const RecordingStamp *newest = &recordings.first();
    for (const RecordingStamp &recording : recordings) {
        if (recording.createdAt > newest->createdAt)
            newest = &recording;
    }
    // The newest recording decides for all: if it was not made on the calendar day of `now`,
    // nothing is new.
    if (!calendar.isDate(newest->createdAt, now))
        return {};
    // The window runs back from the newest recording, not from `now`, and may cross midnight: with
    // the newest at 02:00 today, one made at 20:00 yesterday still counts.
    const Date from = newest->createdAt.addingTimeInterval(-kNewRecordingWindowSeconds);
    QList<RecordingStamp> recent;
    for (const RecordingStamp &recording : recordings) {
        if (recording.createdAt >= from)
            recent.append(recording);
    }
    std::stable_sort(recent.begin(), recent.end(),
                     [](const RecordingStamp &a, const RecordingStamp &b) { return a.createdAt > b.createdAt; });
    QList<QUuid> ids;
    ids.reserve(recent.size());
    for (const RecordingStamp &recording : recent)
        ids.append(recording.id);
    return ids;
}

EventGroup sectionOf(const StudyEvent &event, const QList<QUuid> &newRecordingIDs, Date now)
{
    if (!event.isManual() && event.projectID && newRecordingIDs.contains(*event.projectID))
        return EventGroup::new_;
    return eventGroup(event, now);
}

QList<EventUnit> eventUnits(const QList<StudyEvent> &events)
{
    // The first pass collects each recording's events, since a unit must know all its mates when
    // its first event is reached. Events A1, B1, A2 give the unit A with A1 and A2, then B1 alone.
    QHash<QUuid, QList<StudyEvent>> byRecording;
    for (const StudyEvent &event : events) {
        if (event.projectID)
            byRecording[*event.projectID].append(event);
    }
    QList<EventUnit> units;
    QSet<QUuid> seen;
    for (const StudyEvent &event : events) {
        if (event.projectID) {
            const QList<StudyEvent> &mates = byRecording[*event.projectID];
            if (mates.size() >= 2) {
                if (!seen.contains(*event.projectID)) {
                    seen.insert(*event.projectID);
                    units.append({event.projectID, mates});
                }
                // The event is already in its recording's unit, placed at the first mention.
                continue;
            }
        }
        // A lone event gets no projectID even if it has a recording, so the unit's id falls back
        // to the event's own.
        units.append({std::nullopt, {event}});
    }
    return units;
}

std::pair<int, int> recordingUnitCounts(const QList<StudyEvent> &visible, const QSet<QString> &done,
                                        const QUuid &projectID, EventGroup section,
                                        const QList<QUuid> &newRecordingIDs, Date now)
{
    int doneCount = 0;
    int total = 0;
    for (const StudyEvent &event : visible) {
        // An event without a recording differs from any projectID and is skipped. Done events are
        // placed as if open, so ticking one off raises the done count and leaves the total alone.
        if (event.projectID != projectID || sectionOf(event, newRecordingIDs, now) != section)
            continue;
        ++total;
        if (done.contains(event.id))
            ++doneCount;
    }
    return {doneCount, total};
}

EventsPageLists buildEventsPageLists(const QList<StudyEvent> &studyEvents, const QSet<QString> &done,
                                     const QList<RecordingStamp> &recordings, const QString &searchText,
                                     const std::optional<Date> &selectedDay, Date now, const Calendar &calendar)
{
    EventsPageLists lists;
    const QString query = eventSearchQuery(searchText);
    // Built on every keystroke: each list grows once.
    lists.visible.reserve(studyEvents.size());
    lists.pending.reserve(studyEvents.size());
    lists.completed.reserve(studyEvents.size());
    for (const StudyEvent &event : studyEvents) {
        if (!eventMatchesSearch(event, query))
            continue;
        lists.visible.append(event);
        (done.contains(event.id) ? lists.completed : lists.pending).append(event);
    }
    lists.newRecordingIDs = newRecordingIDs(recordings, now, calendar);

    // Indexed by the EventGroup value without a check: the values must stay within 0 to 4, with
    // `new_` at 0, and their order is the page's order.
    std::array<QList<StudyEvent>, 5> bySection;
    for (QList<StudyEvent> &section : bySection)
        section.reserve(lists.pending.size());
    for (const StudyEvent &event : std::as_const(lists.pending)) {
        if (event.due) {
            // Cut to the start of the day, so several events on one day leave a single mark.
            lists.markedDays.insert(calendar.startOfDay(*event.due));
            if (selectedDay && calendar.isDate(*event.due, *selectedDay))
                lists.dayEvents.append(event);
        }
        // The counts go by due date, not by section: an overdue event of a new recording is listed
        // under "new" and still counted as overdue.
        const EventGroup dueGroup = eventGroup(event, now);
        if (dueGroup == EventGroup::overdue)
            ++lists.stats.overdue;
        else if (dueGroup == EventGroup::today || dueGroup == EventGroup::week)
            ++lists.stats.week;
        const EventGroup section =
            !event.isManual() && event.projectID && lists.newRecordingIDs.contains(*event.projectID)
            ? EventGroup::new_
            : dueGroup;
        bySection[size_t(section)].append(event);
    }
    lists.stats.list = int(lists.pending.size());

    // The section "new" follows the new recordings, newest first, each with its events in list order.
    if (!bySection[0].isEmpty()) {
        QList<StudyEvent> ordered;
        ordered.reserve(bySection[0].size());
        for (const QUuid &id : std::as_const(lists.newRecordingIDs)) {
            for (const StudyEvent &event : std::as_const(bySection[0])) {
                if (event.projectID == id)
                    ordered.append(event);
            }
        }
        // eventUnits places a unit where its first event stands, so ordering the events here is
        // what orders the units.
        bySection[0] = std::move(ordered);
    }
    for (size_t i = 0; i < bySection.size(); ++i) {
        if (bySection[i].isEmpty())
            continue;
        lists.sections.append({EventGroup(i), eventUnits(bySection[i]), int(bySection[i].size())});
    }
    return lists;
}

QString sectionKey(EventGroup group)
{
    return QString::number(int(group));
}

QString unitKey(EventGroup group, const QUuid &projectID)
{
    return sectionKey(group) + u'|' + projectID.toString(QUuid::WithoutBraces).toUpper();
}

qreal calendarColumnWidth(qreal pageWidth)
{
    // At 700 or less the result is 230.4, the same as (700 - 60) * 0.36, and the clamp lifts it to
    // 330. A page of 1200 gives 1140 * 0.36 = 410.4; one of 1345 gives 462.6, cut to 460.
    const qreal width = pageWidth <= 700 ? 230.4 : (std::min(pageWidth, qreal(1400)) - 60) * 0.36;
    return std::clamp(width, qreal(330), qreal(460));
}

qreal calendarCellSize(qreal columnWidth)
{
    const qreal w = columnWidth >= 330 ? columnWidth : 330;
    // Seven columns share the width less 32, each giving up 16: a column of 330 gives about 26.6,
    // and from 424 on the cell stays at 40.
    return std::clamp((w - 32) / 7 - 16, qreal(26), qreal(40));
}

qreal clampedPageWidth(qreal width)
{
    // Rounded first, so shifts below a pixel such as 1100.2 to 1100.4 give the same width and no
    // new layout.
    return std::clamp(qreal(std::lround(width)), qreal(970), qreal(1345));
}

} // namespace pelko
