#pragma once
// Reads an imported document into transcript lines: a PDF, a Word document, a text file, subtitles, or pasted
// text. Holds no state; every call reads its own bytes, so it is safe on any thread (the processing run reads
// documents on a worker, several at once). The files come from anywhere: a broken, hostile or oddly encoded file
// ends in a DocumentParseError, never in a crash or an unbounded allocation.
#include "core/cancel_token.h"
#include "import/document_parse_error.h"
#include "model/source_kind.h"
#include "model/transcript_segment.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <expected>

namespace pelko {

class DocumentImporter
{
public:
    using Segments = std::expected<QList<TranscriptSegment>, DocumentParseError>;

    // The lines of the file at `filePath` read as `kind`, numbered from 0. Media and recordings give no lines;
    // lines without a single character fail as `emptyContent`. A file that cannot be read from disk is
    // `unreadable`. A PDF is read in a process of its own (platform/pdf_text_reader.h), which cancelling `stop` ends
    // at once: the read fails as `timedOut`.
    static Segments segments(const QString &filePath, SourceKind kind, const CancelToken &stop = {});
    // Pasted text: subtitles when it holds a cue timing anywhere, else running text or a pasted transcript.
    static Segments segments(const QString &pastedText);

    // The file's text: UTF-8, UTF-16 by its byte-order mark, GB 18030 or Windows-1252, the first that decodes
    // without a single invalid sequence.
    static std::expected<QString, DocumentParseError> readText(const QString &filePath);
    // The text of each page in order, tagged with its page number from 1.
    static Segments pdfSegments(const QString &filePath, const CancelToken &stop = {});
    // The paragraphs of a Word document's main part, trimmed, empty ones left out.
    static std::expected<QStringList, DocumentParseError> docxParagraphs(const QString &filePath);
    // The same for the bytes of "word/document.xml".
    static std::expected<QStringList, DocumentParseError> docxParagraphs(const QByteArray &documentXml);

    // The fewest characters a PDF's pages must give for it not to count as scanned.
    static constexpr qint64 kScannedPDFCharacters = 20;
};

} // namespace pelko
