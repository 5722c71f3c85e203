#pragma once
// The edited summary a recording keeps when the server's copy of it is applied, and the version both sides started
// from. Where only one side changed the summary since the last exchange, that side's stands; where both did, the
// two are merged block by block against that version, so that edits to different paragraphs are both kept, and a
// paragraph both changed reads as the later side wrote it, followed by what the earlier side wrote there (as the
// merged notes keep the other side's blocks), so that neither edit is lost without a word.
//
// The version last exchanged is kept per user and recording in the account folder ("sync-summaries/<UUID>"),
// only while that version had an edited summary. Main thread.
#include "model/document/summary_document.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace pelko {

class SyncedSummaryBases
{
public:
    static constexpr auto kFolderName = "sync-summaries";

    // The summary document last exchanged for the recording; nothing when it had none, or when none is known.
    static std::optional<QByteArray> load(const QString &userID, const QUuid &id);
    // Records what was exchanged; no document forgets the recording. A write that fails is logged and leaves
    // the recording without a known base, which only makes a later merge keep more of both sides.
    static void store(const QString &userID, const QUuid &id, const std::optional<QByteArray> &document);
    // Whether the user may have a base kept for any recording (false only when there is certainly none).
    static bool anyKept(const QString &userID);
};

// Two edits of one summary merged against `base`, the version both started from (nothing when not known): a part
// only one side changed is taken from that side; where both changed one, the later side's blocks stand and what the
// earlier side wrote there follows them. The result carries the later side's version and feedback.
SummaryDocument mergeSummaryEdits(const std::optional<SummaryDocument> &base, const SummaryDocument &later,
                                  const SummaryDocument &earlier);

// The summary document a recording keeps: `local` and `remote` are the two sides' stored documents, `base` the
// one last exchanged (nothing when it had none or is not known), `localLater` whether the local change is the
// later one. When both sides changed and no base is known, `unedited` gives the document both started from if
// neither had edited it (the one built from the AI summary), or nothing. Gives `remote`'s very bytes when they
// stand, `local`'s when those do.
std::optional<QByteArray> mergeSyncedSummary(const std::optional<QByteArray> &local,
                                             const std::optional<QByteArray> &remote,
                                             const std::optional<QByteArray> &base, bool localLater,
                                             const std::function<std::optional<SummaryDocument>()> &unedited = {});

} // namespace pelko
