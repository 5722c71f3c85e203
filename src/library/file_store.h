#pragma once
// The application's own copies of imported files (the Sources folder, each file under a unique name for the life
// of its recording) and a scratch folder for temporary files.
#include "core/cancel_token.h"
#include "library/file_store_error.h"

#include <QString>
#include <expected>
#include <functional>
#include <optional>

class QUuid;

namespace pelko {

class FileStore
{
public:
    struct ImportResult {
        QString storedName; // a new UUID, then "." and the normalised extension when there is one
        qint64 size = 0;
        bool operator==(const ImportResult &) const = default;
    };
    using Progress = std::function<void(double fraction)>;

    static constexpr qint64 kStreamedCopyThreshold = 20'000'000;
    static constexpr qint64 kChunkBytes = 1'048'576;

    // Made when missing (a failure to make it is ignored).
    static QString sourcesFolder();
    // "Recordings/<UUID>" in the application's support folder: where a recording's part files live. Not made here.
    static QString recordingFolder(const QUuid &id);
    static QString tempFolder();
    static void clearTempFolder();

    // Checks the file with the upload policy, then copies it into the Sources folder under a new name. With a
    // progress callback a file of more than 20,000,000 bytes is copied in 1 MiB steps, reporting after each; a
    // smaller one reports 1 once. A failed or cancelled copy leaves nothing behind; the source is only read.
    // Blocks until the copy is done.
    static std::expected<ImportResult, FileStoreError> importFile(const QString &sourcePath,
                                                                  const Progress &progress = {},
                                                                  const CancelToken &cancel = {});
    // Copies the regular file `source` to `destination` in 1 MiB steps, through a temporary file that takes the final
    // name only once it is whole; stops when `cancel` is cancelled. Anything but a regular file is refused before it
    // is opened (notRegularFile). Any thread; blocks until the copy is done.
    static std::expected<void, FileStoreError> copyFile(const QString &source, const QString &destination,
                                                        const CancelToken &cancel = {});
    // The path a stored name stands for; whatever the name holds, it stays inside the Sources folder.
    static QString storedFilePath(const QString &storedName);
    // Removes a stored file; nothing to do without a name. A file that is not there is an error.
    static std::expected<void, FileStoreError> removeStoredFile(const std::optional<QString> &storedName);
    // The bytes of the files directly inside the Sources folder (sub-folders are not entered).
    static qint64 sourcesFolderSize();
    // The bytes of every file under the Recordings folder, sub-folders included. An item whose size cannot be read
    // counts 0, and so does a folder that cannot be listed. Any thread.
    static qint64 recordingsFolderSize();

private:
    FileStore() = delete;
};

} // namespace pelko
