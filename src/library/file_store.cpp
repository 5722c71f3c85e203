#include "library/file_store.h"

#include "core/app_paths.h"
#include "core/bilingual_text.h"
#include "core/stored_json.h"
#include "core/text_safety.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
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

// Copies in 1 MiB steps, reporting the share copied after each. The copy lands under its final name only when
// it is complete: until commit() it is a temporary file, which QSaveFile removes on every other exit.
std::expected<void, FileStoreError> streamedCopy(const QString &source, const QString &destination, qint64 size,
                                                 const FileStore::Progress &progress, const CancelToken &cancel)
{
    QFile input(source);
    QSaveFile output(destination);
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly))
        return std::unexpected(FileStoreError::cannotOpen());
    QByteArray buffer(FileStore::kChunkBytes, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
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
        for (qint64 written = 0; written < count;) {
            const qint64 step = output.write(buffer.constData() + written, count - written);
            if (step < 1) {
                output.cancelWriting();
                return std::unexpected(failureOf(output, FileStoreError::cannotWrite()));
            }
            written += step;
        }
        copied += count;
        progress(std::min(double(copied) / double(size), 1.0));
    }
    if (!output.commit())
        return std::unexpected(failureOf(output, FileStoreError::cannotWrite()));
    return {};
}

std::expected<void, FileStoreError> oneStepCopy(const QString &source, const QString &destination,
                                                const CancelToken &cancel)
{
    if (cancel.isCancelled())
        return std::unexpected(FileStoreError::cancelled());
    if (QFileInfo::exists(destination)) {
        QFile existing(destination);
        if (!existing.remove())
            return std::unexpected(FileStoreError::fileSystem(existing.errorString()));
    }
    QFile input(source);
    if (!input.copy(destination)) {
        QFile::remove(destination);
        return std::unexpected(failureOf(input, FileStoreError::cannotWrite()));
    }
    return {};
}

} // namespace

QString FileStoreError::description() const
{
    switch (m_kind) {
    case Kind::rejected: return m_rejection->description();
    case Kind::cannotOpen: return appLocalized(u"无法读取所选文件。"_s);
    case Kind::cannotWrite: return appLocalized(u"无法保存文件到本地存储。"_s);
    case Kind::fileSystem: return m_message;
    case Kind::cancelled: return appLocalized(u"已取消导入。"_s);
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

    const QFileInfo source(sourcePath);
    const qint64 size = source.exists() ? source.size() : 0;
    const auto copied = progress && size > kStreamedCopyThreshold
        ? file_store_detail::streamedCopy(sourcePath, destination, size, progress, cancel)
        : file_store_detail::oneStepCopy(sourcePath, destination, cancel);
    if (!copied)
        return std::unexpected(copied.error());
    if (progress && size <= kStreamedCopyThreshold)
        progress(1.0);

    const QFileInfo stored(destination);
    return ImportResult{storedName, stored.exists() ? stored.size() : size};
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
        if (child.isFile())
            total += child.size();
    }
    return total;
}

qint64 FileStore::recordingsFolderSize()
{
    qint64 total = 0;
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
