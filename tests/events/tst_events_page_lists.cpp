// The lists of the events page built from plain rows: the search filter over every text field, the recordings of
// the section "new" and its 6-hour window, sections of manual and found events, the units of one recording, the
// counts of the tiles, the day view and the dots, and the calendar column sizes.
#include "core/calendar.h"
#include "events/event_test_dates.h"
#include "events/events_page_lists.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace tst_events_page_lists_detail {

// Shanghai keeps +8 all year.
inline Date at(int day, int hour, int minute = 0, int month = 3)
{
    // Month comes last with March as its default, so most calls read as day, hour, minute. The
    // offset is stated outright, so the instant itself does not depend on the zone the process
    // runs in.
    return test::atOffset(2026, month, day, hour, minute, 8);
}

// Leaves manualID unset, which is what separates this event from one built by manual(). The id
// goes into the title as well, so a search test that needs a clean title has to overwrite it.
inline StudyEvent found(const QString &id, const QUuid &recording, std::optional<Date> due,
                        const QString &task = u"Essay"_s)
{
    StudyEvent event;
    event.id = id;
    event.projectID = recording;
    event.projectTitle = u"Lecture "_s + id;
    event.task = task;
    event.due = due;
    return event;
}

// Builds on found() and adds a manualID. Passing a source keeps the link to a recording, so the
// tests can show that a manual event stays out of "new" even when its recording is new.
inline StudyEvent manual(const QString &id, std::optional<Date> due, std::optional<QUuid> source = std::nullopt)
{
    // Without a source a null id goes in here and the reset below empties the optional again;
    // otherwise projectID would hold a value, the null id.
    StudyEvent event = found(id, source.value_or(QUuid()), due);
    if (!source)
        event.projectID.reset();
    event.manualID = QUuid::createUuid();
    return event;
}

// Reduces events to their ids in list order, so one comparison checks both membership and order.
inline QStringList ids(const QList<StudyEvent> &events)
{
    QStringList out;
    for (const StudyEvent &event : events)
        out.append(event.id);
    return out;
}

} // namespace tst_events_page_lists_detail

class EventsPageListsTest : public QObject
{
    Q_OBJECT

private:
    // The expected days hold only in this zone: 00:30 on 20 March here is still 16:30 on the 19th
    // in UTC, which would move that event to another day.
    test::TimeZoneOverride m_zone{u"Asia/Shanghai"_s};
    // Wednesday 18 March 2026, 14:20.
    const Date m_now = tst_events_page_lists_detail::at(18, 14, 20);

private Q_SLOTS:
    void searchMatchesEveryTextField()
    {
        namespace d = tst_events_page_lists_detail;
        StudyEvent a = d::found(u"a"_s, QUuid::createUuid(), d::at(20, 9), u"Problem set"_s);
        a.projectTitle = u"Linear Algebra"_s;
        // Undated on purpose: when the filter leaves only this event there must be no dot, while
        // the other event, due on the 20th, would produce one.
        StudyEvent b = d::found(u"b"_s, QUuid::createUuid(), std::nullopt, u"Lab report"_s);
        b.location = u"Room 204"_s;
        b.notes = u"Bring goggles\nand the kit"_s;
        b.deadlineText = u"End of WEEK 5"_s;
        const QList<StudyEvent> rows{a, b};
        const struct {
            QString search;
            QStringList expected;
        } cases[] = {
            {u"   \t "_s, {u"a"_s, u"b"_s}},
            {u""_s, {u"a"_s, u"b"_s}},
            {u"  ALGEBRA "_s, {u"a"_s}},
            {u"room 2"_s, {u"b"_s}},
            {u"goggles"_s, {u"b"_s}},
            {u"week 5"_s, {u"b"_s}},
            {u"lab"_s, {u"b"_s}},
            // A line break is part of the query, not trimmed away.
            {u"report\n"_s, {}},
            {u"期末"_s, {}},
            {QString(5000, u'x'), {}},
        };
        for (const auto &c : cases) {
            // "b" is passed as done in each case and is still expected in visible, so visible
            // holds finished events too and only the search narrows it.
            const EventsPageLists lists = buildEventsPageLists(rows, {u"b"_s}, {}, c.search, std::nullopt, m_now,
                                                               Calendar::current());
            QCOMPARE(d::ids(lists.visible), c.expected);
        }
        // The done split follows the filter, and so do the dots.
        const EventsPageLists lists =
            buildEventsPageLists(rows, {u"b"_s}, {}, u"goggles"_s, std::nullopt, m_now, Calendar::current());
        QCOMPARE(d::ids(lists.completed), QStringList{u"b"_s});
        QVERIFY(lists.pending.isEmpty());
        QVERIFY(lists.markedDays.empty());
    }

    void newRecordingsNeedOneMadeTodayAndReachBackSixHours()
    {
        namespace d = tst_events_page_lists_detail;
        const QUuid at9 = QUuid::createUuid(), at3 = QUuid::createUuid(), at259 = QUuid::createUuid(),
                    at5 = QUuid::createUuid();
        const Date nineToday = d::at(18, 9);
        // Given out of time order, so the expected newest-first result cannot come from the input
        // order.
        const QList<RecordingStamp> today{{at3, d::at(18, 3)}, {at9, nineToday}, {at259, d::at(18, 2, 59)},
                                          {at5, d::at(18, 5)}};
        // The window is measured from the newest recording, not from now: 09:00 less six hours is
        // 03:00, which still counts, while 02:59 does not. Measured from 14:20 it would start at
        // 08:20 and drop both 05:00 and 03:00.
        QCOMPARE(newRecordingIDs(today, m_now, Calendar::current()), (QList<QUuid>{at9, at5, at3}));
        // Late last evening only: nothing is new.
        const QList<RecordingStamp> yesterday{{at9, d::at(17, 23, 50)}, {at3, d::at(17, 22)}};
        QVERIFY(newRecordingIDs(yesterday, m_now, Calendar::current()).isEmpty());
        QVERIFY(newRecordingIDs({}, m_now, Calendar::current()).isEmpty());
        // The window reaches into yesterday from an early recording.
        const QList<RecordingStamp> early{{at9, d::at(18, 1)}, {at3, d::at(17, 20)}};
        // 01:00 less six hours is 19:00 the evening before, so the 20:00 recording is included.
        QCOMPARE(newRecordingIDs(early, m_now, Calendar::current()), (QList<QUuid>{at9, at3}));
    }

    void sectionsCountsAndUnits()
    {
        namespace d = tst_events_page_lists_detail;
        const QUuid fresh = QUuid::createUuid(), older = QUuid::createUuid(), second = QUuid::createUuid();
        const QList<RecordingStamp> recordings{{older, d::at(10, 9)}, {fresh, d::at(18, 11)},
                                               {second, d::at(18, 10)}};
        // Each row aims at one rule. "old" alone fills the overdue section, because "overdueNew"
        // moves to "new"; "secondNew" moves there too, which leaves the undated row for "later".
        const QList<StudyEvent> rows{
            d::found(u"overdueNew"_s, fresh, d::at(16, 9)),
            d::manual(u"manualFromNew"_s, d::at(25, 9), fresh),
            d::found(u"secondNew"_s, second, d::at(30, 9)),
            d::found(u"today"_s, older, d::at(18, 20)),
            d::found(u"week1"_s, older, d::at(25, 9)),
            d::found(u"week2"_s, older, d::at(24, 9)),
            d::found(u"later"_s, older, std::nullopt),
            d::manual(u"old"_s, d::at(1, 9)),
        };
        const EventsPageLists lists =
            buildEventsPageLists(rows, {}, recordings, {}, std::nullopt, m_now, Calendar::current());
        QCOMPARE(lists.newRecordingIDs, (QList<QUuid>{fresh, second}));
        QList<EventGroup> groups;
        for (const EventSection &section : lists.sections)
            groups.append(section.group);
        QCOMPARE(groups, (QList<EventGroup>{EventGroup::new_, EventGroup::overdue, EventGroup::today,
                                            EventGroup::week, EventGroup::later}));
        // "new" holds the found events of the new recordings, newest recording first; manual ones keep their date.
        QCOMPARE(lists.sections[0].units.size(), 2);
        QCOMPARE(lists.sections[0].units[0].events.first().id, u"overdueNew"_s);
        QCOMPARE(d::ids(lists.sections[3].units.first().events), (QStringList{u"manualFromNew"_s}));
        // The week's two found events of one recording form a unit after the manual one.
        QCOMPARE(lists.sections[3].units.size(), 2);
        QCOMPARE(lists.sections[3].units[1].projectID, std::optional<QUuid>(older));
        // The events keep their row order inside the unit: "week1", due on the 25th, stays ahead
        // of "week2", due on the 24th.
        QCOMPARE(d::ids(lists.sections[3].units[1].events), (QStringList{u"week1"_s, u"week2"_s}));
        QCOMPARE(lists.sections[3].eventCount, 3);
        // Tiles count by due date alone: the overdue new event and the old manual one; today plus the week.
        QCOMPARE(lists.stats.overdue, 2);
        // The four are the one due today at 20:00, the two on the 25th and the one on the 24th;
        // the 30th, twelve days ahead, is not counted.
        QCOMPARE(lists.stats.week, 4);
        QCOMPARE(lists.stats.list, rows.size());
        // The unit badge counts done events of the same section too.
        QCOMPARE(recordingUnitCounts(rows, {u"week2"_s}, older, EventGroup::week, lists.newRecordingIDs, m_now),
                 (std::pair<int, int>{1, 2}));
    }

    void unitsAndPairs()
    {
        namespace d = tst_events_page_lists_detail;
        const QUuid one = QUuid::createUuid(), two = QUuid::createUuid();
        const QList<StudyEvent> rows{d::found(u"a1"_s, one, {}), d::found(u"b1"_s, two, {}),
                                     d::manual(u"m"_s, {}), d::found(u"a2"_s, one, {})};
        // "a2" comes after "b1" and "m" but still joins "a1", and the unit stands where its first
        // event stood: a1 with a2, then b1, then m.
        const QList<EventUnit> units = eventUnits(rows);
        QCOMPARE(units.size(), 3);
        // QUuid writes lower-case hex, so the upper-case step is part of the id format.
        QCOMPARE(units[0].id(), u"group|"_s + one.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(d::ids(units[0].events), (QStringList{u"a1"_s, u"a2"_s}));
        // A recording with a single event here forms no group: the unit takes the event's own id
        // and carries no projectID, although the event has one.
        QCOMPARE(units[1].id(), u"b1"_s);
        QVERIFY(!units[1].projectID);
        QCOMPARE(unitKey(EventGroup::week, one), u"3|"_s + one.toString(QUuid::WithoutBraces).toUpper());
        // Three units make two pairs, and the odd one out ends up in a pair without a second.
        const auto pairs = pairUp(units);
        QCOMPARE(pairs.size(), 2);
        QVERIFY(pairs[0].second.has_value());
        QVERIFY(!pairs[1].second.has_value());
    }

    void dayEventsAndMarks()
    {
        namespace d = tst_events_page_lists_detail;
        const QUuid rec = QUuid::createUuid();
        const QList<StudyEvent> rows{d::found(u"morning"_s, rec, d::at(20, 0, 30)),
                                     d::found(u"late"_s, rec, d::at(20, 23, 50)),
                                     d::found(u"next"_s, rec, d::at(21, 0, 10)),
                                     d::found(u"undated"_s, rec, std::nullopt),
                                     d::found(u"done"_s, rec, d::at(20, 9))};
        // The chosen day is passed as noon, yet events at 00:30 and 23:50 must both match, so the
        // comparison is by calendar day and not by instant.
        const EventsPageLists lists = buildEventsPageLists(rows, {u"done"_s}, {}, {}, d::at(20, 12), m_now,
                                                           Calendar::current());
        QCOMPARE(d::ids(lists.dayEvents), (QStringList{u"morning"_s, u"late"_s}));
        // Marks are stored as the start of the day, so several events on the 20th collapse into
        // one entry and the undated event adds none.
        QCOMPARE(lists.markedDays, (std::set<Date>{d::at(20, 0), d::at(21, 0)}));
    }

    void calendarColumnSizes()
    {
        QCOMPARE(calendarColumnWidth(0), 330.0);
        // The 1200 case below works out at 34.2% of the page width; the same share of 600 would be
        // 205.2, so the 330 minimum applies.
        QCOMPARE(calendarColumnWidth(clampedPageWidth(600)), 330.0);
        QVERIFY(qFuzzyCompare(calendarColumnWidth(1200), 410.4));
        QCOMPARE(calendarColumnWidth(1345), 460.0);
        // The values fit (width - 144) / 7: 186 / 7 is 26.5714 and 266.4 / 7 is 38.0571. For 460
        // that gives about 45.14, which is held at 40.
        QVERIFY(qAbs(calendarCellSize(330) - 26.5714) < 0.001);
        QVERIFY(qAbs(calendarCellSize(410.4) - 38.0571) < 0.001);
        QCOMPARE(calendarCellSize(460), 40.0);
        QCOMPARE(clampedPageWidth(2000), 1345.0);
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in a .cpp file, and
// it has to come after the class.
PELKO_TEST(EventsPageListsTest)
#include "tst_events_page_lists.moc"
