#pragma once
// One property value of a library record as the object store keeps it, and how such values compare. The store's
// filters run both as SQL over saved rows and in memory over unsaved records, so the in-memory order here is the
// one SQLite applies: absent first, then numbers (booleans, integers, reals and dates by value), then texts by
// their UTF-8 bytes, then bytes; UUIDs are texts (their stored upper-case form).
#include "core/date.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <compare>
#include <variant>

namespace pelko {

// std::monostate is an absent optional.
using StoredValue = std::variant<std::monostate, bool, qint64, double, QString, QByteArray, QUuid, Date>;

enum class StoredType : quint8 { boolean, integer, real, text, bytes, uuid, date };

// Whether `value` may go into a property of `type`; absent only where the property is optional.
bool fitsStoredType(const StoredValue &value, StoredType type, bool optional);

// The SQLite order described above. Absent compares equal to absent.
std::weak_ordering compareStoredValues(const StoredValue &a, const StoredValue &b);

inline bool isAbsent(const StoredValue &value)
{
    return std::holds_alternative<std::monostate>(value);
}

} // namespace pelko
