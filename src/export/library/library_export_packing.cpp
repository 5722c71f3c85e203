#include "export/library/library_export_packing.h"

#include "core/cancel_token.h"
#include "export/library/export_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace library_export_packing_detail {

std::error_code zipErrorCode(zip_error_t *error)
{
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
        return std::error_code(zip_error_code_system(error), std::generic_category());
    return std::make_error_code(std::errc::io_error);
}

std::error_code archiveError(zip_t *archive)
{
    return zipErrorCode(zip_get_error(archive));
}

} // namespace library_export_packing_detail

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
    static const QStringList kCompressed{u"mp3"_s, u"m4a"_s, u"aac"_s, u"mp4"_s,
                                         u"mov"_s, u"m4v"_s, u"pdf"_s, u"docx"_s};
    return kCompressed.contains(QFileInfo(fileName).suffix().toLower());
}

std::error_code LibraryExportPacking::zipFolder(const QString &folder, const QString &archivePath)
{
    int openError = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const std::error_code code = library_export_packing_detail::zipErrorCode(&error);
        zip_error_fini(&error);
        return code;
    }
    const QDir base(folder);
    const QString prefix = base.dirName() + u'/';
    std::error_code failure;
    if (zip_dir_add(archive, prefix.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
        failure = library_export_packing_detail::archiveError(archive);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (!failure && it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QByteArray name = (prefix + base.relativeFilePath(path)).toUtf8();
        if (info.isDir()) {
            if (zip_dir_add(archive, QByteArray(name + '/').constData(), ZIP_FL_ENC_UTF_8) < 0)
                failure = library_export_packing_detail::archiveError(archive);
            continue;
        }
        // Read from disk only while the archive is written, one file at a time.
        zip_source_t *source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
        if (!source) {
            failure = library_export_packing_detail::archiveError(archive);
            break;
        }
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            failure = library_export_packing_detail::archiveError(archive);
            break;
        }
        const zip_int32_t method = storesUncompressed(info.fileName()) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(archive, zip_uint64_t(index), method, 0) < 0)
            failure = library_export_packing_detail::archiveError(archive);
    }
    if (failure) {
        zip_discard(archive);
        QFile::remove(archivePath);
        return failure;
    }
    if (zip_close(archive) < 0) {
        failure = library_export_packing_detail::archiveError(archive);
        zip_discard(archive);
        QFile::remove(archivePath);
    }
    return failure;
}

std::expected<QString, std::error_code> LibraryExportPacking::packExportFolder(const Input &input,
                                                                              const CancelToken *cancel)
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
    if (cancel && cancel->isCancelled())
        return std::unexpected(std::make_error_code(std::errc::operation_canceled));

    const QDir run(input.runFolder);
    const QString archive = run.filePath(input.exportFolderName + u".zip"_s);
    const QString partial = archive + u".part"_s;
    if (const std::error_code error = zipFolder(input.exportFolder, partial))
        return std::unexpected(error);
    // rename(2) replaces an earlier archive only now that the new one is whole.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(archive).constData()) != 0) {
        const std::error_code error(errno, std::generic_category());
        QFile::remove(partial);
        return std::unexpected(error);
    }
    QDir(input.exportFolder).removeRecursively();
    return archive;
}

} // namespace pelko
