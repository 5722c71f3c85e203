/*
 * Keeps a record's property values sparsely: a bit mask tells which properties have a slot, the
 * slots lie packed in property order, and a property without one reads as its schema default.
 * Getters go through loaded(), which asks the context for a value that is not loaded yet. Writes
 * go through store(), which places the value, updates the masks and revision, and then notifies
 * listeners and the context; setValue() checks index and type first.
 */
#include "model/stored_record.h"

#include <QLoggingCategory>
#include <atomic>
#include <bit>
#include <cstring>

Q_LOGGING_CATEGORY(lcStoredRecord, "pelko.library")

namespace pelko {

namespace stored_record_detail {

std::atomic<quint64> &revisions()
{
    static std::atomic<quint64> counter{0};
    return counter;
}

// Whether two values are the same in every way a reader can tell: a null text is not an empty one, and reals
// are the same bits (0.0 and -0.0 differ).
bool sameValue(const StoredValue &a, const StoredValue &b)
{
    // Past this test both hold the same alternative, so the std::get calls below cannot throw.
    if (a.index() != b.index())
        return false;
    if (const auto *text = std::get_if<QString>(&a)) {
        const QString &other = std::get<QString>(b);
        // QString's own comparison takes null and empty as equal, hence the separate null test.
        return text->isNull() == other.isNull() && *text == other;
    }
    if (const auto *bytes = std::get_if<QByteArray>(&a)) {
        const QByteArray &other = std::get<QByteArray>(b);
        return bytes->isNull() == other.isNull() && *bytes == other;
    }
    if (const auto *real = std::get_if<double>(&a)) {
        const double other = std::get<double>(b);
        // Comparing bits also lets a NaN match an identical NaN, which == would not.
        return std::memcmp(real, &other, sizeof other) == 0;
    }
    return a == b;
}

} // namespace stored_record_detail

int RecordSchema::indexOf(QStringView name) const
{
    for (size_t i = 0; i < properties.size(); ++i) {
        if (properties[i].name == name)
            return int(i);
    }
    return -1;
}

StoredRecord::StoredRecord(const RecordSchema &schema)
    : m_schema(schema)
{
    // Each property owns one bit of the 64-bit masks, and shifting by 64 or more is undefined.
    Q_ASSERT(schema.properties.size() <= 64);
    touch();
}

void StoredRecord::touch() const
{
    // The counter is shared by all records, so two records do not get the same revision. Relaxed
    // order still gives each call its own number; the first is 1.
    m_revision = stored_record_detail::revisions().fetch_add(1, std::memory_order_relaxed) + 1;
}

void StoredRecord::applySchemaDefaults()
{
    // With no bit set, each property falls back to its default. The changed and unloaded masks
    // stay as they are, and no signal is sent.
    m_slotted = 0;
    m_slots.reset();
    touch();
}

qsizetype StoredRecord::slotOf(int property) const
{
    // Counts the slotted properties below this one. With 1, 4 and 6 slotted, property 4 keeps only
    // bit 1 after masking, so its slot is 1.
    return std::popcount(m_slotted & ((quint64(1) << property) - 1));
}

const StoredValue &StoredRecord::held(int property) const
{
    if (m_slotted & (quint64(1) << property))
        return m_slots[size_t(slotOf(property))];
    return m_schema.properties[size_t(property)].defaultValue;
}

void StoredRecord::hold(int property, StoredValue value)
{
    const quint64 bit = quint64(1) << property;
    if (m_slotted & bit) {
        // In place, even a default: a write moves no other value.
        m_slots[size_t(slotOf(property))] = std::move(value);
        return;
    }
    // A property without a slot already reads as its default, so storing that default allocates
    // nothing.
    if (stored_record_detail::sameValue(value, m_schema.properties[size_t(property)].defaultValue))
        return;
    const qsizetype count = std::popcount(m_slotted);
    const qsizetype at = slotOf(property);
    // Adding property 4 to slots for 1 and 6 gives at = 1: the first slot stays in front, the new
    // value follows, and the old second slot moves to index 2.
    auto grown = std::make_unique<StoredValue[]>(size_t(count + 1));
    std::move(m_slots.get(), m_slots.get() + at, grown.get());
    grown[size_t(at)] = std::move(value);
    std::move(m_slots.get() + at, m_slots.get() + count, grown.get() + at + 1);
    m_slots = std::move(grown);
    // Mask and array have to agree again on return, since slotOf() counts on one slot per set bit.
    m_slotted |= bit;
}

void StoredRecord::replaceValues(std::vector<StoredValue> values)
{
    Q_ASSERT(values.size() == m_schema.properties.size());
    // The first pass finds which values differ from their defaults, so the array is allocated once
    // at its exact size; the second fills it in ascending order, as slotOf() expects.
    quint64 slotted = 0;
    for (size_t property = 0; property < values.size(); ++property) {
        if (!stored_record_detail::sameValue(values[property], m_schema.properties[property].defaultValue))
            slotted |= quint64(1) << property;
    }
    auto slots = slotted ? std::make_unique<StoredValue[]>(size_t(std::popcount(slotted))) : nullptr;
    size_t at = 0;
    for (size_t property = 0; property < values.size(); ++property) {
        if (slotted & (quint64(1) << property))
            slots[at++] = std::move(values[property]);
    }
    m_slotted = slotted;
    m_slots = std::move(slots);
}

const StoredValue &StoredRecord::loaded(int property) const
{
    const quint64 bit = quint64(1) << property;
    if (m_unloaded & bit) {
        // Without a context the load counts as failed.
        if (std::optional<StoredValue> value = m_context ? m_context->loadExternal(*this, property) : std::nullopt) {
            // A property not loaded yet holds an empty stand-in, not its default (absent), so its slot is there
            // already: a read moves no value.
            const_cast<StoredRecord *>(this)->hold(property, std::move(*value));
            // Later reads now skip the context. The changed mask is left alone because loading is
            // not an edit, but the revision moves on.
            m_unloaded &= ~bit;
            touch();
        } else {
            // Reads as absent for now; the stored value stays untouched and the next read tries again.
            static const StoredValue absent;
            return absent;
        }
    }
    return held(property);
}

StoredValue StoredRecord::value(int property) const
{
    Q_ASSERT(property >= 0 && size_t(property) < m_schema.properties.size());
    return loaded(property);
}

// The reference may point into the slots, so it must not be kept across a write: a property
// gaining its first slot reallocates the array.
const StoredValue &StoredRecord::valueInPlace(int property) const
{
    Q_ASSERT(property >= 0 && size_t(property) < m_schema.properties.size());
    return loaded(property);
}

bool StoredRecord::setValue(int property, const StoredValue &value)
{
    // Both checks come before any change, so a false result leaves value, masks and revision as
    // they were.
    if (property < 0 || size_t(property) >= m_schema.properties.size())
        return false;
    const PropertyInfo &info = m_schema.properties[size_t(property)];
    if (!fitsStoredType(value, info.type, info.optional)) {
        qCWarning(lcStoredRecord) << "value of the wrong type for" << m_schema.entity << info.name;
        return false;
    }
    store(property, value);
    return true;
}

bool StoredRecord::isAbsent(int property) const
{
    return pelko::isAbsent(held(property));
}

void StoredRecord::store(int property, StoredValue value)
{
    const quint64 bit = quint64(1) << property;
    hold(property, std::move(value));
    // The written value replaces the one still to be loaded. With the bit left set, the next read
    // would load the stored value over it.
    m_unloaded &= ~bit;
    m_changed |= bit;
    touch();
    // Value, masks and revision are settled by now, since a directly connected listener may read
    // the record at once. The signal goes out even when the value is the same as before.
    Q_EMIT changed(property);
    if (m_context)
        m_context->recordChanged(*this, property);
}

template<typename T>
std::optional<T> StoredRecord::get(int property) const
{
    // The pointer form of get_if gives null for another alternative, so an absent value and one of
    // another type both read as nothing.
    if (const T *value = std::get_if<T>(&loaded(property)))
        return *value;
    return std::nullopt;
}

QString StoredRecord::text(int property) const
{
    return get<QString>(property).value_or(QString());
}

std::optional<QString> StoredRecord::optionalText(int property) const
{
    return get<QString>(property);
}

qint64 StoredRecord::integer(int property) const
{
    // A stored 0 and an absent value look alike here; optionalInteger() tells them apart.
    return get<qint64>(property).value_or(0);
}

std::optional<qint64> StoredRecord::optionalInteger(int property) const
{
    return get<qint64>(property);
}

double StoredRecord::real(int property) const
{
    // NaN marks the missing number and is unequal even to itself, so callers have to test for it
    // with an isnan check.
    return get<double>(property).value_or(qQNaN());
}

bool StoredRecord::boolean(int property) const
{
    return get<bool>(property).value_or(false);
}

QUuid StoredRecord::uuid(int property) const
{
    return get<QUuid>(property).value_or(QUuid());
}

std::optional<QUuid> StoredRecord::optionalUuid(int property) const
{
    return get<QUuid>(property);
}

Date StoredRecord::date(int property) const
{
    return get<Date>(property).value_or(Date::fromReferenceSeconds(qQNaN()));
}

std::optional<Date> StoredRecord::optionalDate(int property) const
{
    return get<Date>(property);
}

std::optional<QByteArray> StoredRecord::optionalBytes(int property) const
{
    return get<QByteArray>(property);
}

} // namespace pelko
