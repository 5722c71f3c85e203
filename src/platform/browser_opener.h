#pragma once
// Opening an address in the user's default browser. The browser sign-ins need the browser's own cookies and Google
// refuses embedded web views, so the address always goes to the desktop's browser; tests put in an opener that plays
// the browser themselves. Main thread only.
#include <QUrl>
#include <functional>
#include <memory>

namespace pelko {

class BrowserOpener
{
public:
    virtual ~BrowserOpener() = default;
    // False when the desktop refused to open the address.
    virtual bool open(const QUrl &url) = 0;
    // The same, for a caller that waits on the browser: `failed` runs later, at most once, when the desktop's
    // opener had started but then found nothing to open the address with. Never after a false return.
    virtual bool openWatched(const QUrl &url, std::function<void()> failed) { return open(url); }

    // The process's opener: the desktop's unless a test installed another. setShared(nullptr) restores it.
    static BrowserOpener &shared();
    static void setShared(std::shared_ptr<BrowserOpener> opener);
};

// Through the desktop's URL handler, which goes through the desktop portal inside a sandbox.
class DesktopBrowserOpener final : public BrowserOpener
{
public:
    bool open(const QUrl &url) override;
    // Through private_files::openWithDesktopWatched, which runs xdg-open itself where there is one.
    bool openWatched(const QUrl &url, std::function<void()> failed) override;
};

} // namespace pelko
