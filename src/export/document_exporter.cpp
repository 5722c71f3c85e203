/*
 * Builds Markdown from a recording's summary, notes, terms or transcript and turns such text into
 * Markdown, plain text, Word or PDF output. Markdown is the common form between the two halves:
 * the builders shield recorded text with a zero-width space where it could pass for block syntax,
 * and plainText relies on that shield when it strips the marks. write is the way to a file; it has
 * the typesetter write a PDF straight to the path, while the other formats become bytes in data
 * and are saved by writeBytes. Failures come back as ExportError values.
 */
#include "export/document_exporter.h"

#include "core/bilingual_text.h"
#include "export/docx_writer.h"
#include "export/export_markdown_parser.h"
#include "export/export_typesetter.h"
#include "core/date_formatters.h"
#include "core/grapheme_text.h"
#include "core/icu_text.h"
#include "core/private_files.h"
#include "model/meeting_project.h"
#include "model/translation_segment.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <memory>
#include <unicode/datefmt.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace document_exporter_detail {

// Builders make a list of lines; trailing empty ones are dropped and the text ends with one line feed.
QString joinLines(QStringList lines)
{
    // Builders can end each entry with an empty line without caring which entry is last; an empty
    // list still gives a single line feed.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(u'\n') + u'\n';
}

QStringList headerBlock(const MeetingProject &project, const QString &section)
{
    // The title line starts with "# ", which is what documentTitle looks for when the Word or PDF
    // title is needed.
    QString title = u"# "_s + project.displayTitle();
    if (!section.isEmpty())
        title += u" · "_s + section;
    // The empty strings become the blank lines that keep the title, the italic meta line and the
    // content separate paragraphs.
    return {title, QString(), u'*' + DocumentExporter::metaLine(project) + u'*', QString()};
}

// The notes document when it holds any text.
std::optional<SummaryDocument> writtenNotes(const MeetingProject &project)
{
    // A notes document may exist and hold nothing but white space; that counts as no notes, so
    // callers need a single test.
    std::optional<SummaryDocument> notes = project.notesDocument();
    if (notes && notes->plainText().trimmed().isEmpty())
        return std::nullopt;
    return notes;
}

// The space between a line's time and its words, in the words' own script: the ideographic space before Chinese,
// Japanese or Korean, an ordinary space before anything else.
QString separatorBefore(const QString &words)
{
    // The zero-width space that shields a line's block marker is no letter of either script.
    const QList<uint> scalars = words.left(3).toUcs4();
    // Three UTF-16 units are enough for the shield and one character stored as a surrogate pair.
    // Empty words find nothing and get the ordinary space.
    const auto first = std::find_if(scalars.cbegin(), scalars.cend(), [](uint c) { return c != 0x200B; });
    return first != scalars.cend() && ExportTypesetter::isCJK(char32_t(*first)) ? QString(QChar(0x3000)) : u" "_s;
}

QString timeStamp(double start)
{
    // Negative, NaN and infinite starts become 0 before the cast, which is undefined for values an
    // integer can't hold.
    const qlonglong seconds = start < 1 || !std::isfinite(start) ? 0 : qlonglong(std::floor(start));
    // Fractions are cut, not rounded: 3725.9 seconds read "01:02:05". Two digits are a minimum, so
    // 100 hours simply take three.
    return u"%1:%2:%3"_s.arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The plain form of a line's block syntax: heading marks and quote marks go, list marks become bullets and boxes,
// a rule becomes an empty line.
void dropBlockMarks(QString &r)
{
    qsizetype hashes = 0;
    while (hashes < r.size() && r[hashes] == u'#')
        ++hashes;
    // Only the first six characters matter for the ticked box; lowering them accepts "[X]" as well
    // as "[x]".
    const QString lower = r.left(6).toLower();
    // The order of the branches matters: a box line also starts with "- ", so boxes are tested
    // before plain list marks. Hash signs count as a heading only with a space after them: "##
    // Plan" becomes "Plan", while "#plan" stays.
    if (hashes > 0 && hashes < r.size() && r[hashes] == u' ')
        r = r.mid(hashes + 1);
    else if (r.startsWith(u"- [ ] "_s) || r.startsWith(u"* [ ] "_s))
        r = u"☐ "_s + r.mid(6);
    else if (lower == u"- [x] "_s || lower == u"* [x] "_s)
        r = u"☑ "_s + r.mid(6);
    else if (r.startsWith(u"- "_s) || r.startsWith(u"* "_s) || r.startsWith(u"+ "_s))
        r = u"• "_s + r.mid(2);
    else if (r.startsWith(u"> "_s))
        r = r.mid(2);
    else if (r == u"---"_s || r == u"***"_s)
        r.clear();
}

} // namespace document_exporter_detail

QString DocumentExporter::ExportError::description() const
{
    // This kind is created with an empty reason, so it has a fixed message; the other kinds show
    // the reason they carry.
    if (kind == Kind::conversionFailed)
        return appLocalized(u"生成文件失败，请重试。"_s);
    return reason;
}

QString DocumentExporter::formatTitle(Format format)
{
    switch (format) {
    case Format::markdown: return u"Markdown (.md)"_s;
    case Format::pdf: return u"PDF (.pdf)"_s;
    case Format::word: return appLocalized(u"Word 文档 (.docx)"_s);
    case Format::plainText: return bilingualText(u"纯文本 (.txt)"_s, u"Plain Text (.txt)");
    }
    return {};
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

QString DocumentExporter::longDateTime(Date date)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kLong, icu::DateFormat::kShort, appLanguageLocale()));
    // ICU hands back a null pointer when it can't make the format; the date is then empty text.
    if (!format)
        return {};
    icu::UnicodeString text;
    // UDate counts milliseconds since the epoch, the unit toMSecsSinceEpoch returns.
    format->format(UDate(date.toDateTime().toMSecsSinceEpoch()), text);
    return fromIcuText(text);
}

QString DocumentExporter::metaLine(const MeetingProject &project)
{
    QString line = longDateTime(project.createdAt());
    // A recording without a known length shows its date alone, with no separator.
    if (project.durationSeconds() > 0)
        line += u" · "_s + durationText(project.durationSeconds());
    return line;
}

QString DocumentExporter::escapeBlockMarkers(const QString &text)
{
    // White space is required after the mark, so "3. Budget" is shielded and "3.5 million" is not.
    static const QRegularExpression numbered(u"^\\d+[.)]\\s"_s, QRegularExpression::UseUnicodePropertiesOption);
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        const QString t = ExportMarkdownParser::trimmed(line);
        if (t.isEmpty())
            continue;
        // The shield makes the marker no longer the first character: a spoken "- 5 degrees" stays
        // text instead of becoming a list item. The trimmed line is used, so a shielded line loses
        // its indentation; other lines stay as they were.
        if (u"#->*+|"_s.contains(t.front()) || numbered.match(t).hasMatch())
            line = QChar(0x200B) + t;
    }
    return lines.join(u'\n');
}

QString DocumentExporter::summaryMarkdown(const MeetingProject &project, const std::optional<MeetingSummary> &summary,
                                          const QList<TranscriptSegment> &segments)
{
    QStringList lines = document_exporter_detail::headerBlock(project, {});
    std::optional<SummaryDocument> document = project.summaryDocument();
    // The project's own summary document has priority. One is built from the summary only when
    // there is none, in the project's style or the standard style if the stored value is not
    // recognised; with neither, a placeholder line is written.
    if (!document && summary) {
        const SummaryStyle style = SummaryStyle::fromRaw(project.summaryStyleRaw()).value_or(SummaryStyle::standard);
        document = SummaryDocument::fromSummary(*summary, segments, style);
    }
    lines.append(document ? document->markdown() : appLocalized(u"（这条录音还没有生成总结。）"_s));
    return document_exporter_detail::joinLines(lines);
}

QString DocumentExporter::summaryAndNotesMarkdown(const MeetingProject &project,
                                                  const std::optional<MeetingSummary> &summary,
                                                  const QList<TranscriptSegment> &segments)
{
    // Headings of one to five marks are moved; a sixth-level one stays, because Markdown has no
    // seventh level.
    static const QRegularExpression heading(u"^#{1,5} "_s);
    const QString text = summaryMarkdown(project, summary, segments);
    const std::optional<SummaryDocument> notes = document_exporter_detail::writtenNotes(project);
    if (!notes)
        return text;
    // The notes' own headings move one level down, under the notes heading.
    QStringList lines = notes->markdown().split(u'\n');
    for (QString &line : lines) {
        if (heading.match(line).hasMatch())
            line.prepend(u'#');
    }
    // The summary text already ends with a line feed, so the one put before "## " makes the blank
    // line that sets the heading apart.
    return text + u"\n## "_s + appLocalized(u"笔记"_s) + u"\n\n"_s + lines.join(u'\n').trimmed() + u'\n';
}

QString DocumentExporter::notesMarkdown(const MeetingProject &project)
{
    QStringList lines = document_exporter_detail::headerBlock(project, appLocalized(u"笔记"_s));
    if (const std::optional<SummaryDocument> notes = document_exporter_detail::writtenNotes(project))
        lines.append(notes->markdown());
    else
        lines.append(bilingualText(u"（这条录音还没有笔记。）"_s, u"(No notes for this recording yet.)"));
    return document_exporter_detail::joinLines(lines);
}

QString DocumentExporter::glossaryMarkdown(const MeetingProject &project, const QList<GlossaryTerm> &terms)
{
    QStringList lines = document_exporter_detail::headerBlock(project, appLocalized(u"术语"_s));
    bool anyTerm = false;
    for (const GlossaryTerm &term : terms) {
        QStringList names;
        // Trimming comes first, so a name of spaces counts as missing; a term with one name gets
        // no separator.
        for (const QString &name : {term.english.trimmed(), term.chinese.trimmed()}) {
            if (!name.isEmpty())
                names.append(name);
        }
        // A term without either name is skipped even if it has an explanation, since it would have
        // no heading.
        if (names.isEmpty())
            continue;
        anyTerm = true;
        lines << u"### "_s + escapeBlockMarkers(names.join(u" · "_s)) << QString();
        if (const QString explanation = term.explanation.trimmed(); !explanation.isEmpty())
            lines << escapeBlockMarkers(explanation) << QString();
    }
    // Tracks written terms rather than the list's size: a list of nameless terms also gets the
    // placeholder.
    if (!anyTerm)
        lines.append(appLocalized(u"（这条录音没有术语。）"_s));
    return document_exporter_detail::joinLines(lines);
}

QString DocumentExporter::transcriptText(const MeetingProject &project, const QList<TranscriptSegment> &segments,
                                         const QHash<qint64, TranslationSegment> &translations)
{
    QStringList lines = document_exporter_detail::headerBlock(project, appLocalized(u"转录"_s));
    bool anySegment = false;
    for (const TranscriptSegment &segment : segments) {
        const QString text = segment.text.trimmed();
        // Segments without words leave no trace, not even their time.
        if (text.isEmpty())
            continue;
        anySegment = true;
        QString words;
        if (segment.speaker && !segment.speaker->trimmed().isEmpty())
            words += escapeBlockMarkers(segment.speaker->trimmed()) + bilingualPlainText(u"："_s, u": "_s);
        // Speaker and text are shielded separately, because either may begin with a marker.
        words += escapeBlockMarkers(text);
        QString line;
        // A segment without a start gets no stamp and begins with its words, which is why these
        // are shielded even though a stamp usually stands before them. With a start of 65 and
        // speaker Ann the line reads "**00:01:05** Ann: Hello".
        if (segment.start)
            line += u"**"_s + document_exporter_detail::timeStamp(*segment.start) + u"**"_s
                  + document_exporter_detail::separatorBefore(words);
        lines.append(line + words);
        const auto translation = translations.constFind(segment.id);
        // Translations are looked up by segment ID, and one that is not done or is empty is left
        // out, so half-finished text does not reach the export. A finished one follows as an
        // italic paragraph.
        if (translation != translations.cend() && translation->state == TranslationSegment::State::done
            && !translation->text.isEmpty())
            lines << QString() << u'*' + escapeBlockMarkers(translation->text.trimmed()) + u'*';
        lines.append(QString());
    }
    if (!anySegment)
        lines.append(appLocalized(u"（这条录音还没有转录内容。）"_s));
    return document_exporter_detail::joinLines(lines);
}

QString DocumentExporter::plainText(const QString &markdown)
{
    QStringList lines = markdown.split(u'\n');
    for (QString &line : lines) {
        qsizetype indent = 0;
        // The indentation is measured apart and put back at the end, so nested list items stay
        // nested in plain text.
        while (indent < line.size() && line[indent] == u' ')
            ++indent;
        // A shielded line is the recording's own text: its "#", "-" or ">" were written by the speaker, not by
        // the exporter, so only the shield goes.
        const bool shielded = indent < line.size() && line[indent] == QChar(0x200B);
        // The shield is removed only after it has been tested above; the other way round, a
        // speaker's own "#" would be taken for a heading.
        line.remove(QChar(0x200B));
        QString r = line.mid(indent);
        if (!shielded)
            document_exporter_detail::dropBlockMarks(r);
        // Inline marks go from shielded lines too. Bold marks must be gone before the italic test
        // below, which looks at single marks at both ends.
        r.remove(u"**"_s).remove(u"__"_s).remove(u"~~"_s).remove(u'`');
        // This unwraps lines that are italic as a whole, such as the meta line and translations.
        // The minimum of three characters leaves at least one between the marks.
        if (r.size() >= 3 && ((r.startsWith(u'*') && r.endsWith(u'*')) || (r.startsWith(u'_') && r.endsWith(u'_'))))
            r = r.mid(1, r.size() - 2);
        line = line.left(indent) + r;
    }
    return lines.join(u'\n');
}

QString DocumentExporter::fileName(const QString &base)
{
    QString name = base;
    // Characters that file systems reserve become spaces before the trim, so those at either end
    // vanish: "?Plan/B?" becomes "Plan B". A base made of nothing else ends up empty and gets the
    // default name.
    for (const QChar forbidden : u"/\\:?%*|\"<>"_s)
        name.replace(forbidden, u' ');
    // 250 bytes leave room for the extension within the 255 bytes a file system allows a name.
    name = graphemePrefix(name.trimmed(), 80, 250);
    return name.isEmpty() ? appLocalized(u"Pelko 导出"_s) : name;
}

QString DocumentExporter::documentTitle(const QString &markdown)
{
    for (const QStringView line : QStringView(markdown).split(u'\n')) {
        // The space after the single mark excludes deeper headings, and a shielded line begins
        // with another character, so recorded text is not taken for the title.
        if (line.startsWith(u"# "_s))
            return ExportMarkdownParser::trimmed(line.mid(2));
    }
    return {};
}

// Gives the bytes of the three formats that can be built in memory. PDF has no such form here:
// asking for it returns conversionFailed, and write therefore handles PDF before it calls this.
std::expected<QByteArray, DocumentExporter::ExportError> DocumentExporter::data(Format format, const QString &markdown)
{
    switch (format) {
    case Format::markdown: return markdown.toUtf8();
    case Format::plainText: return plainText(markdown).toUtf8();
    case Format::word: {
        auto package = DocxWriter::document(ExportMarkdownParser::parse(markdown), documentTitle(markdown));
        // The package's own error text is carried along as the reason, so description() can show
        // it.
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
    if (format == Format::pdf) {
        const ExportTypesetter::StyledText styled = ExportTypesetter::attributedText(ExportMarkdownParser::parse(markdown));
        // Text that yields nothing to lay out is reported as a failure before the typesetter is
        // asked to write to the path.
        if (styled.length() == 0)
            return std::unexpected(ExportError{ExportError::Kind::conversionFailed, {}});
        const auto written = ExportTypesetter::writePDF(styled, documentTitle(markdown), path);
        if (!written)
            return std::unexpected(written.error());
        return {};
    }
    const auto bytes = data(format, markdown);
    if (!bytes)
        return std::unexpected(bytes.error());
    return writeBytes(*bytes, path);
}

std::expected<void, DocumentExporter::ExportError> DocumentExporter::writeBytes(const QByteArray &bytes,
                                                                              const QString &path)
{
    // Has to be asked before the commit, after which the path exists in either case.
    const bool replaces = QFileInfo::exists(path);
    // QSaveFile writes to a temporary file and puts it in place at commit. If any step fails, the
    // function returns without a commit and a file already at the path keeps its old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(ExportError{ExportError::Kind::fileSystem, file.errorString()});
    // Saved where the user chose, a new file gets the modes their other programs give theirs, not the program's
    // private ones; one it replaces keeps its own.
    if (!replaces)
        file.setPermissions(private_files::userFilePermissions());
    // A short write counts as a failure, and commit is then not reached; commit itself can also
    // fail, for instance when the rename is refused.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return std::unexpected(ExportError{ExportError::Kind::fileSystem, file.errorString()});
    return {};
}

} // namespace pelko
