#pragma once
// Reading the stored document forms applies no defaults: a required key that is missing, or any value of the
// wrong JSON type, fails the whole value; an optional key that is missing or null reads as absent.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <vector>

namespace pelko::strictjson {

std::optional<bool> toBool(const QJsonValue &value);
// A JSON number that is a whole number within the 64-bit signed range.
std::optional<qint64> toInteger(const QJsonValue &value);
std::optional<double> toDouble(const QJsonValue &value);
std::optional<QString> toString(const QJsonValue &value);

template<typename T, typename Reader>
bool required(const QJsonObject &object, QLatin1StringView key, Reader read, T &out)
{
    std::optional<T> value = read(object.value(key));
    if (!value)
        return false;
    out = std::move(*value);
    return true;
}

template<typename T, typename Reader>
bool optional(const QJsonObject &object, QLatin1StringView key, Reader read, std::optional<T> &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    out = read(value);
    return out.has_value();
}

// Every element must read, else the whole array fails.
template<typename T, typename Reader>
bool requiredArray(const QJsonObject &object, QLatin1StringView key, Reader read, std::vector<T> &out)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return false;
    out.clear();
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        std::optional<T> item = read(element);
        if (!item)
            return false;
        out.push_back(std::move(*item));
    }
    return true;
}

} // namespace pelko::strictjson
