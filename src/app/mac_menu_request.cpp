#include "app/mac_menu_request.h"

namespace pelko {

MacMenuRequest &MacMenuRequest::shared()
{
    static MacMenuRequest *request = new MacMenuRequest; // lives as long as the process
    return *request;
}

void MacMenuRequest::setHelpPending(bool pending)
{
    if (m_helpPending == pending)
        return;
    m_helpPending = pending;
    Q_EMIT helpPendingChanged(pending);
}

} // namespace pelko
