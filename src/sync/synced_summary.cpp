#include "sync/synced_summary.h"

#include "library/library_container.h"
#include "live/three_way_merge.h"
#include "sync/sync_wire.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace pelko {

namespace synced_summary_detail {

std::optional<QString> basePath(const QString &userID, const QUuid &id)
{
    const std::optional<QString> folder = LibraryContainer::accountFolder(userID);
    if (!folder || id.isNull())
        return std::nullopt;
    return *folder + u'/' + QLatin1String(SyncedSummaryBases::kFolderName) + u'/'
           + id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<SummaryDocument> decoded(const std::optional<QByteArray> &data)
{
    return data ? SummaryDocument::decode(*data) : std::nullopt;
}

} // namespace synced_summary_detail

std::optional<QByteArray> SyncedSummaryBases::load(const QString &userID, const QUuid &id)
{
    const std::optional<QString> path = synced_summary_detail::basePath(userID, id);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

void SyncedSummaryBases::store(const QString &userID, const QUuid &id, const std::optional<QByteArray> &document)
{
    const std::optional<QString> path = synced_summary_detail::basePath(userID, id);
    if (!path)
        return;
    if (!document || document->isEmpty()) {
        QFile::remove(*path);
        return;
    }
    if (load(userID, id) == document)
        return;
    const QString folder = path->section(u'/', 0, -2);
    QSaveFile output(*path);
    // Unbuffered, so that a disk that fills up fails the write, never the commit of a short file.
    if (!QDir().mkpath(folder) || !output.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || output.write(*document) != document->size() || !output.commit()) {
        qCWarning(lcSync).noquote() << "the summary last synced could not be kept:" << output.errorString();
        // A stale base would make a later merge take back what was exchanged since.
        QFile::remove(*path);
    }
}

bool SyncedSummaryBases::anyKept(const QString &userID)
{
    const std::optional<QString> folder = LibraryContainer::accountFolder(userID);
    return !folder || QFileInfo::exists(*folder + u'/' + QLatin1String(kFolderName));
}

SummaryDocument mergeSummaryEdits(const std::optional<SummaryDocument> &base, const SummaryDocument &later,
                                  const SummaryDocument &earlier)
{
    // The later side goes where the merge puts the side whose blocks come first where both changed a part.
    SummaryDocument merged = mergeDocuments(base, later, earlier);
    merged.version = later.version;
    merged.feedback = later.feedback;
    return merged;
}

std::optional<QByteArray> mergeSyncedSummary(const std::optional<QByteArray> &local,
                                             const std::optional<QByteArray> &remote,
                                             const std::optional<QByteArray> &base, bool localLater,
                                             const std::function<std::optional<SummaryDocument>()> &unedited)
{
    using namespace synced_summary_detail;
    if (local == remote)
        return remote;
    if (base) {
        if (local == base)
            return remote;
        if (remote == base)
            return local;
    }
    // One side without an edited summary: without a base it is the side that left it alone; with one, it went
    // back to the AI's summary, and the other side's edit is what is left to keep.
    if (!local)
        return remote;
    if (!remote)
        return local;
    const std::optional<SummaryDocument> localDocument = decoded(local);
    const std::optional<SummaryDocument> remoteDocument = decoded(remote);
    if (!localDocument)
        return remote;
    if (!remoteDocument)
        return local;
    std::optional<SummaryDocument> baseDocument = decoded(base);
    if (!baseDocument && !base && unedited)
        baseDocument = unedited();
    const SummaryDocument &later = localLater ? *localDocument : *remoteDocument;
    const SummaryDocument &earlier = localLater ? *remoteDocument : *localDocument;
    const SummaryDocument merged = mergeSummaryEdits(baseDocument, later, earlier);
    if (merged == later)
        return localLater ? local : remote;
    const std::optional<QByteArray> bytes = merged.encoded();
    return bytes ? bytes : (localLater ? local : remote);
}

} // namespace pelko
