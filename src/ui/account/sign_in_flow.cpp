/*
 * Keeps the sign-in step and the back count, storing each new value before announcing it.
 */
#include "ui/account/sign_in_flow.h"

namespace pelko {

void SignInFlow::setStep(Step step)
{
    if (step == m_step)
        return;
    m_step = step;
    Q_EMIT stepChanged(step);
}

void SignInFlow::goBack(Step to)
{
    setStep(to);
    ++m_backCount;
    Q_EMIT backCountChanged(m_backCount);
}

} // namespace pelko
