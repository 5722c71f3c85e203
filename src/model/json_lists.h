#pragma once
// Lists of texts and integers as JSON arrays, element by element in order (lists of value types that write
// themselves go through storedArray).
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

} // namespace pelko
