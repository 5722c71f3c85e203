#include "audio/offline_pack.h"

namespace pelko {

OfflinePack &OfflinePack::shared()
{
    static OfflinePack instance;
    return instance;
}

void OfflinePack::resumePendingDownload()
{
    // Preparing packs comes with the on-device engines; until then the request is only counted.
    ++m_resumeRequests;
}

} // namespace pelko
