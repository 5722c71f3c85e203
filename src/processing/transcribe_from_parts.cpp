/*
 * Rebuilds a transcript from audio files, either whole parts or chosen stretches of them. Both
 * routes resolve the file through recordingPartPath(), transcribe one piece at a time, move its
 * segments onto the recording's time line and renumber the joined list. Silence and unusable files
 * are skipped, while another error ends the run and drops what was joined so far. The ranges route
 * first exports the stretch to a temporary file and clamps the resulting times to the range.
 */
#include "processing/transcribe_from_parts.h"

#include "model/meeting_project.h"
#include "transcription/audio_extraction.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

QCoro::Task<TranscriptionResult> transcribeFromParts(const MeetingProject &project, const QString &recordingFolder,
                                                     TranscriptionService &transcriber)
{
    // Not a coroutine itself: the project is read here, and the awaiting part holds copies only.
    return transcribeFromParts(project.recordingParts(), project.speechLanguage(), recordingFolder, transcriber);
}

QCoro::Task<TranscriptionResult> transcribeFromParts(QList<RecordingPart> parts, SpeechLanguage language,
                                                     QString recordingFolder, TranscriptionService &transcriber)
{
    const auto noSpeech = [] { return TranscriptionResult{std::unexpected(TranscriptionFailure::of(TranscriptionError::noSpeech()))}; };
    QList<TranscriptSegment> joined;
    for (const RecordingPart &part : parts) {
        const std::optional<QString> path = recordingPartPath(recordingFolder, part.fileName);
        if (!path)
            continue;
        auto transcribing = transcriber.transcribe(QUrl::fromLocalFile(*path), language, {});
        TranscriptionResult result = co_await std::move(transcribing);
        if (!result.value) {
            // A silent part, e.g. the first minute before anyone spoke, is part of a sound recording; the
            // transcriber can only say so by failing.
            if (result.value.error().isNoSpeech())
                continue;
            co_return result;
        }
        for (TranscriptSegment segment : *result.value) {
            // A part that starts at 60 s turns a segment time of 2.5 into 62.5. A missing start or
            // end stays missing.
            if (segment.start)
                *segment.start += part.startOffset;
            if (segment.end)
                *segment.end += part.startOffset;
            joined.append(std::move(segment));
        }
    }
    if (joined.isEmpty())
        co_return noSpeech();
    // The list joins separate transcriptions, whose own numbers could repeat, so numbering happens
    // once at the end.
    co_return TranscriptionResult{TranscriptSegment::renumbered(std::move(joined))};
}

QCoro::Task<TranscriptionResult> transcribePartRanges(QList<RecordingPart> parts, QList<PartRange> ranges,
                                                      SpeechLanguage language, QString recordingFolder,
                                                      TranscriptionService &transcriber)
{
    QList<TranscriptSegment> joined;
    for (const PartRange &range : std::as_const(ranges)) {
        // If two parts carry the same file name, the first one listed is used.
        const auto part = std::find_if(parts.cbegin(), parts.cend(),
                                       [&](const RecordingPart &listed) { return listed.fileName == range.part; });
        if (part == parts.cend())
            continue;
        const std::optional<QString> path = recordingPartPath(recordingFolder, part->fileName);
        // Translates the range into the part's own time and cuts off whatever lies before the
        // part. For a part starting at 60, the range 70–75 gives from 10 and length 5; the range
        // 50–75 gives from 0 and length 15.
        const double from = std::max(0.0, range.start - part->startOffset);
        const double length = range.end - std::max(range.start, part->startOffset);
        // Written as a negation so that a NaN length is skipped too, along with empty and reversed
        // ranges.
        if (!path || !(length > 0))
            continue;
        auto exporting = AudioExtraction::exportAudio(*path, MediaTimeRange::fromSeconds(from, length));
        AudioExtraction::ExportResult exported = co_await std::move(exporting);
        if (!exported.value)
            co_return TranscriptionResult{std::unexpected(exported.value.error())};
        // Held until the end of this iteration, so it outlives the transcription that reads the
        // file.
        const AudioExtraction::TemporaryFile piece(*exported.value);
        auto transcribing = transcriber.transcribe(QUrl::fromLocalFile(piece.path()), language, {});
        TranscriptionResult result = co_await std::move(transcribing);
        if (!result.value && result.value.error().isNoSpeech())
            continue;
        if (!result.value)
            co_return result;
        // Times in the piece count from its cut. With the part at 60 and from at 10 the shift is
        // 70: 1.5 becomes 71.5, and 5.3 becomes 75.3, which is clamped to 75 for the range 70–75.
        // The length check above guarantees start < end, which std::clamp relies on.
        const double shift = part->startOffset + from;
        for (TranscriptSegment segment : *result.value) {
            // The encoder may pad the piece a little; nothing is placed outside the range it was cut from.
            if (segment.start)
                segment.start = std::clamp(*segment.start + shift, range.start, range.end);
            if (segment.end)
                segment.end = std::clamp(*segment.end + shift, range.start, range.end);
            joined.append(std::move(segment));
        }
    }
    if (joined.isEmpty())
        co_return TranscriptionResult{std::unexpected(TranscriptionFailure::of(TranscriptionError::noSpeech()))};
    co_return TranscriptionResult{TranscriptSegment::renumbered(std::move(joined))};
}

std::optional<QString> recordingPartPath(const QString &recordingFolder, const QString &fileName)
{
    // Both separators count on every platform, since the name may come from another system:
    // "a\b/part.m4a" becomes "part.m4a". Without a separator the cut is -1 and the whole name is
    // kept.
    const qsizetype cut = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const QString name = fileName.mid(cut + 1);
    // An empty folder would be the working directory.
    if (recordingFolder.isEmpty() || name.isEmpty() || name == u"."_s || name == u".."_s)
        return std::nullopt;
    const QDir folder(recordingFolder);
    const QFileInfo file(folder.filePath(name));
    if (!file.isFile())
        return std::nullopt;
    // Resolving links on both sides lets the recording folder itself be reached through a link,
    // yet rejects a link inside it whose target lies elsewhere. The comparison is with the direct
    // parent, so a target in a subfolder is rejected as well.
    const QString canonicalFolder = folder.canonicalPath();
    if (canonicalFolder.isEmpty() || QFileInfo(file.canonicalFilePath()).absolutePath() != canonicalFolder)
        return std::nullopt;
    return file.filePath();
}

} // namespace pelko
