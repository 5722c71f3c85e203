#pragma once
// A network reply owned by the request that waits for it. The reply may still be inside its own abort() (a
// time-out) when the waiting request ends, so it is deleted with the event loop rather than at once. Its "finished"
// is cut loose first: an abort can leave a second one queued, and that must not resume a request whose coroutine
// has already ended.
#include <QEvent>
#include <QNetworkReply>
#include <QObject>
#include <memory>

namespace pelko {

// Drops what the network thread still posts to a reply once it was aborted or closed. Such a reply has ended with
// "operation canceled", and Qt 6.4 takes one error per reply only: an answer the network thread had already read
// when the abort came (a refusal to a long poll stopped at sign-out, a 404 to a request timed out) would reach the
// reply as a second error and print "QNetworkReplyImplPrivate::error: Internal problem, this method must only be
// called once". Nothing the network thread sends after the abort is of use. The guard is the reply's child and
// filters only calls queued to the reply itself.
class AbortedReplyGuard final : public QObject
{
public:
    static void install(QNetworkReply *reply) { new AbortedReplyGuard(reply); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return watched == m_reply && event->type() == QEvent::MetaCall && m_reply->isFinished()
            && m_reply->error() == QNetworkReply::OperationCanceledError;
    }

private:
    explicit AbortedReplyGuard(QNetworkReply *reply) : QObject(reply), m_reply(reply) { reply->installEventFilter(this); }
    QNetworkReply *const m_reply;
};

struct ReplyDeleteLater {
    void operator()(QNetworkReply *reply) const
    {
        QObject::disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
        reply->deleteLater();
    }
};

using PendingReply = std::unique_ptr<QNetworkReply, ReplyDeleteLater>;

} // namespace pelko
