/*
 * Turns a text file into numbered transcript lines: strict UTF-8 decoding, a split at line breaks,
 * a cut to length, then numbering. The source kind picks the path, and only the text kinds open
 * the file. A result is returned only after one last check that it holds characters.
 */
#include "import/document_segments.h"

#include "core/grapheme_text.h"
#include "transcription/sentence_merging.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace pelko {

namespace document_segments_detail {

std::expected<QString, DocumentParseError> readUtf8(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(DocumentParseError::unreadable);
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before a failure, so the error state is what tells a
    // partly read file from a complete one.
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(DocumentParseError::unreadable);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // Malformed bytes decode to replacement characters without stopping, so this flag is what
    // keeps garbled text out of the transcript.
    if (decoder.hasError())
        return std::unexpected(DocumentParseError::unreadable);
    return text;
}

} // namespace document_segments_detail

QList<TranscriptSegment> plainTextSegments(const QString &text, qsizetype maxCharacters)
{
    QList<TranscriptSegment> segments;
    const auto addLine = [&segments](const QString &line) {
        TranscriptSegment segment;
        segment.text = line;
        segments.append(segment);
    };
    for (const QString &paragraph : text.split(QRegularExpression(u"\r\n|\r|\n"_s))) {
        const QString trimmed = paragraph.trimmed();
        if (trimmed.isEmpty())
            continue;
        for (QString piece : splitTextBySentences(trimmed, maxCharacters)) {
            // A sentence past the limit has no better place to be cut than the limit itself.
            while (graphemeCount(piece) > maxCharacters) {
                // With a limit of 500, an unspaced sentence of 1200 characters gives lines of 500,
                // 500 and 200. The limit must be at least 1, or no round would shorten the piece.
                const QString head = graphemePrefix(piece, maxCharacters);
                addLine(head);
                // Both head.size() and mid() count UTF-16 units, while the limit counts graphemes,
                // which may span several units.
                piece = piece.mid(head.size()).trimmed();
            }
            if (!piece.isEmpty())
                addLine(piece);
        }
    }
    return segments;
}

std::expected<QList<TranscriptSegment>, DocumentParseError> readDocumentSegments(const QString &filePath,
                                                                                 SourceKind kind)
{
    QList<TranscriptSegment> segments;
    switch (kind.value()) {
    case SourceKind::text:
    case SourceKind::pasted: {
        const auto text = document_segments_detail::readUtf8(filePath);
        if (!text)
            return std::unexpected(text.error());
        segments = plainTextSegments(*text, kDocumentLineCharacters);
        break;
    }
    case SourceKind::pdf:
    case SourceKind::docx:
    case SourceKind::subtitle:
        // Their readers come with the upload page; until then such a file is honestly unreadable.
        return std::unexpected(DocumentParseError::unreadable);
    // These kinds leave the list empty and so end as emptyContent below.
    case SourceKind::audio:
    case SourceKind::video:
    case SourceKind::recording:
        break;
    }
    segments = TranscriptSegment::renumbered(std::move(segments));
    if (TranscriptSegment::totalCharacters(segments) < 1)
        return std::unexpected(DocumentParseError::emptyContent);
    return segments;
}

} // namespace pelko
