#pragma once
// The audio backup over fakes: a capable instance whose cloud database is the in-process fake, a compressor that
// copies (and fails on files it cannot "decode"), the real settings store in memory, an in-memory SQLite library,
// recording folders in the test's data folder and the manual clock.
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "integrations/cloudaudio/audio_cloud_sync.h"
#include "library/file_store.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "support/fake_cloud_audio_database.h"
#include "support/player_bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>

namespace pelko::test {

// A 16 kHz mono CAF file of silence.
inline bool writeSilentCaf(const QString &path, double seconds)
{
    return writeLevelCaf(path, seconds, 0.0);
}

// Copies the part as its "compressed" form; a file whose name ends in ".bad" cannot be decoded.
class CopyingCompressor final : public AudioCompressor
{
public:
    QStringList sources;
    QStringList targets;
    std::function<void()> onCompress;
    QCoro::Task<std::optional<CloudAudioError>> compress(QString source, QString target) override
    {
        sources.append(source);
        targets.append(target);
        if (onCompress)
            onCompress();
        if (source.endsWith(QStringLiteral(".bad")) || !QFile::copy(source, target))
            co_return CloudAudioError::other(QStringLiteral("cannot decode"));
        co_return std::nullopt;
    }
};

struct CloudAudioFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Settings settings;
    std::shared_ptr<CopyingCompressor> compressor = std::make_shared<CopyingCompressor>();
    FakeCloudAudioDatabase *db = nullptr;
    bool recording = false;
    std::unique_ptr<LibraryStore> library;
    std::unique_ptr<AudioCloudSync> sync;
    bool stillCurrent = true;

    explicit CloudAudioFixture(bool enabled = true)
    {
        Clock::setShared(clock);
        if (enabled)
            settings.setBool(QStringLiteral("audioCloud.enabled"), true);
        sync = std::make_unique<AudioCloudSync>(AudioCloudSync::Dependencies{
            std::make_shared<FakeCloudAudioCapability>(),
            [this] {
                auto made = std::make_unique<FakeCloudAudioDatabase>();
                db = made.get();
                return made;
            },
            compressor, &settings, [this] { return recording; }});
        library = std::move(*LibraryStore::openInMemory());
    }

    ~CloudAudioFixture()
    {
        sync.reset();
        library.reset();
        QDir(appSupportFolder() + QStringLiteral("/Recordings")).removeRecursively();
        QDir(AudioCloudSync::cacheRoot()).removeRecursively();
        QDir(FileStore::sourcesFolder()).removeRecursively();
        Clock::setShared(nullptr);
    }

    std::function<bool()> currentCheck()
    {
        return [this] { return stillCurrent; };
    }

    // A recording with parts of the given names, one second each; `withFiles` writes their CAF files.
    MeetingProject *addRecording(const QStringList &parts, bool withFiles = true)
    {
        auto project = std::make_unique<MeetingProject>(QStringLiteral("Lecture"), SourceKind(SourceKind::recording));
        QList<RecordingPart> list;
        const QString folder = FileStore::recordingFolder(project->id());
        QDir().mkpath(folder);
        for (int i = 0; i < parts.size(); ++i) {
            list.append({parts[i], double(i), 1.0});
            if (withFiles && !parts[i].contains(u'/'))
                writeSilentCaf(folder + u'/' + parts[i], 0.1);
        }
        project->setRecordingParts(list);
        return library->insert(std::move(project));
    }

    void kick() { sync->kick(*library, currentCheck()); }

    // Runs queued tasks until nothing is going on.
    bool settle()
    {
        for (int round = 0; round < 200; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            if (!sync->isUploading() && !sync->isForgetting() && (!db || !db->held) && round > 3)
                return true;
        }
        return false;
    }

    QString tag() const { return sync->deviceTag(); }
};

} // namespace pelko::test
