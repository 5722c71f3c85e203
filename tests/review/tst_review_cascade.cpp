// Recordings deleted for good and the review sets made from them: the plan, its application through the store,
// and the ids that wait for an account whose sets are not at hand.
#include "review_store_fixture.h"
#include "support/owner_file_access.h"
#include "support/test_registry.h"

#include <QFileDevice>
#include <QObject>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_review_cascade_detail {

// Both ids are upper case without braces, the form in which waiting ids are compared below. This
// one sorts before kDeleted ("3" before "6"), and plan() recognises its chapter by the first eight
// characters, so a new value has to keep both in step.
const QString kKept = u"3F2504E0-4F89-11D3-9A0C-0305E82C3301"_s;
const QString kDeleted = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;

// The chapter keys repeat the recording ids exactly as given, so a lower-case id also yields a
// lower-case key that the cascade has to match.
ReviewSet custom(const QStringList &recordings, int cards)
{
    ReviewSet set = test::ReviewStoreFixture::makeSet(u"Custom"_s, cards, u"custom"_s, recordings);
    for (const QString &recording : recordings)
        set.chapters.insert(recording, {u"Chapter of "_s + recording});
    return set;
}

// A lecture set of the deleted recording, stored for the loaded account.
ReviewSet storedLecture(test::ReviewStoreFixture &fixture)
{
    // The id is new on each call. Callers keep the returned copy so they can hand the same set in
    // again later.
    const ReviewSet lecture = test::ReviewStoreFixture::makeSet(u"L"_s, 1, u"lecture"_s, {kDeleted});
    fixture.store.upsertSet(lecture);
    return lecture;
}

} // namespace tst_review_cascade_detail

class ReviewCascadeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A lecture set goes as soon as one of its recordings is deleted, even if another is kept. A
    // custom set goes only when neither recordings nor cards are left: with 1 card it stays with
    // an empty recording list, with 0 cards it is removed.
    void plan_data()
    {
        using namespace tst_review_cascade_detail;
        QTest::addColumn<ReviewSet>("set");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("recordingsLeft"); // of an updated set
        const ReviewSet lecture = test::ReviewStoreFixture::makeSet(u"L"_s, 3, u"lecture"_s, {kKept, kDeleted});
        QTest::newRow("lecture listing it among others") << lecture << true << QStringList();
        QTest::newRow("custom of two, second deleted") << custom({kKept, kDeleted}, 2) << false << QStringList{kKept};
        QTest::newRow("custom with all deleted, cards left") << custom({kDeleted}, 1) << false << QStringList();
        QTest::newRow("custom with nothing left") << custom({kDeleted}, 0) << true << QStringList();
        // The plan is given the upper-case id while the set lists it in lower case, so this row
        // fails if ids are compared as plain text.
        QTest::newRow("stored in lower case") << custom({kDeleted.toLower(), kKept}, 1) << false << QStringList{kKept};
    }
    void plan()
    {
        QFETCH(ReviewSet, set);
        QFETCH(bool, removed);
        QFETCH(QStringList, recordingsLeft);
        // This set lists no deleted recording, so it must appear in neither list of the plan. It
        // has no cards either, which shows that an empty set is not removed unless a deletion
        // touches it.
        const ReviewSet untouched = tst_review_cascade_detail::custom({tst_review_cascade_detail::kKept}, 0);
        const ReviewStore::CascadePlan plan =
            ReviewStore::planCascade({untouched, set}, {tst_review_cascade_detail::kDeleted});
        if (removed) {
            // Comparing the whole plan also proves that a removed set is not listed as an update
            // too.
            QCOMPARE(plan, (ReviewStore::CascadePlan{{set.id}, {}}));
            return;
        }
        QCOMPARE(plan.removals, QList<QUuid>());
        // QCOMPARE leaves the function on a mismatch, so first() below is not reached with an
        // empty list.
        QCOMPARE(plan.updates.size(), 1);
        // The expectation starts from a copy of the set, so any change beyond the recording list
        // and the chapters fails the comparison.
        ReviewSet expected = set;
        expected.recordingIDs = recordingsLeft;
        // The prefix is that of kKept. Chapters of the deleted recording go whether their key is
        // in upper or lower case.
        expected.chapters.removeIf([](const auto &chapter) { return !chapter.key().startsWith(u"3F2504E0"_s); });
        QCOMPARE(plan.updates.first(), expected);
    }

    void appliedThroughTheStoreInPlace()
    {
        using namespace tst_review_cascade_detail;
        test::ReviewStoreFixture fixture;
        const QString account = fixture.loadAccount();
        const ReviewSet lecture = test::ReviewStoreFixture::makeSet(u"L"_s, 1, u"lecture"_s, {kDeleted});
        const ReviewSet mixed = custom({kKept, kDeleted}, 2);
        const ReviewSet front = test::ReviewStoreFixture::makeSet(u"Front"_s);
        for (const ReviewSet &set : {lecture, mixed, front})
            fixture.store.upsertSet(set);
        // Dropping what the three upserts noted leaves just the cascade's own notices to count.
        fixture.notices.clear();

        fixture.store.cascadeRecordingDeletion({QUuid(kDeleted)}, account);
        QCOMPARE(fixture.store.sets().size(), 2);
        // Mixed was stored before Front and is expected behind it. An update that took the set out
        // and stored it anew at the front would put it at index 0.
        QCOMPARE(fixture.store.sets().at(1).id, mixed.id);
        QCOMPARE(fixture.store.sets().at(1).cards, mixed.cards);
        QCOMPARE(fixture.notices.size(), 2);
        // The removal is noted first and names the set and its progress, since both are gone. The
        // update that follows names the set alone, because its progress did not change.
        QCOMPARE(fixture.notices.first().itemIDs,
                 (QStringList{ReviewStore::setItemID(lecture.id), ReviewStore::progressItemID(lecture.id)}));
        QCOMPARE(fixture.notices.last().itemIDs, QStringList{ReviewStore::setItemID(mixed.id)});
        // The account was loaded, so the deletion was applied at once and no id waits for a later
        // load.
        QVERIFY(ReviewStore::pendingCascade(account).isEmpty());
    }

    void deletionsWaitForTheAccountsNextReadableLoad()
    {
        using namespace tst_review_cascade_detail;
        test::ReviewStoreFixture fixture;
        const QString account = fixture.loadAccount();
        const ReviewSet lecture = storedLecture(fixture);
        // From here the store holds another account's sets, so deletions for the first account
        // cannot be applied.
        fixture.store.load(u"other"_s);

        // The calls add up: the second id joins the first, an empty set of ids clears nothing, and
        // a call without an account adds nothing here.
        fixture.store.cascadeRecordingDeletion({QUuid(kDeleted)}, account);
        fixture.store.cascadeRecordingDeletion({QUuid(kKept)}, account);
        fixture.store.cascadeRecordingDeletion({}, account);
        fixture.store.cascadeRecordingDeletion({QUuid(kKept)}, std::nullopt);
        // The list is expected in text order, not in call order: 3F25... stands before 6F96...
        // although it was queued second.
        QCOMPARE(Settings::standard().stringListValue(u"review.pendingCascade."_s + account),
                 (QStringList{kKept, kDeleted}));

        fixture.store.load(account);
        QVERIFY(fixture.store.sets().isEmpty());
        // Once applied, the setting is gone altogether, not left behind as an empty list.
        QCOMPARE(Settings::standard().stringListValue(u"review.pendingCascade."_s + account), std::nullopt);
    }

    void deletionWhileLockedOrFailedWaits()
    {
        using namespace tst_review_cascade_detail;
        test::ReviewStoreFixture fixture;
        const QString account = fixture.loadAccount();
        const ReviewSet lecture = storedLecture(fixture);
        const QString path = test::ReviewStoreFixture::reviewFile(account);

        // Pending writes have to finish first. One that landed after the permissions were taken
        // away could disturb the unreadable file the test needs.
        test::ReviewStoreFixture::settle();
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        {
            const test::OwnerFileAccess asOwner;
            fixture.store.retryLockedLoad(); // not locked yet: nothing happens
            fixture.store.load(std::nullopt);
            fixture.store.load(account);
            QVERIFY(fixture.store.fileLocked());
            // The account is the current one, but its sets could not be read, so the id must wait
            // just as for an account that is not loaded.
            fixture.store.cascadeRecordingDeletion({QUuid(kDeleted)}, account);
            QCOMPARE(ReviewStore::pendingCascade(account), QSet<QString>{kDeleted});
        }
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The retry reads the file, applies the waiting id to the sets it finds and clears it,
        // with no further call from outside.
        fixture.store.retryLockedLoad();
        QVERIFY(fixture.store.sets().isEmpty());
        QVERIFY(ReviewStore::pendingCascade(account).isEmpty());

        // A file that failed to decode holds the deletion until the server's sets came back.
        test::ReviewStoreFixture::writeReviewFile(account, "damaged");
        fixture.store.load(std::nullopt);
        fixture.store.load(account);
        fixture.store.cascadeRecordingDeletion({QUuid(kDeleted)}, account);
        fixture.store.applyRemoteSet(lecture, lecture.id);
        // The lecture stays for now although its recording is on the waiting list: a set that
        // arrives while the load counts as failed is not yet cascaded.
        QCOMPARE(fixture.store.sets().size(), 1);
        // Clearing the failure is what applies the waiting ids, so the set just received goes now.
        fixture.store.clearLoadFailure();
        QVERIFY(!fixture.store.loadFailed());
        QVERIFY(fixture.store.sets().isEmpty());
    }
};

// The .moc include has to follow the class: Q_OBJECT in a .cpp file needs its meta-object code
// included there, and Qt Test finds the slots through it.
PELKO_TEST(ReviewCascadeTest)
#include "tst_review_cascade.moc"
