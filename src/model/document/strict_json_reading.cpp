/*
 * Converts single JSON values without coercion: a value of another type gives nothing, never a
 * default.
 */
#include "model/document/strict_json_reading.h"

#include <cmath>

namespace pelko::strictjson {

std::optional<bool> toBool(const QJsonValue &value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<qint64> toInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Integers are taken without passing through double, which would round 9007199254740993 to
    // 9007199254740992.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    // Written as 5.0 or 1e3: still a whole number. 2^63 itself is out of range.
    const double d = value.toDouble();
    // The lower bound is included because -2^63 fits qint64. These tests must precede the cast,
    // which is undefined for values out of range; 2.5 fails the trunc test.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(d);
}

std::optional<double> toDouble(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<QString> toString(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace pelko::strictjson
