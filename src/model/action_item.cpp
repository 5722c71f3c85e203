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

} // namespace

std::optional<Date> ActionItem::dueDay() const
{
    if (!dueDate)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale posix("en_US_POSIX");
    // The day is validated and read in UTC, where no day lacks a midnight; its start is then found in the local
    // zone, where a daylight-saving change at midnight makes the day begin at 01:00.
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
    const int32_t year = day.get(UCAL_EXTENDED_YEAR, status);
    const int32_t month = day.get(UCAL_MONTH, status);
    const int32_t date = day.get(UCAL_DATE, status);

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
