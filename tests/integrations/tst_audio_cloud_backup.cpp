// The audio backup's upload side over the fake database: account handling, what is collected, the cycle's checks
// and one part's upload with its manifest.
#include "audio_cloud_fixture.h"
#include "support/media_fixtures.h"
#include "support/test_registry.h"

#include <QDirIterator>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

// Drives AudioCloudSync through a fixture whose database, compressor, clock, settings and
// recording flag are scripted, so nothing waits in real time. A typical test adds recordings,
// calls kick(), which marks a cycle as running before any database call, and lets settle() run it
// to the end: each part is compressed into the temp folder, saved as a record and listed in the
// recording's manifest. Results are read from the fake's records and calls, the compressor's
// sources and targets, and name lists kept in the settings per account. Changes in mid-cycle come
// from the onCall and onCompress hooks or from holding the database.
class AudioCloudBackupTest : public QObject
{
    Q_OBJECT

    static QStringList leftoverCompressedCopies()
    {
        // Looks at the whole temp folder by name pattern, so a copy left behind by one test would
        // also fail the later ones that check for an empty list.
        return QDir(FileStore::tempFolder()).entryList({u"pelko-audio-*.m4a"_s}, QDir::Files);
    }

private Q_SLOTS:
    void accountFailureWaitsTenMinutes()
    {
        CloudAudioFixture f;
        f.db->status = CloudAudioDatabase::AccountStatus::noAccount;
        auto first = f.sync->currentAccount();
        QVERIFY(!QCoro::waitFor(first));
        QCOMPARE(f.db->count(u"status"_s), 1);
        f.db->status = CloudAudioDatabase::AccountStatus::available;
        // 599 s is still inside the 600 s wait, so the second call answers empty without asking
        // the database, even though the account is available by now. Two more seconds make 601 and
        // the third call asks again.
        f.clock->advance(std::chrono::seconds(599));
        auto second = f.sync->currentAccount();
        QVERIFY(!QCoro::waitFor(second));
        QCOMPARE(f.db->calls.size(), 1);
        f.clock->advance(std::chrono::seconds(2));
        auto third = f.sync->currentAccount();
        QCOMPARE(QCoro::waitFor(third), std::optional(u"_user-one"_s));
        // The resolved name is also written to the settings, where the forget queue reads it to
        // tag its entries.
        QCOMPARE(f.settings.stringValue(u"audioCloud.account"_s), std::optional(u"_user-one"_s));
    }

    void newAccountDropsTheRestoreCache()
    {
        CloudAudioFixture f;
        const QString kept = AudioCloudSync::cacheRoot() + u"/X/a.m4a"_s;
        QVERIFY(QDir().mkpath(QFileInfo(kept).path()));
        QFile(kept).open(QIODevice::WriteOnly);
        // The first account ever seen leaves the cache alone.
        auto first = f.sync->currentAccount();
        QVERIFY(QCoro::waitFor(first));
        QVERIFY(QFileInfo::exists(kept));

        // The change empties the remembered account at once. Once currentAccount() has resolved to
        // a different name, the whole cache root is gone, not just one recording's folder.
        f.db->changeAccount(u"_user-two"_s);
        QVERIFY(!f.sync->account());
        auto second = f.sync->currentAccount();
        QCOMPARE(QCoro::waitFor(second), std::optional(u"_user-two"_s));
        QVERIFY(!QFileInfo::exists(AudioCloudSync::cacheRoot()));
        // Resolving the same account once more must not count as a change, so the folder made
        // again here has to outlive the third call.
        QVERIFY(QDir().mkpath(QFileInfo(kept).path()));
        auto third = f.sync->currentAccount();
        QVERIFY(QCoro::waitFor(third));
        QVERIFY(QFileInfo::exists(QFileInfo(kept).path()));
    }

    void deviceTag()
    {
        CloudAudioFixture f;
        f.settings.setString(u"audioCloud.device"_s, QString());
        const QString tag = f.sync->deviceTag();
        // The tag is eight uppercase hex digits and is stored when it is made, so later calls
        // return the same one. It prefixes part names: two machines that both hold a part-1.caf
        // get different record names and don't overwrite each other.
        QVERIFY2(QRegularExpression(u"^[0-9A-F]{8}$"_s).match(tag).hasMatch(), qPrintable(tag));
        QCOMPARE(f.sync->deviceTag(), tag);
        QCOMPARE(f.settings.stringValue(u"audioCloud.device"_s), std::optional(tag));
    }

    void localParts()
    {
        CloudAudioFixture f;
        const QString tag = f.tag();
        // Parts missing here: the imported source is not used in their place.
        MeetingProject *missing = f.addRecording({u"part-1.caf"_s}, false);
        missing->setSourceKindRaw(u"audio"_s);
        // The stored file exists on disk, so an empty result can only mean that a recording is
        // never backed up from its imported source.
        missing->setStoredFileName(u"stored.m4a"_s);
        QFile(FileStore::storedFilePath(u"stored.m4a"_s)).open(QIODevice::WriteOnly);
        QVERIFY(f.sync->localParts(*missing).isEmpty());

        auto video = std::make_unique<MeetingProject>(u"Video"_s, SourceKind(SourceKind::video));
        video->setStoredFileName(u"clip.mp4"_s);
        // The project says 42.5 s while the file written below lasts 1 s. The expected part
        // carries 42.5, so the length comes from the project and not from reading the file.
        video->setDurationSeconds(42.5);
        QVERIFY(writeVideo(FileStore::storedFilePath(u"clip.mp4"_s), 1.0));
        const QList<AudioCloudFile> fromVideo = f.sync->localParts(*video);
        QCOMPARE(fromVideo.size(), 1);
        QCOMPARE(fromVideo.first().part, (AudioCloudPart{tag + u"_clip.mp4"_s, 0, 42.5}));

        // A stored file alone is not enough: the source kind decides, and a PDF yields no audio
        // part.
        auto pdf = std::make_unique<MeetingProject>(u"Slides"_s, SourceKind(SourceKind::pdf));
        pdf->setStoredFileName(u"slides.pdf"_s);
        QFile(FileStore::storedFilePath(u"slides.pdf"_s)).open(QIODevice::WriteOnly);
        QVERIFY(f.sync->localParts(*pdf).isEmpty());

        // A name from synced metadata that leads out of the recording's folder is never joined to it.
        MeetingProject *recorded = f.addRecording({u"part-1.caf"_s, u"../x.caf"_s, u"part-2.caf"_s});
        // The file outside the folder really exists, so the entry is dropped because of its name
        // and not because the file is missing.
        QVERIFY(writeSilentCaf(FileStore::recordingFolder(recorded->id()) + u"/../x.caf"_s, 0.1));
        const QList<AudioCloudFile> parts = f.sync->localParts(*recorded);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].part.fileName, tag + u"_part-1.caf"_s);
        // The second part keeps its own start of 2 although the entry before it was dropped;
        // offsets are not closed up.
        QCOMPARE(parts[1].part, (AudioCloudPart{tag + u"_part-2.caf"_s, 2, 1}));
        QCOMPARE(parts[1].path, FileStore::recordingFolder(recorded->id()) + u"/part-2.caf"_s);
    }

    void uploadStoresPartAndManifest()
    {
        CloudAudioFixture f;
        MeetingProject *project = f.addRecording({u"part-1.caf"_s, u"part-2.caf"_s});
        // The fileName in a part record's name already includes the device tag, for example
        // T_part-1.caf for the tag T.
        const QString first = AudioCloudSync::partRecordName(project->id(), f.tag() + u"_part-1.caf"_s);
        QString startedAtSave;
        // Takes a snapshot of the started list at the moment the part's own save reaches the
        // database. The name must be in it by then: forgetting deletes records by these names, so
        // an upload cut off after the save can still be cleaned up.
        f.db->onCall = [&](const FakeCloudAudioDatabase::Call &call) {
            if (call.kind == u"modify" && call.saved == QStringList{first})
                startedAtSave = f.settings.stringListValue(u"audioCloud.started._user-one"_s).value_or(QStringList()).join(u',');
        };
        f.kick();
        // The cycle counts as running as soon as kick() returns, yet its first database call waits
        // for the event loop. Callers can rely on kick() not re-entering them.
        QVERIFY(f.sync->isUploading());
        QVERIFY(f.db->calls.isEmpty()); // nothing from inside the kick
        QVERIFY(f.settle());
        QCOMPARE(first, u"p-"_s + uuidText(project->id()) + u'-' + f.tag() + u"_part-1.caf"_s);
        QVERIFY(startedAtSave.contains(first));
        QVERIFY(f.db->records.contains(first));
        QVERIFY(QFileInfo::exists(f.db->records[first].assets[u"audio"_s]));
        const CloudAudioRecord manifest = f.db->records.value(AudioCloudSync::manifestRecordName(project->id()));
        QCOMPARE(manifest.fields[u"recordingID"_s].toString(), uuidText(project->id()));
        // Each part adds itself to the manifest, so two uploads end as one manifest with two
        // entries.
        QCOMPARE(AudioCloudSync::manifestParts(manifest).size(), 2);
        QCOMPARE(f.settings.stringListValue(u"audioCloud.uploaded._user-one"_s)->size(), 2);
        QVERIFY(leftoverCompressedCopies().isEmpty());
        for (const QString &target : std::as_const(f.compressor->targets))
            QCOMPARE(QFileInfo(target).path(), QFileInfo(FileStore::tempFolder()).filePath());

        // Done names are skipped by the next cycle.
        f.compressor->targets.clear();
        f.kick();
        QVERIFY(f.settle());
        QVERIFY(f.compressor->targets.isEmpty());
    }

    void manifestConflicts()
    {
        CloudAudioFixture f;
        MeetingProject *project = f.addRecording({u"part-1.caf"_s, u"part-2.caf"_s});
        const QString manifestName = AudioCloudSync::manifestRecordName(project->id());
        // Another machine's part is already listed: it survives the merge.
        f.db->putManifest(manifestName, uR"([{"fileName":"OTHER_a.caf","startOffset":0.5,"duration":1}])"_s);
        // Two refused saves leave the third attempt to succeed. Each attempt fetches again, which
        // makes three fetches in all.
        f.db->conflicts = 2;
        // Meanwhile the other machine adds a part: the retry merges into what it fetches again.
        f.db->onCall = [&](const FakeCloudAudioDatabase::Call &call) {
            // The hook sees the call already counted and runs before the reply is made, so the
            // third fetch returns the list with OTHER_b.caf in it. A retry that reused the earlier
            // fetch would lose that entry.
            if (call.kind == u"fetch" && f.db->count(u"fetch"_s) == 3)
                f.db->putManifest(manifestName, uR"([{"fileName":"OTHER_a.caf","startOffset":0.5,"duration":1},)"
                                                uR"({"fileName":"OTHER_b.caf","startOffset":9,"duration":1}])"_s);
        };
        auto first = f.sync->appendToManifest(project->id(), {u"T_1.caf"_s, 0, 1});
        // An empty result means success; a value would be the error.
        QVERIFY(!QCoro::waitFor(first));
        f.db->onCall = {};
        QCOMPARE(f.db->count(u"fetch"_s), 3);
        // The merged list is ordered by start: T_1.caf at 0, OTHER_a.caf at 0.5, OTHER_b.caf at 9.
        QCOMPARE(AudioCloudSync::manifestParts(f.db->records[manifestName]),
                 (QList<AudioCloudPart>{{u"T_1.caf"_s, 0, 1}, {u"OTHER_a.caf"_s, 0.5, 1}, {u"OTHER_b.caf"_s, 9, 1}}));

        // Three conflicts fail the part; the cycle goes on with the next one.
        f.db->conflicts = 3;
        f.kick();
        QVERIFY(f.settle());
        const QStringList uploaded = f.settings.stringListValue(u"audioCloud.uploaded._user-one"_s).value_or(QStringList());
        QCOMPARE(uploaded, QStringList{AudioCloudSync::partRecordName(project->id(), f.tag() + u"_part-2.caf"_s)});
        // Both names are in the started list, but only part-2.caf is in the uploaded one. The
        // failed part is not marked bad either, which leaves it open for a later cycle.
        QCOMPARE(f.settings.stringListValue(u"audioCloud.started._user-one"_s)->size(), 2);
        QVERIFY(f.sync->bad().isEmpty());
        QVERIFY(leftoverCompressedCopies().isEmpty());
    }

    void skipMarksBadUntilRestart()
    {
        CloudAudioFixture f;
        MeetingProject *project = f.addRecording({u"part-1.bad"_s, u"part-2.caf"_s});
        f.kick();
        QVERIFY(f.settle());
        QCOMPARE(f.sync->bad(), QSet<QString>{AudioCloudSync::partRecordName(project->id(), f.tag() + u"_part-1.bad"_s)});
        // Both parts went through the compressor in the first cycle. The count stays at 2 after
        // the second kick because one part is marked bad and the other is uploaded.
        QCOMPARE(f.compressor->sources.size(), 2);
        f.kick();
        QVERIFY(f.settle());
        QCOMPARE(f.compressor->sources.size(), 2);
        QVERIFY(leftoverCompressedCopies().isEmpty());
    }

    void cycleChecks()
    {
        CloudAudioFixture f;
        MeetingProject *first = f.addRecording({u"a.caf"_s});
        MeetingProject *second = f.addRecording({u"b.caf"_s});
        // Moved to the bin after the items were collected: skipped.
        f.db->held = true;
        f.kick();
        QCoreApplication::processEvents();
        QVERIFY(f.sync->isUploading());
        // A kick while the cycle runs collects nothing and starts nothing.
        f.kick();
        first->setDeletedAt(f.clock->now());
        f.db->release();
        QVERIFY(f.settle());
        QCOMPARE(f.compressor->sources.size(), 1);
        QVERIFY(f.compressor->sources.first().endsWith(u"/b.caf"_s));
        QVERIFY(second);

        // A project in the bin is never collected.
        f.compressor->sources.clear();
        // Without this, b.caf would be skipped as already uploaded and the second cycle would have
        // nothing to show.
        f.settings.remove(u"audioCloud.uploaded._user-one"_s);
        f.kick();
        QVERIFY(f.settle());
        QCOMPARE(f.compressor->sources.size(), 1);
        QVERIFY(f.compressor->sources.first().endsWith(u"/b.caf"_s));
    }

    void recordingStartEndsTheCycle()
    {
        CloudAudioFixture f;
        f.addRecording({u"a.caf"_s, u"b.caf"_s});
        // Recording starts while a.caf is being compressed. That part is still finished, but b.caf
        // is not begun.
        f.compressor->onCompress = [&] { f.recording = true; };
        f.kick();
        QVERIFY(f.settle());
        QCOMPARE(f.compressor->sources.size(), 1);
        f.compressor->onCompress = {};
        f.kick();
        QVERIFY(f.settle());
        QCOMPARE(f.compressor->sources.size(), 1);
        f.recording = false;
        f.kick();
        QVERIFY(f.settle());
        // The total of 2 shows that only b.caf was left: had a.caf been dropped half-way, it would
        // have been compressed again and the count would be 3.
        QCOMPARE(f.compressor->sources.size(), 2);
    }

    void quotaHoldsUploadsForAnHour()
    {
        CloudAudioFixture f;
        f.addRecording({u"a.caf"_s});
        f.db->modifyFailures = {CloudAudioError::cloud(CloudAudioError::quotaExceeded)};
        f.kick();
        QVERIFY(f.settle());
        QCOMPARE(f.sync->quotaRetryAt(), f.clock->now().addingTimeInterval(3600));
        // One second short of the hour, the kick must not even start a cycle.
        f.clock->advance(std::chrono::seconds(3599));
        f.kick();
        QVERIFY(!f.sync->isUploading());
        // An account change lifts the hold, even when the name turns out to be the same as before.
        f.db->changeAccount(u"_user-one"_s);
        f.kick();
        QVERIFY(f.sync->isUploading());
        QVERIFY(f.settle());
        QCOMPARE(f.settings.stringListValue(u"audioCloud.uploaded._user-one"_s)->size(), 1);
    }

    void cancelledUploadLeavesNoCopy()
    {
        CloudAudioFixture f;
        MeetingProject *project = f.addRecording({u"a.caf"_s});
        // Forgets the recording while its part is being compressed, so the cycle has to notice on
        // its return and save nothing.
        f.compressor->onCompress = [&] { f.sync->forget(project->id()); };
        f.kick();
        QVERIFY(f.settle());
        QVERIFY(!f.db->records.contains(AudioCloudSync::partRecordName(project->id(), f.tag() + u"_a.caf"_s)));
        QVERIFY(!f.settings.contains(u"audioCloud.started._user-one"_s));
        // The compressor did run once; checking its exact target as well as the name pattern shows
        // that this copy was removed.
        QCOMPARE(f.compressor->targets.size(), 1);
        QVERIFY(!QFileInfo::exists(f.compressor->targets.first()));
        QVERIFY(leftoverCompressedCopies().isEmpty());
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the .moc include has to stay below it;
// without it the meta-object code would be missing at link time.
PELKO_TEST(AudioCloudBackupTest)
#include "tst_audio_cloud_backup.moc"
