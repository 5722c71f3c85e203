#pragma once
// Feeds the fields of a stored value type into one hash, in declaration order, so that values that compare equal
// hash equally. An optional field feeds a present/absent mark ahead of its value, so an absent field never hashes
// like a present default; a list feeds its count ahead of its elements, so [a, b] + [] and [a] + [b] differ; a
// double zero of either sign feeds 0.0.
#include "core/date.h"

#include <QHashFunctions>
#include <QList>
#include <optional>

namespace pelko {

class ValueHasher
{
public:
    explicit ValueHasher(size_t seed) : m_seed(seed) {}

    template<typename T>
    ValueHasher &add(const T &value)
    {
        m_seed = qHashMulti(m_seed, value);
        return *this;
    }
    ValueHasher &add(double value) { return add<double>(value == 0.0 ? 0.0 : value); }
    ValueHasher &add(Date date) { return add(date.timeIntervalSinceReferenceDate()); }
    template<typename T>
    ValueHasher &add(const std::optional<T> &value)
    {
        add(value.has_value());
        if (value)
            add(*value);
        return *this;
    }
    template<typename T>
    ValueHasher &add(const QList<T> &list)
    {
        add(qint64(list.size()));
        for (const T &element : list)
            add(element);
        return *this;
    }

    size_t result() const { return m_seed; }

private:
    size_t m_seed;
};

} // namespace pelko
