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

    // The account whose review sets the store holds; none while none is loaded. Synchronisation stops a run when
    // it is not the run's account.
    const std::optional<QString> &userID() const { return m_userID; }
    // The review file exists but did not read.
    bool loadFailed() const { return m_loadFailed; }
    void setUserID(const std::optional<QString> &userID) { m_userID = userID; }

private:
    ReviewStore() = default;
    static void rememberPendingCascade(const QSet<QString> &ids, const QString &userID);

    std::optional<QString> m_userID;
    bool m_loadFailed = false;
};

} // namespace pelko
