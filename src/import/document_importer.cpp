/*
 * Turns a file or pasted text into numbered transcript segments. The source kind picks how the
 * text is obtained: from the PDF reader page by page, from the main XML part of a Word archive, or
 * by trying encodings on the raw bytes. TranscriptTextParser then cuts that text into segments, as
 * subtitles or as running text, and the last step numbers them and refuses a result without
 * characters. Failures are passed up as DocumentParseError values, and the first one ends the
 * import.
 */
#include "import/document_importer.h"

#include "core/grapheme_text.h"
#include "import/docx_archive.h"
#include "import/transcript_text_parser.h"
#include "platform/pdf_text_reader.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace document_importer_detail {

std::optional<QByteArray> readWhole(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got and reports no failure itself; without this check a file
    // that broke off halfway would pass as a shorter one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QString> decodedWithQt(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    // Stateless: a sequence cut off at the end of the file is an error, not the start of more input.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// ICU's converter told to stop at the first invalid or unmapped sequence instead of putting U+FFFD in its place.
std::optional<QString> decodedWithICU(const QByteArray &bytes, const char *charset)
{
    UErrorCode status = U_ZERO_ERROR;
    // Closed on every way out; when opening fails the pointer is null and the deleter is not
    // called.
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(charset, &status), &ucnv_close);
    if (U_FAILURE(status))
        return std::nullopt;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // No legacy character becomes more than two UTF-16 units.
    QString text(2 * bytes.size() + 1, Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                                         bytes.constData(), int32_t(bytes.size()), &status);
    // An invalid sequence surfaces here as a failure status, which is what lets readText move on
    // to its next charset.
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(length);
    return text;
}

// Where the cues are outnumbered by the text around them, the file is prose that merely quotes a timing.
bool cuesCoverText(const QString &text, const QList<TranscriptSegment> &cues)
{
    // The cues' own text lines land in this count too, since only timings and bare numbers are
    // skipped. Hence the doubling at the end: cues must make up at least half of what is counted.
    // With 300 characters in cues, a count of 600 still passes as subtitles and 601 makes the file
    // prose.
    qint64 outside = 0;
    for (const QString &line : text.split(u'\n')) {
        if (line.contains(u"-->"_s))
            continue;
        bool number = false;
        // Cue numbers stand on lines of their own. Trimming also removes the \r that splitting at
        // \n leaves behind.
        line.trimmed().toLongLong(&number);
        if (!number)
            outside += graphemeCount(line);
    }
    return 2 * TranscriptSegment::totalCharacters(cues) >= outside;
}

QList<TranscriptSegment> plainText(const QString &text)
{
    return TranscriptTextParser::parsePlainText(text, std::nullopt, TranscriptTextParser::kDocumentChunkCharacters);
}

// A text file has to hold a timing and consist mostly of cues to be read as subtitles; a file
// imported as the subtitle kind skips both tests. The search for the bare arrow comes first and
// spares files without one the pattern match.
QList<TranscriptSegment> textFileSegments(const QString &text)
{
    if (!text.contains(u"-->"_s) || !text.contains(TranscriptTextParser::subtitleTimingPattern()))
        return plainText(text);
    QList<TranscriptSegment> cues = TranscriptTextParser::parseSubtitles(text);
    return cuesCoverText(text, cues) ? cues : plainText(text);
}

// The shared last step of both segments overloads, so numbering and the refusal of empty content
// are the same for files and pasted text.
DocumentImporter::Segments finished(QList<TranscriptSegment> segments)
{
    segments = TranscriptSegment::renumbered(std::move(segments));
    if (TranscriptSegment::totalCharacters(segments) < 1)
        return std::unexpected(DocumentParseError::emptyContent);
    return segments;
}

} // namespace document_importer_detail

DocumentImporter::Segments DocumentImporter::segments(const QString &filePath, SourceKind kind, const CancelToken &stop)
{
    namespace detail = document_importer_detail;
    QList<TranscriptSegment> read;
    switch (kind.value()) {
    case SourceKind::pdf: {
        Segments pages = pdfSegments(filePath, stop);
        if (!pages)
            return pages;
        read = std::move(*pages);
        break;
    }
    case SourceKind::docx: {
        const std::expected<QStringList, DocumentParseError> paragraphs = docxParagraphs(filePath);
        if (!paragraphs)
            return std::unexpected(paragraphs.error());
        // A blank line between paragraphs keeps them distinct from the single line breaks that
        // w:br puts inside one.
        read = detail::plainText(paragraphs->join(u"\n\n"_s));
        break;
    }
    case SourceKind::text:
    case SourceKind::pasted:
    case SourceKind::subtitle: {
        const std::expected<QString, DocumentParseError> text = readText(filePath);
        if (!text)
            return std::unexpected(text.error());
        read = kind == SourceKind::subtitle ? TranscriptTextParser::parseSubtitles(*text)
                                            : detail::textFileSegments(*text);
        break;
    }
    // Nothing is read for these kinds; the empty list goes on to finished, which reports
    // emptyContent.
    case SourceKind::audio:
    case SourceKind::video:
    case SourceKind::recording:
        break;
    }
    return detail::finished(std::move(read));
}

DocumentImporter::Segments DocumentImporter::segments(const QString &pastedText)
{
    namespace detail = document_importer_detail;
    // Pasted text with a single timing anywhere is subtitles, however much else it holds.
    if (pastedText.contains(TranscriptTextParser::subtitleTimingPattern()))
        return detail::finished(TranscriptTextParser::parseSubtitles(pastedText));
    return detail::finished(detail::plainText(pastedText));
}

std::expected<QString, DocumentParseError> DocumentImporter::readText(const QString &filePath)
{
    namespace detail = document_importer_detail;
    const std::optional<QByteArray> bytes = detail::readWhole(filePath);
    if (!bytes)
        return std::unexpected(DocumentParseError::unreadable);
    // UTF-8 goes first because text in another encoding seldom happens to be valid UTF-8. An empty
    // file decodes here too and gives the empty text, not an error.
    if (std::optional<QString> text = detail::decodedWithQt(*bytes, QStringConverter::Utf8))
        return *text;
    // UTF-16 is tried only with a byte-order mark, as almost any even number of bytes would decode
    // as UTF-16. Neither FE nor FF occurs in valid UTF-8, so a marked file does get this far.
    if (bytes->startsWith("\xFE\xFF") || bytes->startsWith("\xFF\xFE")) {
        const auto order = bytes->startsWith("\xFE\xFF") ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
        if (std::optional<QString> text = detail::decodedWithQt(*bytes, order))
            return *text;
    }
    // The order matters: Windows-1252 gives nearly every byte a character and would accept Chinese
    // text as well. The bytes C4 E3 fail as UTF-8, then decode as 你 in GB18030; Windows-1252 would
    // have made them Äã.
    for (const char *charset : {"GB18030", "windows-1252"}) {
        if (std::optional<QString> text = detail::decodedWithICU(*bytes, charset))
            return *text;
    }
    return std::unexpected(DocumentParseError::unreadable);
}

DocumentImporter::Segments DocumentImporter::pdfSegments(const QString &filePath, const CancelToken &stop)
{
    // A broken file and one locked with a password alike cannot be opened; nor can any without the PDF module. Whoever
    // waits and gives up ends the reading: the pages left would be read for nobody.
    const std::expected<QStringList, PdfTextReader::Failure> pages = PdfTextReader::pageTexts(filePath, stop);
    if (!pages)
        return std::unexpected(pages.error() == PdfTextReader::Failure::stopped ? DocumentParseError::timedOut
                                                                                 : DocumentParseError::unreadable);
    QList<TranscriptSegment> segments;
    for (qsizetype page = 0; page < pages->size(); ++page) {
        const QString &text = pages->at(page);
        // Page numbers come from the position in the list, so skipping a blank page 2 still leaves
        // the next text tagged as page 3.
        if (text.isEmpty())
            continue;
        // Page by page, so no paragraph runs across a page break.
        segments += TranscriptTextParser::parsePlainText(text, page + 1, TranscriptTextParser::kDocumentChunkCharacters);
    }
    // The count runs over all pages together: 19 characters are reported as a scan, 20 pass. A PDF
    // without pages is let through with an empty list, which segments then reports as
    // emptyContent.
    if (!pages->isEmpty() && TranscriptSegment::totalCharacters(segments) < kScannedPDFCharacters)
        return std::unexpected(DocumentParseError::scannedPDF);
    return segments;
}

std::expected<QStringList, DocumentParseError> DocumentImporter::docxParagraphs(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(DocumentParseError::unreadable);
    // Mapped rather than read: the archive is only looked at where its directory points.
    const qint64 size = file.size();
    // The view below owns nothing. It points into the mapping, which needs `file` to stay alive,
    // or into `copied`, so both are declared where they outlast the look-up.
    QByteArray copied;
    QByteArrayView archive;
    if (uchar *mapped = size > 0 ? file.map(0, size) : nullptr) {
        archive = QByteArrayView(mapped, size);
    } else {
        // Reached for an empty file, which is not mapped, and wherever mapping fails.
        copied = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return std::unexpected(DocumentParseError::unreadable);
        archive = copied;
    }
    const auto entry = DocxArchive::entry(u"word/document.xml"_s, archive);
    if (!entry)
        return std::unexpected(entry.error());
    // Two layers of result: the outer one fails when the archive cannot be read, the inner one is
    // empty when it has no such entry and so is no Word document.
    if (!*entry)
        return std::unexpected(DocumentParseError::invalidDocx);
    return docxParagraphs(**entry);
}

std::expected<QStringList, DocumentParseError> DocumentImporter::docxParagraphs(const QByteArray &documentXml)
{
    // Prefixed names are matched as they are written ("w:t"): Word always writes this prefix. QXmlStreamReader
    // fetches no external entities and limits how far entities expand.
    QXmlStreamReader reader(documentXml);
    reader.setNamespaceProcessing(false);
    QStringList paragraphs;
    // A paragraph's text arrives in pieces, one or more per run, and is gathered here until its
    // w:p closes. A w:t holding "A", a w:tab and a w:t holding "B" become "A\tB".
    QString current;
    // Characters are also reported for white space between elements and for text outside w:t, such
    // as field instructions; this flag keeps them out.
    bool inText = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.qualifiedName();
            if (name == u"w:t")
                inText = true;
            else if (name == u"w:tab")
                current += u'\t';
            else if (name == u"w:br" || name == u"w:cr")
                current += u'\n';
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QStringView name = reader.qualifiedName();
            if (name == u"w:t") {
                inText = false;
            } else if (name == u"w:p") {
                paragraphs.append(current);
                current.clear();
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (inText)
                current += reader.text();
            break;
        default:
            break;
        }
    }
    // Malformed XML ends the loop just as the end of the document does. Only this check tells them
    // apart, and the paragraphs gathered before the error are dropped.
    if (reader.hasError())
        return std::unexpected(DocumentParseError::invalidDocx);
    QStringList kept;
    for (const QString &paragraph : std::as_const(paragraphs)) {
        // Tab stops in a paragraph's properties are also named w:tab and come before its text;
        // trimming removes the tabs they added.
        if (QString trimmed = paragraph.trimmed(); !trimmed.isEmpty())
            kept.append(std::move(trimmed));
    }
    return kept;
}

} // namespace pelko
