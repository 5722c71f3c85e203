#pragma once
// Lists and maps of records read whole: every element read with `read` (which gives std::optional<T>), or
// nothing at all when the value is of another kind or one element does not read. A reader that skipped the bad
// elements would hand on a list with holes that looks complete.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

namespace pelko {

template<typename T, typename Read>
std::optional<QList<T>> readWholeList(const QJsonValue &value, Read read)
{
    if (!value.isArray())
        return std::nullopt;
    QList<T> list;
    for (const QJsonValue &element : value.toArray()) {
        std::optional<T> record = read(element);
        if (!record)
            return std::nullopt;
        list.append(std::move(*record));
    }
    return list;
}

template<typename T, typename Read>
std::optional<QMap<QString, T>> readWholeMap(const QJsonValue &value, Read read)
{
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, T> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::optional<T> record = read(it.value());
        if (!record)
            return std::nullopt;
        map.insert(it.key(), std::move(*record));
    }
    return map;
}

} // namespace pelko
