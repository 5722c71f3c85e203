#pragma once
// Strict reading of the stored value types. A blob comes from disk, from another device or from an older version,
// so nothing in it is trusted: a required key must be present with its JSON type, an optional key may be missing
// or null, and a value of any other type spoils the object. A list is read whole or not at all, so a damaged
// element never leaves a half-read list behind.
#include "core/date.h"
#include "core/stored_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QUuid>
#include <optional>

namespace pelko {

// The JSON number as an exact 64-bit integer: integers keep their value, a double only when it is whole and in
// range (1.0 reads as 1, 1.5 and 1e19 do not read); nothing for any other value.
std::optional<qint64> exactInteger(const QJsonValue &value);

// Reads the fields of one object top to bottom; every failed read marks the object as spoilt and gives a
// placeholder, and ok() tells at the end whether the object was whole.
class StoredObjectReader
{
public:
    // Anything but a JSON object reads as spoilt.
    explicit StoredObjectReader(const QJsonValue &value);

    bool ok() const { return m_ok; }

    qint64 integer(const QString &key);
    std::optional<qint64> optionalInteger(const QString &key);
    double number(const QString &key);
    std::optional<double> optionalNumber(const QString &key);
    QString string(const QString &key);
    std::optional<QString> optionalString(const QString &key);
    bool boolean(const QString &key);
    std::optional<bool> optionalBoolean(const QString &key);
    Date date(const QString &key);
    QUuid uuid(const QString &key);
    QJsonArray array(const QString &key);

    // A vocabulary stored by its raw text: a text that is no case spoils the object.
    template<typename E>
    std::optional<E> rawValue(const QString &key)
    {
        const auto value = E::fromRaw(string(key));
        if (!value)
            m_ok = false;
        return value;
    }

    template<typename E>
    std::optional<E> optionalRawValue(const QString &key)
    {
        const std::optional<QString> text = optionalString(key);
        const auto value = text ? E::fromRaw(*text) : std::nullopt;
        if (text && !value)
            m_ok = false;
        return value;
    }

    // A list of values that read themselves with T::fromJson.
    template<typename T>
    QList<T> list(const QString &key);

private:
    // The value under a key; nothing when it is missing or null.
    std::optional<QJsonValue> present(const QString &key) const;
    // `read` turns a JSON value into the field's type, or nothing when the value has another type. A required
    // field that is missing, null or of another type spoils the object; an optional one only when of another type.
    template<typename Read>
    auto readRequired(const QString &key, Read read);
    template<typename Read>
    auto readOptional(const QString &key, Read read);
    void fail() { m_ok = false; }

    QJsonObject m_object;
    bool m_ok = true;
};

// Reads every element with T::fromJson; one element that does not read spoils the whole list.
template<typename T>
std::optional<QList<T>> decodeStoredArray(const QJsonArray &array)
{
    QList<T> values;
    values.reserve(array.size());
    for (const QJsonValue &element : array) {
        auto value = T::fromJson(element);
        if (!value)
            return std::nullopt;
        values.append(std::move(*value));
    }
    return values;
}

// A stored list blob: a JSON array of values. Nothing for bytes that are not such an array.
template<typename T>
std::optional<QList<T>> decodeStoredList(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return decodeStoredArray<T>(document.array());
}

// A stored record blob: a JSON object that T::fromJson reads. Nothing for bytes that are not such an object.
template<typename T>
std::optional<T> decodeStoredObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return T::fromJson(document.object());
}

template<typename T>
JsonArray storedArray(const QList<T> &values)
{
    JsonArray array;
    array.reserve(values.size());
    for (const T &value : values)
        array.push_back(value.toJson());
    return array;
}

// The same for records that carry dates, written with the given coding.
template<typename T>
JsonArray storedArray(const QList<T> &values, JsonDateCoding dates)
{
    JsonArray array;
    array.reserve(values.size());
    for (const T &value : values)
        array.push_back(value.toJson(dates));
    return array;
}

// The blob of a list; nothing when a value holds a number JSON cannot carry.
template<typename T>
std::optional<QByteArray> encodeStoredList(const QList<T> &values)
{
    return writeJson(storedArray(values));
}

template<typename T>
QList<T> StoredObjectReader::list(const QString &key)
{
    auto values = decodeStoredArray<T>(array(key));
    if (!values) {
        fail();
        return {};
    }
    return std::move(*values);
}

} // namespace pelko
