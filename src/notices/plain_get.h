#pragma once
// One GET on the network policy's shared manager (no redirects, no cookies, no cache), cut off after `timeout` on
// the given clock: the request shape the update feed and the notice requests share. Every answer is fresh, since
// the manager keeps no cache; the request's cache attribute stays unset, as it would add "Cache-Control" and
// "Pragma" headers of its own.
#include "core/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <optional>

class QNetworkAccessManager;

namespace pelko {

struct PlainGetReply {
    // None when no answer came (no connection, the time-out, a transfer cut off).
    std::optional<int> status;
    QByteArray body;
};

// `manager`: another manager than the shared one (one with a cache of its own). `bodyLimit`: a body that reaches
// this many bytes is cut off as it arrives, and the request gives no answer.
QCoro::Task<PlainGetReply> plainGet(QNetworkRequest request, Clock &clock, Milliseconds timeout,
                                    QNetworkAccessManager *manager = nullptr, std::optional<qint64> bodyLimit = {});

} // namespace pelko
