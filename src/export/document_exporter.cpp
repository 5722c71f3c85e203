#include "export/document_exporter.h"

#include "core/bilingual_text.h"
#include "export/docx_writer.h"
#include "export/export_markdown_parser.h"
#include "model/clock_text.h"
#include "model/meeting_project.h"
#include "processing/minutes_markdown.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace pelko {

namespace document_exporter_detail {

QString detailsLine(const MeetingProject &project)
{
    QString line = QLocale(QLocale::C).toString(project.createdAt().toDateTime().toLocalTime(), u"yyyy-MM-dd HH:mm"_s);
    if (project.durationSeconds() > 0)
        line += u" · "_s + model::clockText(project.durationSeconds());
    return u'*' + line + u'*';
}

bool hasSummaryContent(const MeetingProject &project, const std::optional<MeetingSummary> &summary)
{
    return summary || project.summaryDocument();
}

} // namespace document_exporter_detail

QString DocumentExporter::ExportError::description() const
{
    if (kind == Kind::conversionFailed)
        return appLocalized(u"生成文件失败，请重试。"_s);
    return reason;
}

QString DocumentExporter::fileExtension(Format format)
{
    switch (format) {
    case Format::markdown: return u"md"_s;
    case Format::pdf: return u"pdf"_s;
    case Format::word: return u"docx"_s;
    case Format::plainText: return u"txt"_s;
    }
    return {};
}

QString DocumentExporter::contentType(Format format)
{
    switch (format) {
    case Format::markdown: return u"text/markdown"_s;
    case Format::pdf: return u"application/pdf"_s;
    case Format::word: return u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s;
    case Format::plainText: return u"text/plain"_s;
    }
    return {};
}

QString DocumentExporter::summaryMarkdown(const MeetingProject &project, const std::optional<MeetingSummary> &summary,
                                          const QList<TranscriptSegment> &segments)
{
    QString text = u"# "_s + project.displayTitle() + u"\n\n"_s + document_exporter_detail::detailsLine(project)
        + u"\n\n"_s;
    if (const std::optional<SummaryDocument> document = project.summaryDocument())
        return text + document->markdown();
    if (summary) {
        const SummaryStyle style = SummaryStyle::fromRaw(project.summaryStyleRaw()).value_or(SummaryStyle::standard);
        return text + SummaryDocument::fromSummary(*summary, segments, style).markdown();
    }
    return text + appLocalized(u"（这条录音还没有生成总结。）"_s) + u'\n';
}

QString DocumentExporter::summaryAndNotesMarkdown(const MeetingProject &project,
                                                  const std::optional<MeetingSummary> &summary,
                                                  const QList<TranscriptSegment> &segments)
{
    QString text = summaryMarkdown(project, summary, segments);
    if (project.hasNotes()) {
        if (!text.endsWith(u'\n'))
            text += u'\n';
        text += u'\n' + notesMarkdown(project);
    }
    return text;
}

QString DocumentExporter::notesMarkdown(const MeetingProject &project)
{
    const QString heading = u"## "_s + appLocalized(u"笔记"_s) + u"\n\n"_s;
    const std::optional<SummaryDocument> notes = project.notesDocument();
    if (!project.hasNotes() || !notes)
        return heading + bilingualText(u"（这条录音还没有笔记。）"_s, u"(No notes for this recording yet.)") + u'\n';
    return heading + notes->markdown();
}

QString DocumentExporter::glossaryMarkdown(const MeetingProject &project, const QList<GlossaryTerm> &terms)
{
    Q_UNUSED(project);
    QString text = u"## "_s + appLocalized(u"术语"_s) + u"\n\n"_s;
    if (terms.isEmpty())
        return text + appLocalized(u"（这条录音没有术语。）"_s) + u'\n';
    text += u"| English | 中文 | "_s + appLocalized(u"解释"_s) + u" |\n| --- | --- | --- |\n"_s;
    for (const GlossaryTerm &term : terms)
        text += glossaryRow(term) + u'\n';
    return text;
}

QString DocumentExporter::transcriptText(const MeetingProject &project, const QList<TranscriptSegment> &segments,
                                         const QHash<qint64, QString> &translations)
{
    Q_UNUSED(project);
    QString text = u"## "_s + appLocalized(u"转录"_s) + u"\n\n"_s;
    if (segments.isEmpty())
        return text + appLocalized(u"（这条录音还没有转录内容。）"_s) + u'\n';
    for (const TranscriptSegment &segment : segments) {
        QString line = u'[' + model::clockText(segment.start.value_or(0)) + u"] "_s;
        if (segment.speaker && !segment.speaker->isEmpty())
            line += *segment.speaker + u": "_s;
        text += line + segment.text + u'\n';
        const QString translation = translations.value(segment.id).trimmed();
        if (!translation.isEmpty())
            text += u'*' + translation + u"*\n"_s;
        text += u'\n';
    }
    return text;
}

QString DocumentExporter::plainText(const QString &markdown)
{
    static const QRegularExpression heading(u"^#{1,6}\\s+"_s);
    static const QRegularExpression rule(u"^\\s*([-*_])\\s*(\\1\\s*){2,}$"_s);
    static const QRegularExpression todo(u"^(\\s*)[-*+]\\s+\\[( |x|X)\\]\\s+"_s);
    static const QRegularExpression bullet(u"^(\\s*)[-*+]\\s+"_s);
    static const QRegularExpression emphasis(u"(\\*\\*|__|\\*|_|~~)(?=\\S)(.+?)(?<=\\S)\\1"_s);
    QStringList lines;
    for (QString line : markdown.split(u'\n')) {
        if (rule.match(line).hasMatch())
            continue;
        line.remove(heading);
        if (const QRegularExpressionMatch match = todo.match(line); match.hasMatch()) {
            const bool done = match.captured(2).compare(u"x"_s, Qt::CaseInsensitive) == 0;
            line = match.captured(1) + (done ? u"☑ "_s : u"☐ "_s) + line.mid(match.capturedLength());
        } else if (const QRegularExpressionMatch match = bullet.match(line); match.hasMatch()) {
            line = match.captured(1) + u"• "_s + line.mid(match.capturedLength());
        }
        line.replace(emphasis, u"\\2"_s);
        lines << line;
    }
    return lines.join(u'\n');
}

QString DocumentExporter::fileName(const QString &base)
{
    QString name = base;
    for (const QChar forbidden : u"/\\:?%*|\"<>"_s)
        name.replace(forbidden, u' ');
    name = name.trimmed().left(80);
    return name.isEmpty() ? appLocalized(u"Pelko 导出"_s) : name;
}

QString DocumentExporter::documentTitle(const QString &markdown)
{
    for (const QStringView line : QStringView(markdown).split(u'\n')) {
        if (line.startsWith(u"# "_s))
            return ExportMarkdownParser::trimmed(line.mid(2));
    }
    return {};
}

std::expected<QByteArray, DocumentExporter::ExportError> DocumentExporter::data(Format format, const QString &markdown)
{
    switch (format) {
    case Format::markdown: return markdown.toUtf8();
    case Format::plainText: return plainText(markdown).toUtf8();
    case Format::word: {
        auto package = DocxWriter::document(ExportMarkdownParser::parse(markdown), documentTitle(markdown));
        if (!package)
            return std::unexpected(ExportError{ExportError::Kind::wordPackage, package.error().description()});
        return *package;
    }
    case Format::pdf: break;
    }
    return std::unexpected(ExportError{ExportError::Kind::conversionFailed, {}});
}

std::expected<void, DocumentExporter::ExportError> DocumentExporter::write(Format format, const QString &markdown,
                                                                         const QString &path)
{
    const auto bytes = data(format, markdown);
    if (!bytes)
        return std::unexpected(bytes.error());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(ExportError{ExportError::Kind::fileSystem, file.errorString()});
    if (file.write(*bytes) != bytes->size() || !file.commit())
        return std::unexpected(ExportError{ExportError::Kind::fileSystem, file.errorString()});
    return {};
}

} // namespace pelko
