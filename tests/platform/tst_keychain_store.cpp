#include "platform/keychain_store.h"
#include "platform/in_memory_key_storage.h"
#include "platform/secret_service_key_storage.h"
#include "support/hang_limit.h"
#include "support/required_tools.h"
#include "support/secret_service_probe.h"
#include "support/test_environment.h"
#include "support/file_search.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <libsecret/secret.h>
#include <set>
#include <thread>

using namespace pelko;
using namespace Qt::StringLiterals;

using Key = KeychainStore::Key;
using Lookup = KeychainStore::Lookup;
using Location = KeyStorage::Location;
using Status = KeyStorage::Status;

namespace tst_keychain_store_detail {


bool lockDefaultCollection()
{
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    SecretCollection *collection = service ? secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                              SECRET_COLLECTION_NONE, nullptr, &error)
                                           : nullptr;
    if (!collection) {
        qWarning("no default collection: %s", error ? error->message : "none");
        g_clear_error(&error);
        if (service)
            g_object_unref(service);
        return false;
    }
    GList *objects = g_list_append(nullptr, collection);
    GList *locked = nullptr;
    const int count = secret_service_lock_sync(service, objects, nullptr, &locked, &error);
    g_list_free_full(locked, g_object_unref);
    g_list_free(objects);
    g_object_unref(collection);
    g_object_unref(service);
    if (error)
        qWarning("lock failed: %s", error->message);
    g_clear_error(&error);
    return count > 0;
}

QString secretTool(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(u"secret-tool"_s, arguments);
    if (!process.waitForStarted())
        return u"<no secret-tool>"_s;
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Items in memory, written as they are; the look-ups are the subclass's.
class ItemsKeyStorage : public KeyStorage
{
public:
    explicit ItemsKeyStorage(std::shared_ptr<InMemoryKeyStorage> items) : m_items(std::move(items)) {}
    Status update(Location location, const QString &service, const QString &account, const QByteArray &data) override
    {
        return m_items->update(location, service, account, data);
    }
    Status add(Location location, const QString &service, const QString &account, const QByteArray &data) override
    {
        return m_items->add(location, service, account, data);
    }
    Status remove(Location location, const QString &service, const QString &account) override
    {
        return m_items->remove(location, service, account);
    }

protected:
    std::shared_ptr<InMemoryKeyStorage> m_items;
};

// Items in memory whose look-ups, once they have read the item, wait until the test lets them answer, and that
// remember which threads asked.
class GatedKeyStorage final : public ItemsKeyStorage
{
public:
    using ItemsKeyStorage::ItemsKeyStorage;

    Item copyMatching(Location location, const QString &service, const QString &account) override
    {
        {
            QMutexLocker locker(&m_mutex);
            m_askers.insert(QThread::currentThread());
        }
        Item item = m_items->copyMatching(location, service, account);
        m_read.release();
        // Bounded, so a store that looked up on its caller's thread fails the test instead of hanging it.
        m_answers.tryAcquire(1, int(test::kHangLimitMs));
        return item;
    }

    // Lets `count` more look-ups answer.
    void allow(int count) { m_answers.release(count); }
    // Waits until `count` more look-ups have read the item.
    bool read(int count) { return m_read.tryAcquire(count, int(test::kHangLimitMs)); }
    QSet<QThread *> askers() const
    {
        QMutexLocker locker(&m_mutex);
        return m_askers;
    }

private:
    QSemaphore m_answers;
    QSemaphore m_read;
    mutable QMutex m_mutex;
    QSet<QThread *> m_askers;
};

// Items in memory behind a lock: only copyMatching, which may ask the user to unlock, reads them; it remembers
// which threads called it.
class LockedKeyStorage final : public ItemsKeyStorage
{
public:
    using ItemsKeyStorage::ItemsKeyStorage;

    Item copyMatching(Location location, const QString &service, const QString &account) override
    {
        {
            QMutexLocker locker(&m_mutex);
            m_unlockers.insert(std::this_thread::get_id());
        }
        return m_items->copyMatching(location, service, account);
    }
    std::optional<Item> copyMatchingUnlocked(Location, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    // The threads that called copyMatching.
    std::set<std::thread::id> unlockers() const
    {
        QMutexLocker locker(&m_mutex);
        return m_unlockers;
    }

private:
    mutable QMutex m_mutex;
    std::set<std::thread::id> m_unlockers;
};

} // namespace

// The key store's rules, against places that can be made to refuse, fail or hand back other data.
class KeychainStoreTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<InMemoryKeyStorage> m_storage;

    std::optional<QByteArray> stored(Location location, Key key) const
    {
        return m_storage->item(location, KeychainStore::service(), KeychainStore::toRaw(key));
    }

private Q_SLOTS:
    void init()
    {
        m_storage = std::make_shared<InMemoryKeyStorage>();
        KeychainStore::setStorage(m_storage);
    }

    void keysAreTheirAccountNames()
    {
        const QStringList names = {u"llm.apiKey"_s,      u"transcription.apiKey"_s, u"mistral.apiKey"_s,
                                   u"soniox.apiKey"_s,   u"deepgram.apiKey"_s,      u"account.session"_s,
                                   u"selfcheck.probe"_s, u"practice.progressKey"_s};
        for (const QString &name : names) {
            const auto key = KeychainStore::keyFromRaw(name);
            QVERIFY(key);
            QCOMPARE(KeychainStore::toRaw(*key), name);
        }
        QVERIFY(!KeychainStore::keyFromRaw(u"llm.apikey"_s));
        QVERIFY(!KeychainStore::keyFromRaw(u" llm.apiKey"_s));
        QVERIFY(!KeychainStore::keyFromRaw(u""_s));
    }

    void saveTrimsVerifiesAndCaches()
    {
        QVERIFY(KeychainStore::save(u"  abc\n"_s, Key::llmAPIKey));
        QCOMPARE(stored(Location::dataProtection, Key::llmAPIKey), std::optional<QByteArray>("abc"));
        const int calls = m_storage->callCount();
        QCOMPARE(KeychainStore::read(Key::llmAPIKey), std::optional<QString>(u"abc"_s));
        QCOMPARE(m_storage->callCount(), calls); // from the cache
        KeychainStore::clearCacheForTesting();
        QCOMPARE(KeychainStore::read(Key::llmAPIKey), std::optional<QString>(u"abc"_s));
        QVERIFY(m_storage->callCount() > calls);
    }

    void blankValueChangesNothing()
    {
        QVERIFY(KeychainStore::save(u"kept"_s, Key::llmAPIKey));
        for (const QString &blank : {u""_s, u"   "_s, u"\t\n\u3000"_s})
            QVERIFY(!KeychainStore::save(blank, Key::llmAPIKey));
        QCOMPARE(stored(Location::dataProtection, Key::llmAPIKey), std::optional<QByteArray>("kept"));
        QCOMPARE(KeychainStore::read(Key::llmAPIKey), std::optional<QString>(u"kept"_s));
    }

    void loginCopyIsReadThenMovedByTheNextSave()
    {
        m_storage->setItem(Location::login, KeychainStore::service(), u"transcription.apiKey"_s, "old");
        QCOMPARE(KeychainStore::read(Key::transcriptionAPIKey), std::optional<QString>(u"old"_s));
        QVERIFY(KeychainStore::save(u"new"_s, Key::transcriptionAPIKey));
        QCOMPARE(stored(Location::dataProtection, Key::transcriptionAPIKey), std::optional<QByteArray>("new"));
        QVERIFY(!stored(Location::login, Key::transcriptionAPIKey));
    }

    void saveFallsBackToTheLoginPlace_data()
    {
        QTest::addColumn<bool>("refuse"); // else: the write "succeeds" but keeps other bytes
        QTest::newRow("no entitlement") << true;
        QTest::newRow("does not read back") << false;
    }
    void saveFallsBackToTheLoginPlace()
    {
        QFETCH(bool, refuse);
        if (refuse)
            m_storage->setForcedStatus(Location::dataProtection, Status::missingEntitlement);
        else
            m_storage->setStoredOverride(Location::dataProtection, QByteArray("garbled"));
        QVERIFY(KeychainStore::save(u"secret"_s, Key::accountSession));
        QCOMPARE(stored(Location::login, Key::accountSession), std::optional<QByteArray>("secret"));
        KeychainStore::clearCacheForTesting();
        if (refuse)
            QCOMPARE(KeychainStore::read(Key::accountSession), std::optional<QString>(u"secret"_s));
    }

    void failedSaveLeavesTheCache()
    {
        QVERIFY(KeychainStore::save(u"first"_s, Key::llmAPIKey));
        m_storage->setForcedStatus(Location::dataProtection, Status::failure);
        m_storage->setForcedStatus(Location::login, Status::failure);
        QVERIFY(!KeychainStore::save(u"second"_s, Key::llmAPIKey));
        QCOMPARE(KeychainStore::read(Key::llmAPIKey), std::optional<QString>(u"first"_s));
    }

    void lookupTellsMissingFromUnreadable_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("dataProtectionItem");
        QTest::addColumn<std::optional<Status>>("dataProtectionStatus");
        QTest::addColumn<std::optional<Status>>("loginStatus");
        QTest::addColumn<Lookup::Kind>("expected");
        const std::optional<QByteArray> none;
        const std::optional<Status> serves;
        QTest::newRow("nothing anywhere") << none << serves << serves << Lookup::Kind::missing;
        QTest::newRow("no entitlement, nothing in login")
            << none << std::optional(Status::missingEntitlement) << serves << Lookup::Kind::missing;
        QTest::newRow("empty data") << std::optional<QByteArray>("") << serves << serves << Lookup::Kind::unavailable;
        QTest::newRow("not UTF-8") << std::optional<QByteArray>("\xff\xfe") << serves << serves
                                   << Lookup::Kind::unavailable;
        QTest::newRow("locked") << none << std::optional(Status::failure) << serves << Lookup::Kind::unavailable;
        QTest::newRow("login locked") << none << serves << std::optional(Status::failure)
                                      << Lookup::Kind::unavailable;
        QTest::newRow("login without entitlement")
            << none << serves << std::optional(Status::missingEntitlement) << Lookup::Kind::unavailable;
        QTest::newRow("found") << std::optional<QByteArray>("key") << serves << serves << Lookup::Kind::found;
    }
    void lookupTellsMissingFromUnreadable()
    {
        QFETCH(std::optional<QByteArray>, dataProtectionItem);
        QFETCH(std::optional<Status>, dataProtectionStatus);
        QFETCH(std::optional<Status>, loginStatus);
        QFETCH(Lookup::Kind, expected);
        if (dataProtectionItem)
            m_storage->setItem(Location::dataProtection, KeychainStore::service(), u"practice.progressKey"_s, *dataProtectionItem);
        m_storage->setForcedStatus(Location::dataProtection, dataProtectionStatus);
        m_storage->setForcedStatus(Location::login, loginStatus);
        const Lookup result = KeychainStore::lookup(Key::practiceProgressKey);
        QCOMPARE(result.kind, expected);
        if (expected == Lookup::Kind::found)
            QCOMPARE(result.text, u"key"_s);
        else
            QVERIFY(!KeychainStore::read(Key::practiceProgressKey));
    }

    // A read ahead looks the item up beside its caller, and the next read takes its answer instead of asking again;
    // only that one read: "not found" is asked anew after it, as always.
    void readAheadAnswersTheNextReadOnce_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("saved session") << true;
        QTest::newRow("none saved") << false;
    }
    void readAheadAnswersTheNextReadOnce()
    {
        QFETCH(bool, present);
        if (present)
            m_storage->setItem(Location::login, KeychainStore::service(), u"account.session"_s, "session");
        auto gated = std::make_shared<tst_keychain_store_detail::GatedKeyStorage>(m_storage);
        KeychainStore::setStorage(gated);
        const int before = m_storage->callCount();

        KeychainStore::readAhead(Key::accountSession);
        // The caller is back while the look-up waits to answer.
        QVERIFY(gated->read(1));
        gated->allow(100);
        const std::optional<QString> expected = present ? std::optional(u"session"_s) : std::nullopt;
        QCOMPARE(KeychainStore::read(Key::accountSession), expected);
        QVERIFY(!gated->askers().contains(QThread::currentThread()));
        const int oneLookUp = m_storage->callCount() - before;
        QVERIFY(oneLookUp > 0);

        // Found: kept in the cache. Not found: the next read asks the storage itself.
        QCOMPARE(KeychainStore::read(Key::accountSession), expected);
        QCOMPARE(m_storage->callCount() - before, present ? oneLookUp : 2 * oneLookUp);
        QCOMPARE(gated->askers().contains(QThread::currentThread()), !present);
    }

    // A read answers at once when nothing is left to ask: once the read ahead has ended, having found the item or
    // found it missing, and for as long as its text is cached; not while the read ahead is under way, nor for an
    // item never read ahead.
    void answersAtOnceWhenNothingIsLeftToAsk()
    {
        m_storage->setItem(Location::login, KeychainStore::service(), u"account.session"_s, "session");
        auto gated = std::make_shared<tst_keychain_store_detail::GatedKeyStorage>(m_storage);
        KeychainStore::setStorage(gated);
        QVERIFY(!KeychainStore::answersAtOnce(Key::accountSession));

        KeychainStore::readAhead(Key::accountSession);
        QVERIFY(gated->read(1));
        QVERIFY(!KeychainStore::answersAtOnce(Key::accountSession));
        gated->allow(100);
        QTRY_VERIFY_WITH_TIMEOUT(KeychainStore::answersAtOnce(Key::accountSession), test::kHangLimitMs);
        QCOMPARE(KeychainStore::read(Key::accountSession), std::optional(u"session"_s));
        QVERIFY(KeychainStore::answersAtOnce(Key::accountSession));

        KeychainStore::readAhead(Key::llmAPIKey);
        QTRY_VERIFY_WITH_TIMEOUT(KeychainStore::answersAtOnce(Key::llmAPIKey), test::kHangLimitMs);
        QVERIFY(!KeychainStore::read(Key::llmAPIKey));
        QVERIFY(!KeychainStore::answersAtOnce(Key::llmAPIKey));
    }

    // Waiting for a read ahead under way ends with its answer, or as soon as the caller no longer waits; a locked
    // item is no answer however long it is waited for.
    void answersOnceTheReadAheadEndsWhileItIsWaitedFor()
    {
        using namespace tst_keychain_store_detail;
        m_storage->setItem(Location::login, KeychainStore::service(), u"account.session"_s, "session");
        auto gated = std::make_shared<GatedKeyStorage>(m_storage);
        KeychainStore::setStorage(gated);
        int asked = 0;
        QVERIFY(!KeychainStore::answersAtOnce(Key::accountSession, [&] { return ++asked > 0; }));
        QCOMPARE(asked, 0); // nothing read ahead, nothing to wait for

        KeychainStore::readAhead(Key::accountSession);
        QVERIFY(gated->read(1));
        QVERIFY(!KeychainStore::answersAtOnce(Key::accountSession, [&] { return ++asked < 0; }));
        QCOMPARE(asked, 1);
        QVERIFY(KeychainStore::answersAtOnce(Key::accountSession, [&] {
            gated->allow(100);
            return true;
        }));
        QCOMPARE(KeychainStore::read(Key::accountSession), std::optional(u"session"_s));

        KeychainStore::setStorage(std::make_shared<LockedKeyStorage>(m_storage));
        KeychainStore::readAhead(Key::accountSession);
        QVERIFY(!KeychainStore::answersAtOnce(Key::accountSession, [] { return true; }));
    }

    // A read ahead runs before the program knows it will open a window: it never unlocks, so it never asks the
    // user. An item behind a lock is read, and unlocked, by the read it was for, on that read's own thread.
    void readAheadLeavesALockedItemToTheRead()
    {
        m_storage->setItem(Location::login, KeychainStore::service(), u"account.session"_s, "session");
        auto locked = std::make_shared<tst_keychain_store_detail::LockedKeyStorage>(m_storage);
        KeychainStore::setStorage(locked);
        KeychainStore::readAhead(Key::accountSession);
        QCOMPARE(KeychainStore::read(Key::accountSession), std::optional(u"session"_s));
        QVERIFY(locked->unlockers() == std::set{std::this_thread::get_id()});
    }

    // What a read ahead found is out of date once the item is removed before the read it was for.
    void removalBeforeTheReadOutdatesTheReadAhead()
    {
        m_storage->setItem(Location::login, KeychainStore::service(), u"account.session"_s, "old");
        auto gated = std::make_shared<tst_keychain_store_detail::GatedKeyStorage>(m_storage);
        KeychainStore::setStorage(gated);
        KeychainStore::readAhead(Key::accountSession);
        // Both places looked at: the read ahead holds "old" when the item goes.
        gated->allow(1);
        QVERIFY(gated->read(2));
        KeychainStore::remove(Key::accountSession);
        gated->allow(100);
        QVERIFY(!KeychainStore::read(Key::accountSession));
    }

    void removeForgetsTheCachedText()
    {
        QVERIFY(KeychainStore::save(u"abc"_s, Key::llmAPIKey));
        m_storage->setItem(Location::login, KeychainStore::service(), u"llm.apiKey"_s, "stale");
        KeychainStore::remove(Key::llmAPIKey);
        QVERIFY(!KeychainStore::read(Key::llmAPIKey));
        QVERIFY(!stored(Location::login, Key::llmAPIKey));
        QCOMPARE(KeychainStore::lookup(Key::llmAPIKey).kind, Lookup::Kind::missing);
    }
};

// The same operations against the desktop's Secret Service (a throw-away gnome-keyring under the test runner).
class KeychainSecretServiceTest : public QObject
{
    Q_OBJECT
    const QList<Key> m_keys = {Key::llmAPIKey, Key::transcriptionAPIKey, Key::practiceProgressKey};

    void removeAll()
    {
        for (Key key : m_keys)
            KeychainStore::remove(key);
    }

private Q_SLOTS:
    // Skipped per test, not in initTestCase(): a class skipped there leaves QtTest skipping every later class of
    // the executable.
    void init()
    {
        if (!test::secretServiceOnBus())
            PELKO_NEEDS_TOOL("no Secret Service on the session bus (run through scripts/run-tests.sh)");
        KeychainStore::setStorage(std::make_shared<SecretServiceKeyStorage>());
        removeAll();
    }
    void cleanup()
    {
        if (test::secretServiceOnBus())
            removeAll();
    }

    void saveReadOverwriteDelete()
    {
        QCOMPARE(KeychainStore::lookup(Key::llmAPIKey).kind, Lookup::Kind::missing);
        QVERIFY(KeychainStore::save(u"  sk-first \n"_s, Key::llmAPIKey));
        // In the Secret Service under the service name, as any other client of it sees the item.
        QCOMPARE(tst_keychain_store_detail::secretTool({u"lookup"_s, u"service"_s, KeychainStore::service(), u"account"_s, u"llm.apiKey"_s}),
                 u"sk-first"_s);
        KeychainStore::clearCacheForTesting();
        QCOMPARE(KeychainStore::read(Key::llmAPIKey), std::optional<QString>(u"sk-first"_s));

        QVERIFY(KeychainStore::save(u"sk-second"_s, Key::llmAPIKey));
        KeychainStore::clearCacheForTesting();
        QCOMPARE(KeychainStore::read(Key::llmAPIKey), std::optional<QString>(u"sk-second"_s));
        QCOMPARE(KeychainStore::lookup(Key::llmAPIKey), Lookup::found(u"sk-second"_s));
        // Other keys are other items.
        QVERIFY(!KeychainStore::read(Key::transcriptionAPIKey));

        KeychainStore::remove(Key::llmAPIKey);
        QVERIFY(!KeychainStore::read(Key::llmAPIKey));
        QCOMPARE(KeychainStore::lookup(Key::llmAPIKey).kind, Lookup::Kind::missing);
        QCOMPARE(tst_keychain_store_detail::secretTool({u"lookup"_s, u"service"_s, KeychainStore::service(), u"account"_s, u"llm.apiKey"_s}),
                 QString());
    }

    void secretsStayOutOfTheProfile()
    {
        const QByteArray secret = "sk-never-in-a-file-4f1c";
        QVERIFY(KeychainStore::save(QString::fromLatin1(secret), Key::transcriptionAPIKey));
        QVERIFY(!test::anyFileContains(test::TestEnvironment::instance().current(), secret));
    }

    void cacheAnswersUntilRestartAfterAnExternalChange()
    {
        QVERIFY(KeychainStore::save(u"mine"_s, Key::llmAPIKey));
        // Another program replaces the item.
        tst_keychain_store_detail::secretTool({u"store"_s, u"--label=changed"_s, u"xdg:schema"_s, u"Pelko.APIKeys"_s, u"service"_s,
                    KeychainStore::service(), u"account"_s, u"llm.apiKey"_s},
                   "theirs");
        QCOMPARE(KeychainStore::read(Key::llmAPIKey), std::optional<QString>(u"mine"_s));
        KeychainStore::clearCacheForTesting();
        QCOMPARE(KeychainStore::read(Key::llmAPIKey), std::optional<QString>(u"theirs"_s));

        // An item that appears from outside after a read found none is seen at once: absence is not cached.
        QVERIFY(!KeychainStore::read(Key::transcriptionAPIKey));
        SecretServiceKeyStorage().add(Location::login, KeychainStore::service(), u"transcription.apiKey"_s, "later");
        QCOMPARE(KeychainStore::read(Key::transcriptionAPIKey), std::optional<QString>(u"later"_s));
    }

    // The look-up that unlocks nothing answers as the ordinary one while the keyring is open.
    void unlockedLookUpReadsAnOpenKeyring()
    {
        QVERIFY(KeychainStore::save(u"sk-open"_s, Key::llmAPIKey));
        SecretServiceKeyStorage storage;
        const std::optional<KeyStorage::Item> found =
            storage.copyMatchingUnlocked(Location::login, KeychainStore::service(), u"llm.apiKey"_s);
        QVERIFY(found);
        QCOMPARE(found->status, Status::success);
        QCOMPARE(found->data, std::optional<QByteArray>("sk-open"));
        const std::optional<KeyStorage::Item> missing =
            storage.copyMatchingUnlocked(Location::login, KeychainStore::service(), u"transcription.apiKey"_s);
        QVERIFY(missing);
        QCOMPARE(missing->status, Status::itemNotFound);
        KeychainStore::clearCacheForTesting();
        KeychainStore::readAhead(Key::llmAPIKey);
        QCOMPARE(KeychainStore::read(Key::llmAPIKey), std::optional(u"sk-open"_s));
    }

    void unreadableItemIsUnavailableNotMissing()
    {
        SecretServiceKeyStorage().add(Location::login, KeychainStore::service(), u"practice.progressKey"_s, "\xff\xfe\xfd");
        QVERIFY(!KeychainStore::read(Key::practiceProgressKey));
        QCOMPARE(KeychainStore::lookup(Key::practiceProgressKey).kind, Lookup::Kind::unavailable);
    }

    void lockedItemIsUnavailableNotMissing()
    {
        // Locking the keyring would break every other test on the shared bus: KeychainLockedKeyringTest runs in a
        // child with a keyring of its own.
        if (QStandardPaths::findExecutable(u"dbus-run-session"_s).isEmpty()
            || QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s).isEmpty())
            PELKO_NEEDS_TOOL("needs dbus-run-session and gnome-keyring-daemon");
        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PELKO_TEST_PRIVATE_KEYRING"_s, u"1"_s);
        environment.insert(u"XDG_RUNTIME_DIR"_s, dir.path());
        environment.insert(u"HOME"_s, dir.path());
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        child.setProcessEnvironment(environment);
        const QString script = u"eval \"$(printf 'pelko-test\\n' | gnome-keyring-daemon --unlock --components=secrets)\"; "
                               u"exec \"$0\" -class KeychainLockedKeyringTest"_s;
        child.start(u"dbus-run-session"_s,
                    {u"--"_s, u"sh"_s, u"-c"_s, script, QCoreApplication::applicationFilePath()});
        QVERIFY(child.waitForFinished(pelko::test::kHangLimitMs));
        const QByteArray output = child.readAllStandardOutput();
        QVERIFY2(child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains(" passed, 0 failed, 0 skipped") && !output.contains("Totals: 0 passed"),
                 output.constData());
    }

    void saveFailsWithoutASecretService()
    {
        // A process whose session bus is gone: KeychainNoSecretServiceTest runs there for real.
        const test::ChildRun run = test::runClassWithoutSessionBus(u"KeychainNoSecretServiceTest"_s);
        QVERIFY2(run.allPassed, run.output.constData());
    }
};

// Without a Secret Service a save fails and nothing falls back to a plain file.
class KeychainNoSecretServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        if (test::secretServiceOnBus())
            QSKIP("a Secret Service is reachable; KeychainSecretServiceTest runs this class without one");
        KeychainStore::setStorage(std::make_shared<SecretServiceKeyStorage>());
    }

    void saveFailsAndWritesNothing()
    {
        const QByteArray secret = "sk-nowhere-to-go-77";
        QVERIFY(!KeychainStore::save(QString::fromLatin1(secret), Key::llmAPIKey));
        QVERIFY(!KeychainStore::read(Key::llmAPIKey));
        QVERIFY(!test::anyFileContains(test::TestEnvironment::instance().current(), secret));
    }

    void lookupIsUnavailable()
    {
        QCOMPARE(KeychainStore::lookup(Key::practiceProgressKey).kind, Lookup::Kind::unavailable);
        // The look-up that unlocks nothing fails alike, and a read ahead answers its read with nothing.
        const std::optional<KeyStorage::Item> unlocked = SecretServiceKeyStorage().copyMatchingUnlocked(
            KeyStorage::Location::login, KeychainStore::service(), u"practice.progressKey"_s);
        QVERIFY(unlocked);
        QCOMPARE(unlocked->status, KeyStorage::Status::failure);
        KeychainStore::readAhead(Key::practiceProgressKey);
        QVERIFY(!KeychainStore::read(Key::practiceProgressKey));
    }
};

// A locked keyring answers a lookup as if the item were not there. The strict lookup must still call it
// unavailable, or the caller would replace a key it merely cannot read.
class KeychainLockedKeyringTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        if (qEnvironmentVariableIsEmpty("PELKO_TEST_PRIVATE_KEYRING") || !test::secretServiceOnBus())
            QSKIP("runs in the child that KeychainSecretServiceTest starts with a keyring of its own");
        KeychainStore::setStorage(std::make_shared<SecretServiceKeyStorage>());
    }

    void lockedItemIsUnavailable()
    {
        QVERIFY(KeychainStore::save(u"c2VjcmV0LWtleQ=="_s, Key::practiceProgressKey));
        QVERIFY(tst_keychain_store_detail::lockDefaultCollection());
        KeychainStore::clearCacheForTesting();
        // The look-up that unlocks nothing leaves the item to the one that may ask.
        QVERIFY(!SecretServiceKeyStorage().copyMatchingUnlocked(Location::login, KeychainStore::service(),
                                                                 u"practice.progressKey"_s));
        QVERIFY(!KeychainStore::read(Key::practiceProgressKey));
        QCOMPARE(KeychainStore::lookup(Key::practiceProgressKey).kind, Lookup::Kind::unavailable);
        // An item that does not exist at all is still missing.
        QCOMPARE(KeychainStore::lookup(Key::selfCheckProbe).kind, Lookup::Kind::missing);
    }
};

PELKO_TEST(KeychainStoreTest)
PELKO_TEST(KeychainSecretServiceTest)
PELKO_TEST(KeychainNoSecretServiceTest)
PELKO_TEST(KeychainLockedKeyringTest)
#include "tst_keychain_store.moc"
