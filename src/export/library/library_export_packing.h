#pragma once
// The last stage of a library export: data.json spliced from the encoded root and recordings, the root's text
// files, then one ZIP archive of the export folder beside it. Runs on a worker thread; touches only the run folder.
#include <QByteArray>
#include <QList>
#include <QString>
#include <expected>
#include <functional>
#include <optional>
#include <system_error>

namespace pelko {

class CancelToken;

class LibraryExportPacking
{
public:
    LibraryExportPacking() = delete;

    struct Input {
        QByteArray root; // the encoded root object, without recordings
        QList<QByteArray> recordings; // one encoded recording each, in the run's order
        QString exportFolder; // "<run folder>/Pelko Export <stamp>", holding Recordings/ and Trash/
        QString eventsText;
        std::optional<QString> timetableText;
        QString readmeText;
        QString runFolder;
        QString exportFolderName;
    };

    // The root cut at its last "}" (and the line breaks and spaces before it), the recordings key, the entries
    // joined by ",\n" and the closing bytes: one JSON object whose last key is "recordings".
    static QByteArray dataJson(const QByteArray &root, const QList<QByteArray> &recordings);
    // Whether an entry of this name is stored as it is: media and documents that are compressed already.
    static bool storesUncompressed(const QString &fileName);

    // Writes data.json, events.md, timetable.md (only with a text) and README.txt, checks `cancel` once, then
    // packs the export folder into "<run folder>/<export folder name>.zip" (written as ".zip.part" and renamed
    // when complete, replacing an earlier archive) and removes the export folder. Returns the archive's path.
    // `onProgress` is told the share of the archive written, on the packing thread.
    static std::expected<QString, std::error_code>
    packExportFolder(const Input &input, const CancelToken *cancel = nullptr,
                     const std::function<void(double written)> &onProgress = {});
    // Packs `folder` into `archivePath`, each entry under "<folder's name>/": ZIP64 where sizes or counts need
    // it, every file streamed from disk. An I/O error when the archive module (export/library/archive_module.h)
    // cannot be loaded.
    static std::error_code zipFolder(const QString &folder, const QString &archivePath,
                                     const std::function<void(double written)> &onProgress = {});
};

} // namespace pelko
