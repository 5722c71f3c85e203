#pragma once
// The share links of recordings: links the user turned off are revoked on the server, and a revocation that did
// not reach it is retried later. No share link can be made in this build yet, so nothing is ever pending. One
// process-wide instance. Main thread only.
#include <QObject>

namespace pelko {

class ShareLinkStore : public QObject
{
    Q_OBJECT
public:
    static ShareLinkStore &shared();

    // Retries the revocations still pending, unless one is under way or the last attempt was too recent.
    void retryPendingRevokes();

private:
    ShareLinkStore() = default;
};

} // namespace pelko
