/*
 * Drives a minimal engine derived from the shared WebSocket base against a local fake server, and
 * checks how the base handles connecting, audio, keepalives, stalls, finishing and replies. Two
 * kinds of time are in play: timeouts and periods follow a manual clock that the tests advance,
 * while socket traffic needs the real event loop, which spinUntil and spinFor give time to. Audio
 * goes from append into frames that the server records; replies go through handleMessage to
 * callbacks that fill a shared Heard. init has to install the clock and start the server before a
 * test makes its engine.
 */
#include "audio/cloud/cloud_websocket_transcriber_base.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "support/fake_websocket_server.h"
#include "support/realtime_engine_harness.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <atomic>
#include <thread>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_cloud_websocket_transcriber_detail {

// The tests match these strings against received frames character for character, so spacing and
// key order count.
const QString kConfig = uR"({"type":"Configure"})"_s;
const QString kKeepalive = uR"({"type":"KeepAlive"})"_s;
const QString kClose = uR"({"type":"CloseStream"})"_s;

// A provider of our own: its request, a configuration message, a keepalive and a reader of replies shaped
//   {"type":"final","text":…,"start":…,"end":…,"confidence":…}, {"type":"partial","text":…}, {"type":"endpoint"},
//   {"type":"error","message":…}.
class TestEngine final : public CloudWebSocketTranscriberBase
{
public:
    using CloudWebSocketTranscriberBase::CloudWebSocketTranscriberBase;

    // Read each time keepaliveMessage is asked; makeEngine sets it before the connection exists.
    bool withKeepalive = true;
    // When set, connect stays pending after the configuration has been sent, until the gate opens.
    // It must be set before connect, since afterConnect reads it once at its start.
    std::shared_ptr<TestGate> configGate;

protected:
    QString providerName() const override { return u"Deepgram"_s; }
    QNetworkRequest makeRequest() const override
    {
        // This host is not contacted in the tests: redirectForTesting swaps in the fake server,
        // while path, query and headers stay as built here.
        QNetworkRequest request(QUrl(u"wss://listen.provider.example/v1/listen?model=nova&language=en"_s));
        request.setRawHeader("Authorization", "Token " + apiKey().toUtf8());
        return request;
    }
    QCoro::Task<std::optional<ConnectFailure>> afterConnect() override
    {
        // The local copy lives in the coroutine frame, so the gate outlasts the suspension
        // whatever happens to the member.
        const auto gate = configGate;
        // Sending comes before the wait at the gate, so a test can see the configuration frame at
        // the server while connect is still pending.
        const bool sent = co_await sendText(kConfig);
        if (gate)
            co_await gate->wait();
        if (!sent)
            co_return ConnectFailure(u"configuration not sent"_s);
        co_return std::nullopt;
    }
    void handleMessage(const QJsonObject &message) override
    {
        const QString type = message.value(u"type"_s).toString();
        // A missing or non-numeric field becomes nullopt rather than 0.0, so a piece without a
        // start is not mistaken for one that starts at zero.
        const auto number = [&](const QString &key) {
            const QJsonValue value = message.value(key);
            return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
        };
        if (type == u"final"_s) {
            appendFinalPiece(message.value(u"text"_s).toString(), number(u"start"_s), number(u"end"_s),
                             number(u"confidence"_s));
            // The finished piece replaces the provisional text, so an empty tail is published. The
            // caller then sees the sentence so far: after the first final "hello", the last
            // volatile is "hello".
            publishVolatile(QString(), std::nullopt);
        } else if (type == u"partial"_s) {
            publishVolatile(message.value(u"text"_s).toString(), number(u"confidence"_s));
        } else if (type == u"endpoint"_s) {
            flushSentence();
        } else if (type == u"error"_s) {
            reportFailure(logUpstreamError(message.value(u"message"_s).toString()));
        }
    }
    std::optional<QString> keepaliveMessage() const override
    {
        return withKeepalive ? std::optional(kKeepalive) : std::nullopt;
    }
    QString closeMessage() const override { return kClose; }
    QString joinText(const QString &sentence, const QString &piece) const override
    {
        // A space goes in only between two non-empty parts: "hello" and "world" give "hello
        // world", while an empty sentence and "hello" give "hello". The explicit QString gives
        // both branches the same type.
        return sentence.isEmpty() || piece.isEmpty() ? QString(sentence + piece) : QString(sentence + u' ' + piece);
    }
};

struct Final {
    QString text;
    std::optional<double> start;
    std::optional<double> end;
    // Times are compared exactly, without tolerance, so expected values must be the very doubles
    // the engine hands over.
    bool operator==(const Final &) const = default;
};

// What an engine told its caller.
struct Heard {
    QList<Final> finals;
    QStringList volatiles;
    QList<LiveEngineError> failures;
};

// Runs connect without blocking the test. The optional stays empty while connect is pending, then
// holds an expected with success or the error; hence the tests check has_value() first and *result
// second. The engine is taken by value, so the coroutine frame keeps it alive, but result is a
// bare pointer that has to stay valid until it is written.
QCoro::Task<> connectInto(std::shared_ptr<TestEngine> engine,
                          std::optional<std::expected<void, CloudRealtimeError>> *result)
{
    *result = co_await engine->connect();
}

// The flag turns true only once finish has completed, which lets a test check that it is still
// waiting at a given clock time.
QCoro::Task<> finishInto(std::shared_ptr<TestEngine> engine, bool *done)
{
    co_await engine->finish();
    *done = true;
}

QCoro::Task<> flushInto(std::shared_ptr<TestEngine> engine, bool *done)
{
    co_await engine->flush();
    *done = true;
}

using pelko::test::spinFor;
using pelko::test::spinUntil;

} // namespace tst_cloud_websocket_transcriber_detail

class CloudWebSocketTranscriberTest : public QObject
{
    Q_OBJECT
    using TestEngine = tst_cloud_websocket_transcriber_detail::TestEngine;
    using Heard = tst_cloud_websocket_transcriber_detail::Heard;

    std::unique_ptr<FakeWebSocketServer> m_server;
    std::shared_ptr<ManualClock> m_clock;
    // Replaced by init for each test function, so nothing heard in one test counts in the next.
    std::shared_ptr<Heard> m_heard;

    std::shared_ptr<TestEngine> makeEngine(bool keepalive = true)
    {
        auto engine = std::make_shared<TestEngine>(u"key-1"_s, SpeechLanguage(SpeechLanguage::enUS));
        // Has to come before connect, which is when the address is used.
        engine->redirectForTesting(m_server->url());
        engine->withKeepalive = keepalive;
        // The callbacks share ownership of this record instead of capturing the fixture, so a late
        // callback still writes to the record of its own test, even after m_heard points to a new
        // one.
        const std::shared_ptr<Heard> heard = m_heard;
        engine->onFinal = [heard](const QString &text, std::optional<double> start, std::optional<double> end,
                                  std::optional<QString>) { heard->finals << tst_cloud_websocket_transcriber_detail::Final{text, start, end}; };
        engine->onVolatile = [heard](const QString &text) { heard->volatiles << text; };
        engine->onFailure = [heard](const LiveEngineError &error) { heard->failures << error; };
        return engine;
    }

    // A connected engine whose configuration the server has seen.
    std::shared_ptr<TestEngine> connectedEngine(bool keepalive = true)
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        auto engine = makeEngine(keepalive);
        std::optional<std::expected<void, CloudRealtimeError>> result;
        detail::connectInto(engine, &result);
        // Null stands for both a connect that did not end in time and one that failed, so callers
        // check the pointer before using it.
        if (!detail::spinUntil([&] { return result.has_value(); }) || !*result)
            return nullptr;
        return engine;
    }

    // An engine whose configuration the server has seen and whose hook waits for the test to open its gate.
    std::shared_ptr<TestEngine> engineBeingConfigured(std::optional<std::expected<void, CloudRealtimeError>> &result)
    {
        auto engine = makeEngine();
        // A fresh gate starts closed. The result is the caller's variable because connect is still
        // running when this function returns and fills it later.
        engine->configGate = std::make_shared<TestGate>();
        tst_cloud_websocket_transcriber_detail::connectInto(engine, &result);
        return m_server->waitForFrames(1) ? engine : nullptr;
    }

    bool sendAudio(TestEngine &engine, qsizetype bytes)
    {
        // The count is taken before append, since the frame may arrive at any moment after it. The
        // bytes must be enough to leave at once: 1600 are, while 1200 stay held and the wait would
        // fail.
        const qsizetype before = m_server->frames().size();
        engine.append(constantAudio(bytes));
        return m_server->waitForFrames(int(before) + 1);
    }


    // Advances the manual clock in steps, letting the network events between them run.
    void advance(Milliseconds total, Milliseconds step = Milliseconds(250))
    {
        // The last step is cut to what remains, so the clock lands exactly on the total: 600 ms in
        // steps of 250 goes 250, 250, 100. One big jump would give the engine no chance to react
        // and set new timers on the way.
        for (Milliseconds done{0}; done < total; done += step) {
            m_clock->advance(std::min(step, total - done));
            QCoreApplication::processEvents();
        }
    }

private Q_SLOTS:
    void init()
    {
        AppLanguage::resetForTesting();
        // Fixes the interface language to English, on which the expected error texts depend.
        AppLanguage::setSystemLanguagesForTesting(QStringList{u"en"_s});
        m_clock = std::make_shared<ManualClock>();
        // Engines are made after this point, so their timeouts follow the manual clock and move
        // only when a test advances it.
        Clock::setShared(m_clock);
        m_server = std::make_unique<FakeWebSocketServer>();
        QVERIFY(m_server->start());
        m_heard = std::make_shared<Heard>();
    }
    void cleanup()
    {
        // The server goes first, while the manual clock is still installed. Clock and language are
        // process-wide, so they are put back for the suites that run later.
        m_server.reset();
        Clock::setShared(nullptr);
        AppLanguage::setSystemLanguagesForTesting(std::nullopt);
        AppLanguage::resetForTesting();
    }

    void connectFailuresMapAsTheTableSays_data()
    {
        // 401 and 403 both mean a bad key, 402 means no credit and 429 has its own wording. Other
        // codes fall back to "HTTP" and the number, as 500 and 400 show.
        QTest::addColumn<int>("refusal");
        QTest::addColumn<CloudRealtimeError>("expected");
        const QString p = u"Deepgram"_s;
        QTest::newRow("401") << 401 << CloudRealtimeError::badKey(p);
        QTest::newRow("403") << 403 << CloudRealtimeError::badKey(p);
        QTest::newRow("402") << 402 << CloudRealtimeError::noCredit(p);
        QTest::newRow("429") << 429
                             << CloudRealtimeError::server(p, u"Too many requests or connections at once. Try again later."_s);
        QTest::newRow("500") << 500 << CloudRealtimeError::server(p, u"HTTP 500"_s);
        QTest::newRow("400") << 400 << CloudRealtimeError::server(p, u"HTTP 400"_s);
    }
    void connectFailuresMapAsTheTableSays()
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        QFETCH(int, refusal);
        QFETCH(CloudRealtimeError, expected);
        // The refusal must be set before connect, because the status is the answer to the upgrade
        // request itself.
        m_server->refuseUpgrades(refusal);
        auto engine = makeEngine();
        // This audio is captured before the connection exists. The refused upgrade means it must
        // not count as sent, which the 0.0 at the end checks together with the later buffer.
        engine->append(constantAudio(3200));
        std::optional<std::expected<void, CloudRealtimeError>> result;
        detail::connectInto(engine, &result);
        QVERIFY(detail::spinUntil([&] { return result.has_value(); }));
        QVERIFY(!*result);
        QCOMPARE(result->error(), expected);

        // The upgrade went to the test server with the provider's own path, query and authorisation.
        QCOMPARE(m_server->upgrades().size(), 1);
        const RecordedRequest upgrade = m_server->upgrades().first();
        QCOMPARE(upgrade.path, u"/v1/listen"_s);
        QCOMPARE(upgrade.query.queryItemValue(u"model"_s), u"nova"_s);
        QCOMPARE(upgrade.header("authorization"), QByteArray("Token key-1"));

        // A start that failed is followed by no callback, and the dead engine takes no audio.
        engine->append(constantAudio(3200));
        // Twenty seconds go well past the ten-second connect timeout, so a timer left running
        // after the failure would show itself as a callback.
        advance(Milliseconds(20000));
        detail::spinFor(std::chrono::milliseconds(50));
        QVERIFY(m_heard->failures.isEmpty());
        QCOMPARE(engine->sentSeconds(), 0.0);
    }

    void aTransportErrorIsAServerErrorOfTheCloud()
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        auto engine = makeEngine();
        // Replaces the address set by makeEngine with a local port where no server is expected, so
        // the failure comes from the socket and not from an HTTP status.
        engine->redirectForTesting(QUrl(u"ws://127.0.0.1:1"_s));
        std::optional<std::expected<void, CloudRealtimeError>> result;
        detail::connectInto(engine, &result);
        QVERIFY(detail::spinUntil([&] { return result.has_value(); }));
        QVERIFY(!*result);
        QCOMPARE(result->error().kind, CloudRealtimeError::Case::server);
        // Qt's socket text ("Unknown error", "Connection refused") is nothing a user can act on.
        QCOMPARE(result->error().description(),
                 bilingualText(u"云端：连不上云端服务，请检查网络"_s,
                               u"Cloud: can’t reach the cloud service; check your connection"_s));
        QVERIFY(!result->error().description().contains(u"Deepgram"_s, Qt::CaseInsensitive));
        QVERIFY(m_heard->failures.isEmpty());
    }

    void anAfterConnectThatNeverCompletesTimesOut()
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        std::optional<std::expected<void, CloudRealtimeError>> result;
        auto engine = engineBeingConfigured(result);
        QVERIFY(engine);
        // Stops one millisecond short of the limit: 9999 ms must leave connect pending, and 1 ms
        // more makes 10000 and ends it. The clock is moved directly because the exact edge
        // matters.
        m_clock->advance(Milliseconds(9999));
        detail::spinFor(std::chrono::milliseconds(20));
        QVERIFY(!result.has_value());
        m_clock->advance(Milliseconds(1));
        QVERIFY(detail::spinUntil([&] { return result.has_value(); }));
        QVERIFY(!*result);
        QCOMPARE(result->error(), CloudRealtimeError::timeout(u"Deepgram"_s));
        // The timeout must also close the socket; otherwise the server would keep a connection
        // that nobody uses.
        QVERIFY(m_server->waitForDisconnect());
        advance(Milliseconds(20000));
        QVERIFY(m_heard->failures.isEmpty());
    }

    void audioWaitsForTheConfigurationAndLeavesInChunks()
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        std::optional<std::expected<void, CloudRealtimeError>> result;
        auto engine = engineBeingConfigured(result);
        QVERIFY(engine);
        // Captured while the service is being configured: held, not sent.
        for (int i = 0; i < 3; ++i)
            engine->append(constantAudio(600));
        detail::spinFor(std::chrono::milliseconds(50));
        // The one frame is the configuration. The 1800 bytes appended so far are still in the
        // engine.
        QCOMPARE(m_server->frames().size(), 1);
        engine->configGate->open();
        QVERIFY(detail::spinUntil([&] { return result.has_value(); }));
        QVERIFY(*result);
        QVERIFY(m_server->waitForFrames(2));

        // Two 600-byte buffers are held; the third brings 1800 bytes, which leave as one frame.
        engine->append(constantAudio(600));
        engine->append(constantAudio(600));
        detail::spinFor(std::chrono::milliseconds(50));
        QCOMPARE(m_server->frames().size(), 2);
        engine->append(constantAudio(600));
        QVERIFY(m_server->waitForFrames(3));

        const QList<WebSocketFrame> frames = m_server->frames();
        // Frame 0 is the configuration, frame 1 the backlog of three 600-byte buffers and frame 2
        // the three buffers appended after connecting. The order matters, as audio ahead of the
        // configuration would reach a service that is not set up.
        QCOMPARE(frames.at(0).kind, WebSocketFrame::Kind::text);
        QCOMPARE(frames.at(0).text(), detail::kConfig);
        QCOMPARE(frames.at(1).kind, WebSocketFrame::Kind::binary);
        QCOMPARE(frames.at(1).size(), 1800);
        QCOMPARE(frames.at(2).kind, WebSocketFrame::Kind::binary);
        QCOMPARE(frames.at(2).size(), 1800);
        // Samples are 16-bit at 16 kHz: 3600 bytes are 1800 samples, or 0.1125 s.
        QCOMPARE(engine->sentSeconds(), 2 * 1800 / 2 / 16000.0);
    }

    void audioFromTheCaptureThreadLeavesInOrder()
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        auto engine = connectedEngine(false);
        QVERIFY(engine);
        std::vector<AudioBuffer> buffers;
        QByteArray expected;
        for (int i = 0; i < 300; ++i) {
            // Buffer sizes cycle from 300 to 600 samples, so they do not line up with the engine's
            // chunks. The values depend on both buffer and position, so a lost, repeated or
            // swapped buffer changes the bytes. The buffers add up to 134850 samples, or 269700
            // bytes.
            std::vector<qint16> samples(size_t(300 + (i % 7) * 50));
            for (size_t j = 0; j < samples.size(); ++j)
                samples[j] = qint16(i * 131 + int(j));
            expected.append(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 2));
            buffers.emplace_back(std::move(samples));
        }
        std::atomic<bool> captured{false};
        std::thread capture([&] {
            for (const AudioBuffer &buffer : buffers)
                engine->append(buffer);
            captured = true;
        });
        // The socket thread keeps sending while the capture thread appends.
        detail::spinUntil([&] { return captured.load(); });
        // After the join no append can still be running, so finish is called with all the audio
        // already handed over.
        capture.join();
        bool finished = false;
        detail::finishInto(engine, &finished);
        // The close message follows the last audio on the same connection, so once it has arrived
        // every audio frame has too.
        QVERIFY(detail::spinUntil([&] { return m_server->textFrameCount(detail::kClose) == 1; }));
        // The fake server does not close by itself, so finish ends only when its wait for the
        // close runs out on the manual clock.
        advance(Milliseconds(3000));
        QVERIFY(finished);

        QByteArray received;
        for (const WebSocketFrame &frame : m_server->frames()) {
            if (frame.kind == WebSocketFrame::Kind::binary)
                received += frame.payload;
        }
        QCOMPARE(received.size(), expected.size());
        QVERIFY(received == expected);
        // All the audio counts as sent, including the last piece that was too short for a full
        // chunk: 134850 samples / 16000 = 8.428125 s.
        QCOMPARE(engine->sentSeconds(), double(expected.size() / 2) / 16000.0);
    }

    void keepaliveGoesOutOnlyAfterThreeSecondsWithoutAudio()
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        auto engine = connectedEngine();
        QVERIFY(engine);
        // Audio every second for 30 s: no keepalive.
        for (int second = 0; second < 30; ++second) {
            // Each round sends at the start of a second and then moves the clock on, so audio
            // leaves at 0, 1, … 29 s and the loop ends at 30 s.
            QVERIFY(sendAudio(*engine, 1600));
            advance(Milliseconds(1000));
        }
        QCOMPARE(m_server->textFrameCount(detail::kKeepalive), 0);
        // Then silence (the last audio left at 29 s): the keepalive goes out at the period at 32 s.
        advance(Milliseconds(1000));
        detail::spinFor(std::chrono::milliseconds(20));
        QCOMPARE(m_server->textFrameCount(detail::kKeepalive), 0);
        advance(Milliseconds(1000));
        QVERIFY(detail::spinUntil([&] { return m_server->textFrameCount(detail::kKeepalive) == 1; }));
        // Brings the clock to 40 s. One more keepalive is due in these 8 s of silence.
        advance(Milliseconds(8000));
        QVERIFY(detail::spinUntil([&] { return m_server->textFrameCount(detail::kKeepalive) == 2; }));
        QVERIFY(m_heard->failures.isEmpty());
    }

    void withoutAKeepaliveMessageNoneGoesOut()
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        auto engine = connectedEngine(false);
        QVERIFY(engine);
        advance(Milliseconds(30000));
        detail::spinFor(std::chrono::milliseconds(50));
        // Thirty silent seconds add nothing to the single configuration frame.
        QCOMPARE(m_server->frames().size(), 1);
    }

    void aSendHeldBackGivesOneStallMessageAndFinishSendsNoMore()
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        auto engine = connectedEngine(false);
        QVERIFY(engine);
        // With the server not reading, data piles up in the socket buffers until writes stop
        // completing, which is the condition the stall check looks for.
        m_server->stopReading();
        // Far more than the system's buffers hold: some frame stays unwritten.
        constexpr int kBigChunks = 24;
        // 24 chunks of 512 KiB make 12 MiB, and each append leaves as one frame, so the server
        // will later count 25 frames with the configuration.
        constexpr qsizetype kBigChunk = 512 * 1024;
        for (int i = 0; i < kBigChunks; ++i)
            engine->append(constantAudio(kBigChunk));
        detail::spinFor(std::chrono::milliseconds(300));
        // Sixty steps of one second give a repeated stall check many chances to report again; a
        // single failure must come out.
        advance(Milliseconds(60000), Milliseconds(1000));
        QCOMPARE(m_heard->failures.size(), 1);
        QCOMPARE(m_heard->failures.first().description, u"Cloud: connection too slow, audio isn’t getting through"_s);
        QVERIFY(engine->stalledFlag());

        engine->append(constantAudio(600)); // held; a stalled connection gets no more audio
        bool finished = false;
        detail::finishInto(engine, &finished);
        // The clock is not advanced here, so finish has to return at once on a stalled connection
        // instead of waiting for a close.
        QVERIFY(detail::spinUntil([&] { return finished; }));
        m_server->resumeReading();
        QVERIFY(m_server->waitForFrames(1 + kBigChunks));
        // Real time for a surplus frame to arrive. The 600 held bytes and the close message must
        // both be absent, so the last frame is still a big chunk.
        detail::spinFor(std::chrono::milliseconds(100));
        const QList<WebSocketFrame> frames = m_server->frames();
        QCOMPARE(frames.size(), 1 + kBigChunks);
        QCOMPARE(frames.last().size(), kBigChunk);
        QCOMPARE(m_server->textFrameCount(detail::kClose), 0);
        QCOMPARE(m_heard->failures.size(), 1);
    }

    void aLostConnectionIsReportedOnceButNotWhileFinishing()
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        auto streaming = connectedEngine();
        QVERIFY(streaming);
        m_server->dropConnection();
        QVERIFY(detail::spinUntil([&] { return !m_heard->failures.isEmpty(); }));
        // Only the start is checked, because the rest depends on the reason for the loss.
        QVERIFY(m_heard->failures.first().description.startsWith(u"Cloud connection lost: "_s));
        QCOMPARE(m_heard->failures.size(), 1);

        // Cleared in place, since both engines write to this record. The first engine is still
        // alive, so a second report from it would also break the final check.
        m_heard->failures.clear();
        auto ending = connectedEngine();
        QVERIFY(ending);
        bool finished = false;
        detail::finishInto(ending, &finished);
        // Waiting for the close message makes sure the engine is already finishing when the
        // connection drops; the loss then counts as the expected end.
        QVERIFY(detail::spinUntil([&] { return m_server->textFrameCount(detail::kClose) == 1; }));
        m_server->dropConnection();
        QVERIFY(detail::spinUntil([&] { return finished; }));
        detail::spinFor(std::chrono::milliseconds(50));
        QVERIFY(m_heard->failures.isEmpty());
    }

    void finishReturnsWithinFiveSecondsWhenTheServerNeverCloses()
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        auto engine = connectedEngine();
        QVERIFY(engine);
        engine->append(constantAudio(600));
        bool finished = false;
        detail::finishInto(engine, &finished);
        // The held audio, then the close message.
        QVERIFY(detail::spinUntil([&] { return m_server->textFrameCount(detail::kClose) == 1; }));
        // Frame 0 is the configuration. 600 bytes are below the chunk size, so finish has to push
        // them out itself before closing.
        QCOMPARE(m_server->frames().at(1).size(), 600);
        // At 2900 ms finish is still giving the server time to close. The next 2100 ms bring the
        // total to 5000, by which it must have given up and dropped the connection.
        advance(Milliseconds(2900), Milliseconds(100));
        QVERIFY(!finished);
        advance(Milliseconds(2100), Milliseconds(100));
        QVERIFY(finished);
        QVERIFY(m_server->waitForDisconnect());
        // Audio after finish changes nothing.
        const double sent = engine->sentSeconds();
        engine->append(constantAudio(3200));
        QCOMPARE(engine->sentSeconds(), sent);
        QVERIFY(m_heard->failures.isEmpty());
    }

    void finalPiecesBecomeSentences()
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        using detail::Final;
        auto engine = connectedEngine();
        QVERIFY(engine);
        for (int i = 0; i < 10; ++i) // 0.5 s of audio sent
            QVERIFY(sendAudio(*engine, 1600));
        // Sends one reply and waits for a further volatile, which keeps the replies in step. It
        // suits only replies that lead to one; the two malformed ones are therefore sent directly.
        const auto say = [&](const QJsonObject &object) {
            const qsizetype before = m_heard->volatiles.size();
            m_server->sendText(compactJson(object));
            QVERIFY(detail::spinUntil([&] { return m_heard->volatiles.size() > before; }));
        };
        // Replies of no known shape are ignored and the reading goes on.
        m_server->sendText(u"[1,2,3]"_s);
        m_server->sendText(u"not json"_s);
        say({{u"type"_s, u"final"_s}, {u"text"_s, u"hello"_s}, {u"start"_s, 0.1}, {u"end"_s, 0.3}, {u"confidence"_s, 0.9}});
        QCOMPARE(m_heard->volatiles.last(), u"hello"_s);
        // Without a start of its own, this piece leaves the sentence start at 0.1 and moves its
        // end to 0.45.
        say({{u"type"_s, u"final"_s}, {u"text"_s, u"world"_s}, {u"end"_s, 0.45}, {u"confidence"_s, 0.8}});
        say({{u"type"_s, u"endpoint"_s}});
        // Low-confidence filler is dropped; the same filler without confidences stays, despaced.
        say({{u"type"_s, u"final"_s}, {u"text"_s, u"嗯"_s}, {u"confidence"_s, 0.5}});
        say({{u"type"_s, u"final"_s}, {u"text"_s, u"嗯"_s}, {u"confidence"_s, 0.5}});
        // Both pieces carry a confidence of 0.5, so the sentence is dropped: a volatile goes out,
        // but no final.
        say({{u"type"_s, u"endpoint"_s}});
        say({{u"type"_s, u"final"_s}, {u"text"_s, u"嗯"_s}});
        // joinText puts a space between the two pieces, yet the final reads "嗯嗯". The end of 0.2
        // lies before the previous sentence's 0.45, so the times have to be corrected.
        say({{u"type"_s, u"final"_s}, {u"text"_s, u"嗯"_s}, {u"end"_s, 0.2}});
        say({{u"type"_s, u"endpoint"_s}});
        // 401 characters are emitted at once.
        say({{u"type"_s, u"final"_s}, {u"text"_s, QString(401, u'a')}, {u"start"_s, 0.5}, {u"end"_s, 0.6}});

        // "hello world" 0.1–0.45; "嗯嗯" starts at max(0.45, 0.5 − 2) and ends before it, so end = start.
        const QList<Final> expected{{u"hello world"_s, 0.1, 0.45}, {u"嗯嗯"_s, 0.45, 0.45}, {QString(401, u'a'), 0.5, 0.6}};
        // Three finals come from four sentences, as the low-confidence one is missing. 0.5 − 2 is
        // −1.5, so the start of "嗯嗯" is held at 0.45 and finals never overlap.
        QCOMPARE(m_heard->finals, expected);
        QCOMPARE(m_heard->volatiles.last(), QString());
        QVERIFY(m_heard->failures.isEmpty());
    }

    void flushEmitsTheSentenceAfterItsWait()
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        auto engine = connectedEngine();
        QVERIFY(engine);
        bool flushed = false;
        detail::flushInto(engine, &flushed);
        // 1400 ms must not be enough and 1500 ms must be. The wait leaves time for last replies to
        // join the sentence.
        advance(Milliseconds(1400), Milliseconds(100));
        QVERIFY(!flushed);
        QVERIFY(m_heard->volatiles.isEmpty());
        advance(Milliseconds(100));
        QVERIFY(flushed);
        // No text was held, so ending the sentence clears the volatile text but reports no final.
        QCOMPARE(m_heard->volatiles, QStringList{QString()});
        QVERIFY(m_heard->finals.isEmpty());
    }

    void aProvidersErrorReplyIsShownGenerically()
    {
        namespace detail = tst_cloud_websocket_transcriber_detail;
        auto engine = connectedEngine();
        QVERIFY(engine);
        // QTest fails the test if this message does not appear, so the line also checks that the
        // provider's own text reaches the log.
        QTest::ignoreMessage(QtCriticalMsg, "realtime upstream error=Deepgram quota exceeded");
        m_server->sendText(compactJson({{u"type"_s, u"error"_s}, {u"message"_s, u"Deepgram quota exceeded"_s}}));
        QVERIFY(detail::spinUntil([&] { return !m_heard->failures.isEmpty(); }));
        // The drop follows an error already reported, so it must not add a second failure.
        m_server->dropConnection();
        detail::spinFor(std::chrono::milliseconds(50));
        QCOMPARE(m_heard->failures.size(), 1);
        QCOMPARE(m_heard->failures.first().description, u"Live transcription ran into an error"_s);
    }
};

// The moc output is included after this because a class with Q_OBJECT defined in a .cpp file needs
// its meta-object code in the same translation unit.
PELKO_TEST(CloudWebSocketTranscriberTest)
#include "tst_cloud_websocket_transcriber.moc"
