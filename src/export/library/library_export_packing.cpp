/*
 * Finishes an export by writing its root files, packing the folder into an archive and then
 * deleting the folder. packExportFolder drives the steps in that order and returns at the first
 * error. It calls dataJson for the joined document, ExportFiles for the writes and zipFolder for
 * the archive. Nothing is kept between calls; everything needed arrives in Input.
 */
#include "export/library/library_export_packing.h"

#include "core/cancel_token.h"
#include "core/module_loader.h"
#include "export/library/archive_module.h"
#include "export/library/export_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace pelko {

// Works on bytes and parses nothing, so `root` must be an encoded object with at least one key and
// each recording valid JSON by itself. A root ending in "1\n}" is cut back to "1" and continues
// with ",\n  \"recordings\" : [". With no recordings the brackets enclose only line breaks, which
// is still a valid empty array.
QByteArray LibraryExportPacking::dataJson(const QByteArray &root, const QList<QByteArray> &recordings)
{
    QByteArray data = root;
    const qsizetype brace = data.lastIndexOf('}');
    if (brace >= 0)
        data.truncate(brace);
    while (!data.isEmpty() && (data.endsWith('\n') || data.endsWith(' ')))
        data.chop(1);
    data += ",\n  \"recordings\" : [\n";
    for (qsizetype i = 0; i < recordings.size(); ++i) {
        if (i > 0)
            data += ",\n";
        data += recordings.at(i);
    }
    data += "\n  ]\n}\n";
    return data;
}

bool LibraryExportPacking::storesUncompressed(const QString &fileName)
{
    // The suffix is what follows the last dot, in lower case, so "Audio.M4A" is found as "m4a".
    // Compressing such files again would cost time and save next to nothing.
    static const QStringList kCompressed{u"mp3"_s, u"m4a"_s, u"aac"_s, u"mp4"_s,
                                         u"mov"_s, u"m4v"_s, u"pdf"_s, u"docx"_s};
    return kCompressed.contains(QFileInfo(fileName).suffix().toLower());
}

std::error_code LibraryExportPacking::zipFolder(const QString &folder, const QString &archivePath,
                                               const std::function<void(double written)> &onProgress)
{
    ArchiveModule *archives = loadModule<ArchiveModule>();
    // Without the archive module no archive can be written: the error of one that cannot be.
    if (!archives)
        return std::make_error_code(std::errc::io_error);
    const QDir base(folder);
    const QString prefix = base.dirName() + u'/';
    // The folder has an entry of its own, so even an empty one appears in the archive. Directory
    // entries end in "/" and carry no source path.
    QList<ArchiveModule::Entry> entries{{prefix.toUtf8(), {}, false}};
    // Hidden files are packed as well, while symbolic links are skipped, so the archive holds
    // nothing reached through a link.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Names are relative to the folder and then prefixed with its name: "events.md" in "Pelko
        // Export X" becomes "Pelko Export X/events.md".
        const QByteArray name = (prefix + base.relativeFilePath(path)).toUtf8();
        if (info.isDir())
            entries.append({name + '/', {}, false});
        else
            entries.append({name, path, storesUncompressed(info.fileName())});
    }
    return archives->writeZip(archivePath, entries, onProgress);
}

std::expected<QString, std::error_code>
LibraryExportPacking::packExportFolder(const Input &input, const CancelToken *cancel,
                                       const std::function<void(double written)> &onProgress)
{
    const QDir folder(input.exportFolder);
    if (const std::error_code error =
            ExportFiles::writeAtomically(folder.filePath(u"data.json"_s), dataJson(input.root, input.recordings)))
        return std::unexpected(error);
    QList<std::pair<QString, QString>> texts{{u"events.md"_s, input.eventsText}};
    if (input.timetableText)
        texts.append({u"timetable.md"_s, *input.timetableText});
    texts.append({u"README.txt"_s, input.readmeText});
    for (const auto &[name, text] : texts) {
        if (const std::error_code error = ExportFiles::writeAtomically(folder.filePath(name), text.toUtf8()))
            return std::unexpected(error);
    }
    // The token is read here, after the small text files and before the long packing; a cancel
    // that comes later does not stop this function.
    if (cancel && cancel->isCancelled())
        return std::unexpected(std::make_error_code(std::errc::operation_canceled));

    const QDir run(input.runFolder);
    const QString archive = run.filePath(input.exportFolderName + u".zip"_s);
    const QString partial = archive + u".part"_s;
    if (const std::error_code error = zipFolder(input.exportFolder, partial, onProgress))
        return std::unexpected(error);
    // rename(2) replaces an earlier archive only now that the new one is whole.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(archive).constData()) != 0) {
        // errno is saved first because removing the partial file may change it.
        const std::error_code error(errno, std::generic_category());
        QFile::remove(partial);
        return std::unexpected(error);
    }
    // The folder is deleted only once the archive has its final name, so each earlier return
    // leaves the exported files in place.
    QDir(input.exportFolder).removeRecursively();
    return archive;
}

} // namespace pelko
