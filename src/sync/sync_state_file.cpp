#include "sync/sync_state_file.h"

#include "library/library_container.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace pelko {

std::optional<QString> SyncStateFile::path(const QString &userID)
{
    const std::optional<QString> folder = LibraryContainer::accountFolder(userID);
    if (!folder)
        return std::nullopt;
    return *folder + u'/' + QLatin1String(kFileName);
}

SyncStateFile SyncStateFile::load(const QString &userID)
{
    SyncStateFile state;
    const std::optional<QString> file = path(userID);
    if (!file)
        return state;
    QFile input(*file);
    if (!input.open(QIODevice::ReadOnly))
        return state;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return state;
    const QJsonValue hashes = document.object().value(QLatin1String("hashes"));
    if (!hashes.isUndefined() && !hashes.isObject())
        return state;
    const QJsonObject entries = hashes.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it->isString()) // one wrong entry and the file does not decode: nothing counts as pushed
            return SyncStateFile{};
        state.hashes.insert(it.key(), it->toString());
    }
    return state;
}

} // namespace pelko
