/*
 * Gathers what a library export keeps of one recording as lists of named texts and named file
 * copies, then puts them into a folder. Construction reads the project and settles every name;
 * write() just walks the finished lists, texts first, and needs no project. The transcript is
 * fetched once and shared by the transcript text, its translation and the minutes. A text whose
 * part of the project is absent is left out of the list, while a source file that is gone is
 * noticed when writing.
 */
#include "export/library/recording_snapshot.h"

#include "core/bilingual_text.h"
#include "core/cancel_token.h"
#include "core/text_safety.h"
#include "export/document_exporter.h"
#include "export/library/export_files.h"
#include "export/library/export_names.h"
#include "library/file_store.h"
#include "model/meeting_project.h"
#include "processing/minutes_markdown.h"
#include "recording/recording_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <filesystem>

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_snapshot_detail {

// Both texts are built from the same kept segments, so translation.txt follows the order of
// transcript.txt, and a translation of a blank or removed segment is dropped.
void addTranscriptTexts(QList<RecordingSnapshot::Text> &texts, const MeetingProject &project,
                        const QList<TranscriptSegment> &transcript)
{
    QList<const TranscriptSegment *> kept;
    for (const TranscriptSegment &segment : transcript) {
        if (!segment.text.trimmed().isEmpty())
            kept.append(&segment);
    }
    // With nothing said there is neither file, even if translations exist.
    if (kept.isEmpty())
        return;
    const QString header = project.displayTitle() + u'\n' + DocumentExporter::longDateTime(project.createdAt())
        + u"\n\n"_s;
    QStringList lines;
    for (const TranscriptSegment *segment : kept)
        lines.append(transcriptExportLine(*segment, segment->text));
    texts.append({u"transcript.txt"_s, header + lines.join(u'\n')});

    QHash<qint64, QString> translated;
    for (const TranslationSegment &entry : project.translations()) {
        if (entry.state == TranslationSegment::State::done && !translated.contains(entry.segmentID))
            translated.insert(entry.segmentID, entry.text);
    }
    QStringList translationLines;
    for (const TranscriptSegment *segment : kept) {
        const auto it = translated.constFind(segment->id);
        if (it != translated.cend())
            translationLines.append(transcriptExportLine(*segment, *it));
    }
    if (!translationLines.isEmpty())
        texts.append({u"translation.txt"_s, header + translationLines.join(u'\n')});
}

QString chatMarkdown(const MeetingProject &project)
{
    QStringList lines{u"# "_s + project.displayTitle() + u" · AI Chat"_s, QString()};
    // The heading is in the list from the start, so the list's size cannot tell whether there was
    // a turn. The empty string returned without one makes the constructor leave out chat.md.
    bool any = false;
    for (const ChatConversation &conversation : project.conversations()) {
        if (conversation.turns.isEmpty())
            continue;
        any = true;
        for (const ChatTurn &turn : conversation.turns) {
            const QString label = turn.role == ChatTurn::Role::assistant ? u"Pelko AI"_s
                                                                          : bilingualText(u"我"_s, u"Me"_s);
            // An answer that has no content shows its error instead, if it has one.
            const QString text = !turn.content.isEmpty() ? turn.content : turn.error.value_or(QString());
            lines << u"**"_s + label + u"**"_s << QString() << text << QString();
        }
        // The blank entry after each turn matters here: Markdown reads "---" directly under text
        // as making that text a heading.
        lines << u"---"_s << QString();
    }
    return any ? lines.join(u'\n') : QString();
}

} // namespace recording_snapshot_detail

RecordingSnapshot::RecordingSnapshot(const MeetingProject &project, const std::optional<QString> &categoryName)
    : categoryName(categoryName)
{
    const QList<TranscriptSegment> transcript = project.transcript();
    recording_snapshot_detail::addTranscriptTexts(texts, project, transcript);

    const std::optional<MeetingSummary> summary = project.summary();
    // A summary document takes precedence over minutes built from the plain summary. The glossary
    // depends on the plain summary alone, so it can stand beside either.
    if (const std::optional<SummaryDocument> document = project.summaryDocument())
        texts.append({u"summary.md"_s, u"# "_s + project.displayTitle() + u"\n\n"_s + document->markdown()});
    else if (summary)
        texts.append({u"summary.md"_s, minutesMarkdown(project, *summary, transcript)});
    if (summary && !summary->terms.isEmpty())
        texts.append({u"glossary.md"_s, DocumentExporter::glossaryMarkdown(project, summary->terms)});
    if (project.hasNotes()) {
        if (const std::optional<SummaryDocument> notes = project.notesDocument()) {
            texts.append({u"notes.md"_s, u"# "_s + project.displayTitle() + u" · "_s
                                             + bilingualText(u"笔记"_s, u"Notes"_s) + u"\n\n"_s + notes->markdown()});
        }
    }
    if (const QString chat = recording_snapshot_detail::chatMarkdown(project); !chat.isEmpty())
        texts.append({u"chat.md"_s, chat});

    const QList<RecordingPart> parts = project.recordingParts();
    if (!parts.isEmpty()) {
        const QDir audioFolder(RecordingStore::directory(project.id()));
        // The number is the part's place in the list, counted from 1: if the second of three parts
        // has a refused name, the third is still audio-3.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString &partName = parts.at(i).fileName;
            QString extension = QFileInfo(partName).suffix();
            if (extension.isEmpty())
                extension = u"caf"_s;
            const QString name = parts.size() < 2 ? u"audio."_s + extension
                                                  : u"audio-%1.%2"_s.arg(i + 1).arg(extension);
            // A synced name such as "../x" would reach any file of the user.
            const QString source = isPlainPartFileName(partName) ? audioFolder.filePath(partName) : QString();
            files.append({source, name});
        }
    }
    if (const std::optional<QString> stored = project.storedFileName()) {
        // The stored name finds the file on disk, while the copy is named after the imported file
        // where that name is known. The prefix keeps an import called summary.md apart from the
        // summary written here.
        const QString source = QDir(FileStore::sourcesFolder()).filePath(sanitizedFileName(*stored));
        QString safe = exportSafeName(project.sourceFileName().value_or(*stored), 80);
        if (safe.isEmpty())
            safe = QFileInfo(source).fileName();
        files.append({source, u"source-"_s + safe});
    }
}

QStringList RecordingSnapshot::fileNames() const
{
    QStringList names;
    for (const File &file : files)
        names.append(file.name);
    return names;
}

std::error_code RecordingSnapshot::write(const QString &folder, const CancelToken *cancel) const
{
    // A folder that already exists is no error, so an export can go into it again.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error)
        return error;
    const QDir dir(folder);
    const auto cancelled = [cancel] { return cancel && cancel->isCancelled(); };
    for (const Text &text : texts) {
        if (cancelled())
            return std::make_error_code(std::errc::operation_canceled);
        if (const std::error_code failed = ExportFiles::writeAtomically(dir.filePath(text.name), text.content.toUtf8()))
            return failed;
    }
    for (const File &file : files) {
        if (cancelled())
            return std::make_error_code(std::errc::operation_canceled);
        // A missing source is not a failure: the other files are still written, and its name stays
        // in fileNames().
        if (file.source.isEmpty() || !QFileInfo::exists(file.source))
            continue;
        if (const std::error_code failed = ExportFiles::linkOrCopy(file.source, dir.filePath(file.name)))
            return failed;
    }
    return {};
}

} // namespace pelko
