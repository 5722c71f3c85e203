// The translation centre with its real engines: the AI translator against the fake gateway, and the system
// engine through a bridge served by a scripted session host. Which lines reach an engine, which engine, the
// fall-backs, and the one message the user reads.
#include "ai/ai_usage_guard.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "model/stable_hash.h"
#include "platform/network_watch.h"
#include "platform/translation_pack_provider.h"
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

QList<TranscriptSegment> lines(const QStringList &texts)
{
    QList<TranscriptSegment> result;
    for (const QString &text : texts) {
        TranscriptSegment line;
        line.id = result.size();
        line.text = text;
        result.append(line);
    }
    return result;
}

// "id:engine:state:text" per record, in the order they came.
QStringList summary(const QList<TranslationSegment> &records)
{
    QStringList result;
    for (const TranslationSegment &record : records)
        result.append(QString::number(record.segmentID) + u':' + record.engine + u':' + record.state.toRaw() + u':'
                      + record.text);
    return result;
}

class PackStatus final : public TranslationPackProvider
{
public:
    Status answer = Status::supported;
    bool isAvailable() const override { return true; }
    QCoro::Task<Status> status(QString, QString) override { co_return answer; }
};

} // namespace tst_translation_center_detail

class TranslationCenterTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakeNetworkWatch> m_network;
    std::shared_ptr<tst_translation_center_detail::PackStatus> m_packs;
    std::unique_ptr<TranslationGateway> m_gateway;
    std::unique_ptr<TranslationCenter> m_center;
    std::unique_ptr<ScriptedTranslationHost> m_host;

    QList<TranslationSegment> translate(const QStringList &texts, SpeechLanguage source = SpeechLanguage::enUS,
                                        TranslationLanguage target = TranslationLanguage::zhHans,
                                        TranslationEngine engine = TranslationEngine::ai,
                                        const QStringList &context = {})
    {
        return QCoro::waitFor(
            m_center->translate(tst_translation_center_detail::lines(texts), source, target, engine, context));
    }
    QStringList translated(const QStringList &texts, SpeechLanguage source = SpeechLanguage::enUS,
                           TranslationLanguage target = TranslationLanguage::zhHans,
                           TranslationEngine engine = TranslationEngine::ai)
    {
        return tst_translation_center_detail::summary(translate(texts, source, target, engine));
    }
    // The system engine translates "Hello" into "zh-Hans:Hello".
    int systemBatches() const
    {
        int batches = 0;
        for (const auto &session : std::as_const(m_host->sessions))
            batches += session->batches.size();
        return batches;
    }

private Q_SLOTS:
    void init()
    {
        AppLanguage::setSystemLanguagesForTesting(QStringList{u"en-US"_s});
        AppLanguage::resetForTesting();
        AIUsageGuard::resetForTesting();
        Clock::setShared(std::make_shared<ManualClock>());
        m_network = std::make_shared<FakeNetworkWatch>();
        NetworkWatch::setShared(m_network);
        m_packs = std::make_shared<tst_translation_center_detail::PackStatus>();
        m_gateway = std::make_unique<TranslationGateway>();
        m_center = std::make_unique<TranslationCenter>(TranslationCenter::Services{true, m_packs});
        m_host = std::make_unique<ScriptedTranslationHost>(*m_center->systemBridge());
    }
    void cleanup()
    {
        m_host.reset();
        m_center.reset();
        m_gateway.reset();
        NetworkWatch::setShared(nullptr);
        Clock::setShared(nullptr);
    }

    void blankLinesGetNoRecordAndTouchNothing()
    {
        QSignalSpy messages(m_center.get(), &TranslationCenter::lastErrorChanged);
        QVERIFY(translate({}).isEmpty());
        QVERIFY(translate({u""_s, u"  \t "_s}).isEmpty());
        QVERIFY(m_gateway->completions().isEmpty());
        QVERIFY(m_host->sessions.isEmpty());
        QCOMPARE(messages.count(), 0);
    }

    // Fillers first, then the lines already in the target language, then the engine's; neither of the first two
    // reaches an engine. A line break alone is text; only spaces and tabs make a line blank.
    void recordsComeInGroupsAndOnlyTheRestReachesTheEngine()
    {
        const QList<TranslationSegment> records =
            translate({u"Let us begin."_s, u"嗯嗯"_s, u"   "_s, u"我们开始吧"_s, u"OK"_s, u"The end."_s});
        QCOMPARE(tst_translation_center_detail::summary(records),
                 (QStringList{u"1:filler:done:"_s, u"4:filler:done:"_s, u"3:same-language:done:"_s,
                              u"0:ai:done:译:Let us begin."_s, u"5:ai:done:译:The end."_s}));
        QCOMPARE(m_gateway->completions().size(), 1);
        QCOMPARE(TranslationGateway::numberedLines(TranslationGateway::userMessage(m_gateway->completions().first())),
                 (QStringList{u"Let us begin."_s, u"The end."_s}));
        for (const TranslationSegment &record : records) {
            QCOMPARE(record.language, u"zh-Hans"_s);
            QCOMPARE(record.createdAt, Clock::shared().now());
        }
        QCOMPARE(records.last().sourceHash, fnv1aHash(u"The end."_s));
        QCOMPARE(m_center->lastEngineUsed(), TranslationEngine::ai);
    }

    void aRecordingInTheTargetLanguageIsNeverTranslated_data()
    {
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
        QStringList result = translated({u"Good morning"_s, u"早上好"_s, u"12:30"_s}, source, target);
        // A Chinese line into Chinese is set apart before the pair is compared: it may come first.
        result.sort();
        QCOMPARE(result, (QStringList{u"0:same-language:done:"_s, u"1:same-language:done:"_s,
                                      u"2:same-language:done:"_s}));
        QVERIFY(m_gateway->completions().isEmpty());
    }

    void lineInTargetLanguage_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<SpeechLanguage>("recording");
        QTest::addColumn<TranslationLanguage>("target");
        QTest::addColumn<bool>("already");
        const SpeechLanguage zh = SpeechLanguage::zhCN;
        const SpeechLanguage fr = SpeechLanguage::frFR;
        const SpeechLanguage ja = SpeechLanguage::jaJP;
        QTest::newRow("Latin in a Chinese recording, into en") << u"Machine learning"_s << zh
                                                               << TranslationLanguage(TranslationLanguage::english)
                                                               << true;
        QTest::newRow("Latin in a Chinese recording, into fr") << u"Machine learning"_s << zh
                                                               << TranslationLanguage(TranslationLanguage::french)
                                                               << false;
        QTest::newRow("Latin in a French recording, into fr") << u"Très bien, merci"_s << fr
                                                              << TranslationLanguage(TranslationLanguage::french)
                                                              << true;
        QTest::newRow("Latin with Han, into en") << u"GPU 很快"_s << zh
                                                 << TranslationLanguage(TranslationLanguage::english) << false;
        QTest::newRow("Han only, into ja") << u"先生"_s << zh << TranslationLanguage(TranslationLanguage::japanese)
                                           << false;
        QTest::newRow("kana, into ja") << u"ありがとう、先生"_s << ja
                                       << TranslationLanguage(TranslationLanguage::japanese) << true;
        QTest::newRow("kana with Latin, into ja") << u"OK です"_s << ja
                                                  << TranslationLanguage(TranslationLanguage::japanese) << false;
        QTest::newRow("Hangul, into ko") << u"감사합니다 123"_s << zh
                                         << TranslationLanguage(TranslationLanguage::korean) << true;
        QTest::newRow("Hangul with Han, into ko") << u"감사 感謝"_s << zh
                                                  << TranslationLanguage(TranslationLanguage::korean) << false;
        QTest::newRow("Han, into zh-Hans") << u"今天，我们讲 3 个问题。"_s << fr
                                           << TranslationLanguage(TranslationLanguage::zhHans) << true;
        QTest::newRow("Han with kana, into zh-Hans") << u"先生です"_s << ja
                                                     << TranslationLanguage(TranslationLanguage::zhHans) << false;
        QTest::newRow("Cyrillic, into ru") << u"Привет"_s << SpeechLanguage(SpeechLanguage::ruRU)
                                           << TranslationLanguage(TranslationLanguage::russian) << false;
        QTest::newRow("digits only, into en") << u"2024 — 42"_s << fr
                                              << TranslationLanguage(TranslationLanguage::english) << false;
    }
    void lineInTargetLanguage()
    {
        QFETCH(QString, line);
        QFETCH(SpeechLanguage, recording);
        QFETCH(TranslationLanguage, target);
        QFETCH(bool, already);
        QCOMPARE(TranslationCenter::lineInTargetLanguage(target, line, recording), already);
    }

    // Signed out, the AI engine's lines go to the system engine, with the sign-in message unless a message is shown.
    void signedOutTheSystemEngineTranslates()
    {
        TranslationGateway::signOut();
        QSignalSpy messages(m_center.get(), &TranslationCenter::lastErrorChanged);
        QCOMPARE(translated({u"Hello"_s}), QStringList{u"0:system:done:zh-Hans:Hello"_s});
        QCOMPARE(m_center->lastError(),
                 std::optional(u"Sign in to use AI translation. Using system translation (free) for now."_s));
        QCOMPARE(m_center->lastEngineUsed(), TranslationEngine::system);
        QCOMPARE(translated({u"Again"_s}), QStringList{u"0:system:done:zh-Hans:Again"_s});
        QCOMPARE(messages.count(), 1);
        QVERIFY(m_gateway->completions().isEmpty());

        // Another problem's message stays.
        m_center->resetErrors();
        m_host->setAnswer([](const TranslationPair &, const auto &) {
            return TranslationSession::Result{std::unexpected(TranslationSession::Error{u"No pack"_s})};
        });
        translate({u"Hello"_s}, SpeechLanguage::enUS, TranslationLanguage::french, TranslationEngine::system);
        const std::optional<QString> systemFailure = m_center->lastError();
        QVERIFY(systemFailure && systemFailure->contains(u"No pack"_s));
        translate({u"Hello"_s});
        QCOMPARE(m_center->lastError(), systemFailure);
    }

    // Offline, the AI engine's lines go to the system engine, without context and without a message; the system
    // engine then needs the pair's pack on the device, or the lines wait for the network.
    void offlineTheSystemEngineNeedsThePack()
    {
        m_network->setPath(false);
        m_packs->answer = TranslationPackProvider::Status::installed;
        QCOMPARE(translated({u"Hello"_s}), QStringList{u"0:system:done:zh-Hans:Hello"_s});
        m_packs->answer = TranslationPackProvider::Status::supported;
        QCOMPARE(translated({u"Hello"_s, u"World"_s}),
                 (QStringList{u"0:offline-wait:failed:"_s, u"1:offline-wait:failed:"_s}));
        QVERIFY(m_gateway->completions().isEmpty());
        QCOMPARE(systemBatches(), 1);
        QVERIFY(!m_center->lastError());
    }

    void aiFailures_data()
    {
        QTest::addColumn<FakeResponse>("reply");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("aiUnavailable");
        const QStringList bySystem{u"0:system:done:zh-Hans:Hello"_s, u"1:system:done:zh-Hans:World"_s};
        const QStringList failed{u"0:ai:failed:"_s, u"1:ai:failed:"_s};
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
        QTest::newRow("500") << FakeResponse::json(500, QJsonObject{}) << false << failed
                             << u"AI translation failed: AI is temporarily unavailable. Try again later."_s << false;
        QTest::newRow("prose without braces")
            << TranslationGateway::completion(u"Sorry, I can only help with translations."_s) << false << failed
            << u"AI translation failed: The AI response wasn’t in the expected format. Please retry. (No JSON "
               "found)"_s
            << false;
        QTest::newRow("dropped connection") << FakeResponse() << true << bySystem << QString() << false;
    }
    void aiFailures()
    {
        QFETCH(FakeResponse, reply);
        QFETCH(bool, dropped);
        QFETCH(QStringList, records);
        QFETCH(QString, message);
        QFETCH(bool, aiUnavailable);
        m_gateway->answer([reply](const QString &, const QString &) { return reply; });
        if (dropped)
            m_gateway->dropConnections();
        QCOMPARE(translated({u"Hello"_s, u"World"_s}), records);
        QCOMPARE(m_center->lastError().value_or(QString()), message);
        QCOMPARE(m_center->aiUnavailable(), aiUnavailable);
    }

    // After a refusal the AI engine is skipped without a message; resetErrors gives it another chance.
    void aRefusalSkipsAIUntilReset()
    {
        m_gateway->answer([](const QString &, const QString &) { return FakeResponse::json(429, QJsonObject{}); });
        translate({u"Hello"_s});
        QVERIFY(m_center->aiUnavailable());
        QSignalSpy messages(m_center.get(), &TranslationCenter::lastErrorChanged);
        QCOMPARE(translated({u"Again"_s}), QStringList{u"0:system:done:zh-Hans:Again"_s});
        QCOMPARE(m_gateway->completions().size(), 1);
        QCOMPARE(messages.count(), 0);

        m_gateway->answer([](const QString &, const QString &user) { return TranslationGateway::echo(user, u"译:"_s); });
        m_center->resetErrors();
        QVERIFY(!m_center->aiUnavailable());
        QVERIFY(!m_center->lastError());
        QCOMPARE(translated({u"Again"_s}), QStringList{u"0:ai:done:译:Again"_s});
        QCOMPARE(m_gateway->completions().size(), 2);
    }

    // One failure of the system engine blocks its pair, at once and without a new message, until resetErrors;
    // other pairs go on.
    void aSystemFailureBlocksItsPair()
    {
        m_host->setAnswer([](const TranslationPair &pair, const auto &requests) {
            if (pair.target == u"zh-Hans"_s)
                return TranslationSession::Result{std::unexpected(TranslationSession::Error{u"No pack"_s})};
            return prefixedTranslations(pair, requests);
        });
        const auto system = TranslationEngine::system;
        QCOMPARE(translated({u"Hello"_s}, SpeechLanguage::enUS, TranslationLanguage::zhHans, system),
                 QStringList{u"0:system:failed:"_s});
        QCOMPARE(m_center->blockedSystemPairs(), QSet<QString>{u"en>zh-Hans"_s});
        QVERIFY(m_center->lastError()->startsWith(u"System translation didn’t finish (No pack)."_s));
        QSignalSpy messages(m_center.get(), &TranslationCenter::lastErrorChanged);
        const int before = systemBatches();

        QCOMPARE(translated({u"World"_s}, SpeechLanguage::enGB, TranslationLanguage::zhHans, system),
                 QStringList{u"0:system:failed:"_s});
        QCOMPARE(systemBatches(), before);
        QCOMPARE(translated({u"World"_s}, SpeechLanguage::enUS, TranslationLanguage::french, system),
                 QStringList{u"0:system:done:fr:World"_s});
        QCOMPARE(messages.count(), 0);

        m_center->resetErrors();
        QVERIFY(m_center->blockedSystemPairs().isEmpty());
        QVERIFY(!m_center->lastError());
        translate({u"World"_s}, SpeechLanguage::enUS, TranslationLanguage::zhHans, system);
        QCOMPARE(systemBatches(), before + 2);
    }

    // An engine that leaves positions without text leaves those lines failed.
    void missingTextsAreFailedLines()
    {
        m_gateway->answer([](const QString &, const QString &) {
            return TranslationGateway::completion(uR"({"items":[{"i":1,"text":"二"},{"i":2,"text":""}]})"_s);
        });
        QCOMPARE(translated({u"One"_s, u"Two"_s}), (QStringList{u"0:ai:failed:"_s, u"1:ai:done:二"_s}));
    }

    // Where the system has no on-device translation (Linux) there is no bridge, and every system batch fails with
    // the message that says so.
    void withoutSystemTranslationTheSystemEngineFails()
    {
        TranslationCenter center;
        QVERIFY(!center.systemBridge());
        const QList<TranslationSegment> records = QCoro::waitFor(center.translate(
            tst_translation_center_detail::lines({u"Hello"_s}), SpeechLanguage::enUS, TranslationLanguage::zhHans,
            TranslationEngine::system, {}));
        QCOMPARE(tst_translation_center_detail::summary(records), QStringList{u"0:system:failed:"_s});
        QCOMPARE(center.lastError(), std::optional(u"This system doesn’t support system translation. You can switch "
                                                   "to AI translation in Settings."_s));
    }

    void engineSettings()
    {
        Settings &settings = Settings::standard();
        QCOMPARE(TranslationCenter::currentEngine(), TranslationEngine::ai);
        settings.setString(u"translation.engine"_s, u"system"_s);
        QCOMPARE(TranslationCenter::currentEngine(), TranslationEngine::system);
        // The first start after the update chooses AI once; a later choice stays.
        TranslationCenter::applyDefaultEngineOnce();
        QCOMPARE(settings.stringValue(u"translation.engine"_s), std::optional(u"ai"_s));
        QCOMPARE(settings.boolValue(u"translation.mistralDefaultApplied"_s), std::optional(true));
        settings.setString(u"translation.engine"_s, u"system"_s);
        TranslationCenter::applyDefaultEngineOnce();
        QCOMPARE(TranslationCenter::currentEngine(), TranslationEngine::system);
        settings.setString(u"translation.engine"_s, u"mistral"_s);
        QCOMPARE(TranslationCenter::currentEngine(), TranslationEngine::ai);
    }
};

PELKO_TEST(TranslationCenterTest)
#include "tst_translation_center.moc"
