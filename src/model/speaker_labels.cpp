/*
 * Walks the lines once, labelling each change of speaker and collecting the distinct names, then
 * drops every label if fewer than two names were found.
 */
#include "model/speaker_labels.h"

#include "core/space_trim.h"

#include <QSet>
#include <optional>

namespace pelko {

QHash<qint64, QString> speakerLabels(const QList<TranscriptSegment> &lines)
{
    QSet<QString> speakers;
    QHash<qint64, QString> labels;
    std::optional<QString> previous;
    for (const TranscriptSegment &line : lines) {
        if (!line.speaker)
            continue;
        const QString speaker = trimmedOfSpaces(*line.speaker);
        if (speaker.isEmpty())
            continue;
        speakers.insert(speaker);
        // An empty optional differs from any name, so the first speaker is labelled too: A, A, B,
        // A labels the first, third and fourth lines.
        if (speaker != previous)
            labels.insert(line.id, speaker);
        previous = speaker;
    }
    if (speakers.size() < 2)
        return {};
    return labels;
}

} // namespace pelko
