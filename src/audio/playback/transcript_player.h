#pragma once
// The application's one audio player for recordings. It plays a recording's parts as a single timeline in
// recording seconds (the time base of transcript lines): every part present on this machine at its offset,
// silence where audio is missing, with the silent stretches reported as gaps and skipped while playing. An
// imported audio or video file plays that file. Parts listed only in the user's cloud can be fetched into the
// backup's cache and are then played with the rest. Main thread only; the timeline is composed off it.
#include "audio/playback/playback_timeline.h"
#include "core/cancel_token.h"
#include "integrations/audio_cloud_playback.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class Clock;
class MeetingProject;
class PlaybackOutput;
class RepeatingTimer;
class TimelineDevice;

class TranscriptPlayer : public QObject
{
    Q_OBJECT
public:
    using Piece = TranscriptPlayerPiece;

    struct State {
        enum class Case { unavailable, idle, loading, ready, remote, downloading };
        Case kind = Case::idle;
        QString message; // for unavailable: why nothing can be played, in the user's language

        static State unavailable(const QString &message) { return {Case::unavailable, message}; }
        bool is(Case c) const { return kind == c; }
        bool operator==(const State &) const = default;
    };

    // What the player needs of the machine; the standard one for the app, another in tests.
    struct Environment {
        std::function<QString(const QUuid &)> recordingFolder;
        std::function<QString()> sourcesFolder;
        AudioCloudPlayback *cloud = nullptr;
        // The user's switch for the audio backup.
        std::function<bool()> cloudEnabled;
        std::function<std::unique_ptr<PlaybackOutput>()> makeOutput;
        Clock *clock = nullptr; // nullptr: the process clock

        static Environment standard();
    };

    static constexpr double kTicksPerSecond = 20.0;

    // Made on first use, kept for the life of the process.
    static TranscriptPlayer &shared();
    explicit TranscriptPlayer(Environment environment, QObject *parent = nullptr);
    ~TranscriptPlayer() override;

    std::optional<QUuid> projectID() const { return m_projectID; }
    const State &state() const { return m_state; }
    bool isPlaying() const { return m_isPlaying; }
    double time() const { return m_time; }
    double duration() const { return m_duration; }
    const QList<PlaybackGap> &gaps() const { return m_gaps; }
    std::optional<double> scrubTime() const { return m_scrubTime; }
    void setScrubTime(std::optional<double> time);
    float volume() const { return m_volume; }
    void setVolume(float volume);
    bool isPlayable() const;
    std::optional<double> pendingStart() const { return m_pendingStart; }
    const std::optional<QList<AudioCloudPart>> &cloudParts() const { return m_cloudParts; }
    std::optional<QUuid> wantsDownloadID() const { return m_wantsDownloadID; }

    // Loads `project` unless it is held already in a usable state. `isRecording`: any recording is in progress.
    void load(MeetingProject &project, bool isRecording);
    // Empties the player, but with an id only when it is the held recording's.
    void unload(const std::optional<QUuid> &projectID = std::nullopt);
    void play();
    void pause();
    // Clamped to the timeline.
    void seek(double to);
    // Plays from a transcript line's start.
    void play(double from);
    // The user asks for the recording's cloud audio.
    void requestDownload(const QUuid &projectID);

    QList<Piece> pieces(const MeetingProject &project) const;
    std::optional<QString> unavailableReason(const MeetingProject &project, bool isRecording) const;

Q_SIGNALS:
    void projectIDChanged();
    void stateChanged();
    void isPlayingChanged();
    void timeChanged();
    void durationChanged();
    void gapsChanged();
    void scrubTimeChanged();
    void volumeChanged();

private:
    struct Playback;

    void setProjectID(const std::optional<QUuid> &id);
    void setState(const State &state);
    void setIsPlaying(bool playing);
    void setTime(double time);
    void setDuration(double duration);
    void setGaps(const QList<PlaybackGap> &gaps);

    void startLoading(const QList<Piece> &pieces, const QUuid &projectID);
    static QCoro::Task<> compose(QPointer<TranscriptPlayer> player, QList<Piece> pieces, QUuid projectID,
                                 CancelToken cancel);
    void installTimeline(ComposedTimeline timeline);
    void dropPlayback();
    void handleTick(double seconds);
    void handlePlayedToEnd();
    void onTick();
    void showToast(const QString &message);
    // The file `name` names inside `folder`, when it exists there; never a file outside the folder.
    static std::optional<QString> fileInside(const QString &folder, const QString &name);

    // The cloud side.
    static QCoro::Task<> checkCloud(QPointer<TranscriptPlayer> player, QUuid projectID);
    void applyCloudParts(const QList<AudioCloudPart> &parts, const QUuid &projectID);
    void startDownload();
    static QCoro::Task<> download(QPointer<TranscriptPlayer> player, QUuid projectID, QList<AudioCloudPart> parts,
                                  QSet<QString> skipping, bool wasReady);
    void finishDownload(bool ok, const QUuid &projectID, bool wasReady);
    QSet<QString> localCloudNames(const MeetingProject &project) const;
    void handOverToCloud();

    // The environment's clock, else the process clock of the moment: the shared player outlives any one clock
    // the process is given.
    Clock &clock() const;

    Environment m_environment;

    std::optional<QUuid> m_projectID;
    State m_state;
    bool m_isPlaying = false;
    double m_time = 0.0;
    double m_duration = 0.0;
    QList<PlaybackGap> m_gaps;
    std::optional<double> m_scrubTime;
    float m_volume = 1.0f;

    std::unique_ptr<Playback> m_player;
    bool m_seeking = false;
    std::optional<double> m_pendingStart;
    std::optional<CancelToken> m_loadTask;
    QPointer<MeetingProject> m_project;
    std::optional<QList<AudioCloudPart>> m_cloudParts;
    std::optional<QUuid> m_wantsDownloadID;
};

} // namespace pelko
