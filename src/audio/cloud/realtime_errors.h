#pragma once
// What the realtime cloud engines show for a failure. A provider's own error text never reaches the user: it goes
// to the log, redacted, and the user sees a generic text; a failed websocket upgrade becomes a CloudRealtimeError.
#include "audio/cloud/cloud_realtime_error.h"

#include <QString>
#include <optional>
#include <variant>

namespace pelko {

// A failed step of opening a connection: a cloud error that is already decided, or the description of any other
// error.
using ConnectFailure = std::variant<CloudRealtimeError, QString>;

// The generic text shown in place of a provider's own error text.
QString realtimeGenericErrorText();
// Logs an upstream error text (redacted) and returns the generic text.
QString logUpstreamError(const QString &upstreamText);
// The text to show for an error's description: the description itself, unless it names a provider.
QString publicErrorText(const QString &description);
// Maps a failed connection: a cloud error stays as it is; an HTTP status of the refused upgrade decides by the
// status; anything else is a server error with the public text of the description.
CloudRealtimeError connectError(const ConnectFailure &error, std::optional<int> httpStatus,
                                const QString &providerName);
// A connection that never got an answer over HTTP (no route, refused, name not found, TLS failed): the socket's
// own text ("Unknown error", "Host not found") goes to the log and the user reads that the service can't be
// reached.
CloudRealtimeError unreachableError(const QString &socketError, const QString &providerName);
// The HTTP status of a refused websocket upgrade, read from the websocket's error text (Qt reports the reply
// only there).
std::optional<int> upgradeStatusFromErrorText(const QString &errorText);

} // namespace pelko
