// The calendar-file reader: lines, unfolding, events and their checks, dates, durations and escapes, classes and
// exams from meetings, the expansion of daily and weekly rules, zones, and the import's entry for calendar files.
#include "core/calendar.h"
#include "import_fixtures.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "timetable/import/calendar_file.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>
#include <optional>

using namespace pelko;
using namespace pelko::TimetableImporter;
using namespace Qt::StringLiterals;

namespace tst_calendar_file_detail {

// Zone the tests run in: init() hands it to the override before each test, and local() and at()
// fall back to it, so expected texts such as "2025-03-03 08:00" are Berlin wall times. Berlin is
// at UTC+1 until 30 March 2025 and at UTC+2 after that, which several rows rely on.
const QString kDevice = u"Europe/Berlin"_s;

// A calendar of events, each given as its property lines, with LF line ends.
QString calendar(const QList<QStringList> &events, const QStringList &header = {})
{
    QStringList lines{u"BEGIN:VCALENDAR"_s, u"VERSION:2.0"_s};
    // Header lines land before the first BEGIN:VEVENT, so a property such as X-WR-TIMEZONE belongs
    // to the calendar and not to an event.
    lines += header;
    for (const QStringList &event : events)
        lines += QStringList{u"BEGIN:VEVENT"_s} + event + QStringList{u"END:VEVENT"_s};
    lines.append(u"END:VCALENDAR"_s);
    // The last line gets its line end too, so END:VCALENDAR is closed like the others and two
    // calendars can be joined into one text.
    return lines.join(u'\n') + u'\n';
}

// A class on Monday 3 March 2025 08:00–09:40, local time, with extra lines.
QStringList event(const QStringList &extra = {}, const QString &title = u"Calculus"_s)
{
    // The title goes in as it stands, so a caller who wants a comma or a line break in it must
    // pass the escaped form. Extra lines follow DTEND, which lets a test add a rule, excluded
    // dates, a room or a UID to the same class.
    return QStringList{u"SUMMARY:"_s + title, u"DTSTART:20250303T080000"_s, u"DTEND:20250303T094000"_s} + extra;
}

// Writes an instant as wall time in the given zone, down to the minute; a difference of seconds
// would not show in a comparison.
QString local(Date date, const QString &zone = kDevice)
{
    return date.toDateTime().toTimeZone(QTimeZone(zone.toUtf8())).toString(u"yyyy-MM-dd HH:mm"_s);
}

// Keeps the order in which the reader returned the meetings. Nothing is sorted here, so tests that
// compare this list also pin that order.
QStringList starts(const QList<ICSOccurrence> &meetings)
{
    QStringList texts;
    for (const ICSOccurrence &meeting : meetings)
        texts.append(local(meeting.start));
    return texts;
}

// The inverse of local(): wall time in a zone to an instant.
Date at(const QString &text, const QString &zone = kDevice)
{
    const QDateTime parsed = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm"_s);
    // Only the date and the clock time are taken from the parsed value, and the instant is built
    // anew in the named zone. Passing the parsed value on directly would read the text in the
    // process's zone instead.
    return Date::fromDateTime(QDateTime(parsed.date(), parsed.time(), QTimeZone(zone.toUtf8())));
}

// An on-device model that answers one class and keeps the prompts it was given.
class OneClassModel final : public LocalLanguageModel
{
public:
    // One entry for each call of respond(), in call order, so a test can count the calls as well
    // as read the text.
    QStringList prompts;

    bool isAvailable() const override { return true; }
    std::optional<int> contextSize() const override { return std::nullopt; }
    QCoro::Task<std::optional<int>> tokenCount(QString) override { co_return std::nullopt; }
    // Gives the same class whatever the prompt says. Its title, Physics, differs from the Calculus
    // of event(), so a result that says Physics can be traced to the model and not to a calendar
    // file.
    QCoro::Task<AsyncResult<QJsonObject, QString>> respond(QString, QString prompt, GenerationSchema,
                                                           CancelToken) override
    {
        prompts.append(prompt);
        co_return AsyncResult<QJsonObject, QString>{QJsonDocument::fromJson(
            R"({"termStart":"","termEnd":"","courses":[{"title":"Physics","weekday":1,"start":"08:00",
                "end":"09:40","location":"","teacher":"","weeks":[]}]})").object()};
    }
};

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name from which it could be derived.
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace tst_calendar_file_detail

// Qt Test runs each private slot as a test; a slot ending in _data fills the table whose rows its
// namesake reads with QFETCH. init() and cleanup() run around every row, so each one starts with a
// fresh zone override.
class CalendarFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_zone.emplace(tst_calendar_file_detail::kDevice); }
    // Runs after a failed test too, so a comparison that returns early does not leave its zone to
    // the next test.
    void cleanup() { m_zone.reset(); }

    void lineEndsAndFolding()
    {
        namespace detail = tst_calendar_file_detail;
        const QString lf = detail::calendar({detail::event({u"LOCATION:Room 1"_s})});
        QString crlf = lf;
        crlf.replace(u"\n"_s, u"\r\n"_s);
        QCOMPARE(icsOccurrences(crlf), icsOccurrences(lf));
        // Two empty lists would also be equal, so the count shows that the comparison above was
        // between real meetings.
        QCOMPARE(icsOccurrences(lf).size(), 1);

        // Joining a folded line removes one leading blank or tab and keeps the rest: "  Algebra"
        // adds " Algebra" and "\t I" adds " I". Without the second blank the words would run
        // together.
        const QString folded = detail::calendar(
            {{u"SUMMARY:Linear"_s, u"  Algebra"_s, u"\t I"_s, u"DTSTART:20250303T080000"_s}});
        QCOMPARE(icsOccurrences(folded).value(0).title, u"Linear Algebra I"_s);

        // A lone carriage return breaks no line, so the DTSTART stays inside the summary.
        const QString lone = detail::calendar({{u"SUMMARY:Calculus\rDTSTART:20250303T080000"_s}});
        QVERIFY(icsOccurrences(lone).isEmpty());
    }

    // Each row is a whole calendar text and the titles that must come out of it; an empty list
    // means that the event is dropped.
    void eventChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        namespace detail = tst_calendar_file_detail;
        const auto one = [](const QStringList &lines) { return detail::calendar({lines}); };
        QTest::newRow("plain") << one(detail::event()) << QStringList{u"Calculus"_s};
        QTest::newRow("escaped comma") << one(detail::event({}, u"Linear Algebra\\, Part 1"_s))
                                       << QStringList{u"Linear Algebra, Part 1"_s};
        // The parameter alone marks the event as lasting the whole day, even though the value
        // carries a clock time.
        QTest::newRow("VALUE=DATE") << one({u"SUMMARY:Trip"_s, u"DTSTART;VALUE=DATE:20250303T080000"_s})
                                    << QStringList();
        // icsDate() does read a bare date, as the dates test shows, so the event is dropped for
        // having no clock time and not because its date is unreadable.
        QTest::newRow("bare date") << one({u"SUMMARY:Trip"_s, u"DTSTART:20250303"_s}) << QStringList();
        QTest::newRow("no summary") << one({u"DTSTART:20250303T080000"_s}) << QStringList();
        // Unescaped, this title is two line breaks and a blank. It counts as no title, just like a
        // missing SUMMARY.
        QTest::newRow("escaped breaks only") << one(detail::event({}, u"\\n\\N "_s)) << QStringList();
        QTest::newRow("unreadable start") << one({u"SUMMARY:A"_s, u"DTSTART:2025-03-03T08:00:00"_s}) << QStringList();
        // BEGIN:VEVENT must match exactly, in case and without a trailing blank (next row).
        // Property names are more lenient: x-wr-timezone and status are accepted in lower case by
        // other tests.
        QTest::newRow("lower-case begin")
            << u"begin:vevent\nSUMMARY:A\nDTSTART:20250303T080000\nEND:VEVENT\n"_s << QStringList();
        QTest::newRow("begin with a blank")
            << u"BEGIN:VEVENT \nSUMMARY:A\nDTSTART:20250303T080000\nEND:VEVENT\n"_s << QStringList();
        // A second BEGIN throws away the event still open, so A is lost and B begins afresh. C
        // reaches the end of the text without its END and is dropped as well.
        QTest::newRow("unclosed event dropped")
            << u"BEGIN:VEVENT\nSUMMARY:A\nDTSTART:20250303T080000\nBEGIN:VEVENT\nSUMMARY:B\n"
               u"DTSTART:20250303T080000\nEND:VEVENT\nBEGIN:VEVENT\nSUMMARY:C\nDTSTART:20250303T080000\n"_s
            << QStringList{u"B"_s};
        // A line without a colon and one without a name are skipped, and parameters lacking a name
        // or a value do not spoil the property: the title is what follows the colon after "Y=".
        QTest::newRow("junk lines and parameters")
            << one({u"NO COLON"_s, u";;:x"_s, u"SUMMARY;LANGUAGE=en;=x;Y=:Calculus"_s, u"DTSTART:20250303T080000"_s})
            << QStringList{u"Calculus"_s};
    }

    void eventChecks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        QStringList read;
        // None of the rows has a rule, so each accepted event gives one meeting and the titles
        // stand in file order.
        for (const ICSOccurrence &meeting : icsOccurrences(text))
            read.append(meeting.title);
        QCOMPARE(read, titles);
    }

    void eventEnds_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("minutes");
        const QStringList base{u"SUMMARY:A"_s, u"DTSTART:20250303T080000"_s};
        // With neither DTEND nor DURATION a meeting lasts one hour.
        QTest::newRow("neither") << base << 60.0;
        QTest::newRow("duration") << base + QStringList{u"DURATION:PT1H30M"_s} << 90.0;
        // A length of zero is treated as no length at all, so the default hour applies.
        QTest::newRow("unusable duration") << base + QStringList{u"DURATION:PT0S"_s} << 60.0;
        // The reader keeps such an end as it is: 07:00 minus 08:00 is -60 minutes. Replacing it is
        // left to the later steps, and courses() and exams() show that they differ in how they do
        // it.
        QTest::newRow("end before start") << base + QStringList{u"DTEND:20250303T070000"_s} << -60.0;
        QTest::newRow("unreadable end falls to duration")
            << base + QStringList{u"DTEND:soon"_s, u"DURATION:PT2H"_s} << 120.0;
    }

    void eventEnds()
    {
        QFETCH(QStringList, lines);
        QFETCH(double, minutes);
        // Every meeting of a rule keeps the event's length, a negative one included.
        const QList<ICSOccurrence> meetings = icsOccurrences(
            tst_calendar_file_detail::calendar({lines + QStringList{u"RRULE:FREQ=WEEKLY;COUNT=3"_s}}));
        // Checked first because the loop below would pass on an empty list. The meetings of 3, 10
        // and 17 March lie before the clock change, so their lengths in seconds are not disturbed
        // by it.
        QCOMPARE(meetings.size(), 3);
        for (const ICSOccurrence &meeting : meetings)
            QCOMPARE(meeting.end.timeIntervalSince(meeting.start), minutes * 60);
    }

    // A null zone means that none is given, and a null result means that the value must be
    // refused. The expected text is in UTC, so that the zone used for reading shows up as a shift.
    void dates_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("utc");
        // The Z outweighs the named zone: read in Shanghai, the result would be 00:00 UTC.
        QTest::newRow("UTC") << u"20250303T080000Z"_s << u"Asia/Shanghai"_s << u"2025-03-03 08:00"_s;
        QTest::newRow("named zone") << u"20250303T080000"_s << u"Asia/Shanghai"_s << u"2025-03-03 00:00"_s;
        // Blanks and tabs around the value are ignored. With no zone the device's applies: 08:00
        // in Berlin in winter is 07:00 UTC.
        QTest::newRow("device zone") << u" 20250303T080000\t"_s << QString() << u"2025-03-03 07:00"_s;
        // A zone name that cannot be resolved does not make the date unreadable; it is read in the
        // device's zone, as in the row above.
        QTest::newRow("unknown zone") << u"20250303T080000"_s << u"Mars/Olympus"_s << u"2025-03-03 07:00"_s;
        // A bare date is midnight in the given zone, and midnight in Shanghai is 16:00 UTC on the
        // day before.
        QTest::newRow("bare date") << u"20250303"_s << u"Asia/Shanghai"_s << u"2025-03-02 16:00"_s;
        // This row and those after it must give no date at all. A value with a part that does not
        // fit, such as a fraction or an offset, is refused as a whole and not read up to that
        // part.
        QTest::newRow("fraction") << u"20250303T080000.5"_s << QString() << QString();
        QTest::newRow("offset") << u"20250303T080000+0100"_s << QString() << QString();
        QTest::newRow("dashes") << u"2025-03-03"_s << QString() << QString();
        QTest::newRow("lower z") << u"20250303T080000z"_s << QString() << QString();
        QTest::newRow("no such day") << u"20250230T080000"_s << QString() << QString();
        QTest::newRow("hour 24") << u"20250303T240000"_s << QString() << QString();
        QTest::newRow("short") << u"2025033"_s << QString() << QString();
    }

    void dates()
    {
        QFETCH(QString, value);
        QFETCH(QString, zone);
        QFETCH(QString, utc);
        // Turns the null text of a row into an absent zone, which is a different argument from a
        // zone with an empty name.
        const std::optional<Date> date = icsDate(value, zone.isNull() ? std::nullopt : std::optional(zone));
        // Has to come before the value is used: it proves that a date exists exactly when the row
        // expects one, and the comparison below is skipped for refused values.
        QCOMPARE(date.has_value(), !utc.isNull());
        if (date)
            QCOMPARE(tst_calendar_file_detail::local(*date, u"UTC"_s), utc);
    }

    // An expected 0 covers two outcomes, a length of zero and no value, because durations() reads
    // an absent result as 0.
    void durations_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("PT1H30M") << u"PT1H30M"_s << qint64(5400);
        QTest::newRow("P1W") << u"P1W"_s << qint64(604800);
        // One day and two hours: 86400 + 7200 seconds.
        QTest::newRow("P1DT2H") << u"P1DT2H"_s << qint64(93600);
        QTest::newRow("sign not read") << u"-PT45M"_s << qint64(2700);
        QTest::newRow("lower case") << u"pt2h"_s << qint64(7200);
        // The digits before the point do not count; 5 hours are read, 5 * 3600 = 18000.
        QTest::newRow("PT1.5H") << u"PT1.5H"_s << qint64(18000);
        QTest::newRow("PT0S") << u"PT0S"_s << qint64(0);
        // Digits with no unit after them add nothing, so only the hour counts.
        QTest::newRow("trailing digits") << u"PT1H5"_s << qint64(3600);
        QTest::newRow("empty") << QString() << qint64(0);
        // The number does not fit into 64 bits. The result must be 0 and not some wrapped value.
        QTest::newRow("overflow") << u"PT99999999999999999999H"_s << qint64(0);
    }

    void durations()
    {
        QFETCH(QString, value);
        QFETCH(qint64, seconds);
        QCOMPARE(icsDuration(value).value_or(0), seconds);
    }

    void unescaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unescaped");
        QTest::newRow("comma") << u"a\\, b"_s << u"a, b"_s;
        QTest::newRow("semicolon") << u"a\\;b"_s << u"a;b"_s;
        QTest::newRow("breaks") << u"a\\nb\\Nc"_s << u"a\nb\nc"_s;
        // The second backslash goes with the n and becomes a line break; the first has no partner
        // left and stays.
        QTest::newRow("backslash before n") << u"a\\\\nb"_s << u"a\\\nb"_s;
        QTest::newRow("backslash") << u"a\\\\b"_s << u"a\\b"_s;
    }

    void unescaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, unescaped);
        QCOMPARE(icsUnescape(text), unescaped);
    }

    void excludedDateLists()
    {
        namespace detail = tst_calendar_file_detail;
        // The rule alone would give 3 to 8 March. Two EXDATE lines add up, one of them holding two
        // dates. The instant named in Tokyo's zone is 00:00 on the 7th in Berlin, and the meeting
        // of the 7th is still left out. The empty item and the unreadable one are passed over
        // without losing the date before them.
        const QString text = detail::calendar({detail::event({u"RRULE:FREQ=DAILY;COUNT=6"_s,
                                                              u"EXDATE:20250304T080000,20250305T080000"_s,
                                                              u"EXDATE;TZID=Asia/Tokyo:20250307T080000,,junk"_s})});
        QCOMPARE(detail::starts(icsOccurrences(text)),
                 QStringList({u"2025-03-03 08:00"_s, u"2025-03-06 08:00"_s, u"2025-03-08 08:00"_s}));
    }

    // A meeting moved by an event of the series' UID with a RECURRENCE-ID takes the place of the one it moves,
    // wherever the two stand in the file and whichever zone names the original start.
    void movedMeetings_data()
    {
        QTest::addColumn<QList<QStringList>>("events");
        QTest::addColumn<QStringList>("starts");
        // Meets on 15, 22 and 29 December and on 5 January at 10:00; most rows below concern the
        // third of these.
        const QStringList series{u"UID:seminar-1"_s, u"SUMMARY:Seminar"_s, u"DTSTART:20251215T100000"_s,
                                 u"DTEND:20251215T113000"_s, u"RRULE:FREQ=WEEKLY;COUNT=4"_s};
        // Takes the whole RECURRENCE-ID line, name and parameters included, so a row can vary the
        // zone as well as the time. The meeting moves to 14:00 on 29 December.
        const auto moved = [](const QString &recurrenceID, const QString &uid = u"seminar-1"_s) {
            return QStringList{u"UID:"_s + uid, recurrenceID, u"SUMMARY:Seminar"_s, u"DTSTART:20251229T140000"_s,
                               u"DTEND:20251229T153000"_s};
        };
        // Meetings come out event by event in file order, not by time, so the moved one stands
        // last, behind 5 January. When its event comes first in the file, it leads the list
        // instead.
        const QStringList replaced{u"2025-12-15 10:00"_s, u"2025-12-22 10:00"_s, u"2026-01-05 10:00"_s,
                                   u"2025-12-29 14:00"_s};
        QTest::newRow("after the series")
            << QList<QStringList>{series, moved(u"RECURRENCE-ID:20251229T100000"_s)} << replaced;
        QTest::newRow("before the series")
            << QList<QStringList>{moved(u"RECURRENCE-ID:20251229T100000"_s), series}
            << QStringList{u"2025-12-29 14:00"_s, u"2025-12-15 10:00"_s, u"2025-12-22 10:00"_s,
                           u"2026-01-05 10:00"_s};
        // 09:00 UTC is 10:00 in Berlin in December, so the instants are the same although the
        // texts differ.
        QTest::newRow("original start in UTC")
            << QList<QStringList>{series, moved(u"RECURRENCE-ID:20251229T090000Z"_s)} << replaced;
        QTest::newRow("original start with its zone")
            << QList<QStringList>{series, moved(u"RECURRENCE-ID;TZID=Europe/Berlin:20251229T100000"_s)} << replaced;
        // The day alone is not enough: 11:00 matches none of the series' starts, so nothing is
        // replaced and the moved event is added as a fifth meeting.
        QTest::newRow("no meeting at that start")
            << QList<QStringList>{series, moved(u"RECURRENCE-ID:20251229T110000"_s)}
            << QStringList{u"2025-12-15 10:00"_s, u"2025-12-22 10:00"_s, u"2025-12-29 10:00"_s,
                           u"2026-01-05 10:00"_s, u"2025-12-29 14:00"_s};
        // A cancelled meeting (STATUS:CANCELLED, as calendar programs write one) meets neither where it stood nor
        // where its own start says; a cancelled series meets nowhere.
        QStringList cancelled = moved(u"RECURRENCE-ID:20251229T100000"_s);
        cancelled.append(u"STATUS:CANCELLED"_s);
        QTest::newRow("cancelled meeting")
            << QList<QStringList>{series, cancelled}
            << QStringList{u"2025-12-15 10:00"_s, u"2025-12-22 10:00"_s, u"2026-01-05 10:00"_s};
        // The status line is in lower case, name and value, and must count all the same. This
        // event starts exactly where the meeting it cancels does, so a reader that merely put it
        // in that meeting's place would still list 22 December.
        QStringList cancelledAtItsStart{u"UID:seminar-1"_s, u"RECURRENCE-ID:20251222T100000"_s,
                                        u"SUMMARY:Seminar"_s, u"DTSTART:20251222T100000"_s,
                                        u"DTEND:20251222T113000"_s, u"status:cancelled"_s};
        QTest::newRow("cancelled at its own start, before the series")
            << QList<QStringList>{cancelledAtItsStart, series}
            << QStringList{u"2025-12-15 10:00"_s, u"2025-12-29 10:00"_s, u"2026-01-05 10:00"_s};
        QTest::newRow("cancelled series") << QList<QStringList>{series + QStringList{u"STATUS:CANCELLED"_s}}
                                          << QStringList{};
        QTest::newRow("confirmed meeting stays")
            << QList<QStringList>{series + QStringList{u"STATUS:CONFIRMED"_s}}
            << QStringList{u"2025-12-15 10:00"_s, u"2025-12-22 10:00"_s, u"2025-12-29 10:00"_s,
                           u"2026-01-05 10:00"_s};
        // The start matches but the UID does not, so the series keeps its meeting at 10:00 and the
        // other event stands beside it on the same day.
        QTest::newRow("another series' UID")
            << QList<QStringList>{series, moved(u"RECURRENCE-ID:20251229T100000"_s, u"lab-2"_s)}
            << QStringList{u"2025-12-15 10:00"_s, u"2025-12-22 10:00"_s, u"2025-12-29 10:00"_s,
                           u"2026-01-05 10:00"_s, u"2025-12-29 14:00"_s};
    }

    void movedMeetings()
    {
        namespace detail = tst_calendar_file_detail;
        QFETCH(QList<QStringList>, events);
        QFETCH(QStringList, starts);
        QCOMPARE(detail::starts(icsOccurrences(detail::calendar(events))), starts);
    }

    void recurrence_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("starts");
        // 3 March 2025 is a Monday and 5 March a Wednesday; the weekday rules below are counted
        // from these two starts.
        const QStringList monday{u"SUMMARY:A"_s, u"DTSTART:20250303T080000"_s};
        const QStringList wednesday{u"SUMMARY:A"_s, u"DTSTART:20250305T080000"_s};
        const auto rule = [](const QStringList &start, const QString &rrule) {
            return start + QStringList{u"RRULE:"_s + rrule};
        };
        QTest::newRow("no rule") << monday << QStringList{u"2025-03-03 08:00"_s};
        // Excluded dates apply to a single event too, and a bare date removes the meeting at 08:00
        // of that day.
        QTest::newRow("no rule, day excluded") << monday + QStringList{u"EXDATE:20250303"_s} << QStringList();
        // Only daily and weekly rules are expanded. With another frequency the event still gives
        // its own first meeting, and COUNT has no effect.
        QTest::newRow("monthly") << rule(monday, u"FREQ=MONTHLY;COUNT=5"_s) << QStringList{u"2025-03-03 08:00"_s};
        // The value of FREQ must be in capitals, while its name need not be: the "weekly interval
        // 2" row writes freq= and is expanded.
        QTest::newRow("lower-case weekly") << rule(monday, u"FREQ=weekly;COUNT=5"_s)
                                           << QStringList{u"2025-03-03 08:00"_s};
        QTest::newRow("daily count 5")
            << rule(monday, u"FREQ=DAILY;COUNT=5"_s)
            << QStringList{u"2025-03-03 08:00"_s, u"2025-03-04 08:00"_s, u"2025-03-05 08:00"_s, u"2025-03-06 08:00"_s,
                           u"2025-03-07 08:00"_s};
        // Steps of 14 days: 3, 17 and 31 March. The last lies after the clock change and still
        // begins at 08:00.
        QTest::newRow("weekly interval 2")
            << rule(monday, u"freq=WEEKLY;INTERVAL=2;COUNT=3"_s)
            << QStringList{u"2025-03-03 08:00"_s, u"2025-03-17 08:00"_s, u"2025-03-31 08:00"_s};
        // Within a week the days come out as Monday, Wednesday, Friday, not in the order the rule
        // lists them, and COUNT counts meetings, not weeks.
        QTest::newRow("MO,WE,FR count 10")
            << rule(monday, u"FREQ=WEEKLY;BYDAY=FR,MO,WE;COUNT=10"_s)
            << QStringList{u"2025-03-03 08:00"_s, u"2025-03-05 08:00"_s, u"2025-03-07 08:00"_s, u"2025-03-10 08:00"_s,
                           u"2025-03-12 08:00"_s, u"2025-03-14 08:00"_s, u"2025-03-17 08:00"_s, u"2025-03-19 08:00"_s,
                           u"2025-03-21 08:00"_s, u"2025-03-24 08:00"_s};
        // A step covers the seven days from the start, here Wednesday the 5th. Its Monday is
        // therefore the 10th and its Friday the 7th, yet Monday is taken first, so the list is not
        // in time order. The next step gives the 17th, which fills the count. The numbers before
        // the weekdays are ignored, XX is skipped, and the Wednesday itself is not a meeting
        // because the rule does not name it.
        QTest::newRow("weekday order in a step")
            << rule(wednesday, u"FREQ=WEEKLY;BYDAY=1MO,-1FR,XX;COUNT=3"_s)
            << QStringList{u"2025-03-10 08:00"_s, u"2025-03-07 08:00"_s, u"2025-03-17 08:00"_s};
        // A date as UNTIL includes that whole day; taken as midnight, it would cut off the meeting
        // at 08:00 on the 17th.
        QTest::newRow("until as a date")
            << rule(monday, u"FREQ=WEEKLY;UNTIL=20250317"_s)
            << QStringList{u"2025-03-03 08:00"_s, u"2025-03-10 08:00"_s, u"2025-03-17 08:00"_s};
        // When the limit lies before the start, not even the event's own first meeting remains.
        QTest::newRow("until before start") << rule(monday, u"FREQ=DAILY;UNTIL=20250301T000000Z"_s) << QStringList();
        // A negative count gives no meetings; it is not treated as a missing count, which would
        // let the rule run on.
        QTest::newRow("negative count") << rule(monday, u"FREQ=DAILY;COUNT=-3"_s) << QStringList();
        // An exclusion at 00:00 removes the meeting at 08:00 on that day, so the clock times need
        // not agree.
        QTest::newRow("excluded at midnight")
            << rule(monday, u"FREQ=DAILY;COUNT=3"_s) + QStringList{u"EXDATE:20250304T000000"_s}
            << QStringList{u"2025-03-03 08:00"_s, u"2025-03-05 08:00"_s};
        // The clocks go forward between the two dates. Adding seven times 24 hours would put the
        // second meeting at 09:00.
        QTest::newRow("summer time keeps the hour")
            << rule(QStringList{u"SUMMARY:A"_s, u"DTSTART:20250324T080000"_s}, u"FREQ=WEEKLY;COUNT=2"_s)
            << QStringList{u"2025-03-24 08:00"_s, u"2025-03-31 08:00"_s};
        QTest::newRow("TZID of the device")
            << QStringList{u"SUMMARY:A"_s, u"DTSTART;TZID=Europe/Berlin:20250303T080000"_s}
            << QStringList{u"2025-03-03 08:00"_s};
        // The quotes around the zone name are removed. As an instant, 08:00 in New York is 14:00
        // in Berlin on this day; the class is kept at 08:00 instead.
        QTest::newRow("TZID elsewhere keeps the wall time")
            << QStringList{u"SUMMARY:A"_s, u"DTSTART;TZID=\"America/New_York\":20250303T080000"_s}
            << QStringList{u"2025-03-03 08:00"_s};
    }

    void recurrence()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, starts);
        QCOMPARE(tst_calendar_file_detail::starts(icsOccurrences(tst_calendar_file_detail::calendar({lines}))),
                 starts);
    }

    void recurrenceLimits_data()
    {
        QTest::addColumn<QString>("rrule");
        QTest::addColumn<int>("count");
        // Without COUNT or UNTIL a rule runs for 210 days, both ends included: 210 / 7 + 1 = 31
        // weekly meetings, and 211 daily ones in the next row.
        QTest::newRow("weekly without end") << u"FREQ=WEEKLY"_s << 31;
        QTest::newRow("daily without end") << u"FREQ=DAILY"_s << 211;
        // One event stops at 400 meetings, however large its COUNT.
        QTest::newRow("daily count 1000") << u"FREQ=DAILY;COUNT=1000"_s << 400;
        // The cap is checked between steps and a step is finished once begun: 57 weeks give 399
        // meetings, still below 400, so one more week brings 406.
        QTest::newRow("seven days count 1000") << u"FREQ=WEEKLY;BYDAY=SU,MO,TU,WE,TH,FR,SA;COUNT=1000"_s << 406;
        // Multiplied by seven days, this interval exceeds the range of a 64-bit integer. The first
        // meeting must remain and the step after it must end the rule, not wrap round to some
        // earlier date.
        QTest::newRow("huge interval") << u"FREQ=WEEKLY;INTERVAL=4611686018427387904"_s << 1;
        QTest::newRow("huge daily interval") << u"FREQ=DAILY;INTERVAL=4611686018427387904"_s << 1;
        // Parts that cannot be read count as absent: the interval is one day and there is no count
        // and no end, so the result equals that of "daily without end".
        QTest::newRow("unreadable parts") << u"FREQ=DAILY;INTERVAL=two;COUNT=x;UNTIL=later;;=;X"_s << 211;
    }

    void recurrenceLimits()
    {
        QFETCH(QString, rrule);
        QFETCH(int, count);
        namespace detail = tst_calendar_file_detail;
        // Shanghai has no clock changes, so no step falls an hour past the fixed-length limit.
        const QString text = detail::calendar(
            {{u"SUMMARY:A"_s, u"DTSTART;TZID=Asia/Shanghai:20250303T080000"_s, u"RRULE:"_s + rrule}});
        QCOMPARE(icsOccurrences(text).size(), count);
    }

    // A hostile list of weekdays: only the first 64 are read, so one step cannot run far past the cap.
    void longWeekdayList()
    {
        QStringList days;
        for (int i = 0; i < 100000; ++i)
            days.append(u"MO"_s);
        const QString text = tst_calendar_file_detail::calendar(
            {{u"SUMMARY:A"_s, u"DTSTART:20250303T080000"_s, u"RRULE:FREQ=WEEKLY;COUNT=100000;BYDAY="_s + days.join(u',')}});
        const qsizetype count = icsOccurrences(text).size();
        // At most 399 meetings can stand before the last step, and that step adds up to 64, hence
        // 463. Repeated weekdays each count: six steps give 384, and the seventh brings 448.
        // Exactly 400 would mean that the repeats were merged or the step cut short.
        QVERIFY2(count > 400 && count <= 463, QByteArray::number(count));
    }

    // A file is capped as a whole, not only each event: 250 events of a daily class for 400 meetings each stop at
    // the file's cap, and the classes still come out. The import reads it on a worker, so the window that asked
    // for it goes on drawing.
    void aWholeFileIsCappedAndReadOnAWorker()
    {
        // Seven weekdays and a count of 400 let each event reach its full 400 meetings, so 250 of
        // them ask for 100000.
        const QStringList daily{u"SUMMARY:Seminar"_s, u"DTSTART:20250303T081500Z"_s,
                                u"RRULE:FREQ=WEEKLY;COUNT=400;BYDAY=MO,TU,WE,TH,FR,SA,SU"_s};
        const QString text = tst_calendar_file_detail::calendar(QList<QStringList>(250, daily));
        QCOMPARE(icsOccurrences(text).size(), kMaxFileMeetings);

        auto importing = importSources({Source{text.toUtf8(), u"term.ics"_s, true, false}}, Kind::classes);
        // Must be asked before waitFor() below, which runs the event loop until the task is done.
        // A reader working on the calling thread would already have finished here.
        QVERIFY2(!importing.isReady(), "the calendar was read on the calling thread");
        const auto imported = QCoro::waitFor(importing);
        QVERIFY(imported.value);
        // The 250 events are alike, so their meetings fall together into one course for each
        // weekday.
        QCOMPARE(imported.value->courses.size(), 7);
    }

    void defaultZone()
    {
        namespace detail = tst_calendar_file_detail;
        // Monday 00:00 to 01:40 in UTC. Each zone tried here gives a different clock time, so the
        // result tells which one was used.
        const QStringList utcClass{u"SUMMARY:A"_s, u"DTSTART:20250303T000000Z"_s, u"DTEND:20250303T014000Z"_s,
                                   u"RRULE:FREQ=WEEKLY;COUNT=2"_s};
        // 00:00 UTC is 08:00 in Shanghai; the class comes out at 08:00 on the device, on the Shanghai weekday.
        const QString first = detail::calendar({}, {u"x-wr-timezone: Asia/Shanghai"_s});
        const QString second = detail::calendar({utcClass}, {u"X-WR-TIMEZONE:Europe/London"_s});
        // The first X-WR-TIMEZONE in the text counts for all of it, so the event of the second
        // calendar is read in Shanghai's zone although its own header names London.
        const QList<ICSOccurrence> joined = icsOccurrences(first + u'\n' + second);
        QCOMPARE(detail::starts(joined), QStringList({u"2025-03-03 08:00"_s, u"2025-03-10 08:00"_s}));
        QCOMPARE(detail::local(joined[0].end), u"2025-03-03 09:40"_s);

        // An unknown X-WR-TIMEZONE ends that search; the first DTSTART with a TZID decides then.
        const QString byStart = detail::calendar(
            {{u"SUMMARY:B"_s, u"DTSTART;TZID=\"Asia/Shanghai\";X=1:20250303T080000"_s}, utcClass},
            {u"X-WR-TIMEZONE:Nowhere/Else"_s, u"X-WR-TIMEZONE:Europe/London"_s});
        // Index 1 is the UTC class, since the event with the TZID comes first. Had the search gone
        // on to London after the unknown name, this start would be 00:00.
        QCOMPARE(detail::local(icsOccurrences(byStart).value(1).start), u"2025-03-03 08:00"_s);

        // Without a default zone a UTC start is read in the device's zone.
        QCOMPARE(detail::local(icsOccurrences(detail::calendar({utcClass})).value(0).start), u"2025-03-03 01:00"_s);
    }

    void courses()
    {
        namespace detail = tst_calendar_file_detail;
        const QStringList weekly{u"RRULE:FREQ=WEEKLY;COUNT=4"_s};
        const QString text = detail::calendar({
            detail::event(weekly + QStringList{u"LOCATION:A 101"_s}),
            // The same class in another room: one course after the duplicates are dropped.
            detail::event(weekly + QStringList{u"LOCATION:B 202"_s}),
            // Late on Friday past midnight: end minutes 1439, and termEnd is the Friday.
            {u"SUMMARY:Night lab"_s, u"DTSTART:20250328T233000"_s, u"DTEND:20250329T003000"_s},
            // Sunday, with one excluded week.
            {u"SUMMARY:Choir"_s, u"DTSTART:20250302T100000"_s, u"DTEND:20250302T090000"_s,
             u"RRULE:FREQ=WEEKLY;UNTIL=20250323"_s, u"EXDATE:20250316T100000"_s},
        });
        // Four events make three courses. The meetings run from Sunday 2 March to Friday 28 March,
        // and weeks are counted from Monday to Sunday, starting with the week of the first
        // meeting.
        const Result result = coursesFromICS(text);
        QVERIFY(!result.usedAI);
        QVERIFY(result.exams.isEmpty());
        QCOMPARE(result.courses.size(), 3);
        const TimetableCourse &calculus = result.courses[0];
        QCOMPARE(calculus.title, u"Calculus"_s);
        QCOMPARE(calculus.weekday, 1);
        // Times are minutes since midnight: 8 * 60 = 480, and 9 * 60 + 40 = 580 for the end.
        QCOMPARE(calculus.start, 480);
        QCOMPARE(calculus.end, 580);
        // Of the two events that differ only in their room, the one that comes first in the file
        // is kept.
        QCOMPARE(calculus.location, u"A 101"_s);
        // Week 1 holds the Sunday of the first meeting, so the Monday class begins in week 2.
        QCOMPARE(calculus.weeks, QList<qint64>({2, 3, 4, 5}));
        const TimetableCourse &lab = result.courses[1];
        QCOMPARE(lab.weekday, 5);
        QCOMPARE(lab.start, 1410);
        // 23:59, because a course cannot reach into the next day; the meeting itself ends at 00:30
        // on Saturday.
        QCOMPARE(lab.end, 1439);
        QCOMPARE(lab.weeks, QList<qint64>{5});
        const TimetableCourse &choir = result.courses[2];
        QCOMPARE(choir.weekday, 7);
        // DTEND before DTSTART: an hour from the start.
        QCOMPARE(choir.end, 660);
        // Sundays close their week: 2, 9 and 23 March fall in weeks 1, 2 and 4, and the excluded
        // 16th would have been week 3.
        QCOMPARE(choir.weeks, QList<qint64>({1, 2, 4}));
        // The term starts on the day of the first meeting, at midnight, and not on the Monday that
        // opens week 1.
        QCOMPARE(result.termStart, detail::at(u"2025-03-02 00:00"_s));
        QCOMPARE(result.termEnd, detail::at(u"2025-03-28 00:00"_s));

        // A calendar without events gives an empty result with no term dates, not an error;
        // turning that into one is left to the import.
        QCOMPARE(coursesFromICS(detail::calendar({})), Result());
    }

    void everyWeekHasNoWeekList()
    {
        namespace detail = tst_calendar_file_detail;
        const Result all = coursesFromICS(detail::calendar({detail::event({u"RRULE:FREQ=WEEKLY;COUNT=5"_s})}));
        QCOMPARE(all.courses.size(), 1);
        // A class that meets in every week of the term carries no list at all, which is different
        // from a list of 1 to 5.
        QVERIFY(!all.courses[0].weeks);
        const Result missing = coursesFromICS(
            detail::calendar({detail::event({u"RRULE:FREQ=WEEKLY;COUNT=5"_s, u"EXDATE:20250317T080000"_s})}));
        // 17 March is the Monday of week 3, and that gap is what makes the list necessary.
        QCOMPARE(missing.courses.value(0).weeks, QList<qint64>({1, 2, 4, 5}));
        // A cancelled meeting leaves its week out as an excluded date does: no class that day.
        const Result cancelled = coursesFromICS(detail::calendar(
            {detail::event({u"UID:calc"_s, u"RRULE:FREQ=WEEKLY;COUNT=5"_s}),
             {u"UID:calc"_s, u"RECURRENCE-ID:20250317T080000"_s, u"SUMMARY:Calculus"_s, u"DTSTART:20250317T080000"_s,
              u"DTEND:20250317T094000"_s, u"STATUS:CANCELLED"_s}}));
        // The cancelling event has a title and times of its own, so the count shows that it does
        // not become a second course.
        QCOMPARE(cancelled.courses.size(), 1);
        QCOMPARE(cancelled.courses.value(0).weeks, QList<qint64>({1, 2, 4, 5}));
    }

    void exams()
    {
        namespace detail = tst_calendar_file_detail;
        const QString text = detail::calendar({
            {u"SUMMARY:Physics"_s, u"DTSTART:20250610T140000"_s, u"DTEND:20250610T130000"_s},
            {u"SUMMARY:Algebra"_s, u"DTSTART:20250605T090000"_s, u"LOCATION:Hall\\, 2"_s},
        });
        // The exams come out by day: Algebra on 5 June precedes Physics on 10 June although it
        // stands after it in the file.
        const QList<ExamItem> items = examsFromICS(text);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].title, u"Algebra"_s);
        QCOMPARE(items[0].location, u"Hall, 2"_s);
        QCOMPARE(items[0].day, detail::at(u"2025-06-05 00:00"_s));
        QCOMPARE(items[0].start, 540);
        // With no DTEND the exam gets the reader's default hour, 540 + 60.
        QCOMPARE(items[0].end, 600);
        QCOMPARE(items[1].title, u"Physics"_s);
        QCOMPARE(items[1].start, 840);
        // An end before the start leaves the exam without an end. coursesFromICS() treats the same
        // case differently and sets the end an hour after the start.
        QVERIFY(!items[1].end);
    }

    void importCalendarSources()
    {
        namespace detail = tst_calendar_file_detail;
        // In Latin-1 the ü is a single byte that cannot stand there in UTF-8, so decoding as UTF-8
        // fails and the fallback is put to the test.
        const QByteArray exam = detail::calendar({{u"SUMMARY:Prüfung"_s, u"DTSTART:20250605T090000"_s}}).toLatin1();
        const auto exams = QCoro::waitFor(importSources({Source{exam, u"exams.ics"_s, true, false}}, Kind::exams));
        QVERIFY(exams.value);
        QVERIFY(exams.value->courses.isEmpty());
        QVERIFY(!exams.value->usedAI);
        QVERIFY(!exams.value->termStart);
        QCOMPARE(exams.value->exams.size(), 1);
        // Not UTF-8: read as Latin-1.
        QCOMPARE(exams.value->exams[0].title, u"Prüfung"_s);

        const QByteArray classes = detail::calendar({detail::event()}).toUtf8();
        // Only the bytes and the name are given here, and the source is still read as a calendar,
        // without a recogniser or a model.
        const auto read = QCoro::waitFor(importSources({Source{classes, u"a.ics"_s}}, Kind::classes));
        QVERIFY(read.value);
        QCOMPARE(read.value->courses.size(), 1);

        const auto nothing = QCoro::waitFor(
            importSources({Source{"BEGIN:VCALENDAR\nEND:VCALENDAR\n", u"a.ics"_s}}, Kind::finals));
        QVERIFY(!nothing.value);
        // A readable calendar without events is reported as nothingFound, while a source with no
        // bytes, below, is unreadable. std::get throws if the error holds another type, so the
        // kind of error is checked as well.
        QCOMPARE(std::get<ImportError>(nothing.value.error()), ImportError::nothingFound);
        const auto empty = QCoro::waitFor(importSources({Source{{}, u"a.ics"_s, true}}, Kind::classes));
        QVERIFY(!empty.value);
        QCOMPARE(std::get<ImportError>(empty.value.error()), ImportError::unreadable);
    }

    // Calendar files among other sources are not read; only the photo is recognised, and the label names all.
    void mixedSourcesRecogniseOnlyImages()
    {
        namespace detail = tst_calendar_file_detail;
        const QByteArray ics = detail::calendar({detail::event()}).toUtf8();
        const QByteArray photo = detail::png(test::textImage(QSize(800, 600), {{u"Physics Mon 8:00"_s, {40, 80}}}));
        // Answers each image alike and never looks at the pixels, so the outcome does not depend
        // on fonts or on the picture drawn above.
        const auto recognizer = std::make_shared<test::ScriptedRecognizer>(QStringList{u"en-US"_s}, [](int) {
            return std::expected<QList<TextObservation>, TextRecognitionError>(
                QList<TextObservation>{{QRectF(0.1, 0.1, 0.5, 0.05), u"Physics Mon 8:00-9:40"_s}});
        });
        // Shared with the import, so the prompts can still be read here once it has finished.
        const auto model = std::make_shared<detail::OneClassModel>();
        const auto result = QCoro::waitFor(importSources(
            {Source{ics, u"a.ics"_s}, Source{photo, u"week.png"_s}, Source{ics, u"b.ics"_s, true}}, Kind::classes,
            Recognition{recognizer, {u"en-US"_s}}, model));
        QVERIFY(result.value);
        QCOMPARE(recognizer->sizes().size(), 1);
        QCOMPARE(model->prompts.size(), 1);
        // The line end belongs to the expected text: it shows that the label stops after the third
        // name. The names keep the order of the sources, calendar files included.
        QVERIFY2(model->prompts[0].contains(u"File: a.ics, week.png, b.ics\n"_s), qPrintable(model->prompts[0]));
        // Physics is the model's answer; had one of the calendar files been read, Calculus would
        // be here.
        QCOMPARE(result.value->courses.value(0).title, u"Physics"_s);
    }

    // The reader follows the process's zone: a device in Shanghai keeps a Berlin class at its wall-clock time.
    void shanghaiDevice()
    {
        namespace detail = tst_calendar_file_detail;
        // The override made by init() has to end before the next begins, so that the two do not
        // overlap; cleanup() later removes the new one in the usual way.
        m_zone.reset();
        m_zone.emplace(u"Asia/Shanghai"_s);
        const QString text = detail::calendar(
            {{u"SUMMARY:A"_s, u"DTSTART;TZID=Europe/Berlin:20250330T080000"_s, u"RRULE:FREQ=DAILY;COUNT=2"_s}});
        const QList<ICSOccurrence> meetings = icsOccurrences(text);
        QCOMPARE(meetings.size(), 2);
        // The zone must be passed, as local() would otherwise write Berlin time. The instant of
        // 08:00 in Berlin on this day is 14:00 in Shanghai, so 08:00 proves that the clock time
        // was kept and not the instant.
        QCOMPARE(detail::local(meetings[0].start, u"Asia/Shanghai"_s), u"2025-03-30 08:00"_s);
        QCOMPARE(detail::local(meetings[1].start, u"Asia/Shanghai"_s), u"2025-03-31 08:00"_s);
        const Result result = coursesFromICS(text);
        // Midnight is taken in the device's zone; Berlin's midnight of the same date would be a
        // different instant.
        QCOMPARE(result.termStart, detail::at(u"2025-03-30 00:00"_s, u"Asia/Shanghai"_s));
    }

private:
    // Holds the override from init() to cleanup() and is empty between tests. Being optional, it
    // lets a test end one zone and begin another midway, as shanghaiDevice() does.
    std::optional<test::TimeZoneOverride> m_zone;
};

PELKO_TEST(CalendarFileTest)

#include "tst_calendar_file.moc"
