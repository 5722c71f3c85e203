#pragma once
// Many short byte texts made on one thread and let go on another, kept one after another in a few large blocks
// instead of one allocation each. A large reply read on the thread pool gave every item its own copy of its
// payload there; those copies were let go on the main thread, where malloc kept their memory in the pool
// thread's arena for good (the main thread never allocates there), about as much again as the reply's text. A
// large block is handed to the system when its last text goes.
#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>

namespace pelko {

class SharedBlocks
{
public:
    // Above the largest size glibc's malloc raises its own mapping threshold to (32 MiB on 64-bit systems): a
    // whole block is always a mapping of its own, its pages not written never resident, and its freeing gives all
    // of it back.
    static constexpr qsizetype kBlockBytes = 34 * 1024 * 1024;
    // How much of a block is written before the next text starts another one. Texts are let go about in the order
    // they were added, and a block goes only with its last text: a page's payloads filling whole blocks were held
    // until most of the page was applied. A block's rest is never written and costs no memory.
    static constexpr qsizetype kFillBytes = 4 * 1024 * 1024;

    explicit SharedBlocks(qsizetype blockBytes = kBlockBytes, qsizetype fillBytes = kFillBytes)
        : m_blockBytes(blockBytes), m_fillBytes(fillBytes)
    {
    }

    // A copy of `text` in the current block: an ordinary QByteArray ('\0' after its end) that shares the block
    // and keeps it alive, copied out on its first change. `comingBytes` is about what is still to come, `text`
    // included: while that is well under a block from the first text on, a new block is made no larger than it,
    // so that a small reply takes no large block.
    QByteArray add(QByteArrayView text, qsizetype comingBytes);

    // The room to reserve for a list of `count` elements of `elementBytes` each that may be large and is let go on
    // another thread: `count` for a small one, else at least a whole block, which makes the list a mapping of its
    // own for the same reason (the room past `count` is never written, so it costs nothing).
    static qsizetype mappedRoom(qsizetype count, qsizetype elementBytes)
    {
        if (count * elementBytes < kBlockBytes / 32)
            return count;
        return std::max(count, (kBlockBytes + elementBytes - 1) / elementBytes);
    }

private:
    const qsizetype m_blockBytes;
    const qsizetype m_fillBytes;
    QByteArray m_block;
    // Where the block's unused tail starts. The block is written through this pointer once texts share it: they
    // hold only what lies before it, which is never written again.
    char *m_free = nullptr;
    qsizetype m_left = 0;
    qsizetype m_written = 0;
    // Whether a whole block was made: the texts are a large reply's.
    bool m_large = false;
};

} // namespace pelko
