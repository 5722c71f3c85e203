/*
 * Keeps one process-wide flag and signals after storing it, so handlers read the new value.
 */
#include "ui/chat/chrome_state.h"

namespace pelko {

ChromeState &ChromeState::shared()
{
    static ChromeState *state = new ChromeState;
    return *state;
}

void ChromeState::setLineHidden(bool hidden)
{
    if (m_lineHidden == hidden)
        return;
    m_lineHidden = hidden;
    Q_EMIT lineHiddenChanged();
}

} // namespace pelko
