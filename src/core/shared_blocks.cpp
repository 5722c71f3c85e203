#include "core/shared_blocks.h"

#include <algorithm>
#include <cstring>

namespace pelko {

QByteArray SharedBlocks::add(QByteArrayView text, qsizetype comingBytes)
{
    const qsizetype needed = text.size() + 1;
    if (m_left < needed || m_written >= m_fillBytes) {
        // A small reply's texts get a block of their size. Anything larger gets whole blocks to its end, each
        // then a mapping of its own even where malloc's threshold has risen; the part never written costs
        // nothing. A text that does not fit what is left (more came than expected) starts a new block.
        const qsizetype coming = std::max(comingBytes, qsizetype(0)) + 1;
        m_large = m_large || coming >= m_blockBytes / 4;
        const qsizetype size = std::max(needed, m_large ? m_blockBytes : coming);
        m_block = QByteArray(size, Qt::Uninitialized);
        m_free = m_block.data();
        m_left = size;
        m_written = 0;
    }
    char *const start = m_free;
    if (!text.isEmpty())
        std::memcpy(start, text.data(), size_t(text.size()));
    start[text.size()] = '\0';
    m_free += needed;
    m_left -= needed;
    m_written += needed;
    QByteArray::DataPointer shared = m_block.data_ptr();
    shared.ptr = start;
    shared.size = text.size();
    return QByteArray(std::move(shared));
}

} // namespace pelko
