// The packed map of the sync bookkeeping: every key and value reads back exactly as it was put in, whether it was
// packed or kept as text; lookups and removals stay right through growth and the index's shifting; a library's worth
// of recording fingerprints is held packed; a state file written before reads and writes back byte for byte.
#include "core/stored_json.h"
#include "support/test_registry.h"
#include "sync/item_key_map.h"
#include "sync/sync_state_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTest>
#include <QUuid>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_item_key_map_detail {

QString digestOf(int n)
{
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(n), QCryptographicHash::Sha256).toHex());
}

QString recordingKey(int n)
{
    // Ids made from the number, so that a failure names the same key on every run.
    const QByteArray bytes = QCryptographicHash::hash(QByteArray::number(n), QCryptographicHash::Md5);
    return u"recording/"_s + uuidText(QUuid::fromRfc4122(bytes));
}

// Every entry the map holds, read by walking it.
template<typename V>
QHash<QString, V> walked(const ItemKeyMap<V> &map)
{
    QHash<QString, V> entries;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        if (entries.contains(entry.key()))
            QTest::qFail(qPrintable(u"walked twice: "_s + entry.key()), __FILE__, __LINE__);
        entries.insert(entry.key(), entry.value());
    }
    return entries;
}

// The map agrees with the plain table in every way a caller reads it.
bool agrees(const ItemFingerprints &map, const QHash<QString, QString> &expected)
{
    if (map.size() != expected.size() || walked(map) != expected)
        return false;
    for (auto entry = expected.cbegin(); entry != expected.cend(); ++entry) {
        if (!map.contains(entry.key()) || map.value(entry.key()) != entry.value()
            || !map.holds(entry.key(), entry.value()))
            return false;
    }
    return true;
}

} // namespace tst_item_key_map_detail

class ItemKeyMapTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsBackWhatWasPutIn_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("packed");
        const QString uuid = u"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"_s;
        const QString digest = tst_item_key_map_detail::digestOf(1);
        QTest::newRow("recording") << u"recording/"_s + uuid << digest << true;
        QTest::newRow("review progress") << u"reviewprogress/"_s + uuid << digest << true;
        QTest::newRow("preference") << u"preference/appearance"_s << digest << false;
        QTest::newRow("pending delete") << u"recording/"_s + uuid << u"pending-delete"_s << false;
        QTest::newRow("lower-case id") << u"recording/"_s + uuid.toLower() << digest << false;
        QTest::newRow("braced id") << u"recording/{"_s + uuid + u'}' << digest << false;
        QTest::newRow("hyphen moved") << u"recording/0F1E2D3C4-B5A-6978-8796-A5B4C3D2E1F0"_s << digest << false;
        QTest::newRow("kind of the future") << u"flashcard/"_s + uuid << digest << false;
        QTest::newRow("empty kind") << u"/"_s + uuid << digest << false;
        QTest::newRow("upper-case digest") << u"recording/"_s + uuid << digest.toUpper() << false;
        QTest::newRow("short digest") << u"recording/"_s + uuid << digest.chopped(2) << false;
        QTest::newRow("not hex") << u"recording/"_s + uuid << QString(64, u'g') << false;
        QTest::newRow("empty value") << u"recording/"_s + uuid << QString() << false;
        QTest::newRow("event mark") << u"eventmark/"_s + digest << digest << false;
    }
    void readsBackWhatWasPutIn()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, packed);
        ItemFingerprints map;
        map.insert(key, value);
        QCOMPARE(map.packedCount(), packed ? 1 : 0);
        QCOMPARE(map.textCount(), packed ? 0 : 1);
        QCOMPARE(tst_item_key_map_detail::walked(map), (QHash<QString, QString>{{key, value}}));
        QCOMPARE(map.keys(), QList<QString>{key});
        QVERIFY(map.holds(key, value));
        QVERIFY(!map.holds(key, tst_item_key_map_detail::digestOf(2)));

        // A value of the other form moves the key between the two parts; it is never in both.
        const QString other = packed ? u"pending-delete"_s : tst_item_key_map_detail::digestOf(3);
        map.insert(key, other);
        QCOMPARE(map.size(), 1);
        QCOMPARE(map.value(key), other);
        map.insert(key, value);
        QCOMPARE(map.size(), 1);
        QCOMPARE(map.value(key), value);
        QCOMPARE(map.remove(key), 1);
        QVERIFY(map.isEmpty());
        QVERIFY(!map.contains(key));
        QCOMPARE(map.remove(key), 0);
    }

    // Inserts, overwrites and removals in a random order against a plain table: the index grows several times and
    // every removal shifts the runs after it.
    void staysRightThroughGrowthAndRemovals()
    {
        using namespace tst_item_key_map_detail;
        QRandomGenerator random(7);
        ItemFingerprints map;
        QHash<QString, QString> expected;
        for (int n = 0; n < 6000; ++n) {
            const QString key = recordingKey(n);
            const QString value = n % 97 == 0 ? u"pending-delete"_s : digestOf(n);
            map.insert(key, value);
            expected.insert(key, value);
        }
        QVERIFY(agrees(map, expected));
        for (int step = 0; step < 8000; ++step) {
            const int n = int(random.bounded(7000));
            const QString key = recordingKey(n);
            switch (random.bounded(3)) {
            case 0:
                QCOMPARE(map.remove(key), expected.remove(key) ? 1 : 0);
                break;
            case 1:
                map.insert(key, digestOf(n + step));
                expected.insert(key, digestOf(n + step));
                break;
            default:
                QCOMPARE(map.value(key), expected.value(key));
            }
        }
        QVERIFY(agrees(map, expected));
        for (const QString &key : expected.keys())
            QCOMPARE(map.remove(key), 1);
        QVERIFY(map.isEmpty());
        QCOMPARE(tst_item_key_map_detail::walked(map), (QHash<QString, QString>()));
    }

    void aCopyKeepsWhatItWasGiven()
    {
        using namespace tst_item_key_map_detail;
        ItemFingerprints map{{recordingKey(1), digestOf(1)}, {u"preference/appearance"_s, digestOf(2)}};
        const ItemFingerprints copy = map;
        map.insert(recordingKey(1), digestOf(3));
        map.remove(u"preference/appearance"_s);
        map.insert(recordingKey(4), digestOf(4));
        QCOMPARE(copy.size(), 2);
        QCOMPARE(copy.value(recordingKey(1)), digestOf(1));
        QCOMPARE(copy.value(u"preference/appearance"_s), digestOf(2));
        QVERIFY(!copy.contains(recordingKey(4)));
        QVERIFY(!(copy == map));
    }

    // The bookkeeping of a library of 100,000 recordings (fingerprint, notes' fingerprint and bin state each): all of
    // it packed, in about a third of what the text tables took (about 440 bytes an item).
    void aLibraryOfRecordingsIsHeldPacked()
    {
        using namespace tst_item_key_map_detail;
        constexpr int count = 100000;
        ItemFingerprints hashes;
        ItemFingerprints notes;
        ItemFlags trashed;
        hashes.reserve(count);
        notes.reserve(count);
        trashed.reserve(count);
        const QString noNotes = digestOf(-1);
        for (int n = 0; n < count; ++n) {
            const QString key = recordingKey(n);
            hashes.insert(key, digestOf(n));
            notes.insert(key, noNotes);
            trashed.insert(key, n % 10 == 0);
        }
        QCOMPARE(hashes.size(), count);
        QCOMPARE(hashes.textCount(), 0);
        QCOMPARE(notes.textCount(), 0);
        QCOMPARE(trashed.textCount(), 0);
        const qsizetype bytes = hashes.packedBytes() + notes.packedBytes() + trashed.packedBytes();
        QVERIFY2(bytes < 160 * count, qPrintable(QString::number(bytes / count) + u" bytes an item"_s));
        QVERIFY(trashed.value(recordingKey(30)));
        QVERIFY(!trashed.value(recordingKey(31)));
        QCOMPARE(hashes.value(recordingKey(count - 1)), digestOf(count - 1));
    }

    // A state file as written before the bookkeeping was packed: every key and value kind the engine writes, loaded
    // and saved again, gives the same bytes.
    void aStoredStateReadsAndWritesBackUnchanged()
    {
        using namespace tst_item_key_map_detail;
        const QString user = u"U-packed"_s;
        QByteArray stored =
            "{\"since\":12,\"kindsVersion\":6,"
            "\"hashes\":{\"category/11111111-2222-3333-4444-555555555555\":\"" + digestOf(1).toLatin1() + "\","
            "\"eventmark/" + digestOf(9).toLatin1() + "\":\"" + digestOf(2).toLatin1() + "\","
            "\"preference/appearance\":\"" + digestOf(3).toLatin1() + "\","
            "\"recording/0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\":\"pending-delete\","
            "\"recording/AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\":\"" + digestOf(4).toLatin1() + "\","
            "\"recording/aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeef\":\"" + digestOf(5).toLatin1() + "\"},"
            "\"eventIDs\":{\"eventmark/" + digestOf(9).toLatin1() + "\":\"2026-01-05|Lecture\"},"
            "\"deferred\":[\"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\"],"
            "\"notesHashes\":{\"recording/AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\":\"" + digestOf(6).toLatin1() + "\"},"
            "\"trashed\":{\"recording/AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\":true,"
            "\"recording/BBBBBBBB-BBBB-CCCC-DDDD-EEEEEEEEEEEE\":false}}";
        // As the stored form writes them, with the slashes escaped.
        stored.replace("/", "\\/");
        {
            QFile file(*SyncStateFile::path(user));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(stored);
        }
        const SyncStateFile state = SyncStateFile::load(user);
        QCOMPARE(state.hashes.size(), 6);
        QCOMPARE(state.hashes.packedCount(), 2);
        QCOMPARE(state.hashes.value(u"recording/AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"_s), digestOf(4));
        QCOMPARE(state.trashed.value(u"recording/AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"_s), true);
        QVERIFY(state.trashed.contains(u"recording/BBBBBBBB-BBBB-CCCC-DDDD-EEEEEEEEEEEE"_s));
        QVERIFY(SyncStateFile::save(state, user));
        QFile file(*SyncStateFile::path(user));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), stored);
    }
};

PELKO_TEST(ItemKeyMapTest)
#include "tst_item_key_map.moc"
