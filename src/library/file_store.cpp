/*
 * Takes files into the application's own storage, and measures, clears and removes what lies
 * there. An import passes the upload policy, gets a fresh stored name, is held against the free
 * room on the disk and then goes through one of two copy routines, chosen by size and by whether
 * the caller wants progress. Both routines compare the source with a snapshot taken before the
 * first byte. Nothing is remembered between calls: the folders on disk are the state, and failures
 * travel back as FileStoreError values.
 */
#include "library/file_store.h"

#include "core/app_paths.h"
#include "core/bilingual_text.h"
#include "core/file_type.h"
#include "core/private_files.h"
#include "core/stored_json.h"
#include "core/text_safety.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUuid>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace file_store_detail {

QString existingFolder(const QString &path)
{
    if (!QFileInfo::exists(path))
        QDir().mkpath(path);
    return path;
}

// In the user's own cache, not the shared /tmp: there another account could have made a folder, or a link to
// somewhere else, under the same name, and this folder is emptied at every launch.
QString tempFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/tmp"_s;
}

// The failure of `device`: the system's message when it has one, else `fallback`.
FileStoreError failureOf(const QFileDevice &device, FileStoreError fallback)
{
    return device.error() != QFileDevice::NoError ? FileStoreError::fileSystem(device.errorString()) : fallback;
}

// Whether the disk holding `folder` has fewer than `bytes` free. A disk whose room cannot be read is not called full.
bool lacksRoom(const QString &folder, qint64 bytes)
{
    const QStorageInfo storage(folder);
    // The comparison is strict: a disk with exactly `bytes` free has room, and 0 bytes are never
    // lacking. bytesAvailable() gives -1 when the room is unknown, hence the test for a negative
    // value.
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < bytes;
}

// A failed write into `output`, told before the partial copy is dropped (dropping it frees the room again and
// overwrites the system's message with Qt's "Writing canceled by application").
FileStoreError writeFailureOf(const QSaveFile &output, const QString &destination, qint64 stillToWrite)
{
    // `stillToWrite` is what remains of the source: with two full chunks of a 25,000,000-byte file
    // copied it is 25,000,000 - 2,097,152 = 22,902,848. With 0, as after a failed flush, the room
    // test cannot hold, so only ResourceError leads to diskFull there.
    if (output.error() == QFileDevice::ResourceError || lacksRoom(QFileInfo(destination).absolutePath(), stillToWrite))
        return FileStoreError::diskFull();
    return failureOf(output, FileStoreError::cannotWrite());
}

// What the source was when the copy began. A file still being written, cut short or replaced meanwhile differs in
// size or change time afterwards.
struct SourceState {
    // -1 stands for a file that does not exist, so a missing source never equals an empty one,
    // whose size is 0.
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const SourceState &) const = default;
};

SourceState stateOf(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? SourceState{info.size(), info.lastModified()} : SourceState{};
}

// Copies in 1 MiB steps, reporting the share copied after each. The copy lands under its final name only when
// it is complete: until commit() it is a temporary file, which QSaveFile removes on every other exit.
std::expected<void, FileStoreError> streamedCopy(const QString &source, const QString &destination,
                                                 const SourceState &before, const FileStore::Progress &progress,
                                                 const CancelToken &cancel)
{
    QFile input(source);
    QSaveFile output(destination);
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly))
        return std::unexpected(FileStoreError::cannotOpen());
    QByteArray buffer(FileStore::kChunkBytes, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        // Looked at once per chunk, so a cancel takes effect when the chunk in progress is done.
        if (cancel.isCancelled()) {
            output.cancelWriting();
            return std::unexpected(FileStoreError::cancelled());
        }
        const qint64 count = input.read(buffer.data(), buffer.size());
        if (count < 0) {
            output.cancelWriting();
            return std::unexpected(failureOf(input, FileStoreError::cannotOpen()));
        }
        if (count == 0)
            break;
        // write() may take fewer bytes than offered, so the rest is offered again from `written`
        // on. A step of 0 counts as a failure, since the loop would otherwise never end.
        for (qint64 written = 0; written < count;) {
            const qint64 step = output.write(buffer.constData() + written, count - written);
            if (step < 1) {
                const FileStoreError failure = writeFailureOf(output, destination, before.size - copied - written);
                output.cancelWriting();
                return std::unexpected(failure);
            }
            written += step;
        }
        copied += count;
        // Capped at 1 because a source that grows during the copy yields more bytes than
        // `before.size`. For 25,000,000 bytes the first full chunk reports about 0.042. `progress`
        // is called without a test, so it must not be empty.
        progress(std::min(double(copied) / double(before.size), 1.0));
    }
    // Both tests come before commit(), so a copy found to differ never takes the final name. The
    // byte count catches a source that ended early or late, the second look a change of size or
    // time since the start.
    if (copied != before.size || stateOf(source) != before) {
        output.cancelWriting();
        return std::unexpected(FileStoreError::sourceChanged());
    }
    // Bytes still buffered can fail to reach the disk. Flushing brings that out while a full disk
    // can still be told from other failures.
    if (!output.flush()) {
        const FileStoreError failure = writeFailureOf(output, destination, 0);
        output.cancelWriting();
        return std::unexpected(failure);
    }
    if (!output.commit())
        return std::unexpected(failureOf(output, FileStoreError::cannotWrite()));
    return {};
}

// The whole copy is one call, so the token is looked at only before the start and a later cancel
// has no effect. An existing destination is removed first, not replaced at the end as in
// streamedCopy, and a failure of the copy or of the check after it removes whatever was written.
std::expected<void, FileStoreError> oneStepCopy(const QString &source, const QString &destination,
                                                const SourceState &before, const CancelToken &cancel)
{
    if (cancel.isCancelled())
        return std::unexpected(FileStoreError::cancelled());
    if (QFileInfo::exists(destination)) {
        QFile existing(destination);
        if (!existing.remove())
            return std::unexpected(FileStoreError::fileSystem(existing.errorString()));
    }
    QFile input(source);
    if (!private_files::copyPrivately(input, destination)) {
        // Measured before the partial copy is removed, because removing it gives its room back and
        // the disk might no longer look full.
        const bool full = lacksRoom(QFileInfo(destination).absolutePath(), before.size);
        QFile::remove(destination);
        return std::unexpected(full ? FileStoreError::diskFull() : failureOf(input, FileStoreError::cannotWrite()));
    }
    if (QFileInfo(destination).size() != before.size || stateOf(source) != before) {
        QFile::remove(destination);
        return std::unexpected(FileStoreError::sourceChanged());
    }
    return {};
}

} // namespace

// `m_rejection` is read without a test because the constructor that fills it is the one behind the
// rejected() factory. The switch has a case for each declared kind, so the empty text at the end
// is only a formality.
QString FileStoreError::description() const
{
    switch (m_kind) {
    case Kind::rejected: return m_rejection->description();
    case Kind::cannotOpen: return appLocalized(u"无法读取所选文件。"_s);
    case Kind::cannotWrite: return appLocalized(u"无法保存文件到本地存储。"_s);
    case Kind::fileSystem: return m_message;
    case Kind::cancelled: return appLocalized(u"已取消导入。"_s);
    case Kind::diskFull:
        return bilingualText(u"导入失败：设备存储空间不够，清理一些空间后再试。"_s,
                             LocalizedText(u"Import failed: not enough storage on this device. Free up some space and "
                                           u"try again."_s));
    case Kind::sourceChanged:
        return bilingualText(u"导入失败：文件在复制时被改动了。等它写完后再导入。"_s,
                             LocalizedText(u"Import failed: the file changed while it was being copied. Wait until "
                                           u"it is complete, then import it again."_s));
    }
    return {};
}

QString FileStore::recordingFolder(const QUuid &id)
{
    return appSupportFolder() + u"/Recordings/"_s + uuidText(id);
}

QString FileStore::sourcesFolder()
{
    return file_store_detail::existingFolder(appSupportFolder() + u"/Sources"_s);
}

QString FileStore::tempFolder()
{
    return file_store_detail::existingFolder(file_store_detail::tempFolderPath());
}

// The path is not taken from tempFolder(), which would make a missing folder only to have it
// deleted. The folder itself goes too; the next tempFolder() makes it again.
void FileStore::clearTempFolder()
{
    QDir(file_store_detail::tempFolderPath()).removeRecursively();
}

std::expected<FileStore::ImportResult, FileStoreError> FileStore::importFile(const QString &sourcePath,
                                                                              const Progress &progress,
                                                                              const CancelToken &cancel)
{
    if (const auto valid = UploadPolicy::validate(sourcePath); !valid)
        return std::unexpected(FileStoreError::rejected(valid.error()));

    const QString extension = UploadPolicy::normalizedExtension(QFileInfo(sourcePath).suffix());
    QString storedName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!extension.isEmpty())
        storedName += u'.' + extension;
    const QString destination = storedFilePath(storedName);

    const file_store_detail::SourceState before = file_store_detail::stateOf(sourcePath);
    const qint64 size = std::max<qint64>(before.size, 0);
    // Told before a byte is written, rather than after filling the disk for nothing.
    if (file_store_detail::lacksRoom(QFileInfo(destination).absolutePath(), size))
        return std::unexpected(FileStoreError::diskFull());
    // Streaming needs both a callback and more than 20,000,000 bytes: a file of exactly 20,000,000
    // goes in one step, one of 20,000,001 is streamed. A larger file without a callback also goes
    // in one step.
    const auto copied = progress && size > kStreamedCopyThreshold
        ? file_store_detail::streamedCopy(sourcePath, destination, before, progress, cancel)
        : file_store_detail::oneStepCopy(sourcePath, destination, before, cancel);
    if (!copied)
        return std::unexpected(copied.error());
    // A streamed copy has already reported 1 with its last chunk, so only the one-step case is
    // reported here.
    if (progress && size <= kStreamedCopyThreshold)
        progress(1.0);

    const QFileInfo stored(destination);
    return ImportResult{storedName, stored.exists() ? stored.size() : size};
}

std::expected<void, FileStoreError> FileStore::copyFile(const QString &source, const QString &destination,
                                                       const CancelToken &cancel)
{
    if (const FileType type = fileTypeOf(source); type != FileType::regular) {
        return std::unexpected(type == FileType::special
                                   ? FileStoreError::rejected(UploadPolicy::Rejection::notRegularFile())
                                   : FileStoreError::cannotOpen());
    }
    // The lambda that does nothing is needed, since calling an empty std::function throws. Free
    // room is not checked up front here; a full disk shows when a write fails.
    return file_store_detail::streamedCopy(source, destination, file_store_detail::stateOf(source), [](double) {},
                                           cancel);
}

QString FileStore::storedFilePath(const QString &storedName)
{
    return sourcesFolder() + u'/' + sanitizedFileName(storedName);
}

std::expected<void, FileStoreError> FileStore::removeStoredFile(const std::optional<QString> &storedName)
{
    if (!storedName)
        return {};
    QFile file(storedFilePath(*storedName));
    if (!file.remove())
        return std::unexpected(FileStoreError::fileSystem(file.errorString()));
    return {};
}

qint64 FileStore::sourcesFolderSize()
{
    qint64 total = 0;
    const QFileInfoList children =
        QDir(sourcesFolder()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &child : children) {
        // Folders are in the listing through AllEntries and are skipped here.
        if (child.isFile())
            total += child.size();
    }
    return total;
}

qint64 FileStore::recordingsFolderSize()
{
    qint64 total = 0;
    // A missing Recordings folder yields no items and so 0; unlike sourcesFolderSize(), measuring
    // does not make the folder. The iterator is not told to follow links, so linked folders are
    // not entered.
    QDirIterator items(appSupportFolder() + u"/Recordings"_s, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (items.hasNext()) {
        const QFileInfo item = items.nextFileInfo();
        // Links are counted as themselves, so nothing outside the folder is measured twice.
        if (!item.isSymLink())
            total += std::max<qint64>(item.size(), 0);
    }
    return total;
}

} // namespace pelko
