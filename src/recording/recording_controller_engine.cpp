// Choosing, building, starting and installing the live engine of a recording, and binding the engine's results
// to the recording it was started for.
#include "recording/recording_controller.h"

#include "audio/audio_capture_sink.h"
#include "audio/cloud/soniox_realtime_transcriber.h"
#include "audio/live_engine_factory.h"
#include "audio/live_transcriber.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "model/meeting_project.h"
#include "recording/transcription_context.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecordingEngine, "pelko.recording")

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_controller_engine_detail {

// A null engine fails the cast and counts as not cloud, so connectLiveEngine can pass an empty
// m_transcriber.
bool isCloud(const LiveTranscriber *engine)
{
    return dynamic_cast<const CloudWebSocketTranscriber *>(engine) != nullptr;
}

// Runs `work` on the main thread while the controller lives; engines call back on threads of their own.
template<typename Work>
void onMainThread(const QPointer<RecordingController> &guard, Work work)
{
    // The queued call defers the work to the event loop even when the caller is already on the
    // main thread. The guard is tested there, just before the work runs, so a controller destroyed
    // in between drops the work.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, work = std::move(work)]() mutable {
            if (guard)
                work(*guard);
        },
        Qt::QueuedConnection);
}

} // namespace recording_controller_engine_detail

// Runs in four steps: settle the engine kind, have the factory make the engine, start it, install
// it. Each await may outlast the controller, its phase or its connection generation, so these are
// checked again before members are used. A failed start goes to handleStartFailure, which may call
// back in here for the device engine.
QCoro::Task<> RecordingController::connectLiveEngine(SpeechLanguage language,
                                                     std::optional<LiveTranscriptionEngine> wanted,
                                                     std::optional<RealtimeGrants::Grant> grant)
{
    namespace detail = recording_controller_engine_detail;
    const QPointer<RecordingController> guard(this);

    const LiveTranscriptionEngine defaultEngine = LiveTranscriptionEngine::defaultChoice();
    LiveTranscriptionEngine kind = wanted.value_or(defaultEngine);
    if (kind != LiveTranscriptionEngine::onDevice) {
        // An earlier switch-off already set its own notice, so the device is taken silently here.
        if (m_cloudOffForThisRecording) {
            kind = LiveTranscriptionEngine::onDevice;
        } else if (!kind.isAvailable()) {
            setCloudOffForThisRecording(true);
            // This must be set before the device engine is installed: installTranscriber clears
            // the warning unless the flag is up, and the notice below would vanish as soon as
            // recognition began.
            setCloudFallbackWarned(true);
            setTranscriptionWarning(bilingualText(
                u"登录 Pelko 账户后才能用云端转录，这次先用本机识别"_s,
                u"Sign in to use cloud transcription. This recording uses on-device recognition for now"_s));
            // turnOnCloudTranscription acts only while this reason stands, so another one would
            // keep a later sign-in from bringing the cloud back.
            setOnDeviceReason(OnDeviceReason::notSignedIn);
            kind = LiveTranscriptionEngine::onDevice;
        }
    } else if (!m_onDeviceReason && defaultEngine == LiveTranscriptionEngine::onDevice) {
        // A reason already recorded, such as reconnecting, is kept. A device engine asked for
        // while the default is a cloud one gets no reason.
        setOnDeviceReason(OnDeviceReason::notSignedIn);
    }
    // Worked out only now, because the branches above may have turned a cloud choice into the
    // device.
    const bool cloud = kind != LiveTranscriptionEngine::onDevice;
    // Taken before the first await, so that a change during any later one shows up as a
    // difference.
    const quint64 generation = m_connectionGeneration;
    // Remembering the grant lets handleStartFailure try the same cloud engine once more without
    // it. That second try passes no grant, so the field is empty and another failure moves on to
    // the device.
    m_usedGrant = cloud ? grant : std::nullopt;
    const QStringList keyterms = m_project ? transcriptionContext(*m_project, context()) : QStringList();
    const std::optional<OnDeviceReason> reason = m_onDeviceReason;

    const std::shared_ptr<LiveEngineFactory> factory = m_services.engineFactory;
    if (!factory)
        co_return;
    // Not one conditional expression with a co_await in each branch: GCC 12 destroys the chosen result twice.
    LiveEngineResult made;
    if (cloud)
        made = co_await factory->makeCloud(kind, language, grant);
    else
        made = co_await factory->makeOnDevice(language, reason != OnDeviceReason::reconnecting);
    if (!guard)
        co_return;
    // A start overtaken by a pause, a stop or a newer connection leaves its failure to nobody.
    const auto stillCurrent = [this, guard, generation] {
        // The guard comes first: once the controller is gone, the short circuit keeps its members
        // from being read.
        return guard && m_connectionGeneration == generation && isActive();
    };
    if (!made.value) {
        // Listeners hear of an overtaken failure too; only the recovery below depends on the start
        // still being current.
        Q_EMIT liveEngineFailed(made.value.error());
        if (stillCurrent())
            co_await handleStartFailure(made.value.error(), language, kind);
        co_return;
    }
    const std::shared_ptr<LiveTranscriber> engine = *made.value;
    if (kind == LiveTranscriptionEngine::deepgram && deepgramKeytermsEnabled()) {
        if (auto *websocket = dynamic_cast<CloudWebSocketTranscriber *>(engine.get()))
            websocket->setKeyterms(keyterms);
    }
    // Must precede the binding, which installs the translation callback only if the engine already
    // has a target. Binding in turn precedes start(), so callbacks are in place for whatever
    // arrives while starting.
    applySonioxTranslationTarget(*engine);
    const std::shared_ptr<OffsetBox> box = bindTranscriberCallbacks(*engine);

    const auto started = co_await engine->start();
    if (!guard)
        co_return;
    if (!started) {
        Q_EMIT liveEngineFailed(started.error());
        if (stillCurrent())
            co_await handleStartFailure(started.error(), language, kind);
        co_return;
    }
    // A cloud engine is installed only while recording; the device engine may also go in during
    // another phase. The device must yield to a cloud engine that reconnectOnce installed
    // meanwhile, which the generation alone would not reveal, since installing leaves it
    // unchanged.
    const bool stillWanted = cloud ? (m_phase == Phase::recording && m_connectionGeneration == generation)
                                   : (m_connectionGeneration == generation && !detail::isCloud(m_transcriber.get()));
    if (!stillWanted) {
        // The engine has already started, so it is finished rather than just dropped.
        co_await engine->finish();
        co_return;
    }
    installTranscriber(engine, kind, *box);
}

void RecordingController::installTranscriber(const std::shared_ptr<LiveTranscriber> &engine,
                                             LiveTranscriptionEngine kind, OffsetBox &box)
{
    m_transcriber = engine;
    // Seconds on the recording's timeline: with m_partOffset at 60.0 and three times
    // kCaptureSampleRate frames written, the position is 63.0. Without a sink it is the part
    // offset alone.
    const double position =
        m_partOffset + (m_sink ? double(m_sink->framesWritten()) / double(AudioBuffer::kCaptureSampleRate) : 0.0);
    m_transcriberOffset = m_audioRouter->attach(engine, position);
    // The callbacks were bound before this offset was known and read it through the shared box.
    // With an offset of 60.0, a word the engine places at 1.5 lands at 61.5.
    box.setValue(m_transcriberOffset);
    setActiveEngine(kind);
    setEngineReady(true);
    m_lastCloudTextAt = Clock::shared().now();
    if (kind == LiveTranscriptionEngine::onDevice) {
        // A fallback notice has to outlive the installation of the device engine that it
        // announces.
        if (!m_cloudFallbackWarned)
            setTranscriptionWarning(std::nullopt);
    } else {
        setOnDeviceReason(std::nullopt);
    }
}

// Call before start(), and hand the returned box to installTranscriber; until then the offset is
// 0.0.
std::shared_ptr<OffsetBox> RecordingController::bindTranscriberCallbacks(LiveTranscriber &engine)
{
    namespace detail = recording_controller_engine_detail;
    auto box = std::make_shared<OffsetBox>(0.0);
    const QPointer<RecordingController> guard(this);
    // The engine is held weakly by its own callbacks, and compared by identity only.
    const LiveTranscriber *identity = &engine;
    // An engine belongs to the recording it was started for: its text never goes into another one, nor into a
    // recording opened after an engine that was started without one.
    const std::optional<QUuid> boundID = m_project ? std::optional(m_project->id()) : std::nullopt;
    const bool punctuated = engine.punctuates();

    // Finals from an engine that has since been replaced are still delivered, because finishing it
    // in the background can yield its last words. The identity comparison only tells listeners
    // whether it is still the installed one.
    engine.onFinal = [guard, identity, boundID, box, punctuated](const QString &text, std::optional<double> start,
                                                                 std::optional<double> end,
                                                                 std::optional<QString> speaker) {
        const double offset = box->value();
        detail::onMainThread(guard, [=](RecordingController &controller) {
            const auto shift = [offset](std::optional<double> time) {
                // A missing time stays missing instead of turning into the bare offset.
                return time ? std::optional(*time + offset) : std::nullopt;
            };
            const MeetingProject *open = controller.project();
            if (!boundID || !open || open->id() != *boundID) {
                // The last words of a recording another device took over come after its stop let the engine go.
                if (boundID && controller.keepHandedOffFinal(*boundID, text, shift(start), shift(end), speaker))
                    return;
                qCInfo(lcRecordingEngine) << "dropped a final text of an engine bound to"
                                          << (boundID ? boundID->toString(QUuid::WithoutBraces) : u"no recording"_s)
                                          << "while" << (open ? "another recording" : "no recording") << "is open";
                return;
            }
            Q_EMIT controller.finalTextArrived(text, shift(start), shift(end), speaker,
                                               controller.transcriber() == identity, punctuated);
        });
    };
    if (auto *soniox = dynamic_cast<SonioxRealtimeTranscriber *>(&engine); soniox && soniox->translationTarget()) {
        const TranslationLanguage language = *soniox->translationTarget();
        soniox->onTranslation = [guard, boundID, box, language](const QString &text, std::optional<double> start,
                                                                std::optional<double> end) {
            const double offset = box->value();
            detail::onMainThread(guard, [=](RecordingController &controller) {
                const MeetingProject *open = controller.project();
                if (!boundID || !open || open->id() != *boundID)
                    return;
                const auto shift = [offset](std::optional<double> time) {
                    return time ? std::optional(*time + offset) : std::nullopt;
                };
                controller.receiveSonioxTranslation(text, shift(start), shift(end), language);
            });
        };
    }
    engine.onVolatile = [guard, identity](const QString &text) {
        detail::onMainThread(guard, [=](RecordingController &controller) {
            // Unlike a final, provisional text from a replaced engine is dropped, as it would
            // overwrite that of its successor.
            if (controller.transcriber() == identity)
                Q_EMIT controller.volatileTextArrived(text);
        });
    };
    engine.onFailure = [guard, identity](const LiveEngineError &error) {
        detail::onMainThread(guard, [=](RecordingController &controller) {
            // A late failure of a replaced engine must not take down the one now installed. Past
            // this check m_transcriber is the failed engine, and it supplies the owning pointer
            // that the raw identity cannot.
            if (controller.transcriber() != identity)
                return;
            Q_EMIT controller.liveEngineFailed(error);
            (void)controller.handleEngineFailure(error, controller.m_transcriber);
        });
    };
    return box;
}

} // namespace pelko
