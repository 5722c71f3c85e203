#pragma once
// The recording side of live sessions: while this computer records, the relay keeps a live session on the maker's
// server so that the account's other devices can follow, and closes it when the recording is over. One relay per
// process, driven by its own loop on the main thread: every 0.5 s while a recording is active, otherwise an idle
// wait of 15 s that the recorder's move into an active phase cuts short. It also keeps the registries that
// outlive the process (own sessions, unsent ends) and the take-over mark that the live viewer sets.
#include "core/cancel_token.h"
#include "core/date.h"
#include "live/live_takeover.h"
#include "live/relay/live_recorder.h"
#include "live/wire/live_wire.h"
#include "model/transcript_segment.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace pelko {

class LibraryStore;
class MeetingProject;

inline constexpr auto kLiveMySessionsKey = "live.mySessions";
inline constexpr auto kLivePendingEndsKey = "live.pendingEnds2";
// When each unsent end was last tried (session id → wall-clock milliseconds since 1970), kept beside the
// registry so that a sweep tries the longest-waiting entries first.
inline constexpr auto kLivePendingEndTriesKey = "live.pendingEnds2.tried";

class LiveRelay : public QObject
{
    Q_OBJECT
public:
    // A take-over request counts this many seconds.
    static constexpr double kTakeoverMarkSeconds = 30.0;
    // The current recorder, or none; read anew on every cycle.
    using RecorderSource = std::function<LiveRecorder *()>;

    static constexpr double kNoSession = std::numeric_limits<double>::max();

    static LiveRelay &shared();
    explicit LiveRelay(QObject *parent = nullptr);
    ~LiveRelay() override;

    // Observed fields: their setters notify only on a change.
    const std::optional<QString> &sessionID() const { return m_sessionID; }
    void setSessionID(const std::optional<QString> &id);
    bool detached() const { return m_detached; }
    void setDetached(bool detached);
    const std::optional<QUuid> &handoffProjectID() const { return m_handoffProjectID; }
    void setHandoffProjectID(const std::optional<QUuid> &id);

    // Take-over of another device's session, asked for by the live viewer.
    bool takeoverNext = false;
    std::optional<LiveSession> takeoverFrom;
    Date takeoverAt = Date::distantPast();

    // The recording the relay is bound to, and the state of its session.
    std::optional<QUuid> recordingID;
    QHash<QString, qint64> pushed;
    QSet<QString> interimIDs;
    QString pushedInterimID;
    QString pushedVolatile;
    Date volatileAt = Date::distantPast();
    Date lastSentAt = Date::distantPast();
    QString lastStatus;
    Date retryAt = Date::distantPast();
    int failures = 0;
    bool fullPush = true;
    // Monotonic seconds at which the current session was registered or claimed; kNoSession without one.
    double sessionSince = kNoSession;
    QList<TranscriptSegment> lastSegments;
    QHash<qint64, QString> lastTranslations;
    bool lastTranslate = false;
    bool verifying = false;
    // Recording time (seconds) at which the session's timeline starts.
    double sessionBase = 0.0;
    std::optional<QString> categorySynced;
    std::optional<QString> adoptCategory;
    QHash<QUuid, QString> pendingHandoff;
    // Segments whose id is lower were seeded from another device's session and are not uploaded.
    qint64 seededCount = 0;
    bool stoppingForHandoff = false;
    Date lastEndRetry = Date::distantPast();
    Date lastParkedCheck = Date::distantPast();
    bool maintaining = false;

    void setRecorderSource(RecorderSource source) { m_recorder = std::move(source); }
    // Starts the loop, the start-up task and the quit observer; only the first call does anything.
    void start();
    bool isStarted() const { return m_started; }
    // A session's end (its last lines, then the end itself) is on its way to the server.
    bool endsUnderWay() const { return m_endsUnderWay > 0; }
    // Cycles the loop has run so far.
    quint64 cycles() const { return m_cycles; }
    // The recorder's phase changed: an active phase wakes the idle loop at once.
    void recorderPhaseChanged(LiveRecorder::Phase phase);

    // Binds the relay to a recording (or to none) and resets the per-session state.
    void bindRecording(const std::optional<QUuid> &id);
    // Starts the maintenance task when the last one started more than 60 s ago and none runs.
    void retryEndsIfDue();

    // Asks the server for a session for the recording being made.
    QCoro::Task<void> registerSession(LiveRecorder *recorder, MeetingProject *project);

    // The final-segment part of an upload: the records to send and the content hash of each wire id they carry
    // (0 for a retraction).
    struct EncodedSegments {
        QJsonArray records;
        QHash<QString, qint64> hashes;
    };
    // Final records go out in batches of at most this many.
    static constexpr int kBatchLimit = 99;
    // Outside a full push only this many of the newest segments are looked at.
    static constexpr int kUploadWindow = 60;
    EncodedSegments encodeSegments(const QList<TranscriptSegment> &segments, const QHash<qint64, QString> &translations,
                                   bool translate, bool fullPush) const;
    // The translation text of each segment in the upload window that has one.
    QHash<qint64, QString> collectTranslations(const LiveRecorder &recorder) const;
    // One upload step for `sessionID`: new or changed segments, the interim text and the status, else a
    // heartbeat when the session has been quiet for 10 s.
    QCoro::Task<void> push(LiveRecorder *recorder, MeetingProject *project, QString sessionID);
    // Forgets a session the server no longer knows, with the upload state, and waits 2 s (4 s after repeats)
    // before a new one is registered.
    void resetSession();
    // The server says the session is over or not this device's any more: start over while recording, follow
    // the device that continued it, or detach and tell the user that the recording stays here.
    QCoro::Task<void> sessionLost(std::optional<QString> code, std::optional<LiveSession> session);
    QCoro::Task<void> sessionLostFromError(LiveError error);
    // Another device continues this recording: stop it here as handed off to that device.
    void continuedElsewhere(const std::optional<LiveSession> &session);
    // The course of the recording changed here: when the relay relays the recorder's current recording, its
    // session gets the course now; otherwise nothing.
    void reportCategory();
    // A course the server holds for the session, taken here unless a local change waits to be sent.
    void adoptServerCategory(const LiveSession &session);
    // Sets the recording's course to a course string as the user's own choice; saves only a change.
    void applyServerCategory(const QString &course, MeetingProject *project);
    // The watcher saw `session`, asked for at monotonic second `requestUptime`: another device's session that
    // continues ours means a hand-off; any other makes sure ours is still alive.
    void checkWatchedSession(const std::optional<LiveSession> &session, double requestUptime);
    // A recording's course as the relay sends and compares it: the course id upper-case, or "none".
    static QString courseString(const MeetingProject &project);

    // Another device's session as the live watcher last saw it; the watcher keeps it current.
    std::optional<LiveSession> watchedOther;
    // The session another device runs for `recording`, unless this computer still serves that recording's.
    std::optional<LiveSession> continuingSession(const std::optional<QUuid> &recording) const;
    // Before a recording is resumed here: when another device continues it, marks it handed off (a recording
    // still counted as live), shows that device's session and answers true; the caller then does not resume.
    bool markHandedOff(MeetingProject *recording);

    // The recorder paused: the session learns it at once, and the notes are pushed.
    void recordingPaused();
    // The recorder stopped a recording without a hand-off: a session of it the relay does not serve is ended
    // through the unsent ends, now.
    void endSessionFor(const QUuid &recording);
    // Called when a hand-off stop is over, with the other device's session when known: the application goes
    // home from the recording page and shows that session.
    using HandoffShown = std::function<void(const std::optional<LiveSession> &)>;
    void setHandoffShown(HandoffShown shown) { m_handoffShown = std::move(shown); }

    // The ordinary end of a session: the last segments, then the end, tried twice and else queued.
    QCoro::Task<void> finishSession(QString sessionID);
    // The end at quit: the last segments and the end as blocking requests, nothing kept for later.
    void endOnQuit();
    // Sorts out this device's own sessions whose recordings are not relayed now.
    QCoro::Task<void> checkParkedSessions();
    // `session` when it is another device's session of `recording` (compared ignoring case).
    static std::optional<LiveSession> otherDeviceSession(const LiveSession &session, const QString &recording);
    // The codes by which the server says an end is not owed any more: the session is unknown, ended, or no
    // longer this device's.
    static bool endIsGone(const LiveError &error);

    // The own-sessions registry: recording id → the session this device registered for it.
    static void rememberOwnSession(const QUuid &recording, const QString &sessionID);
    static void forgetOwnSession(const QUuid &recording);
    static std::optional<QString> ownSession(const QUuid &recording);
    // The whole registry, keyed by the recording's upper-case id text.
    static QMap<QString, QString> ownSessions();
    // The unsent-ends registry: session id → "<recording>,<elapsed ms>", with nothing and -1 for unknown parts.
    static void queueEnd(const QString &sessionID, const std::optional<QUuid> &recording,
                         std::optional<qint64> elapsedMs);
    static void dropPendingEnd(const QString &sessionID);
    static QMap<QString, QString> pendingEnds();
    // One sweep over the unsent ends, the longest-waiting first; stops at the first failure that may pass.
    QCoro::Task<void> retryPendingEnds();
    // Marks a recording of the signed-in account that another device took over as handed off, unless it is in
    // the bin.
    static void markRecordingHandedOff(const QUuid &recording);
    // Cancels the processing of a recording that another device continues; the application hands it in.
    static inline std::function<void(const MeetingProject &)> cancelProcessing;
    // A server course value as a course string: "none" for nothing, the empty text or "none" in any case, else
    // the value upper-cased.
    static QString normalizedCategory(const std::optional<QString> &value);

    // Marks the relay for a take-over of `from`, now (the live viewer's request).
    void markTakeover(const LiveSession &from);
    void clearTakeover();
    // Drops a request older than 30 s; whether one waits.
    bool takeoverFresh();
    // A fresh request naming a session with a recording id: the recording page claims it before recording.
    bool takeoverPending();
    // Moves the requested session to this device and adopts it; the plan to start the recorder from, or none
    // after telling the user why. Always consumes the request.
    QCoro::Task<std::optional<LiveTakeoverPlan>> claimTakeover();
    // The other device's session that resuming `recorder`'s paused recording here must ask about: none while
    // it records, while this device still relays its session, or when the other session is paused and away.
    std::optional<LiveSession> resumeConflict(const LiveRecorder &recorder) const;
    // The recorder the relay reads, or none.
    LiveRecorder *currentRecorder() const { return recorder(); }
    // Saves the signed-in account's library when it holds `project`; a failed save keeps the fields set for the
    // next one.
    static void saveRecording(const MeetingProject &project);

Q_SIGNALS:
    void sessionIDChanged(const std::optional<QString> &id);
    void detachedChanged(bool detached);
    void handoffProjectIDChanged(const std::optional<QUuid> &id);
    // Whether the relay is bound to a recording made here (a claimed takeover binds one too); the watcher polls
    // for other devices accordingly.
    void recordingBound(bool recording);
    // The recording paused: the notes of the recording are pushed now.
    void notesPushRequested();
    // The live viewer is to show another device's session.
    void presentRequested(const pelko::LiveSession &session);

private:
    QCoro::Task<void> runLoop();
    QCoro::Task<bool> tick();
    QCoro::Task<void> startUp();
    QCoro::Task<void> maintain();
    LiveRecorder *recorder() const { return m_recorder ? m_recorder() : nullptr; }
    // The failure back-off: min(2^failures, 15) s after now.
    void backOff();

    // Seconds of recording time as whole milliseconds on the session's timeline, never negative.
    qint64 timelineMs(double seconds) const;
    // Where the interim text starts: the end of the last final segment, else its start, else 0.
    qint64 interimStartMs(const QList<TranscriptSegment> &segments) const;
    // The record that clears the last interim text sent, when the server still shows it and `segments` do not
    // replace it.
    std::optional<QJsonObject> closingRecord(const QList<TranscriptSegment> &segments) const;
    // The recorder still holds the recording the relay is bound to.
    bool holdsRecording(const LiveRecorder *recorder) const;
    // Sets a recording to handed off with `message` (the device that continues it), keeps its snapshot and
    // saves it.
    static void markProjectHandedOff(MeetingProject &project, const std::optional<QString> &message);

    // Refusals that mean the server no longer has this session for this device.
    static bool sessionIsLost(const LiveError &error);
    // Reads the recorder's lines and translations as the next upload step sends them.
    void refreshFrom(const LiveRecorder &recorder);
    QCoro::Task<void> uploadPaused();
    QCoro::Task<void> verifySession(QString sessionID);
    QCoro::Task<void> postCategory(QString sessionID, QPointer<MeetingProject> recording, QString course);
    QCoro::Task<void> stopForHandoff(std::optional<LiveSession> session, QUuid recording, QString device);
    void showDisconnected();

    std::optional<QString> m_sessionID;
    bool m_detached = false;
    std::optional<QUuid> m_handoffProjectID;
    bool m_started = false;
    int m_endsUnderWay = 0;
    quint64 m_cycles = 0;
    RecorderSource m_recorder;
    HandoffShown m_handoffShown;
    // Cancelled when the relay goes: every loop, sleep and request of the relay gives up.
    CancelToken m_lifetime;
    CancelToken m_loopCancel;
    std::optional<CancelToken> m_sleeper;
    QMetaObject::Connection m_quitObserver;
    // False once the relay is being destroyed; coroutines check it after every suspension.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pelko
