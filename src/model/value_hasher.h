#pragma once
// Feeds the fields of a value type into one hash, in order, so that values that compare equal hash equally:
// an optional with a present/absent marker ahead of its value, a list with its count ahead of its elements, and
// a double zero of either sign as 0.0.
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace pelko {

class ValueHasher
{
public:
    explicit ValueHasher(size_t seed) : m_seed(seed) {}

    ValueHasher &add(const QString &value) { return combine(::qHash(value)); }
    ValueHasher &add(qint64 value) { return combine(::qHash(value)); }
    ValueHasher &add(bool value) { return combine(::qHash(value)); }
    ValueHasher &add(double value) { return combine(::qHash(value == 0.0 ? 0.0 : value)); }

    template<typename T>
    ValueHasher &add(const std::optional<T> &value)
    {
        add(value.has_value());
        return value ? add(*value) : *this;
    }

    template<typename T>
    ValueHasher &add(const QList<T> &list)
    {
        add(qint64(list.size()));
        for (const T &element : list)
            add(element);
        return *this;
    }

    // Any other value type with a qHash of its own.
    template<typename T>
    ValueHasher &add(const T &value)
    {
        return combine(qHash(value, size_t(0)));
    }

    size_t result() const { return m_seed; }

private:
    ValueHasher &combine(size_t hash)
    {
        m_seed ^= hash + size_t(0x9e3779b97f4a7c15ULL) + (m_seed << 6) + (m_seed >> 2);
        return *this;
    }

    size_t m_seed;
};

} // namespace pelko
