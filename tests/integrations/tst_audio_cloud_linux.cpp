// The audio backup as this system runs it: never capable, so a kick does nothing, no account is ever asked for,
// forgetting removes the local cache folder only and the player is offered nothing to restore. A link put in a
// cache folder's place goes as a link, never what it points to. The FFmpeg compressor makes the files a restore
// would cache.
#include "audio_cloud_fixture.h"
#include "integrations/cloudaudio/ffmpeg_audio_compressor.h"
#include "support/media_fixtures.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

// Checks the backup with the system's own capability object in place of a scripted one, and the
// FFmpeg compressor on real files. Without the capability, every entry point used here gives up
// before the database factory is called, and only forget() still acts, on the local cache folder.
// The cache tests work on the shared instance and real folders, so they clean up after themselves.
// The compressor test makes a tone with ffmpeg, compresses it and reads the result back with
// ffprobe.
class AudioCloudLinuxTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void neverCapable()
    {
        Settings settings;
        // Switched on in the settings, so the missing capability is the only thing left to hold
        // the backup back.
        settings.setBool(u"audioCloud.enabled"_s, true);
        // Declared before the sync because the factory below writes to it by reference. It has to
        // be false at the very end: the database is made on first need, and here that need never
        // comes.
        bool made = false;
        AudioCloudSync sync(AudioCloudSync::Dependencies{std::make_shared<SystemCloudAudioCapability>(),
                                                         [&made] {
                                                             made = true;
                                                             return std::make_unique<FakeCloudAudioDatabase>();
                                                         },
                                                         std::make_shared<CopyingCompressor>(), &settings, {}});
        QVERIFY(!sync.capable());
        QVERIFY(!AudioCloudSync::shared().capable());
        auto library = std::move(*LibraryStore::openInMemory());
        auto project = std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind(SourceKind::recording));
        // Taken now because the project is moved into the library below and the pointer is empty
        // after that.
        const QUuid id = project->id();
        QDir().mkpath(FileStore::recordingFolder(id));
        // A real part file gives the kick something it could upload; without it, an idle kick
        // would prove nothing.
        QVERIFY(writeSilentCaf(FileStore::recordingFolder(id) + u"/part-1.caf"_s, 0.1));
        project->setRecordingParts({{u"part-1.caf"_s, 0, 0.1}});
        library->insert(std::move(project));

        sync.kick(*library, [] { return true; });
        QVERIFY(!sync.isUploading());
        auto account = sync.currentAccount();
        // Account, parts list and download each finish with an empty result instead of waiting for
        // a cloud that never answers.
        QVERIFY(!QCoro::waitFor(account));
        auto parts = sync.cloudParts(id);
        QVERIFY(!QCoro::waitFor(parts));
        auto download = sync.download(id, {{u"T_1"_s, 0, 1}}, {});
        QVERIFY(!QCoro::waitFor(download));
        // The refused download must not leave an empty cache folder behind.
        QVERIFY(!QFileInfo::exists(sync.cacheFolder(id)));

        QVERIFY(QDir().mkpath(sync.cacheFolder(id)));
        sync.forget(id);
        QVERIFY(!QFileInfo::exists(sync.cacheFolder(id)));
        // Nothing was ever uploaded from here, so the id is neither remembered as forgotten nor
        // queued in the settings.
        QVERIFY(sync.forgotten().isEmpty());
        // Gives any work that was put off to the event loop the chance to run before the factory
        // flag is read.
        QCoreApplication::processEvents();
        QVERIFY(!made);
        QVERIFY(!settings.contains(u"audioCloud.forget"_s));
        QDir(FileStore::recordingFolder(id)).removeRecursively();
    }

    void forgetClearsTheCacheOnly()
    {
        const QUuid id = QUuid::createUuid();
        const QUuid other = QUuid::createUuid();
        AudioCloudSync &cloud = AudioCloudSync::shared();
        // Two recordings with the same file name show that only the folder of the forgotten one
        // goes.
        for (const QUuid &each : {id, other}) {
            QVERIFY(QDir().mkpath(cloud.cacheFolder(each)));
            QFile part(cloud.cacheFolder(each) + u"/part-1.caf"_s);
            QVERIFY(part.open(QIODevice::WriteOnly));
        }
        cloud.forget(id);
        QVERIFY(!QFileInfo::exists(cloud.cacheFolder(id)));
        QVERIFY(QFileInfo::exists(cloud.cacheFolder(other) + u"/part-1.caf"_s));

        QTemporaryDir outside;
        QFile kept(outside.filePath(u"kept"_s));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        const QUuid linked = QUuid::createUuid();
        // The link stands where the cache folder would be. Deleting through it would empty the
        // outside folder, which is why the file in there is checked afterwards.
        QVERIFY(QFile::link(outside.path(), cloud.cacheFolder(linked)));
        cloud.forget(linked);
        // Asks for the link itself: exists() follows links, so it would also say no for a link
        // left behind whose target is gone.
        QVERIFY(!QFileInfo(cloud.cacheFolder(linked)).isSymLink());
        QVERIFY(QFileInfo::exists(outside.filePath(u"kept"_s)));
        // Removes the folder of the recording that was kept, since the shared cache root outlives
        // this test.
        QDir(AudioCloudSync::cacheRoot()).removeRecursively();
    }

    void compressorWritesAacInMp4()
    {
        if (QStandardPaths::findExecutable(u"ffprobe"_s).isEmpty() || QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty())
            QSKIP("ffmpeg or ffprobe is not installed");
        QTemporaryDir folder;
        const QString wav = folder.filePath(u"tone.wav"_s);
        // Generates three seconds of a 440 Hz tone, mixed to two channels, so the test needs no
        // audio file of its own.
        QVERIFY(runTool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                      u"sine=frequency=440:sample_rate=44100:duration=3"_s, u"-ac"_s, u"2"_s, wav}));
        const QString target = folder.filePath(u"out.m4a"_s);
        FfmpegAudioCompressor compressor;
        auto compressed = compressor.compress(wav, target);
        // No value means that the compressor succeeded.
        QCOMPARE(QCoro::waitFor(compressed), std::nullopt);
        QProcess probe;
        // Prints plain key=value lines without section headers, which the checks below search as
        // text.
        probe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=format_name,duration:stream=codec_name"_s,
                                   u"-of"_s, u"default=noprint_wrappers=1"_s, target});
        QVERIFY(probe.waitForFinished(60000));
        const QString report = QString::fromUtf8(probe.readAllStandardOutput());
        QVERIFY2(report.contains(u"codec_name=aac"_s), qPrintable(report));
        // FFmpeg reports the MP4 family as one list of names that starts with mov,mp4, so the
        // start of the list is enough.
        QVERIFY2(report.contains(u"format_name=mov,mp4"_s), qPrintable(report));
        // If the report has no numeric duration, the capture is empty and converts to 0, which
        // fails the check below.
        const double seconds = QRegularExpression(u"duration=([0-9.]+)"_s).match(report).captured(1).toDouble();
        // AAC is coded in frames of 1024 samples, about 23 ms at 44.1 kHz, so the length can't be
        // expected to match exactly.
        QVERIFY2(std::abs(seconds - 3.0) <= 0.05, qPrintable(report));

        // A file that is not audio fails as a skipped part would.
        const QString garbage = folder.filePath(u"part.caf"_s);
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not audio at all");
        // Closed first so that the text is on disk when the compressor opens the file.
        file.close();
        auto failed = compressor.compress(garbage, folder.filePath(u"bad.m4a"_s));
        const std::optional<CloudAudioError> error = QCoro::waitFor(failed);
        QVERIFY(error);
        // The class of the error matters as much as the failure: skip sets aside this one part,
        // while stop would end the cycle for the parts after it.
        QCOMPARE(AudioCloudRules::step(*error), AudioCloudRules::Step::skip);
    }
};

PELKO_TEST(AudioCloudLinuxTest)
#include "tst_audio_cloud_linux.moc"
