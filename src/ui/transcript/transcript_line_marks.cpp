/*
 * Keeps the marked lines and the filtered rows of a transcript, and holds the rules for following
 * playback and choosing translations. Setters signal only real changes, and rows() rebuilds only
 * when the lines differ in content.
 */
#include "ui/transcript/transcript_line_marks.h"

#include "model/speaker_labels.h"

namespace pelko {

void TranscriptLineMarks::setPlaying(const std::optional<qint64> &line)
{
    if (line == m_playing)
        return;
    // The new line is stored before the signal goes out, so a slot that reads playing() sees it.
    const std::optional<qint64> before = std::exchange(m_playing, line);
    Q_EMIT playingChanged(before, line);
}

void TranscriptLineMarks::setHighlighted(const std::optional<qint64> &line)
{
    if (line == m_highlighted)
        return;
    const std::optional<qint64> before = std::exchange(m_highlighted, line);
    Q_EMIT highlightedChanged(before, line);
}

const TranscriptLineMemo::Rows &TranscriptLineMemo::rows(const QList<TranscriptSegment> &segments)
{
    // An empty optional means nothing is built yet, which differs from a cached empty list.
    if (m_source && *m_source == segments)
        return m_rows;
    m_source = segments;
    // Most transcripts hold no bare acknowledgement: the lines are then shared as they are, not copied one by one.
    qsizetype kept = 0;
    while (kept < segments.size() && !TranscriptSegment::isBackchannel(segments.at(kept).text))
        ++kept;
    if (kept == segments.size()) {
        m_rows.shown = segments;
    } else {
        // kept is the index of the first acknowledgement. For A, "mm", B it is 1: A is taken whole
        // and the loop starts at B.
        m_rows.shown = segments.first(kept);
        for (qsizetype i = kept + 1; i < segments.size(); ++i) {
            if (!TranscriptSegment::isBackchannel(segments.at(i).text))
                m_rows.shown.append(segments.at(i));
        }
    }
    m_rows.labels = speakerLabels(m_rows.shown);
    return m_rows;
}

bool followsPlayingLine(bool scrubbing, double secondsSinceUserScroll)
{
    // Exactly 4.0 seconds still holds the list.
    return scrubbing || secondsSinceUserScroll > kUserScrollPause;
}

TranslationLanguage shownTranslationLanguage(const MeetingProject &project)
{
    return TranslationLanguage::fromRaw(project.translationLanguageRaw()).value_or(TranslationLanguage::zhHans);
}

QHash<qint64, TranslationSegment> shownTranslations(const MeetingProject &project)
{
    return TranslationSegment::byID(project.translations(), shownTranslationLanguage(project).code());
}

} // namespace pelko
