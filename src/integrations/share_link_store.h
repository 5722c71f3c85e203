#pragma once
// The share links of recordings: links the user turned off are revoked on the server, and a revocation that did
// not reach it is retried later. No share link can be made in this build yet, so nothing is ever pending. One
// process-wide instance. Main thread only.
#include <QList>
#include <QObject>
#include <QUuid>

namespace pelko {

class ShareLinkStore : public QObject
{
    Q_OBJECT
public:
    static ShareLinkStore &shared();

    // Retries the revocations still pending, unless one is under way or the last attempt was too recent.
    void retryPendingRevokes();
    // Recordings that leave the library: their cached links are dropped and the links' tokens queued under
    // "shareLinks.pendingRevoke.<user>" for revocation, which is tried at once.
    void revokeLinks(const QList<QUuid> &recordingIDs);

    // The account part of the keys: the stored session's user id, or "local" without one.
    static QString userKey();

private:
    ShareLinkStore() = default;
};

} // namespace pelko
