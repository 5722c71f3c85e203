#pragma once
// The identifiers of the notification requests queued under a prefix, sorted: what a reminder run left pending.
#include "platform/local_notification_center.h"

#include <QString>
#include <QStringList>

namespace pelko::test {

inline QStringList pendingIdentifiers(const LocalNotificationCenter &center, const QString &prefix = QString())
{
    QStringList ids;
    for (const LocalNotificationRequest &request : center.pendingRequests()) {
        if (request.identifier.startsWith(prefix))
            ids << request.identifier;
    }
    ids.sort();
    return ids;
}

} // namespace pelko::test
