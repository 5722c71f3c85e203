#pragma once
// The transcript as plain text, for copying and for the text export: one block per line with its time and
// speaker, optionally followed by the line's translation.
#include <QHash>
#include <QList>
#include <QString>

namespace pelko {

struct TranscriptSegment;
struct TranslationSegment;

// Translations of one language by transcript line id; empty for the transcript alone.
using TranslationsByLine = QHash<qint64, TranslationSegment>;

// "[time] speaker: text", each part only when the line has it, then the finished translation of the line on the
// next line, indented under the text (at most 24 blanks).
QString transcriptLine(const TranscriptSegment &segment, const TranslationsByLine &translations);
// The blocks of all lines: one per line without translations, a blank line between blocks with them.
QString transcriptPlainText(const QList<TranscriptSegment> &segments, const TranslationsByLine &translations);

} // namespace pelko
