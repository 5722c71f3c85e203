// The audio device module: everything that calls QtMultimedia, built as a module of its own (see
// core/module_loader.h).
#include "audio/audio_device_module.h"
#include "audio/playback/playback_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>
#include <QProcess>
#include <algorithm>

namespace pelko::audio_device_module_detail {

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

AudioDeviceModule::Failure failure(QAudio::Error error)
{
    switch (error) {
    case QAudio::NoError: return AudioDeviceModule::Failure::none;
    case QAudio::OpenError: return AudioDeviceModule::Failure::open;
    case QAudio::IOError: return AudioDeviceModule::Failure::io;
    default: return AudioDeviceModule::Failure::other;
    }
}

class Capture final : public AudioDeviceModule::Capture
{
public:
    Capture(const QAudioDevice &device, const QAudioFormat &format) : m_source(device, format) {}
    ~Capture() override { stop(); }

    AudioDeviceModule::Failure start(QIODevice *sink) override
    {
        m_source.start(sink);
        if (m_source.error() != QAudio::NoError || m_source.state() == QAudio::StoppedState) {
            const AudioDeviceModule::Failure result = failure(m_source.error());
            return result == AudioDeviceModule::Failure::none ? AudioDeviceModule::Failure::other : result;
        }
        return AudioDeviceModule::Failure::none;
    }

    void onFailure(std::function<void()> failed) override
    {
        QObject::connect(&m_source, &QAudioSource::stateChanged, &m_source,
                         [this, failed = std::move(failed)](QAudio::State state) {
                             if (state == QAudio::StoppedState && m_source.error() != QAudio::NoError)
                                 failed();
                         });
    }

    void stop() override
    {
        QObject::disconnect(&m_source, nullptr, nullptr, nullptr);
        m_source.stop();
    }

private:
    QAudioSource m_source;
};

class Input final : public AudioDeviceModule::Input
{
public:
    explicit Input(const QAudioDevice &device) : m_device(device), m_format(device.preferredFormat())
    {
        // Float samples where the device offers them: the meter and the spectrum read floats without a conversion.
        QAudioFormat asFloat = m_format;
        asFloat.setSampleFormat(QAudioFormat::Float);
        if (m_format.sampleFormat() != QAudioFormat::Float && m_device.isFormatSupported(asFloat))
            m_format = asFloat;
    }

    QByteArray id() const override { return m_device.id(); }
    CaptureInputFormat format() const override
    {
        return CaptureInputFormat{m_format.sampleRate(), m_format.channelCount(), sampleFormat(m_format.sampleFormat())};
    }
    std::unique_ptr<AudioDeviceModule::Capture> makeCapture() override
    {
        return std::make_unique<Capture>(m_device, m_format);
    }

private:
    QAudioDevice m_device;
    QAudioFormat m_format;
};

// The timeline's audio played through a sink; its position is what the sink has taken minus what it holds unheard.
class Output final : public PlaybackOutput
{
public:
    Output(const QAudioDevice &device, const QAudioFormat &format)
        : m_sink(device, format), m_bytesPerFrame(format.bytesPerFrame())
    {
    }
    ~Output() override { m_sink.stop(); }

    void play(QIODevice *device) override
    {
        if (m_sink.state() == QAudio::SuspendedState)
            m_sink.resume();
        else if (m_sink.state() == QAudio::StoppedState)
            m_sink.start(device);
    }
    void pause() override
    {
        if (m_sink.state() == QAudio::ActiveState || m_sink.state() == QAudio::IdleState)
            m_sink.suspend();
    }
    void flush() override { m_sink.stop(); }
    qint64 queuedFrames() override
    {
        if (m_sink.state() == QAudio::StoppedState)
            return 0;
        return std::max<qint64>(m_sink.bufferSize() - m_sink.bytesFree(), 0) / m_bytesPerFrame;
    }
    void setVolume(float volume) override { m_sink.setVolume(volume); }

private:
    QAudioSink m_sink;
    int m_bytesPerFrame;
};

// The sound server's own default source. Qt 6.4's PulseAudio backend marks no source as the default one and
// hands out the first it lists (often a null source), so the server is asked itself; nothing when it cannot be.
QByteArray soundServerDefaultSource()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("get-default-source")}, QIODevice::ReadOnly);
    if (!pactl.waitForFinished(2000)) {
        pactl.kill();
        pactl.waitForFinished(500);
        return {};
    }
    if (pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
        return {};
    return pactl.readAllStandardOutput().trimmed();
}

// The system default microphone: the server's default source, then the one Qt marks, then Qt's own choice.
QAudioDevice defaultInput()
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (const QByteArray name = soundServerDefaultSource(); !name.isEmpty()) {
        for (const QAudioDevice &device : inputs) {
            if (device.id() == name)
                return device;
        }
    }
    for (const QAudioDevice &device : inputs) {
        if (device.isDefault())
            return device;
    }
    return QMediaDevices::defaultAudioInput();
}

class Module final : public AudioDeviceModule
{
public:
    QList<Device> audioInputs() override
    {
        QList<Device> devices;
        for (const QAudioDevice &device : QMediaDevices::audioInputs())
            devices.append({device.id(), device.description()});
        return devices;
    }

    std::unique_ptr<AudioDeviceModule::Input> chooseInput(const QByteArray &id) override
    {
        QAudioDevice chosen;
        if (!id.isEmpty()) {
            for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
                if (device.id() == id) {
                    chosen = device;
                    break;
                }
            }
        }
        if (chosen.isNull())
            chosen = defaultInput();
        if (chosen.isNull())
            return nullptr;
        return std::make_unique<audio_device_module_detail::Input>(chosen);
    }

    void watchInputs(QObject *context, std::function<void()> changed) override
    {
        auto *devices = new QMediaDevices(context);
        QObject::connect(devices, &QMediaDevices::audioInputsChanged, context, std::move(changed));
    }

    std::unique_ptr<PlaybackOutput> defaultOutput(int sampleRate) override
    {
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull() || !device.isFormatSupported(format))
            return nullptr;
        return std::make_unique<audio_device_module_detail::Output>(device, format);
    }
};

} // namespace pelko::audio_device_module_detail

extern "C" Q_DECL_EXPORT void *pelko_module()
{
    static pelko::audio_device_module_detail::Module module;
    return static_cast<pelko::AudioDeviceModule *>(&module);
}
