#pragma once
// The file operations of a library export, reporting the system's own error codes so that a full disk can be told
// apart from any other failure: an atomic text write, and a hard link that falls back to a byte copy.
#include <QByteArray>
#include <QString>
#include <functional>
#include <system_error>

namespace pelko {

class ExportFiles
{
public:
    ExportFiles() = delete;

    // Writes `bytes` to a temporary file beside `path` and renames it over `path`: the file is whole or absent.
    static std::error_code writeAtomically(const QString &path, const QByteArray &bytes);
    // A hard link at `destination`; a copy when the link fails (another file system, a file system without links).
    static std::error_code linkOrCopy(const QString &source, const QString &destination);

    // Tests: called before every write and copy with its destination; an error it returns ends that operation
    // with it (a full disk on demand). Empty restores normal behaviour.
    static void setFailureHook(std::function<std::error_code(const QString &path)> hook);

private:
    static std::error_code injectedFailure(const QString &path);
};

} // namespace pelko
