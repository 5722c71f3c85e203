// Forgetting recordings in the audio backup over the fake database: the queue, its cycles and their failures.
#include "audio_cloud_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

// Runs the forget queue of AudioCloudSync against the fake database. forget() clears the local
// cache and queues an entry at once; a later cycle, also started directly here through
// runForgets(), gathers the recording's record names from the ledger and the manifest and deletes
// them in one call. An entry leaves the queue when its deletion has succeeded or its recording is
// found in the library again, and stays after a failure. The ledger lives in the settings, so the
// tests fill it first and then compare the queue, the name lists and the fake's calls.
class AudioCloudForgettingTest : public QObject
{
    Q_OBJECT

    // Gives the recording the records of two uploaded parts under the fixture's account.
    static QStringList storeParts(CloudAudioFixture &f, const QUuid &id)
    {
        // One name goes only into the started list and the other only into the uploaded list, so a
        // deletion that read just one of them would leave a record behind.
        QStringList names;
        for (const QString &file : {u"T_1.caf"_s, u"T_2.caf"_s}) {
            const QString name = AudioCloudSync::partRecordName(id, file);
            f.db->putAudioPart(name, "audio");
            names.append(name);
        }
        f.sync->ledger().markStarted(names[0], u"_user-one"_s);
        f.sync->ledger().markUploaded(names[1], u"_user-one"_s);
        return names;
    }

    static QSet<QUuid> queuedIDs(CloudAudioFixture &f)
    {
        // Reduces the queue to recording ids, so entries for one recording under several accounts
        // count once here.
        QSet<QUuid> ids;
        for (const AudioCloudLedger::Forget &entry : f.sync->ledger().forgets())
            ids.insert(entry.id);
        return ids;
    }

private Q_SLOTS:
    void forgetDeletesEverythingInOneCall()
    {
        CloudAudioFixture f;
        const QUuid id = QUuid::createUuid();
        const QUuid other = QUuid::createUuid();
        QStringList names = storeParts(f, id);
        // Another recording's name in the same list must survive; it is checked at the end.
        f.sync->ledger().markUploaded(AudioCloudSync::partRecordName(other, u"T_1.caf"_s), u"_user-one"_s);
        // A started name whose record never arrived counts as deleted too.
        const QString neverStored = AudioCloudSync::partRecordName(id, u"T_3.caf"_s);
        f.sync->ledger().markStarted(neverStored, u"_user-one"_s);
        QVERIFY(QDir().mkpath(f.sync->cacheFolder(id)));

        // The cache folder and the queue change inside the call, before the event loop has run any
        // cycle. Only the cloud side waits for settle().
        f.sync->forget(id);
        QVERIFY(!QFileInfo::exists(f.sync->cacheFolder(id)));
        QVERIFY(f.sync->forgotten().contains(id));
        QCOMPARE(queuedIDs(f), QSet<QUuid>{id});
        QVERIFY(f.settle());

        QCOMPARE(f.db->count(u"modify"_s), 1);
        // Four names are expected: the two stored parts, the one that never arrived and the
        // manifest, which was never stored either. Deleting a record that does not exist is
        // success, or this entry would stay queued for good.
        names << neverStored << AudioCloudSync::manifestRecordName(id);
        // Both lists are sorted because the order of the names in the call is not part of the
        // contract.
        names.sort();
        QStringList deleted = f.db->calls.last().deleted;
        deleted.sort();
        QCOMPARE(deleted, names);
        QVERIFY(f.db->records.isEmpty());
        // Emptied lists are removed from the settings rather than stored empty.
        QVERIFY(!f.settings.contains(u"audioCloud.forget"_s));
        QVERIFY(!f.settings.contains(u"audioCloud.started._user-one"_s));
        QCOMPARE(f.settings.stringListValue(u"audioCloud.uploaded._user-one"_s),
                 std::optional(QStringList{AudioCloudSync::partRecordName(other, u"T_1.caf"_s)}));
    }

    void manifestPartsAreDeletedToo()
    {
        CloudAudioFixture f;
        const QUuid id = QUuid::createUuid();
        // The ledger here knows nothing of B_9.caf, as with a part uploaded by another machine.
        // Its name can only come from the manifest, which therefore has to be read before it is
        // deleted.
        f.db->putManifest(AudioCloudSync::manifestRecordName(id), uR"([{"fileName":"B_9.caf","startOffset":0,"duration":1}])"_s);
        f.db->putAudioPart(AudioCloudSync::partRecordName(id, u"B_9.caf"_s), "x");
        f.sync->forget(id);
        QVERIFY(f.settle());
        QVERIFY(f.db->records.isEmpty());
        QVERIFY(f.sync->ledger().forgets().isEmpty());
    }

    void entriesFollowTheirAccount()
    {
        CloudAudioFixture f;
        const QUuid early = QUuid::createUuid();
        const QUuid elsewhere = QUuid::createUuid();
        // An entry without an account was queued before any was known and runs under the current
        // one. An entry for _user-two has to wait for that account, since its records can't be
        // reached from _user-one.
        f.sync->ledger().setForgets({{early, std::nullopt}, {elsewhere, u"_user-two"_s}});
        auto cycle = f.sync->runForgets({early, elsewhere});
        QCoro::waitFor(cycle);
        QCOMPARE(f.sync->ledger().forgets(), (QSet<AudioCloudLedger::Forget>{{elsewhere, u"_user-two"_s}}));
        QCOMPARE(f.db->count(u"modify"_s), 1);
        QVERIFY(!f.db->calls.last().deleted.join(u',').contains(uuidText(elsewhere)));

        // Forgetting one recording twice under one account leaves one entry.
        f.db->held = true;
        f.sync->forget(early);
        f.sync->forget(early);
        // One entry is the old one for _user-two, the other is the single new one for the
        // recording forgotten twice.
        QCOMPARE(f.sync->ledger().forgets().size(), 2);
        f.db->release();
        QVERIFY(f.settle());
    }

    void failuresOfOneEntry_data()
    {
        QTest::addColumn<CloudAudioError>("failure");
        QTest::addColumn<bool>("secondDeleted");
        // The flag says whether the cycle goes on after the failure. Errors tied to one entry let
        // the next one be tried; a transport error would hit every entry, so it ends the cycle.
        QTest::newRow("skip") << CloudAudioError::cloud(CloudAudioError::permissionFailure) << true;
        QTest::newRow("conflict") << CloudAudioError::cloud(CloudAudioError::serverRecordChanged) << true;
        QTest::newRow("stop") << CloudAudioError::transport() << false;
    }

    void failuresOfOneEntry()
    {
        QFETCH(CloudAudioError, failure);
        QFETCH(bool, secondDeleted);
        CloudAudioFixture f;
        const QUuid first = QUuid::createUuid();
        const QUuid second = QUuid::createUuid();
        f.sync->ledger().setForgets({{first, u"_user-one"_s}, {second, u"_user-one"_s}});
        // Whichever entry the cycle takes first fails with the scripted error.
        f.db->modifyFailures = {failure};
        auto cycle = f.sync->runForgets({first, second});
        QCoro::waitFor(cycle);
        // The failed entry stays queued in each case. After skip or conflict 1 entry is left after
        // 2 calls; after stop both are left after 1 call.
        QCOMPARE(f.sync->ledger().forgets().size(), secondDeleted ? 1 : 2);
        QCOMPARE(f.db->count(u"modify"_s), secondDeleted ? 2 : 1);
        QVERIFY(!f.sync->isForgetting());
    }

    void perRecordResults()
    {
        CloudAudioFixture f;
        const QUuid id = QUuid::createUuid();
        const QStringList names = storeParts(f, id);
        f.sync->ledger().setForgets({{id, u"_user-one"_s}});
        // The error is set on one record while the call itself goes through, so the cycle has to
        // look at each record's result. One failed record is enough to keep the whole entry.
        f.db->deleteErrors.insert(names[0], CloudAudioError::cloud(CloudAudioError::quotaExceeded));
        auto quota = f.sync->runForgets({id});
        QCoro::waitFor(quota);
        QCOMPARE(f.sync->ledger().forgets().size(), 1);
        QCOMPARE(f.sync->quotaRetryAt(), f.clock->now().addingTimeInterval(3600));

        // The clock has not moved, so the quota hold is still on, yet this run reaches the
        // database and gets the new error. The hold stops uploads, not deletions.
        f.db->deleteErrors.insert(names[0], CloudAudioError::cloud(CloudAudioError::notAuthenticated));
        auto account = f.sync->runForgets({id});
        QCoro::waitFor(account);
        // An authentication error makes the sync drop the account and wait 600 s before it asks
        // again.
        QVERIFY(!f.sync->account());
        QCOMPARE(f.sync->accountRetryAt(), f.clock->now().addingTimeInterval(600));
        QCOMPARE(f.sync->ledger().forgets().size(), 1);
    }

    void oneCycleAtATime()
    {
        CloudAudioFixture f;
        const QUuid id = QUuid::createUuid();
        f.sync->ledger().setForgets({{id, std::nullopt}});
        // Keeps the first cycle suspended in its first database call, so the second one is started
        // while it is still running.
        f.db->held = true;
        auto running = f.sync->runForgets({id});
        QVERIFY(f.sync->isForgetting());
        const qsizetype callsBefore = f.db->calls.size();
        auto second = f.sync->runForgets({id});
        // The second call finishes at once without touching the database; two cycles at work would
        // delete the same entries twice.
        QVERIFY(second.isReady());
        QCOMPARE(f.db->calls.size(), callsBefore);
        f.db->release();
        QCoro::waitFor(running);
        QVERIFY(!f.sync->isForgetting());
        QVERIFY(f.sync->ledger().forgets().isEmpty());
    }

    void resumeDropsRecordingsThatCameBack()
    {
        // Built with the backup switched off, which must not keep old deletions from being resumed
        // or dropped.
        CloudAudioFixture f(false);
        MeetingProject *back = f.addRecording({});
        MeetingProject *inBin = f.addRecording({});
        inBin->setDeletedAt(f.clock->now());
        const QUuid gone = QUuid::createUuid();
        const QStringList backNames = storeParts(f, back->id());
        for (const QUuid &id : {back->id(), inBin->id(), gone})
            f.sync->forget(id);
        QCOMPARE(f.sync->forgotten().size(), 3);
        // The switch is off: the kick still resumes the queue, before the cycles of the forgets have run.
        f.kick();
        // A recording in the bin is still in the library, so its entry is dropped as well. Only
        // the id the library doesn't know stays queued.
        QCOMPARE(queuedIDs(f), QSet<QUuid>{gone});
        QCOMPARE(f.sync->forgotten(), QSet<QUuid>{gone});
        QVERIFY(f.settle());
        QVERIFY(f.sync->ledger().forgets().isEmpty());
        // The cycles already scheduled by forget() still run in settle(); they must find the
        // dropped entries gone and leave these records alone.
        for (const QString &name : backNames)
            QVERIFY(f.db->records.contains(name));
    }
};

// Makes the class known to the test registry; the .moc include after it supplies the meta-object
// through which Qt Test finds the private slots.
PELKO_TEST(AudioCloudForgettingTest)
#include "tst_audio_cloud_forgetting.moc"
