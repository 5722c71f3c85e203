#include "ui/chat/chat_panel_state.h"

namespace pelko {

ChatPanelState &ChatPanelState::shared()
{
    static ChatPanelState state;
    return state;
}

void ChatPanelState::setHeaderBottom(std::optional<double> bottom)
{
    if (bottom == m_headerBottom)
        return;
    m_headerBottom = bottom;
    Q_EMIT headerBottomChanged();
}

} // namespace pelko
