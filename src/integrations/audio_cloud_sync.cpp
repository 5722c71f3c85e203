#include "integrations/audio_cloud_sync.h"

namespace pelko {

AudioCloudSync &AudioCloudSync::shared()
{
    static AudioCloudSync sync;
    return sync;
}

void AudioCloudSync::kick(LibraryStore &, std::function<bool()>)
{
    // Never possible here (see isAvailable): there is nowhere to upload to.
}

} // namespace pelko
