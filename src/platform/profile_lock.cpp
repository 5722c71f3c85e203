#include "platform/profile_lock.h"

#include "core/file_type.h"

#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace profile_lock_detail {

// What a lock file holds: the holder's process id and its computer's name, a line each.
constexpr qint64 kMaxFileBytes = 4096;
// How often a lock file replaced between its open and its lock is opened again before the lock counts as held.
constexpr int kReopenLimit = 8;

// Whether `fd` is still the file at `path`: not deleted nor replaced by another since it was opened.
bool isFileAt(int fd, const QByteArray &path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

} // namespace profile_lock_detail

ProfileLock::ProfileLock(const QString &folder)
    : m_folder(folder)
    , m_path(folder + u'/' + QLatin1StringView(kFileName))
{
}

ProfileLock::~ProfileLock()
{
    // The file stays: removing it would let a launch lock a new file while another still holds the old one.
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

ProfileLock::FolderLock ProfileLock::lockFolder()
{
    // Close-on-exec, as the file: a program this process starts must not keep the profile locked after it ends.
    const int fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FolderLock::unsupported;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? FolderLock::held : FolderLock::unsupported;
    }
    m_folderFd = fd;
    return FolderLock::taken;
}

ProfileLock::Outcome ProfileLock::lockFile()
{
    const QByteArray path = QFile::encodeName(m_path);
    for (int attempt = 0; attempt < profile_lock_detail::kReopenLimit; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // A file that cannot be written (a read-only disk) still takes the lock.
        if (fd < 0 && (errno == EROFS || errno == EACCES))
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Outcome::unavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Outcome::held : Outcome::unavailable;
        }
        // A holder that gave the profile up may have had its file deleted or replaced between this open and this
        // lock: the lock is then on a file nobody else will open. Open what the path names now.
        if (profile_lock_detail::isFileAt(fd, path)) {
            m_fd = fd;
            return Outcome::taken;
        }
        ::close(fd);
    }
    return Outcome::held;
}

ProfileLock::Outcome ProfileLock::tryTake()
{
    if (m_fd >= 0)
        return Outcome::taken;
    // The folder first: a holder keeps it locked even when its lock file was deleted from under it.
    if (lockFolder() == FolderLock::held)
        return Outcome::held;
    const Outcome file = lockFile();
    if (file != Outcome::taken) {
        if (m_folderFd >= 0)
            ::close(m_folderFd);
        m_folderFd = -1;
        return file;
    }
    const int fd = m_fd;
    // Only for telling a later launch who has the profile: the lock is the flock whatever the file says, so the
    // text is not synced to the disk (a file that cannot be written goes on naming its last writer).
    const QByteArray text = QByteArray::number(qint64(::getpid())) + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.constData(), size_t(text.size()), 0);
    }
    return Outcome::taken;
}

std::optional<ProfileLock::Holder> ProfileLock::holder() const
{
    QFile file(m_path);
    if (!openRegularFile(file))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(profile_lock_detail::kMaxFileBytes).split('\n');
    if (lines.size() < 2)
        return std::nullopt;
    Holder holder;
    bool ok = false;
    holder.pid = lines[0].toLongLong(&ok);
    if (!ok || holder.pid <= 0)
        return std::nullopt;
    holder.hostName = QString::fromUtf8(lines[1]);
    holder.onThisComputer = holder.hostName.isEmpty() || holder.hostName == QSysInfo::machineHostName();
    return holder;
}

} // namespace pelko
