#include "notices/whats_new_state.h"

namespace pelko {

WhatsNewState &WhatsNewState::shared()
{
    static WhatsNewState instance;
    return instance;
}

void WhatsNewState::yield()
{
    m_yielded = true;
    isShowing.set(false);
}

} // namespace pelko
