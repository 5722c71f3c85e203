#include "platform/browser_opener.h"

#include "core/private_files.h"

#include <QProcess>
#include <QStandardPaths>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace browser_opener_detail {

std::shared_ptr<BrowserOpener> &installed()
{
    static std::shared_ptr<BrowserOpener> opener;
    return opener;
}

} // namespace browser_opener_detail

BrowserOpener &BrowserOpener::shared()
{
    static DesktopBrowserOpener desktop;
    if (const auto &opener = browser_opener_detail::installed())
        return *opener;
    return desktop;
}

void BrowserOpener::setShared(std::shared_ptr<BrowserOpener> opener)
{
    browser_opener_detail::installed() = std::move(opener);
}

bool DesktopBrowserOpener::open(const QUrl &url)
{
    return private_files::openWithDesktop(url);
}

bool DesktopBrowserOpener::openWatched(const QUrl &url, std::function<void()> failed)
{
    const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (opener.isEmpty())
        return open(url);
    // Not parented: xdg-open may stay until the browser it started quits, and a process object that went with
    // its parent would kill it.
    auto *process = new QProcess;
    // The browser it may start saves what the user downloads as the user's other programs do.
    process->setChildProcessModifier([mask = private_files::launchUmask()] { ::umask(mask); });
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

} // namespace pelko
