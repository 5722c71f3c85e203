#pragma once
// How this device learns that another device of the account records: one watcher per process long-polls the
// server's view of the account's live session and publishes the other device's session, whether it records, and
// a smoothly running clock of it. The same replies carry this device's own session: pause and resume requests
// that another device left for it (each applied once) and the server's view that the relay checks.
#include "core/cancel_token.h"
#include "core/date.h"
#include "live/watcher/live_clock.h"
#include "live/wire/live_wire.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace pelko {

class LiveRelay;
class MeetingProject;

inline constexpr auto kLiveHandledControlKey = "live.handledControl";

class LiveWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr double kPollTimeout = 40.0;
    static constexpr double kResyncTimeout = 10.0;
    static constexpr double kNoticeSeconds = 4.0;

    // Made on first use, bound to the shared relay.
    static LiveWatcher &shared();
    // `relay` hears of every reply and must outlive the watcher.
    explicit LiveWatcher(LiveRelay &relay, QObject *parent = nullptr);
    ~LiveWatcher() override;

    // Observed: each notifies only on a change.
    const std::optional<LiveSession> &other() const { return m_other; }
    const std::optional<QString> &shownID() const { return m_shownID; }
    bool otherRecording() const { return m_otherRecording; }
    const LiveClock &clock() const { return m_clock; }
    // `other`, unless it is paused on a device that has gone away.
    std::optional<LiveSession> activeOther() const;
    // `other` when it is a session of `recording` (ids compared ignoring case), else none.
    std::optional<LiveSession> otherSession(const MeetingProject &recording) const;

    // When the server last told what the account's live session is (a reply applied), none before the first.
    const std::optional<Date> &answeredAt() const { return m_answeredAt; }
    // The last reply's state token, sent back with the next request.
    const QString &state() const { return m_state; }
    // Estimated one-way delay to the server in seconds.
    double latency() const { return m_latency; }
    bool foreground() const { return m_foreground; }
    // The shell's reason to run; takes effect at the next restart.
    void setForeground(bool foreground) { m_foreground = foreground; }
    int viewers() const { return m_viewers; }
    bool recording() const { return m_recording; }
    bool polling() const { return m_loop.has_value(); }
    bool resyncing() const { return m_resync.has_value(); }

    // Ends both tasks, then polls again unless nothing asks for it (not in the foreground, no viewer, no
    // recording here), in which case it forgets the other device.
    void restart();
    void stopLoops();
    void clear();
    // The relay binds or lets go of a recording made here.
    void setRecording(bool recording);

    // At launch: polls unless it does already.
    void launch();
    // Every activation of the application.
    void activate();
    // The signed-in user changed; signed out, nothing is watched and the cached token goes.
    void accountChanged(bool signedIn);
    // A live viewer feed opens or closes.
    void viewerOpened();
    void viewerClosed();

Q_SIGNALS:
    void otherChanged();
    void shownIDChanged();
    void otherRecordingChanged();
    void clockChanged();
    // A reply was applied: `other` holds what the server said.
    void answered();

private:
    // One task: its token, and a number that tells it from a later one.
    struct Task {
        CancelToken token;
        quint64 id = 0;
    };

    QCoro::Task<void> pollLoop(CancelToken token);
    QCoro::Task<void> resyncLoop(CancelToken token, quint64 id);
    // The /v1/live/active request with `wait` seconds.
    QString activePath(const QString &wait) const;
    void apply(const LiveActive &reply, double latency, double sentUptime);
    void applyReply(const LiveActive &reply, double latency, double sentUptime);
    void handleControl(const LiveSession::Control &control);
    void setOther(const std::optional<LiveSession> &session);
    void setClock(const LiveClock &clock);

    LiveRelay &m_relay;
    std::optional<LiveSession> m_other;
    std::optional<QString> m_shownID;
    bool m_otherRecording = false;
    LiveClock m_clock = LiveClock::atRest();
    std::optional<Date> m_answeredAt;
    QString m_state = QStringLiteral("none");
    std::optional<Task> m_loop;
    std::optional<Task> m_resync;
    quint64 m_tasksMade = 0;
    double m_latency = 0.05;
    bool m_foreground = true;
    int m_viewers = 0;
    bool m_recording = false;
    // False once the watcher is being destroyed; its tasks check it after every suspension.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pelko
