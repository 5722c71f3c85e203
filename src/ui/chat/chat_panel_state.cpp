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

void ChatPanelState::setPainterArmed(bool armed)
{
    if (armed == m_painterArmed)
        return;
    m_painterArmed = armed;
    Q_EMIT painterArmedChanged();
}

void ChatPanelState::switchMode()
{
    m_mode = m_mode == Mode::chat ? Mode::notes : Mode::chat;
    Q_EMIT modeChanged();
}

void ChatPanelState::toggle()
{
    m_open = !m_open;
    Q_EMIT openChanged();
}

} // namespace pelko
