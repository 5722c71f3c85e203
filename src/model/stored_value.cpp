/*
 * Decides whether a value may go into a property and how two values sort. A comparison first ranks
 * each value by storage class, and differing classes settle it at once. Equal classes lead to a
 * comparison by number, text or bytes, whose helpers rely on that ranking and read the variant
 * without checking it again. Nothing here keeps state between calls.
 */
#include "model/stored_value.h"

#include "core/stored_json.h"

#include <cmath>

namespace pelko {

namespace stored_value_detail {

template<typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// A date is tested through the same number that realOf compares it by, so a date holding NaN ranks
// with the absent values.
bool isNaN(const StoredValue &value)
{
    if (const auto *real = std::get_if<double>(&value))
        return std::isnan(*real);
    if (const auto *date = std::get_if<Date>(&value))
        return std::isnan(date->timeIntervalSinceReferenceDate());
    return false;
}

// SQLite's storage classes in its own order; SQLite keeps a NaN as NULL.
int storageClass(const StoredValue &value)
{
    // Must come before the visit, which would put a NaN in class 1. There it is neither less nor
    // greater than anything, so it would compare equal to every number and break sorting.
    if (isAbsent(value) || isNaN(value))
        return 0;
    return std::visit(Overloaded{[](std::monostate) { return 0; }, [](bool) { return 1; }, [](qint64) { return 1; },
                                 [](double) { return 1; }, [](const Date &) { return 1; },
                                 [](const QString &) { return 2; }, [](const QUuid &) { return 2; },
                                 [](const QByteArray &) { return 3; }},
                      value);
}

bool isIntegral(const StoredValue &value)
{
    return std::holds_alternative<bool>(value) || std::holds_alternative<qint64>(value);
}

// Expects a value that isIntegral accepts; std::get throws for any other.
qint64 integerOf(const StoredValue &value)
{
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag ? 1 : 0;
    return std::get<qint64>(value);
}

// Expects a value of class 1.
double realOf(const StoredValue &value)
{
    if (isIntegral(value))
        return double(integerOf(value));
    if (const auto *date = std::get_if<Date>(&value))
        return date->timeIntervalSinceReferenceDate();
    return std::get<double>(value);
}

// Expects a value of class 2. A UUID is turned into its text first, so it can be ordered against
// plain strings.
QString textOf(const StoredValue &value)
{
    if (const auto *uuid = std::get_if<QUuid>(&value))
        return uuidText(*uuid);
    return std::get<QString>(value);
}

// UTF-16 units moved so that comparing them orders by code point (as UTF-8 bytes do): surrogates go above the
// rest of the Basic Multilingual Plane.
char32_t codePointOrderKey(char16_t unit)
{
    // Closes the gap left by the surrogates: 0xFF5E becomes 0xF75E, while the surrogate 0xD83D
    // becomes 0xF83D and so sorts after it, as its code point above 0xFFFF requires.
    if (unit >= 0xE000)
        return char32_t(unit) - 0x800;
    if (unit >= 0xD800)
        return char32_t(unit) + 0x2000;
    return unit;
}

std::weak_ordering compareTexts(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return codePointOrderKey(a[i].unicode()) <=> codePointOrderKey(b[i].unicode());
    }
    // With no differing unit the shorter text comes first: "ab" before "abc".
    return a.size() <=> b.size();
}

} // namespace

// The alternative must match exactly, with no conversion: a bool does not fit an integer property,
// nor a qint64 a real one.
bool fitsStoredType(const StoredValue &value, StoredType type, bool optional)
{
    switch (type) {
    case StoredType::boolean:
        return std::holds_alternative<bool>(value) || (optional && isAbsent(value));
    case StoredType::integer:
        return std::holds_alternative<qint64>(value) || (optional && isAbsent(value));
    case StoredType::real:
        return std::holds_alternative<double>(value) || (optional && isAbsent(value));
    case StoredType::text:
        return std::holds_alternative<QString>(value) || (optional && isAbsent(value));
    case StoredType::bytes:
        return std::holds_alternative<QByteArray>(value) || (optional && isAbsent(value));
    case StoredType::uuid:
        return std::holds_alternative<QUuid>(value) || (optional && isAbsent(value));
    case StoredType::date:
        return std::holds_alternative<Date>(value) || (optional && isAbsent(value));
    }
    return false;
}

std::weak_ordering compareStoredValues(const StoredValue &a, const StoredValue &b)
{
    const int classA = stored_value_detail::storageClass(a);
    const int classB = stored_value_detail::storageClass(b);
    if (classA != classB)
        return classA <=> classB;
    switch (classA) {
    case 1: {
        // Compared as integers because a double cannot tell 9007199254740992 from
        // 9007199254740993.
        if (stored_value_detail::isIntegral(a) && stored_value_detail::isIntegral(b))
            return stored_value_detail::integerOf(a) <=> stored_value_detail::integerOf(b);
        const double x = stored_value_detail::realOf(a);
        const double y = stored_value_detail::realOf(b);
        if (x < y)
            return std::weak_ordering::less;
        return y < x ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
    case 2:
        return stored_value_detail::compareTexts(stored_value_detail::textOf(a), stored_value_detail::textOf(b));
    case 3: {
        const QByteArray &x = std::get<QByteArray>(a);
        const QByteArray &y = std::get<QByteArray>(b);
        // memcmp compares unsigned bytes, so 0x80 sorts after 0x7F; a shared prefix leaves the
        // order to the sizes.
        const int order = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
        if (order != 0)
            return order < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
        return x.size() <=> y.size();
    }
    // Class 0 on both sides: an absent value and a NaN are equal here.
    default:
        return std::weak_ordering::equivalent;
    }
}

} // namespace pelko
