#pragma once
// Reads text into transcript lines: running text and pasted transcripts (lines that may open with a time such as
// "[00:01:43]" and a speaker label such as "Speaker 1:"), and SubRip or WebVTT subtitles. Every function is pure
// and safe on any thread. Lengths are counted in user-perceived characters (grapheme clusters).
#include "model/transcript_segment.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

namespace pelko {

// One line of a pasted transcript, read.
struct ParsedLine {
    std::optional<double> time;
    std::optional<QString> speaker;
    QString text;
    bool operator==(const ParsedLine &) const = default;
};

class TranscriptTextParser
{
public:
    // The longest piece running text is cut into when a document is imported.
    static constexpr qsizetype kDocumentChunkCharacters = 500;
    // Subtitle cues are joined into lines of at most this many characters spanning at most this many seconds.
    static constexpr qsizetype kSubtitleMergeCharacters = 400;
    static constexpr double kSubtitleMergeSeconds = 30;

    // Words that look like a speaker label but head a line of content ("Note: …", "Q: …"), lower case.
    static const QStringList &nonSpeakerLabels();
    // A cue timing's start time followed by its arrow, found anywhere in a text: the mark of subtitles.
    static const QRegularExpression &subtitleTimingPattern();

    // "m:s" or "h:m:s", seconds with "." or "," before the fraction; nothing for anything else. Only finite times of
    // 0 or more are taken: a time of "nan" or "-5" would poison every comparison made with it later.
    static std::optional<double> parseTimestamp(const QString &text);
    // One trimmed line: an optional leading time, an optional speaker label, the rest as text.
    static ParsedLine parseLine(const QString &line);
    // Running text or a pasted transcript as lines of at most `maxChars` (a longer single sentence stays whole).
    // Lines with a time or speaker stand alone; other lines gather into paragraphs. A timed line ends where the
    // next timed line starts. Every id is 0: callers number the lines.
    static QList<TranscriptSegment> parsePlainText(const QString &text, std::optional<qint64> page,
                                                   qsizetype maxChars);
    // SubRip or WebVTT text as lines joined into sentences, numbered 0, 1, 2, ….
    static QList<TranscriptSegment> parseSubtitles(const QString &text);
    // The speaker named by the first voice tag ("<v Host>", "<v.loud Host>") in a cue line.
    static std::optional<QString> voiceTagSpeaker(const QString &line);
    // The text cut at sentence ends into pieces of at most `maxChars`; a text that fits comes back whole.
    static QStringList chunkBySentences(const QString &text, qsizetype maxChars);
    // "" where CJK text meets at the seam, else " ".
    static QString joinSeparator(const QString &before, const QString &after);
};

} // namespace pelko
