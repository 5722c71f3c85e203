// The keyring module: key storage in the desktop's Secret Service through libsecret's synchronous calls, built as a
// module of its own (see core/module_loader.h).
#include "platform/keyring_module.h"

#include <QLoggingCategory>

#include <libsecret/secret.h>

Q_LOGGING_CATEGORY(lcSecretService, "pelko.keychain")

namespace pelko {

namespace keyring_module_detail {

// Items are found by the two attributes a keychain query uses; the schema name keeps our items apart from
// other programs' items that happen to use the same attribute names.
const SecretSchema *schema()
{
    static const SecretSchema s = {
        KeyringModule::kSchemaName,
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

// The attribute table of one item; it owns copies of the strings it points at.
class Attributes
{
public:
    Attributes(const QString &service, const QString &account)
        : m_service(service.toUtf8())
        , m_account(account.toUtf8())
        , m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(m_table, const_cast<char *>("service"), m_service.data());
        g_hash_table_insert(m_table, const_cast<char *>("account"), m_account.data());
    }
    ~Attributes() { g_hash_table_unref(m_table); }
    Attributes(const Attributes &) = delete;
    Attributes &operator=(const Attributes &) = delete;
    GHashTable *table() const { return m_table; }
    const QByteArray &account() const { return m_account; }

private:
    QByteArray m_service;
    QByteArray m_account;
    GHashTable *m_table;
};

// Logs a failed call by its error message only: an error never carries the secret, and neither does the log.
KeyStorage::Status failed(const char *operation, const Attributes &attributes, GError *error)
{
    qCWarning(lcSecretService, "Secret Service %s of %s failed: %s", operation, attributes.account().constData(),
              error ? error->message : "unknown error");
    g_clear_error(&error);
    return KeyStorage::Status::failure;
}

// Whether an item with these attributes exists, without unlocking anything: failure when one does (it could not
// be read), itemNotFound when none does.
KeyStorage::Status searchLocked(const Attributes &attributes)
{
    GError *error = nullptr;
    GList *items = secret_service_search_sync(nullptr, schema(), attributes.table(), SECRET_SEARCH_ALL, nullptr,
                                              &error);
    if (error)
        return failed("search", attributes, error);
    const bool found = items != nullptr;
    g_list_free_full(items, g_object_unref);
    return found ? KeyStorage::Status::failure : KeyStorage::Status::itemNotFound;
}

class SecretService final : public KeyringModule
{
public:
    Item copyMatching(Location location, const QString &service, const QString &account) override;
    std::optional<Item> copyMatchingUnlocked(Location location, const QString &service,
                                             const QString &account) override;
    Status update(Location location, const QString &service, const QString &account, const QByteArray &data) override;
    Status add(Location location, const QString &service, const QString &account, const QByteArray &data) override;
    Status remove(Location location, const QString &service, const QString &account) override;
};

KeyStorage::Item SecretService::copyMatching(Location location, const QString &service,
                                                       const QString &account)
{
    if (location == Location::dataProtection)
        return {Status::missingEntitlement, std::nullopt};
    const Attributes attributes(service, account);
    GError *error = nullptr;
    SecretValue *value = secret_password_lookupv_binary_sync(schema(), attributes.table(), nullptr, &error);
    if (error)
        return {failed("lookup", attributes, error), std::nullopt};
    if (!value) {
        // A locked keyring answers the lookup as if nothing were there once its unlock prompt fails or is
        // dismissed; an item that a search without unlocking still finds exists but cannot be read.
        return {searchLocked(attributes), std::nullopt};
    }
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    QByteArray data(bytes, qsizetype(length));
    secret_value_unref(value);
    return {Status::success, std::move(data)};
}

std::optional<KeyStorage::Item> SecretService::copyMatchingUnlocked(Location location, const QString &service,
                                                                   const QString &account)
{
    if (location == Location::dataProtection)
        return Item{Status::missingEntitlement, std::nullopt};
    const Attributes attributes(service, account);
    GError *error = nullptr;
    // The look-up's own search without its unlocking: the first item found, unlocked ones first, with its secret
    // when its collection is open.
    GList *items = secret_service_search_sync(nullptr, schema(), attributes.table(), SECRET_SEARCH_LOAD_SECRETS,
                                              nullptr, &error);
    if (error)
        return Item{failed("search", attributes, error), std::nullopt};
    if (!items)
        return Item{Status::itemNotFound, std::nullopt};
    std::optional<Item> found;
    // No secret: locked, or not loaded; the look-up that may unlock decides.
    if (SecretValue *value = secret_item_get_secret(SECRET_ITEM(items->data))) {
        gsize length = 0;
        const gchar *bytes = secret_value_get(value, &length);
        found = Item{Status::success, QByteArray(bytes, qsizetype(length))};
        secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    return found;
}

KeyStorage::Status SecretService::update(Location location, const QString &service,
                                                   const QString &account, const QByteArray &data)
{
    if (location == Location::dataProtection)
        return Status::missingEntitlement;
    const Item existing = copyMatching(location, service, account);
    if (existing.status != Status::success)
        return existing.status;
    return add(location, service, account, data);
}

KeyStorage::Status SecretService::add(Location location, const QString &service, const QString &account,
                                                const QByteArray &data)
{
    if (location == Location::dataProtection)
        return Status::missingEntitlement;
    const Attributes attributes(service, account);
    const QByteArray label = QStringLiteral("%1 (%2)").arg(service, account).toUtf8();
    SecretValue *value = secret_value_new(data.constData(), data.size(), "text/plain");
    GError *error = nullptr;
    // Storing replaces an item with the same attributes in the collection, so there is only ever one.
    const gboolean stored = secret_password_storev_binary_sync(schema(), attributes.table(), SECRET_COLLECTION_DEFAULT,
                                                              label.constData(), value, nullptr, &error);
    secret_value_unref(value);
    if (error || !stored)
        return failed("store", attributes, error);
    return Status::success;
}

KeyStorage::Status SecretService::remove(Location location, const QString &service, const QString &account)
{
    if (location == Location::dataProtection)
        return Status::missingEntitlement;
    const Attributes attributes(service, account);
    GError *error = nullptr;
    const gboolean removed = secret_password_clearv_sync(schema(), attributes.table(), nullptr, &error);
    if (error)
        return failed("delete", attributes, error);
    return removed ? Status::success : Status::itemNotFound;
}

} // namespace keyring_module_detail

} // namespace pelko

extern "C" Q_DECL_EXPORT void *pelko_module()
{
    static pelko::keyring_module_detail::SecretService storage;
    return static_cast<pelko::KeyringModule *>(&storage);
}
