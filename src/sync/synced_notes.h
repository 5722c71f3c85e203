#pragma once
// The notes a recording keeps when the server's copy of it is applied: the side that changed since the last
// exchange, or both merged block by block when both did (or nothing tells). Pure; any thread.
#include <QByteArray>
#include <QString>
#include <optional>

namespace pelko {

// `base` is the fingerprint of the notes last exchanged. `localFirst` puts the local document first in a merge,
// the side whose version and feedback the result keeps.
std::optional<QByteArray> mergeSyncedNotes(const std::optional<QByteArray> &local,
                                           const std::optional<QByteArray> &remote,
                                           const std::optional<QString> &base, bool localFirst);

} // namespace pelko
