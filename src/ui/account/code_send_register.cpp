/*
 * Keeps one process-wide table from normalised address to the monotonic time of its latest request
 * and works out the remaining wait on demand, without a timer.
 */
#include "ui/account/code_send_register.h"

#include "account/account_input.h"

#include <algorithm>

namespace pelko {

CodeSendRegister &CodeSendRegister::shared()
{
    static CodeSendRegister instance;
    return instance;
}

QString CodeSendRegister::key(const QString &email)
{
    return normalizedEmail(email);
}

void CodeSendRegister::record(const QString &email)
{
    m_sentAt.insert(key(email), Clock::shared().monotonicNow());
}

int CodeSendRegister::resendIn(const QString &email) const
{
    const auto found = m_sentAt.constFind(key(email));
    if (found == m_sentAt.constEnd())
        return 0;
    // The cast drops fractions: 12.9 s counts as 12 and leaves 48, while 75 s gives -15, raised to
    // 0.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::shared().monotonicNow() - *found);
    return std::max(0, kResendSeconds - int(elapsed.count()));
}

} // namespace pelko
