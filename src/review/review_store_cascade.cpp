// Recordings deleted for good take their review sets along: a lecture set goes with its recording, a set made from
// several lectures loses the deleted ones and goes only when nothing is left in it. While the account's sets are
// not at hand (another account loaded, a locked file, a file that did not decode) the ids wait in the user
// defaults under the account.
#include "core/settings.h"
#include "core/stored_json.h"
#include "review/review_store.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_store_cascade_detail {

QString pendingKey(const QString &accountID)
{
    return QLatin1StringView(ReviewStore::kPendingCascadePrefix) + accountID;
}

QSet<QString> idTexts(const QList<QUuid> &ids)
{
    QSet<QString> texts;
    for (const QUuid &id : ids)
        texts.insert(uuidText(id));
    return texts;
}

} // namespace review_store_cascade_detail

void ReviewStore::cascadeRecordingDeletion(const QList<QUuid> &recordingIDs, const std::optional<QString> &accountID)
{
    settleLoad();
    if (recordingIDs.isEmpty() || !accountID)
        return;
    const QSet<QString> deleted = review_store_cascade_detail::idTexts(recordingIDs);
    if (m_userID == accountID && !m_fileLocked && !m_loadFailed)
        applyCascadePlan(planCascade(m_sets, deleted));
    else
        rememberPendingCascade(deleted, *accountID);
}

void ReviewStore::cascadeInCurrentStore(const QList<QUuid> &recordingIDs, const std::optional<QString> &accountID)
{
    if (ReviewStore *store = current()) {
        store->cascadeRecordingDeletion(recordingIDs, accountID);
    } else if (!recordingIDs.isEmpty() && accountID) {
        rememberPendingCascade(review_store_cascade_detail::idTexts(recordingIDs), *accountID);
    }
}

QSet<QString> ReviewStore::pendingCascade(const QString &accountID)
{
    const QStringList stored = Settings::standard()
                                   .stringListValue(review_store_cascade_detail::pendingKey(accountID))
                                   .value_or(QStringList());
    return QSet<QString>(stored.cbegin(), stored.cend());
}

void ReviewStore::rememberPendingCascade(const QSet<QString> &recordingIDs, const QString &accountID)
{
    QStringList all = (pendingCascade(accountID) + recordingIDs).values();
    all.sort(); // no order is promised; a sorted list keeps the file stable
    Settings::standard().setStringList(review_store_cascade_detail::pendingKey(accountID), all);
}

QSet<QString> ReviewStore::takePendingCascade(const QString &accountID)
{
    const QSet<QString> pending = pendingCascade(accountID);
    if (!pending.isEmpty())
        Settings::standard().remove(review_store_cascade_detail::pendingKey(accountID));
    return pending;
}

void ReviewStore::applyPendingCascade()
{
    settleLoad();
    if (!m_userID || m_fileLocked || m_loadFailed)
        return;
    const QSet<QString> pending = takePendingCascade(*m_userID);
    if (!pending.isEmpty())
        applyCascadePlan(planCascade(m_sets, pending));
}

ReviewStore::CascadePlan ReviewStore::planCascade(const QList<ReviewSet> &sets,
                                                  const QSet<QString> &deletedRecordingIDs)
{
    const auto deleted = [&deletedRecordingIDs](const QString &recordingID) {
        return deletedRecordingIDs.contains(recordingID.toUpper());
    };
    CascadePlan plan;
    for (const ReviewSet &set : sets) {
        if (std::none_of(set.recordingIDs.cbegin(), set.recordingIDs.cend(), deleted))
            continue;
        if (set.kind == u"lecture"_s) {
            plan.removals.append(set.id);
            continue;
        }
        ReviewSet kept = set;
        kept.recordingIDs.removeIf(deleted);
        kept.chapters.removeIf([&deleted](const auto &chapter) { return deleted(chapter.key()); });
        const bool empty = kept.recordingIDs.isEmpty() && kept.cards.isEmpty() && kept.questions.isEmpty()
                           && (!kept.practice || kept.practice->isEmpty()) && (!kept.cram || kept.cram->isEmpty());
        if (empty)
            plan.removals.append(set.id);
        else
            plan.updates.append(kept);
    }
    return plan;
}

void ReviewStore::applyCascadePlan(const CascadePlan &plan)
{
    settleLoad();
    for (const QUuid &id : plan.removals)
        deleteSet(id);
    for (const ReviewSet &set : plan.updates)
        upsertSet(set);
}

} // namespace pelko
