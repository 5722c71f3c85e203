/*
 * Copies what Undo needs, deletes the set, then hands the copies to a closure that the toast
 * keeps. Undo goes through that closure alone, so it works without the caller.
 */
#include "ui/review/delete_review_set.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "review/review_store.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace pelko {

void deleteReviewSetWithUndo(ReviewStore &store, const ReviewSet &set)
{
    // Has to be read before deleteSet, which takes the progress away with the set. It stays empty
    // for a set without progress, and Undo then stops after storing the set.
    std::optional<ReviewProgress> progress;
    if (const auto found = store.progress().constFind(set.id); found != store.progress().constEnd())
        progress = *found;
    store.deleteSet(set.id);
    const QString message = bilingualText(u"已删除「"_s + set.title + u"」"_s, LocalizedText(u"Deleted “%@”"_s, {set.title}));
    // The toast can outlive the store; the guarded pointer is null by then and Undo returns.
    QPointer<ReviewStore> guarded(&store);
    const std::optional<QString> account = store.userID();
    SnackbarCenter::shared().show(message, [guarded, account, set, progress] {
        // After a switch of account the set belongs to the account it was deleted from, not to this one.
        if (!guarded || guarded->userID() != account)
            return;
        guarded->upsertSet(set);
        if (!progress)
            return;
        guarded->replaceProgress(progress, set.id);
        if (const ReviewStore::ChangeNotice &notice = guarded->changeNotice())
            notice({ReviewStore::progressItemID(set.id)}, Clock::shared().now(), true, false);
    }, kDeleteUndoSeconds);
}

} // namespace pelko
