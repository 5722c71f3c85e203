/*
 * Combines two edited versions of a block document, with or without the version both came from.
 * With a base, each side is aligned to it by equal block text; base blocks found on both sides
 * become anchors, and the stretches between anchors are settled one at a time by an ordered list
 * of rules. Without a base, one document stays whole and the blocks it lacks are appended, which
 * is also the fallback for stretches both sides rewrote. Alignment sees plain text only, so ids
 * and formatting matter only once blocks are paired. The functions share no state and leave their
 * inputs unchanged.
 */
#include "live/three_way_merge.h"

#include "core/grapheme_text.h"

#include <QSet>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <algorithm>
#include <iterator>
#include <span>

namespace pelko {

namespace three_way_merge_detail {

using Blocks = std::vector<DocBlock>;
using BlockSpan = std::span<const DocBlock>;

std::vector<QString> texts(BlockSpan blocks)
{
    std::vector<QString> result;
    result.reserve(blocks.size());
    for (const DocBlock &block : blocks)
        result.push_back(block.plainText());
    return result;
}

QString trimmedText(const DocBlock &block)
{
    return block.plainText().trimmed();
}

// Compares plain text only: blocks that differ just in formatting or id count as the same.
bool sameTexts(BlockSpan a, BlockSpan b)
{
    return std::ranges::equal(a, b, {}, &DocBlock::plainText, &DocBlock::plainText);
}

Blocks joined(BlockSpan first, BlockSpan second)
{
    Blocks result(first.begin(), first.end());
    result.insert(result.end(), second.begin(), second.end());
    return result;
}

// When `deleter`'s texts are `base`'s with some left out: `other` without its blocks that still hold the text of
// a base block `deleter` left out. Nothing otherwise.
std::optional<Blocks> applyingDeletions(BlockSpan base, BlockSpan deleter, BlockSpan other)
{
    const std::vector<QString> baseTexts = texts(base);
    const auto kept = three_way_merge::commonSubsequence(baseTexts, texts(deleter));
    // Every block of `deleter` must have a partner in the base, and the base must have some left
    // over; otherwise `deleter` edited or added something, or removed nothing.
    if (kept.size() != deleter.size() || kept.size() >= base.size())
        return std::nullopt;
    std::vector<bool> deleted(base.size(), true);
    for (const auto &pair : kept)
        deleted[size_t(pair.first)] = false;
    // Blocks that `other` edited or added have no partner in the base and so are never dropped.
    // With base A B C, deleter A C and other A B D, only B goes and A D remains.
    std::vector<bool> drop(other.size(), false);
    for (const auto &[from, to] : three_way_merge::commonSubsequence(baseTexts, texts(other)))
        drop[size_t(to)] = deleted[size_t(from)];
    Blocks result;
    for (size_t i = 0; i < other.size(); ++i) {
        if (!drop[i])
            result.push_back(other[i]);
    }
    return result;
}

// One gap between two anchors: the base part, remote's part and local's part. The first rule that fits decides.
Blocks mergeGap(BlockSpan base, BlockSpan remote, BlockSpan local)
{
    // A side that left the gap alone yields to the other, even if the other emptied it: that is
    // how a plain deletion gets through.
    if (sameTexts(remote, base))
        return Blocks(local.begin(), local.end());
    if (sameTexts(local, base))
        return Blocks(remote.begin(), remote.end());
    if (sameTexts(local, remote))
        return Blocks(remote.begin(), remote.end());
    const size_t n = base.size();
    if (n > 0) {
        // Remote's additions are kept around local's version of the base part. Base A, remote A X
        // and local B give B X; remote X A gives X B.
        if (!local.empty() && remote.size() >= n) {
            if (sameTexts(remote.first(n), base)) // remote kept the base and appended behind it
                return joined(local, remote.subspan(n));
            if (sameTexts(remote.last(n), base)) // remote inserted in front of the base
                return joined(remote.first(remote.size() - n), local);
        }
        // Remote deleted the whole gap while local changed it: the edit wins over the deletion.
        if (remote.empty())
            return Blocks(local.begin(), local.end());
        // The same two cases with the sides swapped: local added around the base part and remote
        // changed it.
        if (local.size() >= n) {
            if (sameTexts(local.first(n), base))
                return joined(remote, local.subspan(n));
            if (sameTexts(local.last(n), base))
                return joined(local.first(local.size() - n), remote);
        }
    }
    // Only local can be empty by now, as an empty remote has returned above. Remote's edit
    // therefore outlives local's deletion of the gap.
    if (remote.empty() || local.empty())
        return joined(remote, local);
    // One side only deleted blocks here: its deletions apply to the other side's unchanged blocks, and the other
    // side's edits stay. Joining the two instead would bring the deleted blocks back beside their edited copies.
    if (std::optional<Blocks> result = applyingDeletions(base, remote, local))
        return *result;
    // Order matters: this must come before the rules below, which would treat the shortened side
    // as a rewrite.
    if (std::optional<Blocks> result = applyingDeletions(base, local, remote))
        return *result;
    // Both sides rewrote blocks in place, none added or removed: block by block, so that an edit on one side does
    // not bring back the old text of a block the other side rewrote.
    if (n > 1 && remote.size() == n && local.size() == n) {
        // The n > 1 condition ends the recursion, since each inner call has one base block. Base A
        // B, remote C B and local A D give C D.
        Blocks result;
        for (size_t i = 0; i < n; ++i) {
            Blocks merged = mergeGap(base.subspan(i, 1), remote.subspan(i, 1), local.subspan(i, 1));
            std::ranges::move(merged, std::back_inserter(result));
        }
        return result;
    }
    // Both sides rewrote real text: remote stays whole and only what local has beyond it is added.
    // Base "Plan", remote "Plan: buy" and local "Plan: sell" give "Plan: buy" followed by "sell".
    if (std::ranges::any_of(base, [](const DocBlock &block) { return !trimmedText(block).isEmpty(); })) {
        SummaryDocument remoteDocument;
        remoteDocument.blocks.assign(remote.begin(), remote.end());
        return mergeWithoutBase(remoteDocument, Blocks(local.begin(), local.end())).blocks;
    }
    // Both inserted different blocks at one place: remote's, then local's non-blank ones remote lacks.
    Blocks result(remote.begin(), remote.end());
    // Holds remote's texts only, so equal blocks within local are all kept.
    QSet<QString> remoteTexts;
    for (const DocBlock &block : remote)
        remoteTexts.insert(trimmedText(block));
    for (const DocBlock &block : local) {
        const QString text = trimmedText(block);
        if (!text.isEmpty() && !remoteTexts.contains(text))
            result.push_back(block);
    }
    return result;
}

// Used to turn what is left of a cut heading into ordinary text.
bool isHeadingLike(DocBlock::Kind kind)
{
    using K = DocBlock::Kind;
    return kind == K::h1 || kind == K::h2 || kind == K::h3 || kind == K::h4 || kind == K::h5 || kind == K::h6 ||
           kind == K::header || kind == K::footer;
}

} // namespace three_way_merge_detail

namespace three_way_merge {

// Myers' greedy difference search: round d finds how far d insertions and deletions can reach, and
// the walk back through the saved rounds collects the matches. The pairs (index in a, index in b)
// rise strictly on both sides. For A B C and A C the result is (0,0) and (2,1).
std::vector<std::pair<qsizetype, qsizetype>> commonSubsequence(const std::vector<QString> &a,
                                                               const std::vector<QString> &b)
{
    const qsizetype n = qsizetype(a.size());
    const qsizetype m = qsizetype(b.size());
    // Removing all of `a` and inserting all of `b` takes n + m edits, so the search ends within
    // this many rounds.
    const qsizetype max = n + m;
    // v[k + offset]: the furthest x reached on diagonal k (y = x - k). `trace[d]` keeps the diagonals -d..d after
    // round d, which is all the walk back needs.
    const qsizetype offset = max + 1;
    // One spare place at each end keeps the reads of k - 1 and k + 1 in range, even when both
    // lists are empty.
    std::vector<qsizetype> v(size_t(2 * max + 3), 0);
    std::vector<std::vector<qsizetype>> trace;
    qsizetype rounds = -1;
    for (qsizetype d = 0; d <= max && rounds < 0; ++d) {
        // Round d reaches only every second diagonal, so the neighbours read here still hold the
        // values of round d - 1.
        for (qsizetype k = -d; k <= d; k += 2) {
            // Take the neighbour that got further: from k + 1 a block of `b` is inserted and x
            // stays, from k - 1 a block of `a` is removed and x grows by one. A tie goes to the
            // removal.
            qsizetype x = (k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)]))
                              ? v[size_t(offset + k + 1)]
                              : v[size_t(offset + k - 1)] + 1;
            qsizetype y = x - k;
            // Equal texts cost no edit, so each round follows them as far as they go.
            while (x < n && y < m && a[size_t(x)] == b[size_t(y)]) {
                ++x;
                ++y;
            }
            v[size_t(offset + k)] = x;
            if (x >= n && y >= m) {
                rounds = d;
                break;
            }
        }
        trace.emplace_back(v.begin() + offset - d, v.begin() + offset + d + 1);
    }

    std::vector<std::pair<qsizetype, qsizetype>> pairs;
    qsizetype x = n;
    qsizetype y = m;
    for (qsizetype d = std::max<qsizetype>(rounds, 0); d >= 0; --d) {
        qsizetype startX = 0;
        qsizetype startY = 0;
        if (d > 0) {
            const std::vector<qsizetype> &previous = trace[size_t(d - 1)];
            // The saved slice of round d - 1 begins at diagonal -(d - 1), hence the shift.
            const auto at = [&](qsizetype k) { return previous[size_t(k + d - 1)]; };
            const qsizetype k = x - y;
            // Must make the same choice as the forward search, ties included, or the walk back
            // leaves the path that was found.
            const qsizetype previousK = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
            const qsizetype previousX = at(previousK);
            // The snake of round d starts one edit after the end of round d - 1.
            startX = previousK == k + 1 ? previousX : previousX + 1;
            startY = startX - k;
            while (x > startX && y > startY) {
                --x;
                --y;
                pairs.emplace_back(x, y);
            }
            x = previousX;
            y = previousX - previousK;
        } else {
            // Round 0 has no edits, so all that remains is the common beginning of the two lists.
            while (x > 0 && y > 0) {
                --x;
                --y;
                pairs.emplace_back(x, y);
            }
        }
    }
    std::ranges::reverse(pairs);
    return pairs;
}

// Gives, for each block of `a`, the index of its partner in `b`, or -1. Partners keep their order,
// so anchors taken from this map never cross.
std::vector<qsizetype> alignBlocks(const std::vector<DocBlock> &a, const std::vector<DocBlock> &b)
{
    std::vector<qsizetype> map(a.size(), -1);
    for (const auto &[from, to] : commonSubsequence(three_way_merge_detail::texts(a), three_way_merge_detail::texts(b)))
        map[size_t(from)] = to;
    return map;
}

// Counts whole graphemes. A plain "e" and an "e" with a combining accent share none, because their
// boundaries fall at offsets 1 and 2. The finder returns -1 at the end of a text, which ends the
// count.
qsizetype commonCharacterPrefixLength(const QString &a, const QString &b)
{
    QTextBoundaryFinder first(QTextBoundaryFinder::Grapheme, a);
    QTextBoundaryFinder second(QTextBoundaryFinder::Grapheme, b);
    qsizetype count = 0;
    qsizetype at = 0;
    for (;;) {
        const qsizetype endA = first.toNextBoundary();
        const qsizetype endB = second.toNextBoundary();
        if (endA < 0 || endB < 0 || endA != endB || QStringView(a).sliced(at, endA - at) != QStringView(b).sliced(at, endB - at))
            return count;
        ++count;
        at = endA;
    }
}

// Removes `count` graphemes across the runs, and the runs that remain keep their formatting. With
// runs "Plan: " and "sell", a count of 6 drops the first run and a count of 8 leaves "ll". Nothing
// is returned when only blanks remain. The copy keeps the block's id, which mergeWithoutBase then
// replaces.
std::optional<DocBlock> droppingLeadingCharacters(const DocBlock &block, qsizetype count)
{
    std::vector<DocRun> kept;
    qsizetype remaining = count;
    QString text;
    for (const DocRun &run : block.runs) {
        if (remaining > 0) {
            const qsizetype length = graphemeCount(run.text);
            if (length <= remaining) {
                remaining -= length;
                continue;
            }
            DocRun cut = run;
            // The prefix's size turns a count of graphemes into the offset in code units that
            // sliced needs.
            cut.text = run.text.sliced(graphemePrefix(run.text, remaining).size());
            remaining = 0;
            text += cut.text;
            kept.push_back(std::move(cut));
        } else if (!run.text.isEmpty()) {
            text += run.text;
            kept.push_back(run);
        }
    }
    if (text.trimmed().isEmpty())
        return std::nullopt;
    DocBlock result = block;
    result.runs = std::move(kept);
    if (three_way_merge_detail::isHeadingLike(result.kind))
        result.kind = DocBlock::Kind::text;
    result.origin.reset();
    return result;
}

} // namespace three_way_merge

// Keeps `document` whole and in order, version and feedback included, and appends the blocks of
// `adding` whose text it lacks.
SummaryDocument mergeWithoutBase(const SummaryDocument &document, const std::vector<DocBlock> &adding)
{
    namespace detail = three_way_merge_detail;
    const std::vector<DocBlock> &x = document.blocks;
    size_t common = 0;
    while (common < x.size() && common < adding.size() && x[common].plainText() == adding[common].plainText())
        ++common;
    // `adding` is empty or just the beginning of `document`, so it brings nothing new.
    if (common == adding.size())
        return document;

    std::vector<DocBlock> candidates;
    size_t rest = common;
    if (common < x.size()) {
        const qsizetype shared =
            three_way_merge::commonCharacterPrefixLength(x[common].plainText(), adding[common].plainText());
        // The first differing blocks begin alike, so they are taken as two continuations of one
        // block: only the differing tail of the added one is a candidate. If that tail is blank,
        // the block is left out altogether.
        if (shared >= 1) {
            if (std::optional<DocBlock> tail = three_way_merge::droppingLeadingCharacters(adding[common], shared))
                candidates.push_back(std::move(*tail));
            rest = common + 1;
        }
    }
    candidates.insert(candidates.end(), adding.begin() + qsizetype(rest), adding.end());

    QSet<QString> known;
    for (const DocBlock &block : x)
        known.insert(detail::trimmedText(block));
    std::vector<DocBlock> kept;
    for (DocBlock &candidate : candidates) {
        const QString text = detail::trimmedText(candidate);
        if (text.isEmpty() || known.contains(text))
            continue;
        // Also stops a text that occurs twice in `adding` from being appended twice.
        known.insert(text);
        // The block may come from a version that shares ids with `document`, so the appended copy
        // gets its own.
        candidate.id = QUuid::createUuid();
        kept.push_back(std::move(candidate));
    }
    if (kept.empty())
        return document;

    SummaryDocument result = document;
    // Blank blocks at the end would leave a hole before the appended ones. At least one block
    // stays.
    while (result.blocks.size() >= 2 && detail::trimmedText(result.blocks.back()).isEmpty())
        result.blocks.pop_back();
    std::ranges::move(kept, std::back_inserter(result.blocks));
    return result;
}

// Walks the base and copies anchors, with the gap before each settled first. Base A B, remote A X
// B and local A B Y give A X B Y. Without a remote, local is returned as it is; without a base,
// local's new blocks are appended to remote.
SummaryDocument mergeDocuments(const std::optional<SummaryDocument> &base, const std::optional<SummaryDocument> &remote,
                               const SummaryDocument &local)
{
    namespace detail = three_way_merge_detail;
    if (!remote)
        return local;
    if (!base)
        return mergeWithoutBase(*remote, local.blocks);

    const detail::Blocks &b = base->blocks;
    const detail::Blocks &r = remote->blocks;
    const detail::Blocks &l = local.blocks;
    const std::vector<qsizetype> toRemote = three_way_merge::alignBlocks(b, r);
    const std::vector<qsizetype> toLocal = three_way_merge::alignBlocks(b, l);

    detail::Blocks merged;
    merged.reserve(std::max(r.size(), l.size()));
    size_t atBase = 0;
    size_t atRemote = 0;
    size_t atLocal = 0;
    // Covers the blocks from the three positions up to the given ends, which are not included, so
    // it has to run before the positions move past the anchor.
    const auto appendGap = [&](size_t baseEnd, size_t remoteEnd, size_t localEnd) {
        detail::Blocks gap = detail::mergeGap(detail::BlockSpan(b).subspan(atBase, baseEnd - atBase),
                                              detail::BlockSpan(r).subspan(atRemote, remoteEnd - atRemote),
                                              detail::BlockSpan(l).subspan(atLocal, localEnd - atLocal));
        std::ranges::move(gap, std::back_inserter(merged));
    };
    for (size_t d = 0; d < b.size(); ++d) {
        // A base block missing or edited on either side is no anchor; it stays in the gap for
        // mergeGap to judge.
        if (toRemote[d] < 0 || toLocal[d] < 0)
            continue;
        const size_t g = size_t(toRemote[d]);
        const size_t m = size_t(toLocal[d]);
        appendGap(d, g, m);
        // The texts are equal here, so the comparison is about the rest of the block. Local's id
        // is set aside first: a new id alone is no edit. If local changed nothing else, remote's
        // copy is used; otherwise local's is, even when remote changed it too.
        DocBlock localUnderBaseID = l[m];
        localUnderBaseID.id = b[d].id;
        merged.push_back(localUnderBaseID == b[d] ? r[g] : l[m]);
        atBase = d + 1;
        atRemote = g + 1;
        atLocal = m + 1;
    }
    // What follows the last anchor, or the whole document when there was none.
    appendGap(b.size(), r.size(), l.size());

    // Both sides can contribute a block with the same id. The first one keeps it and later ones
    // get a new id, so ids are unique in the result.
    QSet<QUuid> seen;
    for (DocBlock &block : merged) {
        if (seen.contains(block.id))
            block.id = QUuid::createUuid();
        seen.insert(block.id);
    }
    SummaryDocument result;
    result.version = local.version;
    result.blocks = std::move(merged);
    result.feedback = local.feedback;
    return result;
}

// Works on encoded documents and treats one that cannot be decoded like a missing one: the other
// side's bytes are returned as they came.
std::optional<QByteArray> mergeDocumentData(const std::optional<QByteArray> &primary,
                                            const std::optional<QByteArray> &other)
{
    const std::optional<SummaryDocument> first = primary ? SummaryDocument::decode(*primary) : std::nullopt;
    if (!first)
        return other;
    const std::optional<SummaryDocument> second = other ? SummaryDocument::decode(*other) : std::nullopt;
    if (!second)
        return primary;
    const SummaryDocument merged = mergeWithoutBase(*first, second->blocks);
    // Returning the original bytes keeps an unchanged document identical byte for byte, where
    // encoding it again might not.
    if (merged == *first)
        return primary;
    const std::optional<QByteArray> bytes = merged.encoded();
    return bytes ? bytes : primary;
}

} // namespace pelko
