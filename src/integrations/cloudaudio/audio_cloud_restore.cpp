// Restoring a recording's audio for playback: the parts the cloud lists, and fetching the missing ones into the
// recording's cache folder, which nothing written here may leave.
#include "integrations/cloudaudio/audio_cloud_sync.h"

#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace pelko {

namespace audio_cloud_restore_detail {

// Tools that archive or back up folders pass over a folder holding this file.
void markAsCache(const QString &folder)
{
    const QString path = folder + u"/CACHEDIR.TAG"_s;
    if (QFileInfo::exists(path))
        return;
    QSaveFile tag(path);
    if (!tag.open(QIODevice::WriteOnly))
        return;
    tag.write("Signature: 8a477f597d28d172789f06886806bc55\n"
              "# This folder holds audio restored from the cloud; it is made again on demand.\n");
    tag.commit();
}

// Copies through a temporary name in the same folder, so that a half-copied file never counts as restored.
bool copyInto(const QString &source, const QString &destination)
{
    const QString partial = QFileInfo(destination).path() + u"/.partial-"_s
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The cloud folder's file may be open to others; the copy in the profile is the user's alone.
    QFile input(source);
    if (!private_files::copyPrivately(input, partial))
        return false;
    if (!QFile::rename(partial, destination)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace audio_cloud_restore_detail

QCoro::Task<std::optional<QList<AudioCloudSync::CloudPart>>> AudioCloudSync::cloudParts(QUuid id)
{
    if (!m_capable || !enabled())
        co_return std::nullopt;
    const std::optional<QString> account = co_await currentAccount();
    if (!account)
        co_return std::nullopt;
    const CloudAudioDatabase::Result<CloudAudioRecord> manifest = co_await record(manifestRecordName(id));
    if (!manifest) {
        step(manifest.error());
        co_return std::nullopt;
    }
    const QList<CloudPart> parts = manifestParts(*manifest);
    if (parts.isEmpty())
        co_return std::nullopt;
    co_return parts;
}

QCoro::Task<std::optional<QList<AudioCloudPart>>> AudioCloudSync::remoteParts(QUuid id)
{
    const std::optional<QList<CloudPart>> parts = co_await cloudParts(id);
    co_return parts;
}

QCoro::Task<bool> AudioCloudSync::download(QUuid id, QList<AudioCloudPart> parts, QSet<QString> skipping)
{
    namespace detail = audio_cloud_restore_detail;
    if (!m_capable || !enabled())
        co_return false;
    const std::optional<QString> account = co_await currentAccount();
    if (!account)
        co_return false;
    const QString folder = cacheFolder(id);
    QDir().mkpath(folder);
    detail::markAsCache(cacheRoot());
    {
        QSaveFile manifest(folder + u"/manifest.json"_s);
        if (manifest.open(QIODevice::WriteOnly)) {
            manifest.write(encodeParts(parts));
            manifest.commit();
        }
    }
    bool restored = false;
    for (const CloudPart &part : std::as_const(parts)) {
        // The names are joined to the cache folder: one that could leave it is passed over like a skipped part.
        if (skipping.contains(part.fileName) || validParts({part}).isEmpty())
            continue;
        const QString destination = folder + u'/' + part.fileName + u".m4a"_s;
        if (QFileInfo::exists(destination)) {
            restored = true;
            continue;
        }
        const CloudAudioDatabase::Result<CloudAudioRecord> fetched = co_await record(partRecordName(id, part.fileName));
        if (!fetched) {
            const Step failed = step(fetched.error());
            if (failed == Step::missing || failed == Step::skip)
                continue;
            break;
        }
        const QString asset = fetched->assets.value(u"audio"_s);
        if (asset.isEmpty() || !QFileInfo(asset).isFile())
            continue;
        QFile::remove(destination);
        if (m_forgotten.contains(id))
            break;
        if (!detail::copyInto(asset, destination)) {
            // A failed copy is a local file error, which the rules pass over like any skipped part.
            if (goesOn(step(CloudAudioError::other(u"copy failed"_s))))
                continue;
            break;
        }
        restored = true;
    }
    if (m_forgotten.contains(id)) {
        removeCacheFolder(folder);
        co_return false;
    }
    co_return restored;
}

} // namespace pelko
