/*
 * Writes and copies files through POSIX calls and hands back errno as an error code, where an
 * empty code means success. Both operations ask the failure hook before they write bytes, and both
 * remove their unfinished output when a later step fails. The hook is one object for the whole
 * process, guarded by its own mutex, so it can be set on one thread while another is writing.
 */
#include "export/library/export_files.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace pelko {

namespace export_files_detail {

// `function` is read and replaced only while `mutex` is held.
struct Hook {
    std::mutex mutex;
    std::function<std::error_code(const QString &)> function;
};

// A function-local static is created on first use, and C++ makes that creation thread-safe.
Hook &hook()
{
    static Hook instance;
    return instance;
}

// Has to be called straight after the failing call, because a later one such as close may
// overwrite errno. The generic category lets callers compare the result with std::errc values.
std::error_code lastError()
{
    return std::error_code(errno, std::generic_category());
}

// Copies `from` over `to` by reads and writes, so that a failure names its own cause: the standard library's copy
// reports a copy cut short by a full disk as an input/output error.
std::error_code copyFile(const QByteArray &from, const QByteArray &to)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return lastError();
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        // The error is saved before `in` is closed, as that close could change errno.
        const std::error_code error = lastError();
        ::close(in);
        return error;
    }
    std::error_code error;
    // 1 << 18 is 262144 bytes (256 KiB), kept on the heap rather than on a worker thread's smaller
    // stack.
    std::vector<char> buffer(size_t(1) << 18);
    for (;;) {
        const ssize_t read = ::read(in, buffer.data(), buffer.size());
        if (read < 0) {
            // A signal interrupted the call before it moved any data, so the same read is simply
            // repeated.
            if (errno == EINTR)
                continue;
            error = lastError();
            break;
        }
        if (read == 0)
            break;
        const char *data = buffer.data();
        ssize_t left = read;
        // write may accept fewer bytes than it was offered. If 262144 were read and 100000
        // written, `data` moves on by 100000 and the next pass offers the remaining 162144.
        while (left > 0) {
            const ssize_t written = ::write(out, data, size_t(left));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                error = lastError();
                break;
            }
            data += written;
            left -= written;
        }
        // The break above leaves only the inner loop; this one ends the copy and keeps the write's
        // error.
        if (error)
            break;
    }
    ::close(in);
    // A full disk may show only when the data is flushed at close.
    if (::close(out) != 0 && !error)
        error = lastError();
    return error;
}

} // namespace export_files_detail

void ExportFiles::setFailureHook(std::function<std::error_code(const QString &path)> hook)
{
    export_files_detail::Hook &h = export_files_detail::hook();
    const std::lock_guard lock(h.mutex);
    h.function = std::move(hook);
}

// The hook runs with the mutex held, so it must not call setFailureHook itself: the mutex is not
// recursive. With no hook set, the default error code reads as "no error".
std::error_code ExportFiles::injectedFailure(const QString &path)
{
    export_files_detail::Hook &h = export_files_detail::hook();
    const std::lock_guard lock(h.mutex);
    return h.function ? h.function(path) : std::error_code();
}

std::error_code ExportFiles::writeAtomically(const QString &path, const QByteArray &bytes)
{
    if (const std::error_code injected = injectedFailure(path))
        return injected;
    const QByteArray target = QFile::encodeName(path);
    // The temporary file lies in the target's own directory, because rename cannot cross file
    // systems. The fresh UUID in its name keeps two writes to one target apart, and O_EXCL below
    // refuses a name that already exists.
    const QByteArray temporary = target + ".tmp-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return export_files_detail::lastError();
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    std::error_code error;
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = export_files_detail::lastError();
            break;
        }
        data += written;
        left -= written;
    }
    // A full disk may show only when the data is flushed at close.
    if (::close(fd) != 0 && !error)
        error = export_files_detail::lastError();
    // The rename happens only after every byte was written and the close succeeded, so an earlier
    // file at the target stays untouched by a failed write.
    if (!error && ::rename(temporary.constData(), target.constData()) != 0)
        error = export_files_detail::lastError();
    if (error)
        ::unlink(temporary.constData());
    return error;
}

std::error_code ExportFiles::linkOrCopy(const QString &source, const QString &destination)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    // A link takes no second copy of the data, which matters for long audio. Both names then share
    // one content, so changing the file in place through one name shows through the other.
    if (::link(from.constData(), to.constData()) == 0)
        return {};
    if (const std::error_code injected = injectedFailure(destination))
        return injected;
    const std::error_code error = export_files_detail::copyFile(from, to);
    // A copy that stopped halfway is removed so that it cannot pass for a complete file.
    if (error)
        ::unlink(to.constData());
    return error;
}

} // namespace pelko
