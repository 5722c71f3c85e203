#include "live/three_way_merge.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace pelko {

namespace three_way_merge_detail {

// Where each id first occurs. A repeated id matches nothing: its later blocks count as new.
class BlockIndex
{
public:
    explicit BlockIndex(const std::vector<DocBlock> &blocks) : m_blocks(blocks)
    {
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (!m_first.contains(blocks[i].id))
                m_first.insert(blocks[i].id, i);
        }
    }

    // The block first carrying `id`, or nothing.
    const DocBlock *find(const QUuid &id) const
    {
        const auto it = m_first.constFind(id);
        return it == m_first.cend() ? nullptr : &m_blocks[*it];
    }
    bool isFirst(size_t index) const { return m_first.value(m_blocks[index].id) == index; }

private:
    const std::vector<DocBlock> &m_blocks;
    QHash<QUuid, size_t> m_first;
};

} // namespace

SummaryDocument threeWayMerge(const std::optional<SummaryDocument> &base, const std::optional<SummaryDocument> &other,
                              const SummaryDocument &local)
{
    if (!other)
        return local;
    const std::vector<DocBlock> noBlocks;
    const three_way_merge_detail::BlockIndex baseIndex(base ? base->blocks : noBlocks);
    const three_way_merge_detail::BlockIndex otherIndex(other->blocks);
    const three_way_merge_detail::BlockIndex localIndex(local.blocks);

    // The local side gives the order of everything it kept.
    std::vector<DocBlock> kept;
    // Blocks both sides hold, by id: their place in `kept`, where the other side's new blocks attach.
    QHash<QUuid, size_t> shared;
    for (size_t i = 0; i < local.blocks.size(); ++i) {
        const DocBlock &block = local.blocks[i];
        const DocBlock *inOther = localIndex.isFirst(i) ? otherIndex.find(block.id) : nullptr;
        const DocBlock *inBase = localIndex.isFirst(i) ? baseIndex.find(block.id) : nullptr;
        if (inBase && !inOther && block == *inBase)
            continue; // removed on the other side and left alone here
        if (inOther)
            shared.insert(block.id, kept.size());
        kept.push_back(inBase && inOther && block == *inBase ? *inOther : block);
    }

    // The other side's additions, grouped by the kept block they follow (slot 0: before the first one).
    std::vector<std::vector<DocBlock>> additions(kept.size() + 1);
    size_t slot = 0;
    for (size_t i = 0; i < other->blocks.size(); ++i) {
        const DocBlock &block = other->blocks[i];
        const bool first = otherIndex.isFirst(i);
        const DocBlock *inLocal = first ? localIndex.find(block.id) : nullptr;
        const DocBlock *inBase = first ? baseIndex.find(block.id) : nullptr;
        bool add = false;
        if (!inLocal)
            add = !inBase || block != *inBase; // new there, or changed there and removed here
        else if (!inBase)
            add = block != *inLocal; // new on both sides under one id but not the same paragraph
        if (add)
            additions[slot].push_back(block);
        if (inLocal)
            slot = shared.value(block.id) + 1;
    }

    // Local blocks keep their ids; a clash is settled on the block that came from the other side.
    QSet<QUuid> seen;
    const auto claimId = [&](DocBlock &block) {
        if (seen.contains(block.id))
            block.id = QUuid::createUuid();
        seen.insert(block.id);
    };
    for (DocBlock &block : kept)
        claimId(block);
    for (std::vector<DocBlock> &blocks : additions)
        std::ranges::for_each(blocks, claimId);

    SummaryDocument merged;
    merged.version = local.version;
    merged.feedback = local.feedback;
    merged.blocks.reserve(kept.size() + other->blocks.size());
    const auto appendAll = [&](std::vector<DocBlock> &blocks) {
        std::ranges::move(blocks, std::back_inserter(merged.blocks));
    };
    appendAll(additions[0]);
    for (size_t i = 0; i < kept.size(); ++i) {
        merged.blocks.push_back(std::move(kept[i]));
        appendAll(additions[i + 1]);
    }
    return merged;
}

std::optional<QByteArray> mergeNotesDocuments(const std::optional<QByteArray> &first,
                                              const std::optional<QByteArray> &second)
{
    const std::optional<SummaryDocument> local = first ? SummaryDocument::decode(*first) : std::nullopt;
    if (!local)
        return second;
    const std::optional<SummaryDocument> other = second ? SummaryDocument::decode(*second) : std::nullopt;
    if (!other)
        return first;
    const SummaryDocument merged = threeWayMerge(std::nullopt, other, *local);
    if (merged == *local)
        return first;
    std::optional<QByteArray> bytes = merged.encoded();
    return bytes ? bytes : first;
}

SummaryDocument NotesMerge::withoutBase(const SummaryDocument &server, const std::vector<DocBlock> &local)
{
    SummaryDocument localDocument = server;
    localDocument.blocks = local;
    return threeWayMerge(std::nullopt, server, localDocument);
}

} // namespace pelko
