#include "audio/audio_capture_sink.h"

#include "audio/audio_buffer.h"
#include "audio/caf_part_file.h"
#include "audio/capture_converter.h"
#include "audio/audio_input.h"
#include "audio/audio_input_device.h"
#include "audio/microphone_audio_input.h"
#include "audio/bands/band_sample_feed.h"
#include "core/clock.h"

#include <QList>
#include <QMutexLocker>
#include <algorithm>

namespace pelko {

AudioCaptureSink::AudioCaptureSink(std::unique_ptr<AudioInput> input)
    : m_input(input ? std::move(input) : std::make_unique<MicrophoneAudioInput>())
{
}

AudioCaptureSink::~AudioCaptureSink()
{
    // The capture thread must be done with this sink before any of it goes away.
    stopInput();
}

std::expected<void, RecordingError> AudioCaptureSink::openPart(const QString &path)
{
    auto created = CafPartFile::create(path);
    if (!created)
        return std::unexpected(RecordingError::cannotCreateFile(created.error()));
    const QMutexLocker locker(&m_lock);
    m_file = std::move(*created);
    m_framesWritten = 0;
    return {};
}

void AudioCaptureSink::closeFile()
{
    // The header is finished under the lock, so no block is written into a file being closed.
    const QMutexLocker locker(&m_lock);
    m_file.reset();
}

bool AudioCaptureSink::hasFile() const
{
    const QMutexLocker locker(&m_lock);
    return m_file != nullptr;
}

qint64 AudioCaptureSink::framesWritten() const
{
    const QMutexLocker locker(&m_lock);
    return m_framesWritten;
}

int AudioCaptureSink::failedWrites() const
{
    const QMutexLocker locker(&m_lock);
    return m_failedWrites;
}

void AudioCaptureSink::resetFailedWrites()
{
    const QMutexLocker locker(&m_lock);
    m_failedWrites = 0;
}

bool AudioCaptureSink::isClosing() const
{
    const QMutexLocker locker(&m_lock);
    return m_closing;
}

void AudioCaptureSink::setClosing(bool closing)
{
    const QMutexLocker locker(&m_lock);
    m_closing = closing;
}

bool AudioCaptureSink::isHeld() const
{
    const QMutexLocker locker(&m_lock);
    return m_held;
}

void AudioCaptureSink::setHeld(bool held)
{
    const QMutexLocker locker(&m_lock);
    m_held = held;
}

std::expected<void, AudioEngineError> AudioCaptureSink::startEngine()
{
    const CaptureInputFormat format = m_input->selectInput(inputDeviceUID);
    if (format.sampleRate <= 0 || format.channelCount <= 0)
        return std::unexpected(AudioEngineError{RecordingError::noInputDevice(), {}});
    // A format we cannot convert is still metered; nothing is written or handed on then. A resampler that cannot
    // be loaded is a failure to start instead: the recording would keep nothing.
    auto converter = CaptureConverter::make(format);
    if (!converter)
        return std::unexpected(AudioEngineError{std::nullopt, converter.error()});
    m_inputFormat = format;
    m_converter = std::move(*converter);
    m_lastLevelTime.reset();
    auto started = m_input->start(kTapFrames, [this](const char *data, qint64 frames) {
        handleTapBuffer(data, frames);
    });
    if (!started)
        return std::unexpected(AudioEngineError{std::nullopt, started.error()});
    m_inputRunning = true;
    return {};
}

void AudioCaptureSink::handleTapBuffer(const char *data, qint64 frames)
{
    if (isHeld())
        return;
    LiveSpectrumFeed::shared().push(data, frames, m_inputFormat);

    if (const std::optional<float> level = CaptureConverter::inputLevel(data, frames, m_inputFormat)) {
        const std::chrono::milliseconds now = Clock::shared().monotonicNow();
        if (!m_lastLevelTime || now - *m_lastLevelTime > kLevelInterval) {
            m_lastLevelTime = now;
            if (onLevel)
                onLevel(*level);
        }
    }

    const std::optional<AudioBuffer> converted = m_converter ? m_converter->convert(data, frames) : std::nullopt;
    if (!converted)
        return;
    {
        const QMutexLocker locker(&m_lock);
        if (m_file) {
            if (!m_file->write(*converted)) {
                ++m_failedWrites;
                return;
            }
            m_framesWritten += converted->frameLength();
            m_failedWrites = 0;
        }
    }
    if (onBuffer)
        onBuffer(*converted);
}

void AudioCaptureSink::observeConfigurationChanges()
{
    if (m_observing)
        return;
    m_observing = true;
    m_input->watchConfiguration([this] { handleConfigurationChange(); });
}

void AudioCaptureSink::handleConfigurationChange()
{
    if (!isCapturing() || interruptedBySystem || !onEvent)
        return;
    const std::optional<AudioInputDevice> before = m_input->selectedInput();
    const bool restarted = restart(false);
    CaptureEvent event{restarted ? CaptureEventKind::restarted : CaptureEventKind::restartFailed};
    // An input that went away leaves capture on another one (the system's default) without a sound of its own:
    // the owner tells the user which one records now. An input chosen again while the one before is still there
    // (the system's default changed) is no loss.
    if (const std::optional<AudioInputDevice> now = restarted ? m_input->selectedInput() : std::nullopt;
        before && now && now->id != before->id) {
        const QList<AudioInputDevice> present = AudioInputDevice::available();
        if (std::none_of(present.begin(), present.end(),
                         [&before](const AudioInputDevice &input) { return input.id == before->id; }))
            event.switched = InputSwitch{before->name, now->name};
    }
    onEvent(event);
}

bool AudioCaptureSink::restart(bool newEngine)
{
    if (!isCapturing() || interruptedBySystem || isClosing())
        return false;
    stopInput();
    if (newEngine)
        m_input->renew();
    return startEngine().has_value();
}

void AudioCaptureSink::stop()
{
    setHeld(false);
    if (!isCapturing())
        return;
    stopInput();
    setCapturing(false);
    if (onLevel)
        onLevel(0.0f);
}

void AudioCaptureSink::stopInput()
{
    if (!m_inputRunning)
        return;
    m_input->stop();
    m_inputRunning = false;
}

} // namespace pelko
