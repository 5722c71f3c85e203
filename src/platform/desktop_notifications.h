#pragma once
// Local notifications through the desktop's notification service (org.freedesktop.Notifications on the session
// bus). A notification is named by an identifier of our own: posting again under the same identifier replaces the
// one shown before, as the service's replaces-id allows. Posting never blocks and never fails towards the caller;
// without a service nothing is shown. Main thread.
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace pelko {

struct DesktopNotification {
    // Ours: a later notification with the same identifier takes the earlier one's place.
    QString identifier;
    QString title;
    // Plain text; characters that a service rendering markup would read as tags are escaped on the way.
    QString body;
    // Notifications of one kind share a thread, so the service can group them; empty: none.
    QString thread;
    // Handed back with a click on the notification (text values: "projectID" names a recording to open).
    QVariantMap userInfo;
    // Pairs of action key and label; "default" is the click on the notification itself, offered with an empty
    // label when the list does not name it.
    QStringList actions;
    // Further hints for the service (data of the caller's own), added to ours and taking their place.
    QVariantMap hints;
};

class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kService = "org.freedesktop.Notifications";
    static constexpr auto kPath = "/org/freedesktop/Notifications";
    static constexpr auto kInterface = "org.freedesktop.Notifications";
    static constexpr auto kAppName = "Pelko";
    // Every notification of ours rings: the freedesktop sound theme's name for a new message.
    static constexpr auto kSoundName = "message-new-instant";

    static DesktopNotifications &shared();

    // Sends the notification and returns at once.
    void post(const DesktopNotification &notification);
    // Sends the notification and waits for the service: the id it gave the notification, or none when the post
    // failed or no service answered.
    QCoro::Task<std::optional<uint>> deliver(DesktopNotification notification);
    // The desktop asks no permission for notifications: they may be shown exactly when a notification service
    // answers on the session bus. There is no undecided state.
    QCoro::Task<bool> isAuthorized();
    // Takes the delivered notification under `identifier` off the screen (CloseNotification) and forgets it.
    // Only notifications this process posted are known by the service's id; others are left alone.
    void remove(const QString &identifier);

Q_SIGNALS:
    // The service answered a post: with the id it gave the notification, or with 0 when the post failed.
    void posted(const QString &identifier, uint serviceID);
    // The user clicked one of our notifications (its default action): its identifier and user info.
    void activated(const QString &identifier, const QVariantMap &userInfo);

private Q_SLOTS:
    void onActionInvoked(uint serviceID, const QString &actionKey);
    void onNotificationClosed(uint serviceID, uint reason);

private:
    struct Shown {
        QString identifier;
        QVariantMap userInfo;
    };
    // Listens once for the service's clicks and closings.
    void watchService();
    bool m_watching = false;
    // The service's id of the latest notification under each identifier of ours, while it is on screen.
    QHash<QString, uint> m_shown;
    // The other way round, for the service's signals.
    QHash<uint, Shown> m_byServiceID;
};

} // namespace pelko
