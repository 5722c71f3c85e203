#include "notices/whats_new_state.h"

namespace pelko {

WhatsNewState &WhatsNewState::shared()
{
    static WhatsNewState instance;
    return instance;
}

} // namespace pelko
