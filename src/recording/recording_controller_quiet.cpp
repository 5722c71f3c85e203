// Silence handling: a realtime cloud connection stays open only while there is something to transcribe. After a
// long stretch without speech or text it is closed while the newest seconds of audio wait in the router, and it
// is reopened as soon as the speech detector hears speech or a loud stretch; the held audio goes to the new
// connection first, so the words that woke it are not lost. A reopen woken by loudness alone that brings no
// speech within a few seconds is undone, and loudness alone is then ignored for a growing interval. The capture
// keeps writing the part file all along; only the connection closes.
//
// A small trace in the stop trace log measures each reopen, from the first sound to the first text.
#include "recording/recording_controller.h"

#include "account/account_session.h"
#include "audio/live_transcriber.h"
#include "audio/speech_activity_detector.h"
#include "audio/stop_trace.h"
#include "core/clock.h"
#include "model/meeting_project.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_controller_quiet_detail {

// Engines taken out of service are finished one after another.
QCoro::Task<> finishAfter(std::optional<QCoro::Task<>> previous, std::shared_ptr<LiveTranscriber> engine)
{
    if (previous)
        co_await *previous;
    co_await engine->finish();
}

QCoro::Task<RealtimeGrants::Result> fetchGrant(
    std::function<QCoro::Task<RealtimeGrants::Result>(LiveTranscriptionEngine)> fetch, LiveTranscriptionEngine engine)
{
    if (fetch)
        co_return co_await fetch(engine);
    co_return co_await RealtimeGrants::fetch(engine);
}

QString seconds(double value)
{
    return QString::asprintf("%.2f", value);
}

} // namespace recording_controller_quiet_detail

void RecordingController::quietTick()
{
    SpeechActivityDetector *speech = m_audioRouter->speech();
    if (m_phase != Phase::recording || m_activeEngine == LiveTranscriptionEngine::onDevice) {
        if (speech)
            speech->setActive(false);
        return;
    }
    // Without a detector nothing could ever reopen a closed connection, so it is never closed.
    if (!speech)
        return;
    if (!m_transcriber && !m_quietPaused && !m_quietReconnecting)
        return;
    speech->setActive(true);

    const Date now = Clock::shared().now();
    if (m_quietPaused) {
        const bool spoke = speech->lastSpeech() > m_quietSince;
        const bool loud = speech->lastLoud() > std::max(m_quietSince, m_ignoreLoudUntil);
        if (spoke || loud)
            wakeFromQuiet(spoke);
        return;
    }
    if (!m_transcriber || m_quietReconnecting)
        return;

    if (m_prewarmTrigger && m_prewarmConnected) {
        if (speech->lastSpeech() > *m_prewarmTrigger || m_lastCloudTextAt > *m_prewarmConnected) {
            m_prewarmTrigger.reset();
            m_prewarmConnected.reset();
            m_loudBackoff = kFirstLoudBackoff;
        } else if (now.timeIntervalSince(*m_prewarmConnected) >= kProbationSeconds) {
            // A noise without words woke the connection for nothing: close it, and let loudness alone be ignored
            // for longer each time this happens in a row.
            m_prewarmTrigger.reset();
            m_prewarmConnected.reset();
            m_ignoreLoudUntil = now.addingTimeInterval(m_loudBackoff);
            m_loudBackoff = std::min(2.0 * m_loudBackoff, kMaxLoudBackoff);
            stopTrace(u"安静重连：预热落空，再断开"_s);
            goQuiet();
            return;
        }
    }
    if (now.timeIntervalSince(std::max(m_lastCloudTextAt, speech->lastSpeech())) >= kQuietAfterSeconds)
        goQuiet();
}

void RecordingController::goQuiet()
{
    namespace detail = recording_controller_quiet_detail;
    if (!m_transcriber || !m_sink || m_activeEngine == LiveTranscriptionEngine::onDevice)
        return;
    m_quietEngine = m_activeEngine;
    m_audioRouter->holdFreshKeepingLast(writtenSeconds(), kQuietRingSeconds);
    std::shared_ptr<LiveTranscriber> released = std::exchange(m_transcriber, nullptr);
    m_rawVolatile.clear();
    refreshVolatile();
    std::optional<QCoro::Task<>> previous = std::exchange(m_closingTask, std::nullopt);
    m_closingTask.emplace(detail::finishAfter(std::move(previous), std::move(released)));
    m_quietSince = Clock::shared().now();
    m_quietPaused = true;
    m_reconnectTrace.reset();
    stopTrace(u"安静 45 秒：已断开云端实时转录"_s);
}

void RecordingController::wakeFromQuiet(bool speech)
{
    namespace detail = recording_controller_quiet_detail;
    if (!m_project || !m_quietEngine) {
        resetQuietState();
        return;
    }
    const LiveTranscriptionEngine engine = *m_quietEngine;
    // The grant is fetched while the router gets ready, so the connection opens sooner.
    std::optional<QCoro::Task<RealtimeGrants::Result>> grant;
    if ((engine == LiveTranscriptionEngine::soniox || engine == LiveTranscriptionEngine::deepgram)
        && AccountSession::storedToken())
        grant.emplace(detail::fetchGrant(m_services.fetchRealtimeGrant, engine));

    const quint64 generation = m_connectionGeneration;
    m_quietPaused = false;
    m_quietReconnecting = true;
    // The ring is lifted: the seconds held before the wake stay, followed by everything from now on.
    m_audioRouter->beginHolding(writtenSeconds());

    const Date trigger = Clock::shared().now();
    const Date loudOnset = m_audioRouter->speech() ? m_audioRouter->speech()->loudOnset() : Date::distantPast();
    const Date onset = loudOnset > m_quietSince ? loudOnset : trigger;
    m_reconnectTrace = ReconnectTrace{onset, trigger, speech ? u"人声"_s : u"音量"_s, std::nullopt};
    (void)reconnectAfterQuiet(generation, std::move(grant), projectLanguage(), engine, speech, trigger);
}

QCoro::Task<> RecordingController::reconnectAfterQuiet(quint64 generation,
                                                       std::optional<QCoro::Task<RealtimeGrants::Result>> grantTask,
                                                       SpeechLanguage language, LiveTranscriptionEngine engine,
                                                       bool speech, Date trigger)
{
    const QPointer<RecordingController> guard(this);
    std::optional<RealtimeGrants::Grant> grant;
    if (grantTask) {
        // A failed fetch leaves the engine to fetch its own grant.
        const RealtimeGrants::Result fetched = co_await *grantTask;
        if (fetched.value)
            grant = *fetched.value;
    }
    if (!guard || !m_quietReconnecting || m_connectionGeneration != generation)
        co_return;
    // Made outside the co_await expression: GCC 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<> connecting = connectLiveEngine(language, engine, grant);
    co_await connecting;
    if (!guard || !m_quietReconnecting)
        co_return;
    m_quietReconnecting = false;
    if (m_phase == Phase::recording && cloudInstalled()) {
        const Date now = Clock::shared().now();
        if (m_reconnectTrace)
            m_reconnectTrace->connected = now;
        if (!speech) {
            // Connected on probation: speech or text must follow soon, or the connection closes again.
            m_prewarmTrigger = trigger;
            m_prewarmConnected = now;
        }
    } else {
        m_reconnectTrace.reset();
    }
}

void RecordingController::traceFirstText()
{
    namespace detail = recording_controller_quiet_detail;
    if (!m_reconnectTrace || !m_reconnectTrace->connected)
        return;
    const ReconnectTrace trace = *std::exchange(m_reconnectTrace, std::nullopt);
    const Date now = Clock::shared().now();
    stopTrace(u"安静重连（"_s + trace.kind + u"触发，凭证"_s + u"触发时领"_s + u"）开口→触发 "_s
              + detail::seconds(trace.trigger.timeIntervalSince(trace.onset)) + u" 触发→连上 "_s
              + detail::seconds(trace.connected->timeIntervalSince(trace.trigger)) + u" 连上→首字 "_s
              + detail::seconds(now.timeIntervalSince(*trace.connected)) + u" 开口→首字 "_s
              + detail::seconds(now.timeIntervalSince(trace.onset)));
}

} // namespace pelko
