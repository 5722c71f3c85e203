#pragma once
// Block-by-block merge of two edits of one notes document, made apart from a common ancestor.
#include "model/document/summary_document.h"

#include <QByteArray>
#include <optional>

namespace pelko {

// Merges the local document with the other side's document, block by block, matching blocks by `id`:
// - no other document: the local document, unchanged;
// - a block both sides kept takes the local version when the local side changed it, else the other's;
// - a block one side removed is dropped, unless the side that kept it changed it: an edit is never thrown away
//   for a deletion made elsewhere;
// - blocks new on either side keep their place after the nearest block they followed that is in the result; the
//   other side's new blocks come before the local ones at the same place, and a new block with the same id and
//   content on both sides is taken once;
// - without a base, both documents count as new from an empty one: nothing of either is lost.
// The result has the local version and feedback; an id that would occur twice gets a fresh random UUID.
SummaryDocument threeWayMerge(const std::optional<SummaryDocument> &base, const std::optional<SummaryDocument> &other,
                              const SummaryDocument &local);

// The same merge without a base over two encoded notes documents, `first` taking the local side. Gives the first
// bytes unchanged when the merge changes nothing, when the second is absent or does not decode, or when the result
// cannot be encoded, and the second when the first is absent or does not decode.
std::optional<QByteArray> mergeNotesDocuments(const std::optional<QByteArray> &first,
                                              const std::optional<QByteArray> &second);

// The merges of notes documents as the shared notes use them.
struct NotesMerge {
    // Joins the server's document and the local blocks when no common base is known: nothing of either is lost,
    // the server's blocks coming first where both added at one place. Not canonical by itself.
    static SummaryDocument withoutBase(const SummaryDocument &server, const std::vector<DocBlock> &local);
};

} // namespace pelko
