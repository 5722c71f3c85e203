#pragma once
// The interface of the keyring module (libsecret and the GLib object and I/O libraries it brings), loaded the first
// time a secret is read or written (core/module_loader.h); the module is built from platform/keyring_module/.
// SecretServiceKeyStorage is the program's side of it.
#include "platform/key_storage.h"

namespace pelko {

class KeyringModule : public KeyStorage
{
public:
    static constexpr const char *kModuleName = "keyring";
    // The schema the module stores its items under; the Secret Service keeps it as their "xdg:schema" attribute.
    static constexpr const char *kSchemaName = "Pelko.APIKeys";
};

} // namespace pelko
