#include "ui/chat/chrome_state.h"

namespace pelko {

ChromeState &ChromeState::shared()
{
    static ChromeState state;
    return state;
}

void ChromeState::setLineHidden(bool hidden)
{
    if (m_lineHidden == hidden)
        return;
    m_lineHidden = hidden;
    Q_EMIT lineHiddenChanged();
}

} // namespace pelko
