/*
 * Emits posted() directly when called on the hub's own thread, and otherwise queues the emission
 * there.
 */
#include "core/notification_hub.h"

#include <QCoreApplication>
#include <QThread>

namespace pelko {

NotificationHub &NotificationHub::shared()
{
    static NotificationHub *hub = [] {
        auto *h = new NotificationHub;
        // The first caller may be on another thread, and the hub's thread decides where posted()
        // is emitted.
        if (QCoreApplication::instance())
            h->moveToThread(QCoreApplication::instance()->thread());
        return h;
    }();
    return *hub;
}

void NotificationHub::post(const QString &name, const QVariantMap &userInfo)
{
    if (QThread::currentThread() == thread()) {
        Q_EMIT posted(name, userInfo);
        return;
    }
    // Captured by value, since the lambda runs after the caller's references may be gone.
    QMetaObject::invokeMethod(this, [this, name, userInfo] { Q_EMIT posted(name, userInfo); }, Qt::QueuedConnection);
}

} // namespace pelko
