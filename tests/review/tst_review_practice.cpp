// The store's practice answers: stamps that always move forward, what a recording writes and notes for sync, the
// sealed file read back into a fresh store, the earlier per-set files taken in, key storage that cannot be asked
// for a while, the review file writes that outlive the store, and translation batches written into a set.
#include "review/practice_vault.h"
#include "review_store_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTest>
#include <memory>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_review_practice_detail {

using Input = ReviewStore::PracticeInput;

// 2026-03-10T10:00:00Z, the fixture's now.
const QString kNowStamp = u"2026-03-10T10:00:00.000Z"_s;

ReviewSet practiceSet(const QString &title)
{
    ReviewSet set = test::ReviewStoreFixture::makeSet(title);
    set.practice = QList<ReviewPracticeItem>{ReviewPracticeItem{.id = u"p1"_s, .question = u"Why?"_s},
                                             ReviewPracticeItem{.id = u"p2"_s, .question = u"How?"_s}};
    return set;
}

QString practiceFolder()
{
    return PracticeVault::defaultFolder().value_or(QString());
}

// An earlier per-set file of the set, sealed with the account's key as the older versions wrote it.
void writeLegacy(const QUuid &setID, const QJsonObject &progress)
{
    const std::optional<QByteArray> key = PracticeVault::sealingKey();
    QVERIFY(key);
    const std::optional<QByteArray> sealed =
        PracticeVault::seal(QJsonDocument(progress).toJson(QJsonDocument::Compact), *key);
    QVERIFY(sealed);
    QFile file(practiceFolder() + u"/"_s + uuidText(setID) + u".bin"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(*sealed), sealed->size());
}

bool legacyExists(const QUuid &setID)
{
    return QFile::exists(practiceFolder() + u"/"_s + uuidText(setID) + u".bin"_s);
}

QByteArray accountFileBytes(const QString &account)
{
    QFile file(practiceFolder() + u"/"_s + PracticeVault::fileName(account));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stores the sets for the account and seals one answer for item p1 of the first, then unloads the store again.
void sealAnswer(test::ReviewStoreFixture &fixture, const QString &account, const QList<ReviewSet> &sets,
                const QString &answer)
{
    fixture.store.load(account);
    for (const ReviewSet &set : sets)
        fixture.store.upsertSet(set);
    fixture.store.recordPractice(sets.first().id, u"p1"_s, Input{answer}, false);
    QVERIFY(!accountFileBytes(account).isEmpty());
    fixture.store.load(std::nullopt);
}

} // namespace tst_review_practice_detail

class ReviewPracticeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { PracticeVault::setKeyReader({}); }

    void stampsMoveForward_data()
    {
        QTest::addColumn<std::optional<QString>>("previous");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QString>("stamp");
        const std::optional<QString> none;
        QTest::newRow("no previous") << none << 0.0 << u"2026-03-10T10:00:00.000Z"_s;
        QTest::newRow("unreadable previous") << std::optional(u"soon"_s) << 0.25 << u"2026-03-10T10:00:00.250Z"_s;
        QTest::newRow("previous earlier") << std::optional(u"2026-03-10T09:00:00Z"_s) << 0.0
                                          << u"2026-03-10T10:00:00.000Z"_s;
        QTest::newRow("clock an hour behind") << std::optional(u"2026-03-10T11:00:00.123Z"_s) << 0.0
                                              << u"2026-03-10T11:00:00.125Z"_s;
        // Within the millisecond of the previous stamp: still a later text.
        QTest::newRow("same millisecond") << std::optional(u"2026-03-10T10:00:00.000Z"_s) << 0.0004
                                          << u"2026-03-10T10:00:00.002Z"_s;
    }
    void stampsMoveForward()
    {
        QFETCH(std::optional<QString>, previous);
        QFETCH(double, offset);
        QFETCH(QString, stamp);
        const Date now = Date::fromUnixSeconds(test::ReviewStoreFixture::kNow + offset);
        QCOMPARE(ReviewStore::practiceStamp(previous, now), stamp);
    }

    void switchingItemsWithinOneMillisecondKeepsStampsIncreasing()
    {
        using namespace tst_review_practice_detail;
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        const ReviewSet set = practiceSet(u"Cells"_s);
        fixture.store.upsertSet(set);
        fixture.notices.clear();
        QStringList stamps;
        for (const QString &item : {u"p1"_s, u"p2"_s, u"p1"_s, u"p2"_s, u"p1"_s, u"p2"_s}) {
            fixture.store.recordPractice(set.id, item, std::nullopt, false);
            QCOMPARE(fixture.store.practiceState(set.id).current, item);
            stamps.append(fixture.store.practiceState(set.id).currentAt.value_or(QString()));
        }
        QCOMPARE(stamps.first(), kNowStamp);
        for (qsizetype i = 1; i < stamps.size(); ++i)
            QVERIFY2(stamps.at(i - 1) < stamps.at(i), qPrintable(stamps.join(u' ')));
        // Each change is noted for sync without a run; the review file is not what holds them.
        QCOMPARE(fixture.notices.size(), 6);
        QCOMPARE(fixture.notices.first(),
                 (test::RecordedNotice{{ReviewStore::progressItemID(set.id)}, fixture.clock->now(), false, false}));
        QVERIFY(!fixture.store.practiceDirty());

        // With the clock an hour behind the stored stamp, the next one follows the stamp.
        fixture.clock->setWallTime(fixture.clock->now().addingTimeInterval(-3600.0));
        fixture.store.recordPractice(set.id, u"p1"_s, Input{u"Osmosis"_s}, false);
        QCOMPARE(fixture.store.practiceState(set.id).currentAt, u"2026-03-10T10:00:00.012Z"_s);
    }

    void recordingChangesOnlyWhatDiffers()
    {
        using namespace tst_review_practice_detail;
        test::ReviewStoreFixture fixture;
        const QString account = fixture.loadAccount();
        const ReviewSet set = practiceSet(u"Cells"_s);
        fixture.store.upsertSet(set);
        QVERIFY(!fixture.store.progress().contains(set.id));
        fixture.notices.clear();

        // An empty answer for an item without entry only makes it current; the set gains a progress holding
        // nothing but that.
        fixture.store.recordPractice(set.id, u"p1"_s, Input{}, false);
        ReviewProgress onlyPractice;
        onlyPractice.practice = ReviewPracticeState{u"p1"_s, kNowStamp, {}, {}};
        QCOMPARE(fixture.store.progress().value(set.id), onlyPractice);

        const Input answer{u"Water moves"_s, PracticeGrade{.verdict = u"partial"_s, .score = 5}, false};
        fixture.store.recordPractice(set.id, u"p1"_s, answer, false);
        const ReviewPracticeState::Entry entry = fixture.store.practiceState(set.id).entries.value(u"p1"_s);
        QCOMPARE(entry.answer, answer.answer);
        QCOMPARE(entry.grade, answer.grade);
        QCOMPARE(entry.at, kNowStamp);
        const QByteArray sealed = accountFileBytes(account);
        QVERIFY(!sealed.isEmpty());

        // The same answer again writes and notes nothing, yet the urgent run is still asked for.
        fixture.notices.clear();
        fixture.store.recordPractice(set.id, u"p1"_s, answer, true);
        QCOMPARE(accountFileBytes(account), sealed);
        QCOMPARE(fixture.notices, (QList<test::RecordedNotice>{{{}, fixture.clock->now(), true, true}}));

        // Clearing the answer keeps the entry, with a new time.
        fixture.notices.clear();
        fixture.store.recordPractice(set.id, u"p1"_s, Input{}, false);
        const ReviewPracticeState::Entry cleared = fixture.store.practiceState(set.id).entries.value(u"p1"_s);
        QCOMPARE(cleared.answer, QString());
        QCOMPARE(cleared.grade, std::nullopt);
        QCOMPARE(cleared.at, u"2026-03-10T10:00:00.002Z"_s);
        QCOMPARE(fixture.notices.size(), 1);
        QVERIFY(accountFileBytes(account) != sealed);

        // A set the store does not hold: nothing, not even the run.
        fixture.notices.clear();
        const QUuid unknown = QUuid::createUuid();
        fixture.store.recordPractice(unknown, u"p1"_s, answer, true);
        QVERIFY(fixture.notices.isEmpty());
        QVERIFY(!fixture.store.progress().contains(unknown));

        // A fresh store reads the sealed answers back into the set's progress.
        fixture.store.load(std::nullopt);
        fixture.store.load(account);
        QCOMPARE(fixture.store.practiceState(set.id).entries.value(u"p1"_s), cleared);
        // The review file never carries them.
        const QByteArray file = test::ReviewStoreFixture::readFile(test::ReviewStoreFixture::reviewFile(account));
        QVERIFY(!file.isEmpty() && !file.contains("Water moves"));
    }

    void unavailableKeyStorageHoldsAnswersUntilARetry()
    {
        using namespace tst_review_practice_detail;
        test::ReviewStoreFixture fixture;
        const QString account = fixture.signIn();
        const ReviewSet first = practiceSet(u"First"_s);
        const ReviewSet second = practiceSet(u"Second"_s);
        sealAnswer(fixture, account, {first, second}, u"Sealed earlier"_s);

        PracticeVault::setKeyReader([] { return KeychainStore::Lookup::unavailable(); });
        fixture.store.load(account);
        QVERIFY(fixture.store.practiceUnavailable());
        QCOMPARE(fixture.store.practiceState(first.id), ReviewPracticeState());
        fixture.clock->advance(std::chrono::seconds(5));
        const QByteArray before = accountFileBytes(account);
        fixture.store.recordPractice(second.id, u"p2"_s, Input{u"Typed while locked"_s}, false);
        QCOMPARE(accountFileBytes(account), before);
        QVERIFY(fixture.store.practiceDirty());
        fixture.store.retryPractice();
        QVERIFY(fixture.store.practiceUnavailable());
        QVERIFY(fixture.store.remoteTick().isEmpty());

        PracticeVault::setKeyReader({});
        fixture.notices.clear();
        fixture.store.retryPractice();
        QVERIFY(!fixture.store.practiceUnavailable() && !fixture.store.practiceDirty());
        // Both answers: the one from the file and the one typed meanwhile.
        QCOMPARE(fixture.store.practiceState(first.id).entries.value(u"p1"_s).answer, u"Sealed earlier"_s);
        QCOMPARE(fixture.store.practiceState(second.id).entries.value(u"p2"_s).answer, u"Typed while locked"_s);
        const PracticeVault::ReadOutcome reread = PracticeVault::read(account);
        QCOMPARE(reread.kind, PracticeVault::ReadOutcome::Kind::loaded);
        QCOMPARE(reread.states, fixture.store.allPracticeStates());
        QCOMPARE(fixture.store.remoteTick(), (QHash<QUuid, qint64>{{first.id, 1}, {second.id, 1}}));
        QCOMPARE(fixture.notices.size(), 1);
        QStringList noted = fixture.notices.first().itemIDs;
        noted.sort();
        QStringList expected = reviewProgressItemKeys({first.id, second.id});
        expected.sort();
        QCOMPARE(noted, expected);
        QVERIFY(!fixture.notices.first().scheduleRun && !fixture.notices.first().urgent);
    }

    void quarantinedFileMarksTheLoadFailed()
    {
        using namespace tst_review_practice_detail;
        test::ReviewStoreFixture fixture;
        const QString account = fixture.signIn();
        QVERIFY(PracticeVault::sealingKey());
        QFile file(practiceFolder() + u"/"_s + PracticeVault::fileName(account));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(27, 'x'));
        file.close();
        fixture.store.load(account);
        QVERIFY(fixture.store.loadFailed());
        QVERIFY(!fixture.store.practiceUnavailable());
        QVERIFY(!QFile::exists(file.fileName()));
    }

    void legacyFilesMigrateOnlyOnceWritten()
    {
        using namespace tst_review_practice_detail;
        test::ReviewStoreFixture fixture;
        const QString account = fixture.signIn();
        const ReviewSet held = practiceSet(u"Held"_s);
        const ReviewSet pulled = practiceSet(u"Pulled"_s);
        // A dated answer here beats the legacy one of the same item.
        sealAnswer(fixture, account, {held}, u"Newer"_s);
        const QJsonObject legacy{{u"currentID"_s, u"p2"_s},
                                 {u"entries"_s, QJsonObject{{u"p1"_s, QJsonObject{{u"answer"_s, u"Older"_s}}},
                                                            {u"p2"_s, QJsonObject{{u"answer"_s, u"Only here"_s}}}}}};
        writeLegacy(held.id, legacy);
        writeLegacy(pulled.id, legacy);

        fixture.notices.clear();
        fixture.store.load(account);
        const ReviewPracticeState merged = fixture.store.practiceState(held.id);
        QCOMPARE(merged.entries.value(u"p1"_s).answer, u"Newer"_s);
        QCOMPARE(merged.entries.value(u"p2"_s).answer, u"Only here"_s);
        QVERIFY(!legacyExists(held.id));
        // The set that is not here yet keeps its file until sync brings the set.
        QVERIFY(legacyExists(pulled.id));
        QCOMPARE(fixture.notices.size(), 1);
        QCOMPARE(fixture.notices.first().itemIDs, reviewProgressItemKeys({held.id}));

        // A write that fails leaves the file and notes nothing: a folder stands where the account file goes.
        const QString accountFile = practiceFolder() + u"/"_s + PracticeVault::fileName(account);
        QVERIFY(QFile::remove(accountFile) && QDir().mkdir(accountFile));
        fixture.notices.clear();
        fixture.store.applyRemoteSet(pulled, pulled.id);
        QVERIFY(legacyExists(pulled.id));
        QVERIFY(fixture.notices.isEmpty());

        QVERIFY(QDir(accountFile).removeRecursively());
        fixture.store.applyRemoteSet(pulled, pulled.id);
        QVERIFY(!legacyExists(pulled.id));
        QCOMPARE(fixture.store.practiceState(pulled.id).current, u"p2"_s);
        QCOMPARE(fixture.notices.size(), 1);

        // Deleting a set also removes an earlier file of it.
        writeLegacy(held.id, legacy);
        fixture.store.deleteSet(held.id);
        QVERIFY(!legacyExists(held.id));
        QVERIFY(!PracticeVault::read(account).states.contains(uuidText(held.id)));
    }

    void storeGoneLosesNoSave()
    {
        test::ReviewStoreFixture fixture;
        const QString account = fixture.signIn();
        ReviewSet set = test::ReviewStoreFixture::makeSet(u"Big"_s, 400);
        {
            ReviewStore store;
            store.load(account);
            for (int i = 0; i < 20; ++i) {
                set.title = u"Version "_s + QString::number(i);
                store.upsertSet(set);
            }
        }
        // Read directly, without waiting for the writer: the store's end did.
        QFile file(test::ReviewStoreFixture::reviewFile(account));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(written.value(u"sets"_s).toArray().first().toObject().value(u"title"_s).toString(), u"Version 19"_s);
    }

    void translationsGoIntoTheSetAsItIsNow()
    {
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        ReviewSet set = test::ReviewStoreFixture::makeSet(u"Cells"_s, 2);
        fixture.store.upsertSet(set);
        ReviewTranslationBatch batch;
        batch.cards.insert(u"c1"_s, ReviewTranslatedCard{u"F1"_s, u"B1"_s, u"src1"_s});
        batch.cards.insert(u"c2"_s, ReviewTranslatedCard{u"F2"_s, u"B2"_s, u"src2"_s});
        fixture.store.applyTranslations(set.id, u"ja"_s, batch);
        QCOMPARE(fixture.store.findSet(set.id)->translations->value(u"ja"_s).cards.keys(),
                 (QStringList{u"c1"_s, u"c2"_s}));

        // A card removed meanwhile loses its entry at the next write, even one without cards.
        set = *fixture.store.findSet(set.id);
        set.cards.removeLast();
        fixture.store.upsertSet(set);
        fixture.notices.clear();
        fixture.store.applyTranslations(set.id, u"ja"_s, {});
        QCOMPARE(fixture.store.findSet(set.id)->translations->value(u"ja"_s).cards.keys(), QStringList{u"c1"_s});
        QCOMPARE(fixture.notices.size(), 1);
        QCOMPARE(fixture.notices.first().itemIDs, QStringList{ReviewStore::setItemID(set.id)});

        // A deleted set: no write, no notice.
        fixture.store.deleteSet(set.id);
        const QByteArray file = test::ReviewStoreFixture::readFile(test::ReviewStoreFixture::reviewFile(u"U1"_s));
        fixture.notices.clear();
        fixture.store.applyTranslations(set.id, u"ja"_s, batch);
        QVERIFY(fixture.notices.isEmpty());
        QVERIFY(!fixture.store.findSet(set.id));
        QCOMPARE(test::ReviewStoreFixture::readFile(test::ReviewStoreFixture::reviewFile(u"U1"_s)), file);
    }
};

PELKO_TEST(ReviewPracticeTest)
#include "tst_review_practice.moc"
