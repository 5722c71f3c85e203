#pragma once
// A signed-in session for the program itself (the `pelko` a test starts) while it lives: saved in the desktop's key
// storage under the program's own service name, which a test program otherwise keeps apart from. The test program's
// own service and in-memory storage come back afterwards.
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "platform/secret_service_key_storage.h"

#include <QString>
#include <memory>

namespace pelko::test {

class ProgramSession
{
public:
    explicit ProgramSession(const QString &userID)
        : m_service(KeychainStore::service())
    {
        KeychainStore::setStorage(std::make_shared<SecretServiceKeyStorage>());
        KeychainStore::setServiceForTesting(QString::fromLatin1(kKeychainService));
        m_saved = KeychainStore::save(
            QStringLiteral("{\"session_token\":\"tok\",\"user\":{\"id\":\"%1\",\"providers\":[]}}").arg(userID),
            KeychainStore::Key::accountSession);
    }
    ~ProgramSession()
    {
        KeychainStore::remove(KeychainStore::Key::accountSession);
        KeychainStore::setServiceForTesting(m_service);
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
    }
    ProgramSession(const ProgramSession &) = delete;
    ProgramSession &operator=(const ProgramSession &) = delete;

    bool saved() const { return m_saved; }

private:
    QString m_service;
    bool m_saved = false;
};

} // namespace pelko::test
