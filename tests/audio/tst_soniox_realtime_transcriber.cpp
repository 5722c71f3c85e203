/*
 * Runs SonioxRealtimeTranscriber against a local WebSocket server and a hand-driven clock, and
 * checks what it sends and what it reports. A test gets its engine from makeEngine() or
 * startedEngine(), which hook the callbacks to m_heard, m_translations and m_timings; play() then
 * feeds it one server reply and waits for the effect. Two settings flags remember that the service
 * refused strict hints or translation, and later configurations leave the refused part out. Each
 * test gets fresh settings, so such a flag does not leak into the next.
 */
#include "audio/cloud/soniox_realtime_transcriber.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "support/fake_websocket_server.h"
#include "support/log_capture.h"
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

namespace tst_soniox_realtime_transcriber_detail {

// One translation callback. The optional times keep "no time known" apart from 0, and the
// defaulted comparison lets whole lists be checked at once.
struct Translation {
    QString text;
    std::optional<double> start;
    std::optional<double> end;
    bool operator==(const Translation &) const = default;
};

} // namespace tst_soniox_realtime_transcriber_detail

class SonioxRealtimeTranscriberTest : public QObject
{
    Q_OBJECT
    using Translation = tst_soniox_realtime_transcriber_detail::Translation;

    RealtimeTestBed m_bed;
    // This and m_clock refer to the bed's smart pointers themselves, not to what they point at, so
    // they show whatever setUp() stores there. m_bed has to be declared first.
    std::unique_ptr<FakeWebSocketServer> &m_server = m_bed.server;
    std::shared_ptr<ManualClock> &m_clock = m_bed.clock;
    std::shared_ptr<Settings> m_settings;
    // Replaced by makeEngine(), so it belongs to the engine made last.
    std::shared_ptr<Heard> m_heard;
    QList<Translation> m_translations;
    QList<double> m_timings;

    std::shared_ptr<SonioxRealtimeTranscriber> makeEngine(SpeechLanguage language = SpeechLanguage::enUS,
                                                          std::optional<TranslationLanguage> target = {})
    {
        auto engine = std::make_shared<SonioxRealtimeTranscriber>(u"key-s"_s, language);
        // Has to come before start(), which opens the connection.
        engine->redirectForTesting(m_server->url());
        engine->setTranslationTarget(target);
        m_heard = Heard::listenTo(*engine);
        engine->onTranslation = [this](const QString &text, std::optional<double> start, std::optional<double> end) {
            m_translations << Translation{text, start, end};
        };
        engine->onTokenTiming = [this](double end, double, Date) { m_timings << end; };
        return engine;
    }

    // Returns null when the start fails, so callers verify the pointer before using it.
    std::shared_ptr<SonioxRealtimeTranscriber> startedEngine(std::optional<TranslationLanguage> target = {})
    {
        auto engine = makeEngine(SpeechLanguage::enUS, target);
        const auto started = QCoro::waitFor(engine->start());
        return started ? engine : nullptr;
    }

    // Sends one reply and waits until the engine has read it (every reply ends in a volatile update or a failure).
    void play(const QJsonObject &reply)
    {
        // Counted before sending, since the wait is for growth. A reply that causes neither a
        // volatile update nor a failure would make the wait time out.
        const qsizetype before = m_heard->volatiles.size() + m_heard->failures.size();
        m_server->sendText(compactJson(reply));
        QVERIFY(spinUntil([&] { return m_heard->volatiles.size() + m_heard->failures.size() > before; }));
    }


private Q_SLOTS:
    void init()
    {
        QVERIFY(m_bed.setUp());
        m_settings = std::make_shared<Settings>();
        // The engine looks up its refusal flags in the standard settings, so the test instance is
        // installed there before an engine exists.
        Settings::setStandard(m_settings);
        m_translations.clear();
        m_timings.clear();
    }
    void cleanup()
    {
        Settings::setStandard(nullptr);
        m_bed.tearDown();
    }

    void theConfigurationFollowsLanguageGrantTargetAndFlags_data()
    {
        QTest::addColumn<SpeechLanguage>("language");
        QTest::addColumn<QString>("grantId");
        QTest::addColumn<std::optional<TranslationLanguage>>("target");
        QTest::addColumn<bool>("strictRefused");
        QTest::addColumn<bool>("translationRefused");
        QTest::addColumn<QJsonObject>("differences"); // the members beyond the fixed ones; null removes one

        // A typed empty optional, because a bare nullopt would not match the column type.
        const std::optional<TranslationLanguage> none;
        const QJsonArray en{u"en"_s};
        // Without a grant id the message carries the fixed client_reference_id; the rows with a
        // grant leave it out.
        QTest::newRow("english, strict, no grant") << SpeechLanguage(SpeechLanguage::enUS) << QString() << none
                                                   << false << false
                                                   << QJsonObject{{u"language_hints"_s, en},
                                                                  {u"language_hints_strict"_s, true},
                                                                  {u"client_reference_id"_s, u"pelko"_s}};
        // Chinese adds English as a second hint and gets no strict member, even though no refusal
        // is stored.
        QTest::newRow("chinese never strict") << SpeechLanguage(SpeechLanguage::zhCN) << u"g-1"_s << none << false
                                              << false
                                              << QJsonObject{{u"language_hints"_s, QJsonArray{u"zh"_s, u"en"_s}}};
        // Japanese has a single hint, and the stored refusal is what keeps the strict member out.
        QTest::newRow("strict refused once") << SpeechLanguage(SpeechLanguage::jaJP) << u"g-1"_s << none << true
                                             << false << QJsonObject{{u"language_hints"_s, QJsonArray{u"ja"_s}}};
        // Region and script are dropped: enGB gives the hint en, and zhHans the target zh.
        QTest::newRow("translation into chinese")
            << SpeechLanguage(SpeechLanguage::enGB) << u"g-1"_s
            << std::optional(TranslationLanguage(TranslationLanguage::zhHans)) << false << false
            << QJsonObject{{u"language_hints"_s, en},
                           {u"language_hints_strict"_s, true},
                           {u"translation"_s,
                            QJsonObject{{u"type"_s, u"one_way"_s}, {u"target_language"_s, u"zh"_s}}}};
        // The two refusals are independent: the target is set but no translation member appears,
        // and the strict hint stays.
        QTest::newRow("translation refused once")
            << SpeechLanguage(SpeechLanguage::frFR) << u"g-1"_s
            << std::optional(TranslationLanguage(TranslationLanguage::german)) << false << true
            << QJsonObject{{u"language_hints"_s, QJsonArray{u"fr"_s}}, {u"language_hints_strict"_s, true}};
    }
    void theConfigurationFollowsLanguageGrantTargetAndFlags()
    {
        QFETCH(SpeechLanguage, language);
        QFETCH(QString, grantId);
        QFETCH(std::optional<TranslationLanguage>, target);
        QFETCH(bool, strictRefused);
        QFETCH(bool, translationRefused);
        QFETCH(QJsonObject, differences);
        if (strictRefused)
            m_settings->setBool(QString::fromLatin1(kSonioxStrictUnsupportedKey), true);
        if (translationRefused)
            m_settings->setBool(QString::fromLatin1(kSonioxTranslationUnsupportedKey), true);
        auto engine = makeEngine(language, target);
        engine->setGrantId(grantId);

        QJsonObject expected{{u"model"_s, u"stt-rt-v6"_s},         {u"audio_format"_s, u"pcm_s16le"_s},
                             {u"sample_rate"_s, 16000},              {u"num_channels"_s, 1},
                             {u"enable_endpoint_detection"_s, true}, {u"enable_speaker_diarization"_s, true}};
        for (auto it = differences.begin(); it != differences.end(); ++it)
            expected.insert(it.key(), it.value());
        const QByteArray message = engine->configurationMessage();
        // Whitespace is checked on the raw bytes, because the parsed comparison below cannot see
        // it. None of the expected values contains a space.
        QVERIFY(!message.contains(' ') && !message.contains('\n'));
        // Compares whole objects, so a member too many fails as well as one missing, while order
        // does not matter.
        QCOMPARE(QJsonDocument::fromJson(message).object(), expected);
    }

    void theConnectionSpeaksTheSonioxProtocol()
    {
        auto engine = startedEngine();
        QVERIFY(engine);
        const RecordedRequest upgrade = m_server->upgrades().first();
        QCOMPARE(upgrade.path, u"/transcribe-websocket"_s);
        // The key travels in the header, which is why the query must be empty.
        QVERIFY(upgrade.query.isEmpty());
        QCOMPARE(upgrade.header("authorization"), QByteArray("Bearer key-s"));
        // A finished start() does not mean the server has read the first frame, so wait for it.
        QVERIFY(m_server->waitForFrames(1));
        QCOMPARE(m_server->frames().first().text(), QString::fromUtf8(engine->configurationMessage()));

        // Keepalive every 15 s of quiet.
        m_clock->advance(Milliseconds(14000));
        // The manual clock stands still meanwhile; this real time lets a keepalive sent too early
        // reach the server.
        spinFor(std::chrono::milliseconds(30));
        QCOMPARE(m_server->textFrameCount(uR"({"type":"keepalive"})"_s), 0);
        m_clock->advance(Milliseconds(1000));
        QVERIFY(spinUntil([&] { return m_server->textFrameCount(uR"({"type":"keepalive"})"_s) == 1; }));

        // No reply to the finalize message is sent here, so flush() returns when its 1.5 s wait
        // runs out on the manual clock.
        QCoro::Task<> flushing = engine->flush();
        QVERIFY(spinUntil([&] { return m_server->textFrameCount(uR"({"type":"finalize"})"_s) == 1; }));
        spinFor(std::chrono::milliseconds(10)); // the send completes before the wait begins
        m_clock->advance(Milliseconds(1500));
        QVERIFY(spinUntil([&] { return flushing.isReady(); }));

        // Finish ends the stream with an empty text frame.
        QCoro::Task<> finishing = engine->finish();
        QVERIFY(spinUntil([&] { return m_server->textFrameCount(QString()) == 1; }));
        // finish() completes after the server closes the connection, and a close that follows the
        // end of the stream is not counted as a failure.
        m_server->closeConnection();
        QVERIFY(spinUntil([&] { return finishing.isReady(); }));
        QVERIFY(m_heard->failures.isEmpty());
    }

    void repliesBecomeFinalsWithSpeakersAndMarkers_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QList<HeardFinal>>("finals");
        QTest::addColumn<QString>("lastVolatile");
        // A change of speaker cuts the text into two finals, though one reply brings both.
        QTest::newRow("two speakers in one reply")
            << u"two_speakers"_s
            << QList<HeardFinal>{{u"Hello there."_s, 0.1, 0.9, u"1"_s}, {u"Hi!"_s, 1.0, 1.4, u"2"_s}} << QString();
        // The marker stays out of the text: the final reads "One two" and spans 0.0 to 0.8.
        QTest::newRow("a final <fin> ends, a volatile <end> does not")
            << u"markers"_s << QList<HeardFinal>{{u"One two"_s, 0.0, 0.8, std::nullopt}} << QString();
        QTest::newRow("finished flushes without tokens")
            << u"finished"_s << QList<HeardFinal>{{u"Last words"_s, 0.2, 1.2, std::nullopt}} << QString();
        QTest::newRow("only volatile tokens") << u"volatile_only"_s << QList<HeardFinal>{} << u"Working"_s;
    }
    void repliesBecomeFinalsWithSpeakersAndMarkers()
    {
        QFETCH(QString, scenario);
        QFETCH(QList<HeardFinal>, finals);
        QFETCH(QString, lastVolatile);
        auto engine = startedEngine();
        QVERIFY(engine);
        const QList<QJsonObject> replies = realtimeReplies(u"soniox"_s, scenario);
        // Loops by reference over the named list, so the address comparison below can pick out the
        // second reply.
        for (const QJsonObject &reply : replies) {
            play(reply);
            // The sentence of a reply is only cut by what that reply says.
            if (scenario == u"markers"_s && &reply == &replies.at(1))
                QVERIFY(m_heard->finals.isEmpty());
        }
        QCOMPARE(m_heard->finals, finals);
        QCOMPARE(m_heard->volatiles.last(), lastVolatile);
        QVERIFY(m_heard->failures.isEmpty());
        if (scenario == u"two_speakers"_s)
            QCOMPARE(m_timings, QList<double>{1.6}); // markers and translations carry no timing
        // Volatile tokens are timed as well, here with an end of 0.7.
        if (scenario == u"volatile_only"_s)
            QCOMPARE(m_timings, QList<double>{0.7});
    }

    void anErrorReplyReportsOnlyTheFailureAndRemembersTheRefusal_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("withTarget");
        QTest::addColumn<bool>("strictRefused");
        QTest::addColumn<bool>("translationRefused");
        QTest::addColumn<QString>("logged");
        const QString translation = u"TRANSLATION to this language is unavailable"_s;
        // The same refusal is remembered when a target was set and ignored in the next row, where
        // the engine had not asked for a translation.
        QTest::newRow("translation, with a target") << u"error_with_tokens"_s << true << false << true << translation;
        QTest::newRow("translation, no target") << u"error_with_tokens"_s << false << false << false << translation;
        QTest::newRow("strict hints") << u"strict_rejected"_s << false << true << false
                                      << u"language_hints_strict is not supported for this model"_s;
    }
    void anErrorReplyReportsOnlyTheFailureAndRemembersTheRefusal()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, withTarget);
        QFETCH(bool, strictRefused);
        QFETCH(bool, translationRefused);
        QFETCH(QString, logged);
        auto engine = startedEngine(withTarget ? std::optional(TranslationLanguage(TranslationLanguage::french))
                                               : std::nullopt);
        QVERIFY(engine);
        pelko::test::LogCapture log;
        for (const QJsonObject &reply : realtimeReplies(u"soniox"_s, scenario))
            play(reply);
        // A second error changes nothing for the user; it is only logged.
        m_server->sendText(uR"({"error_code":500,"error_message":"again"})"_s);
        // The second error goes out without play(), which would wait in vain: it adds no failure
        // and no volatile update. The log is the one place where its arrival shows.
        QVERIFY(spinUntil([] { return pelko::test::LogCapture::all().contains(u"realtime upstream error=again"_s); }));
        QVERIFY(pelko::test::LogCapture::all().contains(u"realtime upstream error="_s + logged));

        QCOMPARE(m_heard->failures.size(), 1);
        // The failure carries a general sentence; the server's own message goes to the log.
        QCOMPARE(m_heard->failures.first().description, u"Cloud: Live transcription ran into an error"_s);
        QVERIFY(m_heard->finals.isEmpty());
        // Even the usual volatile update is left out when a reply is an error.
        QVERIFY(m_heard->volatiles.isEmpty());
        QCOMPARE(m_settings->boolValue(QString::fromLatin1(kSonioxStrictUnsupportedKey)).value_or(false),
                 strictRefused);
        QCOMPARE(m_settings->boolValue(QString::fromLatin1(kSonioxTranslationUnsupportedKey)).value_or(false),
                 translationRefused);
    }

    void translationUnitsSpanTheFinalsBeforeThem()
    {
        auto engine = startedEngine(TranslationLanguage(TranslationLanguage::french));
        QVERIFY(engine);
        const QList<QJsonObject> replies = realtimeReplies(u"soniox"_s, u"translation"_s);
        for (const QJsonObject &reply : replies)
            play(reply);
        // The first Bonjour comes before a final, so it has no times. The next two units share the
        // span 1.0 to 2.0 of the finals ahead of them, and Suivant gets the new span 2.5 to 2.9.
        const QList<Translation> expected{{u"Bonjour"_s, std::nullopt, std::nullopt},
                                          {u"Bonjour"_s, 1.0, 2.0},
                                          {u" monde"_s, 1.0, 2.0},
                                          {u"Suivant"_s, 2.5, 2.9}};
        QCOMPARE(m_translations, expected);
        QVERIFY(m_heard->finals.isEmpty()); // no marker: the sentence is still open

        // A translation refused mid-stream stops the callbacks at once.
        m_settings->setBool(QString::fromLatin1(kSonioxTranslationUnsupportedKey), true);
        // The reply still brings its volatile update, so play() returns, but the count stays at
        // four: the flag takes effect while replies arrive and not just at the start.
        play(replies.last());
        QCOMPARE(m_translations.size(), expected.size());
    }
};

PELKO_TEST(SonioxRealtimeTranscriberTest)
#include "tst_soniox_realtime_transcriber.moc"
