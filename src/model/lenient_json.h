#pragma once
// Readers for JSON written by a language model. A model keeps to no schema: keys go missing or hold null,
// numbers arrive as text ("#3"), a list arrives as one string, "None" stands for nothing, and one malformed item
// sits among good ones. None of these readers fails; each gives its fallback instead. A key that is missing and a
// key that holds null are the same thing here.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pelko {

// Trimmed text, number as text ("3.0", "2.5"), or an all-string array joined by "\n"; otherwise "".
QString lenientString(const QJsonObject &object, QStringView key);
// lenientString, absent when empty or one of the words that mean nothing ("null", "none", "n/a" in any case,
// "无", "未提及"), compared against the whole text only.
std::optional<QString> lenientOptionalString(const QJsonObject &object, QStringView key);
// An all-string array (elements trimmed, empty ones dropped) or one string as a list of one.
QStringList lenientStringList(const QJsonObject &object, QStringView key);
// A number truncated toward zero, or the digits of a string (intFromDigits).
std::optional<qint64> lenientInt(const QJsonObject &object, QStringView key);
// An array of numbers and digit strings (unreadable elements dropped), or one lenientInt as a list of one.
QList<qint64> lenientIntList(const QJsonObject &object, QStringView key);

// The ASCII digits among all numeric characters of `text`, read as one integer: "#3" gives 3, "第12段" 12,
// "3-5" 35. Absent when there are none, when any numeric character is not 0-9 ("三", full-width digits) or when
// the value does not fit 64 bits.
std::optional<qint64> intFromDigits(QStringView text);

// A JSON number truncated toward zero; absent for anything else and for numbers beyond 64 bits.
std::optional<qint64> truncatedInteger(const QJsonValue &value);

// One element of a list of integers as the model wrote it.
struct FlexIntElement {
    std::optional<qint64> value;

    static FlexIntElement read(const QJsonValue &element);
};

// One element of a list of objects; empty when the element could not be read.
template<typename T>
struct LossyBox {
    std::optional<T> value;

    static LossyBox read(const QJsonValue &element)
    {
        auto decoded = T::fromJson(element);
        return decoded ? LossyBox{std::move(*decoded)} : LossyBox{};
    }
};

// The readable elements of an array of objects, in order; anything but an array (a single object included)
// gives the empty list.
template<typename T>
QList<T> lossyList(const QJsonObject &object, QStringView key)
{
    QList<T> result;
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return result;
    const QJsonArray array = value.toArray();
    result.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (auto box = LossyBox<T>::read(element); box.value)
            result.append(std::move(*box.value));
    }
    return result;
}

} // namespace pelko
