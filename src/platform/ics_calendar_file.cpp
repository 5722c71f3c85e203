/*
 * Turns iCalendar bytes into calendar data and back, holding unknown properties and unread
 * components as text. Reading goes from unfolded lines to a flat list of components with their
 * properties, then to one item for each event it can represent; an event it refuses goes to the
 * calendar's foreign components. Writing renders the events first, because that pass collects the
 * zones and years which the time zone blocks, placed before the events, have to cover. Both
 * directions take days, and times without a zone, in the zone that an empty zone name yields.
 */
#include "platform/ics_calendar_file.h"

#include "core/escaped_text.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace ics_calendar_file_detail {

// Octets of a content line before the fold, leaving room for the CRLF.
constexpr int kFoldOctets = 75;

// One content line taken apart. The name and the parameter names are upper-cased for comparison,
// the value is still escaped, and raw is the whole unfolded line, which goes back into the file
// when the property is not understood.
struct Property {
    QString name;
    QHash<QString, QString> params;
    QString value;
    QString raw;
};

// The components of a file, kept flat: a file may nest them thousands deep, and a tree of values would be built,
// copied and destroyed by recursion as deep as the file.
struct Component {
    // Upper-cased by marker, so comparisons with names such as VEVENT can be exact.
    QString name;
    QList<Property> properties;
    // Indexes into Components::list.
    QList<qsizetype> children;
    // The component's lines, its own BEGIN and END included, unfolded: rawBegin to rawEnd in Components::raw, where
    // every component's lines follow those of the components before it and hold those of the ones inside it.
    qsizetype rawBegin = 0;
    // One past the END line. It is set when the component is closed, so rawText gives the full
    // text only from then on.
    qsizetype rawEnd = 0;

    // The first property of that name, which must be given in upper case, or null. The pointer
    // leads into the properties list and holds only while that list is unchanged.
    const Property *property(const QString &propertyName) const
    {
        for (const Property &property : properties) {
            if (property.name == propertyName)
                return &property;
        }
        return nullptr;
    }
};

// Child indexes and raw ranges refer to these two lists, so a Component can be followed only
// together with the Components it came from.
struct Components {
    // The first is the outermost.
    QList<Component> list;
    QStringList raw;

    // Joins the lines with line feeds and adds none at the end; the writer splits the text at line
    // feeds again before folding.
    QString rawText(const Component &component) const
    {
        QString text;
        for (qsizetype i = component.rawBegin; i < component.rawEnd; ++i) {
            if (i > component.rawBegin)
                text += u'\n';
            text += raw[i];
        }
        return text;
    }
};

// NAME;PARAM=value;PARAM="quoted:value":VALUE; none for a line without a value.
std::optional<Property> parseProperty(const QString &line)
{
    // Separators count only outside double quotes: X;P="a:b;c":v has the name X, the parameter P
    // with a:b;c, and the value v.
    bool quoted = false;
    qsizetype colon = -1;
    QList<qsizetype> semicolons;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u';')
            semicolons << i;
        else if (!quoted && c == u':') {
            colon = i;
            break;
        }
    }
    // Without a colon, or with nothing before it, there is no property.
    if (colon <= 0)
        return std::nullopt;
    Property property;
    property.raw = line;
    property.value = line.mid(colon + 1);
    // The colon ends the last parameter, so parameter k lies between separators k and k + 1. On a
    // line without parameters the colon is the first separator and ends the name.
    semicolons << colon;
    property.name = line.left(semicolons.first()).trimmed().toUpper();
    for (qsizetype k = 0; k + 1 < semicolons.size(); ++k) {
        const QString param = line.mid(semicolons[k] + 1, semicolons[k + 1] - semicolons[k] - 1);
        const qsizetype equals = param.indexOf(u'=');
        // A parameter without a name or an equals sign stays out of params but is still part of
        // raw.
        if (equals <= 0)
            continue;
        QString value = param.mid(equals + 1);
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        property.params.insert(param.left(equals).trimmed().toUpper(), value);
    }
    return property;
}

// A "BEGIN:X" or "END:X" line's X, upper-cased.
std::optional<QString> marker(const QString &line, QLatin1StringView word)
{
    // The size is checked before the character after the word is read, since a bare BEGIN has
    // none.
    if (!line.startsWith(word, Qt::CaseInsensitive) || line.size() <= word.size() || line[word.size()] != u':')
        return std::nullopt;
    return line.mid(word.size() + 1).trimmed().toUpper();
}

// Reads the component opened at lines[index] up to its END, with all it holds; an END of an enclosing component
// closes the ones inside it too, and a stray END or a line without a value is passed over. One pass over the lines,
// with the open components on a list rather than the call stack.
Components parseComponents(const QStringList &lines, qsizetype index)
{
    Components components;
    QList<qsizetype> open;
    // How many of the open components have each name, for telling an enclosing component's END from a stray one.
    QHash<QString, qsizetype> openNames;
    const auto begin = [&](const QString &line, QString name) {
        // Open components are remembered by index, because appending to the list may move its
        // elements and leave references dangling.
        const qsizetype at = components.list.size();
        if (!open.isEmpty())
            components.list[open.last()].children << at;
        Component component;
        component.name = std::move(name);
        component.rawBegin = components.raw.size();
        components.list << std::move(component);
        components.raw << line;
        open << at;
        // Counted under the component's own copy, as the argument has been moved from by now.
        ++openNames[components.list[at].name];
    };
    const auto close = [&](const QString &endLine) {
        Component &component = components.list[open.takeLast()];
        components.raw << endLine;
        // Taken after the END line was added, so the half-open range takes that line in.
        component.rawEnd = components.raw.size();
        if (--openNames[component.name] == 0)
            openNames.remove(component.name);
    };
    // The marker is dereferenced, so the caller must have found a BEGIN line at index, as
    // readIcsCalendar does.
    begin(lines[index], *marker(lines[index], "BEGIN"_L1));
    ++index;
    while (index < lines.size() && !open.isEmpty()) {
        const QString &line = lines[index];
        if (std::optional<QString> name = marker(line, "BEGIN"_L1)) {
            begin(line, std::move(*name));
            ++index;
            continue;
        }
        // With VCALENDAR and VEVENT open, END:VCALENDAR first closes VEVENT with an added
        // END:VEVENT and leaves index alone; on the next turn it matches VCALENDAR. Each turn
        // either advances index or closes a component, so the loop comes to an end.
        if (const std::optional<QString> end = marker(line, "END"_L1)) {
            const QString &current = components.list[open.last()].name;
            if (*end == current) {
                close(line);
                ++index;
            } else if (openNames.contains(*end)) {
                // Ends the innermost component here; the line is looked at again for the one around it.
                close(u"END:"_s + current);
            } else {
                ++index;
            }
            continue;
        }
        if (std::optional<Property> property = parseProperty(line)) {
            components.raw << line;
            components.list[open.last()].properties << std::move(*property);
        }
        ++index;
    }
    // Input that stops early gets an END for each component still open, innermost first, so that
    // every range is complete and the kept text is balanced.
    while (!open.isEmpty())
        close(u"END:"_s + components.list[open.last()].name);
    return components;
}

// The same zone parseDateValue uses for a time without TZID, so that days and such times agree.
QTimeZone currentZone()
{
    return calendarTimeZone(QString());
}

// For a day, date is its midnight in currentZone, and code that turns it back into a day must use
// that zone too.
struct DateValue {
    Date date;
    bool allDay = false;
    // The zone a local time was given in; empty for UTC and for days.
    QString zone;
};

std::optional<DateValue> parseDateValue(const QString &text, const QHash<QString, QString> &params)
{
    const QString value = text.trimmed();
    // Eight characters are a day even without VALUE=DATE. UNTIL depends on this, since parseRule
    // passes no parameters.
    if (params.value(u"VALUE"_s).compare(u"DATE"_s, Qt::CaseInsensitive) == 0 || value.size() == 8) {
        const QDate day = QDate::fromString(value.left(8), u"yyyyMMdd"_s);
        if (!day.isValid())
            return std::nullopt;
        return DateValue{Date::fromDateTime(QDateTime(day, QTime(0, 0), currentZone())), true, {}};
    }
    const bool utc = value.endsWith(u'Z') || value.endsWith(u'z');
    // The first 15 characters are the date and time, as in 20240131T090000; a Z after them is
    // already noted in utc.
    const QDateTime read = QDateTime::fromString(value.left(15), u"yyyyMMdd'T'HHmmss"_s);
    if (!read.isValid())
        return std::nullopt;
    if (utc)
        return DateValue{Date::fromDateTime(QDateTime(read.date(), read.time(), QTimeZone::utc())), false, {}};
    const QString zoneID = params.value(u"TZID"_s);
    const QTimeZone zone = calendarTimeZone(zoneID);
    // The id of the zone found is stored, not the text of TZID. Without a TZID the field stays
    // empty, although a zone was used to work out the moment.
    return DateValue{Date::fromDateTime(QDateTime(read.date(), read.time(), zone)), false,
                     zoneID.isEmpty() ? QString() : QString::fromUtf8(zone.id())};
}

// [+-]P[nW][nD][T[nH][nM][nS]] in seconds.
std::optional<double> parseDuration(const QString &text)
{
    // All parts are optional: -PT15M gives -900, P1W gives 604800 and a bare P gives 0.
    static const QRegularExpression pattern(
        u"^([+-])?P(?:(\\d+)W)?(?:(\\d+)D)?(?:T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)S)?)?$"_s);
    const QRegularExpressionMatch match = pattern.match(text.trimmed().toUpper());
    if (!match.hasMatch())
        return std::nullopt;
    const double seconds = match.captured(2).toDouble() * 604800 + match.captured(3).toDouble() * 86400
                           + match.captured(4).toDouble() * 3600 + match.captured(5).toDouble() * 60
                           + match.captured(6).toDouble();
    return match.captured(1) == u"-"_s ? -seconds : seconds;
}

// The inverse of parseDuration for whole seconds, with weeks written as days: -900 gives -PT15M,
// 90000 gives P1DT1H and 604800 gives P7D.
QString durationText(double value)
{
    qint64 seconds = std::llround(std::fabs(value));
    // The sign follows the rounded value, so -0.3 comes out as PT0S without a minus.
    QString text = value < 0 && seconds != 0 ? u"-P"_s : u"P"_s;
    if (seconds == 0)
        return text + u"T0S"_s;
    // Whole days return here, before the T is added, because the format wants a time part after a
    // T.
    if (seconds % 86400 == 0)
        return text + QString::number(seconds / 86400) + u'D';
    const qint64 days = seconds / 86400;
    seconds %= 86400;
    if (days > 0)
        text += QString::number(days) + u'D';
    text += u'T';
    if (seconds / 3600)
        text += QString::number(seconds / 3600) + u'H';
    if (seconds % 3600 / 60)
        text += QString::number(seconds % 3600 / 60) + u'M';
    if (seconds % 60)
        text += QString::number(seconds % 60) + u'S';
    return text;
}

// FREQ=WEEKLY with INTERVAL and UNTIL only; none for any other rule, whose event then stays unread.
std::optional<WeeklyRecurrence> parseRule(const QString &text, bool allDay)
{
    WeeklyRecurrence rule;
    bool weekly = false;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.section(u'=', 0, 0).trimmed().toUpper();
        const QString value = part.section(u'=', 1).trimmed();
        if (name == u"FREQ"_s) {
            weekly = value.toUpper() == u"WEEKLY"_s;
        } else if (name == u"INTERVAL"_s) {
            bool ok = false;
            rule.intervalWeeks = value.toLongLong(&ok);
            if (!ok || rule.intervalWeeks < 1)
                return std::nullopt;
        } else if (name == u"UNTIL"_s) {
            // For a timed event 20240131 becomes midnight plus 86399 seconds, 23:59:59, so an
            // occurrence at 09:00 that day still counts. For an all-day event midnight is enough,
            // as its occurrences start there.
            const std::optional<DateValue> until = parseDateValue(value, {});
            if (!until)
                return std::nullopt;
            // A day as the end takes in the whole of it.
            rule.until = until->allDay && !allDay ? until->date.addingTimeInterval(86399) : until->date;
        } else if (name != u"WKST"_s) {
            // One part that WeeklyRecurrence cannot hold, such as BYDAY, refuses the whole rule;
            // leaving it out would change the dates on which the event falls. WKST alone is passed
            // over.
            return std::nullopt;
        }
    }
    if (!weekly)
        return std::nullopt;
    return rule;
}

// Returns none for an event it cannot represent, and readIcsCalendar then keeps the component's
// whole text. A property may therefore refuse the event halfway through: the half-filled item is
// simply thrown away.
std::optional<InMemoryCalendarStore::Item> readEvent(const Components &components, const Component &component)
{
    // This is a changed occurrence of a series and shares the UID of the series, so it does not
    // become an item of its own.
    if (component.property(u"RECURRENCE-ID"_s))
        return std::nullopt;
    const Property *uid = component.property(u"UID"_s);
    const Property *start = component.property(u"DTSTART"_s);
    if (!uid || !start)
        return std::nullopt;
    // Read before the loop, because DTEND and DURATION need the start and allDay, and may stand
    // before DTSTART in the file.
    const std::optional<DateValue> startValue = parseDateValue(start->value, start->params);
    if (!startValue)
        return std::nullopt;
    InMemoryCalendarStore::Item item;
    CalendarEvent &event = item.event;
    event.identifier = icsUnescapedText(uid->value);
    event.allDay = startValue->allDay;
    event.start = startValue->date;
    item.timeZone = startValue->zone;
    int rules = 0;
    for (const Property &property : component.properties) {
        const QString &name = property.name;
        // The first two are read above, and the writer puts in a new DTSTAMP.
        if (name == u"UID"_s || name == u"DTSTART"_s || name == u"DTSTAMP"_s) {
            continue;
        } else if (name == u"SUMMARY"_s) {
            event.title = icsUnescapedText(property.value);
        } else if (name == u"LOCATION"_s) {
            event.location = icsUnescapedText(property.value);
        } else if (name == u"DESCRIPTION"_s) {
            event.notes = icsUnescapedText(property.value);
        } else if (name == u"URL"_s) {
            event.url = QUrl::fromEncoded(property.value.trimmed().toUtf8());
        } else if (name == u"DTEND"_s) {
            const std::optional<DateValue> end = parseDateValue(property.value, property.params);
            if (!end)
                return std::nullopt;
            event.end = end->date;
            // From 20240101 to 20240103 the stored end is 2 January. The day is taken off on the
            // calendar, not as 86400 seconds, so the result is still midnight when the clocks
            // change in between. The max below covers a DTEND equal to DTSTART.
            if (end->allDay && event.allDay) {
                // The file names the day after the last; the store keeps the last day's start.
                const QDateTime last = end->date.toDateTime().toTimeZone(currentZone()).addDays(-1);
                event.end = std::max(*event.start, Date::fromDateTime(last));
            }
        } else if (name == u"DURATION"_s) {
            const std::optional<double> length = parseDuration(property.value);
            if (!length)
                return std::nullopt;
            // An all-day P3D from 1 January ends at the start of the 3rd, 259200 - 86400 = 172800
            // seconds on. A length under one day stays on the first day.
            event.end = event.start->addingTimeInterval(event.allDay ? std::max(0.0, *length - 86400) : *length);
        } else if (name == u"RRULE"_s) {
            // An event holds a single recurrence, so a second RRULE refuses it even when both
            // could be read.
            ++rules;
            event.recurrence = parseRule(property.value, event.allDay);
            if (!event.recurrence || rules > 1)
                return std::nullopt;
        } else if (name == u"EXDATE"_s) {
            // One line may list several dates, which share its parameters.
            for (const QString &value : property.value.split(u',', Qt::SkipEmptyParts)) {
                if (const std::optional<DateValue> skipped = parseDateValue(value, property.params))
                    item.exceptions << skipped->date;
            }
        } else {
            item.foreignLines << property.raw;
        }
    }
    // From here on the end is set and does not lie before the start; an event without one ends as
    // it starts.
    if (!event.end || *event.end < *event.start)
        event.end = event.start;
    for (const qsizetype childIndex : component.children) {
        const Component &child = components.list[childIndex];
        const Property *trigger = child.property(u"TRIGGER"_s);
        // Alarms are stored as seconds from the start, so only a trigger counted from there fits.
        // With a VALUE parameter or RELATED=END the component is kept as text instead.
        const bool relative = trigger && !trigger->params.contains(u"VALUE"_s)
                              && trigger->params.value(u"RELATED"_s, u"START"_s).toUpper() == u"START"_s;
        const std::optional<double> offset = relative ? parseDuration(trigger->value) : std::nullopt;
        if (child.name == u"VALARM"_s && offset)
            event.alarms << *offset;
        else
            item.foreignLines << components.rawText(child);
    }
    return item;
}

// An offset in the form the format uses: 19800 gives +0530 and -12600 gives -0330. Seconds are
// added only when there are some.
QString offsetText(int seconds)
{
    const QChar sign = seconds < 0 ? u'-' : u'+';
    // The sign was taken first; dividing a negative number would put a minus into the hours and
    // the minutes.
    seconds = std::abs(seconds);
    const QChar zero(u'0');
    QString text = QString(sign) + u"%1%2"_s.arg(seconds / 3600, 2, 10, zero).arg(seconds % 3600 / 60, 2, 10, zero);
    if (seconds % 60)
        text += u"%1"_s.arg(seconds % 60, 2, 10, zero);
    return text;
}

// The zone's observances over the years the events reach, from the system's zone data.
QStringList timeZoneLines(const QTimeZone &zone, int fromYear, int toYear)
{
    // The range includes all of toYear: 2023 and 2025 run from 1 January 2023 to 1 January 2026.
    const QDateTime from(QDate(fromYear, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime to(QDate(toYear + 1, 1, 1), QTime(0, 0), QTimeZone::utc());
    QStringList lines{u"BEGIN:VTIMEZONE"_s, u"TZID:"_s + QString::fromUtf8(zone.id())};
    // The format states a change in the local time that held before it, hence offsetFrom. For
    // Berlin, 01:00 UTC on 31 March 2024 plus 3600 seconds is written as 20240331T020000, from
    // +0100 to +0200.
    const auto observance = [&](QDateTime atUtc, int offsetFrom, int offsetTo, bool daylight, const QString &name) {
        const QString kind = daylight ? u"DAYLIGHT"_s : u"STANDARD"_s;
        lines << u"BEGIN:"_s + kind
              << u"DTSTART:"_s + atUtc.addSecs(offsetFrom).toString(u"yyyyMMdd'T'HHmmss"_s)
              << u"TZOFFSETFROM:"_s + offsetText(offsetFrom) << u"TZOFFSETTO:"_s + offsetText(offsetTo);
        if (!name.isEmpty())
            lines << u"TZNAME:"_s + icsEscapedText(name);
        lines << u"END:"_s + kind;
    };
    // An observance with the same offset on both sides covers the time before the first
    // transition. For a zone without transitions in the range it is the only one.
    const int firstOffset = zone.offsetFromUtc(from);
    observance(from, firstOffset, firstOffset, zone.isDaylightTime(from), zone.abbreviation(from));
    int previous = firstOffset;
    for (const QTimeZone::OffsetData &transition : zone.transitions(from, to)) {
        observance(transition.atUtc.toUTC(), previous, transition.offsetFromUtc, transition.daylightTimeOffset != 0,
                   transition.abbreviation);
        // The offset a change leads to is the one the next change starts from.
        previous = transition.offsetFromUtc;
    }
    lines << u"END:VTIMEZONE"_s;
    return lines;
}

// Renders events and notes the first and last year for each zone it writes by name. One Writer
// must serve all events of a file, and zoneYears is complete only after the last call of
// eventLines.
class Writer
{
public:
    explicit Writer(Date stamp) : m_stamp(stamp) {}

    QStringList eventLines(const InMemoryCalendarStore::Item &item)
    {
        const CalendarEvent &event = item.event;
        QStringList lines{u"BEGIN:VEVENT"_s, u"UID:"_s + icsEscapedText(event.identifier),
                          u"DTSTAMP:"_s + utcText(m_stamp)};
        if (event.title)
            lines << u"SUMMARY:"_s + icsEscapedText(*event.title);
        // The format needs a DTSTART, so an event without a start gets the stamp.
        const Date start = event.start.value_or(m_stamp);
        // All-day dates were read as midnight in currentZone; in another zone the same moment
        // could fall on the day before.
        const QTimeZone zone = event.allDay ? currentZone() : calendarTimeZone(item.timeZone);
        lines << dateLine(u"DTSTART"_s, start, event.allDay, zone);
        if (event.allDay) {
            // The day after the last, as the format counts an all-day event's end.
            const QDate first = start.toDateTime().toTimeZone(zone).date();
            const QDate last = event.end.value_or(start).toDateTime().toTimeZone(zone).date();
            // Reverses what readEvent does: an event from 1 to 2 January gets 20240103, and a
            // one-day event gets the day after its start. An end before the start counts as the
            // start.
            lines << u"DTEND;VALUE=DATE:"_s + std::max(first, last).addDays(1).toString(u"yyyyMMdd"_s);
        } else {
            lines << dateLine(u"DTEND"_s, std::max(start, event.end.value_or(start)), false, zone);
        }
        if (event.location)
            lines << u"LOCATION:"_s + icsEscapedText(*event.location);
        if (event.notes)
            lines << u"DESCRIPTION:"_s + icsEscapedText(*event.notes);
        if (!event.url.isEmpty())
            lines << u"URL:"_s + QString::fromUtf8(event.url.toEncoded());
        if (event.recurrence) {
            QString rule = u"RRULE:FREQ=WEEKLY;INTERVAL="_s + QString::number(event.recurrence->intervalWeeks);
            // The end of the rule is a day for an all-day event and UTC for a timed one, whichever
            // zone DTSTART names; parseRule reads both.
            if (const std::optional<Date> until = event.recurrence->until) {
                rule += u";UNTIL="_s
                        + (event.allDay ? until->toDateTime().toTimeZone(zone).toString(u"yyyyMMdd"_s)
                                        : utcText(*until));
            }
            lines << rule;
        }
        // Goes through the same function as DTSTART, so the exceptions of an all-day event are
        // days too.
        for (const Date skipped : item.exceptions)
            lines << dateLine(u"EXDATE"_s, skipped, event.allDay, zone);
        // An entry may be a whole nested component; its lines are separated so that each is folded
        // by itself.
        for (const QString &foreign : item.foreignLines)
            lines << foreign.split(u'\n');
        for (const double alarm : event.alarms) {
            // The trigger carries no parameters, which is the form readEvent takes back as seconds
            // from the start. A display alarm needs a description, so an event without a title
            // gets a fixed word.
            lines << u"BEGIN:VALARM"_s << u"ACTION:DISPLAY"_s
                  << u"DESCRIPTION:"_s + icsEscapedText(event.title.value_or(u"Reminder"_s))
                  << u"TRIGGER:"_s + durationText(alarm) << u"END:VALARM"_s;
        }
        lines << u"END:VEVENT"_s;
        return lines;
    }

    const QMap<QString, std::pair<int, int>> &zoneYears() const { return m_zoneYears; }

private:
    // Rounds down, also before 1970: -0.5 becomes -1, the second in which the moment lies.
    static QString utcText(Date date)
    {
        const QDateTime utc = QDateTime::fromSecsSinceEpoch(qint64(std::floor(date.timeIntervalSince1970())),
                                                            QTimeZone::utc());
        return utc.toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    }

    QString dateLine(const QString &name, Date date, bool allDay, const QTimeZone &zone)
    {
        if (allDay)
            return name + u";VALUE=DATE:"_s + date.toDateTime().toTimeZone(zone).toString(u"yyyyMMdd"_s);
        // Whole seconds, because the text has no fraction.
        const QDateTime whole = QDateTime::fromSecsSinceEpoch(qint64(std::floor(date.timeIntervalSince1970())),
                                                              QTimeZone::utc())
                                    .toTimeZone(zone);
        // A wall-clock time the autumn change shows twice would read back as its first showing: such a moment,
        // like any in UTC itself, is written in UTC.
        const bool ambiguous = QDateTime(whole.date(), whole.time(), zone) != whole;
        // In Berlin on 27 October 2024 both 00:30 and 01:30 UTC show as 02:30, so the second is
        // written as 20241027T013000Z.
        if (ambiguous || zone.id() == "UTC" || zone.id() == "Etc/UTC")
            return name + u':' + utcText(date);
        const QString id = QString::fromUtf8(zone.id());
        const int year = whole.date().year();
        auto &[from, to] = m_zoneYears[id];
        // A new entry holds two zeros, and zero means no year yet; a plain min would keep it for
        // good.
        from = from == 0 ? year : std::min(from, year);
        to = std::max(to, year);
        return name + u";TZID="_s + id + u':' + whole.toString(u"yyyyMMdd'T'HHmmss"_s);
    }

    // The DTSTAMP of the events, and the start of one that has none.
    Date m_stamp;
    // Zone id to the first and last local year in use. Moments written in UTC are not entered,
    // since they need no time zone block.
    QMap<QString, std::pair<int, int>> m_zoneYears;
};

} // namespace ics_calendar_file_detail

// Line feeds have to be replaced, because a real one inside a value would end the content line.
QString icsEscapedText(const QString &text)
{
    // The format has no escape for a lone carriage return; "\\r" reads back to the same text here and as a plain
    // line break elsewhere.
    return escapedText(text,
                       {{u'\\', u"\\\\"}, {u';', u"\\;"}, {u',', u"\\,"}, {u'\n', u"\\n"}, {u'\r', u"\\r"}});
}

// Apart from the line breaks, an escaped character stands for itself, so an escape that is not
// known just loses its backslash.
QString icsUnescapedText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        // Stepping over the escaped character keeps it from starting an escape of its own: two
        // backslashes and an n give a backslash and an n, not a line break.
        const QChar next = text[++i];
        if (next == u'n' || next == u'N')
            out += u'\n';
        else if (next == u'r' || next == u'R')
            out += u'\r';
        else
            out += next;
    }
    return out;
}

// Counts bytes of UTF-8, not characters. A line of 100 ASCII bytes becomes one of 75 and one of a
// space and the other 25; the CRLF is not counted.
QByteArray icsFoldedLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    QByteArray out;
    // An estimate that spares reallocation: three bytes for each fold and two for the final CRLF.
    out.reserve(bytes.size() + bytes.size() / 70 * 3 + 2);
    qsizetype room = ics_calendar_file_detail::kFoldOctets;
    qsizetype i = 0;
    while (i < bytes.size()) {
        // A character's bytes stay together: its lead byte and its continuation bytes (10xxxxxx).
        qsizetype length = 1;
        while (i + length < bytes.size() && (quint8(bytes[i + length]) & 0xC0) == 0x80)
            ++length;
        if (length > room) {
            out += "\r\n ";
            // The space that opens a continuation line is part of its 75 octets.
            room = ics_calendar_file_detail::kFoldOctets - 1;
        }
        out.append(bytes.constData() + i, length);
        room -= length;
        i += length;
    }
    return out + "\r\n";
}

QStringList icsUnfoldedLines(const QByteArray &data)
{
    // Folds may split a character's bytes, so they are undone before the text is decoded.
    QList<QByteArray> joined;
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Only the one space or tab that marks the fold is removed; further ones belong to the
        // text. A line of SUMM followed by one of a space and ARY:x gives SUMMARY:x. Empty lines
        // are dropped.
        if ((line.startsWith(' ') || line.startsWith('\t')) && !joined.isEmpty())
            joined.last() += line.mid(1);
        else if (!line.isEmpty())
            joined << line;
    }
    QStringList lines;
    lines.reserve(joined.size());
    for (const QByteArray &line : std::as_const(joined))
        lines << QString::fromUtf8(line);
    return lines;
}

std::optional<InMemoryCalendarStore::CalendarData> readIcsCalendar(const QByteArray &data, const QString &identifier)
{
    using namespace ics_calendar_file_detail;
    const QStringList lines = icsUnfoldedLines(data);
    qsizetype index = 0;
    // Lines ahead of the calendar are passed over; if no calendar begins, there is no result.
    while (index < lines.size() && marker(lines[index], "BEGIN"_L1) != u"VCALENDAR"_s)
        ++index;
    if (index == lines.size())
        return std::nullopt;
    const Components components = parseComponents(lines, index);
    // There is always a first component, as parseComponents adds the one at index before it reads
    // on.
    const Component &root = components.list.first();

    InMemoryCalendarStore::CalendarData calendar;
    calendar.info.identifier = identifier;
    calendar.info.sourceID = u"local"_s;
    calendar.info.allowsModifications = true;
    for (const Property &property : root.properties) {
        if (property.name == u"X-WR-CALNAME"_s) {
            calendar.info.title = icsUnescapedText(property.value);
        } else if (property.name == u"X-APPLE-CALENDAR-COLOR"_s) {
            // Leaves out the # and any digits after the sixth: #FF8000FF gives FF8000, that is
            // 1.0, 128 / 255 and 0.
            const QString hex = property.value.trimmed().mid(1, 6);
            bool ok = false;
            const uint rgb = hex.toUInt(&ok, 16);
            // The length check refuses a short form such as #FFF, which would parse as a number;
            // the colour then stays as it was.
            if (ok && hex.size() == 6)
                calendar.info.color = {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
        } else if (property.name != u"VERSION"_s && property.name != u"PRODID"_s && property.name != u"CALSCALE"_s) {
            // The three names left out are written by writeIcsCalendar itself and would otherwise
            // appear twice.
            calendar.foreignProperties << property.raw;
        }
    }
    for (const qsizetype childIndex : root.children) {
        const Component &child = components.list[childIndex];
        // Other components, time zones among them, and events that readEvent refuses end up as
        // text below.
        std::optional<InMemoryCalendarStore::Item> item =
            child.name == u"VEVENT"_s ? readEvent(components, child) : std::nullopt;
        if (item) {
            item->event.calendarID = identifier;
            calendar.items << std::move(*item);
        }
        else
            calendar.foreignComponents << components.rawText(child);
    }
    return calendar;
}

QByteArray writeIcsCalendar(const InMemoryCalendarStore::CalendarData &calendar, Date stamp)
{
    using namespace ics_calendar_file_detail;
    Writer writer(stamp);
    QStringList events;
    for (const InMemoryCalendarStore::Item &item : calendar.items)
        events << writer.eventLines(item);

    const CalendarColor &color = calendar.info.color;
    // Two hexadecimal digits: 0.5 × 255 = 127.5 rounds to 128 and gives 80. Clamping keeps a value
    // outside 0 to 1 from giving a sign or a third digit.
    const auto channel = [](double value) {
        return u"%1"_s.arg(int(std::lround(std::clamp(value, 0.0, 1.0) * 255)), 2, 16, QChar(u'0')).toUpper();
    };
    QStringList lines{u"BEGIN:VCALENDAR"_s, u"VERSION:2.0"_s, u"PRODID:-//Pelko//Pelko Calendar//EN"_s,
                      u"CALSCALE:GREGORIAN"_s, u"X-WR-CALNAME:"_s + icsEscapedText(calendar.info.title),
                      u"X-APPLE-CALENDAR-COLOR:#"_s + channel(color.red) + channel(color.green) + channel(color.blue)};
    lines << calendar.foreignProperties;
    QSet<QString> written;
    // One year is added on either side, so events in 2024 alone get the changes of 2023 to 2025.
    // The map is sorted by id, which keeps the order of the blocks steady.
    for (auto it = writer.zoneYears().cbegin(); it != writer.zoneYears().cend(); ++it) {
        lines << timeZoneLines(calendarTimeZone(it.key()), it->first - 1, it->second + 1);
        written.insert(it.key());
    }
    lines << events;
    for (const QString &component : calendar.foreignComponents) {
        QStringList componentLines = component.split(u'\n');
        // A zone this file now describes from the system's data is not repeated from the old text.
        if (componentLines.value(0).compare(u"BEGIN:VTIMEZONE"_s, Qt::CaseInsensitive) == 0) {
            // The search in a string list matches whole strings, hence the .* at the end.
            static const QRegularExpression tzidLine(u"^TZID[:;].*"_s, QRegularExpression::CaseInsensitiveOption);
            const qsizetype tzid = componentLines.indexOf(tzidLine);
            // A block for another zone, or one without a TZID, is kept, as components held as text
            // may still refer to it.
            if (tzid >= 0 && written.contains(componentLines[tzid].section(u':', 1).trimmed()))
                continue;
        }
        lines << componentLines;
    }
    lines << u"END:VCALENDAR"_s;
    QByteArray out;
    // Folding comes last, so kept text is folded afresh, wherever its folds were in the file it
    // came from.
    for (const QString &line : std::as_const(lines))
        out += icsFoldedLine(line);
    return out;
}

} // namespace pelko
