#pragma once
// The one client of the live-session API under "/v1/live/": every request carries the signed-in user's session
// and this device's headers, and comes back as the reply body of a 2xx answer or as a LiveError. Main thread.
#include "core/async_result.h"
#include "core/cancel_token.h"
#include "live/wire/live_wire.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QNetworkRequest>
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
    // `timeout` (seconds) bounds the whole request, reply body included, on the Clock; cancelling `cancel`
    // aborts the request, which then is offline.
    static QCoro::Task<LiveReply> send(QString method, QString path, std::optional<QJsonObject> body,
                                       double timeout, CancelToken cancel = {});
    // The one blocking request, for the moment the application quits: a POST whose reply is never read, waited
    // for in a local event loop for at most `timeout` seconds of real time (nothing else runs then), after which
    // the request is aborted. Signed out or without a usable address nothing is sent.
    static void postAndWait(const QString &path, const QJsonObject &body, double timeout);
    // "/v1/live/sessions/<id>" and `tail`: the id from the server is one percent-encoded path segment, so that
    // no id can point a signed request at another path of the server.
    static QString sessionPath(const QString &sessionID, const QString &tail = {});
    // This device's display name as bodies carry it: its first 80 characters.
    static QString deviceName();
    // "?" and the pairs sorted by name, percent-encoded.
    static QString query(const QMap<QString, QString> &pairs);
    // The session token, read from the key storage at most every 30 s while signed in.
    static std::optional<QString> cachedToken();
    // Forgets the cached token, so the next request reads key storage: the session it came from has ended.
    static void clearCachedToken();
    // This device's id in the live protocol: "dev-" and a lower-case UUID, stored under "live.deviceID" and
    // held for the rest of the run.
    static QString liveDeviceID();

    // Requests of send() that have not come back yet.
    static int requestsInFlight();

    static void resetForTesting();

private:
    static void requestAccountCheck();
    // The request of `path` with every header of a live request; none when signed out or without a usable address.
    static std::optional<QNetworkRequest> makeRequest(const QString &path, double timeout, bool withBody);
    static QString refusalCode(int status, const QByteArray &body);
};

} // namespace pelko
