// The player's side of the audio backup: offering parts that only the cloud has, fetching them into the backup's
// cache, and rebuilding the timeline with them while nothing has been played yet.
#include "audio/playback/transcript_player.h"
#include "audio/playback/transcript_player_playback.h"

#include "audio/playback/playback_output.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "model/meeting_project.h"

using namespace Qt::StringLiterals;

namespace pelko {

QSet<QString> TranscriptPlayer::localCloudNames(const MeetingProject &project) const
{
    QSet<QString> names;
    for (const AudioCloudFile &file : m_environment.cloud->localParts(project))
        names.insert(file.part.fileName);
    return names;
}

QCoro::Task<> TranscriptPlayer::checkCloud(QPointer<TranscriptPlayer> player, QUuid projectID)
{
    AudioCloudPlayback *cloud = player->m_environment.cloud;
    const std::optional<QList<AudioCloudPart>> parts = co_await cloud->remoteParts(projectID);
    if (!parts || parts->isEmpty() || !player)
        co_return;
    player->applyCloudParts(*parts, projectID);
}

void TranscriptPlayer::applyCloudParts(const QList<AudioCloudPart> &parts, const QUuid &projectID)
{
    using enum State::Case;
    if (m_projectID != projectID || !m_project)
        return;
    const QSet<QString> here = localCloudNames(*m_project);
    if (std::all_of(parts.cbegin(), parts.cend(), [&](const AudioCloudPart &part) { return here.contains(part.fileName); }))
        return;
    m_cloudParts = parts;
    // Local audio that plays, or is about to, keeps playing; the missing parts stay gaps until a fetch.
    if (!m_state.is(ready) && !m_state.is(loading))
        setState({remote, {}});
    if (m_wantsDownloadID == m_projectID)
        startDownload();
}

void TranscriptPlayer::requestDownload(const QUuid &projectID)
{
    m_wantsDownloadID = projectID;
    if (m_projectID == projectID && m_cloudParts && !m_state.is(State::Case::downloading))
        startDownload();
}

void TranscriptPlayer::handOverToCloud()
{
    m_pendingStart = m_pendingStart.value_or(m_time);
    m_wantsDownloadID = m_projectID;
    startDownload();
}

void TranscriptPlayer::startDownload()
{
    using enum State::Case;
    if (!m_projectID || !m_cloudParts || !m_project || m_state.is(downloading))
        return;
    const bool wasReady = m_state.is(ready);
    if (!wasReady)
        setState({downloading, {}});
    // This device's own parts are never fetched.
    runDetached(download(this, *m_projectID, *m_cloudParts, localCloudNames(*m_project), wasReady));
}

QCoro::Task<> TranscriptPlayer::download(QPointer<TranscriptPlayer> player, QUuid projectID,
                                         QList<AudioCloudPart> parts, QSet<QString> skipping, bool wasReady)
{
    AudioCloudPlayback *cloud = player->m_environment.cloud;
    const bool ok = co_await cloud->download(projectID, parts, skipping);
    if (player)
        player->finishDownload(ok, projectID, wasReady);
}

void TranscriptPlayer::finishDownload(bool ok, const QUuid &projectID, bool wasReady)
{
    if (m_projectID != projectID || !m_project)
        return;
    m_cloudParts.reset();
    const QString failed = bilingualText(u"这台设备上没有这条录音的原始音频，iCloud 里也没下载下来，所以不能播放。"_s,
                                         u"The original audio isn’t on this device and couldn’t be downloaded from "
                                         u"iCloud, so it can’t be played."_s);
    if (ok && (!wasReady || (!m_isPlaying && !(m_time > 0)))) {
        if (m_player)
            m_player->output->pause();
        const QList<Piece> found = pieces(*m_project);
        // A fetch that reports success but left nothing playable here must not leave the page waiting forever.
        if (found.isEmpty()) {
            if (!wasReady)
                setState(State::unavailable(failed));
            return;
        }
        startLoading(found, projectID);
        return;
    }
    if (!ok && !wasReady)
        setState(State::unavailable(failed));
}

} // namespace pelko
