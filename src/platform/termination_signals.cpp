/*
 * Carries SIGTERM from the C handler, where hardly any call is allowed, into Qt's event loop
 * through a non-blocking socket pair. The handler reaches the write end through a global; the
 * notifier watches the other end and runs drain().
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pelko {

namespace termination_signals_detail {

// The write end for the C handler; only async-signal-safe calls may touch it there.
volatile sig_atomic_t writeFd = -1;

} // namespace termination_signals_detail

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds) != 0)
        return;
    // A full pipe must never block the handler: one pending byte is as good as many.
    ::fcntl(m_fds[0], F_SETFL, ::fcntl(m_fds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fds[1], F_SETFL, ::fcntl(m_fds[1], F_GETFL) | O_NONBLOCK);
    // Set before sigaction(), so the handler finds a descriptor from its first run.
    termination_signals_detail::writeFd = m_fds[0];
    m_notifier = new QSocketNotifier(m_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_installed = ::sigaction(SIGTERM, &action, &m_previous) == 0;
}

TerminationSignals::~TerminationSignals()
{
    // The old handler returns first and the descriptors close last, so a late signal can't write
    // to a closed or reused number.
    if (m_installed)
        ::sigaction(SIGTERM, &m_previous, nullptr);
    termination_signals_detail::writeFd = -1;
    delete m_notifier;
    for (int fd : m_fds) {
        if (fd >= 0)
            ::close(fd);
    }
}

void TerminationSignals::handle(int)
{
    // write() may change errno under the code the signal interrupted.
    const int saved = errno;
    const int fd = termination_signals_detail::writeFd;
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

void TerminationSignals::drain()
{
    char buffer[64];
    // Empties the socket, so signals that piled up give one terminationRequested().
    while (::read(m_fds[1], buffer, sizeof buffer) > 0) {
    }
    Q_EMIT terminationRequested();
}

} // namespace pelko
