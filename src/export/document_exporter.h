#pragma once
// The texts a recording is copied, saved and shared as (summary, notes, transcript, glossary as Markdown, and the
// plain-text form of any of them), the safe base name of an exported file, and the atomic write of a file.
#include "core/date.h"

#include <QHash>
#include <QByteArray>
#include <QList>
#include <QString>
#include <expected>
#include <optional>

namespace pelko {

class MeetingProject;
struct GlossaryTerm;
struct MeetingSummary;
struct TranscriptSegment;
struct TranslationSegment;

class DocumentExporter
{
public:
    enum class Format : quint8 { markdown, pdf, word, plainText };
    static constexpr std::array<Format, 4> kFormats{Format::markdown, Format::pdf, Format::word, Format::plainText};
    // The MIME type that marks a drag of an export out of the window; the application's own drop targets refuse
    // drags carrying it. Its data is the one byte 0x01.
    static constexpr auto kExportDragMimeType = "application/x-online.pelkoworks.export-drag";

    struct ExportError {
        // wordPackage: the Word package passed its container's limits.
        enum class Kind : quint8 { conversionFailed, fileSystem, wordPackage };
        Kind kind = Kind::conversionFailed;
        // The file system's or the Word writer's own words for a failed write.
        QString reason;
        QString description() const;
    };

    static QString fileExtension(Format format);
    // The format's menu title: "Markdown (.md)", "PDF (.pdf)", "Word 文档 (.docx)", "纯文本 (.txt)".
    static QString formatTitle(Format format);
    // The MIME type the save dialog filters by.
    static QString contentType(Format format);

    // The creation time (long date, short time) and the length, in the in-app language.
    static QString metaLine(const MeetingProject &project);
    // A long date and a short time in the in-app language's locale and the current time zone.
    static QString longDateTime(Date date);
    // Free text of a recording gets a leading U+200B on every line that would otherwise start a Markdown block.
    static QString escapeBlockMarkers(const QString &text);
    static QString summaryMarkdown(const MeetingProject &project, const std::optional<MeetingSummary> &summary,
                                   const QList<TranscriptSegment> &segments);
    static QString summaryAndNotesMarkdown(const MeetingProject &project,
                                           const std::optional<MeetingSummary> &summary,
                                           const QList<TranscriptSegment> &segments);
    static QString notesMarkdown(const MeetingProject &project);
    static QString glossaryMarkdown(const MeetingProject &project, const QList<GlossaryTerm> &terms);
    // `translations` maps a line's id to its translation; failed and empty ones are left out.
    static QString transcriptText(const MeetingProject &project, const QList<TranscriptSegment> &segments,
                                  const QHash<qint64, TranslationSegment> &translations);
    // Heading, quote and emphasis marks and rules removed, list marks as bullets, to-dos as check boxes.
    static QString plainText(const QString &markdown);
    // A base name with no character a file system refuses, at most 80 characters, never empty.
    static QString fileName(const QString &base);
    // The text of the first "# " line, or empty.
    static QString documentTitle(const QString &markdown);
    // The file's bytes; PDF has none here, it is only ever written to a file.
    static std::expected<QByteArray, ExportError> data(Format format, const QString &markdown);
    // Writes `markdown` in `format` to `path` through a temporary file that replaces the target only when it is
    // complete, so a failed write leaves no partial file. A PDF of nothing visible is conversionFailed.
    static std::expected<void, ExportError> write(Format format, const QString &markdown, const QString &path);
    // The same complete-or-nothing write of bytes as they are.
    static std::expected<void, ExportError> writeBytes(const QByteArray &bytes, const QString &path);
};

} // namespace pelko
