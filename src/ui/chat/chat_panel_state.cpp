#include "ui/chat/chat_panel_state.h"

namespace pelko {

ChatPanelState &ChatPanelState::shared()
{
    static ChatPanelState state;
    return state;
}

void ChatPanelState::setHeaderBottom(std::optional<qreal> bottom)
{
    if (m_headerBottom == bottom)
        return;
    m_headerBottom = bottom;
    Q_EMIT headerBottomChanged();
}

} // namespace pelko
