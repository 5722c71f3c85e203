#pragma once
// File permissions as an ordinary user meets them, also when the tests run as root: while it lives, the calling
// thread reads and writes files through their mode bits only (the capabilities that override them are taken out
// of its effective set and put back afterwards), so a file at mode 000 cannot be opened.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pelko::test {

class OwnerFileAccess
{
public:
    OwnerFileAccess()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~OwnerFileAccess()
    {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    OwnerFileAccess(const OwnerFileAccess &) = delete;
    OwnerFileAccess &operator=(const OwnerFileAccess &) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

} // namespace pelko::test
