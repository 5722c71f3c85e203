#include "notices/web_updater.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWebUpdater, "dud.aved.Izava.updater")

namespace pelko {

WebUpdater &WebUpdater::shared()
{
    static WebUpdater instance;
    return instance;
}

void WebUpdater::start()
{
    m_started = true;
}

QCoro::Task<> WebUpdater::checkForUpdates(bool userInitiated)
{
    // This build reads no update feed yet, so a check finds nothing to offer.
    qCInfo(lcWebUpdater) << "update check" << (userInitiated ? "(user)" : "(background)") << ": no feed";
    co_return;
}

QCoro::Task<> checkForUpdatesNow()
{
    co_await WebUpdater::shared().checkForUpdates(true);
}

} // namespace pelko
