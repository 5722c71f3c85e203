/*
 * Compares fingerprints of both copies with the one last exchanged to find the side that changed,
 * and merges the documents only when that does not settle it.
 */
#include "sync/synced_notes.h"

#include "live/three_way_merge.h"
#include "sync/content_hashes.h"

namespace pelko {

std::optional<QByteArray> mergeSyncedNotes(const std::optional<QByteArray> &local,
                                           const std::optional<QByteArray> &remote,
                                           const std::optional<QString> &base, bool localFirst)
{
    const std::optional<QString> localHash = contentHashOfData(local);
    const std::optional<QString> remoteHash = contentHashOfData(remote);
    if (localHash == remoteHash)
        return remote;
    if (base) {
        if (localHash == base)
            return remote;
        if (remoteHash == base)
            return local;
    }
    // With nothing on one side there is nothing to merge, so the existing notes stand.
    if (!local)
        return remote;
    if (!remote)
        return local;
    return localFirst ? mergeDocumentData(local, remote) : mergeDocumentData(remote, local);
}

} // namespace pelko
