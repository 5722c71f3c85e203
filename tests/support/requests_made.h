#pragma once
// Every request the program makes while it lives, as it makes it: each is a reply that the shared network manager
// owns from the moment it is made, so a request is seen when it is made, not when (or whether) it reaches a server.
// A test that must show something was asked only once waits until the program's network has gone quiet (every
// request made has finished, and the turns their answers started have run without making another), then counts.
#include "platform/network_policy.h"
#include "support/hang_limit.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTest>

namespace pelko::test {

class RequestsMade : public QObject
{
public:
    RequestsMade()
    {
        m_manager = &NetworkPolicy::session();
        m_manager->installEventFilter(this);
    }
    ~RequestsMade() override
    {
        if (m_manager)
            m_manager->removeEventFilter(this);
    }
    Q_DISABLE_COPY_MOVE(RequestsMade)

    // The paths asked for so far, in the order the requests were made.
    QStringList paths() const { return m_paths; }
    qsizetype count(const QString &path) const { return m_paths.count(path); }
    // Whether every request made so far has finished (its answer, or its failure, is in).
    bool allFinished() const
    {
        for (const QPointer<QObject> &child : m_children) {
            auto *reply = qobject_cast<QNetworkReply *>(child.data());
            if (reply && !reply->isFinished())
                return false;
        }
        return m_unread == 0;
    }
    // Waits until the network is quiet: all finished, and still so after the turns that followed, with nothing new
    // made meanwhile. False when it never was within the hang limit.
    bool waitUntilQuiet()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kHangLimitMs) {
            if (!QTest::qWaitFor([this] { return allFinished(); }, int(kHangLimitMs - waited.elapsed())))
                return false;
            const qsizetype made = m_children.size();
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            if (m_children.size() == made && allFinished())
                return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_manager && event->type() == QEvent::ChildAdded) {
            // Heard of while the reply is being made: its address is read on the next turn, before anything can
            // have deleted it (that too waits for a turn, and is asked for later).
            const QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
            m_children.append(child);
            ++m_unread;
            QMetaObject::invokeMethod(
                this,
                [this, child] {
                    --m_unread;
                    if (auto *reply = qobject_cast<QNetworkReply *>(child.data()))
                        m_paths.append(reply->url().path());
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QNetworkAccessManager> m_manager;
    QList<QPointer<QObject>> m_children;
    QStringList m_paths;
    int m_unread = 0;
};

} // namespace pelko::test
