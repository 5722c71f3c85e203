// Teaching weeks, the classes of a day and the class dates of a course, in the process's time zone: Shanghai,
// and Berlin across both of its clock changes, where a day is 23 or 25 hours long.
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "timetable/timetable.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <limits>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_timetable_weeks_detail {

// Checks week numbering, the courses of a day, class dates, default terms and the in-session test
// against dates written as local text. The data functions keep dates as text, and the test
// functions turn them into instants with local() and back with localText(). Timetable works in the
// process's zone, so each test function sets a TimeZoneOverride before it asks for results and
// keeps it alive until it returns. That zone and the one passed to the helpers must agree, or the
// expected days shift.
const auto kFormat = u"yyyy-MM-dd HH:mm"_s;

// The text is parsed only for its date and time fields, which are then placed in the named zone,
// so the process's own zone does not shift them. In Berlin "2025-03-30 08:00" becomes 06:00 UTC,
// since summer time began that morning.
Date local(const QString &zone, const QString &text)
{
    const QDateTime parsed = QDateTime::fromString(text, kFormat);
    return Date::fromDateTime(QDateTime(parsed.date(), parsed.time(), QTimeZone(zone.toUtf8())));
}

// The text stops at minutes, so a comparison through it does not see a difference in seconds.
QString localText(const QString &zone, Date date)
{
    return date.toDateTime().toTimeZone(QTimeZone(zone.toUtf8())).toString(kFormat);
}

Timetable term(const QString &zone, const QString &start, const QString &end)
{
    Timetable timetable;
    timetable.id = QUuid::createUuid();
    timetable.termStart = local(zone, start);
    timetable.termEnd = local(zone, end);
    return timetable;
}

// Weekdays run from 1 for Monday to 7 for Sunday, and start counts minutes from midnight, so 480
// is 08:00. Leaving out weeks means the course is held every week; the end keeps its default.
TimetableCourse course(const QString &title, int weekday, qint64 start, std::optional<QList<qint64>> weeks = {})
{
    TimetableCourse made;
    made.title = title;
    made.weekday = weekday;
    made.start = start;
    made.weeks = std::move(weeks);
    return made;
}

} // namespace tst_timetable_weeks_detail

class TimetableWeeksTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Week 1 is the Monday-to-Sunday week that holds the term's first day, so days of that week
    // before the term still count as week 1. Earlier weeks go on to 0 and -1.
    void weekNumbers_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("termStart");
        QTest::addColumn<QString>("date");
        QTest::addColumn<qint64>("week");
        for (const QString &zone : {u"Europe/Berlin"_s, u"Asia/Shanghai"_s}) {
            const auto row = [&zone](const char *name, const QString &start, const QString &date, qint64 week) {
                QTest::addRow("%s %s", qPrintable(zone), name) << zone << start << date << week;
            };
            // Wednesday 26 March 2025; Berlin moves its clocks forward on Sunday the 30th.
            const QString spring = u"2025-03-26 10:00"_s;
            row("Monday of week 1", spring, u"2025-03-24 00:00"_s, 1);
            row("first minutes of week 1", spring, u"2025-03-24 00:30"_s, 1);
            row("Sunday of week 1", spring, u"2025-03-30 23:59"_s, 1);
            // In Berlin this week lasts only 167 hours, so dividing elapsed seconds by seven full
            // days would still give week 1 here.
            row("Monday of week 2", spring, u"2025-03-31 00:00"_s, 2);
            // One day before week 1's Monday must round down to week 0; rounding towards zero
            // would give week 1.
            row("Sunday before", spring, u"2025-03-23 12:00"_s, 0);
            row("Monday before", spring, u"2025-03-17 00:00"_s, 0);
            // Eight days before the Monday of 24 March: -8 / 7 rounds down to -2, and counting
            // from 1 gives -1.
            row("Sunday two weeks before", spring, u"2025-03-16 23:00"_s, -1);
            row("84 days after week 1's Monday", spring, u"2025-06-16 00:00"_s, 13);
            row("the day before that", spring, u"2025-06-15 23:59"_s, 12);
            // Wednesday 22 October 2025; Berlin moves its clocks back on Sunday the 26th.
            const QString autumn = u"2025-10-22 00:00"_s;
            // With the extra hour, this moment is 168.5 hours after Monday's midnight, more than
            // seven full days, yet it is still Sunday of week 1.
            row("autumn Sunday of week 1", autumn, u"2025-10-26 23:30"_s, 1);
            row("autumn Monday of week 2", autumn, u"2025-10-27 00:00"_s, 2);
        }
    }

    void weekNumbers()
    {
        namespace detail = tst_timetable_weeks_detail;
        QFETCH(QString, zone);
        QFETCH(QString, termStart);
        QFETCH(QString, date);
        const test::TimeZoneOverride timeZone(zone);
        const Timetable timetable = detail::term(zone, termStart, u"2026-01-31 00:00"_s);
        QTEST(timetable.weekNumber(detail::local(zone, date)), "week");
        // Dropping the first 11 characters, the date and the space, leaves the time: the first
        // week must start at local midnight even when the term starts at 10:00.
        QCOMPARE(detail::localText(zone, timetable.firstWeekStart()).sliced(11), u"00:00"_s);
        QCOMPARE(timetable.weekNumber(timetable.firstWeekStart()), 1);
    }

    void coursesOfADay_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("Sunday of week 1, the clock change")
            << u"2025-03-30 12:00"_s << QStringList{u"early"_s, u"late"_s, u"late too"_s};
        QTest::newRow("Sunday of week 2")
            << u"2025-04-06 00:00"_s << QStringList{u"early"_s, u"week 2 only"_s, u"late"_s, u"late too"_s};
        // Week 1 has begun, but the term starts on Wednesday 26 March, so Monday's course is not
        // held yet.
        QTest::newRow("Monday of week 1, before the term") << u"2025-03-24 09:00"_s << QStringList();
        QTest::newRow("Monday of week 2") << u"2025-03-31 09:00"_s << QStringList{u"Monday"_s};
        // The term end is stored as 00:00 of 30 June, and 23:00 that day still counts: the end is
        // a whole day, not an instant.
        QTest::newRow("last day") << u"2025-06-30 23:00"_s << QStringList{u"Monday"_s};
        // This is a Sunday, when three courses would otherwise be held, so the empty list comes
        // from the term's end alone.
        QTest::newRow("after the term") << u"2025-07-06 09:00"_s << QStringList();
    }

    void coursesOfADay()
    {
        namespace detail = tst_timetable_weeks_detail;
        QFETCH(QString, date);
        const QString zone = u"Europe/Berlin"_s;
        const test::TimeZoneOverride timeZone(zone);
        Timetable timetable = detail::term(zone, u"2025-03-26 10:00"_s, u"2025-06-30 00:00"_s);
        // The courses are listed out of order on purpose for the result's rule: sorted by start,
        // with "late" and "late too", both at 600, kept in list order.
        timetable.courses = {detail::course(u"late"_s, 7, 600), detail::course(u"week 2 only"_s, 7, 480, {{2}}),
                             detail::course(u"late too"_s, 7, 600), detail::course(u"early"_s, 7, 300),
                             detail::course(u"Monday"_s, 1, 480)};
        QStringList titles;
        for (const TimetableCourse &course : timetable.coursesOn(detail::local(zone, date)))
            titles << course.title;
        QTEST(titles, "titles");

        // A term whose end lies before its start has no classes on the dates of the rows.
        std::swap(timetable.termStart, timetable.termEnd);
        QVERIFY(timetable.coursesOn(detail::local(zone, date)).isEmpty());
    }

    void classDates_data()
    {
        QTest::addColumn<int>("weekday");
        QTest::addColumn<std::optional<QList<qint64>>>("weeks");
        QTest::addColumn<QStringList>("dates");
        const auto dates = [](const QStringList &days) {
            QStringList texts;
            for (const QString &day : days)
                texts << day + u" 00:00"_s;
            return texts;
        };
        // The term runs from 10:00 on 26 March to 08:00 on 16 April, yet both Wednesdays are
        // listed, at midnight: the bounds are compared by day.
        QTest::newRow("every week, across the change")
            << 3 << std::optional<QList<qint64>>()
            << dates({u"2025-03-26"_s, u"2025-04-02"_s, u"2025-04-09"_s, u"2025-04-16"_s});
        QTest::newRow("Mondays, the first before the term")
            << 1 << std::optional<QList<qint64>>() << dates({u"2025-03-31"_s, u"2025-04-07"_s, u"2025-04-14"_s});
        QTest::newRow("Sundays") << 7 << std::optional<QList<qint64>>()
                                 << dates({u"2025-03-30"_s, u"2025-04-06"_s, u"2025-04-13"_s});
        // Week 1 appears twice for 26 March and week 3 gives 9 April. Weeks 0 and -2 precede the
        // term and week 5 would be 23 April, after its end. The two qint64 limits cannot be
        // multiplied by seven days without overflow, so they must be rejected before such a step.
        QTest::newRow("weeks sorted, duplicates kept, impossible ones left out")
            << 3
            << std::optional<QList<qint64>>({3, 1, 1, 0, -2, 5, 1000000000000000LL,
                                             std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()})
            << dates({u"2025-03-26"_s, u"2025-03-26"_s, u"2025-04-09"_s});
    }

    void classDates()
    {
        namespace detail = tst_timetable_weeks_detail;
        QFETCH(int, weekday);
        QFETCH(std::optional<QList<qint64>>, weeks);
        const QString zone = u"Europe/Berlin"_s;
        const test::TimeZoneOverride timeZone(zone);
        Timetable timetable = detail::term(zone, u"2025-03-26 10:00"_s, u"2025-04-16 08:00"_s);
        const TimetableCourse course = detail::course(u"c"_s, weekday, 480, weeks);
        QStringList texts;
        for (const Date date : timetable.classDates(course))
            texts << detail::localText(zone, date);
        QTEST(texts, "dates");

        std::swap(timetable.termStart, timetable.termEnd);
        QVERIFY(timetable.classDates(course).isEmpty());
    }

    void farTermEnds()
    {
        namespace detail = tst_timetable_weeks_detail;
        const test::TimeZoneOverride timeZone(u"Asia/Shanghai"_s);
        Timetable timetable = detail::term(u"Asia/Shanghai"_s, u"2025-09-01 00:00"_s, u"2025-09-01 00:00"_s);
        // Some 30,000 years on: the default weeks stop, the dates stay within the calendar.
        timetable.termEnd = Date::fromReferenceSeconds(1e12);
        // 1 September 2025 is a Monday, so the first class is in week 1 and the last one's week
        // number equals the number of dates.
        const QList<Date> dates = timetable.classDates(detail::course(u"c"_s, 1, 480));
        QCOMPARE(dates.size(), Timetable::kMaxDefaultWeeks);
        QCOMPARE(timetable.weekNumber(dates.last()), Timetable::kMaxDefaultWeeks);
        timetable.termEnd = Date::fromReferenceSeconds(1e300);
        // Only the upper bound is checked, because an end this far off leaves open how many dates
        // come back.
        QVERIFY(timetable.classDates(detail::course(u"c"_s, 1, 480)).size() <= Timetable::kMaxDefaultWeeks);
    }

    void defaultTerm()
    {
        namespace detail = tst_timetable_weeks_detail;
        const QString zone = u"Asia/Shanghai"_s;
        const test::TimeZoneOverride timeZone(zone);
        // The time of day is dropped from the start, and the end, 28 February 2026, is 180
        // calendar days later.
        const Timetable::TermDates term = Timetable::defaultTermDates(detail::local(zone, u"2025-09-01 10:30"_s));
        QCOMPARE(detail::localText(zone, term.start), u"2025-09-01 00:00"_s);
        QCOMPARE(detail::localText(zone, term.end), u"2026-02-28 00:00"_s);
    }

    void inSession()
    {
        namespace detail = tst_timetable_weeks_detail;
        const QString zone = u"Europe/Berlin"_s;
        const test::TimeZoneOverride timeZone(zone);
        // On this Sunday Berlin skips an hour, so 08:00 is only 420 minutes after midnight. The
        // check must use the clock's reading, 480, or the class would seem to start at 09:00. The
        // start minute is included and the end minute is not.
        const TimetableCourse course = detail::course(u"c"_s, 7, 480);
        QVERIFY(course.isInSession(detail::local(zone, u"2025-03-30 08:00"_s)));
        QVERIFY(course.isInSession(detail::local(zone, u"2025-03-30 08:59"_s)));
        QVERIFY(!course.isInSession(detail::local(zone, u"2025-03-30 09:00"_s)));
        QVERIFY(!course.isInSession(detail::local(zone, u"2025-03-30 07:59"_s)));
    }
};

PELKO_TEST(TimetableWeeksTest)
#include "tst_timetable_weeks.moc"
