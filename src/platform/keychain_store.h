#pragma once
// The application's secrets (API keys, the signed-in session, the practice-progress file key) as
// generic-password items of the service "Pelko.APIKeys" in the system's key storage, with a small in-memory cache
// in front. A namespace of static operations, safe from any thread: one lock guards the cache and is never held
// across a call into the key storage. Secrets go nowhere else: not to the settings file, not to a log, never to a
// plain file when the key storage cannot be reached.
#include <QMetaType>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class KeyStorage;

inline constexpr auto kKeychainService = "Pelko.APIKeys";

class KeychainStore
{
public:
    // The raw value is the item's account name.
    enum class Key {
        llmAPIKey,
        transcriptionAPIKey,
        mistralAPIKey,
        sonioxAPIKey,
        deepgramAPIKey,
        accountSession,
        selfCheckProbe,
        practiceProgressKey,
    };
    static QString toRaw(Key key);
    // Exactly one of the eight account names, whole and case-sensitive.
    static std::optional<Key> keyFromRaw(QStringView raw);

    // The strict lookup's answer: `unavailable` means an item may exist but could not be read, so a caller must
    // not replace it.
    struct Lookup {
        enum class Kind { found, missing, unavailable };
        Kind kind = Kind::missing;
        QString text;
        static Lookup found(const QString &text) { return {Kind::found, text}; }
        static Lookup missing() { return {Kind::missing, {}}; }
        static Lookup unavailable() { return {Kind::unavailable, {}}; }
        bool operator==(const Lookup &) const = default;
    };

    // The item's text from the cache or the key storage; nothing when it is absent or cannot be read.
    static std::optional<QString> read(Key key);
    // Starts reading the item on a thread of its own, for a read that will come soon: that read (on any thread)
    // then waits only for what is left of this one instead of asking the key storage itself. It unlocks nothing,
    // so it never asks the user: an item behind a lock is left to that read. A write or removal of the item, or a
    // new storage, drops it.
    static void readAhead(Key key);
    // Whether a read of the item now would answer without waiting on the key storage or on the user: its text is in
    // the cache, or its read ahead has ended and found it, or found that it is not there. An item behind a lock, a
    // read ahead still under way and an item never read ahead all answer false.
    static bool answersAtOnce(Key key);
    // The same, once a read ahead still under way has ended, waited for only while `keepWaiting` says so (asked
    // every tenth of a millisecond); false as soon as it stops, whatever the read ahead finds later.
    static bool answersAtOnce(Key key, const std::function<bool()> &keepWaiting);
    // Stores `value` without its surrounding white space and verifies it by reading it back. False for a value
    // that is empty after trimming (the existing item stays) and when no place took the value.
    static bool save(const QString &value, Key key);
    // Removes the item from both places and from the cache; errors are ignored.
    static void remove(Key key);
    static Lookup lookup(Key key);

    // The key storage in use: the Secret Service unless replaced. Tests install an in-memory storage, or the
    // Secret Service again; replacing it also empties the cache, as a new process would start.
    static void setStorage(std::shared_ptr<KeyStorage> storage);
    static std::shared_ptr<KeyStorage> storage();
    // Forgets every cached text, as a restart of the process would.
    static void clearCacheForTesting();
    // The service name every item is stored under: kKeychainService unless a test program gives itself one of its
    // own, so test programs running side by side on one key storage never see each other's items.
    static QString service();
    static void setServiceForTesting(const QString &service);

private:
    static std::optional<QString> readFromKeychain(Key key);
    static std::optional<QString> readFrom(const std::shared_ptr<KeyStorage> &storage, const QString &service,
                                           Key key);
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::KeychainStore::Key)
Q_DECLARE_METATYPE(pelko::KeychainStore::Lookup::Kind)
