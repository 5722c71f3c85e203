#include "library/record_query.h"

#include "core/stored_json.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelko {

struct RecordFilter::Node {
    enum class Kind { condition, all, any };
    Kind kind = Kind::condition;
    int property = -1;
    Op op = Op::equal;
    StoredValue value;
    std::vector<std::shared_ptr<const Node>> children;
};

namespace record_query_detail {

using Node = RecordFilter::Node;
using Op = RecordFilter::Op;

std::shared_ptr<const Node> combine(Node::Kind kind, const std::shared_ptr<const Node> &a,
                                    const std::shared_ptr<const Node> &b)
{
    auto node = std::make_shared<Node>();
    node->kind = kind;
    for (const auto &side : {a, b}) {
        if (side->kind == kind)
            node->children.insert(node->children.end(), side->children.begin(), side->children.end());
        else
            node->children.push_back(side);
    }
    return node;
}

// Asks for `bytes` from `address` on to be brought into the cache, without waiting for them.
void prefetch(const void *address, qsizetype bytes)
{
#if defined(__GNUC__)
    constexpr qsizetype kLine = 64;
    const char *from = static_cast<const char *>(address);
    for (qsizetype offset = 0; from && offset < bytes; offset += kLine)
        __builtin_prefetch(from + offset);
#else
    Q_UNUSED(address);
    Q_UNUSED(bytes);
#endif
}

bool conditionMatches(const Node &node, const StoredRecord &record)
{
    const PropertyInfo &info = record.schema().properties[size_t(node.property)];
    if (node.op == Op::isAbsent || node.op == Op::isPresent) {
        // An external value is not loaded just to learn whether there is one.
        const bool absent = info.external ? record.isAbsent(node.property)
                                          : std::is_eq(compareStoredValues(record.value(node.property), {}));
        return absent == (node.op == Op::isAbsent);
    }
    const StoredValue &value = record.valueInPlace(node.property);
    if (node.op == Op::contains) {
        const auto *haystack = std::get_if<QString>(&value);
        const auto *needle = std::get_if<QString>(&node.value);
        return haystack && needle && RecordFilter::textContains(*haystack, *needle);
    }
    const std::weak_ordering order = compareStoredValues(value, node.value);
    if (node.op == Op::equal)
        return std::is_eq(order);
    if (node.op == Op::notEqual)
        return std::is_neq(order);
    // As in SQL, an absent value is neither less nor greater than anything.
    if (std::is_eq(compareStoredValues(value, {})) || std::is_eq(compareStoredValues(node.value, {})))
        return false;
    switch (node.op) {
    case Op::less:
        return std::is_lt(order);
    case Op::lessOrEqual:
        return std::is_lteq(order);
    case Op::greater:
        return std::is_gt(order);
    case Op::greaterOrEqual:
        return std::is_gteq(order);
    default:
        return false;
    }
}

bool nodeMatches(const Node &node, const StoredRecord &record)
{
    switch (node.kind) {
    case Node::Kind::condition:
        return conditionMatches(node, record);
    case Node::Kind::all:
        return std::all_of(node.children.begin(), node.children.end(),
                           [&](const auto &child) { return nodeMatches(*child, record); });
    case Node::Kind::any:
        return std::any_of(node.children.begin(), node.children.end(),
                           [&](const auto &child) { return nodeMatches(*child, record); });
    }
    return false;
}

QString conditionSql(const Node &node, const RecordSchema &schema, QVariantList &bindings,
                     const RecordFilter::ContainsCandidates &candidates)
{
    const PropertyInfo &info = schema.properties[size_t(node.property)];
    // Column names come from the schema, never from the caller.
    const QString column = u'"' + QString(info.name) + u'"';
    const auto bound = [&](QLatin1StringView op) -> QString {
        bindings << sqlValue(node.value);
        return column + op + u'?';
    };
    switch (node.op) {
    case Op::equal:
        return bound(QLatin1StringView(" IS "));
    case Op::notEqual:
        return bound(QLatin1StringView(" IS NOT "));
    case Op::less:
        return bound(QLatin1StringView(" < "));
    case Op::lessOrEqual:
        return bound(QLatin1StringView(" <= "));
    case Op::greater:
        return bound(QLatin1StringView(" > "));
    case Op::greaterOrEqual:
        return bound(QLatin1StringView(" >= "));
    case Op::contains:
        if (info.type != StoredType::text || !std::holds_alternative<QString>(node.value))
            return QStringLiteral("0");
        if (candidates) {
            if (const auto narrowed = candidates(node.property, std::get<QString>(node.value), bindings))
                return *narrowed;
        }
        bindings << sqlValue(node.value);
        return u"instr(" + column + u", ?) > 0";
    case Op::isAbsent:
        return column + u" IS NULL";
    case Op::isPresent:
        return column + u" IS NOT NULL";
    }
    return QStringLiteral("0");
}

QString nodeSql(const Node &node, const RecordSchema &schema, QVariantList &bindings,
                const RecordFilter::ContainsCandidates &candidates)
{
    if (node.kind == Node::Kind::condition)
        return conditionSql(node, schema, bindings, candidates);
    QStringList parts;
    for (const auto &child : node.children)
        parts << u'(' + nodeSql(*child, schema, bindings, candidates) + u')';
    return parts.join(node.kind == Node::Kind::all ? u" AND " : u" OR ");
}

} // namespace

RecordFilter RecordFilter::condition(int property, record_query_detail::Op op, StoredValue value)
{
    auto node = std::make_shared<record_query_detail::Node>();
    node->property = property;
    node->op = op;
    node->value = std::move(value);
    return RecordFilter(std::move(node));
}

RecordFilter operator&&(const RecordFilter &a, const RecordFilter &b)
{
    if (!a.m_node || !b.m_node)
        return a.m_node ? a : b;
    return RecordFilter(record_query_detail::combine(RecordFilter::Node::Kind::all, a.m_node, b.m_node));
}

RecordFilter operator||(const RecordFilter &a, const RecordFilter &b)
{
    if (!a.m_node || !b.m_node)
        return RecordFilter();
    return RecordFilter(record_query_detail::combine(RecordFilter::Node::Kind::any, a.m_node, b.m_node));
}

bool RecordFilter::matches(const StoredRecord &record) const
{
    return !m_node || record_query_detail::nodeMatches(*m_node, record);
}

std::vector<char> RecordFilter::matchEach(std::span<const StoredRecord *const> records) const
{
    std::vector<char> answers(records.size(), 0);
    const Node *node = m_node.get();
    const QString *needle = node ? std::get_if<QString>(&node->value) : nullptr;
    if (!node || node->kind != Node::Kind::condition || node->op != Op::contains || !needle) {
        for (size_t at = 0; at < records.size(); ++at)
            answers[at] = records[at] && matches(*records[at]);
        return answers;
    }
    // How far ahead the records, then their texts, are asked for: enough reads in flight to cover the wait for
    // memory, not so many that the first are pushed out of the cache before their turn.
    constexpr size_t kRecordsAhead = 8;
    constexpr size_t kValuesAhead = 4;
    constexpr size_t kTextsAhead = 6;
    // The first lines of a text: the first match of a short needle is usually within them, and the processor goes
    // on fetching the following lines itself once a text is read in order.
    constexpr qsizetype kTextBytesAhead = 512;
    // Each record's text in place (left null where the value is no text), read first for all: the records' values
    // are fetched from memory side by side instead of one after another.
    std::vector<QStringView> texts(records.size());
    std::vector<char> isText(records.size(), 0);
    for (size_t at = 0; at < records.size(); ++at) {
        if (at + kRecordsAhead < records.size() && records[at + kRecordsAhead])
            record_query_detail::prefetch(records[at + kRecordsAhead], qsizetype(sizeof(StoredRecord)));
        // The record itself was asked for earlier; now the value it points to.
        if (at + kValuesAhead < records.size() && records[at + kValuesAhead])
            record_query_detail::prefetch(&records[at + kValuesAhead]->valueInPlace(node->property),
                                          qsizetype(sizeof(StoredValue)));
        if (!records[at])
            continue;
        if (const auto *text = std::get_if<QString>(&records[at]->valueInPlace(node->property))) {
            texts[at] = *text;
            isText[at] = 1;
        }
    }
    for (size_t at = 0; at < records.size(); ++at) {
        if (at + kTextsAhead < records.size()) {
            const QStringView ahead = texts[at + kTextsAhead];
            record_query_detail::prefetch(ahead.data(), std::min(ahead.size() * qsizetype(sizeof(QChar)),
                                                                 kTextBytesAhead));
        }
        answers[at] = isText[at] && textContains(texts[at], *needle);
    }
    return answers;
}

bool RecordFilter::textContains(QStringView text, QStringView needle)
{
    // Longer needles are left to Qt's search, which skips ahead by the needle's length; short texts cost little.
    constexpr qsizetype kLongestNeedle = 5;
    constexpr qsizetype kShortestText = 32;
    const qsizetype size = text.size();
    const qsizetype length = needle.size();
    if (length < 2 || length > kLongestNeedle || size < kShortestText)
        return text.contains(needle);
    const char16_t *units = text.utf16();
    const char16_t first = needle.utf16()[0];
    const char16_t second = needle.utf16()[1];
    // Where the needle may start: from 0 to `last`.
    const qsizetype last = size - length;
    const auto restMatches = [&](qsizetype at) {
        return std::memcmp(units + at + 2, needle.utf16() + 2, size_t(length - 2) * sizeof(char16_t)) == 0;
    };
    qsizetype at = 0;
#if defined(__SSE2__)
    const __m128i firsts = _mm_set1_epi16(short(first));
    const __m128i seconds = _mm_set1_epi16(short(second));
    // Eight places at a time: where a unit equals the first character and the next one the second. Both loads end
    // within the text.
    for (; at + 9 <= size; at += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at + 1));
        unsigned both = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi16(here, firsts), _mm_cmpeq_epi16(next, seconds))));
        // Two bits for each place.
        while (both) {
            const int place = __builtin_ctz(both) / 2;
            const qsizetype start = at + place;
            if (start <= last && restMatches(start))
                return true;
            both &= ~(3u << (place * 2));
        }
    }
#endif
    for (; at <= last; ++at) {
        if (units[at] == first && units[at + 1] == second && restMatches(at))
            return true;
    }
    return false;
}

QString RecordFilter::sql(const RecordSchema &schema, QVariantList &bindings,
                          const ContainsCandidates &candidates) const
{
    return m_node ? record_query_detail::nodeSql(*m_node, schema, bindings, candidates) : QStringLiteral("1");
}

QVariant sqlValue(const StoredValue &value)
{
    struct Visitor {
        QVariant operator()(std::monostate) const { return QVariant(); }
        QVariant operator()(bool flag) const { return qint64(flag ? 1 : 0); }
        QVariant operator()(qint64 number) const { return number; }
        QVariant operator()(double number) const { return number; }
        // A null QString or QByteArray would be bound as NULL.
        QVariant operator()(const QString &text) const { return text.isNull() ? QString::fromLatin1("") : text; }
        QVariant operator()(const QByteArray &bytes) const { return bytes.isNull() ? QByteArray("") : bytes; }
        QVariant operator()(const QUuid &uuid) const { return uuidText(uuid); }
        QVariant operator()(const Date &date) const { return date.timeIntervalSinceReferenceDate(); }
    };
    return std::visit(Visitor{}, value);
}

QVariant sqlValueToWrite(const StoredValue &value)
{
    // Bytes bound to the placeholder become text in the database's encoding, UTF-8, unchanged; an empty text stays
    // a text (empty bytes would be bound as NULL).
    if (const QString *text = std::get_if<QString>(&value); text && !text->isEmpty() && text->isValidUtf16())
        return text->toUtf8();
    return sqlValue(value);
}

StoredValue storedValueFromSql(const QVariant &value, bool isNull, const PropertyInfo &property)
{
    if (isNull) {
        if (property.optional)
            return {};
        // SQLite keeps a NaN as NULL.
        if (property.type == StoredType::real)
            return qQNaN();
        if (property.type == StoredType::date)
            return Date::fromReferenceSeconds(qQNaN());
        return property.defaultValue;
    }
    switch (property.type) {
    case StoredType::boolean:
        return value.toLongLong() != 0;
    case StoredType::integer:
        return qint64(value.toLongLong());
    case StoredType::real:
        return value.toDouble();
    case StoredType::text: {
        QString text = value.toString();
        return text.isNull() ? QString::fromLatin1("") : text;
    }
    case StoredType::bytes: {
        QByteArray bytes = value.toByteArray();
        return bytes.isNull() ? QByteArray("") : bytes;
    }
    case StoredType::uuid:
        if (const std::optional<QUuid> uuid = parseUuid(value.toString()))
            return *uuid;
        return property.optional ? StoredValue() : StoredValue(QUuid());
    case StoredType::date:
        return Date::fromReferenceSeconds(value.toDouble());
    }
    return {};
}

} // namespace pelko
