#pragma once
// Key storage in the desktop's Secret Service (GNOME Keyring, KWallet and others), through libsecret's
// synchronous calls in the keyring module (platform/keyring_module.h), so it may be used from any thread. The
// module loads on the first call that needs it; one that cannot be loaded answers every call as a failure. The
// look-up that unlocks nothing (the start's read ahead) asks the Secret Service over Qt's own session-bus
// connection instead and loads no module. Linux has no data-protection keychain: that place answers
// missingEntitlement, and items live in the Secret Service's default collection, the login keyring, which is
// unlocked when the user logs in.
#include "platform/key_storage.h"

namespace pelko {

class SecretServiceKeyStorage final : public KeyStorage
{
public:
    Item copyMatching(Location location, const QString &service, const QString &account) override;
    std::optional<Item> copyMatchingUnlocked(Location location, const QString &service,
                                             const QString &account) override;
    Status update(Location location, const QString &service, const QString &account, const QByteArray &data) override;
    Status add(Location location, const QString &service, const QString &account, const QByteArray &data) override;
    Status remove(Location location, const QString &service, const QString &account) override;
};

} // namespace pelko
