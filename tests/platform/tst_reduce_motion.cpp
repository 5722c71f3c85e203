#include "platform/reduce_motion.h"
#include "support/test_registry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_reduce_motion_detail {

// Stands in for the desktop's settings portal; answers Read as older portals do, a variant inside a variant.
class SettingsPortalStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Only Read answers with this; change() sends its signal without updating it.
    bool animations = false;

    void change(QDBusConnection &bus, const QString &group, const QString &key, const QVariant &value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(ReduceMotion::kPath),
                                                         QString::fromLatin1(ReduceMotion::kInterface),
                                                         u"SettingChanged"_s);
        // QDBusVariant makes the value travel as a D-Bus variant, whatever type it holds.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        bus.send(signal);
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group != QLatin1String(ReduceMotion::kNamespace) || key != QLatin1String(ReduceMotion::kKey))
            return QDBusVariant(QVariant());
        return QDBusVariant(QVariant::fromValue(QDBusVariant(animations)));
    }
};

} // namespace tst_reduce_motion_detail

class ReduceMotionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsTheDesktopsAnimationSetting()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus to stand the settings portal on");
        const QString peerName = u"pelko-settings-portal-stand-in"_s;
        QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, peerName);
        tst_reduce_motion_detail::SettingsPortalStandIn portal;
        QVERIFY(peer.registerObject(QString::fromLatin1(ReduceMotion::kPath), &portal,
                                    QDBusConnection::ExportAllSlots));
        // Fails if another process already owns the name, so the test needs a bus where it is
        // free.
        QVERIFY(peer.registerService(QString::fromLatin1(ReduceMotion::kService)));
        {
            ReduceMotion reading(bus);
            QTRY_VERIFY(reading.isOn()); // animations off on the desktop
            // Created after the first reading has settled, so the spy counts later changes only.
            QSignalSpy changes(&reading, &ReduceMotion::changed);
            const QString group = QString::fromLatin1(ReduceMotion::kNamespace);
            // Wrong group, wrong key, then wrong type: none may count. Messages from one
            // connection arrive in order, so once the fourth has turned the reading off, the first
            // three have been handled too, and a count of 1 shows they were ignored.
            portal.change(peer, u"org.gnome.desktop.sound"_s, QString::fromLatin1(ReduceMotion::kKey), true);
            portal.change(peer, group, u"cursor-size"_s, 24);
            portal.change(peer, group, QString::fromLatin1(ReduceMotion::kKey), u"yes"_s); // not a switch
            portal.change(peer, group, QString::fromLatin1(ReduceMotion::kKey), true);
            QTRY_VERIFY(!reading.isOn());
            QCOMPARE(changes.count(), 1);

            // Followers get the reading at once and at every change, until they go.
            QList<bool> seen;
            auto follower = std::make_unique<QObject>();
            ReduceMotion::follow(follower.get(), [&seen](bool on) { seen.append(on); });
            ReduceMotion::shared().setOn(true);
            ReduceMotion::shared().setOn(true);
            follower.reset();
            ReduceMotion::shared().setOn(false);
            // The first entry is the reading at the time of following, which mid(1) drops.
            // Starting from false, seen is {false, true}: the second setOn(true) changes nothing,
            // and the final false comes after the follower is gone.
            QCOMPARE(seen.mid(1), QList<bool>{true});
        }
        peer.unregisterObject(QString::fromLatin1(ReduceMotion::kPath));
        peer.unregisterService(QString::fromLatin1(ReduceMotion::kService));
        // Qt keeps a named connection open until it is closed under that name.
        QDBusConnection::disconnectFromBus(peerName);
    }
};

PELKO_TEST(ReduceMotionTest)
#include "tst_reduce_motion.moc"
