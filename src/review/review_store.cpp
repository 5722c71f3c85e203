#include "review/review_store.h"

#include "core/settings.h"
#include "core/stored_json.h"

#include <QStringList>

namespace pelko {

ReviewStore &ReviewStore::shared()
{
    static ReviewStore store;
    return store;
}

void ReviewStore::cascadeRecordingDeletion(const QList<QUuid> &recordingIDs, const std::optional<QString> &userID)
{
    if (recordingIDs.isEmpty() || !userID)
        return;
    QSet<QString> ids;
    for (const QUuid &id : recordingIDs)
        ids.insert(uuidText(id));
    // No review set is ever loaded yet, so every deletion waits for the load.
    rememberPendingCascade(ids, *userID);
}

QSet<QString> ReviewStore::pendingCascade(const QString &userID)
{
    const QStringList stored = Settings::standard()
                                   .stringListValue(QLatin1String(kPendingCascadePrefix) + userID)
                                   .value_or(QStringList());
    return QSet<QString>(stored.cbegin(), stored.cend());
}

void ReviewStore::rememberPendingCascade(const QSet<QString> &ids, const QString &userID)
{
    QStringList all = (pendingCascade(userID) + ids).values();
    all.sort(); // no order is promised; a sorted list keeps the file stable
    Settings::standard().setStringList(QLatin1String(kPendingCascadePrefix) + userID, all);
}

} // namespace pelko
