#pragma once
// The user's review sets, as far as the rest of the application reaches them before the review feature itself:
// recordings deleted for good leave the sets that use them. While the store is not loaded for the user, the ids
// wait under "review.pendingCascade.<user>" for its next load. Main thread.
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

class ReviewStore
{
public:
    static constexpr auto kPendingCascadePrefix = "review.pendingCascade.";

    static ReviewStore &shared();

    // Trims or removes the user's sets that use the recordings, or remembers the ids for the next load. Nothing
    // for no ids or no user.
    void cascadeRecordingDeletion(const QList<QUuid> &recordingIDs, const std::optional<QString> &userID);
    // The ids waiting for the user's next load, as upper-case id texts.
    static QSet<QString> pendingCascade(const QString &userID);

private:
    ReviewStore() = default;
    static void rememberPendingCascade(const QSet<QString> &ids, const QString &userID);
};

} // namespace pelko
