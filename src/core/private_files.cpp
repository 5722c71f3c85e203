#include "core/private_files.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace private_files_detail {

constexpr mode_t kPrivateUmask = 077;
constexpr mode_t kOthers = S_IRWXG | S_IRWXO;

// The launch umask once keepNewFilesPrivate() has set the private one; -1 before.
std::atomic<int> keptUmask{-1};

std::function<bool(const QUrl &)> &openerForTesting()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

// The process's umask as the kernel reports it. Setting it to read it back would give a file another thread makes
// in that moment the wrong mode.
mode_t currentUmask()
{
    QFile status(u"/proc/self/status"_s);
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(value);
        }
    }
    return 022;
}

// Takes the group's and others' permissions from the item at `path` itself; a symbolic link is left alone, and so
// is what it points to.
void closeItem(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0 && !S_ISLNK(info.st_mode) && (info.st_mode & kOthers) != 0)
        ::chmod(native.constData(), info.st_mode & 07777 & ~kOthers);
}

// A folder of ours that others may enter: what an older build made.
bool isOpenFolder(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::getuid() && (info.st_mode & kOthers) != 0;
}

} // namespace private_files_detail

namespace private_files {

void keepNewFilesPrivate()
{
    using namespace private_files_detail;
    if (keptUmask.load() >= 0)
        return;
    keptUmask.store(int(::umask(kPrivateUmask)));
}

mode_t launchUmask()
{
    const int kept = private_files_detail::keptUmask.load();
    return kept >= 0 ? mode_t(kept) : private_files_detail::currentUmask();
}

QFileDevice::Permissions userFilePermissions()
{
    const mode_t mask = launchUmask();
    QFileDevice::Permissions permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    if (!(mask & S_IRGRP))
        permissions |= QFileDevice::ReadGroup;
    if (!(mask & S_IWGRP))
        permissions |= QFileDevice::WriteGroup;
    if (!(mask & S_IROTH))
        permissions |= QFileDevice::ReadOther;
    if (!(mask & S_IWOTH))
        permissions |= QFileDevice::WriteOther;
    return permissions;
}

bool copyPrivately(QFile &source, const QString &destination)
{
    if (!source.copy(destination))
        return false;
    if (!QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        QFile::remove(destination);
        return false;
    }
    return true;
}

bool openWithDesktop(const QUrl &url)
{
    using namespace private_files_detail;
    if (const auto &opener = openerForTesting())
        return opener(url);
    const int kept = keptUmask.load();
    if (kept < 0)
        return QDesktopServices::openUrl(url);
    // The desktop's handler starts its program right here, which takes the umask along. The umask is the whole
    // process's: a file another thread makes in this moment gets the launch mode, inside a folder only the user
    // may enter.
    ::umask(mode_t(kept));
    const bool opened = QDesktopServices::openUrl(url);
    ::umask(kPrivateUmask);
    return opened;
}

bool openWithDesktopWatched(const QUrl &url, std::function<void()> failed)
{
    if (private_files_detail::openerForTesting())
        return openWithDesktop(url);
    const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (opener.isEmpty())
        return openWithDesktop(url);
    // Not parented: xdg-open may stay until the browser it started quits, and a process object that went with
    // its parent would kill it.
    auto *process = new QProcess;
    // The browser it may start saves what the user downloads as the user's other programs do.
    process->setChildProcessModifier([mask = launchUmask()] { ::umask(mask); });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(opener, {url.toString(QUrl::FullyEncoded)});
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed = std::move(failed)](int code, QProcess::ExitStatus status) {
                         if ((status != QProcess::NormalExit || code != 0) && failed)
                             failed();
                         process->deleteLater();
                     });
    return true;
}

void setDesktopOpenerForTesting(std::function<bool(const QUrl &)> opener)
{
    private_files_detail::openerForTesting() = std::move(opener);
}

QStringList programFolders()
{
    QStringList folders;
    for (const QStandardPaths::StandardLocation location :
         {QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation, QStandardPaths::CacheLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

void mendProgramFolders(const QStringList &folders)
{
    using namespace private_files_detail;
    for (const QString &folder : folders) {
        if (!isOpenFolder(folder))
            continue;
        // Links are listed but neither followed nor changed.
        QDirIterator items(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (items.hasNext())
            closeItem(items.next());
        // The folder itself last: a walk cut short is taken up again at the next start.
        closeItem(folder);
    }
}

} // namespace private_files

} // namespace pelko
