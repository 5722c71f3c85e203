/*
 * Runs the realtime transcriber against a fake WebSocket server on a manual clock. A test gets an
 * engine from makeEngine() or, already greeted and configured, from startedEngine(); it then
 * appends audio or has the server send events, and compares the frames the server recorded and the
 * texts and failures collected in m_heard. Network traffic needs the event loop to spin, while the
 * engine's time limits pass only through advance(), so a limit of seconds is tested in far less.
 * The session configuration is frame 0 of a started engine, which is why audio and control
 * messages are looked for from index 1.
 */
#include "audio/cloud/mistral_realtime_error.h"
#include "audio/cloud/mistral_realtime_transcriber.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "support/fake_websocket_server.h"
#include "support/realtime_engine_harness.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

class MistralRealtimeTranscriberTest : public QObject
{
    Q_OBJECT
    RealtimeTestBed m_bed;
    // References into the test bed, so they show whatever setUp() puts there for the current test.
    // m_bed has to stay declared above them, as members are initialized in order of declaration.
    std::unique_ptr<FakeWebSocketServer> &m_server = m_bed.server;
    std::shared_ptr<ManualClock> &m_clock = m_bed.clock;
    // Replaced with each engine made, so it holds what the latest one reported.
    std::shared_ptr<Heard> m_heard;

    std::shared_ptr<MistralRealtimeTranscriber> makeEngine(QStringList vocabulary = {})
    {
        // frFR is what the session configuration later shows as the language "fr".
        auto engine = std::make_shared<MistralRealtimeTranscriber>(u"key-m"_s, SpeechLanguage::frFR, vocabulary);
        engine->redirectForTesting(m_server->url());
        // Listening begins before start(), so nothing reported during the start is missed.
        m_heard = Heard::listenTo(*engine);
        return engine;
    }

    // Starts against a server that greets every connection with "session.created".
    std::shared_ptr<MistralRealtimeTranscriber> startedEngine(QStringList vocabulary = {})
    {
        auto engine = makeEngine(vocabulary);
        std::optional<std::expected<void, LiveEngineError>> result;
        startInto(engine, result);
        // The greeting can be sent only once the client is connected.
        if (!spinUntil([&] { return !m_server->upgrades().isEmpty() && m_server->isConnected(); }))
            return nullptr;
        m_server->sendText(uR"({"type":"session.created","session":{}})"_s);
        // Waiting for the first frame, the session configuration, fixes the frame numbering: what
        // a test sends afterwards begins at index 1.
        if (!spinUntil([&] { return result.has_value(); }) || !*result || !m_server->waitForFrames(1))
            return nullptr;
        return engine;
    }

    // The engine is passed by value so that the coroutine's frame owns a reference while start()
    // is suspended.
    static QCoro::Task<> startIntoTask(std::shared_ptr<MistralRealtimeTranscriber> engine,
                                       std::optional<std::expected<void, LiveEngineError>> *result)
    {
        *result = co_await engine->start();
    }
    static void startInto(const std::shared_ptr<MistralRealtimeTranscriber> &engine,
                          std::optional<std::expected<void, LiveEngineError>> &result)
    {
        // The task is dropped on purpose: a QCoro task starts running at the call and goes on
        // without its handle, so the caller can spin the event loop and watch the result.
        startIntoTask(engine, &result);
    }


    // Moves the clock in small steps and lets the event loop run after each, so work that has come
    // due is handled near its proper time and not after one large jump.
    void advance(Milliseconds total, Milliseconds step = Milliseconds(100))
    {
        for (Milliseconds done{0}; done < total; done += step) {
            // The last step is cut to what is left: 250 ms goes as 100, 100 and 50.
            m_clock->advance(std::min(step, total - done));
            spinFor(std::chrono::milliseconds(1));
        }
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_bed.setUp());
    }
    void cleanup()
    {
        m_bed.tearDown();
    }

    void errorsReadAsTheOtherCloudErrors()
    {
        // Text given to server() is shown as it stands after the prefix. An error message from the
        // wire is treated otherwise: it goes to the log, and the user gets a general sentence.
        QCOMPARE(MistralRealtimeError::server(u"x"_s).errorDescription(), u"Cloud: x"_s);
        QCOMPARE(MistralRealtimeError::timeout().errorDescription(), u"Connecting to Cloud timed out"_s);
        QCOMPARE(MistralRealtimeError::missingKey().toLiveEngineError().kind, LiveEngineError::Kind::missingKey);
        QCOMPARE(MistralRealtimeError::missingKey().errorDescription(),
                 u"Sign in to use cloud transcription. This recording uses on-device recognition for now"_s);
    }

    void aSilentServerFailsStartAfterTenSeconds()
    {
        auto engine = makeEngine();
        std::optional<std::expected<void, LiveEngineError>> result;
        startInto(engine, result);
        // The connection itself succeeds; what runs out is the wait for the greeting.
        QVERIFY(spinUntil([&] { return m_server->isConnected(); }));
        // 9.9 s must not be enough, and the next 0.1 s must be.
        advance(Milliseconds(9900));
        QVERIFY(!result.has_value());
        advance(Milliseconds(100));
        QVERIFY(spinUntil([&] { return result.has_value(); }));
        QVERIFY(!*result);
        QCOMPARE(result->error(), MistralRealtimeError::timeout().toLiveEngineError());
        QVERIFY(m_server->waitForDisconnect());
        // The configuration is sent in answer to the greeting, so without one nothing has left.
        QVERIFY(m_server->frames().isEmpty());
        // A failed start is told through its result alone, not through the failure callback as
        // well.
        QVERIFY(m_heard->failures.isEmpty());
    }

    // Each row gives the reply, the upstream text expected in the log (empty for none), the system
    // language and the sentence for the user, which follows that language and does not contain the
    // upstream text.
    void aFirstReplyThatIsNoGreetingFailsStart_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("systemLanguage");
        QTest::addColumn<QString>("description");
        QTest::newRow("error message, in Chinese")
            << uR"({"type":"error","error":{"message":"Invalid model"}})"_s << u"Invalid model"_s << u"zh-Hans"_s
            << u"云端：实时转录出错"_s;
        // The message may itself be an object, in which case its detail is what gets logged.
        QTest::newRow("error detail") << uR"({"type":"error","error":{"message":{"detail":"bad key"}}})"_s
                                      << u"bad key"_s << u"en"_s << u"Cloud: Live transcription ran into an error"_s;
        // Here "error" is a string and not an object: it still fails the start, but its text is
        // not picked up.
        QTest::newRow("error without text") << uR"({"type":"error","error":"nope"})"_s << QString() << u"en"_s
                                            << u"Cloud: Live transcription ran into an error"_s;
        // Valid JSON that is not an object counts as an unreadable reply and not as an error
        // message.
        QTest::newRow("not an object") << u"[1]"_s << QString() << u"en"_s
                                       << u"Cloud: Couldn’t read the server’s response"_s;
    }
    void aFirstReplyThatIsNoGreetingFailsStart()
    {
        QFETCH(QString, reply);
        QFETCH(QString, logged);
        QFETCH(QString, systemLanguage);
        QFETCH(QString, description);
        // Set before the engine is made, so that the error text is built in this row's language.
        AppLanguage::setSystemLanguagesForTesting(QStringList{systemLanguage});
        AppLanguage::resetForTesting();
        // ignoreMessage() also fails the test if the message does not appear, so this checks the
        // logging too. It has to be registered before the reply is sent.
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, qPrintable(u"realtime upstream error="_s + logged));
        auto engine = makeEngine();
        std::optional<std::expected<void, LiveEngineError>> result;
        startInto(engine, result);
        QVERIFY(spinUntil([&] { return m_server->isConnected(); }));
        m_server->sendText(reply);
        QVERIFY(spinUntil([&] { return result.has_value(); }));
        QVERIFY(!*result);
        QCOMPARE(result->error().kind, LiveEngineError::Kind::server);
        QCOMPARE(result->error().description, description);
        QVERIFY(m_server->frames().isEmpty()); // no session was configured
    }

    void theSessionIsConfiguredAndAudioLeavesInBatches_data()
    {
        QTest::addColumn<QStringList>("vocabulary");
        QTest::addColumn<QJsonObject>("session");
        const QJsonObject format{{u"encoding"_s, u"pcm_s16le"_s}, {u"sample_rate"_s, 16000}};
        // Without vocabulary the "context_bias" key is absent, not an empty list; the comparison
        // of whole objects would show the difference.
        QTest::newRow("no vocabulary") << QStringList()
                                       << QJsonObject{{u"audio_format"_s, format}, {u"language"_s, u"fr"_s}};
        QTest::newRow("vocabulary") << QStringList{u"Pelko"_s, u"a/b"_s}
                                    << QJsonObject{{u"audio_format"_s, format},
                                                   {u"language"_s, u"fr"_s},
                                                   {u"context_bias"_s, QJsonArray{u"Pelko"_s, u"a/b"_s}}};
    }
    void theSessionIsConfiguredAndAudioLeavesInBatches()
    {
        QFETCH(QStringList, vocabulary);
        QFETCH(QJsonObject, session);
        auto engine = startedEngine(vocabulary);
        QVERIFY(engine);
        const RecordedRequest upgrade = m_server->upgrades().first();
        QCOMPARE(upgrade.path, u"/v1/audio/transcriptions/realtime"_s);
        QCOMPARE(upgrade.query.toString(), u"model=voxtral-mini-transcribe-realtime-2602"_s);
        QCOMPARE(upgrade.header("authorization"), QByteArray("Bearer key-m"));
        // Compared as parsed objects, so the order of the keys does not matter.
        QCOMPARE(QJsonDocument::fromJson(m_server->frames().first().payload).object(),
                 (QJsonObject{{u"type"_s, u"session.update"_s}, {u"session"_s, session}}));

        // Sizes are in bytes of 16-bit samples at 16 kHz, 32000 a second. 1000 bytes, about 31 ms,
        // are too few to be sent and are held back.
        engine->append(constantAudio(1000));
        // Real time for a frame sent too early to arrive; without it the count below would prove
        // little.
        spinFor(std::chrono::milliseconds(30));
        QCOMPARE(m_server->frames().size(), 1);
        engine->append(constantAudio(700));
        QVERIFY(m_server->waitForFrames(2));
        QCOMPARE(m_server->frames().at(1).text(),
                 uR"({"type":"input_audio.append","audio":")"_s
                     + QString::fromLatin1([] {
                           // Both pieces leave as one frame. As the audio is constant, a single
                           // buffer of 1700 bytes has the same content as 1000 and 700 joined.
                           QByteArray bytes;
                           constantAudio(1700).appendFirstChannel(bytes);
                           return bytes.toBase64();
                       }())
                     + uR"("})"_s);
        // 1700 bytes are 850 samples, about 0.053 s. Held audio is counted once it is sent.
        QCOMPARE(engine->sentSeconds(), 850 / 16000.0);
    }

    void eventsBecomeVolatileTextAndFinals()
    {
        auto engine = startedEngine();
        QVERIFY(engine);
        for (const QJsonObject &event : realtimeReplies(u"mistral"_s, u"events"_s))
            m_server->sendText(compactJson(event));
        // An empty string is the report that clears the volatile text, as when it has become
        // final.
        const QStringList volatiles{u"Hello"_s, u"Hello world"_s, QString(), u"Next"_s, QString(), QString(),
                                    u"tail"_s, QString()};
        QVERIFY(spinUntil([&] { return m_heard->volatiles.size() >= volatiles.size(); }));
        // The wait above ends as soon as enough reports are in; this gives any surplus ones time
        // to arrive and fail the exact comparison.
        spinFor(std::chrono::milliseconds(30));
        QCOMPARE(m_heard->volatiles, volatiles);
        // No audio is appended in this test, so these times are taken from the server's events;
        // times from the audio sent would all be 0.
        const QList<HeardFinal> finals{{u"Hello world"_s, 0.0, 1.5, std::nullopt},
                                       {u"Next one."_s, 1.5, 2.5, std::nullopt},
                                       {u"tail"_s, 3.0, 3.0, std::nullopt}};
        QCOMPARE(m_heard->finals, finals);
        QVERIFY(m_heard->failures.isEmpty());
    }

    void longVolatileTextIsMadeFinalAtOnce()
    {
        auto engine = startedEngine();
        QVERIFY(engine);
        engine->append(constantAudio(30 * 32000)); // 30 s in one batch
        QVERIFY(m_server->waitForFrames(2));
        // 400 characters are still allowed to stay volatile; the single "b" that follows makes 401
        // and tips the text over.
        m_server->sendText(compactJson({{u"type"_s, u"transcription.text.delta"_s}, {u"text"_s, QString(400, u'a')}}));
        QVERIFY(spinUntil([&] { return m_heard->volatiles.size() == 1; }));
        QVERIFY(m_heard->finals.isEmpty());
        m_server->sendText(compactJson({{u"type"_s, u"transcription.text.delta"_s}, {u"text"_s, u"b"_s}}));
        m_server->sendText(compactJson({{u"type"_s, u"transcription.text.delta"_s}, {u"text"_s, u"c"_s}}));
        // Three deltas give four reports: the 400 characters, the 401, the empty text once they
        // are final, and "c", which starts afresh.
        QVERIFY(spinUntil([&] { return m_heard->volatiles.size() == 4; }));
        // The final ends at the 30 s of audio sent so far and is given a start 2 s before that.
        QCOMPARE(m_heard->finals, (QList<HeardFinal>{{QString(400, u'a') + u'b', 28.0, 30.0, std::nullopt}}));
        QCOMPARE(m_heard->volatiles.last(), u"c"_s);
    }

    void failuresAreReportedOnce()
    {
        auto engine = startedEngine();
        QVERIFY(engine);
        // Both messages have to reach the log, although only the first is reported as a failure.
        QTest::ignoreMessage(QtCriticalMsg, "realtime upstream error=quota");
        QTest::ignoreMessage(QtCriticalMsg, "realtime upstream error=still quota");
        m_server->sendText(uR"({"type":"error","error":{"message":"quota"}})"_s);
        m_server->sendText(uR"({"type":"error","error":{"message":"still quota"}})"_s);
        QVERIFY(spinUntil([&] { return !m_heard->failures.isEmpty(); }));
        // The connection drops and every later batch fails to go out.
        m_server->dropConnection();
        spinFor(std::chrono::milliseconds(50));
        for (int i = 0; i < 3; ++i)
            engine->append(constantAudio(1600));
        spinFor(std::chrono::milliseconds(50));
        QCOMPARE(m_heard->failures.size(), 1);
        // The first failure is the one kept. Its text lacks the "Cloud: " prefix that the same
        // error carries when it fails the start.
        QCOMPARE(m_heard->failures.first().description, u"Live transcription ran into an error"_s);
    }

    void aLostConnectionIsReportedAndFinishDoesNotWait()
    {
        auto engine = startedEngine();
        QVERIFY(engine);
        m_server->dropConnection();
        QVERIFY(spinUntil([&] { return !m_heard->failures.isEmpty(); }));
        // Only the beginning is compared, as the reason after it depends on the socket.
        QVERIFY(m_heard->failures.first().description.startsWith(u"Cloud connection lost: "_s));
        QCoro::Task<> finishing = engine->finish();
        // The clock is not moved here, so finish() cannot be sitting out its time limit.
        QVERIFY(spinUntil([&] { return finishing.isReady(); }));
        // Finishing on a dead connection adds no second failure.
        QCOMPARE(m_heard->failures.size(), 1);
    }

    void flushSendsTheHeldAudioAndMakesTheVolatileTextFinal()
    {
        auto engine = startedEngine();
        QVERIFY(engine);
        engine->append(constantAudio(600));
        QCoro::Task<> flushing = engine->flush();
        // Held audio has to go out ahead of the flush message, or the server would flush without
        // it.
        QVERIFY(spinUntil([&] { return m_server->textFrameCount(uR"({"type":"input_audio.flush"})"_s) == 1; }));
        QCOMPARE(m_server->frames().size(), 3); // session, the held 600 bytes, flush
        // flush() gives the server 1.5 s on the manual clock for late text before it completes.
        advance(Milliseconds(1500));
        QVERIFY(spinUntil([&] { return flushing.isReady(); }));
        QVERIFY(m_heard->finals.isEmpty()); // nothing was pending

        m_server->sendText(compactJson({{u"type"_s, u"transcription.text.delta"_s}, {u"text"_s, u"pending"_s}}));
        QVERIFY(spinUntil([&] { return !m_heard->volatiles.isEmpty(); }));
        QCoro::Task<> again = engine->flush();
        QVERIFY(spinUntil([&] { return m_server->textFrameCount(uR"({"type":"input_audio.flush"})"_s) == 2; }));
        spinFor(std::chrono::milliseconds(10));
        advance(Milliseconds(1500));
        QVERIFY(spinUntil([&] { return again.isReady(); }));
        // The server sent no final text, so flush() turned the volatile text into one. It ends at
        // the audio sent, 300 samples or 0.01875 s, and its start stops at 0 where 2 s earlier
        // would be negative.
        QCOMPARE(m_heard->finals, (QList<HeardFinal>{{u"pending"_s, 0.0, 600 / 2 / 16000.0, std::nullopt}}));
    }

    void finishEndsTheStreamAndWaitsAtMostEightSeconds()
    {
        auto engine = startedEngine();
        QVERIFY(engine);
        m_server->sendText(compactJson({{u"type"_s, u"transcription.text.delta"_s}, {u"text"_s, u"last words"_s}}));
        QVERIFY(spinUntil([&] { return !m_heard->volatiles.isEmpty(); }));
        QCoro::Task<> finishing = engine->finish();
        QVERIFY(spinUntil([&] { return m_server->textFrameCount(uR"({"type":"input_audio.end"})"_s) == 1; }));
        // The flush goes out before the end message. It is frame 1 because no audio was held.
        QCOMPARE(m_server->frames().at(1).text(), uR"({"type":"input_audio.flush"})"_s);
        // The server does not answer, so finish() has to wait: 7.9 s is not enough, 8 s is.
        advance(Milliseconds(7900));
        QVERIFY(!finishing.isReady());
        advance(Milliseconds(100));
        QVERIFY(spinUntil([&] { return finishing.isReady(); }));
        // Both times are 0 because no audio was sent. The words are kept even though the server
        // did not confirm them.
        QCOMPARE(m_heard->finals, (QList<HeardFinal>{{u"last words"_s, 0.0, 0.0, std::nullopt}}));
        QVERIFY(m_server->waitForDisconnect());
        // Finished: audio is dropped and nothing more is reported.
        engine->append(constantAudio(3200));
        // 3200 bytes would be enough for a batch on a running engine, so the 0 shows that they
        // were dropped and not merely held.
        QCOMPARE(engine->sentSeconds(), 0.0);
        spinFor(std::chrono::milliseconds(30));
        QVERIFY(m_heard->failures.isEmpty());
    }

    void finishReturnsWhenTheServerIsDone()
    {
        // Called for the configuration and the flush as well, which get no reply; only the end
        // message is answered, the segment first and then the closing event.
        m_server->setReplier([](const WebSocketFrame &frame) {
            if (frame.text() == uR"({"type":"input_audio.end"})"_s)
                return QStringList{uR"({"type":"transcription.segment","text":"Done.","start":0,"end":0.5})"_s,
                                   uR"({"type":"transcription.done","text":"Done."})"_s};
            return QStringList();
        });
        auto engine = startedEngine();
        QVERIFY(engine);
        QCoro::Task<> finishing = engine->finish();
        // The clock stands still, so it is the closing event that ends the wait and not the eight
        // seconds.
        QVERIFY(spinUntil([&] { return finishing.isReady(); }));
        // The closing event repeats the text of the segment, which must not become a second final.
        QCOMPARE(m_heard->finals, (QList<HeardFinal>{{u"Done."_s, 0.0, 0.5, std::nullopt}}));
        QVERIFY(m_heard->failures.isEmpty());
    }
};

PELKO_TEST(MistralRealtimeTranscriberTest)
#include "tst_mistral_realtime_transcriber.moc"
