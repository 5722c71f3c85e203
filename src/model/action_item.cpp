#include "model/action_item.h"

#include "model/json_lists.h"
#include "model/lenient_json.h"
#include "model/value_hasher.h"

#include <memory>
#include <unicode/gregocal.h>
#include <unicode/uchar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace action_item_detail {

icu::UnicodeString icuText(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// The shape of a due date as the model must write it: four digits, a dash, two digits, a dash, two digits, each
// digit any Unicode decimal digit (as \d is in an ICU pattern). Looked at character by character: the first
// summary read at start would otherwise build ICU's regular expression tables on the main thread.
bool hasDueDateShape(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() != 10)
        return false;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? points[i] != uint(u'-') : u_charType(UChar32(points[i])) != U_DECIMAL_DIGIT_NUMBER)
            return false;
    }
    return true;
}

// Taken as a JSON Boolean, else true only for the text "true" in any case (so "yes", "1" and 1 are false).
bool importantFlag(const QJsonObject &object)
{
    const QJsonValue value = object.value(u"important");
    if (value.isBool())
        return value.toBool();
    return lenientString(object, u"important").toLower() == u"true";
}

// A day written as the model writes it: four ASCII digits, a dash, two, a dash, two, in a year of the Gregorian
// calendar proper (ICU's calendar is Julian before 1582). The summaries of a large library name hundreds of days, and
// ICU's strict parse took a sixth of the first frame's work of Today's deadlines; any other text is left to it
// (nothing). A text of that shape that names no day (a 13th month, a 30 February) is a Day of month 0.
struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
};

std::optional<Day> plainGregorianDay(const QString &text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const auto number = [&text](qsizetype from, qsizetype length) -> std::optional<int> {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + int(c - u'0');
        }
        return value;
    };
    const std::optional<int> year = number(0, 4);
    const std::optional<int> month = number(5, 2);
    const std::optional<int> day = number(8, 2);
    if (!year || !month || !day || *year < 1600)
        return std::nullopt;
    if (*month < 1 || *month > 12)
        return Day{};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int length = kDays[*month - 1] + (*month == 2 && leap ? 1 : 0);
    if (*day < 1 || *day > length)
        return Day{};
    return Day{*year, *month, *day};
}

} // namespace

std::optional<Date> ActionItem::dueDay() const
{
    if (!dueDate)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale posix("en_US_POSIX");
    int32_t year = 0;
    int32_t month = 0;
    int32_t date = 0;
    if (const std::optional<action_item_detail::Day> plain = action_item_detail::plainGregorianDay(*dueDate)) {
        if (plain->month == 0)
            return std::nullopt;
        year = plain->year;
        month = plain->month - 1;
        date = plain->day;
    } else {
        // The day is validated and read in UTC, where no day lacks a midnight; its start is then found in the
        // local zone, where a daylight-saving change at midnight makes the day begin at 01:00.
        icu::SimpleDateFormat format(icu::UnicodeString(u"yyyy-MM-dd"), posix, status);
        format.adoptCalendar(new icu::GregorianCalendar(icu::TimeZone::getGMT()->clone(), posix, status));
        format.setLenient(false);
        if (U_FAILURE(status))
            return std::nullopt;
        const icu::UnicodeString text = action_item_detail::icuText(*dueDate);
        icu::ParsePosition position(0);
        const UDate parsed = format.parse(text, position);
        if (position.getErrorIndex() >= 0 || position.getIndex() != text.length())
            return std::nullopt;

        icu::GregorianCalendar day(icu::TimeZone::getGMT()->clone(), posix, status);
        day.setTime(parsed, status);
        year = day.get(UCAL_EXTENDED_YEAR, status);
        month = day.get(UCAL_MONTH, status);
        date = day.get(UCAL_DATE, status);
    }

    icu::GregorianCalendar local(icu::TimeZone::createDefault(), posix, status);
    local.clear();
    local.set(UCAL_EXTENDED_YEAR, year);
    local.set(UCAL_MONTH, month);
    local.set(UCAL_DATE, date);
    local.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    const UDate start = local.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Date::fromUnixSeconds(start / 1000.0);
}

JsonObject ActionItem::toJson() const
{
    JsonObject object{{u"task"_s, task}};
    object.insertIf(u"owner"_s, owner);
    object.insertIf(u"deadline"_s, deadline);
    object.insert(u"sources"_s, jsonArray(sources));
    object.insert(u"important"_s, important);
    object.insertIf(u"dueDate"_s, dueDate);
    object.insertIf(u"location"_s, location);
    object.insertIf(u"notes"_s, notes);
    object.insertIf(u"sameAs"_s, sameAs);
    return object;
}

std::expected<ActionItem, SummaryDecodeError> ActionItem::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(SummaryDecodeError::notAnObject());
    const QJsonObject object = value.toObject();
    ActionItem item;
    item.task = lenientString(object, u"task");
    item.owner = lenientOptionalString(object, u"owner");
    item.deadline = lenientOptionalString(object, u"deadline");
    item.sources = lenientIntList(object, u"sources");
    item.important = action_item_detail::importantFlag(object);
    item.dueDate = lenientOptionalString(object, u"dueDate");
    if (item.dueDate && !action_item_detail::hasDueDateShape(*item.dueDate))
        item.dueDate.reset();
    item.location = lenientOptionalString(object, u"location");
    item.notes = lenientOptionalString(object, u"notes");
    if (const QJsonValue sameAs = object.value(u"sameAs"); sameAs.isString())
        item.sameAs = sameAs.toString();
    return item;
}

size_t qHash(const ActionItem &item, size_t seed)
{
    return ValueHasher(seed)
        .add(item.task)
        .add(item.owner)
        .add(item.deadline)
        .add(item.sources)
        .add(item.important)
        .add(item.dueDate)
        .add(item.location)
        .add(item.notes)
        .add(item.sameAs)
        .result();
}

} // namespace pelko
