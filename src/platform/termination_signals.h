#pragma once
// SIGTERM (the desktop session ending, `kill`, a service manager stopping us) as a Qt signal on the main thread.
// The C handler only writes a byte to a socket pair; the notifier on the other end turns it into
// terminationRequested(), so the application can save what it must before it quits. One instance at a time; the
// previous handler comes back when it is destroyed.
#include <QObject>
#include <csignal>

class QSocketNotifier;

namespace pelko {

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handler is in place (false when the socket pair or the handler could not be made).
    bool isInstalled() const { return m_installed; }

Q_SIGNALS:
    void terminationRequested();

private:
    static void handle(int signal);
    void drain();

    int m_fds[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous {};
    bool m_installed = false;
};

} // namespace pelko
