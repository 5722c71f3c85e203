// Restoring a recording's audio from the fake database into its cache folder, and reading the cache back.
#include "audio_cloud_fixture.h"
#include "support/test_registry.h"

#include <QDirIterator>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

// Each test builds a CloudAudioFixture of its own and a random id, so records and cache folders of
// different tests can't be mistaken for one another. The tasks are kept in named variables and
// driven to their end with QCoro::waitFor, which lets a test set errors or hooks on the fake
// database first.
class AudioCloudRestoreTest : public QObject
{
    Q_OBJECT

    static QList<AudioCloudPart> threeParts()
    {
        // Name, start offset, duration: the parts follow each other without a gap, 0 to 1, 1 to 2
        // and 2 to 3.
        return {{u"T_1.caf"_s, 0, 1}, {u"T_2.caf"_s, 1, 1}, {u"T_3.caf"_s, 2, 1}};
    }

    static void storeParts(CloudAudioFixture &f, const QUuid &id, const QList<AudioCloudPart> &parts)
    {
        // The payload of each record is the part's own file name, so the bytes of a restored file
        // tell which record they came from.
        for (const AudioCloudPart &part : parts)
            f.db->putAudioPart(AudioCloudSync::partRecordName(id, part.fileName), part.fileName.toUtf8());
    }

    static QStringList filesUnder(const QString &folder)
    {
        QStringList files;
        // Hidden files are listed too, or a leftover temporary file with a leading dot would go
        // unnoticed by the exact comparisons.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(folder).relativeFilePath(it.next()));
        // QDirIterator promises no order, so the list is sorted before it is compared.
        files.sort();
        return files;
    }

private Q_SLOTS:
    // The answer is either no value or a list with at least one part; a caller never has to handle
    // an empty list.
    void cloudPartsIsNeverEmpty()
    {
        CloudAudioFixture f;
        const QUuid id = QUuid::createUuid();
        auto absent = f.sync->cloudParts(id);
        QVERIFY(!QCoro::waitFor(absent));
        // Both entries are unusable, one for its leading dot and one for its negative offset. With
        // nothing left the result is no value, not an empty list.
        f.db->putManifest(AudioCloudSync::manifestRecordName(id),
                          uR"([{"fileName":".hidden","startOffset":0,"duration":1},{"fileName":"a","startOffset":-1,"duration":1}])"_s);
        auto invalid = f.sync->cloudParts(id);
        QVERIFY(!QCoro::waitFor(invalid));
        f.db->putManifest(AudioCloudSync::manifestRecordName(id), QString::fromUtf8(AudioCloudSync::encodeParts(threeParts())));
        auto valid = f.sync->cloudParts(id);
        QCOMPARE(QCoro::waitFor(valid), std::optional(threeParts()));
        // The valid manifest is still stored, so the missing result comes from the fetch alone.
        f.db->emptyFetches = 1;
        auto neither = f.sync->cloudParts(id);
        QVERIFY(!QCoro::waitFor(neither));
    }

    // A download that has every part in its skip set reports false, as it brought nothing into the
    // cache. It still writes the manifest with all three parts and the cache tag, without one
    // fetch.
    void downloadEverythingSkipped()
    {
        CloudAudioFixture f;
        const QUuid id = QUuid::createUuid();
        auto download = f.sync->download(id, threeParts(), {u"T_1.caf"_s, u"T_2.caf"_s, u"T_3.caf"_s});
        QVERIFY(!QCoro::waitFor(download));
        QFile manifest(f.sync->cacheFolder(id) + u"/manifest.json"_s);
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        QCOMPARE(AudioCloudSync::decodeParts(manifest.readAll()), std::optional(threeParts()));
        QVERIFY(QFileInfo::exists(AudioCloudSync::cacheRoot() + u"/CACHEDIR.TAG"_s));
        QCOMPARE(f.db->count(u"fetch"_s), 0);
    }

    void cachedPartCountsWithoutFetch()
    {
        CloudAudioFixture f;
        const QUuid id = QUuid::createUuid();
        QVERIFY(QDir().mkpath(f.sync->cacheFolder(id)));
        // A cached part is named after the part plus ".m4a". Its mere presence counts here, even
        // with no bytes in it.
        QFile(f.sync->cacheFolder(id) + u"/T_2.caf.m4a"_s).open(QIODevice::WriteOnly);
        auto download = f.sync->download(id, threeParts(), {});
        QVERIFY(QCoro::waitFor(download));
        // Three parts less the cached one make two fetches. Neither finds a record, so the true
        // result above rests on the cached part alone.
        QCOMPARE(f.db->count(u"fetch"_s), 2);
        // For a fetch, the fake keeps the requested record names in the call's deleted list.
        for (const FakeCloudAudioDatabase::Call &call : std::as_const(f.db->calls))
            QVERIFY(!call.deleted.join(u',').endsWith(u"T_2.caf"_s));
        QCOMPARE(f.sync->cachedParts(id).size(), 1);
    }

    // A network failure ends the download at that part, but what came before it stays and makes
    // the result true.
    void stopKeepsWhatWasRestored()
    {
        CloudAudioFixture f;
        const QUuid id = QUuid::createUuid();
        storeParts(f, id, threeParts());
        f.db->fetchErrors.insert(AudioCloudSync::partRecordName(id, u"T_2.caf"_s),
                                 CloudAudioError::cloud(CloudAudioError::networkFailure));
        auto download = f.sync->download(id, threeParts(), {});
        QVERIFY(QCoro::waitFor(download));
        // T_1 and T_2 were asked for; a third fetch would mean the download went on after the
        // failure.
        QCOMPARE(f.db->count(u"fetch"_s), 2);
        const QList<AudioCloudFile> cached = f.sync->cachedParts(id);
        // The manifest is there as well, yet a part is reported only if its file exists.
        QCOMPARE(cached.size(), 1);
        QCOMPARE(cached.first().part, threeParts().first());
        QFile restored(cached.first().path);
        QVERIFY(restored.open(QIODevice::ReadOnly));
        QCOMPARE(restored.readAll(), QByteArray("T_1.caf"));
        // Nothing half-copied is left beside the parts.
        QCOMPARE(filesUnder(f.sync->cacheFolder(id)), (QStringList{u"T_1.caf.m4a"_s, u"manifest.json"_s}));
    }

    // Unlike a network failure, a record that is absent or has no usable asset costs only its own
    // part: the download goes on and still restores T_3.
    void missingAndUnusableRecordsArePassedOver()
    {
        CloudAudioFixture f;
        const QUuid id = QUuid::createUuid();
        storeParts(f, id, {threeParts()[2]});
        // The first part's record is gone; the second has no asset.
        f.db->records.insert(AudioCloudSync::partRecordName(id, u"T_2.caf"_s),
                             CloudAudioRecord{u"AudioPart"_s, u"x"_s, {{u"audio"_s, u"not an asset"_s}}, {}});
        auto download = f.sync->download(id, threeParts(), {});
        QVERIFY(QCoro::waitFor(download));
        QCOMPARE(f.sync->cachedParts(id).size(), 1);
        QCOMPARE(f.sync->cachedParts(id).first().part.fileName, u"T_3.caf"_s);
    }

    void forgottenWhileWaiting()
    {
        CloudAudioFixture f;
        const QUuid id = QUuid::createUuid();
        storeParts(f, id, threeParts());
        // The hook drops the recording in the middle of the download, while the second part is
        // being fetched. The download must then report false and must not create the folder again
        // for the parts that remain.
        f.db->onCall = [&](const FakeCloudAudioDatabase::Call &call) {
            if (call.kind == u"fetch" && call.deleted.first().endsWith(u"T_2.caf"_s))
                f.sync->forget(id);
        };
        auto download = f.sync->download(id, threeParts(), {});
        QVERIFY(!QCoro::waitFor(download));
        QVERIFY(!QFileInfo::exists(f.sync->cacheFolder(id)));
        // The hook is cleared first, so that no call made while settling runs forget again.
        f.db->onCall = {};
        QVERIFY(f.settle());
    }

    void unsafeNamesStayInTheCacheFolder()
    {
        CloudAudioFixture f;
        const QUuid id = QUuid::createUuid();
        // From CloudAudio/<id>/ the name "../../x" leads two levels up, into the application
        // support folder itself. That is why the listing starts there and not at the cache folder.
        const QList<AudioCloudPart> parts{{u"../../x"_s, 0, 1}, {u"T_1.caf"_s, 1, 1}};
        storeParts(f, id, parts);
        const QStringList before = filesUnder(appSupportFolder());
        auto download = f.sync->download(id, parts, {});
        QVERIFY(QCoro::waitFor(download));
        // The record for the bad name exists, but only T_1.caf is asked for: the name is refused
        // before any fetch.
        QCOMPARE(f.db->count(u"fetch"_s), 1);
        QStringList expected = before;
        expected << u"CloudAudio/CACHEDIR.TAG"_s << u"CloudAudio/"_s + uuidText(id) + u"/T_1.caf.m4a"_s
                 << u"CloudAudio/"_s + uuidText(id) + u"/manifest.json"_s;
        expected.sort();
        QCOMPARE(filesUnder(appSupportFolder()), expected);
    }

    void cachedPartsReadsTheManifest()
    {
        CloudAudioFixture f;
        const QUuid id = QUuid::createUuid();
        const QString folder = f.sync->cacheFolder(id);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(f.sync->cachedParts(id).isEmpty()); // no manifest
        // The list is out of time order on purpose: "b" at 5 comes before "a" at 0, and the result
        // must keep the manifest's order. "gone" has no file, and "neg" has a file but a negative
        // offset, so both are left out.
        const QList<AudioCloudPart> listed{{u"b"_s, 5, 1}, {u"a"_s, 0, 1}, {u"gone"_s, 6, 1}, {u"neg"_s, -1, 1}};
        for (const QString &name : {u"a"_s, u"b"_s, u"neg"_s})
            QFile(folder + u'/' + name + u".m4a"_s).open(QIODevice::WriteOnly);
        QFile manifest(folder + u"/manifest.json"_s);
        QVERIFY(manifest.open(QIODevice::WriteOnly));
        manifest.write("{not json");
        manifest.close();
        QVERIFY(f.sync->cachedParts(id).isEmpty());
        // Opening with WriteOnly truncates, so the broken text is gone before the new list is
        // written.
        QVERIFY(manifest.open(QIODevice::WriteOnly));
        manifest.write(AudioCloudSync::encodeParts(listed));
        manifest.close();
        const QList<AudioCloudFile> cached = f.sync->cachedParts(id);
        QCOMPARE(cached, (QList<AudioCloudFile>{{folder + u"/b.m4a"_s, listed[0]}, {folder + u"/a.m4a"_s, listed[1]}}));

        // A new account drops every recording's cache until it is downloaded again.
        auto first = f.sync->currentAccount();
        // The first account to be seen drops nothing; only a change from a known account to
        // another does.
        QVERIFY(QCoro::waitFor(first));
        QCOMPARE(f.sync->cachedParts(id).size(), 2);
        f.db->changeAccount(u"_user-two"_s);
        auto second = f.sync->currentAccount();
        QVERIFY(QCoro::waitFor(second));
        QVERIFY(f.sync->cachedParts(id).isEmpty());
    }
};

// Q_OBJECT stands in a .cpp file here, so the moc output has to be included at its end.
PELKO_TEST(AudioCloudRestoreTest)
#include "tst_audio_cloud_restore.moc"
