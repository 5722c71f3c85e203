// The calendar-file reader and the expansion of daily and weekly rules. Day arithmetic runs on ICU calendars set to
// the event's zone, so a weekly class stays at its local hour across a change of summer time.
#include "timetable/import/calendar_file.h"

#include "core/icu_text.h"
#include "timetable/import/reply_readers.h"
#include "timetable/import/timetable_reading.h"

#include <QCoroFuture>
#include <QDate>
#include <QFuture>
#include <QSet>
#include <QStringConverter>
#include <QStringDecoder>
#include <QtConcurrentRun>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

using namespace Qt::StringLiterals;

namespace pelko::calendar_file_detail {

using namespace TimetableImporter;

// One Gregorian ICU calendar kept for a whole expansion: making one per question would dominate the reading of a
// large file.
class ZoneCalendar
{
public:
    // Takes ownership of the zone, as the ICU constructor adopts it; callers therefore pass a
    // released pointer or a fresh one and must not delete it afterwards.
    explicit ZoneCalendar(icu::TimeZone *zone)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_calendar = std::make_unique<icu::GregorianCalendar>(zone, status);
        // A failed construction leaves the pointer null. The other methods use it unchecked, so
        // isValid() has to be asked before any of them. The option set on success sends a local
        // time that the clocks jump over to the first moment after the gap: 02:30 becomes 03:00
        // when 02:00 jumps to 03:00.
        if (U_FAILURE(status))
            m_calendar.reset();
        else
            m_calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    }

    bool isValid() const { return m_calendar != nullptr; }

    QString zoneIdentifier() const
    {
        icu::UnicodeString id;
        m_calendar->getTimeZone().getID(id);
        return fromIcuText(id);
    }

    // Gives 0 when ICU reports an error, which for a weekday lies outside 1 to 7.
    int32_t field(Date date, UCalendarDateFields name) const
    {
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(date.timeIntervalSince1970() * 1000.0, status);
        const int32_t value = m_calendar->get(name, status);
        return U_FAILURE(status) ? 0 : value;
    }

    // The fields that classes and exams are made of, read in one pass.
    struct DayFields {
        // ICU's Julian day, counted in local days: neighbouring local dates differ by exactly 1
        // even when a clock change makes the day 23 or 25 hours long. That makes it fit for
        // comparing days and for counting weeks.
        qint64 dayNumber = 0;
        // 1 = Sunday ... 7 = Saturday.
        int weekday = 0;
        // Minutes since local midnight by the clock, 0 to 1439; 08:30 is 510.
        int minuteOfDay = 0;
    };
    // Sets the time once and reads all the fields from that one state, instead of setting it again
    // for each as field() does. On an error all fields are 0.
    DayFields dayFields(Date date) const
    {
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(date.timeIntervalSince1970() * 1000.0, status);
        DayFields fields{m_calendar->get(UCAL_JULIAN_DAY, status), m_calendar->get(UCAL_DAY_OF_WEEK, status),
                         m_calendar->get(UCAL_HOUR_OF_DAY, status) * 60 + m_calendar->get(UCAL_MINUTE, status)};
        return U_FAILURE(status) ? DayFields{} : fields;
    }

    // 1 = Sunday ... 7 = Saturday.
    int weekday(Date date) const { return field(date, UCAL_DAY_OF_WEEK); }
    qint64 dayNumber(Date date) const { return field(date, UCAL_JULIAN_DAY); }

    // Finds the local day of the moment, then forms a time from that day number alone. In a zone
    // whose clocks jump at midnight, the result is the first moment that exists on that day. A
    // failure hands back the date unchanged.
    Date startOfDay(Date date) const
    {
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(date.timeIntervalSince1970() * 1000.0, status);
        const int32_t day = m_calendar->get(UCAL_JULIAN_DAY, status);
        if (U_FAILURE(status))
            return date;
        // Without clearing, the hour, minute and second left over from setTime could still take
        // part in the new time.
        m_calendar->clear();
        m_calendar->set(UCAL_JULIAN_DAY, day);
        const UDate start = m_calendar->getTime(status);
        return U_FAILURE(status) ? date : Date::fromUnixSeconds(start / 1000.0);
    }

    // Whole days on the calendar, keeping the local hour; nothing when the date cannot be formed.
    std::optional<Date> addingDays(qint64 days, Date date) const
    {
        // ICU's add takes a 32-bit amount, and an interval from a file can be any 64-bit number; a
        // plain cast would wrap it into an unrelated date.
        if (days < std::numeric_limits<int32_t>::min() || days > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(date.timeIntervalSince1970() * 1000.0, status);
        // Adding to the date field moves by calendar days, not by 86400 seconds each: 08:00 plus 7
        // days is 08:00 again, even if the week between has 167 or 169 hours.
        m_calendar->add(UCAL_DATE, int32_t(days), status);
        const UDate moved = m_calendar->getTime(status);
        if (U_FAILURE(status) || !std::isfinite(moved))
            return std::nullopt;
        return Date::fromUnixSeconds(moved / 1000.0);
    }

    // The moment with these local fields; nothing when they name no date.
    std::optional<Date> fromFields(int year, int month, int day, int hour, int minute, int second) const
    {
        UErrorCode status = U_ZERO_ERROR;
        // Clearing also resets fields that are not set below, such as the milliseconds, so that
        // equal inputs give equal moments.
        m_calendar->clear();
        // ICU counts months from 0, so March is passed as 2.
        m_calendar->set(year, month - 1, day, hour, minute, second);
        const UDate moment = m_calendar->getTime(status);
        if (U_FAILURE(status))
            return std::nullopt;
        return Date::fromUnixSeconds(moment / 1000.0);
    }

    // The same local fields in another calendar.
    std::optional<Date> sameWallTime(Date date, const ZoneCalendar &other) const
    {
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(date.timeIntervalSince1970() * 1000.0, status);
        // All six fields are copied out before the other calendar is touched. The extended year is
        // a single running number that needs no era beside it.
        const int32_t year = m_calendar->get(UCAL_EXTENDED_YEAR, status);
        const int32_t month = m_calendar->get(UCAL_MONTH, status);
        const int32_t day = m_calendar->get(UCAL_DATE, status);
        const int32_t hour = m_calendar->get(UCAL_HOUR_OF_DAY, status);
        const int32_t minute = m_calendar->get(UCAL_MINUTE, status);
        const int32_t second = m_calendar->get(UCAL_SECOND, status);
        if (U_FAILURE(status))
            return std::nullopt;
        // The other calendar still holds whatever it was last asked about; only the six fields set
        // below may decide the new moment.
        other.m_calendar->clear();
        other.m_calendar->set(UCAL_EXTENDED_YEAR, year);
        other.m_calendar->set(UCAL_MONTH, month);
        other.m_calendar->set(UCAL_DATE, day);
        other.m_calendar->set(UCAL_HOUR_OF_DAY, hour);
        other.m_calendar->set(UCAL_MINUTE, minute);
        other.m_calendar->set(UCAL_SECOND, second);
        const UDate moment = other.m_calendar->getTime(status);
        if (U_FAILURE(status))
            return std::nullopt;
        return Date::fromUnixSeconds(moment / 1000.0);
    }

private:
    // Every query sets the time of this one object, also in the const methods, because constness
    // does not reach through the pointer. No result depends on an earlier call, since each method
    // first sets or clears the calendar, but two threads must not use one ZoneCalendar at the same
    // time.
    std::unique_ptr<icu::GregorianCalendar> m_calendar;
};

// The zone of a known identifier; nothing for one the database does not know.
std::unique_ptr<icu::TimeZone> knownZone(const QString &identifier)
{
    if (identifier.isEmpty())
        return nullptr;
    // For an identifier it cannot interpret, ICU returns its "unknown" zone rather than null,
    // hence the comparison below. Without it a misspelt zone would pass as a real one and the
    // callers' fallbacks would not be reached.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toIcuText(identifier)));
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return nullptr;
    return zone;
}

// The calendar of the process's zone as it is at the time of the call. Occurrences are expressed
// in this zone, so classes and exams are read from them with such a calendar.
ZoneCalendar deviceCalendar()
{
    return ZoneCalendar(icu::TimeZone::createDefault());
}

// Removes spaces and tabs only, while QString::trimmed would take line breaks and other white
// space too. A text of nothing but blanks becomes empty.
QString trimmedBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.mid(from, to - from);
}

// Strips every double quote at either end, not just one pair; quotes inside the text stay.
QString trimmedQuotes(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == u'"')
        ++from;
    while (to > from && text[to - 1] == u'"')
        --to;
    return text.mid(from, to - from);
}

// Both names are matched exactly, in the upper case in which readPropertyLine stores them. Nothing
// comes back when either the property or the parameter is absent.
std::optional<QString> parameter(const ICSProperties &properties, const QString &property, const QString &name)
{
    const auto found = properties.constFind(property);
    if (found == properties.cend())
        return std::nullopt;
    const auto value = found->parameters.constFind(name);
    if (value == found->parameters.cend())
        return std::nullopt;
    return *value;
}

// A run of ASCII digits read as a number; nothing when the text holds anything else.
std::optional<int> digits(QStringView text)
{
    // There is no overflow check here: the caller passes slices of two or four characters, far
    // below the limit of an int. An empty text would read as 0.
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// A whole decimal number with an optional sign, as a signed 64-bit integer.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // toLongLong skips surrounding white space, so " 5" has to be refused here. The emptiness test
    // stands before front() and back(), which need at least one character.
    if (!ok || text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    return value;
}

// The unfolded lines of the text.
QStringList unfoldedLines(const QString &text)
{
    QString joined = text;
    // Line ends are unified first, so that no carriage return stays at the end of a line and
    // spoils the exact comparisons with "BEGIN:VEVENT" and "END:VEVENT".
    joined.replace(u"\r\n"_s, u"\n"_s);
    QStringList lines;
    for (const QStringView line : QStringView(joined).split(u'\n')) {
        // A line that begins with a blank continues the one before, and only that one blank is
        // dropped: "SUMMARY:Alge" followed by " bra" gives "SUMMARY:Algebra". At the very start of
        // the text there is nothing to continue, so such a line stands for itself.
        if (!lines.isEmpty() && !line.isEmpty() && (line.front() == u' ' || line.front() == u'\t'))
            lines.last() += line.mid(1);
        else
            lines.append(line.toString());
    }
    return lines;
}

// Prefers the zone the calendar names for itself, then the zone of the first DTSTART line that
// carries a TZID. In both steps the first match decides, and later ones are not tried.
std::optional<QString> defaultZone(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (!line.toUpper().startsWith(u"X-WR-TIMEZONE:"_s))
            continue;
        const QString identifier = trimmedBlanks(line.mid(14));
        if (knownZone(identifier))
            return identifier;
        // The calendar names a zone that is not known; the search goes on with the DTSTART lines.
        break;
    }
    for (const QString &line : lines) {
        if (!line.startsWith(u"DTSTART;"_s))
            continue;
        const qsizetype at = line.indexOf(u"TZID="_s);
        if (at < 0)
            continue;
        // From "DTSTART;TZID=Europe/Paris:20250303T080000" this takes all that follows "TZID=" and
        // then cuts at the first colon or semicolon, leaving "Europe/Paris". With neither present
        // the whole rest is kept.
        QString identifier = line.mid(at + 5);
        const auto end = std::ranges::find_if(identifier, [](QChar c) { return c == u':' || c == u';'; });
        identifier.truncate(end - identifier.begin());
        identifier = trimmedQuotes(identifier);
        if (knownZone(identifier))
            return identifier;
        return std::nullopt;
    }
    return std::nullopt;
}

// What has been gathered between a BEGIN:VEVENT and its END:VEVENT. Excluded dates have a list of
// their own because the property map holds one line per name, while EXDATE may be repeated.
struct OpenEvent {
    ICSProperties properties;
    QStringList excludedDates;
};

void readPropertyLine(const QString &line, OpenEvent &event)
{
    // The first colon parts name and parameters from the value, and further colons stay in the
    // value. "DTSTART;TZID=Europe/Paris:20250303T080000" gives the name DTSTART, the parameter
    // TZID and the value after the colon. A line without a colon is ignored.
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return;
    const QStringList pieces = line.left(colon).split(u';', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return;
    const QString name = pieces.first().toUpper();
    ICSProperty property;
    property.value = line.mid(colon + 1);
    if (name == u"EXDATE"_s) {
        // One line may list several dates and an event may have several such lines, so they add
        // up. The line's own parameters are not kept; expandEvent reads these dates in the zone of
        // the start.
        event.excludedDates.append(property.value.split(u',', Qt::SkipEmptyParts));
        return;
    }
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype equals = pieces[i].indexOf(u'=');
        // Skips pieces without a name before the equals sign or without a value after it.
        if (equals <= 0 || equals == pieces[i].size() - 1)
            continue;
        property.parameters.insert(pieces[i].left(equals).toUpper(), trimmedQuotes(pieces[i].mid(equals + 1)));
    }
    event.properties.insert(name, property);
}

// The meetings that other events of the text move (RFC 5545's RECURRENCE-ID): event UID → the original starts, in
// whole seconds since 1970. A moved meeting is an event of its own with the series' UID; the series then leaves out
// the meeting it replaces, wherever in the text the two stand.
QHash<QString, QSet<qint64>> movedStarts(const QStringList &lines)
{
    QHash<QString, QSet<qint64>> moved;
    std::optional<OpenEvent> event;
    for (const QString &line : lines) {
        if (line == u"BEGIN:VEVENT"_s) {
            // A new BEGIN discards whatever an event without an END had gathered.
            event.emplace();
        } else if (line == u"END:VEVENT"_s) {
            if (!event)
                continue;
            const auto uid = event->properties.constFind(u"UID"_s);
            const auto recurrence = event->properties.constFind(u"RECURRENCE-ID"_s);
            if (uid != event->properties.cend() && recurrence != event->properties.cend()) {
                // Read with the zone written on the RECURRENCE-ID line itself, so the moment can
                // be compared with a start of the series even if the two lines name different
                // zones.
                const std::optional<Date> original
                    = icsDate(recurrence->value, parameter(event->properties, u"RECURRENCE-ID"_s, u"TZID"_s));
                // Rounded to whole seconds exactly as expandEvent rounds its own starts; the two
                // have to agree for the lookup to find the meeting.
                if (original)
                    moved[trimmedBlanks(uid->value)].insert(std::llround(original->timeIntervalSince1970()));
            }
            event.reset();
        } else if (event && (line.startsWith(u"UID"_s, Qt::CaseInsensitive)
                             || line.startsWith(u"RECURRENCE-ID"_s, Qt::CaseInsensitive))) {
            // The test above is only a quick look at the beginning of the line. Another property
            // whose name merely starts the same way is stored under its full name and does not
            // disturb the two that are looked up.
            readPropertyLine(line, *event);
        }
    }
    return moved;
}

// Trims after unescaping, so an escaped line break at either end goes too. A missing property
// gives an empty text.
QString unescapedTrimmed(const ICSProperties &properties, const QString &name)
{
    return icsUnescape(properties.value(name).value).trimmed();
}

// Sunday 1 ... Saturday 7 by the code of a "BYDAY" item.
std::optional<int> weekdayCode(QStringView code)
{
    static constexpr std::array<std::u16string_view, 7> kCodes{u"SU", u"MO", u"TU", u"WE", u"TH", u"FR", u"SA"};
    for (size_t i = 0; i < kCodes.size(); ++i) {
        if (code == QStringView(kCodes[i]))
            return int(i) + 1;
    }
    return std::nullopt;
}

struct Rule {
    // False means a daily rule; readRule accepts no third kind.
    bool weekly = false;
    // The distance between steps, at least 1: weeks for a weekly rule, days for a daily one.
    qint64 interval = 1;
    // The last moment at which a meeting may still start, itself included.
    std::optional<Date> until;
    std::optional<qint64> count;
    // Sunday 1 to Saturday 7 in ascending order; empty means the weekday of the event's start.
    QList<int> weekdays;
};

// Nothing is returned without an RRULE or for a frequency other than weekly or daily. expandEvent
// then keeps the event's first start as its single meeting.
std::optional<Rule> readRule(const ICSProperties &properties, const ZoneCalendar &calendar)
{
    const auto rrule = properties.constFind(u"RRULE"_s);
    if (rrule == properties.cend())
        return std::nullopt;
    QHash<QString, QString> parts;
    for (const QString &piece : rrule->value.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = piece.indexOf(u'=');
        if (equals <= 0 || equals == piece.size() - 1)
            continue;
        parts.insert(piece.left(equals).toUpper(), piece.mid(equals + 1));
    }
    const QString frequency = parts.value(u"FREQ"_s);
    if (frequency != u"WEEKLY"_s && frequency != u"DAILY"_s)
        return std::nullopt;
    Rule rule;
    rule.weekly = frequency == u"WEEKLY"_s;
    // An interval that is absent, malformed, negative, 0 or 1 leaves the default of 1. This keeps
    // every step of the expansion moving forward.
    if (const std::optional<qint64> interval = wholeNumber(parts.value(u"INTERVAL"_s)); interval && *interval >= 2)
        rule.interval = *interval;
    if (parts.contains(u"UNTIL"_s)) {
        const QString text = parts.value(u"UNTIL"_s);
        // An UNTIL without a final "Z" is local time in the zone of the start, so that zone is
        // passed on. Left out, icsDate would fall back to the process's zone and could shift the
        // limit by hours.
        const std::optional<QString> zone = parameter(properties, u"DTSTART"_s, u"TZID"_s)
                                                .value_or(calendar.zoneIdentifier());
        rule.until = icsDate(text, zone);
        // A date alone reads as the first moment of that day. The 86399 seconds carry the limit to
        // 23:59:59 of an ordinary day, so with "20250630" a class at 08:00 on 30 June is still
        // included.
        if (rule.until && text.size() < 9)
            rule.until = rule.until->addingTimeInterval(86399);
    }
    rule.count = wholeNumber(parts.value(u"COUNT"_s));
    if (rule.weekly) {
        const QStringList items = parts.value(u"BYDAY"_s).split(u',', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < std::min(items.size(), kMaxRuleWeekdays); ++i) {
            // Only the last two characters count, so a numbered item such as "2MO" is read as
            // Monday. Unknown codes are skipped.
            if (const std::optional<int> day = weekdayCode(QStringView(items[i]).right(2)))
                rule.weekdays.append(*day);
        }
        std::sort(rule.weekdays.begin(), rule.weekdays.end());
    }
    return rule;
}

// The meeting starts of a rule, in the event's calendar.
QList<Date> ruleStarts(const Rule &rule, Date start, const ZoneCalendar &calendar)
{
    // The latest start allowed, in seconds since the reference date. With a count it is a generous
    // bound, one full step of weeks per meeting, and the count itself ends the loop. With neither
    // end given, 210 days per unit of interval apply: a plain weekly rule on one day gives 31
    // starts, weeks 0 to 30. Doubles are used so that huge intervals and counts do not overflow.
    double limit = 0;
    if (rule.until)
        limit = rule.until->timeIntervalSinceReferenceDate();
    else if (rule.count)
        limit = start.timeIntervalSinceReferenceDate() + double(rule.interval) * double(*rule.count) * 7.0 * 86400.0;
    else
        limit = start.timeIntervalSinceReferenceDate() + double(rule.interval) * 210.0 * 86400.0;
    const auto reachedCount = [&](qint64 produced) { return rule.count && produced >= *rule.count; };

    QList<Date> starts;
    qint64 produced = 0;
    Date cur = start;
    if (!rule.weekly) {
        // The limit is inclusive, and the cap ends a rule whose limit lies very far away.
        while (cur.timeIntervalSinceReferenceDate() <= limit && produced < kMaxRuleMeetings) {
            starts.append(cur);
            if (reachedCount(++produced))
                break;
            const std::optional<Date> next = calendar.addingDays(rule.interval, cur);
            if (!next)
                break;
            cur = *next;
        }
        return starts;
    }
    const int base = calendar.weekday(start);
    const QList<int> days = rule.weekdays.isEmpty() ? QList<int>{base} : rule.weekdays;
    // Seven times a huge interval is no step at all: the first step's meetings are all there is then.
    qint64 stepDays = 0;
    // An interval of 2 gives steps of 14 days.
    const bool stepFits = !__builtin_mul_overflow(rule.interval, qint64(7), &stepDays);
    // The cap is looked at once per step, not per meeting. As a step handles at most 64 weekdays,
    // a weekly rule can begin its last step with 399 meetings and never end with more than 463.
    while (cur.timeIntervalSinceReferenceDate() <= limit && produced < kMaxRuleMeetings) {
        for (const int day : days) {
            // Days from the step's first date to the wanted weekday, 0 to 6. For a start on
            // Wednesday (4) and a Monday item (2), (2 - 4 + 7) % 7 is 5, the Monday after. Within
            // a step the meetings follow the weekday numbers, so the list need not be in order of
            // time.
            const std::optional<Date> candidate = calendar.addingDays((day - base + 7) % 7, cur);
            // Continues instead of breaking, because a later item can be an earlier date: in the
            // example above Monday, 5 days on, may lie past the limit while Wednesday, 0 days on,
            // does not.
            if (!candidate || *candidate < start || candidate->timeIntervalSinceReferenceDate() > limit)
                continue;
            starts.append(*candidate);
            if (reachedCount(++produced))
                return starts;
        }
        const std::optional<Date> next = stepFits ? calendar.addingDays(stepDays, cur) : std::nullopt;
        if (!next)
            break;
        cur = *next;
    }
    return starts;
}

// From ICU's numbering to Monday 1 ... Sunday 7: Sunday 1 becomes 7, Monday 2 becomes 1.
int courseWeekday(int calendarWeekday)
{
    return calendarWeekday == 1 ? 7 : calendarWeekday - 1;
}

// Rounds down where C++ division rounds toward zero: -1 / 7 is 0 there and -1 here. A day before
// the reference Monday would thus belong to the week before it. The divisor must not be 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The end minutes of a meeting when it ends later on the day it starts.
std::optional<int> sameDayEnd(const ICSOccurrence &meeting, const ZoneCalendar &calendar,
                              const ZoneCalendar::DayFields &start)
{
    // The start fields must come from the same calendar, or the day numbers would not be
    // comparable. A meeting from 23:00 to 00:30 has no end by this rule, nor does one whose end
    // equals or precedes its start; the callers choose what to do then.
    const ZoneCalendar::DayFields end = calendar.dayFields(meeting.end);
    if (end.dayNumber != start.dayNumber || end.minuteOfDay <= start.minuteOfDay)
        return std::nullopt;
    return end.minuteOfDay;
}

} // namespace pelko::calendar_file_detail

namespace pelko::TimetableImporter {

bool isKnownTimeZone(const QString &identifier)
{
    return calendar_file_detail::knownZone(identifier) != nullptr;
}

QString icsUnescape(const QString &text)
{
    // Works on a copy, one replacement after another over the whole text: "Room 4\, north" becomes
    // "Room 4, north". A backslash before any other character stays as it is.
    QString result = text;
    result.replace(u"\\n"_s, u"\n"_s);
    result.replace(u"\\N"_s, u"\n"_s);
    result.replace(u"\\,"_s, u","_s);
    result.replace(u"\\;"_s, u";"_s);
    result.replace(u"\\\\"_s, u"\\"_s);
    return result;
}

std::optional<qint64> icsDuration(const QString &value)
{
    qint64 total = 0;
    QString buffer;
    // Digits gather in the buffer until another character arrives and uses them up. In "PT1H30M",
    // P and T have no unit and add nothing, H adds 1 * 3600 and M adds 30 * 60, which makes 5400.
    // M means minutes wherever it stands.
    for (const QChar c : value.toUpper()) {
        if (c.isNumber()) {
            buffer += c;
            continue;
        }
        bool ok = false;
        const qint64 number = buffer.toLongLong(&ok);
        buffer.clear();
        // A letter without digits before it, or with a number too large for 64 bits, counts as 0.
        const qint64 amount = ok ? number : 0;
        qint64 unit = 0;
        switch (c.unicode()) {
        case u'W': unit = 604800; break;
        case u'D': unit = 86400; break;
        case u'H': unit = 3600; break;
        case u'M': unit = 60; break;
        case u'S': unit = 1; break;
        default: break;
        }
        qint64 added = 0;
        if (unit != 0 && (__builtin_mul_overflow(amount, unit, &added) || __builtin_add_overflow(total, added, &total)))
            return std::nullopt;
    }
    // A length of zero is reported as nothing, so expandEvent keeps its default of one hour for
    // it.
    if (total <= 0)
        return std::nullopt;
    return total;
}

std::optional<Date> icsDate(const QString &value, const std::optional<QString> &zone)
{
    namespace detail = calendar_file_detail;
    QString text = detail::trimmedBlanks(value);
    std::unique_ptr<icu::TimeZone> timeZone;
    // The "Z" takes precedence over any zone passed in, and it is cut off so that the length
    // checks below see 8 or 15 characters.
    if (text.endsWith(u'Z')) {
        text.chop(1);
        timeZone.reset(icu::TimeZone::createTimeZone(u"UTC"));
    } else if (zone) {
        timeZone = detail::knownZone(*zone);
    }
    // Reached when no zone was given and also when the one given is unknown: the text is then read
    // as local time of the process.
    if (!timeZone)
        timeZone.reset(icu::TimeZone::createDefault());
    const QStringView view(text);
    const bool dateOnly = text.size() < 9;
    // Two shapes pass: 8 characters for a date, or 15 with a "T" at index 8 for a date with a
    // time.
    if (dateOnly ? text.size() != 8 : (text.size() != 15 || text[8] != u'T'))
        return std::nullopt;
    const std::optional<int> year = detail::digits(view.mid(0, 4));
    const std::optional<int> month = detail::digits(view.mid(4, 2));
    const std::optional<int> day = detail::digits(view.mid(6, 2));
    const std::optional<int> hour = dateOnly ? 0 : detail::digits(view.mid(9, 2));
    const std::optional<int> minute = dateOnly ? 0 : detail::digits(view.mid(11, 2));
    const std::optional<int> second = dateOnly ? 0 : detail::digits(view.mid(13, 2));
    // The calendar would accept 30 February and roll it over into March, so the date is checked
    // before it gets there. A time of 24:00:00 and a 60th second are refused as well.
    if (!year || !month || !day || !hour || !minute || !second || !QDate::isValid(*year, *month, *day) || *hour > 23
        || *minute > 59 || *second > 59)
        return std::nullopt;
    // release() because the calendar takes over ownership of the zone.
    const detail::ZoneCalendar calendar(timeZone.release());
    if (!calendar.isValid())
        return std::nullopt;
    return calendar.fromFields(*year, *month, *day, *hour, *minute, *second);
}

QList<ICSOccurrence> expandEvent(const ICSProperties &properties, const QStringList &excludedDates,
                                 const std::optional<QString> &defaultZone, const QSet<qint64> &movedStarts)
{
    namespace detail = calendar_file_detail;
    const auto dtstart = properties.constFind(u"DTSTART"_s);
    if (dtstart == properties.cend())
        return {};
    // Events marked as whole-day have no hour at which a class or an exam could be placed. The
    // length check that follows catches a bare date without this mark.
    const auto valueType = dtstart->parameters.constFind(u"VALUE"_s);
    if (valueType != dtstart->parameters.cend() && *valueType == u"DATE"_s)
        return {};
    if (dtstart->value.size() < 9)
        return {};
    const std::optional<QString> startZone = detail::parameter(properties, u"DTSTART"_s, u"TZID"_s);
    const std::optional<Date> start = icsDate(dtstart->value, startZone);
    if (!start)
        return {};
    // One hour is the default. A readable DTEND replaces it; failing that, a usable DURATION does.
    Date end = start->addingTimeInterval(3600);
    const auto dtend = properties.constFind(u"DTEND"_s);
    const std::optional<Date> readEnd
        = dtend == properties.cend() ? std::nullopt
                                     : icsDate(dtend->value, detail::parameter(properties, u"DTEND"_s, u"TZID"_s));
    if (readEnd) {
        end = *readEnd;
    } else if (properties.contains(u"DURATION"_s)) {
        if (const std::optional<qint64> length = icsDuration(properties.value(u"DURATION"_s).value))
            end = start->addingTimeInterval(double(*length));
    }
    const QString title = detail::unescapedTrimmed(properties, u"SUMMARY"_s);
    if (title.isEmpty())
        return {};
    // A cancelled event meets nowhere: a cancelled series not at all, and a cancelled meeting of a series (an event
    // of the series' UID with the RECURRENCE-ID of that meeting) neither where it stood, which the series leaves
    // out as it leaves out every meeting moved elsewhere, nor as a meeting of its own.
    if (detail::unescapedTrimmed(properties, u"STATUS"_s).compare(u"CANCELLED"_s, Qt::CaseInsensitive) == 0)
        return {};
    const QString location = detail::unescapedTrimmed(properties, u"LOCATION"_s);
    // Elapsed seconds, taken once from the first meeting and applied to every repetition. May be 0
    // or negative when the file says so.
    const double length = end.timeIntervalSince(*start);

    // The event's own zone: its TZID, else the calendar's default for a start in UTC, else the process's zone.
    std::unique_ptr<icu::TimeZone> zone = startZone ? detail::knownZone(*startZone) : nullptr;
    // Only a start in UTC takes the calendar's default zone, because "Z" fixes the moment but not
    // the local hour. With Europe/Paris as the default, "20250303T070000Z" is a class at 08:00,
    // and its repetitions stay at 08:00 after the change to summer time.
    if (!zone && detail::trimmedBlanks(dtstart->value).endsWith(u'Z') && defaultZone)
        zone = detail::knownZone(*defaultZone);
    if (!zone)
        zone.reset(icu::TimeZone::createDefault());
    const detail::ZoneCalendar calendar(zone.release());
    const detail::ZoneCalendar device = detail::deviceCalendar();
    if (!calendar.isValid() || !device.isValid())
        return {};

    // Excluded days as the first moment of the day in the event's zone. Meetings are reduced in
    // the same way before the lookup, so an exclusion applies to the whole local day whatever hour
    // it names, and the equal doubles come from the same calculation.
    QSet<double> excluded;
    for (const QString &text : excludedDates) {
        if (const std::optional<Date> date = icsDate(text, startZone))
            excluded.insert(calendar.startOfDay(*date).timeIntervalSinceReferenceDate());
    }
    // The event without a usable rule: one meeting, at its start.
    QList<Date> starts{*start};
    if (const std::optional<detail::Rule> rule = detail::readRule(properties, calendar))
        starts = detail::ruleStarts(*rule, *start, calendar);

    const bool sameZone = calendar.zoneIdentifier() == device.zoneIdentifier();
    // Keeps the clock reading and gives up the moment: 08:00 in Tokyo becomes 08:00 in the
    // process's zone. If the fields cannot be carried over, the moment itself is used.
    const auto wall = [&](Date moment) {
        return sameZone ? moment : calendar.sameWallTime(moment, device).value_or(moment);
    };
    QList<ICSOccurrence> meetings;
    for (const Date meeting : std::as_const(starts)) {
        // Both exclusions are tested on the moment in the event's own zone, before wall() changes
        // it; afterwards neither the day nor the second need match.
        if (!excluded.isEmpty() && excluded.contains(calendar.startOfDay(meeting).timeIntervalSinceReferenceDate()))
            continue;
        if (!movedStarts.isEmpty() && movedStarts.contains(std::llround(meeting.timeIntervalSince1970())))
            continue;
        meetings.append(ICSOccurrence{title, location, wall(meeting), wall(meeting.addingTimeInterval(length))});
    }
    return meetings;
}

QList<ICSOccurrence> icsOccurrences(const QString &text)
{
    namespace detail = calendar_file_detail;
    const QStringList lines = detail::unfoldedLines(text);
    const std::optional<QString> zone = detail::defaultZone(lines);
    // A pass of its own before any event is expanded, since a moved meeting may stand after its
    // series in the text.
    const QHash<QString, QSet<qint64>> moved = detail::movedStarts(lines);
    QList<ICSOccurrence> meetings;
    std::optional<detail::OpenEvent> event;
    for (const QString &line : lines) {
        // Tested before each line, so one event can still carry the list past the cap; the surplus
        // is cut off after the loop.
        if (meetings.size() >= kMaxFileMeetings)
            break;
        if (line == u"BEGIN:VEVENT"_s) {
            event.emplace();
        } else if (line == u"END:VEVENT"_s) {
            if (event) {
                // A moved meeting stands for itself; only the series it was taken from leaves it out.
                const auto uid = event->properties.constFind(u"UID"_s);
                // Only an event with a UID and no RECURRENCE-ID has moved meetings left out.
                // Otherwise a meeting moved in the series but with its start unchanged, for
                // example to another room, would remove itself too.
                const bool series = uid != event->properties.cend() && !event->properties.contains(u"RECURRENCE-ID"_s);
                meetings.append(expandEvent(event->properties, event->excludedDates, zone,
                                            series ? moved.value(detail::trimmedBlanks(uid->value)) : QSet<qint64>()));
            }
            // Closes the event, so that lines up to the next BEGIN:VEVENT are ignored.
            event.reset();
        } else if (event) {
            detail::readPropertyLine(line, *event);
        }
    }
    if (meetings.size() > kMaxFileMeetings)
        meetings.resize(kMaxFileMeetings);
    return meetings;
}

Result coursesFromICS(const QString &text)
{
    namespace detail = calendar_file_detail;
    const QList<ICSOccurrence> meetings = icsOccurrences(text);
    Result result;
    if (meetings.isEmpty())
        return result;
    // The process's zone fits here because the occurrences already carry their wall-clock times in
    // it.
    const detail::ZoneCalendar calendar = detail::deviceCalendar();
    if (!calendar.isValid())
        return result;

    // One weekly class together with the day numbers on which it meets. As a set, it counts two
    // identical meetings on one day once.
    struct Group {
        TimetableCourse course;
        QSet<qint64> days;
    };
    // Holds positions in the list rather than pointers, which would not survive the list growing.
    QHash<QString, qsizetype> groupOf;
    QList<Group> groups;
    // The earliest and latest start are searched for, since events follow the order of the text
    // and a rule's meetings may be out of order as well.
    Date first = meetings.first().start;
    Date last = first;
    for (const ICSOccurrence &meeting : meetings) {
        first = std::min(first, meeting.start);
        last = std::max(last, meeting.start);
        const detail::ZoneCalendar::DayFields fields = calendar.dayFields(meeting.start);
        const int start = fields.minuteOfDay;
        // Without an end on the same day the class gets 60 minutes, but never runs past 23:59: a
        // start at 23:30 is minute 1410, and 1470 is cut to 1439.
        const int end = detail::sameDayEnd(meeting, calendar, fields).value_or(std::min(start + 60, 1439));
        const int weekday = detail::courseWeekday(fields.weekday);
        // Meetings belong to one class only if title, weekday, start, end and location all agree.
        // A change of room or hour during the term therefore makes a second class with weeks of
        // its own.
        const QString key = meeting.title + u'|' + QString::number(weekday) + u'|' + QString::number(start) + u'|'
                            + QString::number(end) + u'|' + meeting.location;
        auto found = groupOf.constFind(key);
        if (found == groupOf.cend()) {
            TimetableCourse course;
            course.title = meeting.title;
            course.location = meeting.location;
            course.weekday = weekday;
            course.start = start;
            course.end = end;
            // The size is read before the append below, so it is the index the new group is about
            // to get.
            found = groupOf.insert(key, groups.size());
            groups.append(Group{course, {}});
        }
        groups[*found].days.insert(fields.dayNumber);
    }

    // Week 1 is the Monday-to-Sunday week that holds the first meeting.
    const qint64 firstMonday = calendar.dayNumber(first) - (calendar.weekday(first) + 5) % 7;
    // The first Monday is day 0, so days 0 to 6 give week 1 and day 10 gives 10 / 7 + 1 = 2.
    const auto weekOf = [&](qint64 dayNumber) { return detail::floorDiv(dayNumber - firstMonday, 7) + 1; };
    const qint64 weekCount = std::max<qint64>(1, weekOf(calendar.dayNumber(last)));
    QList<TimetableCourse> courses;
    for (Group &group : groups) {
        QSet<qint64> weekSet;
        for (const qint64 day : std::as_const(group.days))
            weekSet.insert(weekOf(day));
        QList<qint64> weeks(weekSet.cbegin(), weekSet.cend());
        std::sort(weeks.begin(), weeks.end());
        // The list is sorted and free of duplicates, so as many entries as there are weeks,
        // running from 1 to the last, means no week is missing. Such a class keeps its week list
        // untouched; the others get theirs written out.
        const bool everyWeek = weeks.size() == weekCount && weeks.first() == 1 && weeks.last() == weekCount;
        if (!everyWeek)
            group.course.weeks = weeks;
        courses.append(group.course);
    }
    result.courses = uniqueSortedCourses(courses);
    // The term covers the days of the first and last meeting themselves, not the whole weeks
    // around them.
    result.termStart = calendar.startOfDay(first);
    result.termEnd = calendar.startOfDay(last);
    return result;
}

QList<ExamItem> examsFromICS(const QString &text)
{
    namespace detail = calendar_file_detail;
    const detail::ZoneCalendar calendar = detail::deviceCalendar();
    QList<ExamItem> exams;
    if (!calendar.isValid())
        return exams;
    for (const ICSOccurrence &meeting : icsOccurrences(text)) {
        ExamItem item;
        item.title = meeting.title;
        item.location = meeting.location;
        item.day = calendar.startOfDay(meeting.start);
        const detail::ZoneCalendar::DayFields fields = calendar.dayFields(meeting.start);
        item.start = fields.minuteOfDay;
        // Stays empty when the exam does not end later on the same day; unlike for classes, no
        // length is assumed.
        item.end = detail::sameDayEnd(meeting, calendar, fields);
        exams.append(item);
    }
    sortExams(exams);
    return exams;
}

QCoro::Task<AsyncResult<Result, Failure>> importSources(QList<Source> sources, Kind kind, Recognition recognition,
                                                        std::shared_ptr<LocalLanguageModel> model)
{
    using Answer = AsyncResult<Result, Failure>;
    // all_of is true for an empty list, hence the separate test. A single source of another kind
    // sends the whole list, calendar files included, down the recognition path.
    const bool allCalendars = !sources.isEmpty() && std::ranges::all_of(sources, isCalendarSource);
    if (allCalendars) {
        QStringList texts;
        for (const Source &source : std::as_const(sources)) {
            // A new decoder for each source, so an error or a cut-off character in one file does
            // not affect the next.
            QStringDecoder utf8(QStringConverter::Utf8);
            // The assignment to a QString is what runs the decoder; hasError() tells nothing about
            // this text before that. Latin-1, used after an error, has a character for every byte
            // and so always yields a text.
            QString text = utf8.decode(source.data);
            if (utf8.hasError())
                text = QString::fromLatin1(source.data);
            texts.append(text);
        }
        // The line break keeps the last line of one file apart from the first of the next. From
        // here on the files are one text: they share one default zone, and an event in one file
        // can move a meeting of a series in another.
        const QString joined = texts.join(u'\n');
        if (joined.isEmpty())
            co_return Answer{std::unexpected(Failure(ImportError::unreadable))};
        // Thousands of meetings take a while to expand and group: never on the thread that asked (the window's).
        QFuture<Result> reading = QtConcurrent::run([joined, kind] {
            Result read;
            if (kind == Kind::classes)
                read = coursesFromICS(joined);
            else
                read.exams = examsFromICS(joined);
            return read;
        });
        Result result = co_await reading;
        // Only the list that was asked for decides whether anything was found.
        if (kind == Kind::classes ? result.courses.isEmpty() : result.exams.isEmpty())
            co_return Answer{std::unexpected(Failure(ImportError::nothingFound))};
        co_return Answer{result};
    }
    QStringList names;
    for (const Source &source : std::as_const(sources))
        names.append(source.name);
    auto recognizing = recognizeSources(sources, recognition);
    const AsyncResult<QString, Failure> text = co_await std::move(recognizing);
    // A failed recognition ends the import with its own error, and the model is not asked.
    if (!text.value)
        co_return Answer{std::unexpected(text.value.error())};
    auto organizing = organize(*text.value, names.join(u", "_s), kind, std::nullopt, {}, std::move(model));
    co_return co_await std::move(organizing);
}

} // namespace pelko::TimetableImporter
