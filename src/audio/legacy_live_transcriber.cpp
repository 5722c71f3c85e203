#include "audio/legacy_live_transcriber.h"

#include "audio/pocketsphinx_decoder.h"
#include "core/clock.h"

#include <QCoroFuture>
#include <QMutexLocker>
#include <QPromise>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <span>
#include <thread>
#include <variant>

namespace pelko {

namespace legacy_live_transcriber_detail {

struct Begin {
    quint64 utterance;
    double offset;
    std::shared_ptr<QPromise<void>> delivered;
};
struct Audio {
    std::vector<qint16> samples;
};
struct End {
    quint64 utterance;
};
using Command = std::variant<Begin, Audio, End>;

// The decoding thread and its queue. The thread owns the decoder; the engine only queues commands, so the
// capture thread never waits for decoding. The thread holds the recognizer alive until it has stopped, so an
// engine released from inside one of its own callbacks does not pull the queue away under it.
class Recognizer
{
public:
    struct Callbacks {
        LiveTranscriber::FinalCallback onFinal;
        LiveTranscriber::VolatileCallback onVolatile;
    };

    // Starts the thread, which loads the model first; the future tells whether that worked.
    static std::pair<std::shared_ptr<Recognizer>, QFuture<bool>> launch(const SpeechModel &model)
    {
        auto recognizer = std::shared_ptr<Recognizer>(new Recognizer);
        auto loaded = std::make_shared<QPromise<bool>>();
        loaded->start();
        QFuture<bool> future = loaded->future();
        recognizer->m_thread = std::thread([self = recognizer, model, loaded] {
            pthread_setname_np(pthread_self(), "pelko.sphinx");
            std::unique_ptr<PocketSphinxDecoder> decoder = PocketSphinxDecoder::load(model);
            loaded->addResult(decoder != nullptr);
            loaded->finish();
            if (decoder)
                self->run(*decoder);
        });
        return {recognizer, future};
    }

    ~Recognizer()
    {
        if (m_thread.joinable())
            m_thread.detach();
    }

    void setCallbacks(Callbacks callbacks)
    {
        const std::lock_guard locker(m_queueLock);
        m_callbacks = std::move(callbacks);
    }

    void enqueue(Command command)
    {
        if (std::holds_alternative<Audio>(command))
            ++m_waitingBuffers;
        {
            const std::lock_guard locker(m_queueLock);
            m_queue.push_back(std::move(command));
        }
        m_wake.notify_one();
    }

    int waitingBuffers() const { return m_waitingBuffers.load(); }

    // Where the request went on after its latest pause, in seconds of the engine's audio.
    struct PauseRestart {
        quint64 utterance = 0;
        double offset = 0.0;
    };
    std::optional<PauseRestart> pauseRestart() const
    {
        const std::lock_guard locker(m_queueLock);
        return m_pauseRestart;
    }

    // The rest of the utterance's audio is skipped and it ends with what was decoded.
    void cutShort(quint64 utterance) { m_cutShort.store(utterance); }

    void stop()
    {
        {
            const std::lock_guard locker(m_queueLock);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (!m_thread.joinable())
            return;
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }

private:
    Recognizer() = default;

    struct Utterance {
        quint64 id = 0;
        // Seconds of the engine's audio before the decoder's utterance began.
        double offset = 0.0;
        std::shared_ptr<QPromise<void>> delivered;
        bool failed = false;
        QString partial;
        size_t decodedSamples = 0;
        // Decoded samples when the first words of the request were recognised.
        std::optional<size_t> wordsFrom;
    };

    static constexpr size_t pauseCheckSamples = PocketSphinxDecoder::kSampleRate / 10;

    void run(PocketSphinxDecoder &decoder)
    {
        std::unique_lock locker(m_queueLock);
        while (true) {
            m_wake.wait(locker, [this] { return !m_queue.empty() || m_stopping; });
            if (m_stopping)
                break;
            Command command = std::move(m_queue.front());
            m_queue.pop_front();
            const Callbacks callbacks = m_callbacks;
            locker.unlock();
            handle(decoder, command, callbacks);
            locker.lock();
        }
        locker.unlock();
        if (m_current)
            m_current->delivered->finish();
    }

    void handle(PocketSphinxDecoder &decoder, Command &command, const Callbacks &callbacks)
    {
        if (auto *begin = std::get_if<Begin>(&command)) {
            if (m_current) // never left open by the engine; closed quietly all the same
                finishUtterance(decoder, {});
            m_current = Utterance{begin->utterance, begin->offset, begin->delivered};
            m_current->failed = !decoder.startUtterance();
        } else if (auto *audio = std::get_if<Audio>(&command)) {
            decode(decoder, audio->samples, callbacks);
            // Counted down only now, so that no waiting buffers means every callback of the audio has been made.
            --m_waitingBuffers;
        } else if (auto *end = std::get_if<End>(&command)) {
            if (m_current && m_current->id == end->utterance)
                finishUtterance(decoder, callbacks);
        }
    }

    // In steps of a tenth of a second, so that a request ends close to where the pause reaches its length.
    void decode(PocketSphinxDecoder &decoder, std::span<const qint16> samples, const Callbacks &callbacks)
    {
        while (!samples.empty()) {
            if (!m_current || m_current->failed || m_cutShort.load() == m_current->id)
                return;
            const std::span<const qint16> step = samples.first(std::min(samples.size(), pauseCheckSamples));
            samples = samples.subspan(step.size());
            if (!decoder.process(step)) {
                // A failed request gives no more text; the decoder is reset for the next one.
                m_current->failed = true;
                decoder.endUtterance();
                return;
            }
            m_current->decodedSamples += step.size();
            const QString partial = decoder.hypothesis();
            if (!partial.isEmpty() && partial != m_current->partial) {
                if (!m_current->wordsFrom)
                    m_current->wordsFrom = m_current->decodedSamples;
                m_current->partial = partial;
                if (callbacks.onVolatile)
                    callbacks.onVolatile(partial);
            }
            if (!m_current->partial.isEmpty() && shouldEnd(decoder))
                endAtPause(decoder, callbacks);
        }
    }

    // A long pause ends the request; a short break ends it once it has heard a few seconds, and a request that runs
    // on without one ends all the same.
    bool shouldEnd(const PocketSphinxDecoder &decoder) const
    {
        const double pause = decoder.pauseAfterSpeech();
        const double heard =
            double(m_current->decodedSamples - m_current->wordsFrom.value_or(m_current->decodedSamples))
            / PocketSphinxDecoder::kSampleRate;
        return LegacyLiveTranscriber::requestEndsAt(pause, heard);
    }

    // The request's words so far become final and the rest of its audio goes to a new utterance that starts where
    // this one stopped; it keeps the request's identity, so ending the request ends it, and its delivery.
    void endAtPause(PocketSphinxDecoder &decoder, const Callbacks &callbacks)
    {
        Utterance &utterance = *m_current;
        report(decoder, utterance, callbacks);
        utterance.offset += double(utterance.decodedSamples) / PocketSphinxDecoder::kSampleRate;
        utterance.decodedSamples = 0;
        utterance.wordsFrom.reset();
        utterance.partial.clear();
        utterance.failed = !decoder.startUtterance();
        const std::lock_guard locker(m_queueLock);
        m_pauseRestart = PauseRestart{utterance.id, utterance.offset};
    }

    void finishUtterance(PocketSphinxDecoder &decoder, const Callbacks &callbacks)
    {
        const Utterance utterance = std::move(*m_current);
        m_current.reset();
        if (!utterance.failed)
            report(decoder, utterance, callbacks);
        utterance.delivered->finish();
    }

    // Ends the decoder's utterance and reports its final text; the provisional text is cleared after it.
    static void report(PocketSphinxDecoder &decoder, const Utterance &utterance, const Callbacks &callbacks)
    {
        const std::optional<PocketSphinxDecoder::Final> final = decoder.endUtterance();
        if (!final)
            return;
        std::optional<double> start;
        std::optional<double> end;
        if (final->firstFrame && final->endFrame) {
            start = utterance.offset + double(*final->firstFrame) / PocketSphinxDecoder::kFramesPerSecond;
            end = utterance.offset + double(*final->endFrame) / PocketSphinxDecoder::kFramesPerSecond;
        }
        if (!final->text.isEmpty() && callbacks.onFinal)
            callbacks.onFinal(final->text, start, end, std::nullopt);
        if (callbacks.onVolatile)
            callbacks.onVolatile(QString());
    }

    mutable std::mutex m_queueLock;
    std::condition_variable m_wake;
    std::deque<Command> m_queue;
    bool m_stopping = false;
    Callbacks m_callbacks;
    std::optional<PauseRestart> m_pauseRestart;
    std::atomic<quint64> m_cutShort{0};
    std::atomic<int> m_waitingBuffers{0};
    // Decoding thread only.
    std::optional<Utterance> m_current;
    std::thread m_thread;
};

} // namespace legacy_live_transcriber_detail

QCoro::Task<LegacyLiveTranscriber::MakeResult> LegacyLiveTranscriber::make(SpeechLanguage language,
                                                                           QString modelFolder)
{
    const std::optional<SpeechModel> model = SpeechModel::choose(SpeechModel::installed(modelFolder),
                                                                 language.toRaw());
    // Waiting cannot help a language no installed model speaks; the file transcriber says the same.
    if (!model)
        co_return MakeResult{std::unexpected(TranscriptionError::localeNotSupported(language.toRaw()))};
    auto [recognizer, loaded] = legacy_live_transcriber_detail::Recognizer::launch(*model);
    // The engine owns the decoding thread from here on, so the thread ends with it on every way out.
    std::shared_ptr<LegacyLiveTranscriber> engine(new LegacyLiveTranscriber(std::move(recognizer)));
    if (!co_await loaded)
        co_return MakeResult{std::unexpected(TranscriptionError::recognizerUnavailable())};
    co_return MakeResult{std::move(engine)};
}

LegacyLiveTranscriber::LegacyLiveTranscriber(std::shared_ptr<legacy_live_transcriber_detail::Recognizer> recognizer)
    : m_recognizer(std::move(recognizer))
{
}

LegacyLiveTranscriber::~LegacyLiveTranscriber()
{
    m_recognizer->stop();
}

QCoro::Task<std::expected<void, LiveEngineError>> LegacyLiveTranscriber::start()
{
    m_recognizer->setCallbacks({onFinal, onVolatile});
    const QMutexLocker locker(&m_lock);
    startRequest();
    co_return std::expected<void, LiveEngineError>();
}

void LegacyLiveTranscriber::append(const AudioBuffer &buffer)
{
    // The decoder takes the capture format only; anything else holds no audio it could use.
    if (buffer.isEmpty() || buffer.sampleRate() != PocketSphinxDecoder::kSampleRate || buffer.channelCount() != 1)
        return;
    const QMutexLocker locker(&m_lock);
    if (m_request)
        m_recognizer->enqueue(legacy_live_transcriber_detail::Audio{buffer.samples()});
    m_fedSeconds += buffer.duration();
    if (m_fedSeconds - currentRequestOffset() > maxRequestSeconds) {
        endRequestAudio();
        startRequest();
    }
}

QCoro::Task<> LegacyLiveTranscriber::flush()
{
    const QMutexLocker locker(&m_lock);
    endRequestAudio();
    startRequest();
    co_return;
}

QCoro::Task<> LegacyLiveTranscriber::finish()
{
    std::optional<quint64> task;
    QFuture<void> delivered;
    {
        const QMutexLocker locker(&m_lock);
        endRequestAudio();
        m_request.reset();
    }
    co_await Clock::shared().sleep(finishGrace);
    {
        const QMutexLocker locker(&m_lock);
        task = m_task;
        delivered = m_taskDelivered;
    }
    if (!task)
        co_return;
    m_recognizer->cutShort(*task);
    co_await delivered;
}

int LegacyLiveTranscriber::waitingBuffers() const
{
    return m_recognizer->waitingBuffers();
}

double LegacyLiveTranscriber::fedSeconds() const
{
    const QMutexLocker locker(&m_lock);
    return m_fedSeconds;
}

double LegacyLiveTranscriber::requestOffset() const
{
    const QMutexLocker locker(&m_lock);
    return currentRequestOffset();
}

double LegacyLiveTranscriber::currentRequestOffset() const
{
    // The decoder ends a request at a pause only once it has decoded that far, which may be well after the audio
    // was appended; until then the request counts from where the engine began it.
    const std::optional<legacy_live_transcriber_detail::Recognizer::PauseRestart> restart =
        m_recognizer->pauseRestart();
    if (m_request && restart && restart->utterance == *m_request)
        return std::max(m_requestOffset, restart->offset);
    return m_requestOffset;
}

void LegacyLiveTranscriber::startRequest()
{
    const quint64 utterance = m_nextUtterance++;
    m_requestOffset = m_fedSeconds;
    m_request = utterance;
    // The previous utterance is left to finish its audio on its own and still reports, with its own offset.
    auto delivered = std::make_shared<QPromise<void>>();
    delivered->start();
    m_task = utterance;
    m_taskDelivered = delivered->future();
    m_recognizer->enqueue(legacy_live_transcriber_detail::Begin{utterance, m_requestOffset, std::move(delivered)});
}

void LegacyLiveTranscriber::endRequestAudio()
{
    if (m_request)
        m_recognizer->enqueue(legacy_live_transcriber_detail::End{*m_request});
}

} // namespace pelko
