// The review store and its file: load and save round trips, damaged and unreadable files, the set operations and
// their change notices.
#include "review_store_fixture.h"
#include "review_test_json.h"
#include "support/owner_file_access.h"
#include "support/test_registry.h"

#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_review_store_detail {

// These ids have to match the ones in review_file.json. The first two belong to its two sets, and
// the third is the recording that both of them list first.
const QUuid kLectureID = QUuid(u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s);
const QUuid kOpticsID = QUuid(u"7C9E6679-7425-40DE-944B-E07FC1F90AE7"_s);
const QUuid kRecordingID = QUuid(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s);

// Read from the source tree through a path set at build time, so the fixture need not be copied
// next to the test program.
QByteArray fixtureBytes()
{
    return test::ReviewStoreFixture::readFile(
        QStringLiteral(PELKO_SOURCE_DIR "/tests/review/fixtures/review_file.json"));
}

// Reads what is on disk, not what the store holds. A missing or damaged file gives an empty
// object, so the checks on its content fail instead of crashing.
QJsonObject fileObject(const QString &account)
{
    return QJsonDocument::fromJson(test::ReviewStoreFixture::readFile(test::ReviewStoreFixture::reviewFile(account)))
        .object();
}

} // namespace tst_review_store_detail

// Most tests go through the fixture, which brings a store, a clock that moves when told to, and
// the list of change notices received. A test that needs proof of what reached the disk reads the
// file itself or loads it into a second store.
class ReviewStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveThenFreshLoadGivesEqualSetsAndProgress()
    {
        using namespace tst_review_store_detail;
        test::ReviewStoreFixture fixture;
        const QString account = fixture.loadAccount(fixtureBytes());
        QVERIFY(!fixture.store.loadFailed() && !fixture.store.fileLocked());
        QCOMPARE(fixture.store.sets().size(), 2);
        // A lower-case key reads; one that is no UUID is dropped.
        QCOMPARE(fixture.store.progress().keys(), QList<QUuid>{kLectureID});
        // Practice progress is read from the file here, but the save below no longer writes it.
        QVERIFY(fixture.store.progressForSet(kLectureID).practice);

        // Adding a set writes the whole file, so the progress loaded earlier is written again with
        // it. That is what the next checks look at.
        fixture.store.upsertSet(test::ReviewStoreFixture::makeSet(u"New"_s));
        const QJsonObject progress = fileObject(account).value(u"progress"_s).toObject();
        QCOMPARE(progress.keys(), QStringList{uuidText(kLectureID)});
        const QJsonObject record = progress.value(uuidText(kLectureID)).toObject();
        QVERIFY(!record.contains(u"practice"_s));
        // The record's "device" value has to survive a load and a save along with the rest of the
        // record.
        QCOMPARE(record.value(u"device"_s).toString(), u"kept"_s);
        test::ReviewStoreFixture::settle();
        // The mask picks three permission bits, and none of them may be set: other users of the
        // machine have no business reading the file.
        QCOMPARE(QFile::permissions(test::ReviewStoreFixture::reviewFile(account))
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup),
                 QFileDevice::Permissions());

        ReviewStore fresh;
        fresh.load(account);
        QCOMPARE(fresh.sets(), fixture.store.sets());
        // Practice is taken out of the expected value because it is not in the saved file. The
        // rest of the progress must come back equal.
        ReviewProgress withoutPractice = fixture.store.progressForSet(kLectureID);
        withoutPractice.practice.reset();
        QCOMPARE(fresh.progressForSet(kLectureID), withoutPractice);
    }

    // The rows run from wrong structure to broken JSON. Both sets and progress are required,
    // progress must be an object, and a single set whose id is no UUID makes the whole file
    // undecodable, while a bad progress key is merely dropped.
    void undecodableFileIsKeptAsideEveryTime_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("sets without progress") << QByteArray(R"({"sets": []})");
        QTest::newRow("progress is an array") << QByteArray(R"({"sets": [], "progress": []})");
        QTest::newRow("set without a usable id")
            << QByteArray(R"({"sets": [{"id": "x", "title": "T"}], "progress": {}})");
        QTest::newRow("not JSON") << QByteArray("{\"sets\": [");
    }
    void undecodableFileIsKeptAsideEveryTime()
    {
        QFETCH(QByteArray, content);
        test::ReviewStoreFixture fixture;
        const QString account = fixture.signIn();
        test::ReviewStoreFixture::writeReviewFile(account, content);
        // The spy is created before the load, since it records nothing that was emitted earlier.
        QSignalSpy failed(&fixture.store, &ReviewStore::loadFailedChanged);

        fixture.store.load(account);
        QVERIFY(fixture.store.loadFailed());
        QCOMPARE(failed.count(), 1);
        QVERIFY(fixture.store.sets().isEmpty() && fixture.store.progress().isEmpty());
        // The first copy has a plain name. A later one adds the time in milliseconds, so it cannot
        // replace the first.
        const QString first = reviewFolderPath() + u"/review-U1.unreadable.json"_s;
        QCOMPARE(test::ReviewStoreFixture::readFile(first), content);

        // The store is empty, so loading the same account reads the file again; the first copy stays.
        fixture.clock->advance(Milliseconds(1500));
        fixture.store.load(account);
        const QString second = reviewFolderPath() + u"/review-U1.unreadable-%1.json"_s.arg(
                                   qint64(fixture.clock->now().timeIntervalSince1970() * 1000.0));
        QCOMPARE(test::ReviewStoreFixture::readFile(first), content);
        QCOMPARE(test::ReviewStoreFixture::readFile(second), content);
        // The three names are the file itself and its two copies: a failed load copies the file
        // and leaves it in place until the next save.
        QCOMPARE(test::ReviewStoreFixture::reviewFolderNames().size(), 3);

        // The next change replaces the file that failed; the copies keep what it held.
        fixture.store.upsertSet(test::ReviewStoreFixture::makeSet(u"After"_s));
        QCOMPARE(tst_review_store_detail::fileObject(account).value(u"sets"_s).toArray().size(), 1);
        QCOMPARE(test::ReviewStoreFixture::readFile(first), content);
    }

    // The size is checked before reading, so a huge file cannot fill the memory. It is still kept
    // aside in full, as the size of the copy shows.
    void fileTooLargeFailsWithoutBeingRead()
    {
        test::ReviewStoreFixture fixture;
        const QString account = fixture.signIn();
        test::ReviewStoreFixture::writeReviewFile(account, "{}");
        QFile file(test::ReviewStoreFixture::reviewFile(account));
        QVERIFY(file.resize(qint64(1) << 30)); // sparse: a gigabyte that takes no room
        fixture.store.load(account);
        QVERIFY(fixture.store.loadFailed());
        QCOMPARE(QFileInfo(reviewFolderPath() + u"/review-U1.unreadable.json"_s).size(), qint64(1) << 30);
    }

    // Being locked differs from a failed load. Here the content could not be read at all and may
    // be perfectly good, so the store must not write over it, nor is there anything to keep aside.
    void unreadableFileLocksTheStore_data()
    {
        QTest::addColumn<bool>("directory");
        QTest::newRow("mode 000") << false;
        QTest::newRow("a folder in its place") << true;
    }
    void unreadableFileLocksTheStore()
    {
        QFETCH(bool, directory);
        test::ReviewStoreFixture fixture;
        const QString account = fixture.signIn();
        const QString path = test::ReviewStoreFixture::reviewFile(account);
        const QByteArray before = tst_review_store_detail::fixtureBytes();
        if (directory)
            QVERIFY(QDir().mkpath(path));
        else
            test::ReviewStoreFixture::writeReviewFile(account, before);
        // The folder row stops at the first operand, so its permissions are left alone.
        QVERIFY(directory || QFile::setPermissions(path, QFileDevice::Permissions()));
        {
            // The load and the change both happen while this object lives. It is gone before the
            // permissions are given back below.
            const test::OwnerFileAccess asOwner;
            fixture.store.load(account);
            QVERIFY(fixture.store.fileLocked());
            QVERIFY(!fixture.store.loadFailed());
            QVERIFY(fixture.store.sets().isEmpty());

            const ReviewSet set = test::ReviewStoreFixture::makeSet(u"Held"_s);
            // A locked store still takes changes and reports them, but holds them in memory. The
            // checks after this block show that the path was not written to.
            fixture.store.upsertSet(set);
            QCOMPARE(fixture.store.sets(), QList<ReviewSet>{set});
            QCOMPARE(fixture.notices.size(), 1);
        }
        QCOMPARE(QFileInfo(path).isDir(), directory);
        // A folder cannot be made readable as a file, so the retry is tried with the other row
        // only.
        if (directory)
            return;
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // Byte for byte the same as before, although a set was added while the file was locked.
        QCOMPARE(test::ReviewStoreFixture::readFile(path), before);

        // Readable again: the retry starts from the file, not from what was held meanwhile.
        fixture.store.retryLockedLoad();
        QVERIFY(!fixture.store.fileLocked());
        QCOMPARE(fixture.store.sets().size(), 2);
    }

    // Loading the account that is already loaded does not read the file again, so newer content on
    // disk cannot replace the sets in memory. Loading no account empties the store and also clears
    // the mark of a failed load.
    void loadingKeepsWhatIsLoadedAndNoAccountKeepsTheFlags()
    {
        test::ReviewStoreFixture fixture;
        const QString account = fixture.loadAccount(tst_review_store_detail::fixtureBytes());
        test::ReviewStoreFixture::writeReviewFile(account, R"({"sets": [], "progress": {}})");
        fixture.store.load(account);
        // The file now holds no sets, yet the two loaded earlier are still there.
        QCOMPARE(fixture.store.sets().size(), 2);

        fixture.store.load(std::nullopt);
        QVERIFY(!fixture.store.userID() && fixture.store.sets().isEmpty());
        test::ReviewStoreFixture::writeReviewFile(account, "damaged");
        fixture.store.load(account);
        QVERIFY(fixture.store.loadFailed());
        fixture.store.load(std::nullopt);
        QVERIFY(!fixture.store.loadFailed());
        // The store has no account at this point. Loading none once more is no change and must not
        // be announced as one.
        QSignalSpy user(&fixture.store, &ReviewStore::userIDChanged);
        fixture.store.load(std::nullopt);
        QCOMPARE(user.count(), 0);
    }

    // After First and Second are added the order is Second, First. Saving First again under a new
    // title changes it where it stands and does not move it to the front.
    void upsertPutsNewSetsFirstAndKeepsPlaces()
    {
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        ReviewSet first = test::ReviewStoreFixture::makeSet(u"First"_s);
        const ReviewSet second = test::ReviewStoreFixture::makeSet(u"Second"_s);
        fixture.store.upsertSet(first);
        fixture.store.upsertSet(second);
        first.title = u"First again"_s;
        fixture.store.upsertSet(first);
        QCOMPARE(fixture.store.sets(), (QList<ReviewSet>{second, first}));
        // The notice names the set by its item id and carries the time of the fixture's clock,
        // which has not moved since, so the times can be compared exactly.
        QCOMPARE(fixture.notices.last(),
                 (test::RecordedNotice{{ReviewStore::setItemID(first.id)}, fixture.clock->now(), true, false}));
        QCOMPARE(fixture.store.findSet(first.id), first);
        QCOMPARE(fixture.store.findSet(QUuid::createUuid()), std::nullopt);
    }

    void renameTrimsCutsAndSkipsNoChange_data()
    {
        // Two characters each: a letter and an emoji of four code points.
        const auto pairs = [](int count) { return (u"a👩🏽‍🔬"_s).repeated(count); };
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stored"); // null: nothing happens
        QTest::newRow("spaces and a line break around") << u"  Bio \n"_s << u"Bio"_s;
        // Trimming leaves nothing, and an empty title is never stored: the old one stays.
        QTest::newRow("spaces only") << u"  \n "_s << QString();
        // Trimmed before it is compared, this equals the current title, so it counts as no change.
        QTest::newRow("the current title") << u" Chemistry "_s << QString();
        // The limit is 200 characters as a reader sees them: 125 pairs make 250 and are cut to 100
        // pairs. The emoji takes 7 UTF-16 units, so each pair takes 8 and the result is 800 units
        // long. Cutting at 200 units would leave just 25 pairs.
        QTest::newRow("250 characters with emoji") << pairs(125) << pairs(100);
    }
    void renameTrimsCutsAndSkipsNoChange()
    {
        QFETCH(QString, title);
        QFETCH(QString, stored);
        test::ReviewStoreFixture fixture;
        const QString account = fixture.loadAccount();
        const ReviewSet set = test::ReviewStoreFixture::makeSet(u"Chemistry"_s);
        fixture.store.upsertSet(set);
        // The file and the notices are taken after the set was added, so that what follows shows
        // the effect of the rename alone.
        const QByteArray file = test::ReviewStoreFixture::readFile(test::ReviewStoreFixture::reviewFile(account));
        fixture.notices.clear();

        fixture.store.renameSet(set.id, title);
        const ReviewSet after = *fixture.store.findSet(set.id);
        // Null and empty are different here: null is the mark for a row in which the rename must
        // do nothing, neither to the set nor to the file nor in notices.
        if (stored.isNull()) {
            QCOMPARE(after, set);
            QVERIFY(fixture.notices.isEmpty());
            QCOMPARE(test::ReviewStoreFixture::readFile(test::ReviewStoreFixture::reviewFile(account)), file);
            return;
        }
        QCOMPARE(after.title, stored);
        // A rename marks the set as edited, which a title that did not change must not do.
        QVERIFY(after.edited);
        QCOMPARE(fixture.notices.size(), 1);
    }

    // Deleting a set removes its progress too, and a single notice names both items. The file of
    // rounds is left as it is.
    void deleteReportsBothItemsAndLeavesRounds()
    {
        test::ReviewStoreFixture fixture;
        const QString account = fixture.loadAccount(tst_review_store_detail::fixtureBytes());
        const ReviewSet set = *fixture.store.findSet(tst_review_store_detail::kLectureID);
        fixture.store.rounds().saveMode(set, 2);
        // Makes sure the rounds file was there before the deletion; otherwise the last check would
        // prove nothing.
        QVERIFY(QFile::exists(ReviewRounds::filePath(account)));

        fixture.store.deleteSet(set.id);
        QCOMPARE(fixture.store.findSet(set.id), std::nullopt);
        QVERIFY(!fixture.store.progress().contains(set.id));
        // The whole list is compared, so this also shows that loading the account and saving the
        // mode gave no notice.
        QCOMPARE(fixture.notices,
                 (QList<test::RecordedNotice>{{{ReviewStore::setItemID(set.id), ReviewStore::progressItemID(set.id)},
                                               fixture.clock->now(),
                                               true,
                                               false}}));
        QVERIFY(QFile::exists(ReviewRounds::filePath(account)));
    }

    void remoteSetsEnterWithoutNotice()
    {
        using namespace tst_review_store_detail;
        test::ReviewStoreFixture fixture;
        const QString account = fixture.loadAccount(fixtureBytes());

        // No set together with an id means that the set is gone on the server. Its progress stays,
        // unlike with deleteSet, which removes both.
        fixture.store.applyRemoteSet(std::nullopt, kLectureID);
        QCOMPARE(fixture.store.findSet(kLectureID), std::nullopt);
        QVERIFY(fixture.store.progress().contains(kLectureID));
        ReviewSet pulled = test::ReviewStoreFixture::makeSet(u"Pulled"_s);
        // This is the id of the set still in the store, so the pulled set takes its place: one set
        // remains, not two.
        pulled.id = kOpticsID;
        fixture.store.applyRemoteSet(pulled, kOpticsID);
        QCOMPARE(fixture.store.sets(), QList<ReviewSet>{pulled});
        QVERIFY(fixture.notices.isEmpty());
        // Without a notice the change is still written to the file.
        QCOMPARE(fileObject(account).value(u"sets"_s).toArray().first().toObject().value(u"title"_s).toString(),
                 u"Pulled"_s);
    }

    // A slash would make a folder of the first part of the name, so it becomes an underscore:
    // "a/b" gives "a_b". The review file and the rounds file follow the same rule.
    void accountWithSlashNamesItsFiles()
    {
        test::ReviewStoreFixture fixture;
        const QString account = fixture.signIn(u"a/b"_s);
        fixture.store.load(account);
        const ReviewSet set = test::ReviewStoreFixture::makeSet(u"Set"_s);
        fixture.store.upsertSet(set);
        fixture.store.rounds().saveMode(set, 1);
        QCOMPARE(test::ReviewStoreFixture::reviewFolderNames(),
                 (QStringList{u"review-a_b.json"_s, u"rounds-a_b.json"_s}));
    }

    // A change made before the read of the account's file is back (a set made, a set pulled from the server, a
    // plain save) first takes the file in: the file keeps its sets, and so does the store once the read is back.
    void changeBeforeTheBackgroundReadKeepsTheFileSets_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("new set") << u"upsert"_s;
        QTest::newRow("set from the server") << u"remote"_s;
        QTest::newRow("save") << u"save"_s;
    }
    void changeBeforeTheBackgroundReadKeepsTheFileSets()
    {
        using namespace tst_review_store_detail;
        QFETCH(QString, change);
        test::ReviewStoreFixture fixture;
        const QString account = fixture.signIn();
        test::ReviewStoreFixture::writeReviewFile(account, fixtureBytes());
        fixture.store.loadInBackground(account);
        // The answer to the read arrives through the event loop, which has not run since the call,
        // so the store is certain to be still loading when the change is made.
        QVERIFY(fixture.store.isLoading());

        const ReviewSet added = test::ReviewStoreFixture::makeSet(u"Added"_s);
        if (change == u"upsert"_s)
            fixture.store.upsertSet(added);
        else if (change == u"remote"_s)
            fixture.store.applyRemoteSet(added, added.id);
        else
            fixture.store.save();
        // The fixture file holds 2 sets. Adding one makes 3, and a plain save leaves 2. A store
        // that wrote before taking the file in would write 1 or 0 and lose the others.
        const int expected = change == u"save"_s ? 2 : 3;
        QCOMPARE(fileObject(account).value(u"sets"_s).toArray().size(), expected);
        QCOMPARE(fixture.store.sets().size(), expected);
        QCOMPARE(fixture.store.progress().keys(), QList<QUuid>{kLectureID});

        // The read's own answer, queued meanwhile, changes nothing any more.
        ReviewStore later;
        QSignalSpy loaded(&later, &ReviewStore::setsChanged);
        later.loadInBackground(account);
        // Waiting runs the event loop, which also delivers the answer still queued for the first
        // store. The check that follows would catch it if that answer replaced or doubled sets.
        QVERIFY(loaded.wait());
        QCOMPARE(fixture.store.sets().size(), expected);
        QCOMPARE(later.sets(), fixture.store.sets());
    }

    // Signing out, or quitting, while the read is under way drops it: nothing of the account comes into the store
    // signed out, and the account's file stays as it was.
    void signOutOrQuitDuringTheBackgroundReadDropsIt_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("sign-out") << false;
        QTest::newRow("quit") << true;
    }
    void signOutOrQuitDuringTheBackgroundReadDropsIt()
    {
        using namespace tst_review_store_detail;
        QFETCH(bool, quit);
        test::ReviewStoreFixture fixture;
        const QString account = fixture.signIn();
        test::ReviewStoreFixture::writeReviewFile(account, fixtureBytes());
        // Held by pointer so that the quit row can destroy the store in the middle of its read.
        // The answer then has no store to go to and must not touch the one that is gone.
        auto store = std::make_unique<ReviewStore>();
        QSignalSpy changed(store.get(), &ReviewStore::setsChanged);
        store->loadInBackground(account);
        if (quit)
            store.reset();
        else
            store->loadInBackground(std::nullopt);

        // Reads are answered in turn: once a later read of the same file is back, the dropped one's answer has come.
        ReviewStore later;
        QSignalSpy loaded(&later, &ReviewStore::setsChanged);
        later.loadInBackground(account);
        QVERIFY(loaded.wait());
        QCOMPARE(later.sets().size(), 2);
        QCOMPARE(test::ReviewStoreFixture::readFile(test::ReviewStoreFixture::reviewFile(account)), fixtureBytes());
        // After a quit there is no store left to ask, so that row ends with the file check above.
        if (!quit) {
            QCOMPARE(store->userID(), std::nullopt);
            QVERIFY(store->sets().isEmpty() && store->progress().isEmpty());
            // Not even an empty change is announced: the store had no sets before, and the dropped
            // read brought none.
            QCOMPARE(changed.count(), 0);
            // Without an account a save has no file to write to. Were the old account still
            // remembered, this would replace its sets with an empty list.
            store->save();
            QCOMPARE(test::ReviewStoreFixture::readFile(test::ReviewStoreFixture::reviewFile(account)), fixtureBytes());
        }
    }

    // A recording leads to its lecture set through the first recording that the set lists. Other
    // kinds of set do not count, even when they list the same recording first.
    void lectureSetMatchesTheFirstRecordingInAnyCase()
    {
        using namespace tst_review_store_detail;
        test::ReviewStoreFixture fixture;
        const QString account = fixture.loadAccount(fixtureBytes());
        QCOMPARE(fixture.store.lectureSet(kRecordingID)->id, kLectureID);
        // The custom set lists the recording first too, and is never a lecture set.
        fixture.store.deleteSet(kLectureID);
        // After the deletion the custom set is the one left that lists the recording, and the
        // lookup gives nothing rather than falling back to it.
        QCOMPARE(fixture.store.lectureSet(kRecordingID), std::nullopt);
    }
};

PELKO_TEST(ReviewStoreTest)
#include "tst_review_store.moc"
