#include "core/file_type.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelko {

FileType fileTypeOf(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return FileType::missing;
    if (S_ISREG(info.st_mode))
        return FileType::regular;
    if (S_ISDIR(info.st_mode))
        return FileType::folder;
    return FileType::special;
}

int openRegularFileForReading(const char *path)
{
    // Non-blocking: a named pipe opened for reading otherwise waits for a writer. Opening a device can have effects
    // of its own, but the program's folders hold none unless another program put one there.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // A regular file reads the same either way; its readers expect the ordinary mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool openRegularFile(QFile &file)
{
    if (file.isOpen() || file.fileName().isEmpty())
        return false;
    const int fd = openRegularFileForReading(QFile::encodeName(file.fileName()).constData());
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace pelko
