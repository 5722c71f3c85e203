#pragma once
// A JSON value of any shape, as an item's payload travels on the sync wire. Every number is a double, as the wire
// carries it; objects compare without regard to the order of their members. A plain value: copies are independent.
#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace pelko {

class JSONValue
{
public:
    enum class Kind { boolean, number, string, array, object, null };
    using Array = std::vector<JSONValue>;
    // Members in the order they were read; the order carries no meaning.
    using Object = std::vector<std::pair<QString, JSONValue>>;

    JSONValue() = default; // null
    static JSONValue boolean(bool value) { return JSONValue(Storage(std::in_place_index<0>, value)); }
    static JSONValue number(double value) { return JSONValue(Storage(std::in_place_index<1>, value)); }
    static JSONValue string(QString value) { return JSONValue(Storage(std::in_place_index<2>, std::move(value))); }
    static JSONValue array(Array value) { return JSONValue(Storage(std::in_place_index<3>, std::move(value))); }
    static JSONValue object(Object value) { return JSONValue(Storage(std::in_place_index<4>, std::move(value))); }

    Kind kind() const { return Kind(m_value.index()); }
    bool toBool() const;
    double toNumber() const;
    QString toString() const;
    const Array &toArray() const;
    const Object &toObject() const;
    // The member under `key`; nothing when this is no object or has no such member.
    const JSONValue *member(const QString &key) const;

    // true and false are booleans, never the numbers 1 and 0; an undefined value reads as null.
    static JSONValue fromJson(const QJsonValue &value);
    QJsonValue toJson() const;
    // Compact JSON with the stored writer's number form (5, not 5.0); nothing for a number JSON cannot carry.
    std::optional<QByteArray> compactJSON() const;

    bool operator==(const JSONValue &other) const;

private:
    using Storage = std::variant<bool, double, QString, Array, Object, std::monostate>;
    explicit JSONValue(Storage value) : m_value(std::move(value)) {}

    Storage m_value{std::in_place_index<5>};
};

// A 64-bit integer as the sync wire and the state file read one: a whole JSON number that fits. A fraction, an
// oversized number or any other type is nothing.
std::optional<qint64> jsonInteger(const QJsonValue &value);

} // namespace pelko
