// The shape of the event list: rows that name one to-do fold into one (by task and day, or by a de-duplication
// link), the folded row is the visible member that says the most and stays done when any visible member is, and
// rows sort and fall into the page's sections by their due day in the current zone.
#include "core/settings.h"
#include "core/stored_json.h"
#include "events/event_rows.h"
#include "model/meeting_project.h"
#include "event_test_dates.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace pelko::tst_event_rows_detail {

// Shanghai time unless another offset is given.
Date at(int year, int month, int day, int hour, int minute, int offsetHours = 8)
{
    return test::atOffset(year, month, day, hour, minute, offsetHours);
}

// Everything beyond these three fields stays at its default, so tests can compare whole rows and
// set just the field they are about.
StudyEvent row(const QString &id, const QString &task, std::optional<Date> due)
{
    return StudyEvent{.id = id, .task = task, .due = due};
}

QStringList ids(const QList<StudyEvent> &rows)
{
    QStringList result;
    for (const StudyEvent &row : rows)
        result.append(row.id);
    return result;
}

} // namespace pelko::tst_event_rows_detail

class EventRowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tasksNormalize_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("punctuation") << u"Submit Essay #2!"_s << u"submitessay2"_s;
        QTest::newRow("chinese") << u"提交 论文。"_s << u"提交论文"_s;
        QTest::newRow("symbols only") << u"!!!"_s << QString();
        // U+0130 lower-cases to two code points, "i" and a combining dot, so a mapping from one
        // character to one would give a different result. The combining dot must also survive the
        // removal of punctuation.
        QTest::newRow("full lower-case mapping") << u"\u0130STANBUL \u00DCn\u0130"_s << u"i\u0307stanbul\u00FCni\u0307"_s;
        QTest::newRow("accents kept") << u"Café"_s << u"café"_s;
    }
    void tasksNormalize()
    {
        QFETCH(QString, task);
        QTEST(normalizedTask(task), "normalized");
    }

    void sameTaskOnOneDayFolds()
    {
        namespace d = tst_event_rows_detail;
        // Folding compares calendar days in the current zone, so the zone is fixed before any
        // merge; otherwise the results would depend on the machine running the test.
        const test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        const QList<StudyEvent> sameDay{d::row(u"a"_s, u"Submit essay"_s, d::at(2025, 3, 14, 9, 0)),
                                        d::row(u"b"_s, u"submit ESSAY!"_s, d::at(2025, 3, 14, 17, 0))};
        const MergedEvents folded = mergeDuplicateEvents(sameDay, {}, {});
        QCOMPARE(folded.rows.size(), 1);
        // The longer task says more; the row keeps that member's own due.
        QCOMPARE(folded.rows.first(), sameDay[1]);
        // Each member of a fold maps to the whole group, itself included, in list order and not
        // with the survivor first.
        QCOMPARE(folded.groupMates.value(u"a"_s), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(folded.groupMates.value(u"b"_s), (QStringList{u"a"_s, u"b"_s}));

        QList<StudyEvent> nextDay = sameDay;
        nextDay[1].due = d::at(2025, 3, 15, 9, 0);
        QCOMPARE(mergeDuplicateEvents(nextDay, {}, {}).rows, nextDay);
        // A row that folds with nothing gets no entry, so callers must not expect to find every id
        // in groupMates.
        QVERIFY(mergeDuplicateEvents(nextDay, {}, {}).groupMates.isEmpty());
        // 23:30 in Shanghai is the next day in UTC: the day is the device's, not UTC's.
        nextDay[1].due = d::at(2025, 3, 14, 23, 30);
        QCOMPARE(mergeDuplicateEvents(nextDay, {}, {}).rows.size(), 1);

        const QList<StudyEvent> symbols{d::row(u"q"_s, u"???"_s, d::at(2025, 3, 14, 9, 0)),
                                        d::row(u"e"_s, u"!!"_s, d::at(2025, 3, 14, 10, 0))};
        QCOMPARE(mergeDuplicateEvents(symbols, {}, {}).rows.size(), 1);

        // Undated rows stay apart even with equal tasks, and links do not help: u2 points at a
        // dated row, and u3 points at an undated one. Both directions are covered, and the rows
        // come back unchanged.
        QList<StudyEvent> undated{d::row(u"u1"_s, u"Essay"_s, std::nullopt), d::row(u"u2"_s, u"Essay"_s, std::nullopt),
                                  d::row(u"u3"_s, u"Essay"_s, d::at(2025, 3, 14, 9, 0))};
        undated[1].sameAs = u"u3"_s;
        undated[2].sameAs = u"u1"_s;
        QCOMPARE(mergeDuplicateEvents(undated, {}, {}).rows, undated);
    }

    void linksFoldTransitively()
    {
        namespace d = tst_event_rows_detail;
        const test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        // A and B share a task and a day, while C is on another day under another name and joins
        // only through its link to B. That makes one group of three; X shares the day but not the
        // task.
        QList<StudyEvent> rows{d::row(u"A"_s, u"Quiz 3"_s, d::at(2025, 3, 14, 0, 0, 1)),
                               d::row(u"X"_s, u"Other"_s, d::at(2025, 3, 14, 0, 0, 1)),
                               d::row(u"B"_s, u"quiz 3"_s, d::at(2025, 3, 14, 0, 0, 1)),
                               d::row(u"C"_s, u"Third quiz"_s, d::at(2025, 3, 20, 0, 0, 1))};
        rows[3].sameAs = u"B"_s;
        const MergedEvents folded = mergeDuplicateEvents(rows, {}, {});
        // "Third quiz" has 10 characters against 6 for "Quiz 3", so C survives. It takes the place
        // of the group's first member, A, and so comes before X although it was last in the list.
        QCOMPARE(d::ids(folded.rows), (QStringList{u"C"_s, u"X"_s}));
        const QStringList group{u"A"_s, u"B"_s, u"C"_s};
        for (const QString &id : group)
            QCOMPARE(folded.groupMates.value(id), group);
        QVERIFY(!folded.groupMates.contains(u"X"_s));
        // A link to a row that is not in the list changes nothing.
        rows[3].sameAs = u"gone"_s;
        // A and B still fold by task and day, so four rows become three and C stands alone.
        QCOMPARE(mergeDuplicateEvents(rows, {}, {}).rows.size(), 3);
    }

    void survivorIsTheVisibleRowThatSaysMost()
    {
        namespace d = tst_event_rows_detail;
        const test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        const Date due = d::at(2025, 3, 14, 0, 0);
        // The links x and y name no row in the list, so they cause no folding. They are there to
        // show what becomes of sameAs when one member stands for the group.
        StudyEvent plain = d::row(u"plain"_s, u"Essay"_s, due);
        plain.sameAs = u"x"_s;
        StudyEvent placed = d::row(u"placed"_s, u"Essay"_s, due);
        placed.location = u"Room 101"_s;
        placed.sameAs = u"y"_s;
        const StudyEvent between = d::row(u"between"_s, u"Lab"_s, due);
        const QList<StudyEvent> rows{plain, between, placed};

        MergedEvents folded = mergeDuplicateEvents(rows, {}, {});
        // The location outweighs an otherwise equal row, and the survivor moves up to the first
        // member's position, ahead of the unrelated row.
        QCOMPARE(folded.rows, (QList<StudyEvent>{placed, between}));

        // The best row is open while a visible mate is done: the group keeps the done id, with the best's content.
        folded = mergeDuplicateEvents(rows, {u"plain"_s}, {});
        StudyEvent lent = placed;
        lent.id = u"plain"_s;
        // The row that borrows an id keeps neither link: not y from the content, nor x from the
        // done member.
        lent.sameAs.reset();
        QCOMPARE(folded.rows.first(), lent);
        // When the best row is itself done, it keeps its own id and link, even though a mate is
        // done too.
        folded = mergeDuplicateEvents(rows, {u"placed"_s, u"plain"_s}, {});
        QCOMPARE(folded.rows.first(), placed);

        // Hidden members are never chosen, but stay in the group; a group of hidden rows stands as its first.
        folded = mergeDuplicateEvents(rows, {}, {u"placed"_s});
        QCOMPARE(folded.rows.first(), plain);
        QCOMPARE(folded.groupMates.value(u"placed"_s), (QStringList{u"plain"_s, u"placed"_s}));
        folded = mergeDuplicateEvents(rows, {u"plain"_s}, {u"placed"_s, u"plain"_s});
        QCOMPARE(folded.rows.first(), plain);

        // A task counts up to 80 characters, by what a reader sees; on equal scores the earlier row wins.
        QList<StudyEvent> long1{d::row(u"l1"_s, QString(90, u'b'), due), d::row(u"l2"_s, QString(100, u'a'), due)};
        long1[1].sameAs = u"l1"_s;
        QCOMPARE(mergeDuplicateEvents(long1, {}, {}).rows.first().id, u"l1"_s);
        StudyEvent noted = d::row(u"n"_s, u"essay"_s, due);
        // Trimmed, these notes show 7 characters, the emoji with its skin tone being one, against
        // 9 in "Bring xxx". Counting UTF-16 units would give 10, and counting the outer spaces
        // would give 11, so either would wrongly pick this row.
        noted.notes = u"  Bring 👍🏽  "_s;
        StudyEvent worded = d::row(u"w"_s, u"essay"_s, due);
        worded.notes = u"Bring xxx"_s;
        QCOMPARE(mergeDuplicateEvents({noted, worded}, {}, {}).rows.first().id, u"w"_s);
    }

    void rowsFallIntoSections_data()
    {
        namespace d = tst_event_rows_detail;
        QTest::addColumn<QString>("zone");
        QTest::addColumn<double>("now");
        // A double column cannot hold an absent value, so NaN marks a row without a due.
        QTest::addColumn<double>("due"); // NaN: no due
        QTest::addColumn<int>("group");
        const double now = d::at(2025, 3, 14, 10, 0).timeIntervalSinceReferenceDate();
        const auto add = [now](const char *name, Date due, EventGroup group) {
            QTest::newRow(name) << u"Asia/Shanghai"_s << now << due.timeIntervalSinceReferenceDate() << int(group);
        };
        // This due is two hours before now and still falls under today: sections go by calendar
        // day, not by whether the moment has passed.
        add("earlier today", d::at(2025, 3, 14, 8, 0), EventGroup::today);
        add("start of today", d::at(2025, 3, 14, 0, 0), EventGroup::today);
        add("late yesterday", d::at(2025, 3, 13, 23, 59), EventGroup::overdue);
        add("tomorrow", d::at(2025, 3, 15, 0, 0), EventGroup::week);
        // With today on 14 March, the week section runs from the 15th to the end of the 21st, and
        // the 22nd begins the later one.
        add("seventh day", d::at(2025, 3, 21, 23, 59), EventGroup::week);
        add("eighth day", d::at(2025, 3, 22, 0, 0), EventGroup::later);
        QTest::newRow("no due") << u"Asia/Shanghai"_s << now << double(NAN) << int(EventGroup::later);
        const double berlinNow = d::at(2025, 3, 28, 10, 0, 1).timeIntervalSinceReferenceDate();
        QTest::newRow("seventh day across a change") << u"Europe/Berlin"_s << berlinNow
                                                     << d::at(2025, 4, 4, 23, 30, 2).timeIntervalSinceReferenceDate()
                                                     << int(EventGroup::week);
        // Berlin's clocks go forward on 30 March, so this due comes 191.5 hours after midnight on
        // 28 March. Dividing by 24 would give 7 whole days and the week section, while the
        // calendar says eight.
        QTest::newRow("eighth day across a change") << u"Europe/Berlin"_s << berlinNow
                                                    << d::at(2025, 4, 5, 0, 30, 2).timeIntervalSinceReferenceDate()
                                                    << int(EventGroup::later);
    }
    void rowsFallIntoSections()
    {
        QFETCH(QString, zone);
        QFETCH(double, now);
        QFETCH(double, due);
        // eventGroup takes no zone argument, so the override must be in place before the call and
        // stay alive through it.
        const test::TimeZoneOverride timeZone(zone);
        StudyEvent row{.id = u"r"_s};
        // NaN is not equal even to itself, so it has to be detected with isnan and not by
        // comparison.
        if (!std::isnan(due))
            row.due = Date::fromReferenceSeconds(due);
        QTEST(int(eventGroup(row, Date::fromReferenceSeconds(now))), "group");
    }

    void rowsSortByDue()
    {
        namespace d = tst_event_rows_detail;
        const test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        const Date now = d::at(2025, 3, 14, 10, 0);
        QList<StudyEvent> rows{d::row(u"A"_s, u"a"_s, std::nullopt), d::row(u"B"_s, u"b"_s, d::at(2025, 3, 15, 9, 0)),
                               d::row(u"C"_s, u"c"_s, d::at(2025, 3, 14, 9, 0)),
                               d::row(u"D"_s, u"d"_s, std::nullopt), d::row(u"E"_s, u"e"_s, d::at(2025, 3, 15, 9, 0))};
        sortEventRows(rows);
        // Dated rows come first by due and undated ones last. Ties keep their list order: B before
        // E, and A before D.
        QCOMPARE(d::ids(rows), (QStringList{u"C"_s, u"B"_s, u"E"_s, u"A"_s, u"D"_s}));

        const auto sections = eventsByGroup(rows, now);
        // Sections without rows get no key, so overdue is absent here. Within a section the rows
        // keep the order they were sorted into.
        QCOMPARE(sections.keys(), (QList<EventGroup>{EventGroup::today, EventGroup::week, EventGroup::later}));
        QCOMPARE(d::ids(sections.value(EventGroup::week)), (QStringList{u"B"_s, u"E"_s}));
        QCOMPARE(d::ids(sections.value(EventGroup::later)), (QStringList{u"A"_s, u"D"_s}));

        // An undated manual event goes by its stored date, here last week.
        QList<ManualEvent> manual{
            ManualEvent{.title = u"tomorrow"_s, .date = d::at(2025, 3, 15, 0, 0), .day = u"2025-03-15"_s},
            ManualEvent{.title = u"undated"_s, .date = d::at(2025, 3, 7, 0, 0), .undated = true},
            ManualEvent{.title = u"timed"_s, .date = d::at(2025, 3, 15, 0, 0), .hasTime = true}};
        sortManualEvents(manual);
        QCOMPARE(manual[0].title, u"undated"_s);
        // This event and the timed one share the same instant and end in the order given; the
        // undated one moves ahead of both because of its 7 March date.
        QCOMPARE(manual[1].title, u"tomorrow"_s);
        QCOMPARE(manual[2].title, u"timed"_s);
    }

    void recordingsSortByCreationThenIdentifier()
    {
        // The caller owns the project, while the lists being sorted hold plain pointers, so the
        // returned owner must outlive every list that names it.
        const auto make = [](const QString &id, double created) {
            auto project = std::make_unique<MeetingProject>(id, SourceKind(SourceKind::recording));
            project->setId(QUuid(id));
            project->setCreatedAt(Date::fromReferenceSeconds(created));
            return project;
        };
        const auto b1 = make(u"B1000000-0000-4000-8000-000000000000"_s, 100);
        const auto a0 = make(u"0A000000-0000-4000-8000-000000000000"_s, 100);
        const auto early = make(u"FF000000-0000-4000-8000-000000000000"_s, 50);
        QList<MeetingProject *> recordings{b1.get(), a0.get(), early.get()};
        sortRecordingsOldestFirst(recordings);
        QCOMPARE(recordings, (QList<MeetingProject *>{early.get(), a0.get(), b1.get()}));
        recordings = {b1.get(), early.get(), a0.get()};
        sortRecordingsNewestFirst(recordings);
        // Newest first is the exact reverse of the other order, ties included: b1 now precedes a0,
        // although both were created at 100.
        QCOMPARE(recordings, (QList<MeetingProject *>{b1.get(), a0.get(), early.get()}));

        // Ties go by the identifier's text wherever the identifiers first differ, a high byte after a low one.
        const QStringList tied{u"0A000000-0001-4000-8000-000000000000"_s, u"0A000000-0000-4000-8000-000000000000"_s,
                               u"0A000000-0000-4001-8000-000000000000"_s, u"0A000000-0000-4000-8000-0000000000F0"_s,
                               u"0A000000-0000-4000-8000-00000000000F"_s, u"0A000000-0000-4000-C000-000000000000"_s,
                               u"0A000000-0000-4000-8F00-000000000000"_s, u"00FFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF"_s};
        // Growing this vector moves the owners, not the projects they own, so the pointers already
        // in recordings stay valid.
        std::vector<std::unique_ptr<MeetingProject>> held;
        recordings.clear();
        for (const QString &id : tied) {
            held.push_back(make(id, 100));
            recordings.append(held.back().get());
        }
        sortRecordingsOldestFirst(recordings);
        QStringList sorted;
        for (const MeetingProject *recording : std::as_const(recordings))
            sorted.append(uuidText(recording->id()));
        QStringList expected = tied;
        // Plain text order can serve as the reference because the identifiers have equal length
        // and use upper-case hex, where digits sort before letters. It also relies on uuidText
        // returning that same spelling.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(sorted, expected);
    }

    void sourceLinesAreStripped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("english") << u"Bring calculator\nFrom recording: Lecture 5"_s << u"Bring calculator"_s;
        QTest::newRow("chinese") << u"带计算器\n来自录音：第五讲"_s << u"带计算器"_s;
        // Spaces before the marker do not protect a line from removal, whereas other text before
        // it does, as in the next row.
        QTest::newRow("leading spaces") << u"  From recording: x\nkeep"_s << u"keep"_s;
        QTest::newRow("not at the start") << u"See: From recording: x"_s << u"See: From recording: x"_s;
        // Both languages' markers go, and the blank left by the line break is trimmed away. An
        // empty result matches QString() because Qt treats null and empty strings as equal.
        QTest::newRow("source lines only") << u"From recording: a\r\n来自录音：b"_s << QString();
        // CR and LF each end a line, so a CRLF pair leaves an empty line between the two. Lines
        // are joined again with LF alone.
        QTest::newRow("CRLF") << u"a\r\nb"_s << u"a\n\nb"_s;
        QTest::newRow("CR") << u"a\rFrom recording: x\rb"_s << u"a\nb"_s;
        // Trimming applies to the ends of the whole result, not to each line, so the spaces around
        // the inner break remain.
        QTest::newRow("kept untrimmed inside") << u"  a  \n  b"_s << u"a  \n  b"_s;
    }
    void sourceLinesAreStripped()
    {
        QFETCH(QString, text);
        QTEST(stripSourceLines(text), "stripped");
    }

    void autoRemindIsOnUntilTurnedOff()
    {
        Settings settings;
        QVERIFY(autoRemindEnabled(settings));
        settings.setBool(u"events.autoRemind"_s, false);
        QVERIFY(!autoRemindEnabled(settings));
        // Text under the key is not a boolean, so it does not count as turning reminders off and
        // the default of on applies again.
        settings.setString(u"events.autoRemind"_s, u"no"_s);
        QVERIFY(autoRemindEnabled(settings));
    }
};

PELKO_TEST(EventRowsTest)
#include "tst_event_rows.moc"
