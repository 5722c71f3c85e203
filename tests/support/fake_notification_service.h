#pragma once
// The desktop's notification service as far as Notify goes, for tests that run on a session bus of their own
// (dbus-run-session): it remembers every call and answers with an id, the same id for a call that replaces an
// earlier notification, and names the capabilities a test gives it.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace pelko::test {

class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replaces = 0;
        QString title;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Call> calls;
    QList<uint> closed;
    // What GetCapabilities answers; "body-markup" makes the caller escape its text.
    QStringList capabilities;

    // Takes the service's name on a connection of its own, so the code under test reaches it over the bus.
    bool registerOnSessionBus()
    {
        QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName());
        return peer.isConnected()
            && peer.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && peer.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    // Gives the name up before the connection goes, so a caller that asks next finds no service.
    static void unregister()
    {
        QDBusConnection peer(connectionName());
        if (peer.isConnected())
            peer.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(connectionName());
    }

    // What the service says when the user clicks notification `id` (its default action) or it goes away.
    void click(uint id) { invokeAction(id, QStringLiteral("default")); }
    void close(uint id) { Q_EMIT NotificationClosed(id, 2); }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesID, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        calls.append(Call{appName, replacesID, summary, body, actions, hints});
        return replacesID != 0 ? replacesID : uint(100 + calls.size());
    }
    void CloseNotification(uint id) { closed.append(id); }
    QStringList GetCapabilities() { return capabilities; }
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("Pelko tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notification-service");
    }

    // What the desktop sends when the user clicks notification `id` ("default") or one of its buttons.
    static bool invokeAction(uint id, const QString &action)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        return QDBusConnection(connectionName()).send(signal);
    }

private:
    static QString connectionName() { return QStringLiteral("fake-notification-service"); }
};

// Runs `testClass` of this test executable in a child on a session bus of its own, with `flag` set in its
// environment; returns the child's output, or an error text starting with "!" when it did not pass.
QByteArray runClassOnPrivateBus(const QString &testClass, const char *flag);

} // namespace pelko::test
