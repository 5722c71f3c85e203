#pragma once
// Reads an imported document into transcript lines. Synchronous and safe on any thread: the processing run calls it
// on a worker thread.
#include "import/document_parse_error.h"
#include "model/source_kind.h"
#include "model/transcript_segment.h"

#include <QList>
#include <expected>

namespace pelko {

// The longest line, in user-perceived characters, that running text is cut into.
inline constexpr qsizetype kDocumentLineCharacters = 500;

// The lines of the file at `filePath` read as `kind`, numbered from 0. Text and pasted text are read as UTF-8 and cut
// into lines of at most 500 characters, at sentence ends where one falls in reach; media and recordings give no
// lines. PDF, Word and subtitle files cannot be read yet and fail as unreadable. Lines without a single character
// fail as empty content.
std::expected<QList<TranscriptSegment>, DocumentParseError> readDocumentSegments(const QString &filePath,
                                                                                 SourceKind kind);

// Running text as lines of at most `maxCharacters`: one paragraph per line break, each cut at sentence ends, and a
// sentence longer than the limit cut at the limit. Blank paragraphs give nothing. Ids are all 0.
QList<TranscriptSegment> plainTextSegments(const QString &text, qsizetype maxCharacters);

} // namespace pelko
