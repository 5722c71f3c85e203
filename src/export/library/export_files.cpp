#include "export/library/export_files.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace pelko {

namespace export_files_detail {

struct Hook {
    std::mutex mutex;
    std::function<std::error_code(const QString &)> function;
};

Hook &hook()
{
    static Hook instance;
    return instance;
}

std::error_code lastError()
{
    return std::error_code(errno, std::generic_category());
}

} // namespace export_files_detail

void ExportFiles::setFailureHook(std::function<std::error_code(const QString &path)> hook)
{
    export_files_detail::Hook &h = export_files_detail::hook();
    const std::lock_guard lock(h.mutex);
    h.function = std::move(hook);
}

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
    if (::link(from.constData(), to.constData()) == 0)
        return {};
    if (const std::error_code injected = injectedFailure(destination))
        return injected;
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::path(from.toStdString()), std::filesystem::path(to.toStdString()),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        ::unlink(to.constData());
    return error;
}

} // namespace pelko
