/*
 * Turns a network error into an account error, asking the shared network watch before the error
 * code.
 */
#include "account/transport_error.h"

#include "platform/network_watch.h"

namespace pelko {

AccountError transportFailureError(QNetworkReply::NetworkError error)
{
    // Comes first, so without a network even a time-out reads as offline.
    if (!NetworkWatch::shared().isOnline())
        return AccountError::offline;
    switch (error) {
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::RemoteHostClosedError:
        return AccountError::offline;
    default:
        return AccountError::serverUnavailable;
    }
}

} // namespace pelko
