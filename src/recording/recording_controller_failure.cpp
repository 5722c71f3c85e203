// Live transcription that fails never stops the recording. A live engine that cannot start, or a cloud engine that
// stops, is replaced by the device engine while the audio meanwhile waits in the router; the cloud engine is
// brought back, first within a quick window of a few seconds, then by a background loop that waits for the network
// and backs off. A refusal that will not go away (no account, a bad credential) switches the cloud off for the rest
// of the recording instead.
//
// Every continuation after an await checks the connection generation and the state itself, so an attempt that
// finishes late never replaces an engine installed after it began.
#include "recording/recording_controller.h"

#include "audio/live_engine_factory.h"
#include "audio/live_transcriber.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "model/meeting_project.h"
#include "platform/network_watch.h"
#include "recording/transcription_context.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_controller_failure_detail {

// The quick window: how long, how often it looks, and how many attempts it may start.
constexpr std::chrono::milliseconds kQuickWindow{6000};
constexpr std::chrono::milliseconds kQuickPoll{250};
constexpr int kQuickAttempts = 2;
// The background loop's waits grow from the first to the last.
constexpr double kFirstLoopDelay = 2.0;
constexpr double kMaxLoopDelay = 30.0;
// While the device engine waits for its speech assets only the newest audio is kept.
constexpr double kAssetWaitRingSeconds = 3.0;

QCoro::Task<> finishInBackground(std::shared_ptr<LiveTranscriber> engine)
{
    co_await engine->finish();
}

// Awaits the attempt and then lets go of it, unless a newer attempt took its place meanwhile.
QCoro::Task<> watchQuickAttempt(QPointer<RecordingController> guard,
                                std::shared_ptr<QCoro::Task<RecordingController::ReconnectResult>> attempt,
                                std::shared_ptr<QCoro::Task<RecordingController::ReconnectResult>> *slot)
{
    co_await *attempt;
    if (guard && *slot == attempt)
        slot->reset();
}

// The start is made outside the co_await expression: GCC 12 destroys temporaries of a co_await expression (default
// arguments among them) twice.
QCoro::Task<> connect(RecordingController &controller, SpeechLanguage language, LiveTranscriptionEngine engine)
{
    QCoro::Task<> connecting = controller.connectLiveEngine(language, engine, std::nullopt);
    co_await connecting;
}

QString trimmedForNotice(const QString &description)
{
    const auto trimmed = [](QChar c) { return c == u'。' || c == u'.' || c == u' '; };
    qsizetype begin = 0;
    qsizetype end = description.size();
    while (begin < end && trimmed(description.at(begin)))
        ++begin;
    while (end > begin && trimmed(description.at(end - 1)))
        --end;
    return description.mid(begin, end - begin);
}

QString cloudRefusedNotice(const LiveEngineError &error)
{
    return appLocalized(CatalogueKey(u"云端转录暂时不可用（%@），已改用本机识别继续。"_s, {error.description}));
}

} // namespace recording_controller_failure_detail

SpeechLanguage RecordingController::projectLanguage() const
{
    if (!m_project)
        return SpeechLanguage::enUS;
    return SpeechLanguage::fromRaw(m_project->speechLanguageRaw()).value_or(SpeechLanguage::enUS);
}

bool RecordingController::cloudInstalled() const
{
    return m_transcriber && m_activeEngine != LiveTranscriptionEngine::onDevice;
}

bool RecordingController::isPermanentCloudError(const LiveEngineError &error)
{
    return onDeviceReasonFor(error).has_value();
}

std::optional<RecordingController::OnDeviceReason> RecordingController::onDeviceReasonFor(const LiveEngineError &error)
{
    switch (error.kind) {
    case LiveEngineError::Kind::missingKey: return OnDeviceReason::notSignedIn;
    case LiveEngineError::Kind::badKey: return OnDeviceReason::cloudUnavailable;
    default: return std::nullopt;
    }
}

QString RecordingController::fallbackNotice(const QString &description)
{
    const QString text = recording_controller_failure_detail::trimmedForNotice(description);
    return bilingualText(
        u"云端转录断开了（"_s + text
            + u"）。现在先用本机识别接着转，网络恢复后会自动切回云端；录音和已转录的内容不受影响。"_s,
        LocalizedText(u"Cloud transcription disconnected (%@). Using on-device recognition for now and switching "
                      u"back automatically when the connection returns; your recording and transcript are not "
                      u"affected."_s,
                      {text}));
}

void RecordingController::applyCloudOffNotice(const QString &text)
{
    setCloudFallbackWarned(true);
    setOnDeviceReason(OnDeviceReason::notSignedIn);
    setTranscriptionWarning(text);
}

QCoro::Task<> RecordingController::handleStartFailure(LiveEngineError error, SpeechLanguage language,
                                                      LiveTranscriptionEngine kind)
{
    namespace detail = recording_controller_failure_detail;
    if (kind == LiveTranscriptionEngine::onDevice) {
        // From here on the audio reaches no engine (or only its newest seconds wait for one): what it holds is
        // transcribed from the audio after the end.
        m_hasUnheardAudio = true;
        if (error.kind == LiveEngineError::Kind::offlineAssetsMissing) {
            // Only the newest audio waits for the assets: older speech could not be transcribed in time anyway.
            m_audioRouter->holdKeepingLast(writtenSeconds(), detail::kAssetWaitRingSeconds);
            setTranscriptionWarning(error.description);
            if (!m_reconnectEngine)
                (void)connectOnDeviceWhenOnline(language);
        } else {
            m_audioRouter->detach();
            // The reason stands in parentheses inside a sentence: without its own full stop.
            setTranscriptionWarning(appLocalized(
                CatalogueKey(u"实时转录暂时不可用（%@）。录音会正常保存，结束后可以重新转录。"_s,
                             {detail::trimmedForNotice(error.description)})));
        }
        co_return;
    }

    if (m_usedGrant) {
        // A grant fetched ahead of time may have gone stale; one more start fetches a fresh one.
        m_usedGrant.reset();
        co_await detail::connect(*this, language, kind);
        co_return;
    }
    setCloudFallbackWarned(true);
    if (const std::optional<OnDeviceReason> reason = onDeviceReasonFor(error)) {
        setCloudOffForThisRecording(true);
        setOnDeviceReason(reason);
        setTranscriptionWarning(detail::cloudRefusedNotice(error));
    } else {
        setOnDeviceReason(OnDeviceReason::reconnecting);
        setTranscriptionWarning(fallbackNotice(error.description));
        scheduleReconnect(kind);
    }
    co_await detail::connect(*this, language, LiveTranscriptionEngine::onDevice);
}

QCoro::Task<> RecordingController::connectOnDeviceWhenOnline(SpeechLanguage language)
{
    // Without the network the assets cannot come; with it they did not come, and asking again at once would only
    // fail the same way, over and over.
    namespace detail = recording_controller_failure_detail;
    NetworkWatch &network = NetworkWatch::shared();
    if (network.isOnline())
        co_return;
    const QPointer<RecordingController> guard(this);
    const quint64 generation = m_connectionGeneration;
    co_await network.waitUntilOnline();
    if (!guard || generation != m_connectionGeneration || m_phase != Phase::recording || m_transcriber
        || m_reconnectEngine)
        co_return;
    co_await detail::connect(*this, language, LiveTranscriptionEngine::onDevice);
}

QCoro::Task<> RecordingController::handleEngineFailure(LiveEngineError error, std::shared_ptr<LiveTranscriber> from)
{
    namespace detail = recording_controller_failure_detail;
    if (!isActive() || m_activeEngine == LiveTranscriptionEngine::onDevice || !m_project || !from
        || from != m_transcriber)
        co_return;
    const LiveTranscriptionEngine engine = m_activeEngine;
    const auto *websocket = dynamic_cast<const CloudWebSocketTranscriber *>(from.get());
    const bool stalled = websocket && websocket->stalledFlag();

    m_audioRouter->beginHolding(writtenSeconds());
    m_transcriber.reset();
    m_rawVolatile.clear();
    refreshVolatile();
    (void)detail::finishInBackground(from);
    setCloudFallbackWarned(true);
    setOnDeviceReason(OnDeviceReason::reconnecting);

    const QPointer<RecordingController> guard(this);
    const quint64 generation = m_connectionGeneration;
    if (!stalled) {
        // A connection that was answering until now usually comes back at once.
        const bool connected = co_await tryQuickReconnect(engine);
        if (!guard || connected || generation != m_connectionGeneration)
            co_return;
    }
    if (!isActive() || m_phase != Phase::recording || m_transcriber)
        co_return;
    if (!m_cloudOffForThisRecording) {
        setTranscriptionWarning(fallbackNotice(error.description));
        scheduleReconnect(engine);
    }
    co_await detail::connect(*this, projectLanguage(), LiveTranscriptionEngine::onDevice);
}

QCoro::Task<bool> RecordingController::tryQuickReconnect(LiveTranscriptionEngine engine)
{
    namespace detail = recording_controller_failure_detail;
    const QPointer<RecordingController> guard(this);
    const quint64 generation = m_connectionGeneration;
    Clock &clock = Clock::shared();
    const Milliseconds deadline = clock.monotonicNow() + detail::kQuickWindow;
    int attempts = 0;
    while (clock.monotonicNow() < deadline && generation == m_connectionGeneration && m_phase == Phase::recording
           && !m_cloudOffForThisRecording) {
        if (m_transcriber)
            co_return m_activeEngine != LiveTranscriptionEngine::onDevice;
        if (attempts < detail::kQuickAttempts && NetworkWatch::shared().isOnline() && !m_quickReconnect) {
            startQuickAttempt(engine);
            ++attempts;
        }
        QCoro::Task<bool> polling = clock.sleep(detail::kQuickPoll, CancelToken());
        co_await polling;
        if (!guard)
            co_return false;
    }
    co_return cloudInstalled();
}

void RecordingController::startQuickAttempt(LiveTranscriptionEngine engine)
{
    namespace detail = recording_controller_failure_detail;
    const QPointer<RecordingController> guard(this);
    // The attempt outlives the window when it takes longer; the background loop then waits for it.
    auto attempt = std::make_shared<QCoro::Task<ReconnectResult>>(reconnectOnce(engine));
    m_quickReconnect = attempt;
    (void)detail::watchQuickAttempt(guard, attempt, &m_quickReconnect);
}

QCoro::Task<RecordingController::ReconnectResult> RecordingController::reconnectOnce(LiveTranscriptionEngine engine)
{
    namespace detail = recording_controller_failure_detail;
    const std::shared_ptr<LiveEngineFactory> factory = m_services.engineFactory;
    if (!m_project || !m_context || !factory)
        co_return ReconnectResult::giveUp;
    const QPointer<RecordingController> guard(this);
    const quint64 generation = m_connectionGeneration;
    const SpeechLanguage language = projectLanguage();
    const QStringList keyterms = transcriptionContext(*m_project, context());

    const auto refused = [this](const LiveEngineError &error) {
        if (!isPermanentCloudError(error))
            return ReconnectResult::retry;
        setCloudOffForThisRecording(true);
        setOnDeviceReason(onDeviceReasonFor(error));
        setTranscriptionWarning(detail::cloudRefusedNotice(error));
        return ReconnectResult::giveUp;
    };

    // Not one conditional expression with a co_await in each branch: GCC 12 destroys the chosen result twice.
    LiveEngineResult made;
    if (engine == LiveTranscriptionEngine::onDevice)
        made = co_await factory->makeOnDevice(language, true);
    else {
        QCoro::Task<LiveEngineResult> making = factory->makeCloud(engine, language, std::nullopt);
        made = co_await making;
    }
    if (!guard)
        co_return ReconnectResult::giveUp;
    if (!made.value)
        co_return refused(made.value.error());
    const std::shared_ptr<LiveTranscriber> fresh = *made.value;
    if (engine == LiveTranscriptionEngine::deepgram && deepgramKeytermsEnabled()) {
        if (auto *websocket = dynamic_cast<CloudWebSocketTranscriber *>(fresh.get()))
            websocket->setKeyterms(keyterms);
    }
    const std::shared_ptr<OffsetBox> box = bindTranscriberCallbacks(*fresh);
    const auto started = co_await fresh->start();
    if (!guard)
        co_return ReconnectResult::giveUp;
    if (!started)
        co_return refused(started.error());

    if (generation != m_connectionGeneration) {
        co_await fresh->finish();
        if (!guard || !isActive() || cloudInstalled())
            co_return ReconnectResult::giveUp;
        co_return ReconnectResult::retry;
    }
    if (m_cloudOffForThisRecording) {
        // The account was turned away from the cloud while this attempt connected.
        co_await fresh->finish();
        co_return ReconnectResult::giveUp;
    }
    if (m_phase != Phase::recording || !isActive()) {
        // Paused: the loop tries again after the resume. Stopping or gone: nothing more to try.
        co_await fresh->finish();
        if (!guard)
            co_return ReconnectResult::giveUp;
        co_return m_phase == Phase::paused ? ReconnectResult::retry : ReconnectResult::giveUp;
    }

    std::shared_ptr<LiveTranscriber> bridging = std::exchange(m_transcriber, nullptr);
    installTranscriber(fresh, engine, *box);
    m_reconnectEngine.reset();
    setOnDeviceReason(std::nullopt);
    setTranscriptionWarning(std::nullopt);
    setCloudFallbackWarned(false);
    if (bridging)
        (void)detail::finishInBackground(std::move(bridging));
    co_return ReconnectResult::connected;
}

void RecordingController::scheduleReconnect(LiveTranscriptionEngine engine)
{
    m_reconnectEngine = engine;
    if (m_reconnectLoop)
        return;
    const CancelToken token;
    m_reconnectLoop = token;
    (void)runReconnectLoop(token);
}

QCoro::Task<> RecordingController::runReconnectLoop(CancelToken token)
{
    namespace detail = recording_controller_failure_detail;
    // Whoever cancels the loop clears its field; a loop that ends by itself clears it here.
    if (token.isCancelled())
        co_return;
    const QPointer<RecordingController> guard(this);
    const auto end = [this] { m_reconnectLoop.reset(); };
    double delay = detail::kFirstLoopDelay;
    while (true) {
        co_await NetworkWatch::shared().waitUntilOnline();
        if (!guard)
            co_return;
        QCoro::Task<bool> sleeping = Clock::shared().sleep(Milliseconds(qRound64(delay * 1000.0)), token);
        const bool slept = co_await sleeping;
        if (!slept || token.isCancelled() || !guard)
            co_return;
        if (!isActive() || cloudInstalled()) {
            end();
            co_return;
        }
        if (const auto pending = m_quickReconnect) {
            co_await *pending;
            if (!guard || token.isCancelled())
                co_return;
            if (cloudInstalled()) {
                end();
                co_return;
            }
        }
        if (m_phase != Phase::recording || !m_reconnectEngine) {
            // Paused, still starting, or nothing to bring back: look again soon, without trying.
            delay = detail::kFirstLoopDelay;
            continue;
        }
        const ReconnectResult result = co_await reconnectOnce(*m_reconnectEngine);
        if (!guard || token.isCancelled())
            co_return;
        if (result != ReconnectResult::retry) {
            end();
            co_return;
        }
        delay = std::min(2.0 * delay, detail::kMaxLoopDelay);
    }
}

void RecordingController::turnOffCloudTranscription(const std::optional<QString> &notice)
{
    if (!isActive() || !m_project)
        return;
    setCloudOffForThisRecording(true);
    cancelReconnect();
    const QString text = notice.value_or(
        bilingualText(u"账号已在另一台设备登录：录音照常保存，已改用本机识别继续。"_s,
                      u"Your account was signed in on another device. Recording continues with on-device "
                      u"transcription."_s));
    applyCloudOffNotice(text);
    if (m_quietPaused || m_quietReconnecting) {
        resetQuietState();
        if (m_phase == Phase::recording && !m_transcriber)
            (void)switchToDeviceForCloudOff(text, nullptr);
        return;
    }
    if (cloudInstalled())
        (void)switchToDeviceForCloudOff(text, m_transcriber);
}

void RecordingController::turnOnCloudTranscription()
{
    if (!isActive() || !m_project || m_onDeviceReason != OnDeviceReason::notSignedIn)
        return;
    // The signed-in default; still the device while no session is stored.
    const LiveTranscriptionEngine engine = LiveTranscriptionEngine::defaultChoice();
    if (engine == LiveTranscriptionEngine::onDevice)
        return;
    setCloudOffForThisRecording(false);
    // The device bridges until the cloud engine is back, as after a lost connection; the notice asking for a
    // sign-in no longer holds.
    setOnDeviceReason(OnDeviceReason::reconnecting);
    setCloudFallbackWarned(false);
    setTranscriptionWarning(std::nullopt);
    scheduleReconnect(engine);
}

QCoro::Task<> RecordingController::switchToDeviceForCloudOff(QString notice, std::shared_ptr<LiveTranscriber> failed)
{
    namespace detail = recording_controller_failure_detail;
    const QPointer<RecordingController> guard(this);
    if (failed) {
        QCoro::Task<> handing = handleEngineFailure(LiveEngineError{LiveEngineError::Kind::other, notice}, failed);
        co_await handing;
    } else {
        co_await detail::connect(*this, projectLanguage(), LiveTranscriptionEngine::onDevice);
    }
    // The failure handling meanwhile said the cloud is reconnecting; it is not.
    if (guard)
        applyCloudOffNotice(notice);
}

} // namespace pelko
