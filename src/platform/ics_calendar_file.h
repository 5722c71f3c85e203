#pragma once
// The iCalendar text of one calendar, the part of the format Pelko writes: the calendar's name and colour, events
// with all-day days or times in a named zone (with that zone's rules from the system's zone data), a weekly rule
// with an interval and an end, skipped occurrences, relative alarms and a link. Whatever else a file holds (a
// property a calendar program added, a task, a changed occurrence) is carried along unread and written back.
#include "core/date.h"
#include "platform/in_memory_calendar_store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace pelko {

// A TEXT value: backslash, semicolon, comma and line breaks escaped.
QString icsEscapedText(const QString &text);
QString icsUnescapedText(QStringView text);
// One content line as written: CRLF-ended, folded before 75 octets without splitting a UTF-8 sequence.
QByteArray icsFoldedLine(const QString &line);
// The content lines of a text, folds undone; CRLF and bare LF both end a line.
QStringList icsUnfoldedLines(const QByteArray &data);

// The calendar `identifier` of the file's text; none when it holds no calendar at all.
std::optional<InMemoryCalendarStore::CalendarData> readIcsCalendar(const QByteArray &data, const QString &identifier);
// The file's text; `stamp` is the DTSTAMP of every event.
QByteArray writeIcsCalendar(const InMemoryCalendarStore::CalendarData &calendar, Date stamp);

} // namespace pelko
