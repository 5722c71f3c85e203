#include "model/stored_record.h"

#include <QLoggingCategory>
#include <atomic>

Q_LOGGING_CATEGORY(lcStoredRecord, "pelko.library")

namespace pelko {

namespace stored_record_detail {

std::atomic<quint64> &revisions()
{
    static std::atomic<quint64> counter{0};
    return counter;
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
    , m_values(schema.properties.size())
{
    Q_ASSERT(schema.properties.size() <= 64);
    touch();
}

void StoredRecord::touch() const
{
    m_revision = stored_record_detail::revisions().fetch_add(1, std::memory_order_relaxed) + 1;
}

void StoredRecord::applySchemaDefaults()
{
    for (size_t i = 0; i < m_schema.properties.size(); ++i)
        m_values[i] = m_schema.properties[i].defaultValue;
    touch();
}

const StoredValue &StoredRecord::loaded(int property) const
{
    const quint64 bit = quint64(1) << property;
    if (m_unloaded & bit) {
        if (std::optional<StoredValue> value = m_context ? m_context->loadExternal(*this, property) : std::nullopt) {
            m_values[size_t(property)] = std::move(*value);
            m_unloaded &= ~bit;
            touch();
        } else {
            // Reads as absent for now; the stored value stays untouched and the next read tries again.
            static const StoredValue absent;
            return absent;
        }
    }
    return m_values[size_t(property)];
}

StoredValue StoredRecord::value(int property) const
{
    Q_ASSERT(property >= 0 && size_t(property) < m_values.size());
    return loaded(property);
}

const StoredValue &StoredRecord::valueInPlace(int property) const
{
    Q_ASSERT(property >= 0 && size_t(property) < m_values.size());
    return loaded(property);
}

bool StoredRecord::setValue(int property, const StoredValue &value)
{
    if (property < 0 || size_t(property) >= m_values.size())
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
    return pelko::isAbsent(m_values[size_t(property)]);
}

void StoredRecord::store(int property, StoredValue value)
{
    const quint64 bit = quint64(1) << property;
    m_values[size_t(property)] = std::move(value);
    m_unloaded &= ~bit;
    m_changed |= bit;
    touch();
    Q_EMIT changed(property);
    if (m_context)
        m_context->recordChanged(*this, property);
}

template<typename T>
std::optional<T> StoredRecord::get(int property) const
{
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
    return get<qint64>(property).value_or(0);
}

std::optional<qint64> StoredRecord::optionalInteger(int property) const
{
    return get<qint64>(property);
}

double StoredRecord::real(int property) const
{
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
