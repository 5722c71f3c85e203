#include "audio/audio_input_preview.h"

#include "audio/capture_converter.h"
#include "audio/microphone_audio_input.h"
#include "core/clock.h"

#include <QCoroFuture>
#include <QFuture>
#include <QMutexLocker>
#include <QPromise>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

AudioInputPreview::AudioInputPreview(InputMaker makeInput, QObject *parent)
    : QObject(parent), m_makeInput(std::move(makeInput)), m_worker(std::make_unique<QThread>()),
      m_workerContext(std::make_unique<QObject>()), m_levels(kLevelCount, 0.0f)
{
    m_worker->setObjectName(u"online.pelkoworks.audio-preview"_s);
    m_workerContext->moveToThread(m_worker.get());
    m_worker->start();
}

AudioInputPreview::~AudioInputPreview()
{
    {
        const QMutexLocker locker(&m_generation.lock);
        ++m_generation.n;
    }
    // Waits for any start under way; the input's capture thread is done with this preview afterwards.
    QMetaObject::invokeMethod(m_workerContext.get(), [this] { releaseOnWorker(); }, Qt::BlockingQueuedConnection);
    m_worker->quit();
    m_worker->wait();
}

quint64 AudioInputPreview::currentGeneration() const
{
    const QMutexLocker locker(&m_generation.lock);
    return m_generation.n;
}

void AudioInputPreview::start(const std::optional<QString> &deviceUID)
{
    // Linux asks no permission for the microphone, so there is no authorisation to check first.
    stop();
    const quint64 generation = currentGeneration();
    QMetaObject::invokeMethod(m_workerContext.get(),
                              [this, generation, deviceUID] { startOnWorker(generation, deviceUID); });
}

void AudioInputPreview::startOnWorker(quint64 generation, const std::optional<QString> &deviceUID)
{
    if (currentGeneration() != generation)
        return;
    std::unique_ptr<AudioInput> input = m_makeInput ? m_makeInput() : std::make_unique<MicrophoneAudioInput>();
    const CaptureInputFormat format = input->selectInput(deviceUID);
    if (format.sampleRate <= 0 || format.channelCount <= 0)
        return;
    const auto started = input->start(kBlockFrames, [this, format](const char *data, qint64 frames) {
        handleBlock(data, frames, format);
    });
    if (!started)
        return;
    if (currentGeneration() != generation) {
        input->stop();
        return;
    }
    m_input = std::move(input);
    QMetaObject::invokeMethod(this, [this, generation] {
        if (currentGeneration() == generation)
            setActive(true);
    });
}

void AudioInputPreview::releaseOnWorker()
{
    if (m_input)
        m_input->stop();
    m_input.reset();
}

void AudioInputPreview::handleBlock(const char *data, qint64 frames, const CaptureInputFormat &format)
{
    // The capture thread only measures; the history is kept on the main thread. Posted events die with the
    // preview, and the input is stopped before the preview goes away.
    if (const std::optional<float> level = CaptureConverter::inputLevel(data, frames, format))
        QMetaObject::invokeMethod(this, [this, level = *level] { appendLevel(level); }, Qt::QueuedConnection);
}

void AudioInputPreview::appendLevel(float level)
{
    const std::chrono::milliseconds now = Clock::shared().monotonicNow();
    if (m_lastLevelAt && now - *m_lastLevelAt < kLevelInterval)
        return;
    m_lastLevelAt = now;
    QList<float> levels = m_levels;
    levels.append(level);
    if (levels.size() > kLevelCount)
        levels.remove(0, levels.size() - kLevelCount);
    setLevels(std::move(levels));
}

void AudioInputPreview::stop()
{
    {
        const QMutexLocker locker(&m_generation.lock);
        ++m_generation.n;
    }
    setActive(false);
    setLevels(QList<float>(kLevelCount, 0.0f));
    QMetaObject::invokeMethod(m_workerContext.get(), [this] { releaseOnWorker(); });
}

QCoro::Task<> AudioInputPreview::stopAndWait()
{
    stop();
    // The worker runs one job at a time in order, so the release queued by stop() is done when this one runs.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QFuture<void> finished = done->future();
    QMetaObject::invokeMethod(m_workerContext.get(), [done] { done->finish(); });
    co_await finished;
}

void AudioInputPreview::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT isActiveChanged();
}

void AudioInputPreview::setLevels(QList<float> levels)
{
    if (m_levels == levels)
        return;
    m_levels = std::move(levels);
    Q_EMIT levelsChanged();
}

} // namespace pelko
