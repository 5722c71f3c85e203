#pragma once
// The per-list state of the transcript tab that lives apart from the rows' data: the playing and the jumped-to
// line (read by each row, so a change repaints two rows, not the list), and the cache of the shown lines with
// their speaker tags, rebuilt only when the lines handed in change.
#include "model/meeting_project.h"
#include "model/transcript_segment.h"
#include "model/translation_language.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <optional>

namespace pelko {

class TranscriptLineMarks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<qint64> &playing() const { return m_playing; }
    void setPlaying(const std::optional<qint64> &line);
    const std::optional<qint64> &highlighted() const { return m_highlighted; }
    void setHighlighted(const std::optional<qint64> &line);

Q_SIGNALS:
    // The lines whose mark came or went (at most two each).
    void playingChanged(std::optional<qint64> before, std::optional<qint64> after);
    void highlightedChanged(std::optional<qint64> before, std::optional<qint64> after);

private:
    std::optional<qint64> m_playing;
    std::optional<qint64> m_highlighted;
};

class TranscriptLineMemo
{
public:
    struct Rows {
        QList<TranscriptSegment> shown;
        QHash<qint64, QString> labels;
    };

    // The lines without bare acknowledgements, and the speaker tags over them; cached by the lines' content.
    const Rows &rows(const QList<TranscriptSegment> &segments);

private:
    std::optional<QList<TranscriptSegment>> m_source;
    Rows m_rows;
};

// The following rule of the transcript tab: within this many seconds of the user's own scroll the list keeps
// still while the playing line moves on, unless the user is scrubbing.
inline constexpr double kUserScrollPause = 4.0;
bool followsPlayingLine(bool scrubbing, double secondsSinceUserScroll);

// The language the recording's translations are shown in: its stored language, or Simplified Chinese.
TranslationLanguage shownTranslationLanguage(const MeetingProject &project);
// The recording's translations in that language, by line.
QHash<qint64, TranslationSegment> shownTranslations(const MeetingProject &project);

} // namespace pelko
