#include "platform/secret_service_key_storage.h"

#include "core/module_loader.h"
#include "platform/keyring_module.h"

namespace pelko {

namespace secret_service_key_storage_detail {

// The module's storage, loaded on the first call; nullptr when it cannot be loaded, which every call answers as a
// failure: the key store then reads as unavailable, as it does when the Secret Service cannot be reached.
KeyStorage *module()
{
    return loadModule<KeyringModule>();
}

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
    KeyStorage *storage = secret_service_key_storage_detail::module();
    return storage ? storage->copyMatchingUnlocked(location, service, account) : Item{Status::failure, std::nullopt};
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
