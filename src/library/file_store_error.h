#pragma once
#include "library/upload_policy.h"

#include <QString>
#include <optional>

namespace pelko {

// Why a file could not be taken into, or removed from, the application's own storage.
class FileStoreError
{
public:
    enum class Kind { rejected, cannotOpen, cannotWrite, fileSystem, cancelled, diskFull, sourceChanged };

    // The file failed a check of the upload policy; nothing was written.
    static FileStoreError rejected(const UploadPolicy::Rejection &rejection) { return FileStoreError(rejection); }
    static FileStoreError cannotOpen() { return FileStoreError(Kind::cannotOpen); }
    static FileStoreError cannotWrite() { return FileStoreError(Kind::cannotWrite); }
    // The operating system's own account of a failure.
    static FileStoreError fileSystem(const QString &message) { return FileStoreError(Kind::fileSystem, message); }
    static FileStoreError cancelled() { return FileStoreError(Kind::cancelled); }
    // The disk holding the library has no room for the copy.
    static FileStoreError diskFull() { return FileStoreError(Kind::diskFull); }
    // The source grew, shrank or was rewritten while it was copied: the copy would not be the file the user meant.
    static FileStoreError sourceChanged() { return FileStoreError(Kind::sourceChanged); }

    Kind kind() const { return m_kind; }
    const std::optional<UploadPolicy::Rejection> &rejection() const { return m_rejection; }
    QString systemMessage() const { return m_message; }
    QString description() const;
    bool operator==(const FileStoreError &) const = default;

private:
    explicit FileStoreError(Kind kind, QString message = {}) : m_kind(kind), m_message(std::move(message)) {}
    explicit FileStoreError(const UploadPolicy::Rejection &rejection) : m_kind(Kind::rejected), m_rejection(rejection) {}

    Kind m_kind;
    std::optional<UploadPolicy::Rejection> m_rejection;
    QString m_message;
};

} // namespace pelko
