/*
 * Links a desktop click back to its recording: each posted summary notification stores its service
 * id with the recording id, and a later ActionInvoked signal looks that id up.
 */
#include "integrations/summary_notification_clicks.h"

#include "integrations/notification_open_request.h"
#include "platform/desktop_notifications.h"

#include <QDBusConnection>

using namespace Qt::StringLiterals;

namespace pelko {

SummaryNotificationClicks::SummaryNotificationClicks()
{
    connect(&DesktopNotifications::shared(), &DesktopNotifications::posted, this,
            [this](const QString &identifier, uint serviceID) {
                const QLatin1StringView prefix(kIdentifierPrefix);
                // Id 0 is not a valid notification id. Other notifications lack the prefix;
                // "summary|" followed by text that is no UUID is dropped below.
                if (serviceID == 0 || !identifier.startsWith(prefix))
                    return;
                const QUuid id = QUuid::fromString(QStringView(identifier).mid(prefix.size()));
                if (!id.isNull())
                    m_recordings.insert(serviceID, id);
            });
    // The empty service name leaves the sender open, so the lookup in m_recordings filters out
    // clicks on other applications' notifications.
    QDBusConnection::sessionBus().connect(QString(), QString::fromLatin1(DesktopNotifications::kPath),
                                          QString::fromLatin1(DesktopNotifications::kInterface),
                                          u"ActionInvoked"_s, this, SLOT(actionInvoked(uint, QString)));
}

void SummaryNotificationClicks::actionInvoked(uint serviceID, const QString &action)
{
    const auto found = m_recordings.constFind(serviceID);
    if (action == u"default"_s && found != m_recordings.cend())
        NotificationOpenRequest::shared().setProjectID(*found);
}

} // namespace pelko
