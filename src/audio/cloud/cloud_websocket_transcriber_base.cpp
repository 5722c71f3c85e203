/*
 * Streams audio over a websocket to a transcription service and turns its replies into final and
 * volatile text. connect() opens the socket and runs the provider's configuration under a time
 * limit, while audio and replies are held until the phase is streaming. From then on append()
 * gathers audio into chunks, the Outbox sends them in order and reports when each is written, and
 * handleReply() passes JSON objects to the provider's handler. m_lock guards the shared state and
 * is released before callbacks or waiting coroutines run. finish() sends what is left, waits a
 * limited time for the last replies and closes the socket.
 */
#include "audio/cloud/cloud_websocket_transcriber_base.h"

#include "audio/cloud/arrival.h"
#include "audio/cloud/once_flag.h"
#include "audio/cloud/realtime_text.h"
#include "audio/cloud/wait_at_most.h"
#include "core/bilingual_text.h"
#include "core/grapheme_text.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QWebSocket>
#include <functional>

using namespace Qt::StringLiterals;

namespace pelko {

namespace cloud_websocket_detail {

// Bytes a client frame of `payload` bytes puts on the wire: the header with its length field and mask, per frame
// of at most `frameSize` bytes.
qint64 wireBytes(qint64 payload, quint64 frameSize)
{
    // With frames of at most 512 bytes, a payload of 1000 becomes 512 + 488. Each part adds 2 + 4
    // + 2 bytes of header, so the total is 520 + 496 = 1016. An empty payload still costs one
    // frame of 6 bytes.
    const qint64 size = qint64(std::max<quint64>(frameSize, 1));
    const qint64 frames = std::max<qint64>(1, (payload + size - 1) / size);
    qint64 total = 0;
    for (qint64 i = 0; i < frames; ++i) {
        const qint64 part = std::min(size, payload - i * size);
        total += 2 + 4 + (part <= 125 ? 0 : part <= 0xFFFF ? 2 : 8) + std::max<qint64>(part, 0);
    }
    return total;
}

// Two bytes make one sample of the single channel, so 3200 bytes are 1600 samples, or 0.1 seconds
// at 16 kHz.
double audioSeconds(qsizetype bytes)
{
    return double(bytes / 2) / double(AudioBuffer::kCaptureSampleRate);
}

} // namespace cloud_websocket_detail

// The websocket and the frames on their way out. Lives on the socket thread; post() may be called from any thread
// and keeps the order of the frames. A frame counts as sent once the socket has written all its bytes.
class CloudWebSocketTranscriberBase::Outbox
{
public:
    using Completion = std::function<void(bool written, const QString &error)>;

    explicit Outbox(std::weak_ptr<CloudWebSocketTranscriberBase> owner)
        : m_owner(std::move(owner))
        , m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest))
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        m_socket->setSslConfiguration(tls);
    }
    // Disconnecting first keeps late signals from reaching handlers while the socket waits for its
    // deletion.
    ~Outbox()
    {
        // The engine may be released on any thread; the socket is closed and deleted on its own.
        m_socket->disconnect();
        m_socket->deleteLater();
    }

    // Holds the socket's outcome of the upgrade: nothing when it connected, else the error text.
    std::shared_ptr<Arrival<std::optional<QString>>> handshake =
        std::make_shared<Arrival<std::optional<QString>>>();

    // The handlers are connected before the socket opens so that no outcome is missed. They hold
    // the outbox weakly, because the socket can outlive it until deleteLater() takes effect;
    // lock() also keeps the outbox alive while a handler runs.
    void open(const QNetworkRequest &request, const std::shared_ptr<Outbox> &self)
    {
        std::weak_ptr<Outbox> weak = self;
        QObject::connect(m_socket, &QWebSocket::connected, m_socket, [weak] {
            if (auto outbox = weak.lock()) {
                // Bytes written before this point belong to the upgrade request. Counting them
                // would make the first frames look written too soon.
                outbox->m_counting = true;
                outbox->handshake->set(std::nullopt);
            }
        });
        QObject::connect(m_socket, &QWebSocket::bytesWritten, m_socket, [weak](qint64 bytes) {
            if (auto outbox = weak.lock())
                outbox->written(bytes);
        });
        QObject::connect(m_socket, &QWebSocket::textMessageReceived, m_socket, [weak](const QString &text) {
            if (auto outbox = weak.lock())
                outbox->received(text.toUtf8());
        });
        QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, m_socket, [weak](const QByteArray &bytes) {
            if (auto outbox = weak.lock())
                outbox->received(bytes);
        });
        QObject::connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), m_socket, [weak] {
            if (auto outbox = weak.lock())
                outbox->ended();
        });
        QObject::connect(m_socket, &QWebSocket::disconnected, m_socket, [weak] {
            if (auto outbox = weak.lock())
                outbox->ended();
        });
        m_socket->open(request);
    }

    // The completion runs later on the socket's thread, never inside post(), so callers may hold
    // m_lock here even if the completion takes it. If the outbox is gone by then, the frame is
    // dropped and its completion is not called.
    void post(QByteArray payload, bool binary, Completion done)
    {
        QMetaObject::invokeMethod(
            m_socket,
            [weak = m_self, payload = std::move(payload), binary, done = std::move(done)]() mutable {
                if (auto outbox = weak.lock())
                    outbox->write(payload, binary, std::move(done));
            },
            Qt::QueuedConnection);
    }
    void setSelf(const std::shared_ptr<Outbox> &self) { m_self = self; }

    // m_closing is set first so that isOpen() turns false and frames already posted but not yet
    // written fail in write(). Frames still in flight fail at once instead of waiting for bytes
    // that may not come.
    void close(QWebSocketProtocol::CloseCode code)
    {
        m_closing = true;
        m_socket->close(code);
        failInFlight(m_socket->errorString());
    }
    void abort()
    {
        m_closing = true;
        m_socket->abort();
        failInFlight(m_socket->errorString());
    }
    bool isOpen() const { return m_socket->state() == QAbstractSocket::ConnectedState && !m_closing; }

private:
    struct InFlight {
        // Position of the frame's last byte in the running total of queued wire bytes, comparable
        // with m_written.
        qint64 end;
        Completion done;
    };

    void write(const QByteArray &payload, bool binary, Completion done)
    {
        if (!isOpen()) {
            done(false, m_socket->errorString());
            return;
        }
        // The size is that of the UTF-8 bytes, which is also what a text frame carries. The entry
        // joins the queue before the send, so bytes reported during the send already find it.
        m_queued += cloud_websocket_detail::wireBytes(payload.size(), m_socket->outgoingFrameSize());
        m_inFlight.push_back({m_queued, std::move(done)});
        if (binary)
            m_socket->sendBinaryMessage(payload);
        else
            m_socket->sendTextMessage(QString::fromUtf8(payload));
    }

    // The socket also writes its own pong and close frames; those make our frames count as written a little
    // early, which only ever delays a stall report.
    void written(qint64 bytes)
    {
        if (!m_counting)
            return;
        m_written += bytes;
        // One report can complete several frames or none. With frames ending at 308 and 414, a
        // total of 320 completes only the first. An entry leaves the queue before its completion
        // runs, because a completion can resume a coroutine that comes back into this outbox.
        while (!m_inFlight.empty() && m_inFlight.front().end <= m_written) {
            Completion done = std::move(m_inFlight.front().done);
            m_inFlight.pop_front();
            done(true, {});
        }
    }

    void failInFlight(const QString &error)
    {
        while (!m_inFlight.empty()) {
            Completion done = std::move(m_inFlight.front().done);
            m_inFlight.pop_front();
            done(false, error);
        }
    }

    void received(const QByteArray &payload)
    {
        if (auto owner = m_owner.lock())
            owner->handleReply(payload);
    }

    // An error and a disconnect can both arrive for the same failure; only the first counts. The
    // close reason is preferred, with the socket's error text used when there is none.
    void ended()
    {
        if (m_ended)
            return;
        m_ended = true;
        const QString error = m_socket->closeReason().isEmpty() ? m_socket->errorString() : m_socket->closeReason();
        // Has an effect only while the upgrade is still open, since an arrival drops later values.
        // It may resume the connect hook right here, before the frames in flight are failed.
        handshake->set(error);
        failInFlight(error);
        if (auto owner = m_owner.lock())
            owner->receiveEnded(error);
    }

    // Weak because the engine owns the outbox; a strong reference would keep both alive forever.
    std::weak_ptr<CloudWebSocketTranscriberBase> m_owner;
    std::weak_ptr<Outbox> m_self;
    // Not owned through a smart pointer: the destructor hands it to deleteLater() so that it dies
    // on its own thread.
    QWebSocket *m_socket;
    bool m_counting = false;
    bool m_closing = false;
    bool m_ended = false;
    // Both totals grow over the whole connection and are never reset; the difference between them
    // is what the socket still has to write.
    qint64 m_queued = 0;
    qint64 m_written = 0;
    std::deque<InFlight> m_inFlight;
};

CloudWebSocketTranscriberBase::CloudWebSocketTranscriberBase(QString apiKey, SpeechLanguage language)
    : m_apiKey(std::move(apiKey))
    , m_language(language)
{
}

CloudWebSocketTranscriberBase::~CloudWebSocketTranscriberBase() = default;

// The host has to be a literal loopback IP. A host name is not resolved here, so it does not parse
// as an address and the call changes nothing.
void CloudWebSocketTranscriberBase::redirectForTesting(const QUrl &localServer)
{
    if (QHostAddress(localServer.host()).isLoopback())
        m_testServer = localServer;
}

bool CloudWebSocketTranscriberBase::stalledFlag() const
{
    const QMutexLocker locker(&m_lock);
    return m_stalled;
}

QString CloudWebSocketTranscriberBase::grantId() const
{
    const QMutexLocker locker(&m_lock);
    return m_grantId;
}

void CloudWebSocketTranscriberBase::setGrantId(const QString &grantId)
{
    const QMutexLocker locker(&m_lock);
    m_grantId = grantId;
}

// Audio counts from the moment it is queued, not when it is written. Audio still held in
// m_pendingAudio is not included.
double CloudWebSocketTranscriberBase::sentSeconds() const
{
    const QMutexLocker locker(&m_lock);
    return m_sentSeconds;
}

double CloudWebSocketTranscriberBase::lastFinalEnd() const
{
    const QMutexLocker locker(&m_lock);
    return m_lastFinalEnd;
}

// The speaker stays until the sentence is taken, which clears it, so it has to be set again for
// the next sentence.
void CloudWebSocketTranscriberBase::setSentenceSpeaker(std::optional<QString> speaker)
{
    const QMutexLocker locker(&m_lock);
    m_sentenceSpeaker = std::move(speaker);
}

std::optional<QString> CloudWebSocketTranscriberBase::sentenceSpeaker() const
{
    const QMutexLocker locker(&m_lock);
    return m_sentenceSpeaker;
}

bool CloudWebSocketTranscriberBase::sentenceIsBlank() const
{
    const QMutexLocker locker(&m_lock);
    return trimmingCharacters(m_sentence, u" \t").isEmpty();
}

QCoro::Task<std::expected<void, LiveEngineError>> CloudWebSocketTranscriberBase::start()
{
    const auto connected = co_await connect();
    if (!connected)
        co_return std::unexpected(connected.error().toLiveEngineError());
    co_return std::expected<void, LiveEngineError>();
}

// The hook of the connect race: the upgrade, then the provider's configuration. Its parameters live in its own
// frame, which outlives the time limit when the hook is slower.
QCoro::Task<> CloudWebSocketTranscriberBase::runConnectHook(std::shared_ptr<CloudWebSocketTranscriberBase> self,
                                                            std::shared_ptr<Outbox> outbox,
                                                            std::shared_ptr<OnceFlag> decided,
                                                            std::shared_ptr<std::optional<ConnectFailure>> outcome,
                                                            std::shared_ptr<std::optional<int>> upgradeStatus)
{
    const auto handshake = outbox->handshake;
    std::optional<ConnectFailure> failure;
    if (const std::optional<QString> refused = co_await *handshake) {
        *upgradeStatus = upgradeStatusFromErrorText(*refused);
        // With a status, connect() later turns the text and the status into the error. Without
        // one, the failure already carries the finished error for a service that could not be
        // reached.
        if (*upgradeStatus)
            failure = ConnectFailure(*refused);
        else
            failure = ConnectFailure(unreachableError(*refused, self->providerName()));
    } else {
        // The phase is still connecting, so replies that arrive during the configuration wait in
        // m_earlyReplies until connect() switches to streaming.
        failure = co_await self->afterConnect();
    }
    // If the time limit won, connect() has already taken the flag and the result is dropped here,
    // so a late configuration cannot revive a connection given up on.
    if (decided->take())
        *outcome = std::move(failure);
}

QCoro::Task<std::expected<void, CloudRealtimeError>> CloudWebSocketTranscriberBase::connect()
{
    // Keeps the engine alive across the waits below, even if the caller lets go of it.
    const auto self = shared_from_this();
    QNetworkRequest request = makeRequest();
    if (m_testServer) {
        QUrl url = request.url();
        // Only scheme, host and port change; the path, query and headers stay those of the
        // provider's request. The plain scheme means that the local server needs no certificate.
        url.setScheme(u"ws"_s);
        url.setHost(m_testServer->host());
        url.setPort(m_testServer->port());
        request.setUrl(url);
    }
    auto outbox = std::make_shared<Outbox>(weak_from_this());
    outbox->setSelf(outbox);
    {
        const QMutexLocker locker(&m_lock);
        // An engine connects once. A second call fails here and leaves the first connection's
        // outbox in place.
        if (m_phase != Phase::created)
            co_return std::unexpected(CloudRealtimeError::server(providerName(), realtimeGenericErrorText()));
        m_phase = Phase::connecting;
        m_outbox = outbox;
    }
    outbox->open(request, outbox);

    // The hook and the time limit race; the flag decides which of them the connection's fate belongs to.
    auto decided = std::make_shared<OnceFlag>();
    auto outcome = std::make_shared<std::optional<ConnectFailure>>();
    auto upgradeStatus = std::make_shared<std::optional<int>>();
    // Calls that take a lambda are made apart from the co_await: GCC 12 destroys the captures of a lambda that is
    // a temporary of a co_await expression twice.
    QCoro::Task<> race = waitAtMost(kConnectLimit, [self, outbox, decided, outcome, upgradeStatus] {
        return runConnectHook(self, outbox, decided, outcome, upgradeStatus);
    });
    co_await std::move(race);

    // Taking the flag succeeds only if the hook has not taken it, which means that the limit ran
    // out first. An outcome without a failure means that the configuration succeeded.
    const bool timedOut = decided->take();
    if (timedOut || outcome->has_value()) {
        {
            // A dead engine reports nothing more: the caller already has the reason.
            const QMutexLocker locker(&m_lock);
            m_phase = Phase::dead;
            m_failed = true;
            m_endSent = true;
            m_pendingAudio.clear();
            m_earlyReplies.clear();
        }
        // Runs after the state is marked dead and failed, so completions and the end signal set
        // off by the abort report nothing.
        outbox->abort();
        if (timedOut)
            co_return std::unexpected(CloudRealtimeError::timeout(providerName()));
        co_return std::unexpected(connectError(**outcome, *upgradeStatus, providerName()));
    }

    std::vector<QByteArray> early;
    bool endedEarly = false;
    {
        // Audio captured while the service was being configured leaves only now, after its configuration.
        const QMutexLocker locker(&m_lock);
        m_phase = Phase::streaming;
        if (!m_pendingAudio.isEmpty())
            takeAndQueueLocked(std::exchange(m_pendingAudio, {}));
        early = std::exchange(m_earlyReplies, {});
        endedEarly = m_receiveEnded;
    }
    // Handled only after the phase is streaming, since handleReply() would otherwise store them
    // again. The lock is free here because handleReply() takes it.
    for (const QByteArray &reply : early)
        handleReply(reply);
    if (endedEarly) {
        // The connection dropped while it was being configured and the hook did not notice.
        {
            const QMutexLocker locker(&m_lock);
            // receiveEnded() ignores a second call, so the mark is cleared to let the drop be
            // reported now.
            m_receiveEnded = false;
        }
        receiveEnded(realtimeGenericErrorText());
    }
    startLoops();
    co_return std::expected<void, CloudRealtimeError>();
}

// Takes the whole of the pending audio once it reaches the chunk size, so a chunk can be longer
// than kChunkBytes. Audio that arrives after finish() has marked the end is dropped.
void CloudWebSocketTranscriberBase::append(const AudioBuffer &buffer)
{
    if (buffer.isEmpty())
        return;
    const QMutexLocker locker(&m_lock);
    if (m_endSent || m_finished || m_phase == Phase::dead)
        return;
    buffer.appendFirstChannel(m_pendingAudio);
    // Until the service is configured the audio is only held.
    if (m_phase == Phase::streaming && m_pendingAudio.size() >= kChunkBytes)
        takeAndQueueLocked(std::exchange(m_pendingAudio, {}));
}

// The caller holds m_lock and the outbox exists. Each chunk adds one entry to m_unacked, and its
// completion removes one.
void CloudWebSocketTranscriberBase::takeAndQueueLocked(QByteArray &&bytes)
{
    const double seconds = cloud_websocket_detail::audioSeconds(bytes.size());
    m_sentSeconds += seconds;
    const Milliseconds now = Clock::shared().monotonicNow();
    m_unacked.push_back({now, seconds});
    m_lastAudioAt = now;
    // Queued under the lock so that chunks taken on different threads leave in the order they were taken.
    const std::weak_ptr<CloudWebSocketTranscriberBase> weak = weak_from_this();
    m_outbox->post(std::move(bytes), true, [weak](bool written, const QString &error) {
        const auto self = weak.lock();
        if (!self)
            return;
        {
            // Completions come in the order of the chunks, so the front entry is the one just
            // settled. The lock ends with this block because reportFailure() takes it again.
            const QMutexLocker locker(&self->m_lock);
            if (!self->m_unacked.empty())
                self->m_unacked.pop_front();
        }
        if (!written)
            self->reportFailure(appLocalized(CatalogueKey(u"发送音频失败：%@"_s, {publicErrorText(error)})));
    });
}

// Sends a remainder shorter than a chunk. Before streaming it does nothing and the audio stays
// held, to leave when connect() succeeds.
void CloudWebSocketTranscriberBase::drainPending()
{
    const QMutexLocker locker(&m_lock);
    if (m_phase == Phase::streaming && !m_pendingAudio.isEmpty())
        takeAndQueueLocked(std::exchange(m_pendingAudio, {}));
}

QCoro::Task<bool> CloudWebSocketTranscriberBase::sendText(const QString &text)
{
    // This reference lives in the coroutine's frame and keeps the outbox alive during the wait.
    // Without it the frame could be dropped unanswered and the wait would not end.
    std::shared_ptr<Outbox> outbox;
    {
        const QMutexLocker locker(&m_lock);
        outbox = m_outbox;
    }
    if (!outbox)
        co_return false;
    auto sent = std::make_shared<Arrival<bool>>();
    outbox->post(text.toUtf8(), false, [sent](bool written, const QString &) { sent->set(written); });
    co_return co_await *sent;
}

// An empty result means success, the same form that the connect hook passes on.
QCoro::Task<std::optional<ConnectFailure>> CloudWebSocketTranscriberBase::sendFirstMessage(QString text)
{
    const bool sent = co_await sendText(text);
    if (!sent)
        co_return ConnectFailure(realtimeGenericErrorText());
    co_return std::nullopt;
}

void CloudWebSocketTranscriberBase::reportUpstreamError(const QString &upstreamText)
{
    reportFailure(providerMessage(providerName(), logUpstreamError(upstreamText)));
}

void CloudWebSocketTranscriberBase::handleReply(const QByteArray &payload)
{
    {
        const QMutexLocker locker(&m_lock);
        if (m_finished || m_phase == Phase::dead)
            return;
        if (m_phase != Phase::streaming) {
            m_earlyReplies.push_back(payload);
            return;
        }
    }
    // Payloads that are not valid JSON, or whose top level is not an object, are ignored without a
    // report. The lock is already released, so the handler can call the methods that take it.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error == QJsonParseError::NoError && document.isObject())
        handleMessage(document.object());
}

void CloudWebSocketTranscriberBase::receiveEnded(const QString &errorText)
{
    bool quiet = false;
    {
        const QMutexLocker locker(&m_lock);
        if (m_receiveEnded || m_phase == Phase::dead)
            return;
        m_receiveEnded = true;
        if (m_phase != Phase::streaming)
            return; // reported once connect has succeeded
        // An end that follows finish() is expected, and one after a failure has already been
        // explained, so neither is reported.
        quiet = m_endSent || m_finished || m_failed;
    }
    if (!quiet) {
        reportFailure(appLocalized(
            CatalogueKey(u"%@ 连接中断：%@"_s, {displayProviderName(providerName()), publicErrorText(errorText)})));
    }
    // Wakes finish() even when the end was quiet, so it need not sit out its full limit for
    // replies.
    resumeDoneWaiter();
}

// Only the first failure reaches the callback, and none after finish(). The flag is set under the
// lock, so two threads failing at once still give one report.
void CloudWebSocketTranscriberBase::reportFailure(const QString &message)
{
    {
        const QMutexLocker locker(&m_lock);
        if (m_failed || m_finished)
            return;
        m_failed = true;
    }
    if (onFailure)
        onFailure(LiveEngineError{LiveEngineError::Kind::other, message});
}

bool CloudWebSocketTranscriberBase::checkStall()
{
    {
        const QMutexLocker locker(&m_lock);
        if (m_endSent || m_finished || m_failed || m_unacked.empty())
            return false;
        // Chunks settle in order, so the oldest one has waited longest. Its limit grows with its
        // length, because audio held during the connect leaves as one large chunk that needs more
        // time to send.
        const Unacked &oldest = m_unacked.front();
        const double age = double((Clock::shared().monotonicNow() - oldest.at).count()) / 1000.0;
        if (age <= kStallBaseSeconds + kStallPerAudioSecond * oldest.seconds)
            return false;
        // finish() reads this and skips both the remaining audio and the close exchange.
        m_stalled = true;
    }
    const QString name = displayProviderName(providerName());
    reportFailure(bilingualText(name + u"：网络太慢，声音发不出去"_s,
                                LocalizedText(u"%@: connection too slow, audio isn’t getting through"_s, {name})));
    return true;
}

void CloudWebSocketTranscriberBase::startLoops()
{
    // The engine owns these timers, so their callbacks hold it weakly; a strong reference would
    // keep it from being released.
    const std::weak_ptr<CloudWebSocketTranscriberBase> weak = weak_from_this();
    m_stallWatch = Clock::shared().repeat(kStallCheckInterval, nullptr, [weak] {
        const auto self = weak.lock();
        if (self && self->checkStall())
            self->m_stallWatch->stop();
    });
    const std::optional<QString> message = keepaliveMessage();
    if (!message)
        return;
    m_keepalive = Clock::shared().repeat(Milliseconds(qint64(keepaliveInterval()) * 1000), nullptr, [weak, message] {
        const auto self = weak.lock();
        if (!self)
            return;
        {
            const QMutexLocker locker(&self->m_lock);
            // Nothing may follow the close message, and on a slow connection one unsent keepalive
            // is enough.
            if (self->m_endSent || self->m_keepaliveInFlight)
                return;
            const Milliseconds now = Clock::shared().monotonicNow();
            // Recent audio already keeps the connection busy. An engine that has not queued any
            // audio has no time here and counts as silent.
            if (self->m_lastAudioAt
                && double((now - *self->m_lastAudioAt).count()) / 1000.0 < kKeepaliveAfterSilence)
                return;
            self->m_keepaliveInFlight = true;
            // A failed keepalive is left to the receive side to notice.
            self->m_outbox->post(message->toUtf8(), false, [weak](bool, const QString &) {
                if (const auto engine = weak.lock()) {
                    const QMutexLocker locker(&engine->m_lock);
                    engine->m_keepaliveInFlight = false;
                }
            });
        }
    });
}

void CloudWebSocketTranscriberBase::stopLoops()
{
    m_stallWatch.reset();
    m_keepalive.reset();
}

QCoro::Task<> CloudWebSocketTranscriberBase::flush()
{
    const auto self = shared_from_this();
    drainPending();
    // The pending audio is queued first, so the finalize message covers it. The pause that follows
    // gives the last final pieces time to arrive before the sentence is closed.
    if (const std::optional<QString> message = finalizeMessage())
        co_await sendText(*message);
    co_await Clock::shared().sleep(kFlushWait);
    flushSentence();
}

QCoro::Task<> CloudWebSocketTranscriberBase::finish()
{
    const auto self = shared_from_this();
    bool stalled = false;
    bool connected = false;
    {
        const QMutexLocker locker(&m_lock);
        stalled = m_stalled;
        connected = m_phase == Phase::streaming;
    }
    // A stalled connection gets no more audio, and no close exchange either.
    if (!stalled)
        drainPending();
    {
        const QMutexLocker locker(&m_lock);
        // Set after the drain and before the close message: from here append() takes nothing, so
        // no audio can be queued behind that message. It also makes the coming disconnect quiet.
        m_endSent = true;
    }
    stopLoops();
    if (!stalled && connected) {
        // Both waits are limited, so a silent service cannot hold up the end of a recording. The
        // send is a separate coroutine that owns its engine reference and text, as it may outlast
        // its limit.
        const QString close = closeMessage();
        QCoro::Task<> closing = waitAtMost(kCloseSendLimit, [self, close] { return sendIgnoringResult(self, close); });
        co_await std::move(closing);
        QCoro::Task<> replies = waitAtMost(kRepliesEndLimit, [self] { return self->waitUntilDone(); });
        co_await std::move(replies);
    }
    // Comes before m_finished is set, while replies that arrived during the wait have already
    // added their pieces.
    flushSentence();
    std::shared_ptr<Outbox> outbox;
    {
        const QMutexLocker locker(&m_lock);
        m_finished = true;
        outbox = m_outbox;
    }
    // If the limit for replies ran out, that waiter is still suspended; waking it lets its
    // coroutine end.
    resumeDoneWaiter();
    // Comes after m_finished is set, so frames failed by the close do not turn into a failure
    // report.
    if (outbox)
        outbox->close(QWebSocketProtocol::CloseCodeNormal);
}

QCoro::Task<> CloudWebSocketTranscriberBase::sendIgnoringResult(std::shared_ptr<CloudWebSocketTranscriberBase> self,
                                                                QString text)
{
    co_await self->sendText(text);
}

QCoro::Task<> CloudWebSocketTranscriberBase::waitUntilDone()
{
    struct DoneAwaiter {
        CloudWebSocketTranscriberBase &engine;
        bool await_ready() const { return false; }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            // The check and the storing of the handle share one lock, so an end signalled between
            // them cannot be missed. Returning false resumes the coroutine at once.
            const QMutexLocker locker(&engine.m_lock);
            if (engine.m_receiveEnded || engine.m_finished)
                return false;
            engine.m_doneWaiter = handle;
            return true;
        }
        void await_resume() const {}
    };
    co_await DoneAwaiter{*this};
}

void CloudWebSocketTranscriberBase::resumeDoneWaiter()
{
    std::coroutine_handle<> waiter;
    {
        const QMutexLocker locker(&m_lock);
        // Exchanging the handle under the lock means that it is resumed at most once. The resume
        // itself happens outside, since the coroutine goes on to take the lock.
        waiter = std::exchange(m_doneWaiter, {});
    }
    if (waiter)
        waiter.resume();
}

void CloudWebSocketTranscriberBase::appendFinalPiece(const QString &text, std::optional<double> start,
                                                     std::optional<double> end, std::optional<double> confidence)
{
    bool tooLong = false;
    {
        const QMutexLocker locker(&m_lock);
        if (trimmingCharacters(m_sentence, u" \t").isEmpty()) {
            m_sentence.clear();
            // Without a start time the sentence is assumed to begin up to two seconds before the
            // end of the queued audio, but not before the last final. With 10 s sent, a last final
            // ending at 3 s gives 8 s, and one ending at 9.5 s gives 9.5 s.
            m_sentenceStart = start ? *start : std::max(m_lastFinalEnd, m_sentSeconds - 2.0);
        }
        m_sentence = joinText(m_sentence, text);
        if (end)
            m_sentenceEnd = *end;
        if (confidence) {
            // Each piece counts equally in the average, whatever its length. Pieces without a
            // confidence are left out of it.
            m_sentenceConfSum += *confidence;
            ++m_sentenceConfCount;
        }
        tooLong = graphemeCount(m_sentence) > kLongestSentence;
    }
    if (tooLong)
        flushSentence();
}

// The caller holds m_lock. All sentence state is reset even when nothing is returned, so a dropped
// sentence leaves no times, speaker or confidence to the next one.
std::optional<CloudWebSocketTranscriberBase::Sentence> CloudWebSocketTranscriberBase::takeSentenceLocked()
{
    const QString text = removingCJKSpacing(m_sentence.trimmed());
    const double start = m_sentenceStart.value_or(m_lastFinalEnd);
    double end = m_sentenceEnd.value_or(m_sentSeconds);
    // Times from a provider and estimated ones can cross. A start of 5.0 with an end of 4.2
    // becomes a sentence of zero length at 5.0.
    if (!(start < end))
        end = start;
    const bool lowConfidence =
        m_sentenceConfCount >= 1 && m_sentenceConfSum / double(m_sentenceConfCount) < kLowConfidence;
    std::optional<QString> speaker = std::exchange(m_sentenceSpeaker, std::nullopt);
    m_sentence.clear();
    m_sentenceStart.reset();
    m_sentenceEnd.reset();
    m_sentenceConfSum = 0.0;
    m_sentenceConfCount = 0;
    // Low confidence alone drops nothing; the text must also be only filler. A dropped sentence
    // does not move m_lastFinalEnd.
    if (text.isEmpty() || (lowConfidence && isFillerOnly(text)))
        return std::nullopt;
    m_lastFinalEnd = end;
    return Sentence{text, start, end, std::move(speaker)};
}

void CloudWebSocketTranscriberBase::flushSentence()
{
    std::optional<Sentence> sentence;
    {
        const QMutexLocker locker(&m_lock);
        sentence = takeSentenceLocked();
    }
    if (sentence && onFinal)
        onFinal(sentence->text, sentence->start, sentence->end, sentence->speaker);
    // The volatile text is cleared even when there was no sentence, so no tentative words stay on
    // screen. It follows the final, so the text does not vanish before its replacement arrives.
    if (onVolatile)
        onVolatile(QString());
}

void CloudWebSocketTranscriberBase::publishVolatile(const QString &text, std::optional<double> confidence)
{
    QString shown;
    {
        const QMutexLocker locker(&m_lock);
        // The tentative confidence is averaged with those of the pieces already final: 0.9 and 0.5
        // give 0.7. With no confidence at all the text counts as good.
        const qint64 count = m_sentenceConfCount + (confidence ? 1 : 0);
        const bool good =
            count == 0 || (confidence.value_or(0.0) + m_sentenceConfSum) / double(count) >= kLowConfidence;
        // Shows the final pieces so far followed by the tentative text; m_sentence itself is
        // unchanged, so the next call replaces the tentative part.
        shown = joinText(m_sentence, text);
        if (!good && isFillerOnly(removingCJKSpacing(shown.trimmed())))
            shown.clear();
    }
    if (onVolatile)
        onVolatile(removingCJKSpacing(shown.trimmed()));
}

} // namespace pelko
