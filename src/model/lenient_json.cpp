/*
 * Turns loosely typed JSON values into strings, integers and lists, with an empty result where
 * nothing fits. A missing key reads as an undefined value, which fails the same type tests as null
 * and so takes the same fallback. Integers, single or in a list, pass through
 * FlexIntElement::read, which picks the reader for numbers or for strings. Arrays of strings are
 * taken whole or not at all, while integer arrays lose only their unreadable elements.
 */
#include "model/lenient_json.h"

#include "core/stored_json.h"

#include <algorithm>
#include <cmath>
#include <unicode/uchar.h>

namespace pelko {

namespace lenient_json_detail {

// The shortest text that reads back as the same double, with ".0" after a whole number (3 gives "3.0").
QString numberText(double value)
{
    QString text = QString::fromLatin1(formatJsonDouble(value));
    // A point or an exponent brings in other characters, so "-3" becomes "-3.0" while "2.5" stays.
    const bool plainInteger = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() || c == u'-'; });
    if (plainInteger)
        text += u".0";
    return text;
}

bool allStrings(const QJsonArray &array)
{
    // True for an empty array too, which then joins to "" or gives an empty list.
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &element) { return element.isString(); });
}

} // namespace

std::optional<qint64> truncatedInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Qt keeps integers that fit 64 bits exactly; a double would round those above 2^53.
    const JsonValue number = JsonValue::fromQJson(value);
    if (number.isInteger())
        return number.toInteger();
    // 2.9 gives 2 and -2.9 gives -2. The range test below is negated on purpose: comparisons with
    // NaN are false, so NaN is turned away as well.
    const double d = std::trunc(number.toDouble());
    // 2^63 is exact as a double; anything at or beyond it (or not finite) has no 64-bit integer.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        return std::nullopt;
    return qint64(d);
}

std::optional<qint64> intFromDigits(QStringView text)
{
    bool any = false;
    qint64 result = 0;
    // Works on whole code points, because a numeric character outside the basic plane would
    // otherwise arrive as two surrogates without a numeric type.
    const QList<uint> scalars = text.toUcs4();
    for (const uint c : scalars) {
        // Characters without a numeric type are skipped, signs included, so "-5" reads as 5.
        if (u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) == U_NT_NONE)
            continue;
        // One other numeric character rejects the whole text: "3½" gives nothing, not 3.
        if (c < '0' || c > '9')
            return std::nullopt;
        // Tells "0" from a text without digits, as the result is 0 in both cases.
        any = true;
        // Both steps are checked: 9223372036854775807 still fits, while a final 8 in its place
        // overflows in the addition.
        if (__builtin_mul_overflow(result, qint64(10), &result)
            || __builtin_add_overflow(result, qint64(c - '0'), &result))
            return std::nullopt;
    }
    if (!any)
        return std::nullopt;
    return result;
}

QString lenientString(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isString())
        return value.toString().trimmed(); // QChar::isSpace is exactly tab, U+000A-U+000D, U+0085 and category Z
    if (value.isDouble())
        return lenient_json_detail::numberText(value.toDouble());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // One element of another type empties the whole result, so no partial text gets through.
        if (!lenient_json_detail::allStrings(array))
            return {};
        // Elements are joined untrimmed, unlike in lenientStringList: ["a ", "b"] gives "a \nb".
        QStringList parts;
        parts.reserve(array.size());
        for (const QJsonValue &element : array)
            parts.append(element.toString());
        return parts.join(u'\n');
    }
    return {};
}

std::optional<QString> lenientOptionalString(const QJsonObject &object, QStringView key)
{
    QString text = lenientString(object, key);
    if (text.isEmpty())
        return std::nullopt;
    // A plain string arrives trimmed, so " None " counts as nothing, while "none given" is kept.
    const QString lower = text.toLower();
    if (lower == u"null" || lower == u"none" || lower == u"n/a" || text == u"无" || text == u"未提及")
        return std::nullopt;
    return text;
}

QStringList lenientStringList(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    QStringList result;
    // A blank string gives an empty list, not a list holding one empty text.
    if (value.isString()) {
        if (QString text = value.toString().trimmed(); !text.isEmpty())
            result.append(std::move(text));
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (!lenient_json_detail::allStrings(array))
            return result;
        for (const QJsonValue &element : array) {
            if (QString text = element.toString().trimmed(); !text.isEmpty())
                result.append(std::move(text));
        }
    }
    return result;
}

std::optional<qint64> lenientInt(const QJsonObject &object, QStringView key)
{
    return FlexIntElement::read(object.value(key)).value;
}

QList<qint64> lenientIntList(const QJsonObject &object, QStringView key)
{
    QList<qint64> result;
    const QJsonValue value = object.value(key);
    // Order and duplicates are kept: [3, "#3", null, "x"] gives 3, 3.
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array) {
            if (const auto number = FlexIntElement::read(element).value)
                result.append(*number);
        }
    } else if (const auto number = lenientInt(object, key)) {
        result.append(*number);
    }
    return result;
}

FlexIntElement FlexIntElement::read(const QJsonValue &element)
{
    if (element.isDouble())
        return {truncatedInteger(element)};
    if (element.isString())
        return {intFromDigits(element.toString())};
    // Booleans, null, undefined, arrays and objects all end here without a value.
    return {};
}

} // namespace pelko
