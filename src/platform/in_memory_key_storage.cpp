/*
 * Keeps byte arrays in two separate hash tables, one per location, under a key joined from service
 * and account. One mutex guards both tables, their test settings and the call counter. The four
 * storage operations are counted and obey a forced status before they look at the items; setItem()
 * and item() go straight to the table and are not counted.
 */
#include "platform/in_memory_key_storage.h"

namespace pelko {

QString InMemoryKeyStorage::itemKey(const QString &service, const QString &account)
{
    // The null character keeps the parts apart: without it "ab" with "c" and "a" with "bc" would
    // share one key.
    return service + QChar(0) + account;
}

KeyStorage::Item InMemoryKeyStorage::copyMatching(Location location, const QString &service, const QString &account)
{
    QMutexLocker locker(&m_mutex);
    // Counted before the forced status is looked at, so refused calls count too.
    ++m_calls;
    const Place &p = place(location);
    if (p.forced)
        return {*p.forced, std::nullopt};
    const auto it = p.items.constFind(itemKey(service, account));
    if (it == p.items.cend())
        return {Status::itemNotFound, std::nullopt};
    return {Status::success, *it};
}

// Shared by update() and add(). It takes the lock itself and the mutex is not recursive, so a
// caller must not hold it.
KeyStorage::Status InMemoryKeyStorage::write(Location location, const QString &service, const QString &account,
                                             const QByteArray &data, bool mustExist)
{
    QMutexLocker locker(&m_mutex);
    ++m_calls;
    Place &p = place(location);
    if (p.forced)
        return *p.forced;
    const QString key = itemKey(service, account);
    // Only update() needs an existing item; add() replaces one that is already there and reports
    // success.
    if (mustExist && !p.items.contains(key))
        return Status::itemNotFound;
    // An override that is set but empty still applies: the item is then stored with no bytes.
    p.items.insert(key, p.storedOverride.value_or(data));
    return Status::success;
}

KeyStorage::Status InMemoryKeyStorage::update(Location location, const QString &service, const QString &account,
                                              const QByteArray &data)
{
    return write(location, service, account, data, true);
}

KeyStorage::Status InMemoryKeyStorage::add(Location location, const QString &service, const QString &account,
                                           const QByteArray &data)
{
    return write(location, service, account, data, false);
}

KeyStorage::Status InMemoryKeyStorage::remove(Location location, const QString &service, const QString &account)
{
    QMutexLocker locker(&m_mutex);
    ++m_calls;
    Place &p = place(location);
    if (p.forced)
        return *p.forced;
    return p.items.remove(itemKey(service, account)) ? Status::success : Status::itemNotFound;
}

void InMemoryKeyStorage::setForcedStatus(Location location, std::optional<Status> status)
{
    QMutexLocker locker(&m_mutex);
    // The items stay in place while a status is forced and are served again after nullopt.
    place(location).forced = status;
}

void InMemoryKeyStorage::setStoredOverride(Location location, std::optional<QByteArray> stored)
{
    QMutexLocker locker(&m_mutex);
    place(location).storedOverride = std::move(stored);
}

void InMemoryKeyStorage::setItem(Location location, const QString &service, const QString &account,
                                 const QByteArray &data)
{
    QMutexLocker locker(&m_mutex);
    // The data is stored as given, even while a stored override is set.
    place(location).items.insert(itemKey(service, account), data);
}

std::optional<QByteArray> InMemoryKeyStorage::item(Location location, const QString &service,
                                                   const QString &account) const
{
    QMutexLocker locker(&m_mutex);
    const auto &items = place(location).items;
    const auto it = items.constFind(itemKey(service, account));
    // An item holding no bytes gives an empty array, a missing one gives nullopt.
    return it == items.cend() ? std::nullopt : std::optional<QByteArray>(*it);
}

int InMemoryKeyStorage::callCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

} // namespace pelko
