/*
 * Streams captured audio to Mistral's realtime service as base64 inside JSON messages and turns
 * its events into volatile and final text. start() opens the socket, waits for the server's first
 * message, sends the session settings and only then lets replies through; m_phase decides what
 * happens to a reply or a lost connection at each stage. Deltas gather in a pending text, which
 * either a segment replaces or commitPending() delivers. m_lock guards the audio, text and
 * end-of-stream state, while m_phase is used without it and so must stay on the socket thread.
 * finish() drains the audio, waits a limited time for the end and then closes.
 */
#include "audio/cloud/mistral_realtime_transcriber.h"

#include "audio/cloud/arrival.h"
#include "audio/cloud/mistral_realtime_error.h"
#include "audio/cloud/once_flag.h"
#include "audio/cloud/realtime_endpoints.h"
#include "audio/cloud/realtime_errors.h"
#include "audio/cloud/realtime_text.h"
#include "audio/cloud/wait_at_most.h"
#include "core/bilingual_text.h"
#include "core/grapheme_text.h"
#include "core/stored_json.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrlQuery>
#include <QWebSocket>
#include <functional>
#include <variant>

using namespace Qt::StringLiterals;

namespace pelko {

namespace mistral_realtime_detail {

// The first thing the server says: a reply, or the reason the connection ended before one.
using FirstOutcome = std::variant<QByteArray, QString>;

// Taking the shared pointer by value keeps the arrival alive in this coroutine's frame for as long
// as the wait lasts, even after start() has given up on it.
QCoro::Task<> arrivalOf(std::shared_ptr<Arrival<FirstOutcome>> arrival)
{
    co_await *arrival;
}

// Text and binary frames alike; only a JSON object is a message.
std::optional<QJsonObject> messageObject(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<double> number(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

} // namespace mistral_realtime_detail

// The variant's type alone tells the two outcomes apart: QByteArray is a reply, QString is the
// error text of a connection that ended first.
struct MistralRealtimeTranscriber::FirstReply : Arrival<mistral_realtime_detail::FirstOutcome> {
};

// The websocket, on the socket thread. post() may be called from any thread and keeps the order of the frames.
class MistralRealtimeTranscriber::Channel
{
public:
    using Completion = std::function<void(bool sent, const QString &error)>;

    // The engine owns the channel through m_channel, so the way back is a weak pointer; a shared
    // one would form a cycle and neither would be freed.
    explicit Channel(std::weak_ptr<MistralRealtimeTranscriber> owner)
        : m_owner(std::move(owner))
        , m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest))
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        m_socket->setSslConfiguration(tls);
    }
    ~Channel()
    {
        // The signal handlers capture this channel, so they are cut off before it goes. Deletion
        // is deferred because the last reference may be dropped inside one of the socket's own
        // signals.
        m_socket->disconnect();
        m_socket->deleteLater();
    }

    void open(const QNetworkRequest &request)
    {
        // Handlers are attached before open(), and each locks the engine for the length of its
        // call, so the engine cannot be destroyed while it handles a reply.
        const std::weak_ptr<MistralRealtimeTranscriber> owner = m_owner;
        QObject::connect(m_socket, &QWebSocket::textMessageReceived, m_socket, [owner](const QString &text) {
            if (const auto engine = owner.lock())
                engine->received(text.toUtf8());
        });
        QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, m_socket, [owner](const QByteArray &bytes) {
            if (const auto engine = owner.lock())
                engine->received(bytes);
        });
        QObject::connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), m_socket,
                         [this] { ended(); });
        QObject::connect(m_socket, &QWebSocket::disconnected, m_socket, [this] { ended(); });
        m_socket->open(request);
    }

    void post(const QString &text, Completion done)
    {
        // The call is queued even when made on the socket thread, so frames from different threads
        // leave in the order they were posted. The connection is checked when the call runs, not
        // when it is posted, and a true result means only that the socket took the frame, not that
        // the server received it.
        QMetaObject::invokeMethod(
            m_socket,
            [socket = m_socket, text, done = std::move(done)] {
                if (socket->state() != QAbstractSocket::ConnectedState) {
                    done(false, socket->errorString());
                    return;
                }
                socket->sendTextMessage(text);
                done(true, {});
            },
            Qt::QueuedConnection);
    }

    void close() { m_socket->close(QWebSocketProtocol::CloseCodeNormal); }
    void abort() { m_socket->abort(); }

private:
    void ended()
    {
        // A broken connection can raise both the error and the disconnected signal; the first one
        // is passed on and later ones are dropped. The server's close reason is preferred, since
        // the socket's own error text says less about why it closed.
        if (std::exchange(m_ended, true))
            return;
        const QString error = m_socket->closeReason().isEmpty() ? m_socket->errorString() : m_socket->closeReason();
        if (const auto engine = m_owner.lock())
            engine->receiveFailed(error);
    }

    std::weak_ptr<MistralRealtimeTranscriber> m_owner;
    QWebSocket *m_socket;
    bool m_ended = false;
};

MistralRealtimeTranscriber::MistralRealtimeTranscriber(QString apiKey, SpeechLanguage language,
                                                       QStringList vocabulary, QString model, qsizetype chunkBytes,
                                                       double sampleRate)
    : m_apiKey(std::move(apiKey))
    , m_model(std::move(model))
    , m_languageCode(language.languageCode())
    , m_vocabulary(std::move(vocabulary))
    , m_chunkBytes(chunkBytes)
    , m_sampleRate(sampleRate)
    , m_failureReported(std::make_unique<OnceFlag>())
{
}

MistralRealtimeTranscriber::~MistralRealtimeTranscriber() = default;

void MistralRealtimeTranscriber::redirectForTesting(const QUrl &localServer)
{
    if (QHostAddress(localServer.host()).isLoopback())
        m_testServer = localServer;
}

double MistralRealtimeTranscriber::sentSeconds() const
{
    const QMutexLocker locker(&m_lock);
    return m_sentSeconds;
}

std::shared_ptr<MistralRealtimeTranscriber::Channel> MistralRealtimeTranscriber::channel() const
{
    // Returns a shared copy, so the caller can use the channel after the lock is released.
    const QMutexLocker locker(&m_lock);
    return m_channel;
}

QByteArray MistralRealtimeTranscriber::sessionUpdateMessage() const
{
    JsonObject session{
        {u"audio_format"_s, JsonObject{{u"encoding"_s, u"pcm_s16le"_s}, {u"sample_rate"_s, qint64(m_sampleRate)}}},
        {u"language"_s, m_languageCode},
    };
    // The bias list is left out altogether when there are no terms, rather than sent as an empty
    // array.
    if (!m_vocabulary.isEmpty()) {
        JsonArray terms;
        for (const QString &term : m_vocabulary)
            terms.emplace_back(term);
        session.insert(u"context_bias"_s, std::move(terms));
    }
    const JsonObject message{{u"type"_s, u"session.update"_s}, {u"session"_s, std::move(session)}};
    return writeJson(message, JsonWriteOptions{.sortedKeys = false, .escapeSlashes = false})
        .value_or(QByteArrayLiteral("{}"));
}

QByteArray MistralRealtimeTranscriber::audioAppendMessage(const QByteArray &audio)
{
    // The Base64 alphabet has no quotes or backslashes, so the audio can be pasted into the JSON
    // without escaping. Every 3 bytes become 4 characters: 1600 bytes make 2136, padding included.
    return R"({"type":"input_audio.append","audio":")" + audio.toBase64() + R"("})";
}

QCoro::Task<std::expected<void, LiveEngineError>> MistralRealtimeTranscriber::start()
{
    namespace detail = mistral_realtime_detail;
    // Keeps the engine alive across the suspensions below. It requires that a std::shared_ptr
    // already owns the engine; otherwise shared_from_this() throws.
    const auto self = shared_from_this();
    if (m_phase != Phase::created)
        co_return std::unexpected(MistralRealtimeError::server(realtimeGenericErrorText()).toLiveEngineError());

    QUrl url(QString::fromLatin1(kMistralRealtimeURL));
    QUrlQuery query;
    query.addQueryItem(u"model"_s, m_model);
    url.setQuery(query);
    if (m_testServer) {
        url.setScheme(u"ws"_s);
        url.setHost(m_testServer->host());
        url.setPort(m_testServer->port());
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    request.setRawHeader("Authorization", "Bearer " + m_apiKey.toUtf8());

    const auto channel = std::make_shared<Channel>(weak_from_this());
    {
        const QMutexLocker locker(&m_lock);
        m_channel = channel;
    }
    const auto first = std::make_shared<FirstReply>();
    // The reply holder and the phase are set before the socket opens, because received() and
    // receiveFailed() dereference m_firstReply in this phase.
    m_firstReply = first;
    m_phase = Phase::awaitingFirst;
    channel->open(request);

    // Made apart from the co_await: GCC 12 destroys the captures of a lambda temporary in a co_await twice.
    QCoro::Task<> race = waitAtMost(kFirstReplyLimit, [first] { return detail::arrivalOf(first); });
    co_await std::move(race);

    std::optional<MistralRealtimeError> refusal;
    std::optional<LiveEngineError> failure;
    if (!first->hasArrived()) {
        refusal = MistralRealtimeError::timeout();
        first->set(QString()); // lets the abandoned wait end
    } else if (const auto *error = std::get_if<QString>(&*first->value())) {
        failure = LiveEngineError{LiveEngineError::Kind::other, publicErrorText(*error)};
    } else {
        // Any JSON object whose type is not "error" counts as the server's greeting; its other
        // contents are not examined.
        const std::optional<QJsonObject> object = detail::messageObject(std::get<QByteArray>(*first->value()));
        if (!object)
            refusal = MistralRealtimeError::server(appLocalized(u"无法解析服务器响应"_s));
        else if (object->value(u"type"_s).toString() == u"error"_s)
            refusal = MistralRealtimeError::server(upstreamErrorText(*object));
    }
    if (!refusal && !failure) {
        // From here until the settings are written, replies and a lost connection are set aside
        // instead of handled, so no text reaches the caller before start() has succeeded.
        m_phase = Phase::configuring;
        const bool sent = co_await sendAwaited(QString::fromUtf8(sessionUpdateMessage()));
        if (!sent)
            failure = LiveEngineError{LiveEngineError::Kind::other, realtimeGenericErrorText()};
    }
    // The phase changes before abort(), so the disconnect it causes is ignored by receiveFailed().
    // Marking the stream as ended lets a later finish() pass its wait at once.
    if (refusal || failure) {
        // A failed start leaves a dead engine that reports nothing and waits for nothing.
        m_phase = Phase::ended;
        m_earlyReplies.clear();
        {
            const QMutexLocker locker(&m_lock);
            m_receiveEnded = true;
        }
        channel->abort();
        co_return std::unexpected(refusal ? refusal->toLiveEngineError() : *failure);
    }

    // The phase must change first, or received() would put the replayed replies back into the
    // queue. The stored failure comes last, so text that arrived before the connection broke is
    // delivered before the error; if a replayed reply already ended the stream, the failure is
    // ignored.
    m_phase = Phase::receiving;
    for (const QByteArray &reply : std::exchange(m_earlyReplies, {}))
        received(reply);
    if (const std::optional<QString> ended = std::exchange(m_earlyFailure, std::nullopt))
        receiveFailed(*ended);
    co_return std::expected<void, LiveEngineError>();
}

void MistralRealtimeTranscriber::received(const QByteArray &payload)
{
    namespace detail = mistral_realtime_detail;
    switch (m_phase) {
    case Phase::awaitingFirst: m_firstReply->set(payload); return;
    case Phase::configuring: m_earlyReplies.push_back(payload); return;
    case Phase::receiving: break;
    case Phase::created:
    case Phase::ended: return;
    }
    const std::optional<QJsonObject> event = detail::messageObject(payload);
    if (!event)
        return;
    handleEvent(*event);
    // handleEvent() has already committed the remaining text, so it is delivered before finish()
    // wakes. The phase is checked again because callbacks run inside handleEvent() and may have
    // changed it.
    if (event->value(u"type"_s).toString() == u"transcription.done"_s && m_phase == Phase::receiving) {
        m_phase = Phase::ended;
        {
            const QMutexLocker locker(&m_lock);
            m_receiveEnded = true;
        }
        resumeDoneWaiter();
    }
}

// A disconnect after "transcription.done" or after finish() finds the phase ended and is not
// reported. One that comes while finish() is still waiting is reported, and it also ends that
// wait.
void MistralRealtimeTranscriber::receiveFailed(const QString &errorText)
{
    switch (m_phase) {
    case Phase::awaitingFirst: m_firstReply->set(errorText); return;
    case Phase::configuring: m_earlyFailure = errorText; return;
    case Phase::receiving: break;
    case Phase::created:
    case Phase::ended: return;
    }
    m_phase = Phase::ended;
    reportFailure(appLocalized(CatalogueKey(u"云端连接中断：%@"_s, {publicErrorText(errorText)})));
    {
        const QMutexLocker locker(&m_lock);
        m_receiveEnded = true;
    }
    resumeDoneWaiter();
}

void MistralRealtimeTranscriber::handleEvent(const QJsonObject &event)
{
    namespace detail = mistral_realtime_detail;
    const QJsonValue typeValue = event.value(u"type"_s);
    if (!typeValue.isString())
        return;
    const QString type = typeValue.toString();
    if (type == u"transcription.text.delta"_s) {
        QString pending;
        {
            // With the last final ending at 10.0 and 15.0 seconds sent, the start is 13.0; with
            // only 11.0 sent, 9.0 would overlap the final, so 10.0 is used. Later deltas keep the
            // start chosen for the first text.
            const QMutexLocker locker(&m_lock);
            // Volatile text starts no earlier than two seconds before the audio sent, and not before the last final.
            if (m_pendingText.isEmpty())
                m_pendingStart = std::max(m_lastFinalEnd, m_sentSeconds - 2.0);
            m_pendingText += event.value(u"text"_s).toString();
            pending = m_pendingText;
        }
        // Callbacks run after the lock is released, so a handler that calls sentSeconds() does not
        // wait for a lock its own thread holds.
        if (onVolatile)
            onVolatile(trimmingCharacters(pending, u" "));
        // Text that outgrows the limit is committed without waiting for a segment or turn end, so
        // it cannot grow without bound.
        if (graphemeCount(pending) > kLongestPendingText)
            commitPending(sentSeconds());
    } else if (type == u"transcription.segment"_s) {
        const QString text = event.value(u"text"_s).toString().trimmed();
        const std::optional<double> start = detail::number(event, u"start"_s);
        const std::optional<double> end = detail::number(event, u"end"_s);
        {
            // A segment carries the finished wording of the pending deltas, so they are dropped,
            // not committed; otherwise the same speech would be delivered twice. The end time
            // moves forward even when the segment's text is empty.
            const QMutexLocker locker(&m_lock);
            m_pendingText.clear();
            m_pendingStart.reset();
            if (end)
                m_lastFinalEnd = *end;
        }
        if (!text.isEmpty() && onFinal)
            onFinal(text, start, end, std::nullopt);
        if (onVolatile)
            onVolatile(QString());
    } else if (type == u"turn.end"_s) {
        commitPending(detail::number(event, u"time_s"_s).value_or(sentSeconds()));
    } else if (type == u"transcription.done"_s) {
        commitPending(sentSeconds());
    } else if (type == u"error"_s) {
        // An error event does not end the stream: the phase stays as it is and later events are
        // still handled.
        reportFailure(upstreamErrorText(event));
    }
}

// Takes the pending text and clears it in one locked step, so overlapping calls from events,
// flush() and finish() cannot deliver it twice. Blank text is discarded without a callback and
// leaves the last final end unchanged.
void MistralRealtimeTranscriber::commitPending(double time)
{
    QString text;
    double start = 0.0;
    {
        const QMutexLocker locker(&m_lock);
        text = m_pendingText.trimmed();
        start = m_pendingStart.value_or(m_lastFinalEnd);
        m_pendingText.clear();
        m_pendingStart.reset();
        if (!text.isEmpty())
            m_lastFinalEnd = time;
    }
    if (text.isEmpty())
        return;
    // The end is never before the start: a start of 12.0 with a time of 11.5 is delivered as 12.0
    // to 12.0.
    if (onFinal)
        onFinal(text, start, std::max(start, time), std::nullopt);
    if (onVolatile)
        onVolatile(QString());
}

QString MistralRealtimeTranscriber::upstreamErrorText(const QJsonObject &event) const
{
    // The message may be a string or an object holding a "detail" string. Any other shape falls
    // through to the generic text, because toObject() gives an empty object for values of other
    // types.
    const QJsonObject error = event.value(u"error"_s).toObject();
    const QJsonValue message = error.value(u"message"_s);
    if (message.isString())
        return logUpstreamError(message.toString());
    const QJsonValue detail = message.toObject().value(u"detail"_s);
    if (detail.isString())
        return logUpstreamError(detail.toString());
    return realtimeGenericErrorText();
}

void MistralRealtimeTranscriber::reportFailure(const QString &message)
{
    {
        const QMutexLocker locker(&m_lock);
        if (m_finished)
            return;
    }
    // Every failed send and every error event would call it; the caller hears of the first one only.
    if (!onFailure || !m_failureReported->take())
        return;
    onFailure(LiveEngineError{LiveEngineError::Kind::other, message});
}

// Audio is held until it reaches the chunk size and then leaves whole, not cut to that size: with
// a limit of 3200, 3000 bytes held plus 500 new ones go out as one batch of 3500.
void MistralRealtimeTranscriber::append(const AudioBuffer &buffer)
{
    if (buffer.isEmpty())
        return;
    QByteArray batch;
    {
        const QMutexLocker locker(&m_lock);
        if (m_finished)
            return;
        buffer.appendFirstChannel(m_pendingAudio);
        if (m_pendingAudio.size() < m_chunkBytes)
            return;
        batch = std::exchange(m_pendingAudio, {});
        // Samples are two bytes each, so at a rate of 16000 a batch of 3200 bytes adds 0.1
        // seconds. The time is counted when the batch is taken, before it is known whether the
        // send succeeds.
        m_sentSeconds += double(batch.size() / 2) / m_sampleRate;
    }
    // sendBatch() takes the lock itself through channel(), so it is called only after the locked
    // block has ended.
    sendBatch(std::move(batch));
}

// Sends the remainder whatever its size, since a last piece shorter than a chunk would otherwise
// stay in the buffer.
void MistralRealtimeTranscriber::drainPending()
{
    QByteArray batch;
    {
        const QMutexLocker locker(&m_lock);
        batch = std::exchange(m_pendingAudio, {});
        m_sentSeconds += double(batch.size() / 2) / m_sampleRate;
    }
    if (!batch.isEmpty())
        sendBatch(std::move(batch));
}

void MistralRealtimeTranscriber::sendBatch(QByteArray batch)
{
    const std::shared_ptr<Channel> target = channel();
    if (!target)
        return;
    // The completion holds the engine weakly, so audio waiting in the queue does not keep a
    // released engine alive.
    const std::weak_ptr<MistralRealtimeTranscriber> weak = weak_from_this();
    target->post(QString::fromLatin1(audioAppendMessage(batch)), [weak](bool sent, const QString &error) {
        if (sent)
            return;
        if (const auto self = weak.lock())
            self->reportFailure(appLocalized(CatalogueKey(u"发送音频失败：%@"_s, {publicErrorText(error)})));
    });
}

QCoro::Task<bool> MistralRealtimeTranscriber::sendAwaited(const QString &text)
{
    const std::shared_ptr<Channel> target = channel();
    if (!target)
        co_return false;
    // The coroutine and the queued completion share the arrival, so it stays valid whichever of
    // them finishes last.
    auto sent = std::make_shared<Arrival<bool>>();
    target->post(text, [sent](bool written, const QString &) { sent->set(written); });
    co_return co_await *sent;
}

QCoro::Task<> MistralRealtimeTranscriber::flush()
{
    const auto self = shared_from_this();
    // The audio is posted before the flush message and the order is kept, so the request covers
    // everything captured so far. Segments arriving during the fixed wait replace the pending
    // text; whatever is left afterwards is committed as it stands.
    drainPending();
    if (channel())
        co_await sendAwaited(uR"({"type":"input_audio.flush"})"_s);
    co_await Clock::shared().sleep(kFlushWait);
    commitPending(sentSeconds());
}

QCoro::Task<> MistralRealtimeTranscriber::finish()
{
    const auto self = shared_from_this();
    drainPending();
    if (channel()) {
        co_await sendAwaited(uR"({"type":"input_audio.flush"})"_s);
        co_await sendAwaited(uR"({"type":"input_audio.end"})"_s);
    }
    QCoro::Task<> done = waitAtMost(kDoneLimit, [self] { return self->waitUntilDone(); });
    co_await std::move(done);
    {
        const QMutexLocker locker(&m_lock);
        // Set only after the wait, so failures during it still reach the caller; from here
        // append() and reportFailure() do nothing. commitPending() does not look at this flag, so
        // leftover text is still delivered.
        m_finished = true;
    }
    commitPending(sentSeconds());
    // If the time limit won, waitUntilDone() is still suspended, and resuming it lets its frame
    // end. Otherwise the handle is already empty and nothing happens.
    resumeDoneWaiter();
    // Must precede close(), so that the disconnect it brings is not reported as a lost connection.
    m_phase = Phase::ended;
    if (const std::shared_ptr<Channel> open = channel())
        open->close();
}

QCoro::Task<> MistralRealtimeTranscriber::waitUntilDone()
{
    struct DoneAwaiter {
        MistralRealtimeTranscriber &engine;
        bool await_ready() const { return false; }
        // Checking the flag and storing the handle under one lock leaves no gap in which the
        // stream could end unnoticed. Returning false continues the coroutine at once.
        bool await_suspend(std::coroutine_handle<> handle)
        {
            const QMutexLocker locker(&engine.m_lock);
            if (engine.m_receiveEnded)
                return false;
            engine.m_doneWaiter = handle;
            return true;
        }
        void await_resume() const {}
    };
    co_await DoneAwaiter{*this};
}

void MistralRealtimeTranscriber::resumeDoneWaiter()
{
    std::coroutine_handle<> waiter;
    {
        const QMutexLocker locker(&m_lock);
        // Emptying the handle ensures that a waiter is resumed only once. It is resumed outside
        // the lock because the code that continues, such as finish(), takes the lock again.
        waiter = std::exchange(m_doneWaiter, {});
    }
    if (waiter)
        waiter.resume();
}

} // namespace pelko
