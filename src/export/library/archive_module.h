#pragma once
// The interface of the archive module (libzip, and OpenSSL's libcrypto it brings along), loaded the first time a
// library export writes its archive (core/module_loader.h); the module is built from export/library/archive_module/.
// LibraryExportPacking decides what goes in; the module writes it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <system_error>

namespace pelko {

class ArchiveModule
{
public:
    static constexpr const char *kModuleName = "archive";

    // One entry of the archive.
    struct Entry {
        // The name in UTF-8; a folder's ends in "/".
        QByteArray name;
        // The file whose bytes the entry holds, read only while the archive is written; empty for a folder.
        QString file;
        // Kept as it is instead of deflated.
        bool stored = false;
    };

    virtual ~ArchiveModule() = default;
    // Writes `entries` in their order into a new ZIP archive at `path` (ZIP64 where sizes or counts need it), replacing
    // a file there. On failure nothing is left at `path` and the answer is the system's error where there is one,
    // an I/O error otherwise. `onProgress`, when given, is told the share of the archive written (0 to 1) as the
    // writing goes on, on the writing thread.
    virtual std::error_code writeZip(const QString &path, const QList<Entry> &entries,
                                     const std::function<void(double written)> &onProgress) = 0;
};

} // namespace pelko
