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

void AudioCloudSync::forget(const QUuid &)
{
    // Nothing was ever cached or uploaded (see isAvailable), so there is nothing to forget.
}

} // namespace pelko
