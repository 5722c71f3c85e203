#include "core/read_once_text.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace pelko {

ReadOnceText::ReadOnceText(QByteArray text) : m_text(std::move(text))
{
    // A text of raw data or with other owners counts as shared.
    if (m_text.size() < 2 * kStepBytes || !m_text.isDetached())
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(m_text.constData());
    m_kept = reinterpret_cast<const char *>((start + page - 1) / page * page);
}

void ReadOnceText::readUpTo(const char *position)
{
    if (!m_kept || position <= m_kept || position > m_text.constData() + m_text.size())
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto end = reinterpret_cast<const char *>(reinterpret_cast<std::uintptr_t>(position) / page * page);
    const qsizetype length = end - m_kept;
    if (length < kStepBytes)
        return;
    // The pages lie wholly inside the text's own allocation, which nothing else reads: given back, they are
    // mapped again as zeros if anything touches them, and freed with the text as usual.
    if (madvise(const_cast<char *>(m_kept), size_t(length), MADV_DONTNEED) != 0) {
        m_kept = nullptr;
        return;
    }
    m_kept = end;
    m_givenBack += length;
}

} // namespace pelko
