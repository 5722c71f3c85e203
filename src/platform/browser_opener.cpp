/*
 * Hands addresses to the desktop through private_files, unless another opener has been installed
 * in the process-wide slot that shared() consults on every call.
 */
#include "platform/browser_opener.h"

#include "core/private_files.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace browser_opener_detail {

// Returned by reference because setShared() assigns through it; empty means the desktop opener is
// used.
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
    // Passes the callback on, unlike the base class's default, which drops it.
    return private_files::openWithDesktopWatched(url, std::move(failed));
}

} // namespace pelko
