/*
 * Drives the relay from one endless loop: each cycle asks tick() to compare the recorder with the
 * bound recording and to register, feed or end a session, and its answer helps choose the wait
 * before the next cycle. bindRecording() resets the per-session state that the upload and end
 * steps work from, so a session must be ended before another recording is bound. The start-up
 * checks and the sweeps over unsent ends run as coroutines beside the loop. Since the relay may go
 * while one is suspended, they hold their own copy of the alive flag and test it before using a
 * member again.
 */
#include "live/relay/live_relay.h"

#include "core/clock.h"
#include "live/wire/live_api.h"
#include "model/meeting_project.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_relay_detail {

constexpr Milliseconds kFastCycle{500};
constexpr Milliseconds kSessionCycle{1000};
constexpr Milliseconds kIdleWait{15000};
constexpr Milliseconds kStartUpDelay{3000};
constexpr double kMaintenanceEvery = 60.0;
constexpr double kParkedCheckEvery = 300.0;

} // namespace live_relay_detail

LiveRelay &LiveRelay::shared()
{
    static LiveRelay relay;
    return relay;
}

LiveRelay::LiveRelay(QObject *parent)
    : QObject(parent)
{
}

LiveRelay::~LiveRelay()
{
    *m_alive = false;
    // The flag is lowered first, so a coroutine that this cancel resumes finds it false and leaves
    // without touching the relay.
    m_lifetime.cancel();
    QObject::disconnect(m_quitObserver);
}

void LiveRelay::setSessionID(const std::optional<QString> &id)
{
    if (m_sessionID == id)
        return;
    m_sessionID = id;
    Q_EMIT sessionIDChanged(m_sessionID);
}

void LiveRelay::setDetached(bool detached)
{
    if (m_detached == detached)
        return;
    m_detached = detached;
    Q_EMIT detachedChanged(m_detached);
}

void LiveRelay::setHandoffProjectID(const std::optional<QUuid> &id)
{
    if (m_handoffProjectID == id)
        return;
    m_handoffProjectID = id;
    Q_EMIT handoffProjectIDChanged(m_handoffProjectID);
}

void LiveRelay::start()
{
    if (m_started)
        return;
    m_started = true;
    // Neither task is kept: each ends by itself, and gives up once the relay is gone.
    startUp();
    if (QCoreApplication *application = QCoreApplication::instance())
        m_quitObserver = connect(application, &QCoreApplication::aboutToQuit, this, &LiveRelay::endOnQuit);
    // The loop has a token of its own so that endOnQuit() can stop it without cancelling the
    // lifetime; the link here makes the end of the lifetime stop it as well.
    m_lifetime.onCancel([loop = m_loopCancel] { loop.cancel(); });
    runLoop();
}

QCoro::Task<void> LiveRelay::startUp()
{
    const std::shared_ptr<bool> alive = m_alive;
    co_await Clock::shared().sleep(live_relay_detail::kStartUpDelay, m_lifetime);
    if (!*alive)
        co_return;
    co_await retryPendingEnds();
    if (!*alive)
        co_return;
    co_await checkParkedSessions();
}

void LiveRelay::recorderPhaseChanged(LiveRecorder::Phase phase)
{
    // A sleeper exists only during the idle wait, so in the short waits a phase change needs no
    // action.
    if (LiveRecorder::isActivePhase(phase) && m_sleeper)
        m_sleeper->cancel();
}

QCoro::Task<void> LiveRelay::runLoop()
{
    namespace detail = live_relay_detail;
    const std::shared_ptr<bool> alive = m_alive;
    // A copy, because the loop still tests the token after a sleep during which the relay may have
    // gone.
    const CancelToken loop = m_loopCancel;
    while (*alive && !loop.isCancelled()) {
        ++m_cycles;
        const bool fast = co_await tick();
        if (!*alive || loop.isCancelled())
            co_return;
        const LiveRecorder *current = recorder();
        // tick() can spend whole requests suspended, and a recording that starts meanwhile finds
        // no sleeper to cancel. Asking the recorder again here keeps that cycle from falling into
        // the 15 s wait.
        const bool recorderBusy = current && (current->isActive());
        if (fast) {
            co_await Clock::shared().sleep(detail::kFastCycle, loop);
        } else if (m_sessionID || recorderBusy) {
            co_await Clock::shared().sleep(detail::kSessionCycle, loop);
        } else {
            // The recorder's move into an active phase cancels this wait.
            m_sleeper = CancelToken();
            const CancelToken sleeper = *m_sleeper;
            const quint64 onLoopCancel = loop.onCancel([sleeper] { sleeper.cancel(); });
            co_await Clock::shared().sleep(detail::kIdleWait, sleeper);
            if (!*alive)
                co_return;
            // Without the removal, each idle wait would leave one more callback on the loop's
            // token. The alive test comes first because m_sleeper is a member.
            loop.removeCallback(onLoopCancel);
            m_sleeper.reset();
        }
    }
}

QCoro::Task<bool> LiveRelay::tick()
{
    const std::shared_ptr<bool> alive = m_alive;
    LiveRecorder *current = recorder();
    // While the recorder starts, nothing is bound or ended; the quick cycle picks the recording up
    // once the phase moves on.
    if (current && current->phase() == LiveRecorder::Phase::starting)
        co_return true;
    MeetingProject *project = current ? current->project() : nullptr;
    if (current && project && (current->isActive() || current->phase() == LiveRecorder::Phase::stopping)) {
        // Without a token the recording is not even bound, so the first cycle that has one does
        // the binding.
        if (!LiveAPI::cachedToken())
            co_return true;
        const QUuid projectID = project->id();
        if (recordingID != projectID) {
            if (m_sessionID) {
                // Must come before the new binding: the end still reads the old recording's id and
                // last lines, which bindRecording() clears.
                co_await finishSession(*m_sessionID);
                if (!*alive)
                    co_return false;
            }
            setHandoffProjectID(std::nullopt);
            bindRecording(projectID);
        }
        if (m_detached)
            co_return true;
        // Done ahead of the back-off test, so a course from the server is applied even while
        // requests are held back. The exchange empties the field, so each value is applied once.
        if (adoptCategory) {
            const QString course = *std::exchange(adoptCategory, std::nullopt);
            applyServerCategory(course, project);
        }
        if (Clock::shared().now() < retryAt)
            co_return true;
        if (m_sessionID) {
            refreshFrom(*current);
            co_await push(current, project, *m_sessionID);
            co_return true;
        }
        // A recording that is paused or stopping without a session gets none here; registration
        // waits until it records.
        if (current->phase() == LiveRecorder::Phase::recording)
            co_await registerSession(current, project);
        co_return true;
    }

    if (m_sessionID) {
        co_await finishSession(*m_sessionID);
        if (!*alive)
            co_return false;
    }
    // finishSession() clears the session id but leaves the recording bound, so the binding is
    // dropped here. The condition also keeps recordingBound from being emitted on every idle
    // cycle.
    if (recordingID || m_sessionID)
        bindRecording(std::nullopt);
    retryEndsIfDue();
    co_return false;
}

void LiveRelay::bindRecording(const std::optional<QUuid> &id)
{
    recordingID = id;
    setSessionID(std::nullopt);
    setDetached(false);
    pushed.clear();
    interimIDs.clear();
    pushedInterimID.clear();
    pushedVolatile.clear();
    volatileAt = Date::distantPast();
    lastSentAt = Date::distantPast();
    lastStatus.clear();
    retryAt = Date::distantPast();
    failures = 0;
    fullPush = true;
    sessionSince = kNoSession;
    lastSegments.clear();
    lastTranslations.clear();
    sessionBase = 0.0;
    categorySynced.reset();
    adoptCategory.reset();
    // Unbinding leaves the count as it was. Binding a recording zeroes it, so a count for seeded
    // lines has to be set after this call.
    if (id)
        seededCount = 0;
    Q_EMIT recordingBound(id.has_value());
}

void LiveRelay::retryEndsIfDue()
{
    if (maintaining)
        return;
    const Date now = Clock::shared().now();
    // The stamp starts in the distant past, so the first idle cycle sweeps at once. The interval
    // runs from start to start.
    if (now.timeIntervalSince(lastEndRetry) <= live_relay_detail::kMaintenanceEvery)
        return;
    // Set before the call, because the coroutine may run some way before it returns here;
    // maintain() clears it when both checks are over.
    maintaining = true;
    lastEndRetry = now;
    maintain();
}

QCoro::Task<void> LiveRelay::maintain()
{
    const std::shared_ptr<bool> alive = m_alive;
    co_await retryPendingEnds();
    if (!*alive)
        co_return;
    // checkParkedSessions() moves this stamp only when it has sessions, a token and a user to work
    // with, so after an early return the next sweep tries it again.
    if (Clock::shared().now().timeIntervalSince(lastParkedCheck) > live_relay_detail::kParkedCheckEvery) {
        co_await checkParkedSessions();
        if (!*alive)
            co_return;
    }
    maintaining = false;
}

void LiveRelay::backOff()
{
    ++failures;
    // The waits are 2, 4 and 8 s for the first three failures; the fourth would give 16 s and is
    // held to 15 s.
    retryAt = Clock::shared().now().addingTimeInterval(std::min(std::pow(2.0, failures), 15.0));
}

QString LiveRelay::normalizedCategory(const std::optional<QString> &value)
{
    if (!value || value->isEmpty() || value->compare(u"none"_s, Qt::CaseInsensitive) == 0)
        return u"none"_s;
    return value->toUpper();
}

} // namespace pelko
