#include "audio/microphone_audio_input.h"

#include "audio/audio_device_module.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/module_loader.h"

#include <QIODevice>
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

QString errorText(AudioDeviceModule::Failure failure)
{
    switch (failure) {
    case AudioDeviceModule::Failure::open:
        return bilingualText(u"麦克风无法打开"_s, u"The microphone could not be opened"_s);
    case AudioDeviceModule::Failure::io:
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
    // The chosen input; none when there is no input or no audio device module.
    std::unique_ptr<AudioDeviceModule::Input> device;
    CaptureInputFormat format;
    // The capture thread and an object living on it, through which work is run there.
    std::unique_ptr<QThread> thread;
    std::unique_ptr<QObject> threadContext;
    // Owned by the capture thread while it runs.
    std::unique_ptr<AudioDeviceModule::Capture> capture;
    std::unique_ptr<microphone_audio_input_detail::BlockDevice> blockDevice;
    // Parent of the watch on the list of inputs.
    std::unique_ptr<QObject> inputsWatch;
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
    d->device.reset();
    d->format = {};
    AudioDeviceModule *module = loadModule<AudioDeviceModule>();
    if (module)
        d->device = module->chooseInput(deviceUID ? deviceUID->toUtf8() : QByteArray());
    if (d->device)
        d->format = d->device->format();
    return d->format;
}

std::optional<AudioInputDevice> MicrophoneAudioInput::selectedInput() const
{
    if (!d->device)
        return std::nullopt;
    return AudioInputDevice{QString::fromUtf8(d->device->id()), d->device->name()};
}

std::expected<void, QString> MicrophoneAudioInput::start(int framesPerBlock, BlockHandler handler)
{
    stop();
    if (!d->device)
        return std::unexpected(microphone_audio_input_detail::errorText(AudioDeviceModule::Failure::open));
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
            d->capture = d->device->makeCapture();
            d->blockDevice = std::make_unique<microphone_audio_input_detail::BlockDevice>(
                framesPerBlock, d->format.bytesPerFrame(), std::move(handler));
            d->blockDevice->open(QIODevice::WriteOnly);
            const AudioDeviceModule::Failure failure = d->capture->start(d->blockDevice.get());
            if (failure != AudioDeviceModule::Failure::none) {
                result = std::unexpected(microphone_audio_input_detail::errorText(failure));
                return;
            }
            // Once running, an input that stops with an error is a change of the configuration: the owner
            // restarts capture or learns that it cannot. A start that fails is reported by start() alone, so a
            // failed restart does not set off another.
            d->capture->onFailure([this] {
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
            // Our own stop is no failure of the device.
            if (d->capture)
                d->capture->stop();
            d->capture.reset();
            d->blockDevice.reset();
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
    d->inputsWatch = std::make_unique<QObject>();
    if (AudioDeviceModule *module = loadModule<AudioDeviceModule>()) {
        module->watchInputs(d->inputsWatch.get(), [this] {
            if (d->changed)
                d->changed();
        });
    }
    // PulseAudio does not always announce an input that goes away, and the stream then simply stops delivering
    // without an error; a look at the device list once a second notices it.
    d->presenceCheck = Clock::shared().repeat(kPresenceInterval, &d->notifier, [this] {
        if (!d->thread || !d->changed)
            return;
        AudioDeviceModule *module = loadModule<AudioDeviceModule>();
        const QList<AudioDeviceModule::Device> inputs = module ? module->audioInputs() : QList<AudioDeviceModule::Device>();
        const QByteArray id = d->device ? d->device->id() : QByteArray();
        const bool present = std::any_of(inputs.begin(), inputs.end(),
                                         [&id](const AudioDeviceModule::Device &input) { return input.id == id; });
        // Once per start: an owner that does not restart (the recording is closing) hears of it once.
        if (!present && !std::exchange(d->missingReported, true))
            d->changed();
    });
}

} // namespace pelko
