// The audio device module: the sound server's client (PulseAudio's, which PipeWire serves too), built as a module of
// its own (see core/module_loader.h). The module keeps one connection to the server, with a loop thread of its
// own; it is made when a listing, a watch or a stream needs it and ends with the last of them, after every stream
// has been disconnected and the server has confirmed it. So nothing of the client is left at work when the process
// exits. (QtMultimedia 6.4, which the module used before, keeps its connections until the process's exit handlers
// and takes them down there without their loop's lock, and lets go of a stream before the server has confirmed
// its end: a process that exited just after a recording or a playback could abort inside PulseAudio.)
#include "audio/audio_device_module.h"
#include "audio/playback/playback_output.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <pulse/pulseaudio.h>

namespace pelko::audio_device_module_detail {

class InputsWatch;

// A source or a sink as the server lists it.
struct Endpoint {
    QByteArray name;
    QString description;
    pa_sample_spec spec{};
};

class ServerConnection
{
public:
    // The connection the module's listings, watches and streams share; nothing when there is no sound server.
    static std::shared_ptr<ServerConnection> acquire();

    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;
    ~ServerConnection();

    pa_threaded_mainloop *loop() const { return m_loop; }
    pa_context *context() const { return m_context; }

    // The server's sources other than the monitors of its sinks, and its sinks, in the server's order.
    QList<Endpoint> sources();
    QList<Endpoint> sinks();
    // The names of the server's default source and sink; empty where it has none.
    std::pair<QByteArray, QByteArray> defaults();

    // A watch hears of every source added to or removed from the server while it is registered.
    void addWatch(InputsWatch *watch);
    void removeWatch(InputsWatch *watch);

private:
    ServerConnection() = default;
    bool open();
    bool isUsable();
    // With the loop locked: waits until `operation` has ended (its callback wakes the loop) and drops it.
    void finish(pa_operation *operation);
    static void stateChanged(pa_context *context, void *connection);
    static void eventArrived(pa_context *context, pa_subscription_event_type_t event, uint32_t index,
                             void *connection);

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    QMutex m_watchLock; // guards m_watches
    std::vector<InputsWatch *> m_watches;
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

// Runs a watch's callback on the thread of the object it watches for, as long as that object lives.
class InputsWatch final : public QObject
{
public:
    InputsWatch(std::shared_ptr<ServerConnection> server, QObject *context, std::function<void()> changed)
        : QObject(context), m_server(std::move(server)), m_changed(std::move(changed))
    {
        m_server->addWatch(this);
    }
    ~InputsWatch() override { m_server->removeWatch(this); }

    // On the loop's thread, with the connection's list of watches locked.
    void post()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_changed)
                    m_changed();
            },
            Qt::QueuedConnection);
    }

private:
    std::shared_ptr<ServerConnection> m_server;
    std::function<void()> m_changed;
};

// What a listing or a look at the server's defaults collects, on the loop's thread.
struct Listing {
    pa_threaded_mainloop *loop = nullptr;
    QList<Endpoint> endpoints;
    QByteArray defaultSource;
    QByteArray defaultSink;
};

void wake(pa_context *, int, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

void sourceListed(pa_context *, const pa_source_info *info, int last, void *listing)
{
    auto *collected = static_cast<Listing *>(listing);
    if (last != 0 || !info) {
        pa_threaded_mainloop_signal(collected->loop, 0);
        return;
    }
    if (info->monitor_of_sink == PA_INVALID_INDEX)
        collected->endpoints.append({info->name, QString::fromUtf8(info->description), info->sample_spec});
}

void sinkListed(pa_context *, const pa_sink_info *info, int last, void *listing)
{
    auto *collected = static_cast<Listing *>(listing);
    if (last != 0 || !info) {
        pa_threaded_mainloop_signal(collected->loop, 0);
        return;
    }
    collected->endpoints.append({info->name, QString::fromUtf8(info->description), info->sample_spec});
}

void serverDescribed(pa_context *, const pa_server_info *info, void *listing)
{
    auto *collected = static_cast<Listing *>(listing);
    if (info) {
        collected->defaultSource = info->default_source_name;
        collected->defaultSink = info->default_sink_name;
    }
    pa_threaded_mainloop_signal(collected->loop, 0);
}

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

void ServerConnection::eventArrived(pa_context *, pa_subscription_event_type_t event, uint32_t, void *connection)
{
    // A source changes whenever a stream starts or stops on it; only one that comes or goes is news.
    const int kind = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if ((event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE
        || kind == PA_SUBSCRIPTION_EVENT_CHANGE)
        return;
    auto *self = static_cast<ServerConnection *>(connection);
    const QMutexLocker locker(&self->m_watchLock);
    for (InputsWatch *watch : self->m_watches)
        watch->post();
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
    if (const QString name = QCoreApplication::applicationName(); !name.isEmpty())
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, name.toUtf8().constData());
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
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            return false;
        pa_threaded_mainloop_wait(m_loop);
    }
    pa_context_set_subscribe_callback(m_context, &ServerConnection::eventArrived, this);
    finish(pa_context_subscribe(m_context, PA_SUBSCRIPTION_MASK_SOURCE, &wake, m_loop));
    return true;
}

bool ServerConnection::isUsable()
{
    const ServerLock locker(*this);
    return pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

void ServerConnection::finish(pa_operation *operation)
{
    if (!operation)
        return;
    // A connection that fails cancels the operation and wakes the loop through its state.
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(m_loop);
    pa_operation_unref(operation);
}

QList<Endpoint> ServerConnection::sources()
{
    Listing listing{m_loop};
    const ServerLock locker(*this);
    finish(pa_context_get_source_info_list(m_context, &sourceListed, &listing));
    return listing.endpoints;
}

QList<Endpoint> ServerConnection::sinks()
{
    Listing listing{m_loop};
    const ServerLock locker(*this);
    finish(pa_context_get_sink_info_list(m_context, &sinkListed, &listing));
    return listing.endpoints;
}

std::pair<QByteArray, QByteArray> ServerConnection::defaults()
{
    Listing listing{m_loop};
    const ServerLock locker(*this);
    finish(pa_context_get_server_info(m_context, &serverDescribed, &listing));
    return {listing.defaultSource, listing.defaultSink};
}

void ServerConnection::addWatch(InputsWatch *watch)
{
    const QMutexLocker locker(&m_watchLock);
    m_watches.push_back(watch);
}

void ServerConnection::removeWatch(InputsWatch *watch)
{
    const QMutexLocker locker(&m_watchLock);
    std::erase(m_watches, watch);
}

ServerConnection::~ServerConnection()
{
    if (!m_loop)
        return;
    if (m_context) {
        const ServerLock locker(*this);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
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

    Capture(const QByteArray &device, const pa_sample_spec &spec) : m_device(device), m_spec(spec) {}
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

// One source and the format it records in: its own rate and channels, in float samples, which the server converts
// to; the meter and the spectrum read floats without a conversion.
class Input final : public AudioDeviceModule::Input
{
public:
    explicit Input(Endpoint source) : m_source(std::move(source))
    {
        m_spec = m_source.spec;
        m_spec.format = PA_SAMPLE_FLOAT32NE;
    }

    QByteArray id() const override { return m_source.name; }
    QString name() const override { return m_source.description; }
    CaptureInputFormat format() const override
    {
        if (!pa_sample_spec_valid(&m_spec))
            return {};
        return CaptureInputFormat{int(m_spec.rate), int(m_spec.channels), CaptureInputFormat::SampleFormat::float32};
    }
    std::unique_ptr<AudioDeviceModule::Capture> makeCapture() override
    {
        return std::make_unique<Capture>(m_source.name, m_spec);
    }

private:
    Endpoint m_source;
    pa_sample_spec m_spec{};
};

// The timeline's audio played on one sink of the sound server, read from the device on the thread that made the
// output whenever the server asks for more. Its position is what the server has taken minus what it holds unheard.
class Output final : public PlaybackOutput
{
public:
    // What the server holds ahead of the speaker.
    static constexpr pa_usec_t kTargetLength = 150'000;

    Output(const QByteArray &device, const pa_sample_spec &spec) : m_device(device), m_spec(spec) {}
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

// The one among `endpoints` named `name`; the server's default, else its first, where that names none.
std::optional<Endpoint> chosenOf(const QList<Endpoint> &endpoints, const QByteArray &name, const QByteArray &fallback)
{
    for (const QByteArray &wanted : {name, fallback}) {
        const auto found = std::find_if(endpoints.begin(), endpoints.end(),
                                        [&wanted](const Endpoint &endpoint) { return endpoint.name == wanted; });
        if (!wanted.isEmpty() && found != endpoints.end())
            return *found;
    }
    if (endpoints.isEmpty())
        return std::nullopt;
    return endpoints.first();
}

class Module final : public AudioDeviceModule
{
public:
    QList<Device> audioInputs() override
    {
        QList<Device> devices;
        if (const std::shared_ptr<ServerConnection> server = ServerConnection::acquire()) {
            for (const Endpoint &source : server->sources())
                devices.append({source.name, source.description});
        }
        return devices;
    }

    // The input `id`, else the system default microphone: the server's default source, else its first.
    std::unique_ptr<AudioDeviceModule::Input> chooseInput(const QByteArray &id) override
    {
        const std::shared_ptr<ServerConnection> server = ServerConnection::acquire();
        if (!server)
            return nullptr;
        std::optional<Endpoint> chosen = chosenOf(server->sources(), id, server->defaults().first);
        if (!chosen)
            return nullptr;
        return std::make_unique<audio_device_module_detail::Input>(std::move(*chosen));
    }

    void watchInputs(QObject *context, std::function<void()> changed) override
    {
        if (std::shared_ptr<ServerConnection> server = ServerConnection::acquire())
            new InputsWatch(std::move(server), context, std::move(changed));
    }

    // The server's default sink, else its first.
    std::unique_ptr<PlaybackOutput> defaultOutput(int sampleRate) override
    {
        const std::shared_ptr<ServerConnection> server = ServerConnection::acquire();
        if (!server)
            return nullptr;
        const std::optional<Endpoint> sink = chosenOf(server->sinks(), {}, server->defaults().second);
        pa_sample_spec spec{PA_SAMPLE_S16NE, uint32_t(std::max(sampleRate, 0)), 1};
        if (!sink || !pa_sample_spec_valid(&spec))
            return nullptr;
        return std::make_unique<audio_device_module_detail::Output>(sink->name, spec);
    }
};

} // namespace pelko::audio_device_module_detail

extern "C" Q_DECL_EXPORT void *pelko_module()
{
    static pelko::audio_device_module_detail::Module module;
    return static_cast<pelko::AudioDeviceModule *>(&module);
}
