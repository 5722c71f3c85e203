#pragma once
// How a request to the maker's server that got no answer failed. Shared by every client of that server, so the
// same dropped connection reads the same everywhere.
#include "account/account_error.h"

#include <QNetworkReply>

namespace pelko {

// `offline` when the network watch says there is no network at the moment of the failure, or for a temporary
// network failure or a connection closed mid-transfer; `serverUnavailable` for everything else (time-out, unknown
// host, refused connection, TLS failure, cancellation). Without a network-information backend the error code
// alone decides. Main thread.
AccountError transportFailureError(QNetworkReply::NetworkError error);

} // namespace pelko
