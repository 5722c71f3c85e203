/*
 * Keeps one shared account creation date and signals only actual changes.
 */
#include "ui/onboarding/first_visit_tips.h"

namespace pelko {

FirstVisitTips &FirstVisitTips::shared()
{
    static FirstVisitTips tips;
    return tips;
}

void FirstVisitTips::setAccountCreated(const std::optional<Date> &date)
{
    if (date == m_accountCreated)
        return;
    // Stored before the signal, so directly connected slots read the new date.
    m_accountCreated = date;
    Q_EMIT accountCreatedChanged();
}

} // namespace pelko
