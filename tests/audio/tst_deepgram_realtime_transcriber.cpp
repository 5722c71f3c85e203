/*
 * Checks the Deepgram engine against a fake server: the listen URL, how words are joined, the
 * control messages on the connection and how replies become volatile text, finals and timings. URL
 * and joining are tested without a connection; the rest goes through startedEngine, which hooks up
 * the listeners and then waits for start. Waits inside the engine follow the manual clock of the
 * shared test bed, while frames and replies need the event loop, so tests advance the one and spin
 * the other.
 */
#include "audio/cloud/deepgram_realtime_transcriber.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "support/fake_websocket_server.h"
#include "support/log_capture.h"
#include "support/realtime_engine_harness.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

class DeepgramRealtimeTranscriberTest : public QObject
{
    Q_OBJECT
    RealtimeTestBed m_bed;
    // These refer to the bed's own smart pointers, so they follow when setUp installs new objects.
    // m_bed must stay declared above them, as members are initialised in order of declaration.
    std::unique_ptr<FakeWebSocketServer> &m_server = m_bed.server;
    std::shared_ptr<ManualClock> &m_clock = m_bed.clock;
    std::shared_ptr<Heard> m_heard;
    QList<double> m_timings;

    std::shared_ptr<DeepgramRealtimeTranscriber> startedEngine()
    {
        auto engine = std::make_shared<DeepgramRealtimeTranscriber>(u"key-d"_s, SpeechLanguage::enUS);
        engine->redirectForTesting(m_server->url());
        // Listeners go in before start, so nothing reported during connecting is missed. m_heard
        // is new for each engine.
        m_heard = Heard::listenTo(*engine);
        // Only the end time is kept. The callback captures the fixture, which outlives the engines
        // made in its test functions.
        engine->onTokenTiming = [this](double end, double, Date) { m_timings << end; };
        // waitFor runs an event loop until start completes, so the fake server in this same thread
        // can answer meanwhile.
        const auto started = QCoro::waitFor(engine->start());
        return started ? engine : nullptr;
    }


private Q_SLOTS:
    void init()
    {
        QVERIFY(m_bed.setUp());
        // QtTest uses one object for all test functions, so timings from the previous one would
        // otherwise remain.
        m_timings.clear();
    }
    void cleanup()
    {
        m_bed.tearDown();
    }

    void theListenURLCarriesTheQueryInOrder_data()
    {
        QTest::addColumn<SpeechLanguage>("language");
        QTest::addColumn<QStringList>("keyterms");
        QTest::addColumn<QString>("language_");
        QTest::addColumn<QString>("keytermQuery");
        // Four words and exactly 40 characters: 17 up to the last space, then 23. It sits on both
        // limits and must be kept.
        const QString fourWords40 = u"alpha beta gamma deltadeltadeltadelta123"_s;
        QTest::newRow("british english") << SpeechLanguage(SpeechLanguage::enGB) << QStringList() << u"en-GB"_s
                                         << QString();
        QTest::newRow("chinese") << SpeechLanguage(SpeechLanguage::zhCN) << QStringList() << u"zh-CN"_s << QString();
        QTest::newRow("japanese") << SpeechLanguage(SpeechLanguage::jaJP) << QStringList() << u"ja"_s << QString();
        // Each term fails for its own reason: empty, only spaces, 41 characters, five words. With
        // none left, the query has no keyterm at all.
        QTest::newRow("no usable term")
            << SpeechLanguage(SpeechLanguage::ruRU)
            << QStringList{QString(), u"   "_s, QString(41, u'x'), u"one two three four five"_s} << u"ru"_s
            << QString();
        // Kept terms are not tidied: the double space stays as %20%20 and the repeated term
        // appears twice. A literal plus becomes %2B, since a bare one may be read as a space.
        QTest::newRow("kept terms, encoded, in order, repeated")
            << SpeechLanguage(SpeechLanguage::frFR)
            << QStringList{fourWords40, u"Köln & Co+"_s, u"a  b"_s, u"a  b"_s, u"x/y=z~_.-"_s} << u"fr"_s
            << u"&keyterm=alpha%20beta%20gamma%20deltadeltadeltadelta123&keyterm=K%C3%B6ln%20%26%20Co%2B"
               u"&keyterm=a%20%20b&keyterm=a%20%20b&keyterm=x%2Fy%3Dz~_.-"_s;
    }
    void theListenURLCarriesTheQueryInOrder()
    {
        QFETCH(SpeechLanguage, language);
        QFETCH(QStringList, keyterms);
        QFETCH(QString, language_);
        QFETCH(QString, keytermQuery);
        DeepgramRealtimeTranscriber engine(u"k"_s, language, keyterms);
        // The URL depends only on the constructor's arguments, so no start is needed.
        const QUrl url = engine.listenURL();
        QCOMPARE(url.scheme(), u"wss"_s);
        QCOMPARE(url.path(), u"/v1/listen"_s);
        // The fully encoded form is compared, because QUrl's default form may show %20 as a plain
        // space and hide an encoding error. Parameter order counts too.
        QCOMPARE(url.query(QUrl::FullyEncoded),
                 u"model=nova-3&language="_s + language_
                     + u"&encoding=linear16&sample_rate=16000&channels=1&interim_results=true&punctuate=true"
                       u"&smart_format=true&endpointing=300&utterance_end_ms=1200"_s
                     + keytermQuery);
    }

    void wordsJoinWithOneSpaceExceptAtACJKSeam_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("joined");
        // Both sides are trimmed first, tab included, and then one space is put between them.
        QTest::newRow("latin") << u"Hello "_s << u"\tworld "_s << u"Hello world"_s;
        QTest::newRow("chinese then latin") << u"你好"_s << u"world"_s << u"你好world"_s;
        QTest::newRow("latin then full-width") << u"Hi"_s << u"！"_s << u"Hi！"_s;
        // Kana does not count as CJK for this rule, so a space is added, unlike after the Han
        // characters above.
        QTest::newRow("kana is not CJK here") << u"こんにちは"_s << u"world"_s << u"こんにちは world"_s;
        QTest::newRow("empty first") << u"  "_s << u"x "_s << u"x"_s;
        QTest::newRow("empty second") << u" x"_s << QString() << u"x"_s;
    }
    void wordsJoinWithOneSpaceExceptAtACJKSeam()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, joined);
        QCOMPARE(DeepgramRealtimeTranscriber::joinWords(first, second), joined);
    }

    void theConnectionSpeaksTheDeepgramProtocol()
    {
        auto engine = startedEngine();
        QVERIFY(engine);
        const RecordedRequest upgrade = m_server->upgrades().first();
        QCOMPARE(upgrade.path, u"/v1/listen"_s);
        QCOMPARE(upgrade.query.queryItemValue(u"utterance_end_ms"_s), u"1200"_s);
        QCOMPARE(upgrade.header("authorization"), QByteArray("Token key-d"));
        const QString keepalive = uR"({"type":"KeepAlive"})"_s;
        // The first keepalive goes out on connecting, without any clock movement.
        QVERIFY(m_server->waitForFrames(1));
        QCOMPARE(m_server->frames().first().text(), keepalive);

        // At 4000 ms there is still one keepalive; the next 1000 ms reach 5000 and bring the
        // second.
        m_clock->advance(Milliseconds(4000));
        spinFor(std::chrono::milliseconds(30));
        QCOMPARE(m_server->textFrameCount(keepalive), 1);
        m_clock->advance(Milliseconds(1000));
        QVERIFY(spinUntil([&] { return m_server->textFrameCount(keepalive) == 2; }));

        // flush first sends its message, then waits 1500 ms on the manual clock for the last
        // results.
        QCoro::Task<> flushing = engine->flush();
        QVERIFY(spinUntil([&] { return m_server->textFrameCount(uR"({"type":"Finalize"})"_s) == 1; }));
        spinFor(std::chrono::milliseconds(10)); // the send completes before the wait begins
        m_clock->advance(Milliseconds(1500));
        QVERIFY(spinUntil([&] { return flushing.isReady(); }));

        QCoro::Task<> finishing = engine->finish();
        QVERIFY(spinUntil([&] { return m_server->textFrameCount(uR"({"type":"CloseStream"})"_s) == 1; }));
        // The server's close ends finish without the clock moving, and a close at this stage is
        // not reported as a failure.
        m_server->closeConnection();
        QVERIFY(spinUntil([&] { return finishing.isReady(); }));
        QVERIFY(m_heard->failures.isEmpty());
    }

    void repliesBuildSentences_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QList<HeardFinal>>("finals");
        QTest::addColumn<QStringList>("volatiles");
        QTest::addColumn<QList<double>>("timings");
        QTest::newRow("interim results are only volatile")
            << u"interim"_s << QList<HeardFinal>{} << QStringList{u"Hel"_s, u"Hello there"_s}
            << QList<double>{0.4, 0.8};
        // The provisional "how are" is shown after the settled "Hello" but does not enter the
        // final, which ends at 1.1, the last timing.
        QTest::newRow("a final extends the sentence, speech_final reports it")
            << u"final_extends"_s << QList<HeardFinal>{{u"Hello world"_s, 0.0, 1.1, std::nullopt}}
            << QStringList{u"Hello"_s, u"Hello how are"_s, QString()} << QList<double>{0.5, 0.9, 1.1};
        QTest::newRow("utterance end flushes; unknown types change nothing")
            << u"utterance_end"_s << QList<HeardFinal>{{u"Good morning"_s, 2.0, 3.0, std::nullopt}}
            << QStringList{u"Good morning"_s, QString(), QString()} << QList<double>{3.0};
        QTest::newRow("chinese loses its inner spaces")
            << u"chinese"_s << QList<HeardFinal>{{u"你好世界ok"_s, 0.0, 1.0, std::nullopt}}
            << QStringList{u"你好世界"_s, QString()} << QList<double>{1.0};
        // Each such reply still publishes an empty volatile, which gives the test something to
        // wait for, but no final and no timing.
        QTest::newRow("results of unexpected shape read as empty")
            << u"unexpected_shapes"_s << QList<HeardFinal>{} << QStringList{QString(), QString(), QString()}
            << QList<double>{};
    }
    void repliesBuildSentences()
    {
        QFETCH(QString, scenario);
        QFETCH(QList<HeardFinal>, finals);
        QFETCH(QStringList, volatiles);
        QFETCH(QList<double>, timings);
        auto engine = startedEngine();
        QVERIFY(engine);
        for (const QJsonObject &reply : realtimeReplies(u"deepgram"_s, scenario))
            m_server->sendText(compactJson(reply));
        // Waits for at least the expected number, then a little longer, so that a surplus callback
        // shows up in the exact comparisons.
        QVERIFY(spinUntil([&] { return m_heard->volatiles.size() >= volatiles.size(); }));
        spinFor(std::chrono::milliseconds(50));
        QCOMPARE(m_heard->finals, finals);
        QCOMPARE(m_heard->volatiles, volatiles);
        QCOMPARE(m_timings, timings);
        QVERIFY(m_heard->failures.isEmpty());
    }

    void anErrorReplyShowsOnlyTheGenericText()
    {
        auto engine = startedEngine();
        QVERIFY(engine);
        // The test fails if this line is not logged. It covers only the first error; the second is
        // caught by the log capture below.
        QTest::ignoreMessage(QtCriticalMsg, "realtime upstream error=Deepgram rejected the stream");
        for (const QJsonObject &reply : realtimeReplies(u"deepgram"_s, u"error"_s))
            m_server->sendText(compactJson(reply));
        // The first failure must have arrived before the second error is sent, or the count at the
        // end would not show that the repeat was suppressed.
        QVERIFY(spinUntil([&] { return !m_heard->failures.isEmpty(); }));
        {
            // Waits for the engine to have read the second error (it logs it) rather than for a fixed time, which a
            // busy machine can outlast.
            const test::LogCapture log;
            m_server->sendText(uR"({"type":"Error","message":"second"})"_s);
            QVERIFY(spinUntil([] { return test::LogCapture::all().contains(u"realtime upstream error=second"_s); }));
        }
        // The second error was read and logged, yet the caller still has just one failure.
        QCOMPARE(m_heard->failures.size(), 1);
        QCOMPARE(m_heard->failures.first().description, u"Cloud: Live transcription ran into an error"_s);
        QVERIFY(m_heard->volatiles.isEmpty());
    }
};

PELKO_TEST(DeepgramRealtimeTranscriberTest)
#include "tst_deepgram_realtime_transcriber.moc"
