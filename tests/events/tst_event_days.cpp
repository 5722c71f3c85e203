// Which day an all-day event belongs to and when it reminds: day strings are checked before any calendar work,
// the day string is trusted only near the stored date, and reminder wall times hold across clock changes and
// zones (times through ICU; expected instants are written with fixed offsets).
#include "events/event_days.h"
#include "events/event_records.h"
#include "event_test_dates.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace pelko;

// Checks how a stored day string, a stored instant and a time zone combine into the start of a
// day, a due date and a reminder. The first tests cover the parts on their own: dayComponents
// parses the string, dayString names the day of an instant and dayStart joins the two. The later
// ones go through ManualEvent, whose reminderDate and dueDate show the combined result. The
// metatype declaration here lets the data tables carry Date values in their columns.
Q_DECLARE_METATYPE(pelko::Date)

namespace pelko::tst_event_days_detail {

Date at(int year, int month, int day, int hour, int minute, int offsetHours)
{
    return test::atOffset(year, month, day, hour, minute, offsetHours);
}

// The day string and the stored date are separate arguments so that a test can make them disagree.
// hasTime and undated keep their defaults, which is what makes the event an all-day one.
ManualEvent allDay(const QString &day, Date stored, qint64 lead = 0, bool remind = false)
{
    return ManualEvent{.title = u"Essay"_s, .date = stored, .remind = remind, .leadMinutes = lead, .day = day};
}

} // namespace pelko::tst_event_days_detail

class EventDaysTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dayStringsAreChecked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("leap day") << u"2024-02-29"_s << true;
        // Years 1 and 9999 are the ends of what four digits can write once year 0000 is refused.
        QTest::newRow("first day") << u"0001-01-01"_s << true;
        QTest::newRow("last day") << u"9999-12-31"_s << true;
        QTest::newRow("no leap day") << u"2025-02-29"_s << false;
        QTest::newRow("31 April") << u"2025-04-31"_s << false;
        QTest::newRow("month 13") << u"2025-13-01"_s << false;
        QTest::newRow("day 00") << u"2025-00-10"_s << false;
        QTest::newRow("year 0000") << u"0000-01-01"_s << false;
        QTest::newRow("slashes") << u"2025/03/14"_s << false;
        QTest::newRow("short") << u"2025-3-14"_s << false;
        QTest::newRow("leading space") << u" 2025-03-14"_s << false;
        QTest::newRow("trailing space") << u"2025-03-14 "_s << false;
        // Unicode counts these characters as digits too, so a general digit test would let them
        // in; only ASCII digits are accepted.
        QTest::newRow("arabic-indic digits") << u"٢٠٢٥-03-14"_s << false;
        QTest::newRow("full-width digit") << u"2025-03-1４"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void dayStringsAreChecked()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const std::optional<DayComponents> components = dayComponents(text);
        QCOMPARE(components.has_value(), accepted);
        if (accepted) {
            // The components stand for noon of the day, not midnight.
            QCOMPARE(components->hour, 12);
            // Writing the parts back with leading zeros must give the input again, so year 1
            // becomes 0001. This catches swapped fields as well as wrong values.
            QCOMPARE(u"%1-%2-%3"_s.arg(components->year, 4, 10, QLatin1Char('0')).arg(components->month, 2, 10, QLatin1Char('0'))
                         .arg(components->day, 2, 10, QLatin1Char('0')),
                     text);
        }
    }

    void instantsFarAwayHaveNoDay()
    {
        QCOMPARE(dayString(Date::fromReferenceSeconds(-1.0e12), u"UTC"_s), std::nullopt);
        QCOMPARE(dayString(Date::fromReferenceSeconds(1.0e13), u"UTC"_s), std::nullopt);
        QCOMPARE(dayString(Date::fromReferenceSeconds(1.0e300), u"UTC"_s), std::nullopt);
        // NaN is neither below nor above any bound, so a range check that only looks for values
        // outside the limits would miss it.
        QCOMPARE(dayString(Date::fromReferenceSeconds(NAN), u"UTC"_s), std::nullopt);
        // This instant is exactly midnight of 14 March in Shanghai and noon of 13 March in New
        // York, so one instant has two day names.
        QCOMPARE(dayString(tst_event_days_detail::at(2025, 3, 13, 16, 0, 0), u"Asia/Shanghai"_s), u"2025-03-14"_s);
        QCOMPARE(dayString(tst_event_days_detail::at(2025, 3, 13, 16, 0, 0), u"America/New_York"_s),
                 u"2025-03-13"_s);
    }

    void dayStartTrustsOnlyAPlausibleDay()
    {
        namespace d = tst_event_days_detail;
        // Noon UTC of the named day is the middle of the accepted range. The stored date may lie
        // up to 136800 seconds, or 38 hours, to either side of it.
        const Date noonUTC = d::at(2025, 3, 14, 12, 0, 0);
        QCOMPARE(dayStart(u"2025-03-14"_s, noonUTC.addingTimeInterval(136800), u"Asia/Shanghai"_s),
                 d::at(2025, 3, 14, 0, 0, 8));
        QCOMPARE(dayStart(u"2025-03-14"_s, noonUTC.addingTimeInterval(-136800), u"Asia/Shanghai"_s),
                 d::at(2025, 3, 14, 0, 0, 8));
        // One second past the 38 hours, the day string is no longer believed and there is no
        // result.
        QCOMPARE(dayStart(u"2025-03-14"_s, noonUTC.addingTimeInterval(136801), u"Asia/Shanghai"_s), std::nullopt);
        QCOMPARE(dayStart(std::nullopt, noonUTC, u"Asia/Shanghai"_s), std::nullopt);
        // The device moved: the day string still names 14 March.
        QCOMPARE(dayStart(u"2025-03-14"_s, noonUTC, u"America/New_York"_s), d::at(2025, 3, 14, 0, 0, -4));
        // Samoa skipped 30 December 2011 whole: the day begins at the first moment after the gap.
        QCOMPARE(dayStart(u"2011-12-30"_s, d::at(2011, 12, 30, 12, 0, 0), u"Pacific/Apia"_s),
                 d::at(2011, 12, 31, 0, 0, 14));
    }

    void allDayRemindersKeepTheirWallTime_data()
    {
        namespace d = tst_event_days_detail;
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("day");
        QTest::addColumn<Date>("stored");
        QTest::addColumn<qint64>("lead");
        QTest::addColumn<Date>("expected");
        const Date march14 = d::at(2025, 3, 14, 0, 0, 8);
        const QString shanghai = u"Asia/Shanghai"_s;
        // An all-day event reminds at 9:00 on its day, less the lead in minutes. A lead of 30
        // gives 8:30, and a negative lead moves the reminder later.
        QTest::newRow("lead 0") << shanghai << u"2025-03-14"_s << march14 << 0ll << d::at(2025, 3, 14, 9, 0, 8);
        QTest::newRow("lead 30") << shanghai << u"2025-03-14"_s << march14 << 30ll << d::at(2025, 3, 14, 8, 30, 8);
        QTest::newRow("lead -60") << shanghai << u"2025-03-14"_s << march14 << -60ll << d::at(2025, 3, 14, 10, 0, 8);
        // 541 minutes is 9 hours and 1 minute, the smallest lead that reaches the day before:
        // 23:59 on the 13th.
        QTest::newRow("lead 541") << shanghai << u"2025-03-14"_s << march14 << 541ll << d::at(2025, 3, 13, 23, 59, 8);
        QTest::newRow("lead 600") << shanghai << u"2025-03-14"_s << march14 << 600ll << d::at(2025, 3, 13, 23, 0, 8);
        QTest::newRow("lead 1440") << shanghai << u"2025-03-14"_s << march14 << 1440ll << d::at(2025, 3, 13, 9, 0, 8);
        QTest::newRow("lead 10080") << shanghai << u"2025-03-14"_s << march14 << 10080ll
                                    << d::at(2025, 3, 7, 9, 0, 8);
        // 1000 minutes after 9:00 is 16 hours and 40 minutes later, which runs past midnight to
        // 1:40 on the 15th.
        QTest::newRow("lead -1000") << shanghai << u"2025-03-14"_s << march14 << -1000ll
                                    << d::at(2025, 3, 15, 1, 40, 8);
        // The stored instant is Shanghai's midnight, still 13 March in New York. The reminder
        // nevertheless falls on the 14th, because the day string decides.
        QTest::newRow("New York") << u"America/New_York"_s << u"2025-03-14"_s << march14 << 0ll
                                  << d::at(2025, 3, 14, 9, 0, -4);
        // 420 minutes before 9:00 is 2:00, which this day doesn't have, so the reminder comes at
        // 3:00 summer time.
        QTest::newRow("Berlin skipped 02:00") << u"Europe/Berlin"_s << u"2025-03-30"_s << d::at(2025, 3, 30, 0, 0, 1)
                                              << 420ll << d::at(2025, 3, 30, 3, 0, 2);
        // 2:00 comes twice on this day. The expected offset of +2 picks the first one, still in
        // summer time.
        QTest::newRow("Berlin repeated 02:00") << u"Europe/Berlin"_s << u"2025-10-26"_s
                                               << d::at(2025, 10, 26, 0, 0, 2) << 420ll
                                               << d::at(2025, 10, 26, 2, 0, 2);
        // The lead asks for 2:30, inside the gap. The result is the first moment after the gap,
        // 3:00, and not 3:30.
        QTest::newRow("New York skipped 02:30") << u"America/New_York"_s << u"2025-03-09"_s
                                                << d::at(2025, 3, 9, 0, 0, -5) << 390ll
                                                << d::at(2025, 3, 9, 3, 0, -4);
        QTest::newRow("New York repeated 01:00") << u"America/New_York"_s << u"2025-11-02"_s
                                                 << d::at(2025, 11, 2, 0, 0, -4) << 480ll
                                                 << d::at(2025, 11, 2, 1, 0, -4);
        // A week back across Berlin's spring change keeps 9:00.
        QTest::newRow("Berlin week across change") << u"Europe/Berlin"_s << u"2025-04-02"_s
                                                   << d::at(2025, 4, 2, 0, 0, 2) << 10080ll
                                                   << d::at(2025, 3, 26, 9, 0, 1);
        // The stored date is 76 hours after noon UTC of 10 March, well over the 38-hour limit. The
        // 9:00 rule is then dropped and the lead is taken from the stored instant: 30 minutes, or
        // 1800 seconds.
        QTest::newRow("day disagrees with date") << shanghai << u"2025-03-10"_s << march14 << 30ll
                                                 << march14.addingTimeInterval(-1800);
    }
    void allDayRemindersKeepTheirWallTime()
    {
        QFETCH(QString, zone);
        QFETCH(QString, day);
        QFETCH(Date, stored);
        QFETCH(qint64, lead);
        const test::TimeZoneOverride timeZone(zone);
        const ManualEvent event = tst_event_days_detail::allDay(day, stored, lead);
        QTEST(event.reminderDate(zone), "expected");
        // The override makes the row's zone the current one, so asking for the current zone must
        // give the same instant as naming it.
        QTEST(event.reminderDate(currentTimeZoneID()), "expected");
    }

    void dueDatesByKind()
    {
        namespace d = tst_event_days_detail;
        const test::TimeZoneOverride timeZone(u"Asia/Shanghai"_s);
        const Date march14 = d::at(2025, 3, 14, 0, 0, 8);
        QCOMPARE(d::allDay(u"2025-03-14"_s, march14).dueDate(), march14);
        // With the reminder on, an all-day event is due at 9:00 rather than at the start of its
        // day.
        QCOMPARE(d::allDay(u"2025-03-14"_s, march14, 0, true).dueDate(), d::at(2025, 3, 14, 9, 0, 8));
        // The remind flag changes dueDate but not reminderDate, which gives an instant even when
        // reminders are off.
        QCOMPARE(d::allDay(u"2025-03-14"_s, march14, 0, true).reminderDate(u"Asia/Shanghai"_s),
                 d::allDay(u"2025-03-14"_s, march14).reminderDate(u"Asia/Shanghai"_s));
        // The day string is too far from the stored date, so the event is due at the stored
        // instant even with the reminder on.
        QCOMPARE(d::allDay(u"2025-03-10"_s, march14, 0, true).dueDate(), march14);

        const Date lecture = d::at(2025, 3, 14, 14, 30, 8);
        // The day string names another day on purpose: an event with a time goes by its stored
        // instant alone.
        const ManualEvent timed{.date = lecture, .hasTime = true, .leadMinutes = 15, .day = u"2025-03-01"_s};
        QCOMPARE(timed.dueDate(), lecture);
        QCOMPARE(timed.reminderDate(u"Asia/Shanghai"_s), lecture.addingTimeInterval(-900));
        // An undated event also counts its lead straight back from the stored instant, without the
        // 9:00 rule.
        const ManualEvent undated{.date = lecture, .leadMinutes = 60, .undated = true};
        QCOMPARE(undated.dueDate(), lecture);
        QCOMPARE(undated.reminderDate(u"Asia/Shanghai"_s), lecture.addingTimeInterval(-3600));
        // Leads far beyond any calendar still give an instant.
        const ManualEvent extreme = d::allDay(u"2025-03-14"_s, march14, std::numeric_limits<qint64>::min());
        // The smallest qint64 has no positive counterpart, so plainly negating the lead would
        // overflow. Only a finite result is asked for, not a particular one.
        QVERIFY(std::isfinite(extreme.reminderDate(u"Asia/Shanghai"_s).timeIntervalSinceReferenceDate()));
    }
};

PELKO_TEST(EventDaysTest)
#include "tst_event_days.moc"
