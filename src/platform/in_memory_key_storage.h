#pragma once
// Key storage that lives in memory: for tests that are not about key storage, and for tests of the key store's
// rules, which need places that refuse, fail or hand back data other than what was written.
#include "platform/key_storage.h"

#include <QHash>
#include <QMutex>

namespace pelko {

class InMemoryKeyStorage final : public KeyStorage
{
public:
    Item copyMatching(Location location, const QString &service, const QString &account) override;
    Status update(Location location, const QString &service, const QString &account, const QByteArray &data) override;
    Status add(Location location, const QString &service, const QString &account, const QByteArray &data) override;
    Status remove(Location location, const QString &service, const QString &account) override;

    // Every call for `location` answers `status` (missingEntitlement, failure) instead of touching its items;
    // nullopt serves the items again.
    void setForcedStatus(Location location, std::optional<Status> status);
    // Writes to `location` report success but keep `stored` in place of what was written.
    void setStoredOverride(Location location, std::optional<QByteArray> stored);
    // Direct access to the items, past every forced status.
    void setItem(Location location, const QString &service, const QString &account, const QByteArray &data);
    std::optional<QByteArray> item(Location location, const QString &service, const QString &account) const;
    int callCount() const;

private:
    struct Place {
        QHash<QString, QByteArray> items;
        std::optional<Status> forced;
        std::optional<QByteArray> storedOverride;
    };
    static QString itemKey(const QString &service, const QString &account);
    Place &place(Location location) { return location == Location::dataProtection ? m_dataProtection : m_login; }
    const Place &place(Location location) const
    {
        return location == Location::dataProtection ? m_dataProtection : m_login;
    }
    Status write(Location location, const QString &service, const QString &account, const QByteArray &data,
                 bool mustExist);

    mutable QMutex m_mutex;
    Place m_dataProtection;
    Place m_login;
    int m_calls = 0;
};

} // namespace pelko
