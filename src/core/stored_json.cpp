/*
 * Holds JSON as a tree of variants and turns it into bytes in one recursive pass: writeJson starts
 * writeValue, which passes strings and keys to appendJsonString and finite doubles to
 * formatJsonDouble. A non-finite double ends the pass at every level, and writeJson then drops the
 * partial output. fromQJson and toQJson convert between this tree and Qt's values. The date and
 * UUID readers return nothing for input they refuse, so a caller can tell it from a real value.
 */
#include "core/stored_json.h"

#include "core/internet_date.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace pelko {

JsonObject::JsonObject(std::initializer_list<std::pair<QString, JsonValue>> members)
{
    // A key listed twice keeps its first place and takes its last value: a=1, b=2, a=3 becomes
    // a=3, b=2.
    for (const auto &[key, value] : members)
        insert(key, value);
}

JsonObject &JsonObject::insert(const QString &key, JsonValue value)
{
    for (auto &member : m_members) {
        if (member.first == key) {
            member.second = std::move(value);
            return *this;
        }
    }
    m_members.emplace_back(key, std::move(value));
    return *this;
}

JsonObject &JsonObject::appendDistinct(const QString &key, JsonValue value)
{
    // A key that is already present would be held twice: find() returns the first, while writeJson
    // writes both.
    m_members.emplace_back(key, std::move(value));
    return *this;
}

// The pointer leads into the member vector, so a later insert or append may leave it dangling. Use
// it before changing the object.
const JsonValue *JsonObject::find(const QString &key) const
{
    for (const auto &member : m_members) {
        if (member.first == key)
            return &member.second;
    }
    return nullptr;
}

bool JsonObject::operator==(const JsonObject &other) const
{
    // Vectors compare element by element, so the same members in another order are not equal.
    return m_members == other.m_members;
}

qint64 JsonValue::toInteger() const
{
    if (isInteger())
        return std::get<qint64>(m_value);
    // The fraction is cut off toward zero: 2.9 gives 2 and -2.9 gives -2. The double has to be
    // finite and within the range of qint64.
    if (isDouble())
        return qint64(std::get<double>(m_value));
    return 0;
}

double JsonValue::toDouble() const
{
    if (isDouble())
        return std::get<double>(m_value);
    // Beyond 2^53 not every integer has a double of its own, so the result may be rounded.
    if (isInteger())
        return double(std::get<qint64>(m_value));
    return 0.0;
}

const JsonArray &JsonValue::toArray() const
{
    // A value of another kind still needs something to refer to, hence one shared empty array.
    // Otherwise the reference points into this value and lasts no longer than it does.
    static const JsonArray empty;
    return isArray() ? std::get<JsonArray>(m_value) : empty;
}

const JsonObject &JsonValue::toObject() const
{
    static const JsonObject empty;
    return isObject() ? std::get<JsonObject>(m_value) : empty;
}

JsonValue JsonValue::fromQJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        // Qt keeps integers that fit in 64 bits exactly; everything else is a double.
        const QVariant variant = value.toVariant();
        // The kind chosen here matters later: the variant compares its alternative first, so an
        // integer 5 and a double 5.0 are unequal as JsonValue.
        if (variant.typeId() == QMetaType::LongLong)
            return variant.toLongLong();
        return value.toDouble();
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        JsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.push_back(fromQJson(element));
        return array;
    }
    case QJsonValue::Object: {
        JsonObject object;
        const QJsonObject source = value.toObject();
        for (auto it = source.begin(); it != source.end(); ++it)
            object.insert(it.key(), fromQJson(it.value()));
        return object;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Undefined becomes null as well, so the way back through toQJson gives Null for both.
    return {};
}

QJsonValue JsonValue::toQJson() const
{
    if (isBool())
        return toBool();
    if (isInteger())
        return toInteger();
    if (isDouble())
        return toDouble();
    if (isString())
        return toString();
    if (isArray()) {
        QJsonArray array;
        for (const JsonValue &element : toArray())
            array.append(element.toQJson());
        return array;
    }
    if (isObject()) {
        QJsonObject object;
        // QJsonObject::insert replaces, so a key held twice ends with its last value here, unlike
        // in find().
        for (const auto &[key, value] : toObject().members())
            object.insert(key, value.toQJson());
        return object;
    }
    return QJsonValue::Null;
}

// The caller keeps NaN and infinity out, as writeValue does: to_chars would spell them as words,
// which are not JSON.
QByteArray formatJsonDouble(double value)
{
    // Ample for both forms: a sign and at most 16 digits for the whole numbers, about 24
    // characters for the shortest form. That is why the result's error code is not looked at.
    char buffer[64];
    // The shortest form alone turns round whole numbers into exponents ("1e+05", a date of "7.5e+08"); every whole
    // number a double holds exactly is written in plain digits, as peers write it.
    constexpr double kExactWholeLimit = 9007199254740992.0; // 2^53
    // 100000.0 passes and gives "100000"; 0.5 has a fraction and 1e300 is past the limit, so both
    // take the shortest form, "0.5" and "1e+300".
    const bool exactWhole = std::trunc(value) == value && std::fabs(value) < kExactWholeLimit;
    const auto result = exactWhole ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                                   : std::to_chars(buffer, buffer + sizeof buffer, value);
    QByteArray text(buffer, result.ptr - buffer);
    if (text == "-0")
        return "-0";
    return text;
}

namespace stored_json_detail {

// Bit 1 for the bytes JSON always escapes, bit 2 for "/", which only the stored form escapes.
constexpr std::array<quint8, 256> kEscapes = [] {
    // Entries not set below stay zero, so bytes from 0x80 up are copied as they are and multi-byte
    // characters stay whole.
    std::array<quint8, 256> table{};
    for (int byte = 0; byte < 0x20; ++byte)
        table[byte] = 1;
    table['"'] = 1;
    table['\\'] = 1;
    table['/'] = 2;
    return table;
}();

} // namespace

void appendJsonString(QByteArray &out, const QString &text, JsonWriteOptions options)
{
    // Without an early exit or branches, so that the compiler looks at many units at once. Where slashes stay as
    // they are, U+0001 stands in for "/" (a control character is escaped anyway).
    const char16_t slash = options.escapeSlashes ? u'/' : char16_t(1);
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype length = text.size();
    char16_t needsEscape = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        needsEscape |= char16_t(unit < 0x20) | char16_t(unit == u'"') | char16_t(unit == u'\\')
            | char16_t(unit == slash);
    }
    if (!needsEscape) {
        // Most texts need no escape: encoded straight into the output, without a UTF-8 copy of their own.
        QStringEncoder encoder(QStringConverter::Utf8);
        // Leaves one byte for the opening quote. With 10 bytes in out and a text of four ASCII
        // letters, the quote goes to index 10, the letters to 11 to 14, the closing quote to 15,
        // and the final size is 16.
        const qsizetype start = out.size() + 1;
        const qsizetype needed = start + encoder.requiredSpace(text.size()) + 1;
        // Growing to at least double keeps many short strings from each causing a new allocation
        // and a copy of the output so far.
        if (out.capacity() < needed)
            out.reserve(std::max(needed, 2 * out.capacity()));
        out.resize(needed);
        char *data = out.data();
        data[start - 1] = '"';
        char *end = encoder.appendToBuffer(data + start, text);
        *end++ = '"';
        // requiredSpace is an upper bound, so the unused end is cut off here.
        out.resize(end - data);
        return;
    }
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    const char *bytes = utf8.constData();
    // 3 tests both bits of the table; 1 leaves "/" in the plain runs.
    const quint8 escaped = options.escapeSlashes ? 3 : 1;
    // Long texts are mostly plain: they go over in runs, not byte by byte.
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (!(stored_json_detail::kEscapes[byte] & escaped))
            continue;
        // Copies the plain run before this byte. For a"b the quote at index 1 copies a, plainFrom
        // becomes 2, and the append after the loop copies b.
        out.append(bytes + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", byte);
            out += code;
        }
        }
    }
    out.append(bytes + plainFrom, utf8.size() - plainFrom);
    out += '"';
}

namespace stored_json_detail {

void newLine(QByteArray &out, const JsonWriteOptions &options, int depth)
{
    if (!options.pretty)
        return;
    out += '\n';
    // Two spaces per level, so depth 2 indents by four.
    out.append(qsizetype(2) * depth, ' ');
}

// Appends to out and calls itself once per nesting level; depth only sets the indentation. After
// false, out ends in the middle of a value and has to be thrown away.
bool writeValue(QByteArray &out, const JsonValue &value, const JsonWriteOptions &options, int depth = 0)
{
    if (value.isNull()) {
        out += "null";
    } else if (value.isBool()) {
        out += value.toBool() ? "true" : "false";
    } else if (value.isInteger()) {
        out += QByteArray::number(value.toInteger());
    } else if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return false;
        out += formatJsonDouble(d);
    } else if (value.isString()) {
        appendJsonString(out, value.toString(), options);
    } else if (value.isArray()) {
        const JsonArray &elements = value.toArray();
        out += '[';
        bool first = true;
        for (const JsonValue &element : elements) {
            if (!first)
                out += ',';
            first = false;
            newLine(out, options, depth + 1);
            if (!writeValue(out, element, options, depth + 1))
                return false;
        }
        // The closing bracket goes back to the array's own depth. An empty array skips this and
        // stays on one line.
        if (!elements.empty())
            newLine(out, options, depth);
        out += ']';
    } else {
        const auto &members = value.toObject().members();
        // Sorting moves these pointers only, so the object keeps its insertion order and no member
        // is copied.
        std::vector<const std::pair<QString, JsonValue> *> ordered;
        ordered.reserve(members.size());
        for (const auto &member : members)
            ordered.push_back(&member);
        // QString's own order goes by UTF-16 units and differs above U+FFFF: U+1F600 starts with
        // 0xD83D and would come before U+FF5E, but its UTF-8 form starts with 0xF0, after 0xEF.
        if (options.sortedKeys) {
            // Sorted by UTF-8 bytes, as the compared forms expect across platforms.
            std::sort(ordered.begin(), ordered.end(),
                      [](const auto *a, const auto *b) { return a->first.toUtf8() < b->first.toUtf8(); });
        }
        out += '{';
        bool first = true;
        for (const auto *member : ordered) {
            if (!first)
                out += ',';
            first = false;
            newLine(out, options, depth + 1);
            appendJsonString(out, member->first, options);
            out += options.pretty ? " : " : ":";
            if (!writeValue(out, member->second, options, depth + 1))
                return false;
        }
        if (!ordered.empty())
            newLine(out, options, depth);
        out += '}';
    }
    return true;
}

} // namespace

std::optional<QByteArray> writeJson(const JsonValue &value, JsonWriteOptions options)
{
    QByteArray out;
    if (!stored_json_detail::writeValue(out, value, options))
        return std::nullopt;
    return out;
}

JsonValue storedDate(Date date)
{
    return date.timeIntervalSinceReferenceDate();
}

JsonValue internetDate(Date date)
{
    return internetDateTimeText(date);
}

std::optional<Date> readInternetDate(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return parseInternetDateTime(value.toString());
}

std::optional<Date> readStoredDate(const QJsonValue &value)
{
    // isDouble() is true for every JSON number, so a date written without a fraction is accepted
    // too.
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds))
        return std::nullopt;
    return Date::fromReferenceSeconds(seconds);
}

QString uuidText(const QUuid &uuid)
{
    // QUuid writes lower-case digits, so the upper case of the stored form is made here.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString &text)
{
    // QUuid::fromString also takes text in braces, which is 38 characters long; the length and the
    // loop below hold the input to the one form.
    if (text.size() != 36)
        return std::nullopt;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text.at(i);
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // A non-ASCII character is tested as 'x', which is no hexadecimal digit. This refuses it
        // and keeps the argument of isxdigit within the range it is defined for.
        if (dash ? c != u'-' : !isxdigit(c.unicode() < 128 ? c.toLatin1() : 'x'))
            return std::nullopt;
    }
    const QUuid uuid = QUuid::fromString(text);
    // fromString gives the null UUID both for a failure and for the all-zero text, so only the
    // text tells them apart.
    if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

} // namespace pelko
