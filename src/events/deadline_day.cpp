/*
 * Finds the first date written in an English or Chinese text and returns the start of that day in
 * a time zone. `detectDeadlineDay` turns the reference time into a civil day of the zone, and
 * `Scanner` tries each position of the text from left to right against that day. The scanner
 * calculates in plain day numbers, so that adding days and finding weekdays is integer arithmetic;
 * only the final result becomes a `Date` again. Month and weekday names come from a table built
 * once from ICU and shared by all scans.
 */
#include "events/deadline_day.h"

#include "core/icu_text.h"
#include "events/event_days.h"

#include <QList>
#include <QSet>
#include <QStringView>
#include <algorithm>
#include <cmath>
#include <unicode/dtfmtsym.h>

using namespace Qt::StringLiterals;

namespace pelko {
namespace deadline_day_detail {

constexpr double kWindowSeconds = 31622400.0; // 366 days

// May hold an impossible date such as 31 February while a text is being read; `isValid` decides.
struct CivilDay {
    qint64 year = 0;
    int month = 0;
    int day = 0;
};

// Day numbers of the proleptic Gregorian calendar (days since 1970-01-01), for adding days and finding weekdays
// without a calendar object per step.
qint64 dayNumber(const CivilDay &civil)
{
    // Years are counted from 1 March, so January and February belong to the year before and the
    // leap day falls at the end.
    const qint64 y = civil.year - (civil.month <= 2 ? 1 : 0);
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (civil.month + (civil.month > 2 ? -3 : 9)) + 2) / 5 + civil.day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of `dayNumber` for real dates; `isValid` relies on the two agreeing.
CivilDay civilDay(qint64 number)
{
    number += 719468;
    const qint64 era = (number >= 0 ? number : number - 146096) / 146097;
    const qint64 dayOfEra = number - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, a year too far.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// 0 = Monday … 6 = Sunday.
int weekday(qint64 number)
{
    // Day 0, 1970-01-01, was a Thursday, hence the 3. The second modulo lifts negative remainders:
    // day -4 gives -1, then 6, a Sunday.
    return int(((number + 3) % 7 + 7) % 7);
}

bool isValid(const CivilDay &civil)
{
    if (civil.month < 1 || civil.month > 12 || civil.day < 1 || civil.year < 1 || civil.year > 9999)
        return false;
    // An impossible day comes back as another one: 2025-02-31 returns as 2025-03-03 and is
    // refused.
    const CivilDay back = civilDay(dayNumber(civil));
    return back.year == civil.year && back.month == civil.month && back.day == civil.day;
}

struct Name {
    QString text;
    int value;
};

// Month names (1–12) and weekday names (0 = Monday) of English and Chinese as ICU writes them, longest first
// so that "September" is tried before "Sep".
struct Names {
    QList<Name> months;
    QList<Name> weekdays;
    // The case-folded first characters of every name and word the scanner knows, so that most positions of a
    // long text are passed over at the cost of one look-up.
    QSet<char16_t> starts;
};

Names makeNames()
{
    Names names;
    // A locale that ICU cannot load is skipped, and the names of the other one still work.
    for (const char *locale : {"en", "zh"}) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::DateFormatSymbols symbols{icu::Locale(locale), status};
        if (U_FAILURE(status))
            continue;
        for (auto width : {icu::DateFormatSymbols::WIDE, icu::DateFormatSymbols::ABBREVIATED}) {
            int32_t count = 0;
            const icu::UnicodeString *months =
                symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, width);
            for (int32_t i = 0; i < count && i < 12; ++i)
                names.months.append({fromIcuText(months[i]), i + 1});
            // The shift `(i + 5) % 7` turns ICU's Sunday, 1, into 6 and its Monday, 2, into 0, the
            // numbering of `weekday`.
            const icu::UnicodeString *days =
                symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, width);
            // ICU's weekdays run from index 1 = Sunday.
            for (int32_t i = 1; i < count && i <= 7; ++i)
                names.weekdays.append({fromIcuText(days[i]), (i + 5) % 7});
        }
    }
    // "Sep" does not match "Sept" in `word`, because a letter follows it, so this spelling needs
    // its own entry.
    names.months.append({u"Sept"_s, 9});
    const auto isEmpty = [](const Name &name) { return name.text.isEmpty(); };
    // Must come before the loop over `starts` and before any call of `word`: both read the first
    // character of a name.
    names.months.removeIf(isEmpty);
    names.weekdays.removeIf(isEmpty);
    const auto longestFirst = [](const Name &a, const Name &b) { return a.text.size() > b.text.size(); };
    std::stable_sort(names.months.begin(), names.months.end(), longestFirst);
    std::stable_sort(names.weekdays.begin(), names.weekdays.end(), longestFirst);
    for (const QList<Name> *list : {&names.months, &names.weekdays}) {
        for (const Name &name : *list)
            names.starts.insert(name.text.front().toCaseFolded().unicode());
    }
    // `dateAt` passes over a position whose character is not in this set, so a word added to
    // `relativeAt` or `weekdayAt` needs its first character here too.
    for (QStringView word : {u"today", u"tomorrow", u"next", u"this", u"今", u"明", u"后", u"下", u"本", u"这",
                             u"礼", u"星", u"周"})
        names.starts.insert(word.front().toCaseFolded().unicode());
    return names;
}

const Names &names()
{
    static const Names made = makeNames();
    return made;
}

// Keeps a view of the text, not a copy: the text must outlive the scanner. The first date is the
// first by position, not the earliest in time.
class Scanner
{
public:
    Scanner(QStringView text, CivilDay today) : m_text(text), m_today(dayNumber(today)), m_year(today.year) {}

    // The day number of the first date in the text.
    std::optional<qint64> firstDate() const
    {
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            if (const std::optional<qint64> found = dateAt(i))
                return found;
        }
        return std::nullopt;
    }

private:
    // Gives a null character outside the text, so looking ahead or behind needs no bounds check:
    // it equals no digit, letter or separator.
    QChar at(qsizetype i) const { return i >= 0 && i < m_text.size() ? m_text[i] : QChar(); }
    bool isAsciiDigit(qsizetype i) const { return at(i) >= u'0' && at(i) <= u'9'; }
    bool isLatinWordChar(qsizetype i) const
    {
        const QChar c = at(i);
        return c.unicode() < 0x3000 && c.isLetterOrNumber();
    }

    // A run of 1..maxDigits ASCII digits that is not part of a longer run.
    std::optional<std::pair<int, qsizetype>> number(qsizetype i, int maxDigits) const
    {
        qsizetype end = i;
        // Reads one digit more than allowed, so that a longer run is noticed and refused whole:
        // with `maxDigits` 2, "2025" gives nothing rather than 20. The character before `i` is
        // left to the caller.
        while (isAsciiDigit(end) && end - i <= maxDigits)
            ++end;
        if (end == i || end - i > maxDigits)
            return std::nullopt;
        return std::pair{m_text.sliced(i, end - i).toInt(), end};
    }

    // The case-insensitive word at i, ending where no further Latin letter follows.
    bool word(qsizetype i, QStringView name) const
    {
        if (at(i).toCaseFolded() != name.front().toCaseFolded() || i + name.size() > m_text.size()
            || m_text.sliced(i, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            return false;
        // Chinese is written without spaces, so its names may be followed by anything. A Latin
        // name must end there: "mar" is not found in "market", nor "May" in "May5", since digits
        // count as well.
        return !(name.front().unicode() < 0x3000) || !isLatinWordChar(i + name.size());
    }

    // Line breaks are not skipped, so a day and its month must stand on the same line.
    qsizetype skipSpaces(qsizetype i) const
    {
        while (i < m_text.size() && (at(i) == u' ' || at(i) == u'\t' || at(i) == u'\u00A0'))
            ++i;
        return i;
    }

    qsizetype skipOrdinal(qsizetype i) const
    {
        for (QStringView suffix : {u"st", u"nd", u"rd", u"th"}) {
            if (word(i, suffix))
                return i + 2;
        }
        return i;
    }

    std::optional<qint64> dayOf(CivilDay civil) const
    {
        return isValid(civil) ? std::optional(dayNumber(civil)) : std::nullopt;
    }

    // A month and day without a year: its next occurrence from today on, since a deadline is said ahead of time.
    std::optional<qint64> upcoming(int month, int day) const
    {
        // Today itself still counts. On 2025-03-10, "3/14" is 2025-03-14, while "3/5" has passed
        // and becomes 2026-03-05.
        for (qint64 year = m_year; year <= m_year + 1; ++year) {
            const std::optional<qint64> candidate = dayOf({year, month, day});
            if (candidate && *candidate >= m_today)
                return candidate;
        }
        // 29 February: the next one may be years away, beyond the window.
        return std::nullopt;
    }

    std::optional<qint64> monthDay(int month, int day, qsizetype after) const
    {
        // An optional ", 2025" or " 2025" names the year.
        qsizetype i = after;
        if (at(i) == u',')
            ++i;
        i = skipSpaces(i);
        // Only exactly four digits are a year: in "March 14, 10:30" the 10 is left alone and the
        // next 14 March is taken. A year that is given is used as it stands, even when the day has
        // passed.
        if (const auto year = number(i, 4); year && year->second - i == 4)
            return dayOf({year->first, month, day});
        return upcoming(month, day);
    }

    // On a Wednesday, counting from today puts Friday 2 days ahead, Monday 5, and Wednesday on
    // today. Otherwise the day is placed in a week starting on Monday: next week's Friday is 9
    // days ahead, and this week's Monday is 2 days back.
    std::optional<qint64> weekdayFrom(int target, int weeksAhead, bool fromToday) const
    {
        const int today = weekday(m_today);
        if (fromToday)
            return m_today + (target - today + 7) % 7;
        return m_today - today + target + 7 * weeksAhead;
    }

    std::optional<qint64> dateAt(qsizetype i) const
    {
        if (isAsciiDigit(i) && !isAsciiDigit(i - 1))
            return numericAt(i);
        // The set look-up comes first because it rules out most positions. The second test refuses
        // a start inside a Latin word, such as the "mar" in "Omar", but lets a name follow a
        // Chinese character directly.
        if (!names().starts.contains(at(i).toCaseFolded().unicode()) || (isLatinWordChar(i) && isLatinWordChar(i - 1)))
            return std::nullopt;
        if (const auto found = relativeAt(i))
            return found;
        if (const auto found = weekdayAt(i))
            return found;
        return monthNameAt(i);
    }

    std::optional<qint64> numericAt(qsizetype i) const
    {
        const auto first = number(i, 4);
        if (!first)
            return std::nullopt;
        const auto [value, end] = *first;
        const QChar separator = at(end);
        if (end - i == 4) {
            // 2025-03-14, 2025/3/14, 2025.03.14, 2025年3月14日
            const QChar closing = separator == u'年' ? u'月' : separator;
            if (separator != u'-' && separator != u'/' && separator != u'.' && separator != u'年')
                return std::nullopt;
            const auto month = number(end + 1, 2);
            if (!month || at(month->second) != closing)
                return std::nullopt;
            const auto day = number(month->second + 1, 2);
            return day ? dayOf({value, month->first, day->first}) : std::nullopt;
        }
        if (end - i > 2)
            return std::nullopt;
        if (separator == u'/') {
            // 3/14 or 3/14/2025 or 3/14/25 (month first)
            const auto day = number(end + 1, 2);
            if (!day)
                return std::nullopt;
            if (at(day->second) == u'/') {
                // The even length lets through years of two or four digits; "25" becomes 2025.
                // With one or three digits the year is ignored and the date is read as month and
                // day alone.
                if (const auto year = number(day->second + 1, 4); year && (year->second - day->second - 1) % 2 == 0) {
                    const qint64 full = year->second - day->second - 1 == 2 ? 2000 + year->first : year->first;
                    return dayOf({full, value, day->first});
                }
            }
            return upcoming(value, day->first);
        }
        if (separator == u'月') {
            // 3月14日, 3月14号
            const auto day = number(end + 1, 2);
            return day ? upcoming(value, day->first) : std::nullopt;
        }
        // 14 March, 14th of March
        qsizetype j = skipSpaces(skipOrdinal(end));
        // Neither an ordinal nor a space followed the digits, so "14March" is not taken as a date.
        if (j == end)
            return std::nullopt;
        if (word(j, u"of"))
            j = skipSpaces(j + 2);
        for (const Name &month : names().months) {
            // Latin names only; a Chinese month after a number is not read as day and month.
            if (month.text.front().unicode() < 0x3000 && word(j, month.text))
                return monthDay(month.value, value, j + month.text.size());
        }
        return std::nullopt;
    }

    std::optional<qint64> monthNameAt(qsizetype i) const
    {
        for (const Name &month : names().months) {
            if (!word(i, month.text))
                continue;
            qsizetype j = i + month.text.size();
            if (at(j) == u'.')
                ++j;
            j = skipSpaces(j);
            const auto day = number(j, 2);
            // A month without a day is no date, which also passes over the verb "may". In "March
            // 2025" the four digits are too long for a day, so 20 is not taken from them.
            if (!day)
                return std::nullopt;
            return monthDay(month.value, day->first, skipOrdinal(day->second));
        }
        return std::nullopt;
    }

    std::optional<qint64> relativeAt(qsizetype i) const
    {
        static constexpr std::pair<QStringView, int> kWords[] = {
            {u"today", 0}, {u"tomorrow", 1}, {u"今天", 0}, {u"明天", 1}, {u"后天", 2}};
        for (const auto &[text, days] : kWords) {
            if (word(i, text))
                return m_today + days;
        }
        return std::nullopt;
    }

    std::optional<qint64> weekdayAt(qsizetype i) const
    {
        // next Friday, this Friday, Friday
        int weeksAhead = 0;
        bool fromToday = true;
        qsizetype j = i;
        if (word(i, u"next") || word(i, u"this")) {
            const bool next = word(i, u"next");
            j = skipSpaces(i + 4);
            // "next" and "this" both have four letters; at least one space must follow.
            if (j == i + 4)
                return std::nullopt;
            weeksAhead = next ? 1 : 0;
            fromToday = !next;
        }
        // 下周五, 本周五, 这星期五, 周五
        if (at(j) == u'下' || at(j) == u'本' || at(j) == u'这') {
            // Unlike the English "this", 本 and 这 stay within the current week, so 本周一 said on a
            // Wednesday is two days ago. 下周五 sets one week ahead, and the names below then match
            // 周五.
            weeksAhead = at(j) == u'下' ? 1 : 0;
            fromToday = false;
            ++j;
        }
        for (const Name &name : names().weekdays) {
            if (word(j, name.text))
                return weekdayFrom(name.value, weeksAhead, fromToday);
        }
        for (QStringView prefix : {u"礼拜", u"星期", u"周"}) {
            if (!word(j, prefix))
                continue;
            const qsizetype k = j + prefix.size();
            const qsizetype index = u"一二三四五六日天"_s.indexOf(at(k));
            // 日 and 天 stand at 6 and 7 and both mean Sunday, so the index is capped at 6.
            if (index >= 0)
                return weekdayFrom(int(std::min<qsizetype>(index, 6)), weeksAhead, fromToday);
        }
        return std::nullopt;
    }

    QStringView m_text;
    qint64 m_today;
    qint64 m_year;
};

} // namespace deadline_day_detail

std::optional<Date> detectDeadlineDay(const QString &text, Date reference, const QString &zone)
{
    namespace d = deadline_day_detail;
    if (text.isEmpty())
        return std::nullopt;
    // The zone decides which day is today: the same instant can be Monday in one zone and Tuesday
    // in another, which moves "tomorrow" and the weekdays.
    const std::optional<QString> referenceDay = dayString(reference, zone);
    const std::optional<DayComponents> today = referenceDay ? dayComponents(*referenceDay) : std::nullopt;
    if (!today)
        return std::nullopt;
    // Only this first date is considered; if it falls outside the window, the result is none and
    // later dates in the text are not tried.
    const std::optional<qint64> found = d::Scanner(text, {today->year, today->month, today->day}).firstDate();
    if (!found)
        return std::nullopt;
    const d::CivilDay civil = d::civilDay(*found);
    // Relative words and weekdays add days without a check of their own, so a result past year
    // 9999 is stopped here.
    if (!d::isValid(civil))
        return std::nullopt;
    const std::optional<Date> start =
        startOfDay(DayComponents{.year = int(civil.year), .month = civil.month, .day = civil.day}, zone);
    // The window is open to both sides, so a recent past date is returned too. Written as a
    // negated "less than", the test also refuses a difference that is not a number.
    if (!start || !(std::abs(start->timeIntervalSince(reference)) < d::kWindowSeconds))
        return std::nullopt;
    return start;
}

std::optional<Date> detectDeadlineDay(const QString &text, Date reference)
{
    return detectDeadlineDay(text, reference, currentTimeZoneID());
}

} // namespace pelko
