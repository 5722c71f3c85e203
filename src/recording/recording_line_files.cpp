/*
 * Turns lists of transcript and translation segments into journal lines and back. The public
 * functions are thin typed wrappers over templates, so both kinds of segment behave alike.
 * Appending encodes the whole batch first and adds it to the file in place; reading splits on line
 * feeds and drops what does not decode; rewriting first secures the old journal under a backup
 * name and then swaps in a new file. The JSON encoder and the atomic replacement also serve the
 * recording store's own files.
 */
#include "recording/recording_line_files.h"

#include "core/clock.h"
#include "core/file_type.h"
#include "recording/recording_store.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <cmath>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace recording_line_files_detail {

// A line that cannot be encoded is left out and the others still go through, so the result may
// hold fewer lines than the list, or none.
template<typename T>
QByteArray encodeLines(const QList<T> &lines)
{
    QByteArray content;
    for (const T &line : lines) {
        if (const std::optional<QByteArray> encoded = encodeRecordingJson(line.toJson())) {
            content += *encoded;
            content += '\n';
        }
    }
    return content;
}

template<typename T>
void appendLines(const QList<T> &lines, const QString &fileName, const QUuid &id)
{
    if (lines.isEmpty())
        return;
    QByteArray content = encodeLines(lines);
    QFile file(RecordingStore::directory(id) + u'/' + fileName);
    // Append mode puts the write at the end wherever the seek below leaves the position; read
    // access is needed to look at the last byte. Unbuffered, the batch goes straight to the file
    // instead of through QFile's buffer.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        return;
    // A crash in the middle of an earlier append can leave its last line without a line feed. Without one of
    // ours first, the new first line would be glued to that fragment and lost with it.
    if (file.size() > 0) {
        // Starts as a line feed so that a failed seek or read adds nothing.
        char last = '\n';
        if (file.seek(file.size() - 1) && file.getChar(&last) && last != '\n')
            content.prepend('\n');
    }
    file.write(content);
}

template<typename T>
QList<T> readLines(const QString &fileName, const QUuid &id)
{
    QFile file(RecordingStore::folderPath(id) + u'/' + fileName);
    if (!openRegularFile(file))
        return {};
    const QByteArray content = file.readAll();
    QList<T> lines;
    for (const QByteArray &piece : content.split('\n')) {
        // Two finished lines split into three pieces, the last one empty, because each line ends
        // in a line feed.
        if (piece.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(piece, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            continue;
        if (std::optional<T> line = T::fromJson(document.object()))
            lines.append(std::move(*line));
    }
    return lines;
}

// Keeps the journal's current content under a backup name no earlier rewrite used. A second name for the same
// bytes costs no space, so it works on a full disk; a copy stands in where the file system has no hard links.
bool keepBackup(const QString &journal, const QString &folder, const QString &baseName)
{
    const double unixSeconds = std::floor(Clock::shared().now().timeIntervalSince1970());
    const QString stem = folder + u'/' + baseName + u"-old-"_s + QString::number(qint64(unixSeconds));
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const QString backup = stem + (attempt == 1 ? QString() : u'-' + QString::number(attempt)) + u".jsonl"_s;
        // exists() follows symbolic links, so a dangling one needs the second test.
        if (QFileInfo::exists(backup) || QFileInfo(backup).isSymLink())
            continue;
        if (::link(QFile::encodeName(journal).constData(), QFile::encodeName(backup).constData()) == 0)
            return true;
        // link() fails rather than replace an existing name, so a name present now was taken since
        // the check above; any other failure falls back to a copy.
        if (QFileInfo::exists(backup))
            continue; // taken meanwhile
        return QFile::copy(journal, backup);
    }
    return false;
}

template<typename T>
bool rewriteLines(const QList<T> &lines, const QString &baseName, const QUuid &id)
{
    const QByteArray content = encodeLines(lines);
    const QString folder = RecordingStore::directory(id);
    const QString journal = folder + u'/' + baseName + u".jsonl"_s;
    if (QFileInfo::exists(journal) && !keepBackup(journal, folder, baseName))
        return false;
    // The new journal arrives as a separate file renamed over the old name, so a hard-linked
    // backup keeps the old bytes. Writing into the journal in place would change the backup too.
    return replaceFileAtomically(journal, content);
}

} // namespace recording_line_files_detail

std::optional<QByteArray> encodeRecordingJson(const JsonObject &object)
{
    return writeJson(JsonValue(object), JsonWriteOptions{.sortedKeys = false, .escapeSlashes = false});
}

bool replaceFileAtomically(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void appendTranscriptLines(const QList<TranscriptSegment> &lines, const QString &fileName, const QUuid &id)
{
    recording_line_files_detail::appendLines(lines, fileName, id);
}

void appendTranslatideVives(const QList<TranslationSegment> &lines, const QString &fileName, const QUuid &id)
{
    recording_line_files_detail::appendLines(lines, fileName, id);
}

QList<TranscriptSegment> readTranscriptLines(const QString &fileName, const QUuid &id)
{
    return recording_line_files_detail::readLines<TranscriptSegment>(fileName, id);
}

QList<TranslationSegment> readTranslatideVives(const QString &fileName, const QUuid &id)
{
    return recording_line_files_detail::readLines<TranslationSegment>(fileName, id);
}

bool rewriteTranscriptFile(const QList<TranscriptSegment> &lines, const QString &baseName, const QUuid &id)
{
    return recording_line_files_detail::rewriteLines(lines, baseName, id);
}

bool rewriteTranslationFile(const QList<TranslationSegment> &lines, const QString &baseName, const QUuid &id)
{
    return recording_line_files_detail::rewriteLines(lines, baseName, id);
}

} // namespace pelko
