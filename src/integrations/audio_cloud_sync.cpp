#include "integrations/audio_cloud_sync.h"

#include "core/app_paths.h"
#include "core/stored_json.h"

using namespace Qt::StringLiterals;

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

QCoro::Task<std::optional<QList<AudioCloudPart>>> AudioCloudSync::remoteParts(QUuid)
{
    co_return std::nullopt;
}

QCoro::Task<bool> AudioCloudSync::download(QUuid, QList<AudioCloudPart>, QSet<QString>)
{
    co_return false;
}

QList<AudioCloudFile> AudioCloudSync::localParts(const MeetingProject &) const
{
    return {};
}

QList<AudioCloudFile> AudioCloudSync::cachedParts(const QUuid &) const
{
    // Nothing is ever downloaded here, so there is no manifest to read.
    return {};
}

QString AudioCloudSync::cacheFolder(const QUuid &id) const
{
    return appSupportFolder() + u"/CloudAudio/"_s + uuidText(id);
}

} // namespace pelko
