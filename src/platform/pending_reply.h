#pragma once
// A network reply owned by the request that waits for it. The reply may still be inside its own abort() (a
// time-out) when the waiting request ends, so it is deleted with the event loop rather than at once. Its "finished"
// is cut loose first: an abort can leave a second one queued, and that must not resume a request whose coroutine
// has already ended.
#include <QEvent>
#include <QNetworkReply>
#include <memory>

namespace pelko {

struct ReplyDeleteLater {
    void operator()(QNetworkReply *reply) const
    {
        QObject::disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
        reply->deleteLater();
    }
};

// Cancels a reply that is still under way. Qt 6.4 takes one error per reply: a second one, the cancel's own
// included, prints "QNetworkReplyImplPrivate::error: Internal problem, this method must only be called once".
// A reply that already holds the server's error (a 500 to an upload, a 404 to a long poll) has been answered: the
// network thread posts its "finished" right behind the error, and a time-out or a cancel that comes between the two
// (a timer, another reply's handler, the reply's own errorOccurred) must leave it to end with that answer rather than
// abort it into a second error. From the cancel on, a reply that held no error takes no more calls from the network
// thread: neither what it had posted before the cancel nor what it posts until it hears of the cancel (the answer
// it was reading just then), each of which would reach the reply as that second error. A queued call of the
// program's own is dropped too, so whatever waits for a reply that may be cancelled waits for its "finished"
// directly (co_await on the reply), never through a queued connection to it (QCoro's waitForFinished).
inline void abortReply(QNetworkReply *reply)
{
    if (!reply || reply->isFinished() || reply->error() != QNetworkReply::NoError)
        return;
    // Lives with the reply and drops every queued call to it, which is how the network thread reaches it.
    class LateCallFilter final : public QObject
    {
    public:
        using QObject::QObject;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            return watched == parent() && event->type() == QEvent::MetaCall;
        }
    };
    reply->installEventFilter(new LateCallFilter(reply));
    reply->abort();
}

using PendingReply = std::unique_ptr<QNetworkReply, ReplyDeleteLater>;

} // namespace pelko
