#include "platform/profile_lock.h"

#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace profile_lock_detail {

// What a lock file holds: the holder's process id and its computer's name, a line each.
constexpr qint64 kMaxFileBytes = 4096;

} // namespace profile_lock_detail

ProfileLock::ProfileLock(const QString &folder)
    : m_path(folder + u'/' + QLatin1StringView(kFileName))
{
}

ProfileLock::~ProfileLock()
{
    // The file stays: removing it would let a launch lock a new file while another still holds the old one.
    if (m_fd >= 0)
        ::close(m_fd);
}

ProfileLock::Outcome ProfileLock::tryTake()
{
    if (m_fd >= 0)
        return Outcome::taken;
    // Close-on-exec: a program this process starts must not keep the profile locked after it ends.
    const QByteArray path = QFile::encodeName(m_path);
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
    m_fd = fd;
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
    if (!file.open(QIODevice::ReadOnly))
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
