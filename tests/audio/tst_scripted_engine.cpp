// The engine doubles that the recording tests drive: what they promise must hold, or those tests prove nothing.
#include "support/scripted_engine.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

class ScriptedEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startWaitsForItsGate()
    {
        auto engine = std::make_shared<ScriptedEngine>();
        engine->startGate = std::make_shared<TestGate>();
        engine->startResult = std::unexpected(LiveEngineError{LiveEngineError::Kind::badKey, u"refused"_s});
        // Two layers: the optional tells whether start() has returned, the expected inside it
        // whether it succeeded.
        std::optional<std::expected<void, LiveEngineError>> result;
        // A coroutine lambda keeps its captures in the lambda object, so run needs a name and must
        // outlive the task.
        const auto run = [&]() -> QCoro::Task<> { result = co_await engine->start(); };
        QCoro::Task<> task = run();
        // Gives the coroutine a chance to finish too early; it must still hang at the closed gate.
        QCoreApplication::processEvents();
        QVERIFY(!result);
        engine->startGate->open();
        QCoreApplication::processEvents();
        QVERIFY(result && !*result);
        QCOMPARE(result->error().kind, LiveEngineError::Kind::badKey);
        QCOMPARE(engine->startCalls(), 1);
    }

    void callbacksAndFinish()
    {
        ScriptedCloudEngine engine(u"grant-1"_s);
        QStringList heard;
        engine.onFinal = [&](const QString &text, std::optional<double> start, std::optional<double>,
                             std::optional<QString> speaker) {
            heard << u"%1@%2/%3"_s.arg(text).arg(start.value_or(-1)).arg(speaker.value_or(u"-"_s));
        };
        engine.onVolatile = [&](const QString &text) { heard << u"~"_s + text; };
        engine.sendVolatile(u"hel"_s);
        engine.sendFinal(u"Hello."_s, 0.5, 1.0, u"S1"_s);
        // Held back until finish() and then delivered like live finals. No speaker is given, which
        // the listener writes as "-".
        engine.finalsOnFinish = {{u"Bye."_s, 2.0, 3.0}};
        QCoro::waitFor(engine.finish());
        // An empty volatile update follows a final, both live and during finish(); that is where
        // the two bare "~" entries come from.
        QCOMPARE(heard, (QStringList{u"~hel"_s, u"Hello.@0.5/S1"_s, u"~"_s, u"Bye.@2/-"_s, u"~"_s}));
        QCOMPARE(engine.grantId(), u"grant-1"_s);
        QCOMPARE(engine.finishCalls(), 1);
    }

    void factoryHandsOutPreparedResultsFirst()
    {
        ScriptedEngineFactory factory;
        // A prepared result is used up by one call: the first makeOnDevice() gets this error and
        // the second, with nothing left in the queue, gets a new engine.
        factory.deviceResults.push_back(
            std::unexpected(LiveEngineError{LiveEngineError::Kind::offlineAssetsMissing, u"no pack"_s}));
        const LiveEngineResult refused = QCoro::waitFor(factory.makeOnDevice(SpeechLanguage::zhCN, false));
        QVERIFY(!refused.value);
        const LiveEngineResult device = QCoro::waitFor(factory.makeOnDevice(SpeechLanguage::zhCN, true));
        QVERIFY(device.value && dynamic_cast<ScriptedEngine *>(device.value->get()));
        // The grant is for deepgram while soniox is requested, and the call still yields an engine
        // that carries the grant's id.
        const RealtimeGrants::Grant grant{LiveTranscriptionEngine::deepgram, u"token"_s, u"g-7"_s};
        const LiveEngineResult cloud = QCoro::waitFor(factory.makeCloud(LiveTranscriptionEngine::soniox,
                                                                       SpeechLanguage::enUS, grant));
        auto *cloudEngine = dynamic_cast<CloudWebSocketTranscriber *>(cloud.value->get());
        QVERIFY(cloudEngine);
        QCOMPARE(cloudEngine->grantId(), u"g-7"_s);
        // Refused calls are recorded too, so there are two device calls; made counts the engines
        // that were really handed out, one on-device and one cloud.
        QCOMPARE(factory.deviceCalls.size(), size_t(2));
        QVERIFY(!factory.deviceCalls[0].allowAssetDownload);
        QCOMPARE(factory.cloudCalls.front().grant, grant);
        QCOMPARE(factory.made.size(), size_t(2));
    }
};

PELKO_TEST(ScriptedEngineTest)
#include "tst_scripted_engine.moc"
