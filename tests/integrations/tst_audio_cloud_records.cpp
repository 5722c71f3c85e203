// The audio backup's shared contracts: reading and merging parts lists, the classification of cloud failures and
// the bookkeeping in the settings store.
#include "core/settings.h"
#include "integrations/cloudaudio/audio_cloud_sync.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <limits>

using namespace pelko;
using namespace Qt::StringLiterals;


// Tests the rules shared by uploads and forgets without a database or an event loop. Parts lists
// are filtered, merged by start and turned into JSON and back; cloud errors are mapped to the step
// a cycle takes next; and the ledger keeps its name lists and forget queue in the settings. Data
// read back may be damaged or come from another machine, so much of the checking is about what is
// dropped. The ledger tests look at the raw settings keys too, since that stored form has to stay
// readable.
class AudioCloudRecordsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void partsListDropsUnsafeEntries()
    {
        using Part = AudioCloudSync::CloudPart;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // File names may have up to 199 characters: 199 is kept, 200 and 201 are dropped. Names
        // that are empty, start with a dot or contain a slash, a backslash or a null character go
        // too, as do times that are negative or not finite.
        const QList<Part> given{{QString(198, u'a'), 0, 1},  {QString(201, u'b'), 0, 1}, {QString(199, u'c'), 0, 1},
                                {QString(200, u'd'), 0, 1},  {u".x"_s, 0, 1},           {u"a/b"_s, 0, 1},
                                {u"a\\b"_s, 0, 1},           {u"a"_s + QChar(0) + u"b"_s, 0, 1},
                                {u"nan"_s, 0, nan},          {u"inf"_s, 0, inf},         {u"neg"_s, 0, -1},
                                {u"negstart"_s, -0.5, 1},    {QString(), 0, 1},          {u"ok.caf"_s, 2, 3}};
        // Just the 198 and 199 character names and ok.caf are left, in the order given.
        const QList<Part> expected{given[0], given[2], given[13]};
        QCOMPARE(AudioCloudSync::validParts(given), expected);
    }

    void manifestReading()
    {
        const QUuid id = QUuid::createUuid();
        CloudAudioRecord record{u"AudioManifest"_s, AudioCloudSync::manifestRecordName(id), {}, {}};
        QVERIFY(AudioCloudSync::manifestParts(record).isEmpty()); // no "parts"
        // A number instead of the JSON text reads as an empty list, like a missing field or text
        // that doesn't parse.
        record.fields[u"parts"_s] = 3;
        QVERIFY(AudioCloudSync::manifestParts(record).isEmpty());
        record.fields[u"parts"_s] = u"not json"_s;
        QVERIFY(AudioCloudSync::manifestParts(record).isEmpty());
        // One entry short of a key spoils the whole list.
        record.fields[u"parts"_s] = uR"([{"fileName":"a","startOffset":0,"duration":1},{"fileName":"b","duration":1}])"_s;
        QVERIFY(AudioCloudSync::manifestParts(record).isEmpty());
        // Unlike a missing key, a bad file name costs only its own entry: ../a is dropped and b
        // stays.
        record.fields[u"parts"_s] =
            uR"([{"fileName":"../a","startOffset":0,"duration":1},{"fileName":"b","startOffset":1,"duration":2}])"_s;
        QCOMPARE(AudioCloudSync::manifestParts(record), (QList<AudioCloudPart>{{u"b"_s, 1, 2}}));
        // Record names use the id in uppercase without braces. The same id has to give the same
        // name on each machine, or they would not share one manifest.
        QCOMPARE(record.recordName, u"m-"_s + id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(AudioCloudSync::partRecordName(id, u"TAG_p.caf"_s),
                 u"p-"_s + id.toString(QUuid::WithoutBraces).toUpper() + u"-TAG_p.caf"_s);
    }

    void mergeIsStableAndReplaces()
    {
        const QList<AudioCloudPart> list{{u"b"_s, 5, 1}, {u"a"_s, 0, 1}};
        // c starts at 2, so it lands between a at 0 and b at 5, although the given list was not in
        // order.
        QCOMPARE(AudioCloudSync::mergeParts(list, {u"c"_s, 2, 1}),
                 (QList<AudioCloudPart>{{u"a"_s, 0, 1}, {u"c"_s, 2, 1}, {u"b"_s, 5, 1}}));
        // A part with a known name replaces the old entry instead of adding a second one: b moves
        // from 5 to 1 and takes the new length 9.
        QCOMPARE(AudioCloudSync::mergeParts(list, {u"b"_s, 1, 9}),
                 (QList<AudioCloudPart>{{u"a"_s, 0, 1}, {u"b"_s, 1, 9}}));
        // With equal starts the part already listed stays first, so repeated merges don't shuffle
        // the list.
        QCOMPARE(AudioCloudSync::mergeParts({{u"x"_s, 1, 1}}, {u"y"_s, 1, 1}),
                 (QList<AudioCloudPart>{{u"x"_s, 1, 1}, {u"y"_s, 1, 1}}));

        // The list is written as compact JSON on one line with exactly these three keys. The
        // reader rejects a list that lacks one, so leaving out a key would make it unreadable.
        const QByteArray written = AudioCloudSync::encodeParts({{u"a"_s, 0.5, 2}});
        QVERIFY(!written.contains('\n'));
        const QJsonObject entry = QJsonDocument::fromJson(written).array().first().toObject();
        QStringList keys = entry.keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{u"duration"_s, u"fileName"_s, u"startOffset"_s}));
        QCOMPARE(AudioCloudSync::decodeParts(written), (QList<AudioCloudPart>{{u"a"_s, 0.5, 2}}));
    }

    void classification_data()
    {
        QTest::addColumn<CloudAudioError>("error");
        QTest::addColumn<AudioCloudRules::Step>("step");
        using S = AudioCloudRules::Step;
        using E = CloudAudioError;
        // Each group lists the error codes that must lead to its step. Codes without a rule of
        // their own, such as 99, fall to skip, so an unknown error costs one item and not the
        // cycle.
        const QList<std::pair<S, QList<int>>> table{
            {S::stop, {1, 3, 4, 6, 7, 15, 20, 23, 34}},
            {S::account, {5, 8, 9, 32, 36}},
            {S::missing, {11}},
            {S::conflict, {14}},
            {S::quota, {25}},
            {S::skip, {10, 12, 16, 17, 18, 19, 21, 22, 24, 26, 27, 28, 31, 35, 0, 37, 99}},
        };
        // The code becomes the row's name, so a failure points at the exact number.
        for (const auto &[step, codes] : table)
            for (const int code : codes)
                QTest::addRow("code %d", code) << E::cloud(code) << step;
        // A partial failure is judged by its items, and the most telling one decides: 25 alone
        // means quota and wins over 4, which alone means stop. In the next row account wins over
        // stop in the same way.
        QTest::newRow("partial: network and quota") << E::cloud(2, {{u"a"_s, 4}, {u"b"_s, 25}}) << S::quota;
        QTest::newRow("partial: account and stop") << E::cloud(2, {{u"a"_s, 6}, {u"b"_s, 9}}) << S::account;
        // Each item here is an unknown record, so the whole counts as missing, which lets a
        // deletion treat it as done.
        QTest::newRow("partial: unknown items only") << E::cloud(2, {{u"a"_s, 11}, {u"b"_s, 11}}) << S::missing;
        QTest::newRow("partial: permission only") << E::cloud(2, {{u"a"_s, 10}}) << S::skip;
        // Without any items there is nothing to judge by, so it falls back to skip.
        QTest::newRow("partial: empty") << E::cloud(2) << S::skip;
        QTest::newRow("cancellation") << E::cancelled() << S::stop;
        QTest::newRow("transport") << E::transport() << S::stop;
        QTest::newRow("file error") << E::other(u"disk"_s) << S::skip;
    }

    void classification()
    {
        QFETCH(CloudAudioError, error);
        QFETCH(AudioCloudRules::Step, step);
        QCOMPARE(AudioCloudRules::step(error), step);
    }

    void ledgerNameLists()
    {
        Settings settings;
        AudioCloudLedger ledger(settings);
        const QUuid id = QUuid::createUuid();
        const QString mine = AudioCloudSync::partRecordName(id, u"T_1.caf"_s);
        const QString other = AudioCloudSync::partRecordName(QUuid::createUuid(), u"T_1.caf"_s);
        ledger.markStarted(mine, u"acc"_s);
        // Marking the same name twice must leave one entry; with the other recording's name the
        // list has 2.
        ledger.markStarted(mine, u"acc"_s);
        ledger.markStarted(other, u"acc"_s);
        ledger.markUploaded(mine, u"acc"_s);
        QCOMPARE(settings.stringListValue(u"audioCloud.started.acc"_s)->size(), 2);
        // The ids are random, so the expected order has to be worked out here; the ledger stores
        // its lists sorted.
        QStringList sorted{mine, other};
        sorted.sort();
        QCOMPARE(*settings.stringListValue(u"audioCloud.started.acc"_s), sorted);

        // Takes the recording's names out of both lists and leaves other recordings alone. The
        // uploaded list held nothing else, so its key goes.
        ledger.clearParts(id, u"acc"_s);
        QCOMPARE(*settings.stringListValue(u"audioCloud.started.acc"_s), QStringList{other});
        QVERIFY(!settings.contains(u"audioCloud.uploaded.acc"_s));
        // Cuts the id back out of a name of the form p-ID-file: the prefix has 2 characters and
        // the id without braces has 36.
        ledger.clearParts(QUuid::fromString(other.mid(2, 36)), u"acc"_s);
        QVERIFY(!settings.contains(u"audioCloud.started.acc"_s));
    }

    void ledgerForgetQueue()
    {
        Settings settings;
        AudioCloudLedger ledger(settings);
        const QUuid id = QUuid::createUuid();
        // No account is stored yet, so the entry is queued without one.
        ledger.enqueueForget(id);
        settings.setString(u"audioCloud.account"_s, u"acc"_s);
        // Now the stored account is attached, which makes this a different entry from the first.
        // The repeat below adds nothing, so the queue holds 2.
        ledger.enqueueForget(id);
        ledger.enqueueForget(id);
        QCOMPARE(ledger.forgets(), (QSet<AudioCloudLedger::Forget>{{id, std::nullopt}, {id, u"acc"_s}}));
        const QJsonArray stored = QJsonDocument::fromJson(*settings.bytesValue(u"audioCloud.forget"_s)).array();
        QCOMPARE(stored.size(), 2);
        // An entry with an account has two keys, one without has only its id. The key is left out
        // rather than written as null.
        for (const QJsonValue &entry : stored)
            QCOMPARE(entry.toObject().contains(u"account"_s), entry.toObject().size() == 2);

        // An empty queue removes the key, so its absence means that there is nothing to forget.
        ledger.setForgets({});
        QVERIFY(!settings.contains(u"audioCloud.forget"_s));
        // Text that isn't JSON, an id that isn't a UUID and an object in place of the list all
        // read as an empty queue instead of failing.
        for (const QByteArray &garbage : {QByteArray("garbage"), QByteArray(R"([{"id":"not-a-uuid"}])"),
                                          QByteArray(R"({"id":"x"})")}) {
            settings.setBytes(u"audioCloud.forget"_s, garbage);
            QVERIFY(ledger.forgets().isEmpty());
        }
    }
};

// The slots are found by name through the meta-object: a slot ending in _data fills the rows for
// the slot it is named after, so the two names have to be changed together.
PELKO_TEST(AudioCloudRecordsTest)
#include "tst_audio_cloud_records.moc"
