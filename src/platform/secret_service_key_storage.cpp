#include "platform/secret_service_key_storage.h"

#include "core/module_loader.h"
#include "platform/keyring_module.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMap>

namespace pelko {

namespace secret_service_key_storage_detail {

// The module's storage, loaded on the first call; nullptr when it cannot be loaded, which every call answers as a
// failure: the key store then reads as unavailable, as it does when the Secret Service cannot be reached.
KeyStorage *module()
{
    return loadModule<KeyringModule>();
}

// The look-up that unlocks nothing, asked of the Secret Service over Qt's own connection to the session bus rather
// than through the module: it runs at start-up, where loading libsecret and the GLib libraries it brings, and the
// key exchange of its encrypted session, took longer than the rest of the look-up together. The session is "plain",
// the algorithm every Secret Service implements: the secret comes over the user's own bus, which every program of
// the user can ask the service for the same secret on anyway. Anything it cannot tell leaves the item to the
// module's look-up (nothing), as a locked item does.
namespace bus_lookup {

constexpr auto kService = "org.freedesktop.secrets";
constexpr auto kServicePath = "/org/freedesktop/secrets";
constexpr auto kServiceInterface = "org.freedesktop.Secret.Service";
constexpr auto kSessionInterface = "org.freedesktop.Secret.Session";

QDBusMessage methodCall(const QString &path, const char *interface, const QString &method,
                        const QVariantList &arguments = {})
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), path, QString::fromLatin1(interface), method);
    message.setArguments(arguments);
    return message;
}

// The paths a reply's argument `index` holds as an array of object paths.
QList<QDBusObjectPath> paths(const QDBusMessage &reply, int index)
{
    if (reply.arguments().size() <= index)
        return {};
    return qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(index));
}

// The value of `item` in a GetSecrets reply (a map of item paths to (session, parameters, value, content type)).
std::optional<QByteArray> secretOf(const QDBusMessage &reply, const QDBusObjectPath &item)
{
    if (reply.arguments().isEmpty())
        return std::nullopt;
    const QDBusArgument secrets = reply.arguments().first().value<QDBusArgument>();
    if (secrets.currentType() != QDBusArgument::MapType)
        return std::nullopt;
    std::optional<QByteArray> found;
    secrets.beginMap();
    while (!secrets.atEnd()) {
        QDBusObjectPath path;
        QDBusObjectPath session;
        QByteArray parameters;
        QByteArray value;
        QString contentType;
        secrets.beginMapEntry();
        secrets >> path;
        secrets.beginStructure();
        secrets >> session >> parameters >> value >> contentType;
        secrets.endStructure();
        secrets.endMapEntry();
        if (path == item)
            found = value;
    }
    secrets.endMap();
    return found;
}

std::optional<KeyStorage::Item> copyMatchingUnlocked(const QString &service, const QString &account)
{
    using Item = KeyStorage::Item;
    using Status = KeyStorage::Status;
    // The attributes go as a map of strings ("a{ss}"), a type Qt's D-Bus marshals once it is told of it.
    static const QMetaType attributesType = qDBusRegisterMetaType<QMap<QString, QString>>();
    (void)attributesType;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Item{Status::failure, std::nullopt};
    const QMap<QString, QString> attributes{{QStringLiteral("xdg:schema"), QString::fromLatin1(KeyringModule::kSchemaName)},
                                            {QStringLiteral("service"), service},
                                            {QStringLiteral("account"), account}};
    // The search and the opening of the session go out together; each answer costs a turn through the bus daemon,
    // and the read ahead has only the few milliseconds until the window's first layout.
    QDBusPendingCall searching = bus.asyncCall(methodCall(QString::fromLatin1(kServicePath), kServiceInterface,
                                                          QStringLiteral("SearchItems"),
                                                          {QVariant::fromValue(attributes)}));
    QDBusPendingCall opening = bus.asyncCall(methodCall(QString::fromLatin1(kServicePath), kServiceInterface,
                                                        QStringLiteral("OpenSession"),
                                                        {QStringLiteral("plain"),
                                                         QVariant::fromValue(QDBusVariant(QString()))}));
    searching.waitForFinished();
    opening.waitForFinished();
    const QDBusMessage found = searching.reply();
    const QDBusMessage opened = opening.reply();
    QDBusObjectPath session;
    if (opened.type() == QDBusMessage::ReplyMessage && opened.arguments().size() >= 2)
        session = qdbus_cast<QDBusObjectPath>(opened.arguments().at(1));
    // The session is closed once the secret is read, or at once when there is none to read; nothing waits for
    // the answer to the close.
    const auto closeSession = [&bus, &session] {
        if (!session.path().isEmpty() && session.path() != u"/")
            bus.send(methodCall(session.path(), kSessionInterface, QStringLiteral("Close")));
    };
    if (found.type() != QDBusMessage::ReplyMessage) {
        closeSession();
        return Item{Status::failure, std::nullopt};
    }
    const QList<QDBusObjectPath> unlocked = paths(found, 0);
    if (unlocked.isEmpty()) {
        closeSession();
        return paths(found, 1).isEmpty() ? std::optional(Item{Status::itemNotFound, std::nullopt}) : std::nullopt;
    }
    if (session.path().isEmpty())
        return std::nullopt;
    const QDBusObjectPath item = unlocked.first();
    const QDBusMessage secrets = bus.call(methodCall(
        QString::fromLatin1(kServicePath), kServiceInterface, QStringLiteral("GetSecrets"),
        {QVariant::fromValue(QList<QDBusObjectPath>{item}), QVariant::fromValue(session)}));
    closeSession();
    if (secrets.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    std::optional<QByteArray> value = secretOf(secrets, item);
    if (!value)
        return std::nullopt;
    return Item{Status::success, std::move(value)};
}

} // namespace bus_lookup

} // namespace secret_service_key_storage_detail

KeyStorage::Item SecretServiceKeyStorage::copyMatching(Location location, const QString &service,
                                                       const QString &account)
{
    if (location == Location::dataProtection)
        return {Status::missingEntitlement, std::nullopt};
    KeyStorage *storage = secret_service_key_storage_detail::module();
    return storage ? storage->copyMatching(location, service, account) : Item{Status::failure, std::nullopt};
}

std::optional<KeyStorage::Item> SecretServiceKeyStorage::copyMatchingUnlocked(Location location,
                                                                             const QString &service,
                                                                             const QString &account)
{
    if (location == Location::dataProtection)
        return Item{Status::missingEntitlement, std::nullopt};
    return secret_service_key_storage_detail::bus_lookup::copyMatchingUnlocked(service, account);
}

KeyStorage::Status SecretServiceKeyStorage::update(Location location, const QString &service,
                                                   const QString &account, const QByteArray &data)
{
    if (location == Location::dataProtection)
        return Status::missingEntitlement;
    KeyStorage *storage = secret_service_key_storage_detail::module();
    return storage ? storage->update(location, service, account, data) : Status::failure;
}

KeyStorage::Status SecretServiceKeyStorage::add(Location location, const QString &service, const QString &account,
                                                const QByteArray &data)
{
    if (location == Location::dataProtection)
        return Status::missingEntitlement;
    KeyStorage *storage = secret_service_key_storage_detail::module();
    return storage ? storage->add(location, service, account, data) : Status::failure;
}

KeyStorage::Status SecretServiceKeyStorage::remove(Location location, const QString &service, const QString &account)
{
    if (location == Location::dataProtection)
        return Status::missingEntitlement;
    KeyStorage *storage = secret_service_key_storage_detail::module();
    return storage ? storage->remove(location, service, account) : Status::failure;
}

} // namespace pelko
