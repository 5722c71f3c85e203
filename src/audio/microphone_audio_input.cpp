#include "audio/microphone_audio_input.h"

#include "core/bilingual_text.h"
#include "core/clock.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace microphone_audio_input_detail {

// Receives what the audio source captured and hands it on in whole blocks.
class BlockDevice final : public QIODevice
{
public:
    BlockDevice(int framesPerBlock, int bytesPerFrame, AudioInput::BlockHandler handler)
        : m_framesPerBlock(framesPerBlock), m_bytesPerBlock(qint64(framesPerBlock) * bytesPerFrame),
          m_handler(std::move(handler))
    {
        m_pending.reserve(m_bytesPerBlock * 2);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        m_pending.append(data, length);
        qsizetype offset = 0;
        while (m_pending.size() - offset >= m_bytesPerBlock) {
            m_handler(m_pending.constData() + offset, m_framesPerBlock);
            offset += m_bytesPerBlock;
        }
        m_pending.remove(0, offset);
        return length;
    }

private:
    int m_framesPerBlock;
    qint64 m_bytesPerBlock;
    AudioInput::BlockHandler m_handler;
    QByteArray m_pending;
};

CaptureInputFormat::SampleFormat sampleFormat(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8: return CaptureInputFormat::SampleFormat::uint8;
    case QAudioFormat::Int16: return CaptureInputFormat::SampleFormat::int16;
    case QAudioFormat::Int32: return CaptureInputFormat::SampleFormat::int32;
    case QAudioFormat::Float: return CaptureInputFormat::SampleFormat::float32;
    default: return CaptureInputFormat::SampleFormat::unknown;
    }
}

QString errorText(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError:
        return bilingualText(u"麦克风无法打开"_s, u"The microphone could not be opened"_s);
    case QAudio::IOError:
        return bilingualText(u"读取麦克风时出错"_s, u"The microphone could not be read"_s);
    default:
        return bilingualText(u"音频系统出错"_s, u"The audio system failed"_s);
    }
}

} // namespace microphone_audio_input_detail

struct MicrophoneAudioInput::Private {
    // Lives on the thread that made the input: configuration changes are reported there.
    QObject notifier;
    std::function<void()> changed;
    QAudioDevice device;
    QAudioFormat format;
    // The capture thread and an object living on it, through which work is run there.
    std::unique_ptr<QThread> thread;
    std::unique_ptr<QObject> threadContext;
    // Owned by the capture thread while it runs.
    QAudioSource *audioSource = nullptr;
    microphone_audio_input_detail::BlockDevice *blockDevice = nullptr;
    std::unique_ptr<QMediaDevices> devices;
    std::unique_ptr<RepeatingTimer> presenceCheck;
    bool missingReported = false;
};

MicrophoneAudioInput::MicrophoneAudioInput() : d(std::make_unique<Private>()) {}

MicrophoneAudioInput::~MicrophoneAudioInput()
{
    stop();
}

CaptureInputFormat MicrophoneAudioInput::selectInput(const std::optional<QString> &deviceUID)
{
    d->device = {};
    if (deviceUID && !deviceUID->isEmpty()) {
        for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
            if (QString::fromUtf8(device.id()) == *deviceUID) {
                d->device = device;
                break;
            }
        }
    }
    if (d->device.isNull())
        d->device = QMediaDevices::defaultAudioInput();
    if (d->device.isNull())
        return {};
    // The device's own rate and channels; float samples where the device offers them, as the meter and the
    // spectrum read floats without a conversion.
    d->format = d->device.preferredFormat();
    QAudioFormat asFloat = d->format;
    asFloat.setSampleFormat(QAudioFormat::Float);
    if (d->format.sampleFormat() != QAudioFormat::Float && d->device.isFormatSupported(asFloat))
        d->format = asFloat;
    return CaptureInputFormat{d->format.sampleRate(), d->format.channelCount(),
                              microphone_audio_input_detail::sampleFormat(d->format.sampleFormat())};
}

std::expected<void, QString> MicrophoneAudioInput::start(int framesPerBlock, BlockHandler handler)
{
    stop();
    if (d->device.isNull())
        return std::unexpected(microphone_audio_input_detail::errorText(QAudio::OpenError));
    d->missingReported = false;
    d->thread = std::make_unique<QThread>();
    d->thread->setObjectName(u"pelko.capture"_s);
    d->threadContext = std::make_unique<QObject>();
    d->threadContext->moveToThread(d->thread.get());
    d->thread->start(QThread::TimeCriticalPriority);

    std::expected<void, QString> result;
    QMetaObject::invokeMethod(
        d->threadContext.get(),
        [this, framesPerBlock, &handler, &result] {
            d->audioSource = new QAudioSource(d->device, d->format);
            d->blockDevice = new microphone_audio_input_detail::BlockDevice(
                framesPerBlock, d->format.bytesPerFrame(), std::move(handler));
            d->blockDevice->open(QIODevice::WriteOnly);
            d->audioSource->start(d->blockDevice);
            if (d->audioSource->error() != QAudio::NoError || d->audioSource->state() == QAudio::StoppedState) {
                result = std::unexpected(microphone_audio_input_detail::errorText(d->audioSource->error()));
                return;
            }
            // Once running, an input that stops with an error is a change of the configuration: the owner
            // restarts capture or learns that it cannot. A start that fails is reported by start() alone, so a
            // failed restart does not set off another.
            QObject::connect(d->audioSource, &QAudioSource::stateChanged, d->audioSource, [this](QAudio::State state) {
                if (state != QAudio::StoppedState || d->audioSource->error() == QAudio::NoError)
                    return;
                QMetaObject::invokeMethod(
                    &d->notifier,
                    [this] {
                        if (d->changed)
                            d->changed();
                    },
                    Qt::QueuedConnection);
            });
        },
        Qt::BlockingQueuedConnection);
    if (!result)
        stop();
    return result;
}

void MicrophoneAudioInput::stop()
{
    if (!d->thread)
        return;
    QMetaObject::invokeMethod(
        d->threadContext.get(),
        [this] {
            if (d->audioSource) {
                // Our own stop is no failure of the device.
                QObject::disconnect(d->audioSource, nullptr, nullptr, nullptr);
                d->audioSource->stop();
            }
            delete d->audioSource;
            delete d->blockDevice;
            d->audioSource = nullptr;
            d->blockDevice = nullptr;
        },
        Qt::BlockingQueuedConnection);
    d->thread->quit();
    d->thread->wait();
    d->threadContext.reset();
    d->thread.reset();
}

void MicrophoneAudioInput::watchConfiguration(std::function<void()> changed)
{
    d->changed = std::move(changed);
    d->devices = std::make_unique<QMediaDevices>();
    QObject::connect(d->devices.get(), &QMediaDevices::audioInputsChanged, &d->notifier, [this] {
        if (d->changed)
            d->changed();
    });
    // PulseAudio does not always announce an input that goes away, and the stream then simply stops delivering
    // without an error; a look at the device list once a second notices it.
    d->presenceCheck = Clock::shared().repeat(kPresenceInterval, &d->notifier, [this] {
        if (!d->thread || !d->changed)
            return;
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        const QByteArray id = d->device.id();
        const bool present =
            std::any_of(inputs.begin(), inputs.end(), [&id](const QAudioDevice &input) { return input.id() == id; });
        // Once per start: an owner that does not restart (the recording is closing) hears of it once.
        if (!present && !std::exchange(d->missingReported, true))
            d->changed();
    });
}

} // namespace pelko
