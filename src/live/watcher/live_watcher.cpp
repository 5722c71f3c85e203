/*
 * Keeps one long-poll task running while the application is in front, a viewer is open or a
 * recording is made here, and turns each decoded reply into state and signals. Replies from the
 * long poll and from the shorter resync task both pass through apply(), which hands the session to
 * the relay, then either handles it as this device's own or publishes it as the other device's
 * with a synced clock. Stopping cancels the tasks' tokens; a task checks its token and the shared
 * alive flag after a wait before it touches the watcher again.
 */
#include "live/watcher/live_watcher.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "live/live_catch_up.h"
#include "live/relay/live_recorder.h"
#include "live/relay/live_relay.h"
#include "live/wire/live_api.h"
#include "model/meeting_project.h"

#include <QMap>
#include <chrono>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_watcher_detail {

// Without a token the poll loop sends nothing and looks for one again after this pause.
constexpr std::chrono::milliseconds kSignedOutPause{30000};
constexpr std::chrono::milliseconds kResyncEvery{10000};
// A failed cycle this long after the last good one forgets the other device: what it showed is stale.
constexpr double kStaleAfter = 60.0;

// A failed request and a body that does not decode both give nothing, so the loops treat them
// alike.
std::optional<LiveActive> readReply(const LiveReply &reply)
{
    return reply.value ? LiveActive::decode(*reply.value) : std::nullopt;
}

} // namespace live_watcher_detail

LiveWatcher &LiveWatcher::shared()
{
    static LiveWatcher watcher(LiveRelay::shared());
    return watcher;
}

LiveWatcher::LiveWatcher(LiveRelay &relay, QObject *parent)
    : QObject(parent)
    , m_relay(relay)
{
    connect(&relay, &LiveRelay::recordingBound, this, &LiveWatcher::setRecording);
}

LiveWatcher::~LiveWatcher()
{
    *m_alive = false;
    // The flag is already false here, so a task that cancelling resumes at once leaves without
    // touching members.
    stopLoops();
}

std::optional<LiveSession> LiveWatcher::activeOther() const
{
    if (!m_other || m_other->pausedAway())
        return std::nullopt;
    return m_other;
}

std::optional<LiveSession> LiveWatcher::otherSession(const MeetingProject &recording) const
{
    if (!m_other || !m_other->recordingID
        || m_other->recordingID->compare(uuidText(recording.id()), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return m_other;
}

void LiveWatcher::restart()
{
    stopLoops();
    if (!m_foreground && m_viewers <= 0 && !m_recording) {
        clear();
        return;
    }
    // The slot is filled before the call because a QCoro task runs at once up to its first
    // suspension, and applyReply() starts a resync only when m_loop is set.
    m_loop = Task{CancelToken(), ++m_tasksMade};
    pollLoop(m_loop->token);
}

void LiveWatcher::stopLoops()
{
    // A long poll on its way is aborted with its task, and its reply never applied.
    if (m_loop)
        m_loop->token.cancel();
    if (m_resync)
        m_resync->token.cancel();
    m_loop.reset();
    m_resync.reset();
}

void LiveWatcher::clear()
{
    // m_clock keeps its last reading. The next session finds m_other empty and therefore starts
    // from a clock at rest.
    setOther(std::nullopt);
    m_state = u"none"_s;
    // What the server said no longer stands.
    m_answeredAt.reset();
}

void LiveWatcher::setRecording(bool recording)
{
    if (recording == m_recording)
        return;
    m_recording = recording;
    // The recording was one of three reasons to poll; the loop ends only when the other two are
    // absent as well.
    if (!recording && !m_foreground && m_viewers == 0) {
        stopLoops();
        clear();
    } else if (recording && !m_loop) {
        restart();
    }
}

void LiveWatcher::launch()
{
    if (m_foreground && m_loop)
        return;
    m_foreground = true;
    restart();
}

// Unlike launch(), this replaces a poll that is already waiting: the new loop begins with wait 0,
// so the server's current view is asked for at once.
void LiveWatcher::activate()
{
    m_foreground = true;
    restart();
}

void LiveWatcher::accountChanged(bool signedIn)
{
    // This goes before the restart, whose first request would otherwise still carry the previous
    // user's cached token.
    LiveAPI::clearCachedToken();
    if (signedIn) {
        restart();
        return;
    }
    stopLoops();
    clear();
}

void LiveWatcher::viewerOpened()
{
    ++m_viewers;
    // A poll already running serves the new viewer too and is not interrupted.
    if (!m_loop)
        restart();
}

void LiveWatcher::viewerClosed()
{
    // The count stops at zero, so a close without an open cannot cancel out a later viewer.
    m_viewers = std::max(0, m_viewers - 1);
    if (m_viewers == 0 && !m_foreground && !m_recording) {
        stopLoops();
        clear();
    }
}

// Built anew for each request, so it carries the state of the last reply applied and the highest
// control id handled so far, or 0 when none was.
QString LiveWatcher::activePath(const QString &wait) const
{
    QMap<QString, QString> query{
        {u"wait"_s, wait},
        {u"state"_s, m_state},
        {u"device_id"_s, LiveAPI::liveDeviceID()},
        {u"control"_s, QString::number(Settings::standard().intValue(QString::fromLatin1(kLiveHandledControlKey)).value_or(0))},
    };
    // The course the server holds for the session relayed from here, so that it answers when the course moves.
    if (m_relay.sessionID() && m_relay.categorySynced)
        query.insert(u"category"_s, *m_relay.categorySynced);
    return u"/v1/live/active"_s + LiveAPI::query(query);
}

QCoro::Task<void> LiveWatcher::pollLoop(CancelToken token)
{
    namespace detail = live_watcher_detail;
    // The task holds its own share of the flag, because m_alive itself is gone once the watcher is
    // destroyed. The flag is read before any member.
    const std::shared_ptr<bool> alive = m_alive;
    bool immediate = true;
    int failures = 0;
    // Counting from the start of the loop gives a server that has not answered yet the same 60 s
    // before the other session is cleared.
    Date lastSuccess = Clock::shared().now();
    for (;;) {
        if (!*alive || token.isCancelled())
            co_return;
        if (!LiveAPI::cachedToken()) {
            setOther(std::nullopt);
            co_await Clock::shared().sleep(detail::kSignedOutPause, token);
            continue;
        }
        const double sent = LiveClock::uptime();
        // The first request, and the first after a failure, asks for an immediate answer; the ones
        // after a success may be held for 25 s, which stays below the 40 s of kPollTimeout.
        const QString path = activePath(immediate ? u"0"_s : u"25"_s);
        const LiveReply reply = co_await LiveAPI::send(u"GET"_s, path, std::nullopt, kPollTimeout, token);
        if (!*alive || token.isCancelled())
            co_return;
        if (const std::optional<LiveActive> active = detail::readReply(reply)) {
            // Only an immediate answer tells the way there and back; a long poll's time is the server's wait.
            if (immediate)
                m_latency = (LiveClock::uptime() - sent) / 2.0;
            // After a long poll m_latency is still the value of the last immediate answer: one
            // that took 0.12 s there and back left 0.06 s.
            apply(*active, m_latency, sent);
            lastSuccess = Clock::shared().now();
            // apply() emits signals, and a listener may have restarted the loops or destroyed the
            // watcher meanwhile.
            if (!*alive || token.isCancelled())
                co_return;
            immediate = false;
            failures = 0;
            continue;
        }
        ++failures;
        if (Clock::shared().now().timeIntervalSince(lastSuccess) > detail::kStaleAfter)
            clear();
        // `failures` was already raised, so the first failure in a row waits liveBackoff(0) and a
        // success starts the series over.
        co_await Clock::shared().sleep(liveBackoff(failures - 1), token);
        immediate = true;
    }
}

// Corrects the clock about every 10 s while the other device records, since the long poll may stay
// unanswered for longer than that.
QCoro::Task<void> LiveWatcher::resyncLoop(CancelToken token, quint64 id)
{
    namespace detail = live_watcher_detail;
    const std::shared_ptr<bool> alive = m_alive;
    for (;;) {
        if (!*alive || token.isCancelled())
            co_return;
        // The wait comes first because the reply that started this task has just synced the clock.
        co_await Clock::shared().sleep(detail::kResyncEvery, token);
        if (!*alive || token.isCancelled())
            co_return;
        if (!m_other || m_other->status != u"recording"_s) {
            // Emptying the slot lets applyReply() start a new resync when recording goes on. The
            // id keeps this task from emptying a slot that a later one has taken.
            if (m_resync && m_resync->id == id)
                m_resync.reset();
            co_return;
        }
        const double sent = LiveClock::uptime();
        const LiveReply reply =
            co_await LiveAPI::send(u"GET"_s, activePath(u"0"_s), std::nullopt, kResyncTimeout, token);
        if (!*alive || token.isCancelled())
            co_return;
        // A failure waits for the next round.
        if (const std::optional<LiveActive> active = detail::readReply(reply)) {
            m_latency = (LiveClock::uptime() - sent) / 2.0;
            apply(*active, m_latency, sent);
        }
    }
}

void LiveWatcher::apply(const LiveActive &reply, double latency, double sentUptime)
{
    // State and session are in place before the time is set and answered() goes out, so its
    // listeners read the new values.
    applyReply(reply, latency, sentUptime);
    m_answeredAt = Clock::shared().now();
    Q_EMIT answered();
}

void LiveWatcher::applyReply(const LiveActive &reply, double latency, double sentUptime)
{
    m_state = reply.state;
    m_relay.checkWatchedSession(reply.session, sentUptime);
    const std::optional<LiveSession> &session = reply.session;
    // This device's own session is never published as the other one; its reply only brings
    // requests and the category for the relay.
    if (session && session->thisDevice == true) {
        if (session->control)
            handleControl(*session->control);
        m_relay.adoptServerCategory(*session);
        setOther(std::nullopt);
        return;
    }
    if (!session || session->status == u"ended"_s) {
        setOther(std::nullopt);
        return;
    }
    const bool recording = session->status == u"recording"_s;
    LiveClock next = m_clock;
    // A different session must not glide from the previous one's time. From rest the reading is
    // zero, which makes update() jump to the reported time.
    if (!m_other || m_other->id != session->id)
        next = LiveClock::atRest();
    next.update(session->elapsedMs, recording, latency);
    // The clock is set before the session, so a listener of otherChanged() already reads the time
    // that belongs to it.
    setClock(next);
    setOther(session);
    // A listener of the signals above may have stopped the loops; without m_loop no resync is
    // started.
    if (recording && m_loop && !m_resync) {
        m_resync = Task{CancelToken(), ++m_tasksMade};
        resyncLoop(m_resync->token, m_resync->id);
    }
}

void LiveWatcher::handleControl(const LiveSession::Control &control)
{
    Settings &settings = Settings::standard();
    const QString key = QString::fromLatin1(kLiveHandledControlKey);
    // Ids count upward: with 7 stored, a repeated 7 or an older 6 is ignored and 8 is handled.
    if (control.id <= settings.intValue(key).value_or(0))
        return;
    // Handled from now on, whatever follows: a request that cannot be applied now is never applied later.
    settings.setInt(key, control.id);
    LiveRecorder *recorder = m_relay.currentRecorder();
    if (!recorder || !recorder->isActive())
        return;
    const QString device = control.deviceName.value_or(bilingualText(u"另一台设备"_s, u"another device"_s));
    QString notice;
    // The phase must fit the request, so a pause for a recording already paused does nothing and
    // shows no notice.
    if (control.action == u"pause"_s && recorder->phase() == LiveRecorder::Phase::recording) {
        recorder->pause();
        notice = bilingualText(device + u" 暂停了录音"_s, LocalizedText(u"%@ paused the recording"_s, {device}));
    } else if (control.action == u"resume"_s && recorder->phase() == LiveRecorder::Phase::paused) {
        recorder->resume();
        notice = bilingualText(device + u" 继续了录音"_s, LocalizedText(u"%@ resumed the recording"_s, {device}));
    } else {
        return;
    }
    SnackbarCenter::shared().show(notice, {}, kNoticeSeconds);
}

void LiveWatcher::setOther(const std::optional<LiveSession> &session)
{
    const bool changed = !live_equality::same(m_other, session);
    if (changed)
        m_other = session;
    // The relay reads the watched session for its hand-off checks.
    m_relay.watchedOther = m_other;
    const bool recording = m_other && m_other->status == u"recording"_s;
    const std::optional<QString> shown = recording ? std::optional(m_other->id) : std::nullopt;
    // All differences are worked out and all members stored before the first signal, so a listener
    // of one signal never sees old values of the others.
    const bool shownChanged = shown != m_shownID;
    const bool recordingChanged = recording != m_otherRecording;
    m_shownID = shown;
    m_otherRecording = recording;
    if (changed)
        Q_EMIT otherChanged();
    if (shownChanged)
        Q_EMIT shownIDChanged();
    if (recordingChanged)
        Q_EMIT otherRecordingChanged();
}

void LiveWatcher::setClock(const LiveClock &clock)
{
    if (clock == m_clock)
        return;
    m_clock = clock;
    Q_EMIT clockChanged();
}

} // namespace pelko
