// The audio device module: everything that calls QtMultimedia or the sound server's client, built as a module of its
// own (see core/module_loader.h). QtMultimedia lists and watches the devices; capture and playback run on streams
// of the sound server that the module opens and ends itself.
#include "audio/audio_device_module.h"
#include "audio/playback/playback_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QGuiApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <pulse/pulseaudio.h>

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

// The module's connection to the sound server, with a PulseAudio loop thread of its own. It is made for the first
// stream and ends with the last one, so nothing of it is left when the process exits. Capture and playback do not go
// through QAudioSource and QAudioSink: those let go of a stream before the server has confirmed its end and leave
// the rest to QtMultimedia's PulseAudio thread, and QtMultimedia takes that connection down at exit without the
// thread's lock, so a process that exited just after a recording or a playback could abort inside PulseAudio.
class ServerConnection
{
public:
    // The connection the module's streams share; nothing when there is no sound server.
    static std::shared_ptr<ServerConnection> acquire();

    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;
    ~ServerConnection();

    pa_threaded_mainloop *loop() const { return m_loop; }
    pa_context *context() const { return m_context; }

private:
    ServerConnection() = default;
    bool open();
    bool isUsable();
    static void stateChanged(pa_context *context, void *connection);

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
};

// Holds the loop's lock: every call on the connection or its streams is made under it.
class ServerLock
{
public:
    explicit ServerLock(const ServerConnection &connection) : m_loop(connection.loop())
    {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~ServerLock() { pa_threaded_mainloop_unlock(m_loop); }
    ServerLock(const ServerLock &) = delete;
    ServerLock &operator=(const ServerLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

std::shared_ptr<ServerConnection> ServerConnection::acquire()
{
    static QMutex lock;
    static std::weak_ptr<ServerConnection> current;
    const QMutexLocker locker(&lock);
    if (std::shared_ptr<ServerConnection> shared = current.lock(); shared && shared->isUsable())
        return shared;
    std::shared_ptr<ServerConnection> connection(new ServerConnection);
    if (!connection->open())
        return nullptr;
    current = connection;
    return connection;
}

void ServerConnection::stateChanged(pa_context *, void *connection)
{
    pa_threaded_mainloop_signal(static_cast<ServerConnection *>(connection)->m_loop, 0);
}

bool ServerConnection::open()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return false;
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return false;
    }
    const ServerLock locker(*this);
    pa_proplist *properties = pa_proplist_new();
    if (const QString name = QGuiApplication::applicationDisplayName(); !name.isEmpty())
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, name.toUtf8().constData());
    if (const QString id = QGuiApplication::desktopFileName(); !id.isEmpty())
        pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, id.toUtf8().constData());
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), nullptr, properties);
    pa_proplist_free(properties);
    if (!m_context)
        return false;
    pa_context_set_state_callback(m_context, &ServerConnection::stateChanged, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        return false;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state))
            return false;
        pa_threaded_mainloop_wait(m_loop);
    }
}

bool ServerConnection::isUsable()
{
    const ServerLock locker(*this);
    return pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

ServerConnection::~ServerConnection()
{
    if (!m_loop)
        return;
    if (m_context) {
        const ServerLock locker(*this);
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

pa_sample_spec sampleSpec(const QAudioFormat &format)
{
    pa_sample_spec spec{};
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8: spec.format = PA_SAMPLE_U8; break;
    case QAudioFormat::Int16: spec.format = PA_SAMPLE_S16NE; break;
    case QAudioFormat::Int32: spec.format = PA_SAMPLE_S32NE; break;
    case QAudioFormat::Float: spec.format = PA_SAMPLE_FLOAT32NE; break;
    default: spec.format = PA_SAMPLE_INVALID; break;
    }
    spec.rate = uint32_t(std::max(format.sampleRate(), 0));
    spec.channels = uint8_t(std::clamp(format.channelCount(), 0, int(PA_CHANNELS_MAX)));
    return spec;
}

// With the loop locked: waits until `stream` is connected; whether it is.
bool awaitReady(const ServerConnection &connection, pa_stream *stream)
{
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state))
            return false;
        pa_threaded_mainloop_wait(connection.loop());
    }
}

// With the loop locked: disconnects `stream` and waits until the server has confirmed it, then drops it. Once this
// returns, the loop's thread holds nothing of the stream any more. The stream's state callback must wake the loop.
void endStream(const ServerConnection &connection, pa_stream *stream)
{
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_READY && pa_stream_disconnect(stream) == 0) {
        while (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            pa_threaded_mainloop_wait(connection.loop());
    }
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_unref(stream);
}

// Capture from one source of the sound server. Made, used and dropped on the capture thread, where the audio is
// delivered to the sink; the loop's thread only says when there is audio to read.
class Capture final : public AudioDeviceModule::Capture
{
public:
    // About 20 ms of audio per fragment the server hands over.
    static constexpr pa_usec_t kFragment = 20'000;

    Capture(const QByteArray &device, const QAudioFormat &format) : m_device(device), m_spec(sampleSpec(format)) {}
    ~Capture() override { stop(); }

    AudioDeviceModule::Failure start(QIODevice *sink) override
    {
        stop();
        if (!pa_sample_spec_valid(&m_spec))
            return AudioDeviceModule::Failure::open;
        m_server = ServerConnection::acquire();
        if (!m_server)
            return AudioDeviceModule::Failure::open;
        bool ready = false;
        {
            const ServerLock locker(*m_server);
            pa_channel_map channels;
            pa_channel_map_init_extend(&channels, m_spec.channels, PA_CHANNEL_MAP_DEFAULT);
            m_stream = pa_stream_new(m_server->context(), "Recording", &m_spec, &channels);
            if (m_stream) {
                pa_stream_set_state_callback(m_stream, &Capture::stateChanged, this);
                pa_stream_set_read_callback(m_stream, &Capture::readable, this);
                pa_buffer_attr buffer;
                buffer.maxlength = uint32_t(-1);
                buffer.tlength = uint32_t(-1);
                buffer.prebuf = uint32_t(-1);
                buffer.minreq = uint32_t(-1);
                buffer.fragsize = uint32_t(pa_usec_to_bytes(kFragment, &m_spec));
                ready = pa_stream_connect_record(m_stream, m_device.isEmpty() ? nullptr : m_device.constData(),
                                                 &buffer, PA_STREAM_ADJUST_LATENCY) == 0
                        && awaitReady(*m_server, m_stream);
                m_running = ready;
                if (!ready) {
                    endStream(*m_server, m_stream);
                    m_stream = nullptr;
                }
            }
        }
        if (!ready) {
            m_server.reset();
            return AudioDeviceModule::Failure::open;
        }
        m_sink = sink;
        return AudioDeviceModule::Failure::none;
    }

    void onFailure(std::function<void()> failed) override { m_failed = std::move(failed); }

    void stop() override
    {
        if (m_stream) {
            const ServerLock locker(*m_server);
            // Our own stop is no failure.
            m_running = false;
            endStream(*m_server, m_stream);
            m_stream = nullptr;
        }
        m_sink = nullptr;
        m_server.reset();
    }

private:
    // On the loop's thread, with the loop locked.
    static void stateChanged(pa_stream *stream, void *capture)
    {
        auto *self = static_cast<Capture *>(capture);
        pa_threaded_mainloop_signal(self->m_server->loop(), 0);
        if (self->m_running && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
            self->m_running = false;
            QMetaObject::invokeMethod(
                &self->m_thread,
                [self] {
                    if (self->m_failed)
                        self->m_failed();
                },
                Qt::QueuedConnection);
        }
    }

    // On the loop's thread, with the loop locked.
    static void readable(pa_stream *, size_t, void *capture)
    {
        auto *self = static_cast<Capture *>(capture);
        if (!self->m_readQueued.exchange(true))
            QMetaObject::invokeMethod(&self->m_thread, [self] { self->readAvailable(); }, Qt::QueuedConnection);
    }

    // On the capture thread: takes what the server has captured and hands it to the sink.
    void readAvailable()
    {
        m_readQueued = false;
        QByteArray audio;
        {
            if (!m_stream)
                return;
            const ServerLock locker(*m_server);
            if (!m_running)
                return;
            const void *data = nullptr;
            size_t length = 0;
            while (pa_stream_peek(m_stream, &data, &length) == 0 && length > 0) {
                if (data)
                    audio.append(static_cast<const char *>(data), qsizetype(length));
                else // audio the server dropped: silence in its place
                    audio.append(qsizetype(length), m_spec.format == PA_SAMPLE_U8 ? char(0x80) : char(0));
                pa_stream_drop(m_stream);
            }
        }
        if (m_sink && !audio.isEmpty())
            m_sink->write(audio);
    }

    QByteArray m_device;
    pa_sample_spec m_spec;
    // Lives on the capture thread: what the loop's thread hands over runs there, and dies with the capture.
    QObject m_thread;
    std::shared_ptr<ServerConnection> m_server;
    pa_stream *m_stream = nullptr;
    QIODevice *m_sink = nullptr;
    // Capture runs and has not failed; read and written with the loop locked.
    bool m_running = false;
    std::atomic<bool> m_readQueued{false};
    std::function<void()> m_failed;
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
        return std::make_unique<Capture>(m_device.id(), m_format);
    }

private:
    QAudioDevice m_device;
    QAudioFormat m_format;
};

// The timeline's audio played on one sink of the sound server, read from the device on the thread that made the
// output whenever the server asks for more. Its position is what the server has taken minus what it holds unheard.
class Output final : public PlaybackOutput
{
public:
    // What the server holds ahead of the speaker.
    static constexpr pa_usec_t kTargetLength = 150'000;

    Output(const QByteArray &device, const QAudioFormat &format) : m_device(device), m_spec(sampleSpec(format)) {}
    ~Output() override { stop(); }

    void play(QIODevice *device) override
    {
        if (m_stream) {
            if (m_corked)
                cork(false);
            return;
        }
        start(device);
    }
    void pause() override
    {
        if (m_stream && !m_corked)
            cork(true);
    }
    void flush() override { stop(); }
    qint64 queuedFrames() override
    {
        if (!m_stream)
            return 0;
        const ServerLock locker(*m_server);
        const size_t writable = pa_stream_writable_size(m_stream);
        if (writable == size_t(-1))
            return 0;
        return std::max<qint64>(qint64(m_targetBytes) - qint64(writable), 0) / qint64(pa_frame_size(&m_spec));
    }
    void setVolume(float volume) override { m_volume = std::clamp(volume, 0.0f, 1.0f); }

private:
    void start(QIODevice *device)
    {
        m_server = ServerConnection::acquire();
        if (!m_server)
            return;
        bool ready = false;
        {
            const ServerLock locker(*m_server);
            pa_channel_map channels;
            pa_channel_map_init_extend(&channels, m_spec.channels, PA_CHANNEL_MAP_DEFAULT);
            m_stream = pa_stream_new(m_server->context(), "Playback", &m_spec, &channels);
            if (m_stream) {
                pa_stream_set_state_callback(m_stream, &Output::stateChanged, this);
                pa_stream_set_write_callback(m_stream, &Output::writable, this);
                pa_buffer_attr buffer;
                buffer.maxlength = uint32_t(-1);
                buffer.tlength = uint32_t(pa_usec_to_bytes(kTargetLength, &m_spec));
                // Plays from the first audio written and on through an underrun, so that the last moment of the
                // timeline, shorter than what the server would wait for, is heard too.
                buffer.prebuf = 0;
                buffer.minreq = uint32_t(-1);
                buffer.fragsize = uint32_t(-1);
                ready = pa_stream_connect_playback(m_stream, m_device.isEmpty() ? nullptr : m_device.constData(),
                                                   &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) == 0
                        && awaitReady(*m_server, m_stream);
                if (ready) {
                    const pa_buffer_attr *granted = pa_stream_get_buffer_attr(m_stream);
                    m_targetBytes = granted ? granted->tlength : buffer.tlength;
                } else {
                    endStream(*m_server, m_stream);
                    m_stream = nullptr;
                }
            }
        }
        if (!ready) {
            m_server.reset();
            return;
        }
        m_source = device;
        m_corked = false;
        fill();
    }

    void stop()
    {
        if (m_stream) {
            const ServerLock locker(*m_server);
            endStream(*m_server, m_stream);
            m_stream = nullptr;
        }
        m_source = nullptr;
        m_corked = false;
        m_server.reset();
    }

    void cork(bool corked)
    {
        const ServerLock locker(*m_server);
        if (pa_operation *operation = pa_stream_cork(m_stream, corked ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(operation);
        m_corked = corked;
    }

    // On the owner's thread: as much of the device as the server takes now.
    void fill()
    {
        m_fillQueued = false;
        if (!m_stream || !m_source)
            return;
        size_t wanted = 0;
        {
            const ServerLock locker(*m_server);
            wanted = pa_stream_writable_size(m_stream);
        }
        if (wanted == 0 || wanted == size_t(-1))
            return;
        wanted -= wanted % sizeof(qint16);
        QByteArray audio(qsizetype(wanted), Qt::Uninitialized);
        const qint64 read = m_source->read(audio.data(), qint64(wanted));
        if (read <= 0)
            return;
        const qsizetype length = qsizetype(read) - qsizetype(read) % qsizetype(sizeof(qint16));
        if (m_volume < 1.0f) {
            auto *samples = reinterpret_cast<qint16 *>(audio.data());
            for (qsizetype i = 0; i < length / qsizetype(sizeof(qint16)); ++i)
                samples[i] = qint16(std::lround(float(samples[i]) * m_volume));
        }
        const ServerLock locker(*m_server);
        pa_stream_write(m_stream, audio.constData(), size_t(length), nullptr, 0, PA_SEEK_RELATIVE);
    }

    // On the loop's thread, with the loop locked.
    static void stateChanged(pa_stream *, void *output)
    {
        pa_threaded_mainloop_signal(static_cast<Output *>(output)->m_server->loop(), 0);
    }
    static void writable(pa_stream *, size_t, void *output)
    {
        auto *self = static_cast<Output *>(output);
        if (!self->m_fillQueued.exchange(true))
            QMetaObject::invokeMethod(&self->m_owner, [self] { self->fill(); }, Qt::QueuedConnection);
    }

    QByteArray m_device;
    pa_sample_spec m_spec;
    // Lives on the thread that made the output, where the device is read; dies with the output.
    QObject m_owner;
    std::shared_ptr<ServerConnection> m_server;
    pa_stream *m_stream = nullptr;
    QIODevice *m_source = nullptr;
    size_t m_targetBytes = 0;
    bool m_corked = false;
    float m_volume = 1.0f;
    std::atomic<bool> m_fillQueued{false};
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
        return std::make_unique<audio_device_module_detail::Output>(device.id(), format);
    }
};

} // namespace pelko::audio_device_module_detail

extern "C" Q_DECL_EXPORT void *pelko_module()
{
    static pelko::audio_device_module_detail::Module module;
    return static_cast<pelko::AudioDeviceModule *>(&module);
}
