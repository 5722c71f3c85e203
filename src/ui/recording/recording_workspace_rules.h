#pragma once
// The recording page's rules that need no widget: the start options from the stored settings, the lines that
// match find in page, the line a transcript jump lands on, and the step through the matches.
#include "model/transcript_segment.h"
#include "model/translation_segment.h"
#include "recording/recording_controller.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace pelko {

// The recording language, the translation target and the summary language source handed to the recorder's
// start; stored values that name no language fall back, and a target equal to the recording language's own
// language moves to English (for Chinese) or Simplified Chinese.
RecordingController::Choices workspaceStartOptions(const QString &speechLanguageRaw, const QString &targetRaw,
                                                   const QString &summarySourceRaw);

// The ids of the lines whose text contains the query (case and diacritics ignored), or, while translation is on,
// whose live translation does; in transcript order, backchannel lines included. None for a blank query.
QList<qint64> liveSearchMatches(const QList<TranscriptSegment> &segments,
                                const QHash<qint64, TranslationSegment> &translations, const QString &query,
                                bool translationOn);

// The line a jump to `seconds` lands on: the last line starting at most half a second after it, else the first.
std::optional<qint64> liveJumpTarget(const QList<TranscriptSegment> &segments, double seconds);

// `index` moved by `step` (±1) through `count` matches, wrapping; `index` itself when there are none.
int steppedSearchIndex(int index, int count, int step);

} // namespace pelko
