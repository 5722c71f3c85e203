#pragma once
// What the one-time coach marks know of the account: when the signed-in account was created (none while signed
// out). The review host keeps it in step with the account; the tips read it to decide which bubbles a new account
// still gets. Main thread.
#include "core/date.h"

#include <QObject>
#include <optional>

namespace pelko {

class FirstVisitTips : public QObject
{
    Q_OBJECT
public:
    static FirstVisitTips &shared();

    const std::optional<Date> &accountCreated() const { return m_accountCreated; }
    // A different value makes the tips look at the bubble on screen again.
    void setAccountCreated(const std::optional<Date> &date);

Q_SIGNALS:
    void accountCreatedChanged();

private:
    std::optional<Date> m_accountCreated;
};

} // namespace pelko
