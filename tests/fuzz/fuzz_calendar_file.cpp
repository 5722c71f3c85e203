// The calendar store's reader of its .ics files, which a calendar program or a sync may have written.
#include "fuzz/fuzz_driver.h"
#include "platform/ics_calendar_file.h"

using namespace Qt::StringLiterals;

// Registers samples, format words and fixed cases for pelko::readIcsCalendar and reduces each
// outcome to a short text, so that kept files and the two inputs built in code can be compared by
// item count.
PELKO_FUZZ_READER(calendar_file)
{
    pelko::fuzz::FuzzReader reader;
    // The second sample differs on purpose-relevant points: bare line feeds, all-day dates, a
    // quoted parameter holding a colon, and a folded line.
    reader.seeds = {
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Pelko//Pelko Calendar//EN\r\nX-WR-CALNAME:Lectures\\, spring\r\n"
        "X-APPLE-CALENDAR-COLOR:#3A7BD5\r\nBEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\n"
        "DTSTART:19701025T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
        "BEGIN:VEVENT\r\nUID:1@x\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:Linear Algebra\\, Lecture\r\n"
        "LOCATION:Room 101\r\nDTSTART;TZID=Europe/Berlin:20250303T080000\r\nDTEND;TZID=Europe/Berlin:20250303T094"
        "500\r\nRRULE:FREQ=WEEKLY;INTERVAL=2;UNTIL=20250601T000000Z\r\nEXDATE;TZID=Europe/Berlin:20250317T080000\r\n"
        "DESCRIPTION:Bring the\\nnotes\r\nURL:https://example.org/a\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
        "TRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
        "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:day\nDTSTART;VALUE=DATE:20250404\nDTEND;VALUE=DATE:2025040"
        "6\nDURATION:P1DT2H\nX-CUSTOM;PARAM=\"a:b\":kept\nEND:VEVENT\nBEGIN:VTODO\nUID:t\nSUMMARY:folded \n  line\n"
        "END:VTODO\nEND:VCALENDAR\n",
    };
    // A nesting mutation repeats one of these words, which is why the BEGIN lines matter; "\r\n "
    // makes what follows it a continuation line.
    reader.tokens = {"BEGIN:VEVENT\r\n", "END:VEVENT\r\n", "BEGIN:VALARM\r\n", "END:VALARM\r\n",
                     "BEGIN:VCALENDAR\r\n", "END:VCALENDAR\r\n", "DTSTART:", "DTEND;VALUE=DATE:", "RRULE:FREQ=WEEKLY;",
                     "INTERVAL=", "UNTIL=", "TRIGGER:-P", "TZID=", ";", ":", "\r\n ", "\\"};
    // A calendar without items reads as "0 items", which stays distinct from "refused".
    reader.read = [](const QByteArray &input) {
        const auto calendar = pelko::readIcsCalendar(input, u"C"_s);
        return calendar ? u"%1 items"_s.arg(calendar->items.size()) : u"refused"_s;
    };
    reader.inputs = 1500;
    reader.generatedCases = {
        {u"64000 nested BEGIN lines"_s,
         []() -> QByteArray {
             // Each copy is 21 bytes, so the input is about 1.3 MB, beyond the 262144 bytes a
             // mutated input may have. None of its events is closed.
             return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + QByteArray("BEGIN:VEVENT\r\nUID:x\r\n").repeated(64000)
                    + "END:VCALENDAR\r\n";
         }},
        {u"64000 nested alarms, closed"_s,
         []() -> QByteArray {
             // As many alarms are closed as opened, so the event around them ends and is the one
             // item expected below.
             return "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20250101T100000Z\r\n"
                    + QByteArray("BEGIN:VALARM\r\n").repeated(64000) + QByteArray("END:VALARM\r\n").repeated(64000)
                    + "END:VEVENT\r\nEND:VCALENDAR\r\n";
         }},
    };
    reader.expected = {
        {u"repro-nested-begin-16000.ics.gz"_s, u"0 items"_s},
        {u"slow-nested.bin.gz"_s, u"0 items"_s},
        {u"stack-overflow.bin.gz"_s, u"0 items"_s},
        {u"64000 nested BEGIN lines"_s, u"0 items"_s},
        {u"64000 nested alarms, closed"_s, u"1 items"_s},
    };
    return reader;
}
