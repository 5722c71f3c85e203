// The sealed practice file: its name, sealing and opening, the key's life in key storage (found, missing,
// unavailable), the unreadable files it sets aside, the earlier per-set files and an account's file list. Real
// files in a temporary folder, OpenSSL, the key store over in-memory storage, and once the desktop's Secret Service.
#include "core/clock.h"
#include "core/json_value.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "platform/secret_service_key_storage.h"
#include "review/practice_vault.h"
#include "support/required_tools.h"
#include "support/secret_service_probe.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace pelko;
using namespace Qt::StringLiterals;

using Kind = PracticeVault::ReadOutcome::Kind;
using Key = KeychainStore::Key;
using Location = KeyStorage::Location;

namespace tst_practice_vault_detail {

// The set ids double as keys of the states map and, with ".bin" added, as names of the earlier
// per-set files.
const QString kAccount = u"user-42"_s;
const QString kSetA = u"0E7F4D2C-1B9A-4C3E-8F6D-5A4B3C2D1E0F"_s;
const QString kSetB = u"A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D"_s;

// Builds equal states on every call, so a test can write one copy and compare what it reads with
// another. The values cover what a careless encoding would lose: optional parts left out, unknown
// fields, a negative score and characters JSON must escape.
PracticeVault::States states()
{
    ReviewPracticeState first;
    // The current item p2 has no entry of its own; current item and entries are independent.
    first.current = u"p2"_s;
    first.currentAt = u"2026-03-01T10:00:00.125Z"_s;
    first.entries.insert(u"p1"_s, {u"Mitochondria make ATP."_s, PracticeGrade{.verdict = u"partial"_s, .score = 6},
                                   false, u"2026-03-01T09:59:00.000Z"_s, {}});
    // Fields outside the known ones travel in extra and have to survive the round trip, here and
    // in the entry p9 below.
    first.extra.insert(u"mode"_s, JSONValue::object({{u"timed"_s, JSONValue::boolean(true)}}));
    ReviewPracticeState second;
    // Quotes, line breaks, a tab and U+0001 need escapes in JSON, and the emoji takes two UTF-16
    // units.
    PracticeGrade grade{u"incorrect"_s, -2,
                        {{u"a/b "_s, u"wrong"_s, u"</script>\n\"x\""_s}, {u"渗透 😀"_s, u"neutral"_s, std::nullopt}},
                        {u"osmosis"_s, u"渗透"_s}, u"Line one\nline \"two\"\t\u0001 😀"_s};
    second.entries.insert(u"p9"_s, {u"C:\\path/to </script>"_s, grade, true, u"2026-03-02T08:00:00.002Z"_s,
                                    {{u"hint_used"_s, JSONValue::array({JSONValue::number(1)})}}});
    // An empty answer without a grade is still an entry and must not vanish on the way.
    second.entries.insert(u"p8"_s, {u""_s, std::nullopt, false, u"2026-03-02T08:00:00.003Z"_s, {}});
    return {{kSetA, first}, {kSetB, second}};
}

// The size can be changed to build keys one byte too short or too long.
QByteArray keyBytes(char fill, qsizetype size = PracticeVault::kKeyBytes)
{
    return QByteArray(size, fill);
}

// Keys are stored as Base64 text: 32 bytes become 44 characters. The function returns void because
// a failing QVERIFY returns without a value.
void storeKeyText(const QString &text)
{
    QVERIFY(KeychainStore::save(text, Key::practiceProgressKey));
}

// A file that cannot be opened gives the same empty bytes as an empty file, so where absence
// matters the tests ask QFileInfo::exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so an earlier file of that name is replaced. The file closes at the end of
// the function, which flushes the bytes before the vault reads them.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Seals under a key handed in directly, past the key storage, so a test can place a file whose key
// is not stored or differs from the stored one.
QByteArray sealedJson(const QByteArray &json, const QByteArray &key)
{
    return PracticeVault::seal(json, key).value_or(QByteArray());
}

} // namespace tst_practice_vault_detail

// The vault over the key store with in-memory storage, in a temporary folder.
class PracticeVaultTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<InMemoryKeyStorage> m_storage;
    // Replacing or destroying the pointer deletes the folder with its files from disk.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::shared_ptr<ManualClock> m_clock;

    QString path(const QString &name) const { return m_folder->filePath(name); }
    QString accountPath() const { return path(PracticeVault::fileName(tst_practice_vault_detail::kAccount)); }
    // Account path without ".bin", the stem from which the names of files set aside are made.
    QString base() const { return accountPath().chopped(4); }
    // Asks the storage object itself and not KeychainStore, so a cached key cannot pass for a
    // stored one. It also still answers after makeKeyStorageUnavailable, which lets a test show
    // that the key was left alone.
    std::optional<QString> storedKeyText() const
    {
        for (const Location location : {Location::dataProtection, Location::login}) {
            if (const auto item = m_storage->item(location, KeychainStore::service(),
                                                  KeychainStore::toRaw(Key::practiceProgressKey)))
                return QString::fromLatin1(*item);
        }
        return std::nullopt;
    }
    // The cache has to go as well, or a key looked up earlier would still be served and the forced
    // failure would not show.
    void makeKeyStorageUnavailable()
    {
        m_storage->setForcedStatus(Location::dataProtection, KeyStorage::Status::failure);
        KeychainStore::clearCacheForTesting();
    }

private Q_SLOTS:
    // Runs before every test function and every data row. Storage, folder provider and clock are
    // shared by the whole process, so each run gets an empty storage, an empty folder and a clock
    // of its own.
    void init()
    {
        m_storage = std::make_shared<InMemoryKeyStorage>();
        KeychainStore::setStorage(m_storage);
        m_folder = std::make_unique<QTemporaryDir>();
        const QString folder = m_folder->path();
        // The lambda holds a copy of the path and does not depend on m_folder when it is called.
        PracticeVault::setFolderProvider([folder] { return std::optional<QString>(folder); });
        // The quarter second shows up as milliseconds in file names: 1767605400.25 s becomes
        // 1767605400250.
        m_clock = std::make_shared<ManualClock>(Date::fromUnixSeconds(1767605400.25));
        Clock::setShared(m_clock);
    }
    // QtTest calls this after a failed test too, so hooks set by one test, some of which refer to
    // its local variables, do not reach the next.
    void cleanup()
    {
        PracticeVault::setFolderProvider({});
        PracticeVault::setKeyReader({});
        PracticeVault::setKeyWriter({});
        Clock::setShared(nullptr);
    }

    // The expected names are "account-" and the first 24 hex digits of the SHA-256 of the account
    // text, which is neither trimmed nor changed in case. Changing that scheme would leave files
    // already written under names nobody looks for.
    void fileNames_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("name");
        QTest::newRow("abc") << u"abc"_s << u"account-ba7816bf8f01cfea414140de.bin"_s;
        QTest::newRow("case counts") << u"ABC"_s << u"account-b5d4045c3f466fa91fe2cc6a.bin"_s;
        QTest::newRow("spaces are kept") << u" abc"_s << u"account-d92b1cb3a32147b86a4db064.bin"_s;
    }
    void fileNames()
    {
        QFETCH(QString, account);
        QFETCH(QString, name);
        QCOMPARE(PracticeVault::fileName(account), name);
    }

    void defaultFolderIsPrivateAndInTheDataFolder()
    {
        // Asks for the default folder directly, so the provider set in init plays no part. The
        // folder must exist once the call returns.
        const std::optional<QString> folder = PracticeVault::defaultFolder();
        QVERIFY(folder);
        QCOMPARE(*folder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/Practice"_s);
        QCOMPARE(QFileInfo(*folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
        QVERIFY(QFileInfo(*folder).isDir());
    }

    void writesSealedFilesThatReadBack()
    {
        using namespace tst_practice_vault_detail;
        QCOMPARE(PracticeVault::read(kAccount).kind, Kind::none);
        // A read that finds no file must not create a key; the first write does that.
        QVERIFY2(!storedKeyText(), "reading made a key");

        QVERIFY(PracticeVault::write(kAccount, states()));
        const std::optional<QString> key = storedKeyText();
        QVERIFY(key);
        QCOMPARE(key->size(), 44);
        const QByteArray first = fileBytes(accountPath());
        // A sealed file is a 12-byte nonce, the encrypted text at its own length and a 16-byte
        // tag, so "{}" would take 30 bytes.
        QCOMPARE(first.size(), 12 + PracticeVault::encode(states()).size() + 16);
        QVERIFY(!first.contains("Mitochondria"));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFileInfo(accountPath()).permissions() & others, QFile::Permissions());

        const PracticeVault::ReadOutcome expected{Kind::loaded, states()};
        QCOMPARE(PracticeVault::read(kAccount), expected);
        // A fresh nonce every time, the same key, the same states.
        QVERIFY(PracticeVault::write(kAccount, states()));
        QVERIFY(fileBytes(accountPath()) != first);
        QCOMPARE(storedKeyText(), key);
        // Without the cache the key has to come back from its stored text, as it would after a
        // restart.
        KeychainStore::clearCacheForTesting();
        QCOMPARE(PracticeVault::read(kAccount), expected);
    }

    void encodingIsTheStatesJsonForm()
    {
        const PracticeVault::States states = tst_practice_vault_detail::states();
        QJsonParseError error{};
        const QJsonDocument encoded = QJsonDocument::fromJson(PracticeVault::encode(states), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QJsonObject expected;
        // Both sides are compared as parsed objects, so the order of keys and the spacing in the
        // encoded bytes do not matter.
        for (auto it = states.begin(); it != states.end(); ++it)
            expected.insert(it.key(), it.value().toJson());
        QCOMPARE(encoded.object(), expected);
        QCOMPARE(PracticeVault::encode({}), QByteArray("{}"));
    }

    void emptyStatesRemoveTheFile()
    {
        using namespace tst_practice_vault_detail;
        QVERIFY(PracticeVault::write(kAccount, states()));
        // Empty states remove the file instead of sealing "{}", and doing so again without a file
        // also succeeds.
        QVERIFY(PracticeVault::write(kAccount, {}));
        QVERIFY(!QFileInfo::exists(accountPath()));
        QVERIFY(PracticeVault::write(kAccount, {}));
        QCOMPARE(PracticeVault::read(kAccount).kind, Kind::none);
    }

    void unreadableFilesAreSetAside_data()
    {
        using namespace tst_practice_vault_detail;
        QTest::addColumn<QByteArray>("bytes");
        // The key text stored before the read; empty for none.
        QTest::addColumn<QString>("keyText");
        const QByteArray key = keyBytes('k');
        const QString keyText = QString::fromLatin1(key.toBase64());
        // One byte less than nonce and tag together, 12 + 16 = 28, so it is too short to be a
        // sealed file.
        QTest::newRow("27 bytes") << QByteArray(27, 'x') << keyText;
        // Sealing an empty text gives exactly 28 bytes, and index 27 is the last byte of the tag.
        // Flipping one bit there is enough to fail authentication.
        QByteArray wrongTag = sealedJson("", key);
        wrongTag[27] = char(wrongTag[27] ^ 0x01);
        QTest::newRow("28 bytes, wrong tag") << wrongTag << keyText;
        QTest::newRow("sealed under another key") << sealedJson("{}", keyBytes('o')) << keyText;
        // This row and the next two open correctly and fail on their content: it has to be a JSON
        // object whose values are objects too.
        QTest::newRow("not JSON") << sealedJson("not json", key) << keyText;
        QTest::newRow("a JSON list") << sealedJson("[1]", key) << keyText;
        QTest::newRow("a state that is no object") << sealedJson(R"({"A":1})", key) << keyText;
        // A key that is missing makes the file unreadable, in contrast to key storage that cannot
        // be asked, where the file stays in place.
        QTest::newRow("no key stored") << sealedJson("{}", key) << QString();
        QTest::newRow("key of 31 bytes") << sealedJson("{}", key) << QString::fromLatin1(keyBytes('k', 31).toBase64());
        QTest::newRow("key of 33 bytes") << sealedJson("{}", key) << QString::fromLatin1(keyBytes('k', 33).toBase64());
        // The text has the 44 characters of a real key, so its length alone does not give it away;
        // the asterisks are outside the Base64 alphabet.
        QTest::newRow("key that is no Base64") << sealedJson("{}", key) << u"not*base64*text*of*a*key*at*all*00000000000="_s;
    }
    void unreadableFilesAreSetAside()
    {
        using namespace tst_practice_vault_detail;
        QFETCH(QByteArray, bytes);
        QFETCH(QString, keyText);
        // The row without a key stores nothing at all, since an empty text in storage would be
        // another case.
        if (!keyText.isEmpty())
            storeKeyText(keyText);
        writeBytes(accountPath(), bytes);

        QCOMPARE(PracticeVault::read(kAccount).kind, Kind::quarantined);
        QVERIFY(!QFileInfo::exists(accountPath()));
        // The file is moved with its bytes unchanged, so its content can still be recovered if the
        // right key turns up.
        QCOMPARE(fileBytes(base() + u".unreadable.bin"_s), bytes);
        // Reading leaves the key storage as it found it.
        QCOMPARE(storedKeyText().value_or(QString()), keyText);
        QVERIFY(!PracticeVault::readLegacy(kSetA));
    }

    void aSecondUnreadableFileGetsTheTimeInItsName()
    {
        using namespace tst_practice_vault_detail;
        // Five bytes are below the smallest sealed size, and no key is stored either.
        writeBytes(accountPath(), "first");
        QCOMPARE(PracticeVault::read(kAccount).kind, Kind::quarantined);
        writeBytes(accountPath(), "second");
        QCOMPARE(PracticeVault::read(kAccount).kind, Kind::quarantined);
        QCOMPARE(fileBytes(base() + u".unreadable.bin"_s), "first");
        // The plain name is taken by the first file and must not be overwritten, so the shared
        // clock's time in milliseconds is added. The clock stands still, which makes the name
        // predictable.
        QCOMPARE(fileBytes(base() + u".unreadable-1767605400250.bin"_s), "second");
        // A third in the same millisecond cannot be moved: the file stays and nothing is lost.
        writeBytes(accountPath(), "third");
        QCOMPARE(PracticeVault::read(kAccount).kind, Kind::unavailable);
        QCOMPARE(fileBytes(accountPath()), "third");
    }

    void unavailableKeyStorageLeavesEverythingAlone()
    {
        using namespace tst_practice_vault_detail;
        // Key and file are made while the storage still works, so there is something that could be
        // damaged afterwards.
        QVERIFY(PracticeVault::write(kAccount, states()));
        const QByteArray sealed = fileBytes(accountPath());
        const std::optional<QString> key = storedKeyText();
        makeKeyStorageUnavailable();

        QCOMPARE(PracticeVault::read(kAccount).kind, Kind::unavailable);
        QCOMPARE(fileBytes(accountPath()), sealed);
        // The write has to fail and not make a new key: a new key would lock out the file already
        // there and could replace the one that opens it.
        QVERIFY(!PracticeVault::write(kAccount, states()));
        QVERIFY(!PracticeVault::sealingKey());
        QCOMPARE(fileBytes(accountPath()), sealed);
        QCOMPARE(storedKeyText(), key);
    }

    // The first two rows lie on either side of the required 32 bytes; the third does not decode.
    void keysThatAreNoKeysAreReplacedOnWrite_data()
    {
        QTest::addColumn<QString>("keyText");
        QTest::newRow("31 bytes") << QString::fromLatin1(QByteArray(31, 'k').toBase64());
        QTest::newRow("33 bytes") << QString::fromLatin1(QByteArray(33, 'k').toBase64());
        QTest::newRow("not Base64") << u"%%%%"_s;
    }
    void keysThatAreNoKeysAreReplacedOnWrite()
    {
        using namespace tst_practice_vault_detail;
        QFETCH(QString, keyText);
        storeKeyText(keyText);
        QVERIFY(PracticeVault::write(kAccount, states()));
        const std::optional<QString> replaced = storedKeyText();
        // Checks first that a key is there, then that it is a different one.
        QVERIFY(replaced && *replaced != keyText);
        QCOMPARE(QByteArray::fromBase64(replaced->toLatin1()).size(), PracticeVault::kKeyBytes);
        // The states were sealed with the replacement, so the read only succeeds if that same key
        // was stored.
        QCOMPARE(PracticeVault::read(kAccount).kind, Kind::loaded);
    }

    void aKeyTheStorageRefusesWritesNothing()
    {
        using namespace tst_practice_vault_detail;
        // The key must be stored before the file is written. If the order were reversed, a refused
        // key would leave a file that cannot be opened later.
        PracticeVault::setKeyWriter([](const QString &) { return false; });
        QVERIFY(!PracticeVault::write(kAccount, states()));
        QVERIFY(!QFileInfo::exists(accountPath()));
        QVERIFY(!storedKeyText());
    }

    void withoutAFolderNothingHappens()
    {
        using namespace tst_practice_vault_detail;
        // An empty optional means there is no folder to use. Reads give the default outcome and
        // the two removals simply return.
        PracticeVault::setFolderProvider([] { return std::optional<QString>(); });
        QVERIFY(!PracticeVault::write(kAccount, states()));
        QVERIFY(PracticeVault::read(kAccount) == PracticeVault::ReadOutcome{});
        QVERIFY(!PracticeVault::readLegacy(kSetA));
        PracticeVault::removeLegacy(kSetA);
        PracticeVault::removeAccountFiles(kAccount);
        // The failed write made no key either, so a missing folder has no side effect on the key
        // storage.
        QVERIFY(!storedKeyText());
    }

    void accountFilesAreTheAccountsOnly()
    {
        using namespace tst_practice_vault_detail;
        const QString name = PracticeVault::fileName(kAccount);
        const QString stem = name.chopped(4);
        // The three forms that belong to an account: the file itself and the two names for files
        // set aside, with and without a time.
        const QStringList mine{name, stem + u".unreadable-1767605400250.bin"_s, stem + u".unreadable.bin"_s};
        // The last two share the account's stem, so matching by that prefix alone would list and
        // delete too much.
        const QStringList others{PracticeVault::fileName(u"someone else"_s), kSetA + u".bin"_s,
                                 stem + u".unreadable.json"_s, stem + u".bin.bak"_s};
        for (const QString &file : mine + others)
            writeBytes(path(file), "x");

        QStringList listed = PracticeVault::accountFiles(kAccount, m_folder->path());
        // Both lists are sorted because the order of the listing is not part of what is checked.
        // The entries are bare names, not paths.
        listed.sort();
        QStringList expected = mine;
        expected.sort();
        QCOMPARE(listed, expected);

        PracticeVault::removeAccountFiles(kAccount);
        QStringList left = QDir(m_folder->path()).entryList(QDir::Files);
        left.sort();
        QStringList kept = others;
        kept.sort();
        QCOMPARE(left, kept);
    }

    // The earlier form has currentID and gaveUp and no times. Reading turns these into current and
    // gave_up, fills times with the start of 1970, gives the grade its empty defaults and drops
    // unknown fields such as "unknown".
    void legacyFiles_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QByteArray>("state");
        QTest::newRow("current item and a graded answer")
            << QByteArray(R"({"currentID":"p2","entries":{"p1":{"answer":"ATP","gaveUp":true,)"
                          R"("grade":{"verdict":"correct","score":9}}},"unknown":1})")
            << true
            << QByteArray(R"({"current":"p2","current_at":"1970-01-01T00:00:00Z","entries":{"p1":{"answer":"ATP",)"
                          R"("grade":{"verdict":"correct","score":9,"segments":[],"missing":[],"feedback":""},)"
                          R"("gave_up":true,"at":"1970-01-01T00:00:00Z"}}})");
        // An absent gaveUp reads as false, and without currentID neither current nor current_at is
        // written.
        QTest::newRow("no gaveUp, no currentID")
            << QByteArray(R"({"entries":{"p1":{"answer":""}}})") << true
            << QByteArray(
                   R"({"entries":{"p1":{"answer":"","grade":null,"gave_up":false,"at":"1970-01-01T00:00:00Z"}}})");
        // The entries are required, and so is an answer in every entry; one entry that does not
        // fit makes the whole file unreadable.
        QTest::newRow("no entries") << QByteArray(R"({"currentID":"p2"})") << false << QByteArray();
        QTest::newRow("an entry without answer") << QByteArray(R"({"entries":{"p1":{"gaveUp":true}}})") << false
                                                 << QByteArray();
        QTest::newRow("gaveUp as text") << QByteArray(R"({"entries":{"p1":{"answer":"a","gaveUp":"yes"}}})") << false
                                        << QByteArray();
        QTest::newRow("not JSON") << QByteArray("entries") << false << QByteArray();
    }
    void legacyFiles()
    {
        using namespace tst_practice_vault_detail;
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(QByteArray, state);
        const QByteArray key = keyBytes('L');
        // The earlier files are opened with the same stored key as the account files.
        storeKeyText(QString::fromLatin1(key.toBase64()));
        const QString setID = u"legacy/set"_s;
        // The slash in the set id becomes an underscore, so the id stays one file name and does
        // not point into a subfolder.
        const QString file = path(u"legacy_set.bin"_s);
        writeBytes(file, sealedJson(json, key));

        const std::optional<PracticeProgress> progress = PracticeVault::readLegacy(setID);
        QCOMPARE(progress.has_value(), readable);
        // Reading leaves the file where it is, readable or not. Nothing is set aside here, and
        // removal is a separate call the caller makes.
        QVERIFY(QFileInfo::exists(file));
        if (readable) {
            // Both sides go through QJsonObject, which sorts its keys, so the expected text may
            // list them in another order.
            QCOMPARE(QJsonDocument(progress->asPracticeState().toJson()).toJson(QJsonDocument::Compact),
                     QJsonDocument::fromJson(state).toJson(QJsonDocument::Compact));
            PracticeVault::removeLegacy(setID);
            QVERIFY(!QFileInfo::exists(file));
        }
    }

    void legacyFilesNeedAStoredKey()
    {
        using namespace tst_practice_vault_detail;
        const QByteArray key = keyBytes('L');
        writeBytes(path(kSetA + u".bin"_s), sealedJson(R"({"entries":{}})", key));
        QVERIFY(!PracticeVault::readLegacy(kSetA));
        // Failing to open an earlier file must not create a key.
        QVERIFY(!storedKeyText());
        // The right key is now stored, so the next refusal can come only from the storage being
        // unavailable.
        storeKeyText(QString::fromLatin1(key.toBase64()));
        makeKeyStorageUnavailable();
        QVERIFY(!PracticeVault::readLegacy(kSetA));
    }

    void injectedKeyReaderIsAskedEveryTime_data()
    {
        using Lookup = KeychainStore::Lookup;
        QTest::addColumn<Lookup::Kind>("lookup");
        QTest::addColumn<Kind>("outcome");
        QTest::addColumn<bool>("fileStays");
        // With a key found or the lookup unavailable the file stays; it moves only when the
        // storage has answered that there is no key.
        QTest::newRow("found") << Lookup::Kind::found << Kind::loaded << true;
        QTest::newRow("missing") << Lookup::Kind::missing << Kind::quarantined << false;
        QTest::newRow("unavailable") << Lookup::Kind::unavailable << Kind::unavailable << true;
    }
    void injectedKeyReaderIsAskedEveryTime()
    {
        using namespace tst_practice_vault_detail;
        QFETCH(KeychainStore::Lookup::Kind, lookup);
        QFETCH(Kind, outcome);
        QFETCH(bool, fileStays);
        const QString keyText = QString::fromLatin1(keyBytes('k').toBase64());
        writeBytes(accountPath(), sealedJson(PracticeVault::encode(states()), keyBytes('k')));
        int asked = 0;
        // The reader takes the place of the key store, which holds no key in this test. It refers
        // to local variables, so it must be gone before another test reads; cleanup sees to that.
        PracticeVault::setKeyReader([&] {
            ++asked;
            return KeychainStore::Lookup{lookup, lookup == KeychainStore::Lookup::Kind::found ? keyText : QString()};
        });
        QCOMPARE(PracticeVault::read(kAccount).kind, outcome);
        // One read asks exactly once, so its outcome rests on a single answer from the storage.
        QCOMPARE(asked, 1);
        QCOMPARE(QFileInfo::exists(accountPath()), fileStays);
    }
};

// One round trip through the desktop's Secret Service (a throw-away keyring under the test runner): the first
// write makes the key, and a process that starts afresh opens the file with it.
class PracticeVaultSecretServiceTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_folder;

private Q_SLOTS:
    void init()
    {
        if (!test::secretServiceOnBus())
            PELKO_NEEDS_TOOL("no Secret Service on the session bus (run through scripts/run-tests.sh)");
        KeychainStore::setStorage(std::make_shared<SecretServiceKeyStorage>());
        // A key left in the keyring by an earlier run would be found and reused, and the first
        // write would then not have to make one. The storage is set before this, so the removal
        // reaches the Secret Service.
        KeychainStore::remove(Key::practiceProgressKey);
        m_folder = std::make_unique<QTemporaryDir>();
        const QString folder = m_folder->path();
        PracticeVault::setFolderProvider([folder] { return std::optional<QString>(folder); });
    }
    void cleanup()
    {
        // The keyring outlasts the process, so the key is taken out again, provided there is a
        // service to ask.
        if (test::secretServiceOnBus())
            KeychainStore::remove(Key::practiceProgressKey);
        PracticeVault::setFolderProvider({});
    }

    void firstWriteMakesTheKeyAFreshProcessReadsWith()
    {
        using namespace tst_practice_vault_detail;
        QCOMPARE(KeychainStore::lookup(Key::practiceProgressKey).kind, KeychainStore::Lookup::Kind::missing);
        QVERIFY(PracticeVault::write(kAccount, states()));
        // Keeps kind and text of the key, so the last check can tell that the second write reused
        // it and made no other.
        const KeychainStore::Lookup made = KeychainStore::lookup(Key::practiceProgressKey);
        QCOMPARE(made.kind, KeychainStore::Lookup::Kind::found);

        // A new storage object takes the place of the one a restarted process would create.
        KeychainStore::setStorage(std::make_shared<SecretServiceKeyStorage>());
        const PracticeVault::ReadOutcome expected{Kind::loaded, states()};
        QCOMPARE(PracticeVault::read(kAccount), expected);
        QVERIFY(PracticeVault::write(kAccount, states()));
        QCOMPARE(KeychainStore::lookup(Key::practiceProgressKey), made);
    }

    void withoutASecretServiceTheFileStays()
    {
        // The class is asked for by its name as text, so renaming it means changing this line too.
        // On failure the child's output becomes the message.
        const test::ChildRun run = test::runClassWithoutSessionBus(u"PracticeVaultNoSecretServiceTest"_s);
        QVERIFY2(run.allPassed, run.output.constData());
    }
};

// Runs in a child whose session bus leads nowhere: the key storage is unavailable, not empty.
class PracticeVaultNoSecretServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The reverse of the condition above: in an ordinary run with a service present the class
        // skips, and it does its work in the child.
        if (test::secretServiceOnBus())
            QSKIP("a Secret Service is reachable; PracticeVaultSecretServiceTest runs this class without one");
        KeychainStore::setStorage(std::make_shared<SecretServiceKeyStorage>());
    }
    void cleanup() { PracticeVault::setFolderProvider({}); }

    void readIsUnavailableAndWriteMakesNoKey()
    {
        using namespace tst_practice_vault_detail;
        QTemporaryDir folder;
        // The path is copied into the lambda, because the folder object ends with this function
        // while the provider stays set until cleanup.
        PracticeVault::setFolderProvider([path = folder.path()] { return std::optional<QString>(path); });
        const QString file = folder.filePath(PracticeVault::fileName(kAccount));
        // Sealed with a key given directly, since no key can be stored here.
        const QByteArray sealed = sealedJson(PracticeVault::encode(states()), keyBytes('k'));
        writeBytes(file, sealed);

        QCOMPARE(PracticeVault::read(kAccount).kind, Kind::unavailable);
        QVERIFY(!PracticeVault::write(kAccount, states()));
        QCOMPARE(fileBytes(file), sealed);
        // Still one file: nothing was set aside and the failed write left no partial file behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
    }
};

// The class for the child run is registered like the other two, although it skips itself where a
// service is reachable.
PELKO_TEST(PracticeVaultTest)
PELKO_TEST(PracticeVaultSecretServiceTest)
PELKO_TEST(PracticeVaultNoSecretServiceTest)

#include "tst_practice_vault.moc"
