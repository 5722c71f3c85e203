#pragma once
// The system's secret storage as the key store sees it: generic-password items found by a service and an
// account name, in one of two places. The key store tries the data-protection place first and the login place
// second; a backend answers with the few outcomes the key store tells apart, so the store's rules (read-back
// verification, "unavailable" versus "missing") stay the same whatever keeps the secrets.
#include <QByteArray>
#include <QString>
#include <optional>

namespace pelko {

class KeyStorage
{
public:
    enum class Location { dataProtection, login };
    enum class Status {
        success,
        itemNotFound,
        // The process may not use this place at all; the key store then goes on to the next one.
        missingEntitlement,
        // Anything else: the storage is locked, unreachable or refused the call.
        failure,
    };
    struct Item {
        Status status = Status::itemNotFound;
        // Set when status is success and the item carries data.
        std::optional<QByteArray> data;
    };

    virtual ~KeyStorage() = default;

    // May ask the user to unlock the storage first (a locked keyring), and wait for the answer.
    virtual Item copyMatching(Location location, const QString &service, const QString &account) = 0;
    // The item as copyMatching finds it, when that needs nothing unlocked; nothing when copyMatching would have to
    // unlock first (and perhaps ask the user), or cannot be told apart without doing so. Never asks the user. A
    // storage that never asks answers as copyMatching.
    virtual std::optional<Item> copyMatchingUnlocked(Location location, const QString &service,
                                                     const QString &account)
    {
        return copyMatching(location, service, account);
    }
    // Replaces the data of an existing item; itemNotFound when there is none.
    virtual Status update(Location location, const QString &service, const QString &account,
                          const QByteArray &data) = 0;
    virtual Status add(Location location, const QString &service, const QString &account, const QByteArray &data) = 0;
    virtual Status remove(Location location, const QString &service, const QString &account) = 0;
};

} // namespace pelko
