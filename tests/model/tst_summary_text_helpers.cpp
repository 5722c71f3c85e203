/*
 * Checks three helpers that turn summary data into something to show: the merged points of a topic
 * section, the start of an action item's due day, and the label of a timeline entry. Each slot
 * ending in _data fills a table, and Qt Test runs the slot of the same name once per row, which
 * fetches the columns by name. The due day also depends on the local time zone, so that slot puts
 * a zone in place before it asks for the day.
 */
#include "model/action_item.h"
#include "model/timeline_entry.h"
#include "model/topic_section.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

using OptionalSeconds = std::optional<double>;

class SummaryTextHelpersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void allPoints_data()
    {
        QTest::addColumn<QStringList>("keyPoints");
        QTest::addColumn<QStringList>("explanations");
        QTest::addColumn<QStringList>("examples");
        QTest::addColumn<QStringList>("data");
        QTest::addColumn<QStringList>("viewpoints");
        QTest::addColumn<QStringList>("expected");
        // "Stack" is already a key point and drops out, the two spellings of "LIFO order" become
        // one after trimming, the empty example vanishes, and the viewpoint repeats an example.
        // Two of the six texts remain.
        QTest::newRow("repeats and key points left out")
            << QStringList{u"Stack"_s} << QStringList{u"Stack"_s, u" LIFO order "_s, u"LIFO order"_s}
            << QStringList{QString(), u"Undo history"_s} << QStringList() << QStringList{u"Undo history"_s}
            << QStringList{u"LIFO order"_s, u"Undo history"_s};
        QTest::newRow("key point compared trimmed")
            << QStringList{u"  Queue\n"_s} << QStringList{u"Queue"_s} << QStringList() << QStringList()
            << QStringList() << QStringList();
        // A text keeps the place where it first appears: "e" comes back in data and "x" in
        // viewpoints, yet both stay at the front.
        QTest::newRow("order of the lists")
            << QStringList() << QStringList{u"e"_s} << QStringList{u"x"_s} << QStringList{u"d"_s, u"e"_s}
            << QStringList{u"v"_s, u"x"_s} << QStringList{u"e"_s, u"x"_s, u"d"_s, u"v"_s};
        QTest::newRow("case and inner spaces count")
            << QStringList() << QStringList{u"LIFO"_s, u"lifo"_s, u"LI FO"_s} << QStringList() << QStringList()
            << QStringList() << QStringList{u"LIFO"_s, u"lifo"_s, u"LI FO"_s};
        QTest::newRow("nothing") << QStringList() << QStringList() << QStringList() << QStringList()
                                 << QStringList() << QStringList();
    }
    void allPoints()
    {
        QFETCH(QStringList, keyPoints);
        QFETCH(QStringList, explanations);
        QFETCH(QStringList, examples);
        QFETCH(QStringList, data);
        QFETCH(QStringList, viewpoints);
        QFETCH(QStringList, expected);
        TopicSection section{.explanations = explanations, .examples = examples, .data = data,
                             .viewpoints = viewpoints};
        for (const QString &text : keyPoints)
            section.keyPoints.append({text, std::nullopt});
        QCOMPARE(section.allPoints(), expected);
    }

    void dueDay_data()
    {
        // The expected value is the first second of the day in the given zone, counted from 1970
        // in UTC; an empty optional means that the text names no day.
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("dueDate");
        QTest::addColumn<OptionalSeconds>("unixSeconds");
        QTest::newRow("leap day, UTC") << u"UTC"_s << u"2024-02-29"_s << OptionalSeconds(1709164800);
        // Shanghai is eight hours ahead of UTC, so its midnight comes eight hours earlier.
        QTest::newRow("leap day, Shanghai") << u"Asia/Shanghai"_s << u"2024-02-29"_s
                                            << OptionalSeconds(1709164800 - 8 * 3600);
        // Clocks change at 02:00 on this day, so midnight still has the winter offset of five
        // hours, not four.
        QTest::newRow("daylight saving day, New York") << u"America/New_York"_s << u"2024-03-10"_s
                                                       << OptionalSeconds(1710028800 + 5 * 3600);
        // Clocks went from 00:00 straight to 01:00 that day; the day still has a start.
        QTest::newRow("midnight skipped, Sao Paulo") << u"America/Sao_Paulo"_s << u"2018-11-04"_s
                                                     << OptionalSeconds(1541289600 + 3 * 3600);
        QTest::newRow("no leap day") << u"UTC"_s << u"2025-02-29"_s << OptionalSeconds();
        QTest::newRow("month 13") << u"UTC"_s << u"2025-13-01"_s << OptionalSeconds();
        QTest::newRow("30 February") << u"UTC"_s << u"2024-02-30"_s << OptionalSeconds();
        // 1900 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is
        // one.
        QTest::newRow("no leap day in a century") << u"UTC"_s << u"1900-02-29"_s << OptionalSeconds();
        QTest::newRow("leap day of a fourth century") << u"UTC"_s << u"2000-02-29"_s << OptionalSeconds(951782400);
        QTest::newRow("31 April") << u"UTC"_s << u"2024-04-31"_s << OptionalSeconds();
        QTest::newRow("31 December") << u"UTC"_s << u"2024-12-31"_s << OptionalSeconds(1735603200);
        QTest::newRow("month 0") << u"UTC"_s << u"2024-00-10"_s << OptionalSeconds();
        QTest::newRow("day 0") << u"UTC"_s << u"2024-01-00"_s << OptionalSeconds();
        // Written in other digits, still a day.
        QTest::newRow("full-width digits") << u"UTC"_s << u"\uFF12\uFF10\uFF12\uFF14-02-29"_s
                                           << OptionalSeconds(1709164800);
        // Before 1582 the calendar is Julian, where every fourth year has a leap day.
        QTest::newRow("Julian leap day") << u"UTC"_s << u"1500-02-29"_s << OptionalSeconds(-14825894400);
        // The whole text has to be a date; a valid beginning is not enough.
        QTest::newRow("more after the day") << u"UTC"_s << u"2024-02-29x"_s << OptionalSeconds();
        QTest::newRow("words") << u"UTC"_s << u"next Friday"_s << OptionalSeconds();
        QTest::newRow("empty") << u"UTC"_s << QString() << OptionalSeconds();
    }
    void dueDay()
    {
        QFETCH(QString, zone);
        QFETCH(QString, dueDate);
        QFETCH(OptionalSeconds, unixSeconds);
        // Has to exist before dueDay is called and stay alive through the call, since the expected
        // second is midnight in this zone and not in that of the machine running the test.
        const test::TimeZoneOverride device(zone);
        const auto day = ActionItem{.dueDate = dueDate}.dueDay();
        // Presence is compared first, so the values below are read only when both sides have one.
        QCOMPARE(day.has_value(), unixSeconds.has_value());
        if (day)
            QCOMPARE(day->timeIntervalSince1970(), *unixSeconds);
    }

    // Here the due date is absent, unlike the "empty" row above, where it is present without text.
    void noDueDateNoDay() { QVERIFY(!ActionItem{.task = u"T"_s}.dueDay().has_value()); }

    void rangeLabel_data()
    {
        QTest::addColumn<TimelineEntry>("entry");
        QTest::addColumn<QString>("label");
        QTest::newRow("segments") << TimelineEntry{{}, 12, 30, std::nullopt, std::nullopt} << u"#12\u2013#30"_s;
        // A range of one segment still shows both ends.
        QTest::newRow("one segment") << TimelineEntry{{}, 4, 4, std::nullopt, std::nullopt} << u"#4\u2013#4"_s;
        // The start time decides which form is used. With only an end time, the label falls back
        // to segment numbers and 90.0 is ignored.
        QTest::newRow("end time alone not shown") << TimelineEntry{{}, 3, 7, std::nullopt, 90.0} << u"#3\u2013#7"_s;
        // 3725.4 seconds are 1 hour, 2 minutes and 5 seconds; the fraction is dropped.
        QTest::newRow("start time only") << TimelineEntry{{}, 3, 7, 3725.4, std::nullopt} << u"01:02:05"_s;
        // A start of 0.0 counts as a time and is not taken for a missing one. 59.9 is cut to 59
        // and does not round up to a full minute.
        QTest::newRow("both times") << TimelineEntry{{}, 3, 7, 0.0, 59.9} << u"00:00:00\u201300:00:59"_s;
        QTest::newRow("minutes") << TimelineEntry{{}, 3, 7, 65.0, 190.0} << u"00:01:05\u201300:03:10"_s;
    }
    void rangeLabel()
    {
        QFETCH(TimelineEntry, entry);
        QFETCH(QString, label);
        QCOMPARE(entry.rangeLabel(), label);
    }
};

PELKO_TEST(SummaryTextHelpersTest)
#include "tst_summary_text_helpers.moc"
