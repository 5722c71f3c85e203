/*
 * Plays back a recording's audio, from finding its files to reporting the position. load() gathers
 * the pieces, compose() lays them out on a worker thread, and installTimeline() builds the device,
 * output and ticker and moves the state to ready. From then on the ticker drives onTick(), which
 * publishes the time, skips gaps and notices the end. Work in flight is tied to the recording's ID
 * and a cancel token, so late results are dropped. A start requested before the audio is ready
 * waits in m_pendingStart.
 */
#include "audio/playback/transcript_player.h"
#include "audio/playback/transcript_player_playback.h"

#include "audio/playback/playback_output.h"
#include "audio/playback/timeline_device.h"
#include "core/app_paths.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "core/text_safety.h"
#include "integrations/cloudaudio/audio_cloud_sync.h"
#include "library/file_store.h"
#include "model/clock_text.h"
#include "model/meeting_project.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/qtconcurrentrun.h>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

// The dependencies the player reaches through functions are evaluated at each use, so a changed
// cloud setting takes effect at the next load(). The clock is left unset here, and clock() then
// falls back to the shared one.
TranscriptPlayer::Environment TranscriptPlayer::Environment::standard()
{
    Environment environment;
    environment.recordingFolder = &FileStore::recordingFolder;
    environment.sourcesFolder = [] { return FileStore::sourcesFolder(); };
    environment.cloud = &AudioCloudSync::shared();
    environment.cloudEnabled = [] { return Settings::standard().boolValue(u"audioCloud.enabled"_s).value_or(false); };
    environment.makeOutput = [] { return PlaybackOutput::makeDefault(); };
    return environment;
}

// The first call must come after the QCoreApplication is created: the connection to aboutToQuit is
// attempted once, during that call.
TranscriptPlayer &TranscriptPlayer::shared()
{
    static TranscriptPlayer player(Environment::standard());
    // The audio output must go while the application still exists, not with the process's static objects.
    static const bool released = QCoreApplication::instance()
        && QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &player,
                            [] { player.unload(); });
    Q_UNUSED(released);
    return player;
}

TranscriptPlayer::TranscriptPlayer(Environment environment, QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment))
{
}

Clock &TranscriptPlayer::clock() const
{
    return m_environment.clock ? *m_environment.clock : Clock::shared();
}

TranscriptPlayer::~TranscriptPlayer()
{
    if (m_loadTask)
        m_loadTask->cancel();
}

// True for remote and downloading as well, although no timeline is installed then: play() hands
// those states over to the cloud path.
bool TranscriptPlayer::isPlayable() const
{
    return m_state.is(State::Case::ready) || m_state.is(State::Case::remote) || m_state.is(State::Case::downloading);
}

// -- observable fields: observers hear of real changes only

void TranscriptPlayer::setProjectID(const std::optional<QUuid> &id)
{
    if (m_projectID == id)
        return;
    m_projectID = id;
    Q_EMIT projectIDChanged();
}

void TranscriptPlayer::setState(const State &state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void TranscriptPlayer::setIsPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged();
}

void TranscriptPlayer::setTime(double time)
{
    if (m_time == time)
        return;
    m_time = time;
    Q_EMIT timeChanged();
}

void TranscriptPlayer::setDuration(double duration)
{
    if (m_duration == duration)
        return;
    m_duration = duration;
    Q_EMIT durationChanged();
}

void TranscriptPlayer::setGaps(const QList<PlaybackGap> &gaps)
{
    if (m_gaps == gaps)
        return;
    m_gaps = gaps;
    Q_EMIT gapsChanged();
}

void TranscriptPlayer::setScrubTime(std::optional<double> time)
{
    if (m_scrubTime == time)
        return;
    m_scrubTime = time;
    Q_EMIT scrubTimeChanged();
}

void TranscriptPlayer::setVolume(float volume)
{
    if (m_volume == volume)
        return;
    m_volume = volume;
    // The value is kept even with no output, and installTimeline() applies it to the next one.
    if (m_player)
        m_player->output->setVolume(volume);
    Q_EMIT volumeChanged();
}

// -- what there is to play

std::optional<QString> TranscriptPlayer::fileInside(const QString &folder, const QString &name)
{
    // Part names come from synced metadata and cache manifests: only the last component counts, and a file that
    // resolves (through links) to anywhere outside the folder is treated as missing.
    const QString last = name.section(u'/', -1);
    // "../other/a.wav" is reduced to "a.wav", and a name ending in a slash leaves nothing. These
    // checks reject what still would not name a file in the folder.
    if (last.isEmpty() || last == u"."_s || last == u".."_s || folder.isEmpty())
        return std::nullopt;
    const QFileInfo file(QDir(folder).filePath(last));
    if (!file.isFile())
        return std::nullopt;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = file.canonicalFilePath();
    // The added slash makes this a match on whole folder names: without it, "/data/rec-old/a.wav"
    // would pass as being inside "/data/rec".
    if (canonicalFolder.isEmpty() || !canonicalFile.startsWith(canonicalFolder + u'/'))
        return std::nullopt;
    return canonicalFile;
}

QList<TranscriptPlayer::Piece> TranscriptPlayer::pieces(const MeetingProject &project) const
{
    // Each entry's start is pushed to where the one before it ends, so nothing overlaps.
    const auto layOut = [](QList<Piece> list) {
        double cursor = 0.0;
        for (Piece &piece : list) {
            // Parts at 0 s lasting 10 s and at 8 s lasting 5 s come out at 0 and 10, with the
            // cursor at 15. A start that is not finite takes the cursor, and a negative or
            // non-finite duration counts as zero.
            piece.start = std::isfinite(piece.start) ? std::max(piece.start, cursor) : cursor;
            cursor = piece.start + (std::isfinite(piece.duration) ? std::max(piece.duration, 0.0) : 0.0);
        }
        return list;
    };

    const QString folder = m_environment.recordingFolder(project.id());
    QList<RecordingPart> parts = project.recordingParts();
    // layOut() works in list order, so the parts must be sorted first. Stable, so parts with equal
    // offsets keep their given order.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const RecordingPart &a, const RecordingPart &b) { return a.startOffset < b.startOffset; });
    QList<Piece> found;
    for (const RecordingPart &part : parts) {
        if (const std::optional<QString> path = fileInside(folder, part.fileName))
            found.append({*path, part.startOffset, part.duration});
    }
    found = layOut(found);

    // An imported file has no recording parts; its stored source is used as a single piece from
    // zero, and just when no part was found.
    if (found.isEmpty() && project.sourceKind().isMedia()) {
        if (const std::optional<QString> stored = project.storedFileName()) {
            if (const auto path = fileInside(m_environment.sourcesFolder(), sanitizedFileName(*stored)))
                found.append({*path, 0.0, project.durationSeconds()});
        }
    }

    if (!m_environment.cloud)
        return found;
    // Starts are compared after rounding to a tenth of a second, which tolerates small differences
    // between the two records: 12.31 and 12.34 both become 123, while 12.36 becomes 124.
    const auto tenths = [](double seconds) { return std::llround(seconds * 10.0); };
    const QString cacheFolder = m_environment.cloud->cacheFolder(project.id());
    QList<Piece> candidates;
    for (const AudioCloudFile &cached : m_environment.cloud->cachedParts(project.id())) {
        // A part that is already here is not added a second time from the cache.
        const bool known = std::any_of(found.cbegin(), found.cend(), [&](const Piece &piece) {
            return tenths(piece.start) == tenths(cached.part.startOffset);
        });
        if (known)
            continue;
        if (const auto path = fileInside(cacheFolder, cached.path))
            candidates.append({*path, cached.part.startOffset, cached.part.duration});
    }
    if (candidates.isEmpty())
        return found;
    // Local pieces go first, so the stable sort keeps them ahead of cached ones with the same
    // start. The merged list is then laid out again, because a cached part may overlap its new
    // neighbours.
    QList<Piece> all = found + candidates;
    std::stable_sort(all.begin(), all.end(), [](const Piece &a, const Piece &b) { return a.start < b.start; });
    return layOut(all);
}

std::optional<QString> TranscriptPlayer::unavailableReason(const MeetingProject &project, bool isRecording) const
{
    if (isRecording)
        return bilingualText(u"正在录音，录完之后可以回放。"_s, u"You can play it back after recording ends."_s);
    if (!pieces(project).isEmpty())
        return std::nullopt;
    // Recording parts or a media source show that audio once existed, which decides between the
    // two explanations.
    if (project.recordingPartsData() || project.sourceKind().isMedia())
        return bilingualText(u"这台设备上没有这条录音的原始音频（可能是在别的设备上录的），所以不能播放。"_s,
                             u"The original audio isn’t on this device (it may have been recorded on another "
                             u"device), so it can’t be played."_s);
    return bilingualText(u"这条内容没有原始录音（文字或文档导入），所以不能播放。"_s,
                         u"There’s no original audio for this item (it was imported as text or a document), so it "
                         u"can’t be played."_s);
}

// -- loading

void TranscriptPlayer::load(MeetingProject &project, bool isRecording)
{
    using enum State::Case;
    // Loading the same recording again is a no-op while it is loaded or on its way. After idle or
    // unavailable it goes through, so files that have appeared since are found.
    if (m_projectID == project.id()
        && (m_state.is(ready) || m_state.is(loading) || m_state.is(remote) || m_state.is(downloading)))
        return;
    // Clears the previous recording first, including its pending start. The new ID must be set
    // after this and before startLoading(), since compose() compares against it when it finishes.
    unload();
    const QUuid id = project.id();
    setProjectID(id);
    m_project = &project;

    const QList<Piece> found = pieces(project);
    if (const std::optional<QString> reason = unavailableReason(project, isRecording))
        setState(State::unavailable(*reason));
    else
        startLoading(found, id);

    // Asked after the state is set, so that a cloud list arriving at once is not overwritten by it.
    const bool missingHere = found.isEmpty() || project.recordingParts().size() > found.size();
    // The cloud is asked even if some audio was found: with three recording parts and two pieces
    // here, playback starts loading from the two while the check runs.
    if (!isRecording && m_environment.cloud && m_environment.cloud->capable() && m_environment.cloudEnabled
        && m_environment.cloudEnabled() && missingHere)
        runDetached(checkCloud(this, id));
}

void TranscriptPlayer::startLoading(const QList<Piece> &pieces, const QUuid &projectID)
{
    if (pieces.isEmpty())
        return;
    // The old audio stops before the state changes. m_pendingStart is left alone, so a start
    // requested during an earlier load survives a reload of the same recording.
    dropPlayback();
    setIsPlaying(false);
    setState({State::Case::loading, {}});
    // A newer load replaces an older one for the same recording; the older result must not land after it.
    if (m_loadTask)
        m_loadTask->cancel();
    const CancelToken cancel;
    m_loadTask = cancel;
    runDetached(compose(this, pieces, projectID, cancel));
}

// Static, with its arguments by value and the player behind a QPointer, because the coroutine can
// outlive both the caller and the player.
QCoro::Task<> TranscriptPlayer::compose(QPointer<TranscriptPlayer> player, QList<Piece> pieces, QUuid projectID,
                                        CancelToken cancel)
{
    // Composing blocks on opening each file, so it runs on the thread pool.
    QFuture<std::optional<ComposedTimeline>> composing = QtConcurrent::run([pieces] { return composeTimeline(pieces); });
    std::optional<ComposedTimeline> composed = co_await composing;
    // While this was suspended the player may have been destroyed, moved to another recording or
    // started a newer load. The QPointer must be tested first, as the other checks read through it
    // or depend on it being worth going on.
    if (!player || player->m_projectID != projectID || cancel.isCancelled())
        co_return;
    if (!composed) {
        player->setState(State::unavailable(bilingualText(u"原始音频打不开，所以不能播放。"_s,
                                                          u"The original audio couldn’t be opened, so it can’t be "
                                                          u"played."_s)));
        co_return;
    }
    player->installTimeline(std::move(*composed));
}

void TranscriptPlayer::installTimeline(ComposedTimeline timeline)
{
    auto playback = std::make_unique<Playback>();
    // Gaps and duration are taken out before the timeline is moved into the device.
    const QList<PlaybackGap> gaps = timeline.gaps;
    const double duration = timeline.durationSeconds();
    playback->device = std::make_unique<TimelineDevice>(std::move(timeline));
    playback->output = m_environment.makeOutput ? m_environment.makeOutput() : PlaybackOutput::makeDefault();
    playback->output->setVolume(m_volume);
    playback->ticker = clock().repeat(std::chrono::milliseconds(qint64(1000 / kTicksPerSecond)), this,
                                      [this] { onTick(); });
    // The playback, gaps and duration are in place before the state becomes ready, so an observer
    // that reacts to stateChanged by calling play() finds all it needs.
    m_player = std::move(playback);
    setGaps(gaps);
    setDuration(duration);
    setTime(0.0);
    setState({State::Case::ready, {}});
    if (m_pendingStart) {
        // Emptied before playing, so the request is honoured once.
        const double start = *std::exchange(m_pendingStart, std::nullopt);
        play(start);
    }
}

void TranscriptPlayer::dropPlayback()
{
    if (!m_player)
        return;
    // The output pulls from the device, and both belong to m_player, so it is stopped before they
    // are destroyed together.
    m_player->output->flush();
    m_player.reset();
}

void TranscriptPlayer::unload(const std::optional<QUuid> &projectID)
{
    // With an ID given, this acts just on that recording, so a late unload for one that has
    // already been replaced leaves the current one alone.
    if (projectID && projectID != m_projectID)
        return;
    // Cancelling comes first so that a timeline still being composed cannot be installed into the
    // cleared player. The ID is cleared last, so observers of the earlier signals can still tell
    // which recording is going.
    if (m_loadTask)
        m_loadTask->cancel();
    m_loadTask.reset();
    m_pendingStart.reset();
    m_cloudParts.reset();
    m_project = nullptr;
    dropPlayback();
    setIsPlaying(false);
    setTime(0.0);
    setDuration(0.0);
    setGaps({});
    setScrubTime(std::nullopt);
    m_seeking = false;
    setState({State::Case::idle, {}});
    setProjectID(std::nullopt);
}

// -- the playing position

void TranscriptPlayer::onTick()
{
    if (!m_player)
        return;
    const qint64 frame = m_player->heardFrame();
    handleTick(double(frame) / ComposedTimeline::kSampleRate);
    // m_player is tested again because handleTick() emits timeChanged, and an observer may have
    // unloaded the recording in response.
    if (m_player && m_isPlaying && frame >= m_player->device->timeline().frames)
        handlePlayedToEnd();
}

void TranscriptPlayer::handleTick(double seconds)
{
    if (m_seeking || !std::isfinite(seconds))
        return;
    // Gaps are skipped just while playing and not scrubbing, so a paused or dragged position can
    // rest inside one.
    if (m_isPlaying && !m_scrubTime) {
        // Audio that is missing here is skipped; the last 0.2 s of a gap are left to play out.
        for (const PlaybackGap &gap : std::as_const(m_gaps)) {
            // For a gap from 10 to 20 s, a tick at 12 jumps to 20, while one at 19.9 lets the
            // silence run out.
            if (gap.lower <= seconds && seconds < gap.upper - 0.2) {
                seek(gap.upper);
                return;
            }
        }
    }
    // Steps under 10 ms are not published, which spares observers signals for changes too small to
    // matter.
    if (std::abs(seconds - m_time) >= 0.01)
        setTime(seconds);
}

void TranscriptPlayer::handlePlayedToEnd()
{
    if (m_player)
        m_player->output->flush();
    setIsPlaying(false);
    // Ticks can stop slightly short of the end, so the time is set to it exactly. The next play()
    // then recognises the end and starts over.
    setTime(m_duration);
}

void TranscriptPlayer::seek(double to)
{
    if (!m_player)
        return;
    // A target that is not finite goes to the start; others are held within the recording.
    const double target = std::isfinite(to) ? std::clamp(to, 0.0, m_duration) : 0.0;
    setTime(target);
    m_seeking = true;
    // What the output holds belongs to the old position; it is dropped and the output restarts at the new one.
    m_player->output->flush();
    // Must sit between flush() and play(): the output starts from wherever the device stands. The
    // flush is also what lets play() take effect, as NullPlaybackOutput ignores it while running.
    m_player->device->seekFrame(timelineFrame(target));
    if (m_isPlaying)
        m_player->output->play(m_player->device.get());
    m_seeking = false;
}

// -- playing

void TranscriptPlayer::showToast(const QString &message)
{
    SnackbarCenter::shared().show(message, {}, 3.0);
}

void TranscriptPlayer::play()
{
    using enum State::Case;
    if (m_state.is(remote) || m_state.is(downloading)) {
        handOverToCloud();
        return;
    }
    if (!m_state.is(ready) || !m_player)
        return;
    for (const PlaybackGap &gap : std::as_const(m_gaps)) {
        // Starting inside a gap moves to its end, where audio resumes. The toast explains the jump
        // for gaps longer than 5 s; shorter ones are passed over silently.
        if (gap.lower <= m_time && m_time < gap.upper) {
            seek(gap.upper);
            if (gap.upper - gap.lower > 5.0) {
                const QString from = model::shortClockText(gap.upper);
                showToast(bilingualText(u"从 "_s + from + u" 开始播：前面那段是在别的设备上录的。"_s,
                                        LocalizedText(u"Playing from %@. The part before it was recorded on another "
                                                      u"device."_s,
                                                      {from})));
            }
            break;
        }
    }
    // Within 50 ms of the end, playing means starting over. If the recording opens with a gap, the
    // ticks skip it once playback runs.
    if (m_duration > 0 && m_time >= m_duration - 0.05)
        seek(0.0);
    m_player->output->play(m_player->device.get());
    setIsPlaying(true);
}

void TranscriptPlayer::pause()
{
    if (m_player)
        m_player->output->pause();
    // With this false, ticks still update the time but no longer skip gaps or report the end.
    setIsPlaying(false);
}

void TranscriptPlayer::play(double from)
{
    using enum State::Case;
    if (m_state.is(loading) || m_state.is(downloading)) {
        // Kept for installTimeline(), which plays from here once the timeline is ready. A later
        // request replaces an earlier one.
        m_pendingStart = from;
        return;
    }
    if (m_state.is(remote)) {
        // Stored before the handover, so the requested position is already known to whatever
        // follows.
        m_pendingStart = from;
        handOverToCloud();
        return;
    }
    if (m_state.is(ready)) {
        const bool inGap = std::any_of(m_gaps.cbegin(), m_gaps.cend(), [from](const PlaybackGap &gap) {
            // Unlike play(), a request for a particular moment is refused when its audio is
            // missing, instead of jumping elsewhere. The last 50 ms are let through: for a gap
            // from 10 to 20 s, a request for 19.97 goes on, and play() moves it to 20.
            return gap.lower <= from && from < gap.upper - 0.05;
        });
        if (inGap) {
            showToast(bilingualText(u"这一段是在别的设备上录的，这台设备上没有这段声音。"_s,
                                    u"This part was recorded on another device, so its audio isn’t on this device."_s));
            return;
        }
    }
    // When idle or unavailable, seek() returns for lack of a player and play() for lack of the
    // ready state, so nothing happens.
    seek(from);
    play();
}

} // namespace pelko
