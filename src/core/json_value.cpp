/*
 * Converts JSON values between Qt's types and a variant tree, and compares two such trees.
 * Incoming values are copied recursively by fromJson; toJson and compactJSON both go out through
 * toStored, which builds the stored tree they hand on. The accessors check the kind first and
 * answer false, 0 or an empty value on a mismatch, so std::get does not throw. jsonInteger stands
 * apart and reads a QJsonValue directly.
 */
#include "core/json_value.h"

#include "core/stored_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace pelko {

namespace json_value_detail {

// Depth first: each child is converted before its container is finished, so recursion goes as deep
// as the nesting.
JsonValue toStored(const JSONValue &value)
{
    switch (value.kind()) {
    case JSONValue::Kind::boolean:
        return JsonValue(value.toBool());
    case JSONValue::Kind::number:
        return JsonValue(value.toNumber());
    case JSONValue::Kind::string:
        return JsonValue(value.toString());
    case JSONValue::Kind::array: {
        JsonArray elements;
        for (const JSONValue &element : value.toArray())
            elements.push_back(toStored(element));
        return JsonValue(std::move(elements));
    }
    case JSONValue::Kind::object: {
        JsonObject members;
        for (const auto &[key, member] : value.toObject())
            members.insert(key, toStored(member));
        return JsonValue(std::move(members));
    }
    case JSONValue::Kind::null:
        break;
    }
    return JsonValue();
}

} // namespace json_value_detail

bool JSONValue::toBool() const
{
    // The index given to std::get is a position in Storage, whose order must match Kind because
    // kind() casts the variant's index.
    return kind() == Kind::boolean && std::get<0>(m_value);
}

double JSONValue::toNumber() const
{
    return kind() == Kind::number ? std::get<1>(m_value) : 0.0;
}

QString JSONValue::toString() const
{
    return kind() == Kind::string ? std::get<2>(m_value) : QString();
}

const JSONValue::Array &JSONValue::toArray() const
{
    // Handed out by reference, so the fallback has to outlive the call.
    static const Array empty;
    return kind() == Kind::array ? std::get<3>(m_value) : empty;
}

const JSONValue::Object &JSONValue::toObject() const
{
    static const Object empty;
    return kind() == Kind::object ? std::get<4>(m_value) : empty;
}

const JSONValue *JSONValue::member(const QString &key) const
{
    const Object &members = toObject();
    // A linear scan in which the first match wins; the pointer leads into this value and lasts no
    // longer than it.
    const auto found = std::find_if(members.begin(), members.end(), [&key](const auto &m) { return m.first == key; });
    return found == members.end() ? nullptr : &found->second;
}

JSONValue JSONValue::fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return boolean(value.toBool());
    case QJsonValue::Double:
        return number(value.toDouble());
    case QJsonValue::String:
        return string(value.toString());
    case QJsonValue::Array: {
        Array elements;
        for (const QJsonValue &element : value.toArray())
            elements.push_back(fromJson(element));
        return array(std::move(elements));
    }
    case QJsonValue::Object: {
        Object members;
        // Held in a named object because begin() and end() must come from the same one.
        const QJsonObject source = value.toObject();
        for (auto it = source.begin(); it != source.end(); ++it)
            members.emplace_back(it.key(), fromJson(it.value()));
        return object(std::move(members));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return JSONValue();
}

QJsonValue JSONValue::toJson() const
{
    return json_value_detail::toStored(*this).toQJson();
}

std::optional<QByteArray> JSONValue::compactJSON() const
{
    return writeJson(json_value_detail::toStored(*this));
}

std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    // 5.0 equals its truncation and goes on; 1.5 truncates to 1 and is refused.
    if (!value.isDouble() || value.toDouble() != std::trunc(value.toDouble()))
        return std::nullopt;
    // toInteger falls back to its argument when the number does not fit; two fall-backs tell the cases apart.
    const qint64 first = value.toInteger(0);
    // For 1e300 the two calls give 0 and 1, so it is refused; a real 0 gives 0 twice and passes.
    if (first != value.toInteger(1))
        return std::nullopt;
    return first;
}

bool JSONValue::operator==(const JSONValue &other) const
{
    if (kind() != other.kind())
        return false;
    // Arrays compare element by element through this same operator, so objects nested in them are
    // still matched regardless of member order.
    if (kind() != Kind::object)
        return m_value == other.m_value;
    const Object &mine = toObject();
    if (mine.size() != other.toObject().size())
        return false;
    // Keys are unique within an object, so equal sizes and every key matched make the same key set.
    return std::all_of(mine.begin(), mine.end(), [&other](const auto &m) {
        const JSONValue *theirs = other.member(m.first);
        return theirs && *theirs == m.second;
    });
}

} // namespace pelko
