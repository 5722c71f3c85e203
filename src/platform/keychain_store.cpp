#include "platform/keychain_store.h"

#include "platform/key_storage.h"
#include "platform/secret_service_key_storage.h"

#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <vector>

namespace pelko {

namespace keychain_store_detail {

using Location = KeyStorage::Location;
using Status = KeyStorage::Status;

constexpr std::array<Location, 2> kLocations = {Location::dataProtection, Location::login};

Location otherLocation(Location location)
{
    return location == Location::dataProtection ? Location::login : Location::dataProtection;
}

// What a read ahead found: the item's text, or nothing; or that the item lies behind a lock, which only the read
// that comes may open.
struct AheadAnswer {
    std::optional<QString> text;
    bool locked = false;
};

// A read started on a thread of its own before anyone asked: the first read of its key takes its answer.
struct ReadAhead {
    KeychainStore::Key key;
    // Shared, so that whether it has answered, and what, can be asked before the read takes it.
    std::shared_future<AheadAnswer> answer;
};

struct State {
    QMutex lock;
    QHash<KeychainStore::Key, QString> cache;
    std::shared_ptr<KeyStorage> storage;
    QString service = QString::fromLatin1(kKeychainService);
    // Last, so that at exit a read still under way is waited for before the rest goes; it holds its own storage
    // and service name, never this state. Dropped ones are only waited for.
    std::vector<ReadAhead> ahead;
    std::vector<std::shared_future<AheadAnswer>> dropped;
};

State &state()
{
    static State s;
    return s;
}

std::shared_ptr<KeyStorage> currentStorage()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    if (!s.storage)
        s.storage = std::make_shared<SecretServiceKeyStorage>();
    return s.storage;
}

std::optional<QString> cached(KeychainStore::Key key)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    const auto it = s.cache.constFind(key);
    return it == s.cache.cend() ? std::nullopt : std::optional<QString>(*it);
}

void storeInCache(KeychainStore::Key key, const QString &text)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    s.cache.insert(key, text);
}

// The read ahead of `key` in the state, or its end; the caller holds the state's lock.
std::vector<ReadAhead>::iterator readAheadOf(State &s, KeychainStore::Key key)
{
    return std::find_if(s.ahead.begin(), s.ahead.end(), [key](const ReadAhead &read) { return read.key == key; });
}

// The read ahead of `key` taken out of the state, or nothing when none was started.
std::optional<std::shared_future<AheadAnswer>> takeReadAhead(KeychainStore::Key key)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    const auto it = readAheadOf(s, key);
    if (it == s.ahead.end())
        return std::nullopt;
    std::shared_future<AheadAnswer> answer = std::move(it->answer);
    s.ahead.erase(it);
    return answer;
}

// Forgets the reads ahead (of `key`, or all): what they find may be out of date once an item is written or removed,
// or the storage replaced. Their threads are not waited for here; the state keeps them until they end.
void dropReadsAhead(std::optional<KeychainStore::Key> key = std::nullopt)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    const auto kept = std::stable_partition(s.ahead.begin(), s.ahead.end(),
                                            [key](const ReadAhead &read) { return key && read.key != *key; });
    std::erase_if(s.dropped, [](const std::shared_future<AheadAnswer> &answer) {
        return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    for (auto it = kept; it != s.ahead.end(); ++it)
        s.dropped.push_back(std::move(it->answer));
    s.ahead.erase(kept, s.ahead.end());
}

// The item's data as text: nothing unless it is valid UTF-8 and not empty.
std::optional<QString> itemText(const std::optional<QByteArray> &data)
{
    if (!data)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*data);
    if (decoder.hasError() || text.isEmpty())
        return std::nullopt;
    return text;
}

// The first place's text, each place looked up by `lookUp`; locked when a look-up gave no answer.
template<typename LookUp>
AheadAnswer readEachPlace(LookUp lookUp)
{
    for (Location location : kLocations) {
        const std::optional<KeyStorage::Item> item = lookUp(location);
        if (!item)
            return {std::nullopt, true};
        if (item->status != Status::success)
            continue;
        if (auto text = itemText(item->data))
            return {std::move(text), false};
    }
    return {};
}

} // namespace

QString KeychainStore::toRaw(Key key)
{
    switch (key) {
    case Key::llmAPIKey: return QStringLiteral("llm.apiKey");
    case Key::transcriptionAPIKey: return QStringLiteral("transcription.apiKey");
    case Key::mistralAPIKey: return QStringLiteral("mistral.apiKey");
    case Key::sonioxAPIKey: return QStringLiteral("soniox.apiKey");
    case Key::deepgramAPIKey: return QStringLiteral("deepgram.apiKey");
    case Key::accountSession: return QStringLiteral("account.session");
    case Key::selfCheckProbe: return QStringLiteral("selfcheck.probe");
    case Key::practiceProgressKey: return QStringLiteral("practice.progressKey");
    }
    return {};
}

std::optional<KeychainStore::Key> KeychainStore::keyFromRaw(QStringView raw)
{
    for (Key key : {Key::llmAPIKey, Key::transcriptionAPIKey, Key::mistralAPIKey, Key::sonioxAPIKey,
                    Key::deepgramAPIKey, Key::accountSession, Key::selfCheckProbe, Key::practiceProgressKey}) {
        if (raw == toRaw(key))
            return key;
    }
    return std::nullopt;
}

std::optional<QString> KeychainStore::readFrom(const std::shared_ptr<KeyStorage> &storage, const QString &service,
                                               Key key)
{
    return keychain_store_detail::readEachPlace([&](keychain_store_detail::Location location) {
               return std::optional(storage->copyMatching(location, service, toRaw(key)));
           })
        .text;
}

std::optional<QString> KeychainStore::readFromKeychain(Key key)
{
    return readFrom(keychain_store_detail::currentStorage(), KeychainStore::service(), key);
}

std::optional<QString> KeychainStore::read(Key key)
{
    if (auto text = keychain_store_detail::cached(key))
        return text;
    // Not found is not cached: the next read asks the key storage again. A read started ahead answers the first
    // read, once.
    std::optional<QString> text;
    if (auto ahead = keychain_store_detail::takeReadAhead(key)) {
        keychain_store_detail::AheadAnswer answer = ahead->get();
        text = answer.locked ? readFromKeychain(key) : std::move(answer.text);
    } else {
        text = readFromKeychain(key);
    }
    if (text)
        keychain_store_detail::storeInCache(key, *text);
    return text;
}

void KeychainStore::readAhead(Key key)
{
    if (keychain_store_detail::cached(key))
        return;
    keychain_store_detail::dropReadsAhead(key);
    auto answer = std::async(std::launch::async, [storage = keychain_store_detail::currentStorage(),
                                                  service = KeychainStore::service(), key] {
        // Without unlocking anything: a place that would have to be unlocked leaves the item to the read.
        return keychain_store_detail::readEachPlace([&](keychain_store_detail::Location location) {
            return storage->copyMatchingUnlocked(location, service, toRaw(key));
        });
    });
    keychain_store_detail::State &s = keychain_store_detail::state();
    QMutexLocker locker(&s.lock);
    s.ahead.push_back({key, answer.share()});
}

bool KeychainStore::answersAtOnce(Key key)
{
    keychain_store_detail::State &s = keychain_store_detail::state();
    QMutexLocker locker(&s.lock);
    if (s.cache.contains(key))
        return true;
    const auto it = keychain_store_detail::readAheadOf(s, key);
    return it != s.ahead.end() && it->answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready
           && !it->answer.get().locked;
}

bool KeychainStore::answersAtOnce(Key key, const std::function<bool()> &keepWaiting)
{
    std::shared_future<keychain_store_detail::AheadAnswer> answer;
    {
        keychain_store_detail::State &s = keychain_store_detail::state();
        QMutexLocker locker(&s.lock);
        if (s.cache.contains(key))
            return true;
        const auto it = keychain_store_detail::readAheadOf(s, key);
        if (it == s.ahead.end())
            return false;
        answer = it->answer;
    }
    // Outside the lock, which reads and writes of other items take meanwhile.
    while (answer.wait_for(std::chrono::microseconds(100)) != std::future_status::ready) {
        if (!keepWaiting())
            return false;
    }
    return answersAtOnce(key);
}

bool KeychainStore::save(const QString &value, Key key)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QByteArray data = trimmed.toUtf8();
    keychain_store_detail::dropReadsAhead(key);
    const auto storage = keychain_store_detail::currentStorage();
    const QString account = toRaw(key);
    for (keychain_store_detail::Location location : keychain_store_detail::kLocations) {
        keychain_store_detail::Status status = storage->update(location, KeychainStore::service(), account, data);
        if (status == keychain_store_detail::Status::itemNotFound)
            status = storage->add(location, KeychainStore::service(), account, data);
        if (status != keychain_store_detail::Status::success)
            continue;
        storage->remove(keychain_store_detail::otherLocation(location), KeychainStore::service(), account);
        // A write that reports success but does not read back as written failed in this place.
        if (readFromKeychain(key) == trimmed) {
            keychain_store_detail::storeInCache(key, trimmed);
            return true;
        }
    }
    return false;
}

void KeychainStore::remove(Key key)
{
    keychain_store_detail::dropReadsAhead(key);
    {
        keychain_store_detail::State &s = keychain_store_detail::state();
        QMutexLocker locker(&s.lock);
        s.cache.remove(key);
    }
    const auto storage = keychain_store_detail::currentStorage();
    for (keychain_store_detail::Location location : keychain_store_detail::kLocations)
        storage->remove(location, KeychainStore::service(), toRaw(key));
}

KeychainStore::Lookup KeychainStore::lookup(Key key)
{
    if (auto text = read(key))
        return Lookup::found(*text);
    const auto storage = keychain_store_detail::currentStorage();
    for (keychain_store_detail::Location location : keychain_store_detail::kLocations) {
        const KeyStorage::Item item = storage->copyMatching(location, KeychainStore::service(), toRaw(key));
        switch (item.status) {
        case keychain_store_detail::Status::itemNotFound:
            continue;
        case keychain_store_detail::Status::success:
            if (auto text = keychain_store_detail::itemText(item.data))
                return Lookup::found(*text);
            return Lookup::unavailable();
        case keychain_store_detail::Status::missingEntitlement:
            if (location == keychain_store_detail::Location::dataProtection)
                continue;
            return Lookup::unavailable();
        case keychain_store_detail::Status::failure:
            return Lookup::unavailable();
        }
    }
    return Lookup::missing();
}

void KeychainStore::setStorage(std::shared_ptr<KeyStorage> storage)
{
    keychain_store_detail::dropReadsAhead();
    keychain_store_detail::State &s = keychain_store_detail::state();
    QMutexLocker locker(&s.lock);
    s.storage = std::move(storage);
    s.cache.clear();
}

std::shared_ptr<KeyStorage> KeychainStore::storage()
{
    return keychain_store_detail::currentStorage();
}

void KeychainStore::clearCacheForTesting()
{
    keychain_store_detail::dropReadsAhead();
    keychain_store_detail::State &s = keychain_store_detail::state();
    QMutexLocker locker(&s.lock);
    s.cache.clear();
}

QString KeychainStore::service()
{
    keychain_store_detail::State &s = keychain_store_detail::state();
    QMutexLocker locker(&s.lock);
    return s.service;
}

void KeychainStore::setServiceForTesting(const QString &service)
{
    keychain_store_detail::dropReadsAhead();
    keychain_store_detail::State &s = keychain_store_detail::state();
    QMutexLocker locker(&s.lock);
    s.service = service;
    s.cache.clear();
}

} // namespace pelko
