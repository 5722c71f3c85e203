#pragma once
// Merges of two edits of one notes document. Blocks are matched by their text alone (a longest common run of
// equal block texts), so a block keeps its match however its id or formatting changed; nothing either side wrote
// is dropped unless one side deleted it and the other left it alone. Pure functions: no state, no errors.
#include "model/document/summary_document.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace pelko {

// The three-way merge of `remote` (changed elsewhere) and `local` (changed here) against `base`, the version both
// started from. No remote: `local` unchanged. No base: `remote` with what only `local` has appended. Otherwise
// blocks whose text both kept anchor the merge; where both changed an anchor, local's block wins; between anchors
// a part only one side changed is taken from that side, and where both changed it remote's blocks come first with
// local's additions around or behind them. The result carries local's version and feedback; a block id that
// would occur twice gets a fresh one on the later block.
SummaryDocument mergeDocuments(const std::optional<SummaryDocument> &base, const std::optional<SummaryDocument> &remote,
                               const SummaryDocument &local);

// `document` kept whole (version, feedback and blocks in front), followed by the non-blank blocks of `adding` that
// it lacks, each with a fresh id. Where the two differ first inside one block, only the part of the added block
// after the common leading characters counts. A blank tail of `document` goes before anything is appended.
SummaryDocument mergeWithoutBase(const SummaryDocument &document, const std::vector<DocBlock> &adding);

// mergeWithoutBase on encoded documents: `primary` merged with what `other` adds. Gives `other` when the primary
// is absent or does not decode, `primary` when the other does not, and the primary's very bytes when nothing is
// added, so that unchanged data keeps its fingerprint.
std::optional<QByteArray> mergeDocumentData(const std::optional<QByteArray> &primary,
                                            const std::optional<QByteArray> &other);

// The building blocks, open to tests.
namespace three_way_merge {

// Index of `a` to index of `b` for each block on a longest common run of equal block texts; -1 where none.
// Monotone: a later block of `a` maps to a later block of `b`.
std::vector<qsizetype> alignBlocks(const std::vector<DocBlock> &a, const std::vector<DocBlock> &b);

// The pairs (index in `a`, index in `b`) of a longest common subsequence, ascending, by Myers' difference.
std::vector<std::pair<qsizetype, qsizetype>> commonSubsequence(const std::vector<QString> &a,
                                                               const std::vector<QString> &b);

// The number of leading user-perceived characters (grapheme clusters) the two texts share.
qsizetype commonCharacterPrefixLength(const QString &a, const QString &b);

// `block` without its first `count` characters, cut across its runs; runs left empty go. Nothing when what
// remains is blank. A heading, header or footer becomes a paragraph, and the block loses its origin.
std::optional<DocBlock> droppingLeadingCharacters(const DocBlock &block, qsizetype count);

} // namespace three_way_merge

} // namespace pelko
