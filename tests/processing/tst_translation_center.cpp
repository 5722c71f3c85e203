// The translation centre with its real engines: the AI translator against the fake gateway, and the system
// engine through a bridge served by a scripted session host. Which lines reach an engine, which engine, the
// fall-backs, and the one message the user reads.
#include "core/clock.h"
#include "core/settings.h"
#include "model/stable_hash.h"
#include "processing/system_translation_bridge.h"
#include "processing/translation_center.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"
#include "translation_fixtures.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_translation_center_detail {

// "id:engine:state:text" per record, in the order they came.
QStringList summary(const QList<TranslationSegment> &records)
{
    QStringList result;
    for (const TranslationSegment &record : records)
        result.append(QString::number(record.segmentID) + u':' + record.engine + u':' + record.state.toRaw() + u':'
                      + record.text);
    return result;
}

} // namespace tst_translation_center_detail

// The helpers block until the translation coroutine has finished, so a test can check records,
// messages and request counts straight after the call. The tests share no state of their own: what
// they change sits in m_setup, which is set up and torn down around each of them.
class TranslationCenterTest : public QObject
{
    Q_OBJECT

    TranslationSetup m_setup;

    // By default an English recording goes into simplified Chinese through the AI engine. The ids
    // in the expected records are positions in texts, starting at 0.
    QList<TranslationSegment> translate(const QStringList &texts, SpeechLanguage source = SpeechLanguage::enUS,
                                        TranslationLanguage target = TranslationLanguage::zhHans,
                                        TranslationEngine engine = TranslationEngine::ai,
                                        const QStringList &context = {})
    {
        // waitFor runs an event loop until the task is done, so replies and signals are delivered
        // during this call and a spy made before it sees them.
        return QCoro::waitFor(
            m_setup.center->translate(transcriptLines(texts), source, target, engine, context));
    }
    // The same call reduced to its summary, without context, for tests that compare ids, engines,
    // states and texts. Use translate() where language, time or hash matter.
    QStringList translated(const QStringList &texts, SpeechLanguage source = SpeechLanguage::enUS,
                           TranslationLanguage target = TranslationLanguage::zhHans,
                           TranslationEngine engine = TranslationEngine::ai)
    {
        return tst_translation_center_detail::summary(translate(texts, source, target, engine));
    }
    // The system engine translates "Hello" into "zh-Hans:Hello".
    qsizetype systemBatches() const { return m_setup.systemBatches().size(); }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function and also around each data row, so
    // one row's errors or blocked pairs are not carried into the next.
    void init() { m_setup.setUp(); }
    void cleanup() { m_setup.tearDown(); }

    void blankLinesGetNoRecordAndTouchNothing()
    {
        // The spy is made before both calls, so the zero at the end covers the empty list as well
        // as the blank lines.
        QSignalSpy messages(m_setup.center.get(), &TranslationCenter::lastErrorChanged);
        QVERIFY(translate({}).isEmpty());
        QVERIFY(translate({u""_s, u"  \t "_s}).isEmpty());
        QVERIFY(m_setup.gateway->completions().isEmpty());
        QVERIFY(m_setup.host->sessions.isEmpty());
        QCOMPARE(messages.count(), 0);
    }

    // Fillers first, then the lines already in the target language, then the engine's; neither of the first two
    // reaches an engine. A line break alone is text; only spaces and tabs make a line blank.
    void recordsComeInGroupsAndOnlyTheRestReachesTheEngine()
    {
        // Ids 0 to 5 in order: 1 and 4 are fillers, 2 is blank, 3 is Chinese already, and 0 and 5
        // are left for the engine.
        const QList<TranslationSegment> records =
            translate({u"Let us begin."_s, u"嗯嗯"_s, u"   "_s, u"我们开始吧"_s, u"OK"_s, u"The end."_s});
        QCOMPARE(tst_translation_center_detail::summary(records),
                 (QStringList{u"1:filler:done:"_s, u"4:filler:done:"_s, u"3:same-language:done:"_s,
                              u"0:ai:done:译:Let us begin."_s, u"5:ai:done:译:The end."_s}));
        // Both remaining lines travel in one request, although other lines stood between them in
        // the transcript.
        QCOMPARE(m_setup.gateway->completions().size(), 1);
        QCOMPARE(TranslationGateway::numberedLines(TranslationGateway::userMessage(m_setup.gateway->completions().first())),
                 (QStringList{u"Let us begin."_s, u"The end."_s}));
        // Fillers and lines already in the target language are stamped like engine results: with
        // the target language and the time.
        for (const TranslationSegment &record : records) {
            QCOMPARE(record.language, u"zh-Hans"_s);
            // Exact equality holds only while the shared clock stands still between the
            // translation and this check.
            QCOMPARE(record.createdAt, Clock::shared().now());
        }
        QCOMPARE(records.last().sourceHash, fnv1aHash(u"The end."_s));
        QCOMPARE(m_setup.center->lastEngineUsed(), TranslationEngine::ai);
    }

    void aRecordingInTheTargetLanguageIsNeverTranslated_data()
    {
        // Qt Test checks the type of each streamed value against its column, so the constants are
        // wrapped in the column's type explicitly.
        QTest::addColumn<SpeechLanguage>("source");
        QTest::addColumn<TranslationLanguage>("target");
        QTest::newRow("en-US into en") << SpeechLanguage(SpeechLanguage::enUS)
                                       << TranslationLanguage(TranslationLanguage::english);
        QTest::newRow("zh-CN into zh-Hans") << SpeechLanguage(SpeechLanguage::zhCN)
                                            << TranslationLanguage(TranslationLanguage::zhHans);
    }
    void aRecordingInTheTargetLanguageIsNeverTranslated()
    {
        QFETCH(SpeechLanguage, source);
        QFETCH(TranslationLanguage, target);
        // The recording's language decides here, not the text of the line: "早上好" in an English
        // recording into English is left alone too, and so is "12:30", which has no letters.
        QStringList result = translated({u"Good morning"_s, u"早上好"_s, u"12:30"_s}, source, target);
        // A Chinese line into Chinese is set apart before the pair is compared: it may come first.
        result.sort();
        // Sorting the strings gives the order of the ids because each id here is a single digit.
        QCOMPARE(result, (QStringList{u"0:same-language:done:"_s, u"1:same-language:done:"_s,
                                      u"2:same-language:done:"_s}));
        QVERIFY(m_setup.gateway->completions().isEmpty());
    }

    void lineInTargetLanguage_data()
    {
        // The recording is a column of its own because letters alone can't settle every case: the
        // same Latin line gives different answers for different recordings and targets.
        QTest::addColumn<QString>("line");
        QTest::addColumn<SpeechLanguage>("recording");
        QTest::addColumn<TranslationLanguage>("target");
        QTest::addColumn<bool>("already");
        // Typed constants keep the streamed values in the column's type and the rows short.
        const SpeechLanguage zh = SpeechLanguage::zhCN;
        const SpeechLanguage fr = SpeechLanguage::frFR;
        const SpeechLanguage ja = SpeechLanguage::jaJP;
        // Latin text in a recording whose own language isn't written in Latin letters counts as
        // English.
        QTest::newRow("Latin in a Chinese recording, into en") << u"Machine learning"_s << zh
                                                               << TranslationLanguage(TranslationLanguage::english)
                                                               << true;
        // The same line is not taken for French: the recording gives no sign of it, so the line
        // still needs translating.
        QTest::newRow("Latin in a Chinese recording, into fr") << u"Machine learning"_s << zh
                                                               << TranslationLanguage(TranslationLanguage::french)
                                                               << false;
        // With a French recording, Latin letters are enough, and neither the accent nor the comma
        // gets in the way.
        QTest::newRow("Latin in a French recording, into fr") << u"Très bien, merci"_s << fr
                                                              << TranslationLanguage(TranslationLanguage::french)
                                                              << true;
        // One Han word is enough to make the line mixed, so it goes to the engine even though
        // "GPU" is Latin.
        QTest::newRow("Latin with Han, into en") << u"GPU 很快"_s << zh
                                                 << TranslationLanguage(TranslationLanguage::english) << false;
        // Han characters are shared by Chinese and Japanese, so without kana a line doesn't count
        // as Japanese.
        QTest::newRow("Han only, into ja") << u"先生"_s << zh << TranslationLanguage(TranslationLanguage::japanese)
                                           << false;
        // Kana beside Han is what marks a line as Japanese; compare the row above, with the same
        // "先生" alone.
        QTest::newRow("kana, into ja") << u"ありがとう、先生"_s << ja
                                       << TranslationLanguage(TranslationLanguage::japanese) << true;
        // Kana doesn't outweigh Latin letters: "OK" keeps the line from counting as Japanese.
        QTest::newRow("kana with Latin, into ja") << u"OK です"_s << ja
                                                  << TranslationLanguage(TranslationLanguage::japanese) << false;
        // Digits and spaces are neutral, and Hangul settles the matter even though the recording
        // is Chinese.
        QTest::newRow("Hangul, into ko") << u"감사합니다 123"_s << zh
                                         << TranslationLanguage(TranslationLanguage::korean) << true;
        QTest::newRow("Hangul with Han, into ko") << u"감사 感謝"_s << zh
                                                  << TranslationLanguage(TranslationLanguage::korean) << false;
        // Digits and full-width punctuation don't count against Chinese, and the French recording
        // plays no part.
        QTest::newRow("Han, into zh-Hans") << u"今天，我们讲 3 个问题。"_s << fr
                                           << TranslationLanguage(TranslationLanguage::zhHans) << true;
        // The reverse of the kana row: here kana rules out Chinese, although the line has Han
        // characters.
        QTest::newRow("Han with kana, into zh-Hans") << u"先生です"_s << ja
                                                     << TranslationLanguage(TranslationLanguage::zhHans) << false;
        // Cyrillic letters don't count as proof of Russian, not even in a Russian recording.
        QTest::newRow("Cyrillic, into ru") << u"Привет"_s << SpeechLanguage(SpeechLanguage::ruRU)
                                           << TranslationLanguage(TranslationLanguage::russian) << false;
        // Without a single letter there is nothing to judge by, so the answer is false, in
        // contrast to the neutral digits beside Hangul or Han above.
        QTest::newRow("digits only, into en") << u"2024 — 42"_s << fr
                                              << TranslationLanguage(TranslationLanguage::english) << false;
    }
    void lineInTargetLanguage()
    {
        QFETCH(QString, line);
        QFETCH(SpeechLanguage, recording);
        QFETCH(TranslationLanguage, target);
        QFETCH(bool, already);
        // The function takes the target first, then the line and the recording, which is not the
        // order of the columns.
        QCOMPARE(TranslationCenter::lineInTargetLanguage(target, line, recording), already);
    }

    // Signed out, the AI engine's lines go to the system engine, with the sign-in message unless a message is shown.
    void signedOutTheSystemEngineTranslates()
    {
        TranslationGateway::signOut();
        QSignalSpy messages(m_setup.center.get(), &TranslationCenter::lastErrorChanged);
        // The call asks for the AI engine by default; the record names the engine that did the
        // work.
        QCOMPARE(translated({u"Hello"_s}), QStringList{u"0:system:done:zh-Hans:Hello"_s});
        QCOMPARE(m_setup.center->lastError(),
                 std::optional(u"Sign in to use AI translation. Using system translation (free) for now."_s));
        // lastEngineUsed follows the engine that really translated, not the one that was asked
        // for.
        QCOMPARE(m_setup.center->lastEngineUsed(), TranslationEngine::system);
        QCOMPARE(translated({u"Again"_s}), QStringList{u"0:system:done:zh-Hans:Again"_s});
        // Two translations but one signal: the second run finds the sign-in message already shown
        // and doesn't announce it again.
        QCOMPARE(messages.count(), 1);
        QVERIFY(m_setup.gateway->completions().isEmpty());

        // Another problem's message stays.
        m_setup.center->resetErrors();
        // From here each batch is answered with an error, which the centre turns into a message
        // quoting "No pack".
        m_setup.host->setAnswer([](const TranslationPair &, const auto &) {
            return TranslationSession::Result{std::unexpected(TranslationSession::Error{u"No pack"_s})};
        });
        // The system engine is asked for directly, so signing out plays no part in this failure
        // and the message comes from the engine alone.
        translate({u"Hello"_s}, SpeechLanguage::enUS, TranslationLanguage::french, TranslationEngine::system);
        // A copy is kept because the check after the next call is for exactly this message, not
        // just for some message.
        const std::optional<QString> systemFailure = m_setup.center->lastError();
        QVERIFY(systemFailure && systemFailure->contains(u"No pack"_s));
        // This call asks for AI while signed out, which would bring up the sign-in message if no
        // other were shown.
        translate({u"Hello"_s});
        QCOMPARE(m_setup.center->lastError(), systemFailure);
    }

    // Offline, the AI engine's lines go to the system engine, without context and without a message; the system
    // engine then needs the pair's pack on the device, or the lines wait for the network.
    void offlineTheSystemEngineNeedsThePack()
    {
        m_setup.network->setPath(false);
        m_setup.setPackInstalled(true);
        // The AI engine is asked for and the system engine answers, because the pack is on the
        // device.
        QCOMPARE(translated({u"Hello"_s}), QStringList{u"0:system:done:zh-Hans:Hello"_s});
        m_setup.setPackInstalled(false);
        // "offline-wait" stands in the engine field with the state failed. The coordinator finds
        // the lines to retry by this mark, so it must differ from an ordinary "system" failure.
        QCOMPARE(translated({u"Hello"_s, u"World"_s}),
                 (QStringList{u"0:offline-wait:failed:"_s, u"1:offline-wait:failed:"_s}));
        QVERIFY(m_setup.gateway->completions().isEmpty());
        // The one batch belongs to the first call. Without the pack the lines are marked before
        // anything reaches the session host.
        QCOMPARE(systemBatches(), 1);
        QVERIFY(!m_setup.center->lastError());
    }

    void aiFailures_data()
    {
        QTest::addColumn<FakeResponse>("reply");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QStringList>("records");
        // An empty message in a row means that the user is shown nothing.
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("aiUnavailable");
        // The two possible outcomes for the batch: both lines handed to the system engine, or both
        // left failed under the AI engine's name.
        const QStringList bySystem{u"0:system:done:zh-Hans:Hello"_s, u"1:system:done:zh-Hans:World"_s};
        const QStringList failed{u"0:ai:failed:"_s, u"1:ai:failed:"_s};
        // 429 and 402 are refusals: the lines are still translated by the system engine, the
        // reason is quoted in the message, and the AI engine is marked unavailable.
        QTest::newRow("429") << FakeResponse::json(429, QJsonObject{}) << false << bySystem
                             << u"AI translation isn’t available right now (AI is a bit busy right now. Try again "
                                "shortly.). Using free system translation instead."_s
                             << true;
        QTest::newRow("402") << FakeResponse::json(402, QJsonObject{}) << false << bySystem
                             << u"AI translation isn’t available right now (Insufficient account balance (402). ). "
                                "Using free system translation instead."_s
                             << true;
        // A 401 means the session is no longer signed in, which the gateway's error model names itself.
        QTest::newRow("401") << FakeResponse::text(401, "expired") << false << failed
                             << u"AI translation failed: Sign in to your Pelko account to use AI features (account "
                                "menu → Sign In)."_s
                             << false;
        // A server error is no refusal: the lines fail without a fall-back, and the AI engine
        // stays available.
        QTest::newRow("500") << FakeResponse::json(500, QJsonObject{}) << false << failed
                             << u"AI translation failed: AI is temporarily unavailable. Try again later."_s << false;
        // The request itself succeeds here, but the text holds no JSON object to read, so the
        // lines fail just as with a server error.
        QTest::newRow("prose without braces")
            << TranslationGateway::completion(u"Sorry, I can only help with translations."_s) << false << failed
            << u"AI translation failed: The AI response wasn’t in the expected format. Please retry. (No JSON "
               "found)"_s
            << false;
        // A lost connection is treated like being offline: the system engine takes over and no
        // message appears. The empty reply only fills the column.
        QTest::newRow("dropped connection") << FakeResponse() << true << bySystem << QString() << false;
    }
    void aiFailures()
    {
        QFETCH(FakeResponse, reply);
        QFETCH(bool, dropped);
        QFETCH(QStringList, records);
        QFETCH(QString, message);
        QFETCH(bool, aiUnavailable);
        m_setup.gateway->answer([reply](const QString &, const QString &) { return reply; });
        if (dropped)
            m_setup.gateway->dropConnections();
        QCOMPARE(translated({u"Hello"_s, u"World"_s}), records);
        // A QString() from value_or compares equal to an empty text, so a row with an empty
        // message also passes when there is no message at all.
        QCOMPARE(m_setup.center->lastError().value_or(QString()), message);
        QCOMPARE(m_setup.center->aiUnavailable(), aiUnavailable);
    }

    // After a refusal the AI engine is skipped without a message; resetErrors gives it another chance.
    void aRefusalSkipsAIUntilReset()
    {
        m_setup.gateway->answer([](const QString &, const QString &) { return FakeResponse::json(429, QJsonObject{}); });
        translate({u"Hello"_s});
        QVERIFY(m_setup.center->aiUnavailable());
        // Made after the refusal, so its own message isn't counted and zero means that the second
        // run was silent.
        QSignalSpy messages(m_setup.center.get(), &TranslationCenter::lastErrorChanged);
        QCOMPARE(translated({u"Again"_s}), QStringList{u"0:system:done:zh-Hans:Again"_s});
        // Still one request: the second run went to the system engine without asking the gateway
        // again.
        QCOMPARE(m_setup.gateway->completions().size(), 1);
        QCOMPARE(messages.count(), 0);

        // The gateway must answer normally before the next translation, or the new attempt would
        // be refused like the first.
        m_setup.gateway->answer([](const QString &, const QString &user) { return TranslationGateway::echo(user, u"译:"_s); });
        m_setup.center->resetErrors();
        QVERIFY(!m_setup.center->aiUnavailable());
        QVERIFY(!m_setup.center->lastError());
        QCOMPARE(translated({u"Again"_s}), QStringList{u"0:ai:done:译:Again"_s});
        // The second request shows that resetErrors really let the AI engine be asked again.
        QCOMPARE(m_setup.gateway->completions().size(), 2);
    }

    // One failure of the system engine blocks its pair, at once and without a new message, until resetErrors;
    // other pairs go on.
    void aSystemFailureBlocksItsPair()
    {
        // The answer depends on the pair, so Chinese fails while other targets still get
        // "target:text".
        m_setup.host->setAnswer([](const TranslationPair &pair, const auto &requests) {
            if (pair.target == u"zh-Hans"_s)
                return TranslationSession::Result{std::unexpected(TranslationSession::Error{u"No pack"_s})};
            return prefixedTranslations(pair, requests);
        });
        const auto system = TranslationEngine::system;
        QCOMPARE(translated({u"Hello"_s}, SpeechLanguage::enUS, TranslationLanguage::zhHans, system),
                 QStringList{u"0:system:failed:"_s});
        // The key uses the plain language, "en", without the region. That is why the en-GB call
        // further down is blocked as well.
        QCOMPARE(m_setup.center->blockedSystemPairs(), QSet<QString>{u"en>zh-Hans"_s});
        QVERIFY(m_setup.center->lastError()->startsWith(u"System translation didn’t finish (No pack)."_s));
        // The spy starts after the first failure, so it would catch a second message from the
        // blocked pair or from the French run.
        QSignalSpy messages(m_setup.center.get(), &TranslationCenter::lastErrorChanged);
        // Taken after the failed batch, so the later checks count only what is added from here on.
        const int before = systemBatches();

        // British English gives the same key, en>zh-Hans, so the line fails at once and the batch
        // count stays the same.
        QCOMPARE(translated({u"World"_s}, SpeechLanguage::enGB, TranslationLanguage::zhHans, system),
                 QStringList{u"0:system:failed:"_s});
        QCOMPARE(systemBatches(), before);
        QCOMPARE(translated({u"World"_s}, SpeechLanguage::enUS, TranslationLanguage::french, system),
                 QStringList{u"0:system:done:fr:World"_s});
        QCOMPARE(messages.count(), 0);

        m_setup.center->resetErrors();
        QVERIFY(m_setup.center->blockedSystemPairs().isEmpty());
        QVERIFY(!m_setup.center->lastError());
        translate({u"World"_s}, SpeechLanguage::enUS, TranslationLanguage::zhHans, system);
        // One batch for French and one for Chinese after the reset. The host still refuses
        // Chinese, but the attempt itself shows that the pair is no longer blocked.
        QCOMPARE(systemBatches(), before + 2);
    }

    // An engine that leaves positions without text leaves those lines failed.
    void missingTextsAreFailedLines()
    {
        m_setup.gateway->answer([](const QString &, const QString &) {
            return TranslationGateway::completion(uR"({"items":[{"i":1,"text":"二"},{"i":2,"text":""}]})"_s);
        });
        QCOMPARE(translated({u"One"_s, u"Two"_s}), (QStringList{u"0:ai:failed:"_s, u"1:ai:done:二"_s}));
    }

    // Where the system has no on-device translation (Linux) there is no bridge, and every system batch fails with
    // the message that says so.
    void withoutSystemTranslationTheSystemEngineFails()
    {
        // A centre of its own instead of the one in m_setup, because that one has a bridge to the
        // scripted host.
        TranslationCenter center;
        QVERIFY(!center.systemBridge());
        const QList<TranslationSegment> records = QCoro::waitFor(center.translate(
            transcriptLines({u"Hello"_s}), SpeechLanguage::enUS, TranslationLanguage::zhHans,
            TranslationEngine::system, {}));
        QCOMPARE(tst_translation_center_detail::summary(records), QStringList{u"0:system:failed:"_s});
        QCOMPARE(center.lastError(), std::optional(u"This system doesn’t support system translation. You can switch "
                                                   "to AI translation in Settings."_s));
    }

    void engineSettings()
    {
        Settings &settings = Settings::standard();
        // With nothing stored yet, the AI engine is the default.
        QCOMPARE(TranslationCenter::currentEngine(), TranslationEngine::ai);
        settings.setString(u"translation.engine"_s, u"system"_s);
        QCOMPARE(TranslationCenter::currentEngine(), TranslationEngine::system);
        // The first start after the update chooses AI once; a later choice stays.
        TranslationCenter::applyDefaultEngineOnce();
        // The stored "system" is overwritten by the first call, and the flag checked below records
        // that this has happened.
        QCOMPARE(settings.stringValue(u"translation.engine"_s), std::optional(u"ai"_s));
        QCOMPARE(settings.boolValue(u"translation.mistralDefaultApplied"_s), std::optional(true));
        // With the flag set, the second call leaves this choice alone. Without the flag, each
        // start would put the user back on AI.
        settings.setString(u"translation.engine"_s, u"system"_s);
        TranslationCenter::applyDefaultEngineOnce();
        QCOMPARE(TranslationCenter::currentEngine(), TranslationEngine::system);
        // The stored value "mistral" is read as the AI engine too, so settings holding it keep
        // working.
        settings.setString(u"translation.engine"_s, u"mistral"_s);
        QCOMPARE(TranslationCenter::currentEngine(), TranslationEngine::ai);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
PELKO_TEST(TranslationCenterTest)
#include "tst_translation_center.moc"
