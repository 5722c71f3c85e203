/*
 * Asks GeoClue over D-Bus for one position at a time and derives the authorization from a stored
 * answer and a flag held in memory. A request runs as a chain of asynchronous calls: get a client,
 * set two properties on it, subscribe to its signal, start it, then read the location object the
 * signal names. Success, refusal, error and timeout all end in finish(), which stops the client,
 * updates the authorization and emits the signals. m_running marks a request under way, and
 * callbacks that find it false do nothing.
 */
#include "platform/geoclue_location_provider.h"

#include "core/settings.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace geoclue_location_provider_detail {

constexpr auto kProperties = "org.freedesktop.DBus.Properties";

// The bounds themselves pass: 90, 180 is valid and 90.5, 0 is not. NaN and the infinities are
// refused.
bool validCoordinate(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90
           && std::abs(longitude) <= 180;
}

} // namespace geoclue_location_provider_detail

GeoClueLocationProvider::GeoClueLocationProvider(const QDBusConnection &bus, Settings *settings, Clock *clock,
                                                 QObject *parent)
    : LocationProvider(parent), m_bus(bus), m_settings(settings), m_clock(clock)
{
    // Nothing sets m_restricted back to false, so an object made without a bus stays restricted
    // for its lifetime.
    if (!m_bus.isConnected())
        m_restricted = true;
}

GeoClueLocationProvider::~GeoClueLocationProvider()
{
    if (!m_client.isEmpty() && m_bus.isConnected()) {
        // NoBlock sends the message without waiting for a reply, so destruction isn't held up by
        // the service.
        m_bus.call(QDBusMessage::createMethodCall(QString::fromLatin1(kService), m_client,
                                                  QString::fromLatin1(kClientInterface), u"Stop"_s),
                   QDBus::NoBlock);
    }
}

Settings &GeoClueLocationProvider::settings() const
{
    return m_settings ? *m_settings : Settings::standard();
}

Clock &GeoClueLocationProvider::clock() const
{
    return m_clock ? *m_clock : Clock::shared();
}

LocationProvider::Authorization GeoClueLocationProvider::authorization() const
{
    const std::optional<QString> stored = settings().stringValue(QString::fromLatin1(kAuthorizationKey));
    // A stored refusal wins over m_restricted, while m_restricted hides a stored "authorized". Any
    // other stored text counts as not determined.
    if (stored == u"denied"_s)
        return Authorization::denied;
    if (m_restricted)
        return Authorization::restricted;
    if (stored == u"authorized"_s)
        return Authorization::authorized;
    return Authorization::notDetermined;
}

void GeoClueLocationProvider::requestWhenInUse()
{
    // With the answer already known nothing is asked; the signal is still emitted, before this
    // returns, so the caller gets its response.
    if (authorization() != Authorization::notDetermined) {
        Q_EMIT authorizationChanged();
        return;
    }
    start(true);
}

void GeoClueLocationProvider::requestPosition()
{
    if (authorization() != Authorization::authorized) {
        Q_EMIT failed();
        return;
    }
    start(false);
}

void GeoClueLocationProvider::start(bool asking)
{
    // Set before the m_running check so that a question joining a request under way isn't lost; a
    // plain position request can't clear it.
    m_asking = m_asking || asking;
    if (m_running)
        return;
    m_running = true;
    // One timeout of 30 s covers the whole chain, not each call in it.
    m_timeout = clock().callAfter(kTimeout, this, [this] {
        m_restricted = true;
        finish(Outcome::failed);
    });
    // Each step runs only in the success callback of the one before it, so the client has its
    // desktop id and accuracy before Start.
    const auto withClient = [this] {
        setClientProperty(u"DesktopId"_s, QString::fromLatin1(kDesktopId), [this] {
            setClientProperty(u"RequestedAccuracyLevel"_s, QVariant::fromValue(kCityAccuracy), [this] {
                // Subscribed before Start, so that a position reported at once isn't missed.
                m_bus.connect(QString::fromLatin1(kService), m_client, QString::fromLatin1(kClientInterface),
                              u"LocationUpdated"_s, this, SLOT(locationUpdated(QDBusMessage)));
                // The reply to Start carries nothing needed here; an error still reaches fail()
                // through call(), and the position comes with the signal.
                call(QDBusMessage::createMethodCall(QString::fromLatin1(kService), m_client,
                                                    QString::fromLatin1(kClientInterface), u"Start"_s),
                     [](const QDBusMessage &) {});
            });
        });
    };
    // The client path is kept between requests, so a later one skips GetClient.
    if (!m_client.isEmpty()) {
        withClient();
        return;
    }
    call(QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kManagerPath),
                                        QString::fromLatin1(kManagerInterface), u"GetClient"_s),
         [this, withClient](const QDBusMessage &reply) {
             const QVariant path = reply.arguments().value(0);
             if (!path.canConvert<QDBusObjectPath>() || path.value<QDBusObjectPath>().path().isEmpty()) {
                 finish(Outcome::failed);
                 return;
             }
             m_client = path.value<QDBusObjectPath>().path();
             withClient();
         });
}

void GeoClueLocationProvider::call(const QDBusMessage &message, std::function<void(const QDBusMessage &)> onReply)
{
    // As a child of this object the watcher goes with it, and no reply reaches a destroyed
    // provider.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, onReply = std::move(onReply)](QDBusPendingCallWatcher *done) {
                done->deleteLater();
                if (!m_running)
                    return;
                if (done->isError()) {
                    fail(done->error());
                    return;
                }
                onReply(done->reply());
            });
}

void GeoClueLocationProvider::setClientProperty(const QString &name, const QVariant &value,
                                                std::function<void()> next)
{
    QDBusMessage set = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), m_client,
        QString::fromLatin1(geoclue_location_provider_detail::kProperties), u"Set"_s);
    // The Properties interface takes the value as a D-Bus variant, hence the QDBusVariant; a bare
    // value would change the call's signature.
    set << QString::fromLatin1(kClientInterface) << name << QVariant::fromValue(QDBusVariant(value));
    call(set, [next = std::move(next)](const QDBusMessage &) { next(); });
}

void GeoClueLocationProvider::locationUpdated(const QDBusMessage &message)
{
    if (!m_running)
        return;
    // Argument 1 is the new location. A missing or wrongly typed argument gives an empty path, and
    // "/" stands for no location; both leave the request waiting for another signal or the
    // timeout.
    const QString location = message.arguments().value(1).value<QDBusObjectPath>().path();
    if (location.isEmpty() || location == u"/"_s)
        return;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), location,
        QString::fromLatin1(geoclue_location_provider_detail::kProperties), u"GetAll"_s);
    get << QString::fromLatin1(kLocationInterface);
    call(get, [this](const QDBusMessage &reply) {
        // The reply's dictionary arrives still marshalled, so qdbus_cast unpacks it. A missing
        // coordinate leaves its OK flag false.
        const QVariantMap values = qdbus_cast<QVariantMap>(reply.arguments().value(0));
        bool latitudeOK = false;
        bool longitudeOK = false;
        const double latitude = values.value(u"Latitude"_s).toDouble(&latitudeOK);
        const double longitude = values.value(u"Longitude"_s).toDouble(&longitudeOK);
        // A position outside the valid ranges is dropped like a failed request.
        if (!latitudeOK || !longitudeOK || !geoclue_location_provider_detail::validCoordinate(latitude, longitude))
            finish(Outcome::failed);
        else
            finish(Outcome::position, latitude, longitude);
    });
}

void GeoClueLocationProvider::fail(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::AccessDenied:
        finish(Outcome::denied);
        return;
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
        m_restricted = true;
        break;
    default:
        // The agent's refusal arrives under GeoClue's own error names on some desktops.
        if (error.name().endsWith(u".AccessDenied"_s)) {
            finish(Outcome::denied);
            return;
        }
        break;
    }
    finish(Outcome::failed);
}

void GeoClueLocationProvider::finish(Outcome outcome, double latitude, double longitude)
{
    if (!m_running)
        return;
    // Cleared first, so that a second ending of the same request returns above, and a slot called
    // by the signals below can start a new one.
    m_running = false;
    m_timeout.reset();
    if (!m_client.isEmpty()) {
        m_bus.disconnect(QString::fromLatin1(kService), m_client, QString::fromLatin1(kClientInterface),
                         u"LocationUpdated"_s, this, SLOT(locationUpdated(QDBusMessage)));
        m_bus.asyncCall(QDBusMessage::createMethodCall(QString::fromLatin1(kService), m_client,
                                                       QString::fromLatin1(kClientInterface), u"Stop"_s));
    }
    const bool asked = m_asking;
    m_asking = false;
    switch (outcome) {
    case Outcome::position:
        // Stored before the signal, so a slot that reads authorization() sees the new value; the
        // position follows it.
        if (authorization() != Authorization::authorized) {
            storeAuthorization(u"authorized"_s);
            Q_EMIT authorizationChanged();
        }
        Q_EMIT positionUpdated(latitude, longitude);
        return;
    case Outcome::denied:
        storeAuthorization(u"denied"_s);
        Q_EMIT authorizationChanged();
        break;
    case Outcome::failed:
        // No answer to the question: asking again would only fail again, so not for the rest of the process.
        if (asked) {
            m_restricted = true;
            Q_EMIT authorizationChanged();
        }
        break;
    }
    // Reached after a refusal or failure, so failed() comes after any authorizationChanged().
    Q_EMIT failed();
}

void GeoClueLocationProvider::storeAuthorization(const QString &value)
{
    settings().setString(QString::fromLatin1(kAuthorizationKey), value);
}

} // namespace pelko
