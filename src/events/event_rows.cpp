/*
 * Orders event rows, manual events and recordings, folds rows that stand for the same to-do, and
 * assigns rows to sections by due day. Folding first groups row positions, by equal task and day
 * and by explicit links, and then picks one row to speak for each group. The done and hidden sets
 * are only read here; they affect which row is picked, not which rows are grouped. Days are
 * reckoned in the current time zone, so the same rows can fold or group differently after a zone
 * change.
 */
#include "events/event_rows.h"

#include "core/calendar.h"
#include "core/grapheme_text.h"
#include "core/icu_text.h"
#include "core/settings.h"
#include "core/stored_settings.h"
#include "core/space_trim.h"
#include "events/event_days.h"
#include "model/alphanumeric_text.h"
#include "model/meeting_project.h"

#include <QUuid>
#include <algorithm>
#include <iterator>
#include <limits>
#include <numeric>
#include <vector>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

using namespace Qt::StringLiterals;

namespace pelko {
namespace event_rows_detail {

// Rows without a due date become infinity, which puts them last and makes them equal to each
// other, so a stable sort leaves them in their incoming order.
double dueKey(const StudyEvent &row)
{
    return row.due ? row.due->timeIntervalSinceReferenceDate() : std::numeric_limits<double>::infinity();
}

// Path-halving union-find whose roots are the smallest positions of their groups.
class PositionGroups
{
public:
    // Each position starts as its own parent, that is, as a group of one.
    explicit PositionGroups(qsizetype count) : m_parent(count)
    {
        std::iota(m_parent.begin(), m_parent.end(), qsizetype(0));
    }
    // Shortens the path while walking it, so even a lookup writes to m_parent. With parents
    // 0,0,1,2, find(3) sets the parent of 3 to 1, moves to 1, then to 0, and returns 0.
    qsizetype find(qsizetype position)
    {
        while (m_parent[position] != position) {
            m_parent[position] = m_parent[m_parent[position]];
            position = m_parent[position];
        }
        return position;
    }
    // The larger root is hung under the smaller, which keeps each root the first position of its
    // group. Uniting 4 with 2 and then 2 with 1 makes 1 the root of all three.
    void unite(qsizetype a, qsizetype b)
    {
        const qsizetype rootA = find(a);
        const qsizetype rootB = find(b);
        if (rootA != rootB)
            m_parent[std::max(rootA, rootB)] = std::min(rootA, rootB);
    }

private:
    QList<qsizetype> m_parent;
};

// The task and the day of its due in the zone, the day's numbers without padding ("essay|2025-3-7").
QString duplicateKey(const StudyEvent &row, icu::Calendar &calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts time in milliseconds since 1970. The due date is dereferenced unchecked, so only
    // rows that have one may be passed.
    calendar.setTime(row.due->timeIntervalSince1970() * 1000.0, status);
    // The added number is for the month, which ICU counts from 0: March is read as 2 and written
    // as 3.
    const auto field = [&calendar](UCalendarDateFields name, int add) {
        UErrorCode fieldStatus = U_ZERO_ERROR;
        const int32_t value = calendar.get(name, fieldStatus);
        return U_FAILURE(fieldStatus) ? 0 : value + add;
    };
    if (U_FAILURE(status))
        return normalizedTask(row.task) + u"|0-0-0"_s;
    // The task is filled in first and holds no percent sign after normalizing, so the later arg()
    // calls cannot mistake part of it for a place marker.
    return u"%1|%2-%3-%4"_s.arg(normalizedTask(row.task)).arg(field(UCAL_YEAR, 0)).arg(field(UCAL_MONTH, 1))
        .arg(field(UCAL_DATE, 0));
}

// Blank text counts as 0, the same as absent text.
qsizetype trimmedLength(const std::optional<QString> &text)
{
    return text ? graphemeCount(text->trimmed()) : 0;
}

// Each part is capped so that one long text cannot outweigh everything: at most 80 + 20 + 120 + 5
// = 225. A task of 10 characters with a location, 30 characters of notes and a deadline text
// scores 10 + 20 + 30 + 5 = 65.
qsizetype detailScore(const StudyEvent &row)
{
    return std::min<qsizetype>(graphemeCount(row.task.trimmed()), 80) + (trimmedLength(row.location) > 0 ? 20 : 0)
        + std::min<qsizetype>(trimmedLength(row.notes), 120) + (trimmedLength(row.deadlineText) > 0 ? 5 : 0);
}

// Picks the visible member with the highest detailScore, then settles which id the folded row
// carries. `members` must not be empty.
StudyEvent representative(const QList<StudyEvent> &rows, const QList<qsizetype> &members, const QSet<QString> &done,
                          const QSet<QString> &hidden)
{
    QList<qsizetype> candidates;
    for (qsizetype position : members) {
        if (!hidden.contains(rows[position].id))
            candidates.append(position);
    }
    // With the whole group hidden, the first member is returned under its own hidden id, so
    // filtering on the hidden set still removes the row.
    if (candidates.isEmpty())
        return rows[members.first()];
    qsizetype best = candidates.first();
    qsizetype bestScore = detailScore(rows[best]);
    for (qsizetype position : candidates) {
        const qsizetype score = detailScore(rows[position]);
        // Strictly greater, so among equal scores the earliest member stays.
        if (score > bestScore) {
            best = position;
            bestScore = score;
        }
    }
    if (done.contains(rows[best].id))
        return rows[best];
    // A done mark on any visible member keeps the folded row done: it takes that member's id.
    for (qsizetype position : candidates) {
        if (done.contains(rows[position].id)) {
            // The text stays that of the best row while the id is another's. manualID and sameAs
            // belonged to the best row's own id, so they are cleared, and isManual() is false for
            // this copy.
            StudyEvent lent = rows[best];
            lent.id = rows[position].id;
            lent.manualID.reset();
            lent.sameAs.reset();
            return lent;
        }
    }
    return rows[best];
}

bool isLineBreak(QChar c)
{
    // These code points each fit in one UTF-16 unit, so testing a single QChar is enough.
    switch (c.unicode()) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// The order of the identifiers' texts (uuidText), without writing them out: the text spells the fields in turn,
// each in hexadecimal of a fixed width, so it sorts as the fields' numbers do.
bool idTextLess(const QUuid &a, const QUuid &b)
{
    if (a.data1 != b.data1)
        return a.data1 < b.data1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2;
    if (a.data3 != b.data3)
        return a.data3 < b.data3;
    return std::lexicographical_compare(std::begin(a.data4), std::end(a.data4), std::begin(b.data4), std::end(b.data4));
}

} // namespace event_rows_detail

void sortEventRows(QList<StudyEvent> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const StudyEvent &a, const StudyEvent &b) {
        return event_rows_detail::dueKey(a) < event_rows_detail::dueKey(b);
    });
}

void sortManualEvents(QList<ManualEvent> &events)
{
    // Each due date costs calendar work: compute it once per event, not once per comparison.
    const QString zone = currentTimeZoneID();
    QList<std::pair<Date, ManualEvent>> keyed;
    keyed.reserve(events.size());
    // A braced list is evaluated from left to right, so the due date is computed before the event
    // is moved into the pair.
    for (ManualEvent &event : events)
        keyed.append({event.dueDate(zone), std::move(event)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // What is left in the list are moved-from events; they are dropped before the sorted ones are
    // put back.
    events.clear();
    for (auto &[due, event] : keyed)
        events.append(std::move(event));
}

void sortRecordingsOldestFirst(QList<MeetingProject *> &recordings)
{
    // Each record's values are read once: a library's recordings often share their creation time to the second
    // (an import, a sync's first page), and reading two records and writing two identifiers out at every
    // comparison made the sort of ten thousand take a good part of a second.
    struct Keyed {
        Date createdAt;
        QUuid id;
        MeetingProject *recording;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(recordings.size()));
    for (MeetingProject *recording : std::as_const(recordings))
        keyed.push_back({recording->createdAt(), recording->id(), recording});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return isOlderRecording(a.createdAt, a.id, b.createdAt, b.id);
    });
    for (qsizetype i = 0; i < recordings.size(); ++i)
        recordings[i] = keyed[size_t(i)].recording;
}

bool isOlderRecording(Date createdA, const QUuid &idA, Date createdB, const QUuid &idB)
{
    if (createdA != createdB)
        return createdA < createdB;
    return event_rows_detail::idTextLess(idA, idB);
}

// Recordings created at the same moment keep their incoming order instead of being ordered by
// identifier, so this is not always the exact reverse of sortRecordingsOldestFirst.
void sortRecordingsNewestFirst(QList<MeetingProject *> &recordings)
{
    std::stable_sort(recordings.begin(), recordings.end(), [](const MeetingProject *a, const MeetingProject *b) {
        return a->createdAt() > b->createdAt();
    });
}

QString normalizedTask(const QString &task)
{
    icu::UnicodeString text = toIcuText(task);
    text.toLower(icu::Locale::getRoot());
    return alphanumericsOnly(fromIcuText(text));
}

// Works in three steps: unite positions by key and by link, collect the members of each root, then
// emit one row per group. Groups chain: if rows 0 and 2 share a key and row 3 links to row 2, all
// three become one row.
MergedEvents mergeDuplicateEvents(const QList<StudyEvent> &rows, const QSet<QString> &done,
                                  const QSet<QString> &hidden)
{
    namespace d = event_rows_detail;
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the time zone object. One calendar serves all the keys,
    // since creating one is costly next to setting its time.
    icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), status);
    d::PositionGroups groups(rows.size());

    QHash<QString, qsizetype> firstOfId;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!firstOfId.contains(rows[i].id))
            firstOfId.insert(rows[i].id, i);
    }
    QHash<QString, qsizetype> firstOfKey;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows[i].due)
            continue;
        // The key may only be asked for after the check for a due date above; rows without one are
        // never folded.
        const QString key = d::duplicateKey(rows[i], calendar);
        const auto first = firstOfKey.constFind(key);
        if (first == firstOfKey.constEnd())
            firstOfKey.insert(key, i);
        else
            groups.unite(i, *first);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows[i].sameAs || !rows[i].due)
            continue;
        // A link to an id that is not in the list, or to a row without a due date, is ignored.
        const auto linked = firstOfId.constFind(*rows[i].sameAs);
        if (linked != firstOfId.constEnd() && rows[*linked].due)
            groups.unite(i, *linked);
    }

    // Roots are first positions, so walking positions in order meets the groups in the order of their first rows.
    QList<QList<qsizetype>> members;
    QHash<qsizetype, qsizetype> groupOfRoot;
    // Must run after all the unions, because a root can still change until the last of them.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qsizetype root = groups.find(i);
        if (!groupOfRoot.contains(root)) {
            groupOfRoot.insert(root, members.size());
            members.append(QList<qsizetype>());
        }
        members[groupOfRoot.value(root)].append(i);
    }

    MergedEvents merged;
    merged.rows.reserve(members.size());
    for (const QList<qsizetype> &group : std::as_const(members)) {
        // A row on its own passes through unchanged and gets no entry in groupMates, so a missing
        // entry means that nothing was folded.
        if (group.size() == 1) {
            merged.rows.append(rows[group.first()]);
            continue;
        }
        QStringList ids;
        for (qsizetype position : group)
            ids.append(rows[position].id);
        for (const QString &id : std::as_const(ids))
            merged.groupMates.insert(id, ids);
        merged.rows.append(d::representative(rows, group, done, hidden));
    }
    return merged;
}

EventGroup eventGroup(const StudyEvent &row, Date now)
{
    if (!row.due)
        return EventGroup::later;
    const Calendar calendar = Calendar::current();
    const Date today = calendar.startOfDay(now);
    const Date dueDay = calendar.startOfDay(*row.due);
    // Whole days are compared, so something due at 08:00 today is still in today's section at
    // 20:00, not overdue.
    if (dueDay < today)
        return EventGroup::overdue;
    if (dueDay == today)
        return EventGroup::today;
    // The seventh day is included: seen from 1 March, an event on 8 March is in the week and one
    // on 9 March is later. Adding calendar days keeps the limit at a day's start across clock
    // changes.
    const std::optional<Date> weekEnd = calendar.addingDays(7, today);
    if (!weekEnd)
        return EventGroup::later;
    return dueDay <= *weekEnd ? EventGroup::week : EventGroup::later;
}

// The map iterates in the order in which EventGroup declares its values, so that order is also the
// order of the sections.
QMap<EventGroup, QList<StudyEvent>> eventsByGroup(const QList<StudyEvent> &rows, Date now)
{
    QMap<EventGroup, QList<StudyEvent>> sections;
    for (const StudyEvent &row : rows)
        sections[eventGroup(row, now)].append(row);
    return sections;
}

QString stripSourceLines(const QString &text)
{
    QStringList kept;
    qsizetype start = 0;
    // Runs one step past the last character so that a final line without a break is handled too;
    // the size check keeps text[i] in range on that step.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !event_rows_detail::isLineBreak(text[i]))
            continue;
        const QString line = text.sliced(start, i - start);
        // Only the test uses the trimmed copy; a kept line retains its indentation. The label must
        // open the line, so a sentence that mentions it further in stays.
        const QString bare = trimmedOfSpaces(line);
        if (!bare.startsWith(u"来自录音："_s) && !bare.startsWith(u"From recording:"_s))
            kept.append(line);
        start = i + 1;
    }
    return kept.join(u'\n').trimmed();
}

bool autoRemindEnabled(const Settings &settings)
{
    return StoredSettings::eventsAutoRemind(settings);
}

bool autoRemindEnabled()
{
    return autoRemindEnabled(Settings::standard());
}

} // namespace pelko
