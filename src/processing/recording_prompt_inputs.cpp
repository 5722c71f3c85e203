/*
 * Builds the source line for prompts by collecting phrases in a fixed order and joining them with
 * commas.
 */
#include "processing/recording_prompt_inputs.h"

#include "model/meeting_project.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko {

QString sourceDescription(const MeetingProject &project, const QList<TranscriptSegment> &segments)
{
    const SourceKind kind = project.sourceKind();
    QStringList phrases{kind.title()};
    if (const auto fileName = project.sourceFileName())
        phrases.append(u"file: "_s + *fileName);
    if (kind.isMedia()) {
        // Compares the stored raw text, so anything other than exactly "cloud" is described as
        // on-device.
        const QString engine =
            project.transcriptionEngineRaw() == u"cloud"_s ? u"cloud"_s : u"on-device, no speaker labels"_s;
        phrases.append(u"automatic speech recognition ("_s + engine + u')');
    }
    // Counts the segments passed in, which need not be the project's whole transcript.
    phrases.append(QString::number(segments.size()) + u" segments"_s);
    phrases.append(TranscriptSegment::hasTimestamps(segments) ? u"has timestamps"_s : u"no timestamps"_s);
    return phrases.join(u", "_s);
}

} // namespace pelko
