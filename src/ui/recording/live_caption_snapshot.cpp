/*
 * Turns the recorder's state into a list of caption lines, oldest first, and returns an empty
 * snapshot when there is no recorder or it is neither active nor stopping. The window is sized
 * first, then filled from the transcript's tail, and the live words are appended last.
 */
#include "ui/recording/live_caption_snapshot.h"

#include "model/meeting_project.h"
#include "recording/recording_controller.h"

#include <algorithm>

namespace pelko {

LiveCaptionSnapshot LiveCaptionSnapshot::capture(int limit, qint64 anchorID, bool following)
{
    return capture(RecordingController::shared(), limit, anchorID, following);
}

LiveCaptionSnapshot LiveCaptionSnapshot::capture(const RecordingController *recorder, int limit, qint64 anchorID,
                                                 bool following)
{
    using Phase = RecordingController::Phase;
    if (!recorder)
        return {};
    if (!recorder->isActive() && recorder->phase() != Phase::stopping)
        return {};
    const MeetingProject *project = recorder->project();
    const bool translated = project && project->translationEnabled();
    const QList<TranscriptSegment> &segments = recorder->segments();

    qsizetype window = std::max(limit, 0);
    // The live line's id of -1 does not serve as an anchor.
    if (!following && anchorID >= 0) {
        for (qsizetype k = 0; k < segments.size(); ++k) {
            if (segments.at(segments.size() - 1 - k).id == anchorID) {
                // With the anchor 30 segments before the newest, k is 30 and the window at least
                // 32: 31 segments from the anchor on, plus room for the live line.
                window = std::max<qsizetype>(window, std::min<qsizetype>(k + 2, kMaximumWindow));
                break;
            }
        }
    }

    LiveCaptionSnapshot snapshot;
    snapshot.recording = true;
    snapshot.paused = recorder->phase() == Phase::paused;
    const QHash<qint64, TranslationSegment> &translations = recorder->translations();
    for (qsizetype i = std::max<qsizetype>(segments.size() - window, 0); i < segments.size(); ++i) {
        const TranscriptSegment &segment = segments.at(i);
        Line line{segment.id, segment.text.trimmed(), std::nullopt, false};
        // Blank segments still use up a place in the window, so fewer lines may come out.
        if (line.text.isEmpty())
            continue;
        if (translated) {
            const auto found = translations.constFind(segment.id);
            if (found != translations.constEnd() && found->state == TranslationSegment::State::done
                && !found->text.isEmpty())
                line.translation = found->text;
        }
        snapshot.lines.append(std::move(line));
    }
    const QString live = recorder->latestVolatile().trimmed();
    if (!live.isEmpty())
        snapshot.lines.append(Line{kLiveLineID, live, std::nullopt, true});
    // A live line on top of a full window pushes out the oldest.
    if (snapshot.lines.size() > window)
        snapshot.lines.remove(0, snapshot.lines.size() - window);
    return snapshot;
}

} // namespace pelko
