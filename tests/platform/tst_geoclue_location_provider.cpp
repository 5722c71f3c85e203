/*
 * Drives the location provider against a small imitation of the GeoClue service, published on the
 * session bus under the service's own name. The imitation has a manager that hands out a client, a
 * client that answers Start as the test has scripted, and a location that holds the coordinates.
 * Calls and signals cross the bus asynchronously, so the tests poll for their effects, while
 * timeouts run on a manually advanced clock. Each test that uses the imitation registers it before
 * creating the provider and destroys the provider first. Without a session bus, the parts that
 * need one are skipped.
 */
#include "platform/geoclue_location_provider.h"
#include "core/settings.h"
#include "support/test_registry.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_geoclue_location_provider_detail {

constexpr auto kClientPath = "/org/freedesktop/GeoClue2/Client/1";
constexpr auto kLocationPath = "/org/freedesktop/GeoClue2/Location/1";

// The class info sets the D-Bus interface name and the property names are what a bus client asks
// for, so renaming either breaks the lookup even though the C++ still compiles.
class LocationStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Location")
    Q_PROPERTY(double Latitude MEMBER latitude)
    Q_PROPERTY(double Longitude MEMBER longitude)
public:
    double latitude = 0;
    double longitude = 0;
};

// The client: records what the provider set and answers Start by the script.
class ClientStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Client")
    Q_PROPERTY(QString DesktopId MEMBER desktopId)
    Q_PROPERTY(uint RequestedAccuracyLevel MEMBER accuracy)
public:
    // Silence withholds only the position: Start still returns normally, so Qt sends its empty
    // reply and no LocationUpdated follows.
    enum class Answer { position, deny, fail, silence };
    Answer answer = Answer::position;
    QString desktopId;
    uint accuracy = 0;
    int starts = 0;
    int stops = 0;

public Q_SLOTS:
    void Start()
    {
        ++starts;
        switch (answer) {
        case Answer::position:
            // Queued so that Start returns, and its reply goes out, before the signal is emitted.
            // A direct emit would announce the position while the caller's Start is still
            // unanswered.
            QMetaObject::invokeMethod(this, [this] {
                // A D-Bus object path cannot be empty, so "/" stands for having no previous
                // location.
                Q_EMIT LocationUpdated(QDBusObjectPath(u"/"_s), QDBusObjectPath(QString::fromLatin1(kLocationPath)));
            }, Qt::QueuedConnection);
            break;
        case Answer::deny:
            // The error replaces the automatic empty reply. This works only while a call from the
            // bus is being handled, which is why the class derives from QDBusContext.
            sendErrorReply(QDBusError::AccessDenied, u"the user said no"_s);
            break;
        case Answer::fail:
            sendErrorReply(QDBusError::Failed, u"no position source"_s);
            break;
        case Answer::silence:
            break;
        }
    }
    void Stop() { ++stops; }

Q_SIGNALS:
    void LocationUpdated(const QDBusObjectPath &oldPath, const QDBusObjectPath &newPath);
};

class ManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Manager")
public:
    int clients = 0;
public Q_SLOTS:
    QDBusObjectPath GetClient()
    {
        // The same path is returned each time, so this count is the only way to see whether the
        // provider asked for a client again.
        ++clients;
        return QDBusObjectPath(QString::fromLatin1(kClientPath));
    }
};

// The three objects under the service's name on a connection of their own, for as long as it lives.
struct GeoClueStandIn {
    QString peerName;
    QDBusConnection peer;
    ManagerStandIn manager;
    ClientStandIn client;
    LocationStandIn location;

    // A named connection is separate from sessionBus(), which the provider uses, so the two talk
    // over the bus like two programs even though they share a process.
    explicit GeoClueStandIn(const QString &name)
        : peerName(name), peer(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
    }
    bool registered()
    {
        // Slots receive the calls, signals carry LocationUpdated out, and properties let the
        // provider write the client's settings and read the coordinates.
        const auto all = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                         | QDBusConnection::ExportAllProperties;
        // The service name is claimed last, so whoever sees it finds all three objects in place.
        // The chain stops at the first failure, for example when another connection already owns
        // the name.
        return peer.registerObject(QString::fromLatin1(GeoClueLocationProvider::kManagerPath), &manager, all)
               && peer.registerObject(QString::fromLatin1(kClientPath), &client, all)
               && peer.registerObject(QString::fromLatin1(kLocationPath), &location, all)
               && peer.registerService(QString::fromLatin1(GeoClueLocationProvider::kService));
    }
    // Withdraws the name before the objects behind it. Disconnecting alone would not do this yet,
    // since the peer member still holds a reference to the connection; it does free the connection
    // name, which the next data row uses again.
    ~GeoClueStandIn()
    {
        peer.unregisterService(QString::fromLatin1(GeoClueLocationProvider::kService));
        peer.unregisterObject(QString::fromLatin1(GeoClueLocationProvider::kManagerPath));
        peer.unregisterObject(QString::fromLatin1(kClientPath));
        peer.unregisterObject(QString::fromLatin1(kLocationPath));
        QDBusConnection::disconnectFromBus(peerName);
    }
};

} // namespace tst_geoclue_location_provider_detail

class GeoClueLocationProviderTest : public QObject
{
    Q_OBJECT
    using Answer = tst_geoclue_location_provider_detail::ClientStandIn::Answer;
    using Authorization = LocationProvider::Authorization;

private Q_SLOTS:
    void answersAuthorizationAndPositionsThroughTheService_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<int>("afterAsking");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("positioned");
        QTest::newRow("a position authorizes") << int(Answer::position) << 60.17 << int(Authorization::authorized)
                                               << u"authorized"_s << true;
        QTest::newRow("an access error denies") << int(Answer::deny) << 60.17 << int(Authorization::denied)
                                                << u"denied"_s << false;
        QTest::newRow("another error restricts, unstored")
            << int(Answer::fail) << 60.17 << int(Authorization::restricted) << QString() << false;
        // 91 lies beyond the 90 degrees a latitude can reach. The service did answer, but the
        // outcome matches a failed start: restricted, with nothing stored and no position
        // reported.
        QTest::newRow("a position out of range is dropped")
            << int(Answer::position) << 91.0 << int(Authorization::restricted) << QString() << false;
    }

    void answersAuthorizationAndPositionsThroughTheService()
    {
        QFETCH(int, answer);
        QFETCH(double, latitude);
        QFETCH(int, afterAsking);
        QFETCH(QString, stored);
        QFETCH(bool, positioned);
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus to stand the location service on");
        tst_geoclue_location_provider_detail::GeoClueStandIn service(u"pelko-geoclue-stand-in"_s);
        auto &manager = service.manager;
        auto &client = service.client;
        client.answer = Answer(answer);
        service.location.latitude = latitude;
        service.location.longitude = 24.94;
        QVERIFY(service.registered());
        {
            // The inner scope ends the provider while the service is still registered. Settings
            // and clock are declared before the provider because it is given pointers to them.
            Settings settings;
            ManualClock clock;
            GeoClueLocationProvider provider(QDBusConnection::sessionBus(), &settings, &clock);
            QCOMPARE(provider.authorization(), Authorization::notDetermined);
            QSignalSpy authorization(&provider, &LocationProvider::authorizationChanged);
            QSignalSpy positions(&provider, &LocationProvider::positionUpdated);
            provider.requestWhenInUse();
            QTRY_COMPARE(authorization.count(), 1);
            QCOMPARE(int(provider.authorization()), afterAsking);
            // A key that was never stored reads as an empty string here, which is what the two
            // restricted rows expect.
            QCOMPARE(settings.stringValue(QString::fromLatin1(GeoClueLocationProvider::kAuthorizationKey))
                         .value_or(QString()),
                     stored);
            // The client begins with an empty id and level 0, so these values can only have come
            // from property writes over the bus.
            QCOMPARE(client.desktopId, u"pelko"_s);
            QCOMPARE(client.accuracy, 4u);
            QCOMPARE(positions.count(), positioned ? 1 : 0);
            if (positioned) {
                QCOMPARE(positions.first().at(0).toDouble(), 60.17);
                QCOMPARE(positions.first().at(1).toDouble(), 24.94);
                // A later one-shot request starts the client again; the answer is not asked for twice.
                provider.requestPosition();
                QTRY_COMPARE(positions.count(), 2);
                QCOMPARE(authorization.count(), 1);
                QCOMPARE(client.starts, 2);
                // Two starts but one client: the provider keeps the client it got for the first
                // request.
                QCOMPARE(manager.clients, 1);
                // Each start is paired with a stop. The stop is polled for because it may reach
                // the client after the position has already been reported.
                QTRY_COMPARE(client.stops, 2);
            } else {
                // Nothing more is asked for once the answer is not a yes.
                QSignalSpy failures(&provider, &LocationProvider::failed);
                provider.requestPosition();
                // Compared without waiting, so the failure has to be emitted inside
                // requestPosition itself.
                QCOMPARE(failures.count(), 1);
                QCOMPARE(client.starts, 1);
            }
        }
    }

    void aSilentServiceTimesOutAndIsNotAskedAgain()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus to stand the location service on");
        tst_geoclue_location_provider_detail::GeoClueStandIn service(u"pelko-geoclue-silent-stand-in"_s);
        auto &client = service.client;
        client.answer = Answer::silence;
        QVERIFY(service.registered());
        {
            Settings settings;
            ManualClock clock;
            GeoClueLocationProvider provider(QDBusConnection::sessionBus(), &settings, &clock);
            QSignalSpy authorization(&provider, &LocationProvider::authorizationChanged);
            provider.requestWhenInUse();
            // Waits until Start has really arrived, so that the time advanced next runs out on the
            // awaited position and not on an earlier step.
            QTRY_COMPARE(client.starts, 1);
            clock.advance(GeoClueLocationProvider::kTimeout);
            // No event loop runs between the advance and this check: the timeout has to take
            // effect within advance().
            QCOMPARE(authorization.count(), 1);
            QCOMPARE(provider.authorization(), Authorization::restricted);
            // A timeout is not an answer from the user, so it must not be stored as one.
            QVERIFY(!settings.contains(QString::fromLatin1(GeoClueLocationProvider::kAuthorizationKey)));
        }
    }

    void noServiceIsRestricted()
    {
        Settings settings;
        ManualClock clock;
        // A bus no one answers on: the name has no owner.
        GeoClueLocationProvider unconnected(QDBusConnection(u"pelko-no-such-bus"_s), &settings, &clock);
        // With an unconnected bus the provider is restricted from construction, before any request
        // is made. This half needs no session bus and so comes ahead of the skip.
        QCOMPARE(unconnected.authorization(), Authorization::restricted);
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus to look for the location service on");
        GeoClueLocationProvider provider(QDBusConnection::sessionBus(), &settings, &clock);
        QSignalSpy authorization(&provider, &LocationProvider::authorizationChanged);
        provider.requestWhenInUse();
        // On a working bus the absence of the service shows only after asking, and the result
        // arrives later. This relies on the other tests having released the service name.
        QTRY_COMPARE(authorization.count(), 1);
        QCOMPARE(provider.authorization(), Authorization::restricted);
    }
};

PELKO_TEST(GeoClueLocationProviderTest)
#include "tst_geoclue_location_provider.moc"
