#pragma once
// What the browser sign-in tests share: the store fixture with a browser the test plays, and the failures named in
// their tables.
#include "account/account_error.h"
#include "account_store_fixture.h"
#include "support/playing_browser.h"

#include <QString>
#include <memory>

namespace pelko::test {

struct BrowserSignInFixture : AccountStoreFixture {
    std::shared_ptr<PlayingBrowser> browser;

    void setUp()
    {
        AccountStoreFixture::setUp();
        browser = std::make_shared<PlayingBrowser>();
        BrowserOpener::setShared(browser);
    }
    void tearDown()
    {
        BrowserOpener::setShared(nullptr);
        AccountStoreFixture::tearDown();
    }
};

// "cancelled", "appleFailed", "googleFailed", or "400" with ":" and the error code the AccountError is mapped from.
template <typename Failure, typename Cancelled>
Failure failureNamed(const QString &name)
{
    if (name == QStringLiteral("cancelled"))
        return Cancelled{};
    if (name == QStringLiteral("appleFailed"))
        return AccountError(AccountError::appleFailed);
    if (name == QStringLiteral("googleFailed"))
        return AccountError(AccountError::googleFailed);
    const qsizetype colon = name.indexOf(u':');
    return AccountError::fromStatus(400, colon < 0 ? std::nullopt : std::optional(name.mid(colon + 1)));
}

} // namespace pelko::test
