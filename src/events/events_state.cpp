#include "events/events_state.h"

namespace pelko {

EventsState &EventsState::shared()
{
    static EventsState state;
    return state;
}

void EventsState::setUserID(const std::optional<QString> &userID)
{
    if (m_userID == userID)
        return;
    m_userID = userID;
    // What failed to read belonged to the previous account.
    m_manualLoadFailed = false;
}

} // namespace pelko
