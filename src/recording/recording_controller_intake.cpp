// Transcript intake: what the live engine reports becomes numbered lines of whole sentences, each appended to the
// recording's journal as it is committed, with speaker labels once a second voice is heard; the words still being
// spoken are shown under the transcript; progress reaches the project only when it is saved.
#include "recording/recording_controller.h"

#include "core/clock.h"
#include "core/space_trim.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/speaker_labels.h"
#include "recording/recording_line_files.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

void RecordingController::receiveFinal(const QString &text, std::optional<double> start, std::optional<double> end,
                                       const std::optional<QString> &speaker, bool installed, bool punctuated)
{
    if (!m_project || m_phase == Phase::idle)
        return;
    const bool spoken = !text.trimmed().isEmpty();
    if (spoken) {
        m_lastCloudTextAt = Clock::shared().now();
        traceFirstText();
    }
    // Two speakers never share one line: what the joiner holds for the previous one is committed first.
    if (speaker && m_joiner.speaker() != speaker) {
        if (const auto held = m_joiner.flush())
            commitSegment(held->text, held->start, held->end, held->speaker);
    }
    for (const SentenceJoiner::Sentence &sentence : m_joiner.add(text, start, end, speaker))
        commitSegment(sentence.text, sentence.start, sentence.end, sentence.speaker);
    // Text without punctuation never shows the joiner a sentence end, and the next sentence's words keep its flush
    // waiting: such an engine ends its finals where the speaker paused, or every few seconds of speech that runs
    // on, so each one ends the line, together with any words held before it.
    if (!punctuated && spoken) {
        if (const auto held = m_joiner.flush())
            commitSegment(held->text, held->start, held->end, held->speaker);
    }
    // The final settles the words the volatile text showed; only the listening engine may take them away.
    if (installed && spoken)
        m_rawVolatile.clear();
    refreshVolatile();
    scheduleJoinerFlush();
}

void RecordingController::receiveVolatile(const QString &text)
{
    if (text != m_rawVolatile) {
        m_rawVolatile = text;
        refreshVolatile();
    }
    if (!text.isEmpty()) {
        m_lastCloudTextAt = Clock::shared().now();
        traceFirstText();
        scheduleJoinerFlush();
    }
}

void RecordingController::refreshVolatile()
{
    const QString held = m_joiner.text().trimmed();
    const QString speaking = m_rawVolatile.trimmed();
    const QString composed = joinText(held, speaking);
    if (composed != m_latestVolatile)
        publishVolatile(composed);
}

void RecordingController::publishVolatile(const QString &text)
{
    m_latestVolatile = text;
    // A hidden window keeps the newest text for when it is shown again instead of redrawing for every word.
    if (text.isEmpty() || isAppVisible())
        setVolatileText(text);
}

void RecordingController::scheduleJoinerFlush()
{
    m_joinerFlush.reset();
    if (m_joiner.text().trimmed().isEmpty())
        return;
    m_joinerFlush = Clock::shared().callAfter(kJoinerFlushDelay, this, [this] { joinerFlushDue(); });
}

void RecordingController::joinerFlushDue()
{
    // Someone is still mid-sentence: the held words wait for the rest of it.
    if (!trimmedOfSpaces(m_rawVolatile).isEmpty()) {
        scheduleJoinerFlush();
        return;
    }
    if (const auto held = m_joiner.flush())
        commitSegment(held->text, held->start, held->end, held->speaker);
    refreshVolatile();
}

void RecordingController::commitSegment(const QString &text, std::optional<double> start, std::optional<double> end,
                                        const std::optional<QString> &speaker)
{
    if (!m_project || m_phase == Phase::idle || text.isEmpty())
        return;
    if (m_seedPending) {
        m_heldCommits.append(SentenceJoiner::Sentence{text, start, end, speaker});
        return;
    }
    const TranscriptSegment line{m_segments.size(), start, end,
                                 speaker ? std::optional(u"Speaker "_s + *speaker) : std::nullopt, text,
                                 std::nullopt, false};
    const qsizetype previousCount = m_segments.size();
    m_segments.append(line);
    updateSpeakerLabels(previousCount);
    Q_EMIT segmentsChanged();
    // A line that cannot be written stays in the transcript and reaches the project at the next save.
    appendTranscriptLines({line}, kTranscriptLinesFile, m_project->id());
    setTranscriptNeedsWrite(true);
    sendLineForTranslation(line);
}

void RecordingController::setSegments(const QList<TranscriptSegment> &segments)
{
    if (m_segments == segments)
        return;
    // Only a list that grew by one line at its end may take the short way; lines put in between are walked again.
    const bool appended = segments.size() == m_segments.size() + 1
        && std::equal(m_segments.cbegin(), m_segments.cend(), segments.cbegin());
    m_segments = segments;
    updateSpeakerLabels(appended ? m_segments.size() - 1 : m_segments.size());
    Q_EMIT segmentsChanged();
}

void RecordingController::updateSpeakerLabels(qsizetype previousCount)
{
    if (m_segments.size() == previousCount + 1) {
        // The common case, one line appended, without walking the whole transcript.
        const TranscriptSegment &line = m_segments.last();
        const QString speaker = line.speaker ? trimmedOfSpaces(*line.speaker) : QString();
        if (speaker.isEmpty())
            return;
        const qsizetype known = m_labelSpeakers.size();
        m_labelSpeakers.insert(speaker);
        if (known > 1) {
            if (m_labelPrevious != speaker) {
                m_speakerLabels.insert(line.id, speaker);
                Q_EMIT speakerLabelsChanged();
            }
        } else if (m_labelSpeakers.size() > 1) {
            // The second voice: the earlier lines get their labels now as well.
            setSpeakerLabels(pelko::speakerLabels(m_segments));
        }
        m_labelPrevious = speaker;
        return;
    }
    m_labelSpeakers.clear();
    m_labelPrevious.reset();
    for (const TranscriptSegment &line : std::as_const(m_segments)) {
        const QString speaker = line.speaker ? trimmedOfSpaces(*line.speaker) : QString();
        if (speaker.isEmpty())
            continue;
        m_labelSpeakers.insert(speaker);
        m_labelPrevious = speaker;
    }
    setSpeakerLabels(pelko::speakerLabels(m_segments));
}

void RecordingController::saveProgress()
{
    if (!m_project)
        return;
    flushPendingTranslations();
    if (m_transcriptNeedsWrite) {
        m_project->setTranscript(m_segments);
        setTranscriptNeedsWrite(false);
    }
    refreshElapsed();
    m_project->setDurationSeconds(std::max(m_project->durationSeconds(), m_elapsed));
    m_project->setUpdatedAt(Clock::shared().now());
    // A failed save is repeated by the next one, which writes the same state again.
    if (m_context)
        (void)m_context->save();
    writeSessionFile();
}

} // namespace pelko
