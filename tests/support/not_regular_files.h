#pragma once
// Files that are not regular files, as a user may hand them to the program by name: a named pipe, a link to a
// device. And whether something holds a pipe open for reading, which the program must never do.
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelko::test {

inline bool makePipe(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A link at `path` to a device such as /dev/null or /dev/zero.
inline bool makeDeviceLink(const QString &path, const char *device)
{
    return ::symlink(device, QFile::encodeName(path).constData()) == 0;
}

// Whether something holds `pipe` open for reading (a reader waiting in open() counts). Finding out lets such a
// reader go on, to the end of a pipe with nothing in it, so a test may call this to release one.
inline bool pipeHasReader(const QString &pipe)
{
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace pelko::test
