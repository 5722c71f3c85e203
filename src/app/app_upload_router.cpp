/*
 * Forwards the upload page's requests to the window's router and relays the router's paste-mode
 * signals back, keeping no state of its own.
 */
#include "app/app_upload_router.h"

#include "app/app_router.h"
#include "app/route.h"

namespace pelko {

AppUploadRouter::AppUploadRouter(AppRouter &router, QObject *parent)
    : UploadPageRouter(parent), m_router(router)
{
    connect(&router, &AppRouter::uploadStartsWithPasteChanged, this, &UploadPageRouter::startsWithPasteChanged);
    connect(&router, &AppRouter::uploadModeRequested, this, &UploadPageRouter::modeRequested);
}

void AppUploadRouter::goBack()
{
    // An empty stack means the today page is current and no page can be stepped back from, so the
    // home route opens instead.
    if (m_router.stack().isEmpty())
        m_router.navigate(Route::home());
    else
        m_router.goBack();
}

void AppUploadRouter::openDetail(const QUuid &projectID)
{
    m_router.navigate(Route::detail(projectID));
}

bool AppUploadRouter::startsWithPaste() const
{
    return m_router.uploadStartsWithPaste();
}

void AppUploadRouter::setStartsWithPaste(bool paste)
{
    m_router.setUploadStartsWithPaste(paste);
}

} // namespace pelko
