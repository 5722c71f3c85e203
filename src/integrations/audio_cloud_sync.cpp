#include "integrations/audio_cloud_sync.h"

#include "core/app_paths.h"
#include "core/stored_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

void AudioCloudSync::forget(const QUuid &recordingID)
{
    // No cloud records exist here (see isAvailable); only the local cache folder can be left, and a link in its
    // place goes as a link.
    const QString folder = cacheFolder(recordingID);
    if (QFileInfo(folder).isSymLink())
        QFile::remove(folder);
    else
        QDir(folder).removeRecursively();
}

} // namespace pelko
