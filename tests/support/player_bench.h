#pragma once
// A transcript player on a manual clock and a null output, over a recording whose parts live in a throw-away
// folder: parts are written as CAF files of one constant level each, so any frame tells which part it is from.
#include "audio/playback/playback_output.h"
#include "audio/playback/transcript_player.h"
#include "core/clock.h"
#include "integrations/audio_cloud_playback.h"
#include "model/meeting_project.h"
#include "support/scripted_engine.h"

#include <QCoroTimer>
#include <QHash>
#include <QSet>

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <sndfile.h>
#include <vector>

namespace pelko::test {

// A 16 kHz mono CAF of `seconds` seconds at one constant `level`.
inline bool writeLevelCaf(const QString &path, double seconds, double level)
{
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<float> samples(size_t(std::llround(seconds * 16000)), float(level));
    const auto written = sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    return written == sf_count_t(samples.size());
}

// The audio backup as a test scripts it: the cloud list and the parts it can fetch, with each fetch held until
// the test releases it.
class ScriptedBackup final : public AudioCloudPlayback
{
public:
    std::optional<QList<AudioCloudPart>> listed;
    // Cloud name -> seconds of audio the fetch writes; a name not here cannot be fetched.
    QHash<QString, double> fetchable;
    QList<AudioCloudFile> local;
    TestGate gate;
    int downloads = 0;
    QSet<QString> lastSkipping;

    bool capable() const override { return true; }
    QCoro::Task<std::optional<QList<AudioCloudPart>>> remoteParts(QUuid) override
    {
        // Answers on a later turn of the event loop, as a network reply would. The answer is copied before the
        // wait: the turn may come after the test that asked has ended and this backup is gone.
        std::optional<QList<AudioCloudPart>> answer = listed;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return answer;
    }
    QCoro::Task<bool> download(QUuid id, QList<AudioCloudPart> parts, QSet<QString> skipping) override
    {
        ++downloads;
        lastSkipping = skipping;
        co_await gate.wait();
        QDir().mkpath(cacheFolder(id));
        bool any = false;
        for (const AudioCloudPart &part : parts) {
            if (skipping.contains(part.fileName) || !fetchable.contains(part.fileName))
                continue;
            const QString path = cacheFolder(id) + u'/' + part.fileName + QStringLiteral(".m4a");
            writeLevelCaf(path, fetchable.value(part.fileName), 0.5);
            cached.append({path, part});
            any = true;
        }
        co_return any;
    }
    QList<AudioCloudFile> localParts(const MeetingProject &) const override { return local; }
    QList<AudioCloudFile> cachedParts(const QUuid &) const override { return cached; }
    QString cacheFolder(const QUuid &id) const override
    {
        return m_root.path() + QStringLiteral("/CloudAudio/") + id.toString();
    }

    // What the cache's manifest lists; fetches add to it.
    QList<AudioCloudFile> cached;

private:
    QTemporaryDir m_root;
};

class PlayerBench
{
public:
    explicit PlayerBench(AudioCloudPlayback *cloud = nullptr)
        : clock(std::make_shared<ManualClock>()),
          project(std::make_unique<MeetingProject>(QStringLiteral("Lecture"), SourceKind::recording))
    {
        Clock::setShared(clock);
        QDir().mkpath(sourcesFolder());
        TranscriptPlayer::Environment environment;
        environment.recordingFolder = [this](const QUuid &) { return recordingFolder(); };
        environment.sourcesFolder = [this] { return sourcesFolder(); };
        environment.cloud = cloud;
        environment.cloudEnabled = [this] { return cloudOn; };
        environment.makeOutput = [clock = clock] { return std::make_unique<NullPlaybackOutput>(*clock); };
        environment.clock = clock.get();
        player = std::make_unique<TranscriptPlayer>(std::move(environment));
    }
    ~PlayerBench()
    {
        player.reset();
        Clock::setShared(nullptr);
    }

    QString root() const { return dir.path(); }
    QString recordingFolder() const { return dir.filePath(QStringLiteral("Recordings/") + project->id().toString()); }
    QString sourcesFolder() const { return dir.filePath(QStringLiteral("Sources")); }

    // Parts p0.caf, p1.caf, ... at (offset, seconds); a part of negative length is listed but has no file.
    bool makeParts(const QList<std::pair<double, double>> &offsetsAndLengths)
    {
        QDir().mkpath(recordingFolder());
        QList<RecordingPart> parts;
        for (qsizetype i = 0; i < offsetsAndLengths.size(); ++i) {
            const auto [offset, length] = offsetsAndLengths.at(i);
            const QString name = QStringLiteral("p%1.caf").arg(i);
            if (length > 0 && !writeLevelCaf(recordingFolder() + u'/' + name, length, 0.1 * double(i + 1)))
                return false;
            parts.append({name, offset, std::max(length, 1.0)});
        }
        project->setRecordingParts(parts);
        return true;
    }

    // Lets the null output play `ms` of audio, ticking as it goes.
    void advance(int ms)
    {
        for (int step = 0; step < ms; step += 10)
            clock->advance(std::chrono::milliseconds(10));
    }

    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<MeetingProject> project;
    std::unique_ptr<TranscriptPlayer> player;
    bool cloudOn = true;
};

} // namespace pelko::test
