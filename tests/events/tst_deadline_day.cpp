// Deadlines said in a recording name their day in many ways; the first date mentioned wins, relative words and
// weekdays count from the day the recording was made (not the day the list is built), and a day 366 days or more
// away is not taken.
#include "event_test_dates.h"
#include "events/deadline_day.h"
#include "events/event_days.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace pelko;

// Runs detectDeadlineDay on short phrases and checks both the day it names and the exact instant
// it returns. Qt Test calls firstDateMentionedWins once for each row of
// firstDateMentionedWins_data, with the same recording date each time, so a row differs only in
// its text and expected day. dayIsTheRecordingsOwnZoneDay covers what that table can't: a
// recording whose local day differs from the UTC day.
class DeadlineDayTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstDateMentionedWins_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("day"); // empty: none
        // Made on Monday 3 March 2025.
        QTest::newRow("bare weekday") << u"due Friday"_s << u"2025-03-07"_s;
        QTest::newRow("weekday of the day itself") << u"Monday"_s << u"2025-03-03"_s;
        QTest::newRow("this") << u"this Fri"_s << u"2025-03-07"_s;
        // The Friday of the recording's own week is 7 March, so "next" moves one week on to the
        // 14th.
        QTest::newRow("next") << u"by next Friday"_s << u"2025-03-14"_s;
        QTest::newRow("下周五") << u"下周五交"_s << u"2025-03-14"_s;
        QTest::newRow("本周五") << u"截止本周五"_s << u"2025-03-07"_s;
        QTest::newRow("星期日") << u"星期日之前"_s << u"2025-03-09"_s;
        QTest::newRow("today") << u"Today!"_s << u"2025-03-03"_s;
        QTest::newRow("tomorrow") << u"tomorrow night"_s << u"2025-03-04"_s;
        QTest::newRow("明天") << u"明天上课前"_s << u"2025-03-04"_s;
        QTest::newRow("后天") << u"后天"_s << u"2025-03-05"_s;
        QTest::newRow("ISO") << u"deadline 2025-03-14."_s << u"2025-03-14"_s;
        QTest::newRow("slashes with year first") << u"2025/3/14"_s << u"2025-03-14"_s;
        QTest::newRow("Chinese with year") << u"2025年3月14日"_s << u"2025-03-14"_s;
        QTest::newRow("Chinese month and day") << u"3月14号前提交"_s << u"2025-03-14"_s;
        QTest::newRow("Chinese month name") << u"四月2日"_s << u"2025-04-02"_s;
        QTest::newRow("month first") << u"3/14"_s << u"2025-03-14"_s;
        QTest::newRow("month first with short year") << u"3/14/25"_s << u"2025-03-14"_s;
        QTest::newRow("a year and more ahead") << u"3/14/26"_s << QString();
        QTest::newRow("month name") << u"March 14"_s << u"2025-03-14"_s;
        QTest::newRow("abbreviation and ordinal") << u"Mar. 14th"_s << u"2025-03-14"_s;
        QTest::newRow("day first") << u"the 14th of March, 2025"_s << u"2025-03-14"_s;
        QTest::newRow("month name with year") << u"September 2, 2025"_s << u"2025-09-02"_s;
        QTest::newRow("next occurrence") << u"Jan 5"_s << u"2026-01-05"_s;
        QTest::newRow("later this year") << u"Sept 2"_s << u"2025-09-02"_s;
        // 2025, 2026 and 2027 have no such day, and 29 February 2028 lies beyond the 366-day
        // limit.
        QTest::newRow("29 February") << u"Feb 29"_s << QString();
        QTest::newRow("first wins") << u"quiz 3/20, essay due Friday"_s << u"2025-03-20"_s;
        QTest::newRow("first wins, weekday first") << u"Friday or else 3/20"_s << u"2025-03-07"_s;
        QTest::newRow("just inside the window") << u"2026-03-02"_s << u"2026-03-02"_s;
        QTest::newRow("outside the window") << u"2026-03-14"_s << QString();
        QTest::newRow("impossible day") << u"2025-02-30"_s << QString();
        QTest::newRow("ratio") << u"50/50 split"_s << QString();
        // These words begin with Sun, Mon and today, so a match must end where the word ends.
        QTest::newRow("inside words") << u"Sunny Monthly todays"_s << QString();
        QTest::newRow("no date") << u"end of term"_s << QString();
        // The first character also begins 下周五 (next Friday), but alone it names no day.
        QTest::newRow("afternoon is no weekday") << u"下午"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("long text without dates") << QString(u"长文本 text, 12345 ; "_s).repeated(2000) << QString();
    }
    void firstDateMentionedWins()
    {
        QFETCH(QString, text);
        QFETCH(QString, day);
        // The call below passes no zone, so the day would otherwise depend on the zone of the
        // machine running the test.
        const test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        const Date made = test::atOffset(2025, 3, 3, 10, 0, 8);
        const std::optional<Date> found = detectDeadlineDay(text, made);
        // A date that was found but can't be written as a day becomes "?", which keeps it apart
        // from the empty string for no date.
        QCOMPARE(found ? dayString(*found, u"Asia/Shanghai"_s).value_or(u"?"_s) : QString(), day);
        // dayString gives the same text for any moment of the day, so the result is also compared
        // with the exact start of that day.
        if (found)
            QCOMPARE(*found, *startOfDay(*dayComponents(day), u"Asia/Shanghai"_s));
    }

    void dayIsTheRecordingsOwnZoneDay()
    {
        // 3 March 20:00 in New York is already 4 March in UTC: "tomorrow" is the 4th, in New York.
        const Date made = test::atOffset(2025, 3, 3, 20, 0, -5);
        // Counting from the UTC day would give 5 March instead.
        QCOMPARE(detectDeadlineDay(u"tomorrow"_s, made, u"America/New_York"_s),
                 test::atOffset(2025, 3, 4, 0, 0, -5));
    }
};

PELKO_TEST(DeadlineDayTest)
#include "tst_deadline_day.moc"
