/*
 * Keeps one process-wide flag, stored before its signal goes out so that slots read the new value.
 */
#include "integrations/quick_record_request.h"

namespace pelko {

QuickRecordRequest &QuickRecordRequest::shared()
{
    static QuickRecordRequest request;
    return request;
}

void QuickRecordRequest::setPending(bool pending)
{
    if (pending == m_pending)
        return;
    m_pending = pending;
    Q_EMIT pendingChanged(pending);
}

} // namespace pelko
