#pragma once
// Lists of the stored forms as JSON arrays, element by element in order.
#include "core/stored_json.h"

#include <QList>
#include <QStringList>

namespace pelko {

inline JsonArray jsonArray(const QStringList &texts)
{
    return JsonArray(texts.cbegin(), texts.cend());
}

inline JsonArray jsonArray(const QList<qint64> &numbers)
{
    return JsonArray(numbers.cbegin(), numbers.cend());
}

// Any value type that writes itself as a JSON object.
template<typename T>
    requires requires(const T &value) { value.toJson(); }
JsonArray jsonArray(const QList<T> &values)
{
    JsonArray array;
    array.reserve(size_t(values.size()));
    for (const T &value : values)
        array.push_back(value.toJson());
    return array;
}

} // namespace pelko
