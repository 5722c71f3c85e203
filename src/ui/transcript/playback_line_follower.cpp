/*
 * Turns the player's frequent time signals into one callback per change of line. follow()
 * recomputes the line and compares it with the last one reported; the first report waits for the
 * first showEvent(), and later ones go on even if the widget is hidden again.
 */
#include "ui/transcript/playback_line_follower.h"

#include "audio/playback/playing_segment.h"
#include "audio/playback/transcript_player.h"
#include "ui/kit/accessibility_hidden.h"

namespace pelko {

PlaybackLineFollower::PlaybackLineFollower(TranscriptPlayer &player, QList<TranscriptSegment> segments,
                                           OnChange onChange, QWidget *parent)
    : QWidget(parent), m_player(player), m_segments(std::move(segments)), m_onChange(std::move(onChange))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // It shows nothing, so it has nothing to tell.
    setAccessibilityHidden(this, true);
    // These are the three player values that currentLine() reads.
    for (auto signal : {&TranscriptPlayer::timeChanged, &TranscriptPlayer::scrubTimeChanged,
                        &TranscriptPlayer::isPlayingChanged})
        connect(&m_player, signal, this, &PlaybackLineFollower::follow);
}

void PlaybackLineFollower::setSegments(QList<TranscriptSegment> segments)
{
    m_segments = std::move(segments);
    follow();
}

std::optional<qint64> PlaybackLineFollower::currentLine() const
{
    // A scrub position wins over the playing time, and counts even at 0 on a stopped player.
    if (m_player.isPlaying() || m_player.scrubTime() || m_player.time() > 0)
        return playingSegmentID(m_player.scrubTime().value_or(m_player.time()), m_segments);
    return std::nullopt;
}

void PlaybackLineFollower::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The first show reports even an empty line, which follow() would drop as unchanged.
    m_reported = currentLine();
    if (m_onChange)
        m_onChange(m_reported);
}

void PlaybackLineFollower::follow()
{
    if (!m_shown)
        return;
    const std::optional<qint64> line = currentLine();
    if (line == m_reported)
        return;
    // Stored before the callback, so a follow() set off from inside it compares with the new line.
    m_reported = line;
    if (m_onChange)
        m_onChange(line);
}

} // namespace pelko
