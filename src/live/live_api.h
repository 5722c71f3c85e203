#pragma once
// The one client of the live-session API under "/v1/live/": every request carries the signed-in user's session
// and this device's headers, and comes back as the reply body of a 2xx answer or as a LiveError. Main thread.
#include "core/async_result.h"
#include "core/date.h"
#include "live/live_wire.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <optional>

namespace pelko {

using LiveReply = AsyncResult<QByteArray, LiveError>;

inline constexpr auto kLiveDeviceIDKey = "live.deviceID";

class LiveAPI
{
public:
    // `path` starts with "/" and already carries its query; `body`, when given, goes out as one JSON object.
    // Signed out or with no usable server address nothing is sent (unavailable); transport failures, 429 and 5xx
    // answers are offline; other answers outside 2xx are server refusals with their code.
    static QCoro::Task<LiveReply> send(QString method, QString path, std::optional<QJsonObject> body,
                                       double timeout);
    // "?" and the pairs sorted by name, percent-encoded.
    static QString query(const QMap<QString, QString> &pairs);
    // The session token, read from the key storage at most every 30 s while signed in.
    static std::optional<QString> cachedToken();
    // Forgets the cached token, so the next request reads key storage: the session it came from has ended.
    static void clearCachedToken();
    // This device's id in the live protocol: "dev-" and a lower-case UUID, stored under "live.deviceID" and
    // held for the rest of the run.
    static QString liveDeviceID();

    static void resetForTesting();

private:
    static void requestAccountCheck();
    static QString refusalCode(int status, const QByteArray &body);
};

} // namespace pelko
