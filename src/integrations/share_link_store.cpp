#include "integrations/share_link_store.h"

namespace pelko {

ShareLinkStore &ShareLinkStore::shared()
{
    static ShareLinkStore store;
    return store;
}

void ShareLinkStore::retryPendingRevokes()
{
    // No revocation can be pending while no share link can be made.
}

} // namespace pelko
