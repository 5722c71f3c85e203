#pragma once
// The one writer of stored and compared JSON. QJsonDocument parses well but writes keys in its own order,
// doubles with ".0"-free ambiguity and without "\/", so every form that is stored, synced or fingerprinted is
// written here: keys in insertion order or sorted, "/" escaped as "\/", doubles in their shortest round-trip
// form, whole numbers without ".0", and no output at all for a value that cannot be encoded (NaN, infinity).
#include "core/date.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace pelko {

class JsonValue;
using JsonArray = std::vector<JsonValue>;

// A JSON object that keeps its members in insertion order.
class JsonObject
{
public:
    JsonObject() = default;
    JsonObject(std::initializer_list<std::pair<QString, JsonValue>> members);

    // Replaces the value of an existing key in place, else appends.
    JsonObject &insert(const QString &key, JsonValue value);
    // Appends without looking for the key, for members whose keys are known to differ (the keys of a map): large
    // maps are then written in linear time.
    JsonObject &appendDistinct(const QString &key, JsonValue value);
    // Inserts only when the optional holds a value: the stored forms omit absent optionals.
    template<typename T>
    JsonObject &insertIf(const QString &key, const std::optional<T> &value);
    const JsonValue *find(const QString &key) const;
    bool contains(const QString &key) const { return find(key) != nullptr; }
    qsizetype size() const { return qsizetype(m_members.size()); }
    const std::vector<std::pair<QString, JsonValue>> &members() const { return m_members; }

    bool operator==(const JsonObject &) const;

private:
    std::vector<std::pair<QString, JsonValue>> m_members;
};

class JsonValue
{
public:
    JsonValue() = default; // null
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : m_value(value) {}
    JsonValue(int value) : m_value(qint64(value)) {}
    JsonValue(qint64 value) : m_value(value) {}
    JsonValue(double value) : m_value(value) {}
    JsonValue(const QString &value) : m_value(value) {}
    JsonValue(const char16_t *value) : m_value(QString::fromUtf16(value)) {}
    JsonValue(JsonArray value) : m_value(std::move(value)) {}
    JsonValue(JsonObject value) : m_value(std::move(value)) {}
    JsonValue(const char *) = delete; // say u"..." or QStringLiteral: no guessing at encodings

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isBool() const { return std::holds_alternative<bool>(m_value); }
    bool isInteger() const { return std::holds_alternative<qint64>(m_value); }
    bool isDouble() const { return std::holds_alternative<double>(m_value); }
    bool isString() const { return std::holds_alternative<QString>(m_value); }
    bool isArray() const { return std::holds_alternative<JsonArray>(m_value); }
    bool isObject() const { return std::holds_alternative<JsonObject>(m_value); }

    bool toBool() const { return isBool() ? std::get<bool>(m_value) : false; }
    qint64 toInteger() const;
    double toDouble() const;
    QString toString() const { return isString() ? std::get<QString>(m_value) : QString(); }
    const JsonArray &toArray() const;
    const JsonObject &toObject() const;

    // QJsonValue keeps no key order; its objects come back with keys sorted.
    static JsonValue fromQJson(const QJsonValue &value);
    QJsonValue toQJson() const;

    bool operator==(const JsonValue &) const = default;

private:
    std::variant<std::monostate, bool, qint64, double, QString, JsonArray, JsonObject> m_value;
};

template<typename T>
JsonObject &JsonObject::insertIf(const QString &key, const std::optional<T> &value)
{
    if (value)
        insert(key, JsonValue(*value));
    return *this;
}

struct JsonWriteOptions {
    bool sortedKeys = false;
    bool escapeSlashes = true;
    // One member or element per line, two spaces per level, " : " between key and value; empty arrays and
    // objects stay "[]" and "{}".
    bool pretty = false;
};

// Nothing when the value holds a number JSON cannot carry (NaN or infinity).
std::optional<QByteArray> writeJson(const JsonValue &value, JsonWriteOptions options = {});
// `text` as a JSON string, quotes included.
void appendJsonString(QByteArray &out, const QString &text, JsonWriteOptions options = {});
// The shortest text that reads back as the same double; whole numbers without ".0".
QByteArray formatJsonDouble(double value);

// Stored dates: seconds since 2001-01-01 00:00:00 UTC as a JSON number.
JsonValue storedDate(Date date);
std::optional<Date> readStoredDate(const QJsonValue &value);
// How a record writes and reads its dates, for records whose one JSON form is both stored (numbers) and synced
// (ISO 8601 text): everything else about the form stays the same.
struct JsonDateCoding {
    JsonValue (*write)(Date);
    std::optional<Date> (*read)(const QJsonValue &);
};
inline constexpr JsonDateCoding kStoredDateCoding{storedDate, readStoredDate};
// Internet date-time text in UTC without a fraction ("2026-11-05T08:07:00Z"), for files a person or another
// program reads.
JsonValue internetDate(Date date);
std::optional<Date> readInternetDate(const QJsonValue &value);
inline constexpr JsonDateCoding kInternetDateCoding{internetDate, readInternetDate};

// Stored UUIDs: upper-case text in the 8-4-4-4-12 form.
QString uuidText(const QUuid &uuid);
// Accepts exactly the 36-character 8-4-4-4-12 form, in either case; nothing for anything else.
std::optional<QUuid> parseUuid(const QString &text);

} // namespace pelko
