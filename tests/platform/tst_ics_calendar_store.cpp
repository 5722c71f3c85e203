/*
 * Checks that calendars survive the trip through iCalendar text and files: first the escaping,
 * folding and parsing functions on strings, then moments around the clock changes, then a store
 * working on a temporary folder. The store tests save through one IcsCalendarStore, commit, and
 * then look at the raw file or open a second store on the same folder, so what they compare has
 * come from disk. Local times are built in Europe/Berlin by the helpers, and tests whose results
 * depend on the local zone also override it before creating the store.
 */
#include "core/date.h"
#include "platform/ics_calendar_file.h"
#include "platform/ics_calendar_store.h"
#include "support/hang_limit.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace pelko::tst_ics_calendar_store_detail {

// The zone is named outright, so the moment does not depend on the machine's own zone: 08:00 on 23
// March 2026 is 07:00 UTC, and 08:00 on 30 March, after the spring change, is 06:00 UTC.
QDateTime berlinTime(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(QByteArrayLiteral("Europe/Berlin")));
}

Date berlin(int year, int month, int day, int hour, int minute)
{
    return Date::fromDateTime(berlinTime(year, month, day, hour, minute));
}

// A file that cannot be opened reads as an empty array, so the checks for contained text fail on
// it rather than pass.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Must return void, because QVERIFY leaves the function with a bare return. A failure marks the
// running test as failed but returns only from this helper. The file is closed, and so flushed,
// when it goes out of scope, so the bytes are written by the time the caller goes on.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// The identifier is empty going in. Callers take it from the returned copy to find the file and to
// query events, so the copy has to be made after the save.
CalendarInfo newCalendar(IcsCalendarStore &store, const QString &title)
{
    CalendarInfo calendar{{}, title, {0.2, 0.48, 0.96}, u"local"_s, true};
    store.saveCalendar(calendar);
    return calendar;
}

// Minutes become seconds here: 100 minutes from 08:00 is 6000 seconds and ends at 09:40. The event
// has no identifier, rule or alarms yet; tests add what they need before saving.
CalendarEvent timed(const QString &calendarID, const QString &title, Date start, double minutes)
{
    CalendarEvent event;
    event.calendarID = calendarID;
    event.title = title;
    event.start = start;
    event.end = start.addingTimeInterval(minutes * 60);
    return event;
}

// The local hour and minute of each occurrence in the window, "HH:mm".
QStringList localTimes(const QList<CalendarEvent> &events)
{
    // Each entry starts with the month and day, as in "03-23 08:00", so one comparison shows both
    // which weeks occur and whether the local hour moved. Every event passed in must have a start,
    // as it is dereferenced unchecked.
    QStringList times;
    for (const CalendarEvent &event : events)
        times << event.start->toDateTime().toTimeZone(QTimeZone("Europe/Berlin")).toString(u"MM-dd HH:mm"_s);
    return times;
}

} // namespace pelko::tst_ics_calendar_store_detail

// Works on strings and byte arrays alone, with no store, folder or zone override.
class IcsCalendarTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void escapedTextReadsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << u"Maths"_s << u"Maths"_s;
        // Without the C++ quoting, a,b;c\d becomes a\,b\;c\\d: the backslash itself is doubled, or
        // reading back could not tell it from the start of an escape.
        QTest::newRow("separators") << u"a,b;c\\d"_s << u"a\\,b\\;c\\\\d"_s;
        // A carriage return has an escape of its own and is not merged into the line break, so
        // "two\r\nthree" comes back with both characters.
        QTest::newRow("line breaks") << u"one\ntwo\r\nthree"_s << u"one\\ntwo\\r\\nthree"_s;
        QTest::newRow("colon and quotes stay") << u"From recording: \"Essay\""_s << u"From recording: \"Essay\""_s;
    }
    void escapedTextReadsBack()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        // Both directions are compared with the written-out form, because a round trip alone would
        // also pass if the two functions shared the same mistake.
        QCOMPARE(icsEscapedText(text), escaped);
        QCOMPARE(icsUnescapedText(escaped), text);
    }

    // Long lines fold before 75 octets without cutting a character, and unfold to the same text.
    void foldingKeepsCharactersWhole_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("ascii") << u"DESCRIPTION:"_s + QString(300, u'x');
        // Each character takes three octets. After the 8 of "SUMMARY:", 22 characters reach octet
        // 74, so a cut made blindly at 75 would fall inside the next one.
        QTest::newRow("three-byte characters") << u"SUMMARY:"_s + QString(100, QChar(0x8BFE));
        // Four octets and two UTF-16 units each. The extra "a" shifts the characters: 9 octets and
        // 16 characters make 73, so octet 75 again lies inside a character.
        QTest::newRow("four-byte characters") << u"SUMMARY:a"_s + QString::fromUcs4(U"\U0001F4DA").repeated(60);
        // 2 + 73 octets: the longest line that must stay in one piece.
        QTest::newRow("exactly 75 octets") << u"X:"_s + QString(73, u'y');
    }
    void foldingKeepsCharactersWhole()
    {
        QFETCH(QString, line);
        const QByteArray folded = icsFoldedLine(line);
        QVERIFY(folded.endsWith("\r\n"));
        // The final line end is taken off first, so that split does not yield an empty last part.
        // Parts before a fold still end in '\r', which is dropped before counting; the white space
        // that opens a continuation line does count.
        for (const QByteArray &part : folded.chopped(2).split('\n')) {
            const QByteArray bytes = part.endsWith('\r') ? part.chopped(1) : part;
            QVERIFY2(bytes.size() <= 75, bytes.constData());
            // Half a character decodes to a replacement character, which encodes to other bytes,
            // so this comparison fails if a fold cut one.
            QVERIFY(QString::fromUtf8(bytes).toUtf8() == bytes);
        }
        QCOMPARE(icsUnfoldedLines(folded), QStringList{line});
        // Folding happens exactly when it is needed: a line of 75 octets or fewer has no inner
        // line break, a longer one has at least one.
        QCOMPARE(line.toUtf8().size() <= 75, !folded.chopped(2).contains('\n'));
    }

    // What a calendar program adds stays; a broken line is passed over; a changed occurrence is carried along.
    void foreignContentIsKept()
    {
        const QByteArray text =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Pelko\r\nX-WR-TIMEZONE:Europe/Berlin\r\n"
            "BEGIN:VEVENT\r\nUID:user-1\r\nDTSTART;VALUE=DATE:20260310\r\nSUMMARY:Dentist\r\n"
            "X-APPLE-TRAVEL-TIME:PT15M\r\nthis line is broken\r\nCATEGORIES:Health\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:series\r\nRECURRENCE-ID:20260310T080000Z\r\nDTSTART:20260310T090000Z\r\n"
            "END:VEVENT\r\nBEGIN:VTODO\r\nUID:todo\r\nSUMMARY:Buy paper\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
        const std::optional<InMemoryCalendarStore::CalendarData> read = readIcsCalendar(text, u"C"_s);
        QVERIFY(read);
        QCOMPARE(read->info.title, u"Pelko"_s);
        // Only the dentist event becomes an item. The VEVENT with a RECURRENCE-ID and the VTODO
        // are carried as foreign components, the two counted after the second reading.
        QCOMPARE(read->items.size(), 1);
        QCOMPARE(read->items[0].event.title, std::optional(u"Dentist"_s));
        QVERIFY(read->items[0].event.url.isEmpty());
        const QByteArray written = writeIcsCalendar(*read, Date::fromUnixSeconds(1.7e9));
        for (const char *kept : {"X-WR-TIMEZONE:Europe/Berlin", "X-APPLE-TRAVEL-TIME:PT15M", "CATEGORIES:Health",
                                 "RECURRENCE-ID:20260310T080000Z", "BEGIN:VTODO", "SUMMARY:Buy paper"})
            QVERIFY2(written.contains(kept), kept);
        QVERIFY(!written.contains("this line is broken"));
        // Reading the written text again shows that the carried parts are neither lost nor
        // doubled, nor turned into items, by a round trip.
        const std::optional<InMemoryCalendarStore::CalendarData> again = readIcsCalendar(written, u"C"_s);
        QVERIFY(again);
        QCOMPARE(again->items.size(), 1);
        QCOMPARE(again->foreignComponents.size(), 2);
    }

    // Components end at their own END, at an END of one they sit in (which ends each one between), or at the end
    // of the file; an END that names no open component is passed over. A nested component is carried as written.
    void nestedComponentsEndAsWritten()
    {
        // The odd cases in order: a lower-case end that closes the VTODO over its open VALARM, an
        // END:VFOO that matches nothing, an event whose END closes two nested components, and a
        // VJOURNAL with a VALARM still open where the text stops.
        const QByteArray text = "BEGIN:VCALENDAR\r\nX-A:1\r\n"
                                "BEGIN:VTODO\r\nUID:t\r\nBEGIN:VALARM\r\nTRIGGER:-PT5M\r\nend:vtodo\r\nEND:VFOO\r\n"
                                "BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20260310T090000Z\r\nBEGIN:VALARM\r\nTRIGGER:-PT15M\r\n"
                                "END:VALARM\r\nBEGIN:X-CHILD\r\nbegin:x-grand\r\nX-P:1\r\nEND:X-OTHER\r\nEND:VEVENT\r\n"
                                "BEGIN:VJOURNAL\r\nSUMMARY:open to the end\r\nBEGIN:VALARM\r\n";
        const std::optional<InMemoryCalendarStore::CalendarData> read = readIcsCalendar(text, u"C"_s);
        QVERIFY(read);
        QCOMPARE(read->foreignProperties, QStringList{u"X-A:1"_s});
        // Each component is one string with its lines joined by '\n'. Missing ENDs are added from
        // the inside out, so END:VALARM comes before the "end:vtodo" that forced it, which keeps
        // its own spelling. The stray END:VFOO is gone.
        QCOMPARE(read->foreignComponents,
                 QStringList({u"BEGIN:VTODO\nUID:t\nBEGIN:VALARM\nTRIGGER:-PT5M\nEND:VALARM\nend:vtodo"_s,
                              u"BEGIN:VJOURNAL\nSUMMARY:open to the end\nBEGIN:VALARM\nEND:VALARM\nEND:VJOURNAL"_s}));
        QCOMPARE(read->items.size(), 1);
        // The event's own VALARM is understood, 15 minutes before being -900 seconds, and is
        // therefore not repeated among the foreign lines below.
        QCOMPARE(read->items[0].event.alarms, QList<double>{-900});
        // END:X-OTHER is dropped and END:VEVENT closes both open components. The added END:X-GRAND
        // is in upper case although the component was opened as "x-grand".
        QCOMPARE(read->items[0].foreignLines,
                 QStringList{u"BEGIN:X-CHILD\nbegin:x-grand\nX-P:1\nEND:X-GRAND\nEND:X-CHILD"_s});
    }
};

// Sends single events through writeIcsCalendar and readIcsCalendar directly, with moments given in
// UTC so that the expected value is never ambiguous.
class IcsCalendarTimesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every moment reads back as written, also the hour the autumn change shows twice.
    void timesReadBack_data()
    {
        QTest::addColumn<QDateTime>("utc");
        QTest::newRow("summer") << QDateTime(QDate(2026, 7, 1), QTime(6, 0), QTimeZone::utc());
        // Clocks in Berlin go back at 01:00 UTC on this day, so 00:30 UTC is 02:30 at +02:00 and
        // 01:30 UTC, in the next row, is 02:30 at +01:00.
        QTest::newRow("02:30, first showing") << QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc());
        QTest::newRow("02:30, second showing") << QDateTime(QDate(2026, 10, 25), QTime(1, 30), QTimeZone::utc());
        // 01:00 UTC is the instant the clock jumps from 02:00 to 03:00, so the event starts at
        // 03:00 local, right after the hour that does not exist.
        QTest::newRow("just after the spring change") << QDateTime(QDate(2026, 3, 29), QTime(1, 0), QTimeZone::utc());
    }
    void timesReadBack()
    {
        QFETCH(QDateTime, utc);
        test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        InMemoryCalendarStore::CalendarData calendar;
        calendar.info.title = u"Pelko"_s;
        InMemoryCalendarStore::Item item;
        item.timeZone = u"Europe/Berlin"_s;
        item.event.identifier = u"E"_s;
        item.event.start = Date::fromDateTime(utc);
        // In the row for the first showing, the end is the second showing: start and end both read
        // 02:30 locally. Mixing up the two would make the hour-long event last no time.
        item.event.end = Date::fromDateTime(utc.addSecs(3600));
        calendar.items << item;
        const std::optional<InMemoryCalendarStore::CalendarData> read =
            readIcsCalendar(writeIcsCalendar(calendar, Date::fromDateTime(utc)), u"C"_s);
        QVERIFY(read && read->items.size() == 1);
        QCOMPARE(read->items[0].event.start, item.event.start);
        QCOMPARE(read->items[0].event.end, item.event.end);
    }
};

// Tests the store against real files. In each test the temporary folder is declared before the
// stores and so outlives them, and the folder the store is given is a subfolder of it.
class IcsCalendarStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Everything written comes back from the file in a new store: days, zone times, rule, alarms, link, texts.
    void committedEventsReadBack()
    {
        namespace d = tst_ics_calendar_store_detail;
        test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        QTemporaryDir dir;
        IcsCalendarStore store(dir.filePath(u"Calendars"_s));
        QVERIFY(!store.deliversAlarms());
        QVERIFY(store.hasFullEventAccess());
        QVERIFY(!store.hasFullReminderAccess());
        const CalendarInfo calendar = d::newCalendar(store, u"Pelko Timetable"_s);
        // The file is there before any commit(): saving a calendar writes it at once, unlike
        // events, which wait for commit().
        QVERIFY(QFile::exists(store.filePath(calendar.identifier)));

        CalendarEvent day;
        day.calendarID = calendar.identifier;
        day.title = u"Essay, part 2; final"_s;
        day.allDay = true;
        day.start = d::berlin(2026, 3, 14, 0, 0);
        // An all-day event of a single day has its end equal to its start, at local midnight, and
        // must read back that way.
        day.end = day.start;
        day.notes = u"Bring notes\n\nFrom recording: Week 3"_s;
        // -54000 seconds is 15 hours before midnight, 09:00 on the day before; the file shows it
        // as TRIGGER:-PT15H.
        day.alarms = {-54000};
        day.url = QUrl(u"pelko://event?id=A%7CEssay"_s);
        CalendarEvent series = d::timed(calendar.identifier, u"Maths"_s, d::berlin(2026, 3, 23, 8, 0), 100);
        series.location = u"Room 1"_s;
        series.alarms = {-900};
        // The rule runs until the end of the third lesson, 08:00 plus 100 minutes on 6 April.
        // Berlin is then two hours ahead of UTC, hence UNTIL with 07:40 in the file.
        series.recurrence = WeeklyRecurrence{1, d::berlin(2026, 4, 6, 9, 40)};
        QVERIFY(store.saveEvent(day, CalendarSpan::thisEvent));
        QVERIFY(store.saveEvent(series, CalendarSpan::futureEvents));
        QVERIFY(store.commit());

        const QByteArray file = d::readAll(store.filePath(calendar.identifier));
        QVERIFY(file.contains("DTSTART;TZID=Europe/Berlin:20260323T080000"));
        QVERIFY(file.contains("RRULE:FREQ=WEEKLY;INTERVAL=1;UNTIL=20260406T074000Z"));
        QVERIFY(file.contains("BEGIN:VTIMEZONE"));
        QVERIFY(file.contains("TZOFFSETTO:+0200"));
        QVERIFY(file.contains("DTSTART;VALUE=DATE:20260314"));
        QVERIFY(file.contains("TRIGGER:-PT15H"));

        // A second store on the same folder has none of the first one's memory, so everything
        // compared from here on was parsed from the file.
        IcsCalendarStore reread(dir.filePath(u"Calendars"_s));
        QCOMPARE(reread.calendars().size(), 1);
        QCOMPARE(reread.calendars()[0].title, u"Pelko Timetable"_s);
        // The file keeps eight bits a channel.
        const CalendarColor color = reread.calendars()[0].color;
        // 0.48 of 255 is 122.4 and is kept as 122, so the channels are compared after rounding;
        // the fractions themselves would differ.
        QCOMPARE(qRound(color.green * 255), qRound(calendar.color.green * 255));
        QCOMPARE(qRound(color.blue * 255), qRound(calendar.color.blue * 255));
        const QList<CalendarEvent> events =
            reread.events(d::berlin(2026, 3, 1, 0, 0), d::berlin(2026, 5, 1, 0, 0), {calendar.identifier});
        // The all-day event on 14 March comes first, followed by three lessons on 23 March, 30
        // March and 6 April.
        QCOMPARE(events.size(), 4);
        const CalendarEvent &readDay = events[0];
        QCOMPARE(readDay.identifier, day.identifier);
        QCOMPARE(readDay.title, day.title);
        QVERIFY(readDay.allDay);
        QCOMPARE(readDay.start, day.start);
        QCOMPARE(readDay.end, day.end);
        QCOMPARE(readDay.notes, day.notes);
        QCOMPARE(readDay.alarms, day.alarms);
        QCOMPARE(readDay.url, day.url);
        // A weekly class keeps 08:00 local on both sides of the spring change (29 March).
        QCOMPARE(d::localTimes(events.mid(1)), (QStringList{u"03-23 08:00"_s, u"03-30 08:00"_s, u"04-06 08:00"_s}));
        for (const CalendarEvent &occurrence : events.mid(1)) {
            QCOMPARE(occurrence.identifier, series.identifier);
            QCOMPARE(occurrence.location, series.location);
            QCOMPARE(occurrence.alarms, series.alarms);
            QCOMPARE(occurrence.recurrence, series.recurrence);
            QCOMPARE(occurrence.end->timeIntervalSince(*occurrence.start), 6000.0);
        }
    }

    // Removing one occurrence skips it; removing from an occurrence on ends the series before it; reset drops
    // what was not committed.
    void spansAndReset()
    {
        namespace d = tst_ics_calendar_store_detail;
        test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        QTemporaryDir dir;
        IcsCalendarStore store(dir.filePath(u"Calendars"_s));
        const CalendarInfo calendar = d::newCalendar(store, u"Pelko"_s);
        CalendarEvent series = d::timed(calendar.identifier, u"Maths"_s, d::berlin(2026, 3, 2, 8, 0), 90);
        // Every second week with no end, so the window passed to events() is what limits the
        // number of occurrences.
        series.recurrence = WeeklyRecurrence{2, std::nullopt};
        QVERIFY(store.saveEvent(series, CalendarSpan::futureEvents));
        QVERIFY(store.commit());
        const Date from = d::berlin(2026, 3, 1, 0, 0);
        const Date to = d::berlin(2026, 4, 30, 0, 0);
        QList<CalendarEvent> events = store.events(from, to, {calendar.identifier});
        QCOMPARE(d::localTimes(events), (QStringList{u"03-02 08:00"_s, u"03-16 08:00"_s, u"03-30 08:00"_s,
                                                     u"04-13 08:00"_s, u"04-27 08:00"_s}));

        // Index 1 is 16 March and index 3 is 13 April. Nothing is committed before reset(), so all
        // five occurrences must be back.
        QVERIFY(store.removeEvent(events[1], CalendarSpan::thisEvent));
        QVERIFY(store.removeEvent(events[3], CalendarSpan::futureEvents));
        store.reset();
        QCOMPARE(store.events(from, to, {calendar.identifier}).size(), 5);

        // The occurrences fetched before the reset still serve to name what to remove, so the list
        // is not fetched again.
        QVERIFY(store.removeEvent(events[1], CalendarSpan::thisEvent));
        QVERIFY(store.removeEvent(events[3], CalendarSpan::futureEvents));
        QVERIFY(store.commit());
        IcsCalendarStore reread(dir.filePath(u"Calendars"_s));
        // 16 March is skipped, and 13 April and the 27 April after it are cut off, which leaves
        // the first and third occurrences.
        QCOMPARE(d::localTimes(reread.events(from, to, {calendar.identifier})),
                 (QStringList{u"03-02 08:00"_s, u"03-30 08:00"_s}));
        // Removing from the first occurrence on leaves nothing before it, so the whole series
        // goes.
        QVERIFY(reread.removeEvent(reread.events(from, to, {calendar.identifier})[0], CalendarSpan::futureEvents));
        QVERIFY(reread.commit());
        QVERIFY(reread.events(from, to, {calendar.identifier}).isEmpty());
    }

    // The user edits the file: the store reads it again, reports it once the watcher sees it, and keeps the
    // user's own events when it writes.
    void outsideEditsAreRead()
    {
        namespace d = tst_ics_calendar_store_detail;
        test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        QTemporaryDir dir;
        IcsCalendarStore store(dir.filePath(u"Calendars"_s));
        const CalendarInfo calendar = d::newCalendar(store, u"Pelko"_s);
        CalendarEvent ours = d::timed(calendar.identifier, u"Maths"_s, d::berlin(2026, 3, 2, 8, 0), 90);
        QVERIFY(store.saveEvent(ours, CalendarSpan::thisEvent));
        // The spy starts after the calendar and event are saved, so the single signal counted
        // below belongs to commit().
        QSignalSpy changed(&store, &CalendarStore::changed);
        QVERIFY(store.commit());
        QCOMPARE(changed.size(), 1);

        const QString path = store.filePath(calendar.identifier);
        QByteArray text = d::readAll(path);
        text.replace("SUMMARY:Maths", "SUMMARY:Maths (moved)");
        text.replace("END:VCALENDAR", "BEGIN:VEVENT\r\nUID:mine\r\nDTSTART:20260303T100000Z\r\nSUMMARY:Lunch\r\n"
                                      "END:VEVENT\r\nEND:VCALENDAR");
        d::writeAll(path, text);
        // wait() runs an event loop, which the file watcher needs to deliver its notice, and gives
        // up at the hang limit.
        QVERIFY(changed.wait(test::kHangLimitMs));
        const Date from = d::berlin(2026, 3, 1, 0, 0);
        const Date to = d::berlin(2026, 3, 8, 0, 0);
        QList<CalendarEvent> events = store.events(from, to, {calendar.identifier});
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].title, std::optional(u"Maths (moved)"_s));

        // A change of ours keeps the user's event in the file.
        events[0].title = u"Maths"_s;
        QVERIFY(store.saveEvent(events[0], CalendarSpan::thisEvent));
        QVERIFY(store.commit());
        QVERIFY(d::readAll(path).contains("SUMMARY:Lunch"));

        // A removed event is gone at the next read, without waiting for the watcher.
        text = d::readAll(path);
        const qsizetype begin = text.indexOf("BEGIN:VEVENT\r\nUID:mine");
        // 12 is the length of "END:VEVENT\r\n", so the closing line goes too. remove() takes a
        // length, hence the subtraction of begin. The search relies on UID directly following
        // BEGIN:VEVENT in the written file.
        text.remove(begin, text.indexOf("END:VEVENT\r\n", begin) + 12 - begin);
        d::writeAll(path, text);
        // No event loop runs between the write and this call, so no watcher notice can have
        // arrived: events() itself has to notice the changed file.
        QCOMPARE(store.events(from, to, {calendar.identifier}).size(), 1);
    }

    // A file nested thousands of components deep (a damaged or hostile file) is read, once and in full, like any other:
    // its events are there and the nesting is carried along as written.
    void deeplyNestedFileIsRead()
    {
        namespace d = tst_ics_calendar_store_detail;
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Calendars"_s);
        QDir().mkpath(folder);
        // The 50000 components are opened inside one another and never closed, so END:VCALENDAR
        // has to end them all. The event "top" is closed before they begin and stays an ordinary
        // event.
        d::writeAll(folder + u"/DEEP.ics"_s,
                    "BEGIN:VCALENDAR\r\nX-WR-CALNAME:Deep\r\nBEGIN:VEVENT\r\nUID:top\r\nDTSTART:20260310T090000Z\r\n"
                    "END:VEVENT\r\n"
                        + QByteArray("BEGIN:VEVENT\r\nUID:x\r\n").repeated(50000) + "END:VCALENDAR\r\n");
        IcsCalendarStore store(folder);
        QCOMPARE(store.calendars().size(), 1);
        QCOMPARE(store.calendars()[0].title, u"Deep"_s);
        // Still under its own name, so the file was not put aside as unreadable.
        QVERIFY(QFile::exists(folder + u"/DEEP.ics"_s));
        // The window runs from early February to late May 2026, around the event on 10 March. The
        // calendar's identifier is the file name without its ending.
        const QList<CalendarEvent> events =
            store.events(Date::fromUnixSeconds(1.77e9), Date::fromUnixSeconds(1.78e9), {u"DEEP"_s});
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].identifier, u"top"_s);
    }

    // A file that is no calendar at all is kept aside under a new name and its calendar is gone.
    void unreadableFileIsKeptAside()
    {
        namespace d = tst_ics_calendar_store_detail;
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Calendars"_s);
        QDir().mkpath(folder);
        d::writeAll(folder + u"/ABC.ics"_s, "\x89PNG garbage\r\nnot a calendar");
        // The first name for a kept file is already taken, so the store must move on to
        // ".unreadable.2" and leave the earlier copy untouched.
        d::writeAll(folder + u"/ABC.ics.unreadable"_s, "an earlier one");
        IcsCalendarStore store(folder);
        QVERIFY(store.calendars().isEmpty());
        QVERIFY(!QFile::exists(folder + u"/ABC.ics"_s));
        QCOMPARE(d::readAll(folder + u"/ABC.ics.unreadable"_s), QByteArray("an earlier one"));
        QCOMPARE(d::readAll(folder + u"/ABC.ics.unreadable.2"_s), QByteArray("\x89PNG garbage\r\nnot a calendar"));
        // The store stays usable after putting a file aside, and a new calendar does not take over
        // the identifier of the lost one.
        const CalendarInfo fresh = d::newCalendar(store, u"Pelko"_s);
        QCOMPARE(store.calendars().size(), 1);
        QVERIFY(fresh.identifier != u"ABC"_s);
    }
};

// The moc file is included after the classes because its generated code needs their full
// definitions.
PELKO_TEST(IcsCalendarTextTest)
PELKO_TEST(IcsCalendarTimesTest)
PELKO_TEST(IcsCalendarStoreTest)

#include "tst_ics_calendar_store.moc"
