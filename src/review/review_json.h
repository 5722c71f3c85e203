#pragma once
// What every review record shares when it is read from and written to JSON: the keys a record does not know are
// kept and written back, so a field added by a newer version of the application survives an older one reading,
// changing and writing the record; and lists and maps read whole, so a bad element gives the whole field's
// default instead of a list with holes.
#include "core/json_value.h"
#include "core/json_whole.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>
#include <QVariant>
#include <initializer_list>
#include <optional>

namespace pelko {

// The keys of a record's JSON object that the record does not model, with their values.
using ReviewExtra = QMap<QString, JSONValue>;

// Every key of `value` (an object) outside `ownKeys`, letter case counting; empty for anything but an object.
ReviewExtra collectExtras(const QJsonValue &value, std::initializer_list<QStringView> ownKeys);
// Writes the kept keys after the record's own ones; a kept key never names an own key, so nothing is overwritten.
void encodeExtras(const ReviewExtra &extra, QJsonObject &object);

// What the reader of a synced record learns about the item around it. The sync payload decoder puts the pulled
// item's QUuid under syncItemIDKey().
using ReviewDecodeContext = QHash<QString, QVariant>;
// "pelko.syncItemID", made once for the process.
const QString &syncItemIDKey();
// The item's UUID when the context holds one under syncItemIDKey(); any other value there counts as none.
std::optional<QUuid> contextSyncItemID(const ReviewDecodeContext &context);

// Optional texts are left out when absent, never written as null.
void insertIfPresent(QJsonObject &object, const QString &key, const std::optional<QString> &value);

// A text value; nothing for any other kind.
std::optional<QString> reviewText(const QJsonValue &value);
// a + b, held at the ends of the 64-bit range instead of overflowing: stored counts come from other devices too.
qint64 reviewSaturatingSum(qint64 a, qint64 b);
// A map key that names an integer: an optional sign, then ASCII digits only, within 64 bits.
std::optional<qint64> reviewDecimalKey(const QString &key);
// An array of texts only; one element of another kind makes the whole list unreadable.
std::optional<QStringList> reviewTextList(const QJsonValue &value);

template<typename T, typename Write>
QJsonArray reviewJsonArray(const QList<T> &list, Write write)
{
    QJsonArray array;
    for (const T &element : list)
        array.append(write(element));
    return array;
}

template<typename T, typename Write>
QJsonObject reviewJsonObject(const QMap<QString, T> &map, Write write)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), write(it.value()));
    return object;
}

} // namespace pelko
