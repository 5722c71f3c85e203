/*
 * Reads typed values out of one JSON object and turns the first problem into a lasting error.
 * Public reads go through `take`, which looks up the key and tells an absent value from a failed
 * one; the typed overload adds a type test, and dates build on the text read. Since a failed
 * required read still returns an empty text, false, 0 or an empty list, a caller may read a whole
 * record straight through, but must check `ok` or `finish` before using it.
 */
#include "account/account_json_reader.h"

#include "core/internet_date.h"
#include "core/json_value.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace pelko {

AccountJsonReader::AccountJsonReader(const QJsonObject &object, AccountDateRule dateRule)
    : m_object(object), m_dateRule(dateRule)
{
}

AccountJsonReader::AccountJsonReader(const QJsonValue &value, AccountDateRule dateRule)
    : m_object(value.toObject()), m_dateRule(dateRule)
{
    // `toObject` gives an empty object for any other type, so failing here keeps the first
    // required read from reporting a missing key instead.
    if (!value.isObject())
        fail(u"not an object"_s);
}

void AccountJsonReader::fail(const QString &reason)
{
    if (!m_error)
        m_error = reason;
}

std::optional<QJsonValue> AccountJsonReader::take(const QString &key, bool required)
{
    if (m_error)
        return std::nullopt;
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            fail(u"missing \"%1\""_s.arg(key));
        return std::nullopt;
    }
    return value;
}

std::optional<QJsonValue> AccountJsonReader::take(const QString &key, bool required, bool (QJsonValue::*isType)() const,
                                                   const char *typeName)
{
    std::optional<QJsonValue> value = take(key, required);
    // An absent optional value skips the type test, so only a value that is present can fail it.
    if (value && !((*value).*isType)()) {
        fail(u"\"%1\" is not %2"_s.arg(key, QLatin1String(typeName)));
        return std::nullopt;
    }
    return value;
}

std::optional<QJsonObject> AccountJsonReader::takeObject(const QString &key, bool required)
{
    const auto value = take(key, required, &QJsonValue::isObject, "an object");
    return value ? std::optional(value->toObject()) : std::nullopt;
}

QString AccountJsonReader::requiredText(const QString &key)
{
    const auto value = take(key, true, &QJsonValue::isString, "text");
    return value ? value->toString() : QString();
}

std::optional<QString> AccountJsonReader::optionalText(const QString &key)
{
    const auto value = take(key, false, &QJsonValue::isString, "text");
    return value ? std::optional(value->toString()) : std::nullopt;
}

bool AccountJsonReader::requiredBool(const QString &key)
{
    const auto value = take(key, true, &QJsonValue::isBool, "a Boolean");
    // False stands for a stored false and for a failed read alike; only the error state tells them
    // apart.
    return value && value->toBool();
}

qint64 AccountJsonReader::requiredInteger(const QString &key)
{
    const auto value = take(key, true);
    const std::optional<qint64> number = value ? jsonInteger(*value) : std::nullopt;
    // An absent value has already failed in `take`, so only a present one is reported here.
    if (value && !number)
        fail(u"\"%1\" is not an integer"_s.arg(key));
    return number.value_or(0);
}

std::optional<bool> AccountJsonReader::optionalBool(const QString &key)
{
    const auto value = take(key, false, &QJsonValue::isBool, "a Boolean");
    return value ? std::optional(value->toBool()) : std::nullopt;
}

std::optional<Date> AccountJsonReader::optionalDate(const QString &key)
{
    const std::optional<QString> text = optionalText(key);
    if (!text)
        return std::nullopt;
    // "2024-05-01T10:00:00.5Z" reads under the reply rule but fails under the stored one.
    const std::optional<Date> date = m_dateRule == AccountDateRule::reply
                                         ? parseInternetDateTime(*text)
                                         : parseInternetDateTime(*text, FractionalSeconds::forbidden);
    if (!date)
        fail(u"bad date"_s);
    return date;
}

QStringList AccountJsonReader::requiredTextList(const QString &key)
{
    const std::optional<QJsonValue> value = take(key, true, &QJsonValue::isArray, "a list");
    if (!value)
        return {};
    QStringList texts;
    for (const QJsonValue element : value->toArray()) {
        if (!element.isString()) {
            // One wrong element discards the list: ["a", 3] gives no texts and an error, while []
            // is a valid empty list.
            fail(u"\"%1\" holds something other than text"_s.arg(key));
            return {};
        }
        texts.append(element.toString());
    }
    return texts;
}

} // namespace pelko
