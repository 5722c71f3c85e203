#pragma once
// The self-updater: a periodic background check of the update feed and the check the user asks for. One
// process-wide instance. Main thread only.
#include <QCoroTask>
#include <QObject>
#include <functional>

namespace pelko {

class WebUpdater : public QObject
{
    Q_OBJECT
public:
    static WebUpdater &shared();

    // Starts the periodic background check; a second call does nothing.
    void start();
    bool isStarted() const { return m_started; }
    // One check against the feed; a user-initiated check reports its outcome itself.
    QCoro::Task<> checkForUpdates(bool userInitiated);

    // Whether the application is busy (recording or processing), which an update must not interrupt; the window
    // hands the answer in. Not busy while nothing was handed in.
    void setIsBusy(std::function<bool()> isBusy) { m_isBusy = std::move(isBusy); }
    bool isBusy() const { return m_isBusy && m_isBusy(); }

private:
    WebUpdater() = default;
    bool m_started = false;
    std::function<bool()> m_isBusy;
};

// The check the "Check for Updates…" command runs.
QCoro::Task<> checkForUpdatesNow();

} // namespace pelko
