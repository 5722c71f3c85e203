/*
 * Checks how the timetable and study events turn into calendar entries, and the written form by
 * which an entry is recognised later. The class tests build a small Berlin term with one Monday
 * course, pass it to timetableSpecs() and look at runs, times and alarms; the event test does the
 * same for manual and AI rows with eventSpecs(). The remaining tests cover the notes, the
 * canonical text with the digest and signature made from it, and the links that carry an event's
 * key. Expected values are written out, so a change to a stored form fails here.
 */
#include "core/date.h"
#include "events/calendar_sync.h"
#include "events/event_records.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "timetable/timetable.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace pelko::tst_calendar_export_records_detail {

// The zone is named instead of given as an offset, so the same wall-clock time is an hour nearer
// to UTC in March than in April, after the clocks change on 29 March 2026.
Date berlin(int year, int month, int day, int hour, int minute)
{
    return Date::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
}

// A term from Monday 2 March 2026 with one Monday course at 08:00 to 09:40.
Timetable term(const TimetableCourse &course, std::optional<qint64> lead = std::nullopt)
{
    Timetable made;
    made.id = QUuid::createUuid();
    // Noon is later than the 08:00 class, yet the first Monday still counts: the term is taken by
    // day. The end, Sunday 26 April, closes week 8.
    made.termStart = berlin(2026, 3, 2, 12, 0);
    made.termEnd = berlin(2026, 4, 26, 12, 0);
    made.courses = {course};
    made.leadMinutes = lead;
    return made;
}

TimetableCourse monday(std::optional<QList<qint64>> weeks = std::nullopt, std::optional<qint64> alert = std::nullopt)
{
    TimetableCourse course;
    course.title = u"Maths"_s;
    course.weekday = 1;
    // Minutes after midnight: 480 is 08:00 and 580 is 09:40.
    course.start = 480;
    course.end = 580;
    course.weeks = std::move(weeks);
    course.alert = alert;
    // The blanks and the line break are there to show that the location is trimmed.
    course.location = u" Room 1 \n"_s;
    return course;
}

// "<day stamp of the run's start>:<weeks between repeats, or - for a single meeting>".
QStringList runs(const QList<CalendarSync::Spec> &specs)
{
    // A class key reads "tt|<course id>|<day stamp>", so section 2 onwards is the day stamp.
    QStringList out;
    for (const CalendarSync::Spec &spec : specs)
        out << spec.key.section(u'|', 2) + u':'
                   + (spec.repeatWeeks ? QString::number(*spec.repeatWeeks) : u"-"_s);
    return out;
}

// Everything but the id and the due date is fixed, and the id alone decides which kind of row a
// test means.
StudyEvent row(const QString &id, std::optional<Date> due)
{
    StudyEvent event;
    event.id = id;
    event.task = u"Essay"_s;
    event.due = due;
    event.projectTitle = u"Lecture 3"_s;
    return event;
}

} // namespace pelko::tst_calendar_export_records_detail

class CalendarExportRecordsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void classRuns_data()
    {
        QTest::addColumn<QList<qint64>>("weeks");
        QTest::addColumn<QStringList>("expected");
        // Week 5 is missing, and the step from 4 to 6 does not fit the weekly rhythm, so a second
        // run starts in week 6: 2 March plus 35 days is 6 April.
        QTest::newRow("weeks 1-4 and 6-8") << QList<qint64>{1, 2, 3, 4, 6, 7, 8}
                                           << QStringList{u"20260302:1"_s, u"20260406:1"_s};
        // An even step of two weeks gives one entry that repeats every second week.
        QTest::newRow("weeks 1, 3, 5") << QList<qint64>{1, 3, 5} << QStringList{u"20260302:2"_s};
        // Three weeks apart is too far for a repeat, so there are two single entries, the second
        // on 23 March.
        QTest::newRow("weeks 1 and 4") << QList<qint64>{1, 4} << QStringList{u"20260302:-"_s, u"20260323:-"_s};
        QTest::newRow("one week") << QList<qint64>{2} << QStringList{u"20260309:-"_s};
    }
    // Meetings a week or two apart form one repeating item; other gaps start a new one.
    void classRuns()
    {
        namespace d = tst_calendar_export_records_detail;
        QFETCH(QList<qint64>, weeks);
        QFETCH(QStringList, expected);
        // Has to be in place before timetableSpecs() runs, because the classes are laid out in
        // local time.
        test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        const TimetableCourse course = d::monday(weeks);
        const QList<CalendarSync::Spec> specs = CalendarSync::timetableSpecs(d::term(course));
        QCOMPARE(d::runs(specs), expected);
        for (const CalendarSync::Spec &spec : specs) {
            QVERIFY(spec.key.startsWith(u"tt|"_s + uuidText(course.id) + u'|'));
            // The interval and the end of the repeat come together or not at all.
            QCOMPARE(spec.repeatUntil.has_value(), spec.repeatWeeks.has_value());
            QCOMPARE(spec.location, std::optional(u"Room 1"_s));
            QCOMPARE(spec.allDay, false);
        }
        // Weeks 6 to 8 lie after the spring change: still 08:00 to 09:40 on the wall clock.
        const CalendarSync::Spec &lastRun = specs.last();
        // Picks out the first data row, the one whose second run lies in summer time. Its repeat
        // ends with the last class itself, Monday of week 8 at 09:40.
        if (weeks.first() == 1 && weeks.size() == 7) {
            QCOMPARE(lastRun.start, d::berlin(2026, 4, 6, 8, 0));
            QCOMPARE(lastRun.end, d::berlin(2026, 4, 6, 9, 40));
            QCOMPARE(lastRun.repeatUntil, std::optional(d::berlin(2026, 4, 20, 9, 40)));
        }
    }

    void classAlarms_data()
    {
        QTest::addColumn<std::optional<qint64>>("alert");
        QTest::addColumn<std::optional<qint64>>("lead");
        QTest::addColumn<std::optional<double>>("alarm");
        // An alert of -1 means no alarm and also beats the timetable's lead.
        QTest::newRow("alert -1, lead 15") << std::optional<qint64>(-1) << std::optional<qint64>(15)
                                           << std::optional<double>();
        // Zero is an alarm at the start of the class, which is not the same as having none.
        QTest::newRow("alert 0") << std::optional<qint64>(0) << std::optional<qint64>() << std::optional(0.0);
        // The course's own alert wins over the lead. Alarms are seconds relative to the start, so
        // 10 minutes become -600.
        QTest::newRow("alert 10 over lead") << std::optional<qint64>(10) << std::optional<qint64>(15)
                                            << std::optional(-600.0);
        QTest::newRow("no alert, lead 15") << std::optional<qint64>() << std::optional<qint64>(15)
                                           << std::optional(-900.0);
        QTest::newRow("neither") << std::optional<qint64>() << std::optional<qint64>() << std::optional<double>();
    }
    void classAlarms()
    {
        namespace d = tst_calendar_export_records_detail;
        QFETCH(std::optional<qint64>, alert);
        QFETCH(std::optional<qint64>, lead);
        QFETCH(std::optional<double>, alarm);
        // Just the offset of the alarm is compared, so no time zone is set here.
        const QList<CalendarSync::Spec> specs =
            CalendarSync::timetableSpecs(d::term(d::monday(QList<qint64>{1}, alert), lead));
        QCOMPARE(specs.size(), 1);
        QCOMPARE(specs.first().alarm, alarm);
    }

    void courseWithoutLengthGivesNothing()
    {
        namespace d = tst_calendar_export_records_detail;
        TimetableCourse course = d::monday();
        // Start and end both at 480 leave no time to enter.
        course.end = course.start;
        QVERIFY(CalendarSync::timetableSpecs(d::term(course)).isEmpty());
    }

    // Manual events keep their times (an hour without an end, at least a minute), AI rows are all-day.
    void eventSpecs()
    {
        namespace d = tst_calendar_export_records_detail;
        test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        const Date start = d::berlin(2026, 3, 12, 14, 0);
        ManualEvent open;
        open.id = QUuid::createUuid();
        open.title = u"Quiz"_s;
        open.date = start;
        open.hasTime = true;
        open.remind = true;
        open.leadMinutes = 15;
        ManualEvent brief = open;
        brief.id = QUuid::createUuid();
        // Thirty seconds is under the minimum, so the entry is expected to last 60.
        brief.endDate = start.addingTimeInterval(30);
        // The notes already end with the source line, which must not appear twice. The expected
        // text has it once, set off by a blank line.
        brief.notes = u"Chapter 4\nFrom recording: Lecture 3"_s;
        brief.sourceTitle = u"Lecture 3"_s;
        ManualEvent allDay = open;
        allDay.id = QUuid::createUuid();
        allDay.hasTime = false;
        // The day differs from the date, which is still 12 March, to show that an all-day event
        // goes by its day text.
        allDay.day = u"2026-03-13"_s;
        allDay.leadMinutes = 60;

        QList<StudyEvent> rows{d::row(u"manual|a"_s, start), d::row(u"manual|b"_s, start),
                               d::row(u"manual|c"_s, start), d::row(u"R|Essay"_s, start),
                               d::row(u"R|Done"_s, start), d::row(u"R|Undated"_s, std::nullopt)};
        // Manual rows are tied to their events by manualID; the ids "manual|a" and so on are not
        // the ids of the events.
        rows[0].manualID = open.id;
        rows[1].manualID = brief.id;
        rows[2].manualID = allDay.id;
        const QList<ManualEvent> manual{open, brief, allDay};
        // The switch changes the alarm of the AI row and nothing else; manual events bring their
        // own reminder.
        for (const bool autoRemind : {true, false}) {
            const QList<CalendarSync::Spec> specs =
                CalendarSync::eventSpecs(rows, {u"R|Done"_s}, manual, autoRemind);
            // Six rows give four entries: "R|Done" is in the set passed as second argument, and
            // "R|Undated" has no due date.
            QCOMPARE(specs.size(), 4);
            QCOMPARE(specs[0].end, start.addingTimeInterval(3600));
            QCOMPARE(specs[0].alarm, std::optional(-900.0));
            // The row carries a project title, but the manual event names no source, so no notes
            // are made up from it.
            QCOMPARE(specs[0].notes, std::optional<QString>());
            QCOMPARE(specs[1].end, start.addingTimeInterval(60));
            QCOMPARE(specs[1].notes, std::optional(u"Chapter 4\n\nFrom recording: Lecture 3"_s));
            QVERIFY(specs[2].allDay);
            QCOMPARE(specs[2].start, d::berlin(2026, 3, 13, 0, 0));
            // All-day alarms count from midnight. A lead of 60 minutes is taken from 09:00, so
            // 32400 - 3600 gives 08:00 on the day.
            QCOMPARE(specs[2].alarm, std::optional(32400.0 - 3600));
            QCOMPARE(specs[3].key, u"R|Essay"_s);
            QVERIFY(specs[3].allDay);
            QCOMPARE(specs[3].start, d::berlin(2026, 3, 12, 0, 0));
            // -54000 is 15 hours before midnight, which is 09:00 on the day before.
            QCOMPARE(specs[3].alarm, autoRemind ? std::optional(-54000.0) : std::nullopt);
        }
    }

    void composeNotes_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("source");
        QTest::addColumn<std::optional<QString>>("expected");
        // Blanks count as empty on both sides, and the result is then no notes at all instead of
        // an empty text.
        QTest::newRow("both blank") << u" \n"_s << u"  "_s << std::optional<QString>();
        QTest::newRow("notes only") << u" Bring ID "_s << QString() << std::optional(u"Bring ID"_s);
        QTest::newRow("source only") << QString() << u"Lecture 3"_s << std::optional(u"From recording: Lecture 3"_s);
    }
    void composeNotes()
    {
        QFETCH(QString, notes);
        QFETCH(QString, source);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(CalendarSync::composeNotes(notes, source), expected);
    }

    // The written form every digest and signature is made from; fractions of seconds do not count.
    void canonicalTextAndDigest()
    {
        CalendarSync::Spec spec;
        spec.key = u"manual|A"_s;
        spec.title = u"Quiz \"1\"\nB"_s;
        // The fraction .7 is there to vanish: the text below has 13:00:00.
        spec.start = Date::fromUnixSeconds(1773320400.7);
        spec.end = Date::fromUnixSeconds(1773324000);
        spec.notes = u"Room"_s;
        spec.alarm = -900;
        spec.repeatWeeks = 2;
        // Quotes and line breaks inside texts are escaped, a missing value is written as nil and a
        // present one is wrapped in Optional(). Field order, spaces and the .0 of the alarm all
        // belong to the form.
        const QString text = u"Spec(key: \"manual|A\", title: \"Quiz \\\"1\\\"\\nB\", start: 2026-03-12 13:00:00 +0000, "
                             u"end: 2026-03-12 14:00:00 +0000, allDay: false, location: nil, notes: Optional(\"Room\"), "
                             u"alarm: Optional(-900.0), repeatWeeks: Optional(2), repeatUntil: nil)"_s;
        QCOMPARE(CalendarSync::canonicalText(spec), text);
        // A fixed value: if the canonical text or the hashing changes, entries written earlier
        // would no longer match their digest.
        QCOMPARE(CalendarSync::digest(spec), u"2vqqqre11b33h"_s);
        QCOMPARE(CalendarSync::runSignature({}), QString());
        // The signature is the canonical texts joined by line breaks, with repeats kept; no
        // entries give an empty text.
        QCOMPARE(CalendarSync::runSignature({spec, spec}), text + u'\n' + text);
        CalendarSync::Spec moved = spec;
        // Unlike dates, alarms keep their fraction.
        moved.alarm = -54000.5;
        QVERIFY(CalendarSync::canonicalText(moved).contains(u"alarm: Optional(-54000.5)"_s));
        QVERIFY(CalendarSync::digest(moved) != CalendarSync::digest(spec));
        // The bar and the space in the key are percent-encoded, and the digest travels as v.
        QCOMPARE(CalendarSync::eventURL(u"manual|X Y"_s, u"2vq"_s).toEncoded(),
                 QByteArray("pelko://event?id=manual%7CX%20Y&v=2vq"));
    }

    // Dates are written in UTC with whole seconds, the fraction dropped toward the past, on any side of 1970.
    void canonicalDates_data()
    {
        QTest::addColumn<double>("unixSeconds");
        QTest::addColumn<QString>("written");
        QTest::newRow("epoch") << 0.0 << u"1970-01-01 00:00:00 +0000"_s;
        // Rounding to the nearest second would turn this into 1 March.
        QTest::newRow("leap day") << 951868799.9 << u"2000-02-29 23:59:59 +0000"_s;
        // Cutting toward zero would give the epoch itself; rounding down gives the second before
        // it.
        QTest::newRow("before 1970") << -0.5 << u"1969-12-31 23:59:59 +0000"_s;
        // The proleptic Gregorian calendar throughout, as Qt's own date texts have it.
        QTest::newRow("distant past") << Date::distantPast().timeIntervalSince1970() << u"0000-12-30 00:00:00 +0000"_s;
        QTest::newRow("far ahead") << 4102444800.0 << u"2100-01-01 00:00:00 +0000"_s;
    }
    void canonicalDates()
    {
        QFETCH(double, unixSeconds);
        QFETCH(QString, written);
        CalendarSync::Spec spec;
        spec.start = Date::fromUnixSeconds(unixSeconds);
        // The comma after the date closes the field, so extra characters behind the seconds would
        // not pass.
        QVERIFY2(CalendarSync::canonicalText(spec).contains(u"start: "_s + written + u","_s),
                 qPrintable(CalendarSync::canonicalText(spec)));
    }

    void eventLinks_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<std::optional<QString>>("key");
        // The bar, the ampersand and the question mark would break the query if they were not
        // encoded, so this row proves the way there and back.
        QTest::newRow("ours") << CalendarSync::eventURL(u"A1|Essay & more?"_s, u"2vq"_s)
                              << std::optional(u"A1|Essay & more?"_s);
        // The key is read without a digest as well.
        QTest::newRow("ours, no digest") << CalendarSync::eventURL(u"manual|X"_s) << std::optional(u"manual|X"_s);
        // Scheme, host and id all have to fit: each of these three rows gets one of them wrong and
        // gives no key.
        QTest::newRow("other host") << QUrl(u"pelko://open?id=x"_s) << std::optional<QString>();
        QTest::newRow("other scheme") << QUrl(u"https://event?id=x"_s) << std::optional<QString>();
        QTest::newRow("no id") << QUrl(u"pelko://event?v=1"_s) << std::optional<QString>();
    }
    // A link carries the key intact, whatever it holds; only our own links name a managed event.
    void eventLinks()
    {
        QFETCH(QUrl, url);
        QFETCH(std::optional<QString>, key);
        QCOMPARE(CalendarSync::managedKey(url), key);
    }
};

PELKO_TEST(CalendarExportRecordsTest)

#include "tst_calendar_export_records.moc"
