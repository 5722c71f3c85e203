/*
 * Reads typed fields out of one JSON object and remembers whether any read failed. Each getter
 * hands its key and a small converter to readRequired() or readOptional(), which decide what
 * counts as a failure. A failure clears the flag and nothing sets it again, so a caller can read
 * all its fields in a row and ask ok() once at the end.
 */
#include "model/stored_object_reader.h"

#include <QVariant>
#include <cmath>

namespace pelko {

std::optional<qint64> exactInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Qt keeps integers in JSON apart from doubles, and the variant shows which one this is.
    // Through a double, 9007199254740993 would come out as 9007199254740992.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // The upper bound is excluded because 2^63 is one more than the largest qint64, while -2^63
    // itself fits. Outside this range the cast below would be undefined.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -kLimit || number >= kLimit)
        return std::nullopt;
    return qint64(number);
}

namespace stored_object_reader_detail {

std::optional<double> asNumber(const QJsonValue &value)
{
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<QString> asString(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<bool> asBool(const QJsonValue &value)
{
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

std::optional<QUuid> asUuid(const QJsonValue &value)
{
    // A string that parseUuid() turns into nothing counts as a failed read, just like a value that
    // is not a string.
    return value.isString() ? parseUuid(value.toString()) : std::nullopt;
}

std::optional<QJsonArray> asArray(const QJsonValue &value)
{
    return value.isArray() ? std::optional(value.toArray()) : std::nullopt;
}

} // namespace

// For any other value toObject() gives an empty object, so later reads simply find no keys.
StoredObjectReader::StoredObjectReader(const QJsonValue &value)
    : m_object(value.toObject())
    , m_ok(value.isObject())
{
}

std::optional<QJsonValue> StoredObjectReader::present(const QString &key) const
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd() || it->isNull())
        return std::nullopt;
    return *it;
}

// The return type is deduced, so both templates have to be defined above the getters that use
// them.
template<typename Read>
auto StoredObjectReader::readRequired(const QString &key, Read read)
{
    const auto value = present(key);
    auto result = value ? read(*value) : std::nullopt;
    if (!result)
        fail();
    // The placeholder is a default-constructed value, such as 0 for an integer. It looks like a
    // stored 0; only ok() tells them apart.
    return result.value_or(typename decltype(result)::value_type());
}

template<typename Read>
auto StoredObjectReader::readOptional(const QString &key, Read read)
{
    const auto value = present(key);
    auto result = value ? read(*value) : std::nullopt;
    // With optionalNumber(), a null gives nothing and leaves the object whole, while the text "5"
    // gives nothing and spoils it.
    if (value && !result)
        fail();
    return result;
}

qint64 StoredObjectReader::integer(const QString &key) { return readRequired(key, exactInteger); }
std::optional<qint64> StoredObjectReader::optionalInteger(const QString &key) { return readOptional(key, exactInteger); }
double StoredObjectReader::number(const QString &key) { return readRequired(key, stored_object_reader_detail::asNumber); }
std::optional<double> StoredObjectReader::optionalNumber(const QString &key) { return readOptional(key, stored_object_reader_detail::asNumber); }
QString StoredObjectReader::string(const QString &key) { return readRequired(key, stored_object_reader_detail::asString); }
std::optional<QString> StoredObjectReader::optionalString(const QString &key) { return readOptional(key, stored_object_reader_detail::asString); }
bool StoredObjectReader::boolean(const QString &key) { return readRequired(key, stored_object_reader_detail::asBool); }
std::optional<bool> StoredObjectReader::optionalBoolean(const QString &key) { return readOptional(key, stored_object_reader_detail::asBool); }
Date StoredObjectReader::date(const QString &key) { return readRequired(key, readStoredDate); }
QUuid StoredObjectReader::uuid(const QString &key) { return readRequired(key, stored_object_reader_detail::asUuid); }
QJsonArray StoredObjectReader::array(const QString &key) { return readRequired(key, stored_object_reader_detail::asArray); }

} // namespace pelko
