#pragma once
// One line of a transcript: speech with its times and speaker, or a piece of text taken from an imported
// document. Recording, transcription, import, summaries, chat, the live relay, the views and the exports all hand
// transcripts over as a list of these, and a project stores that list as a JSON array.
#include "core/stored_json.h"

#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace pelko {

struct TranscriptSegment {
    // Identity within its transcript; after renumbered() it is the line's 0-based position.
    qint64 id = 0;
    // Seconds from the start of the recording; absent for text from a document.
    std::optional<double> start;
    std::optional<double> end;
    std::optional<QString> speaker;
    QString text;
    // 1-based page of the imported paged document the line came from.
    std::optional<qint64> page;
    // The recogniser was not sure of the line.
    bool lowConfidence = false;

    bool operator==(const TranscriptSegment &) const = default;

    // Absent optionals are left out.
    JsonObject toJson() const;
    // Nothing when "id", "text" or "lowConfidence" is missing or any key holds the wrong JSON type.
    static std::optional<TranscriptSegment> fromJson(const QJsonValue &value);

    // The texts in order, one line feed between them.
    static QString joinedText(const QList<TranscriptSegment> &segments);
    // The same lines with every id replaced by its 0-based position.
    static QList<TranscriptSegment> renumbered(QList<TranscriptSegment> segments);
    // Whether any line carries a start time.
    static bool hasTimestamps(const QList<TranscriptSegment> &segments);
    // The number of user-perceived characters (grapheme clusters) over all texts.
    static qint64 totalCharacters(const QList<TranscriptSegment> &segments);

    // Whether the line is nothing but an acknowledgement ("ok", "嗯嗯", "Speaker 1 0:05 Mm-hmm"), which the views,
    // the processing and the live relay leave out. Safe from any thread; answers are cached by the whole line.
    static bool isBackchannel(const QString &line);
    // Tests: how many lines the answer cache holds.
    static qsizetype backchannelCacheSizeForTesting();
};

size_t qHash(const TranscriptSegment &segment, size_t seed = 0);

} // namespace pelko

Q_DECLARE_METATYPE(pelko::TranscriptSegment)
