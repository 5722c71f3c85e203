#pragma once
// Local notifications through the desktop's notification service (org.freedesktop.Notifications on the session
// bus). A notification is named by an identifier of our own: posting again under the same identifier replaces the
// one shown before, as the service's replaces-id allows. Posting never blocks and never fails towards the caller;
// without a service nothing is shown. Main thread.
#include <QHash>
#include <QObject>
#include <QString>

namespace pelko {

struct DesktopNotification {
    // Ours: a later notification with the same identifier takes the earlier one's place.
    QString identifier;
    QString title;
    QString body;
    // Notifications of one kind share a thread, so the service can group them.
    QString thread;
};

class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kService = "org.freedesktop.Notifications";
    static constexpr auto kPath = "/org/freedesktop/Notifications";
    static constexpr auto kInterface = "org.freedesktop.Notifications";

    static DesktopNotifications &shared();

    // Sends the notification and returns at once.
    void post(const DesktopNotification &notification);

Q_SIGNALS:
    // The service answered a post: with the id it gave the notification, or with 0 when the post failed.
    void posted(const QString &identifier, uint serviceID);

private:
    // The service's id of the latest notification under each identifier of ours.
    QHash<QString, uint> m_shown;
};

} // namespace pelko
