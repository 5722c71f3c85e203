// The Soniox path of live translation: switching translation on reconnects Soniox so that it translates into the
// target (unless it would translate into the language spoken, or the service refused one-way translation), and
// the lines it leaves untranslated go to the runner at the first tick 10 s after their commit, or at stop.
#include "audio/cloud/soniox_realtime_transcriber.h"
#include "core/settings.h"
#include "processing/processing_coordinator.h"
#include "processing/translation_center.h"
#include "processing/translation_runner.h"
#include "recording_fixture.h"
#include "support/fake_websocket_server.h"
#include "support/realtime_engine_harness.h"
#include "support/test_registry.h"

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_recording_soniox_translation_detail {

// Every cloud engine is a Soniox connection to the local server; on-device engines stay scripted.
class SonioxEngineFactory final : public LiveEngineFactory
{
public:
    SonioxEngineFactory(std::shared_ptr<ScriptedEngineFactory> device, QUrl server)
        : m_device(std::move(device)), m_server(std::move(server))
    {
    }
    QList<std::shared_ptr<SonioxRealtimeTranscriber>> made;

    QCoro::Task<LiveEngineResult> makeCloud(LiveTranscriptionEngine, SpeechLanguage language,
                                            std::optional<RealtimeGrants::Grant>) override
    {
        auto engine = std::make_shared<SonioxRealtimeTranscriber>(u"key-s"_s, language);
        engine->redirectForTesting(m_server);
        made.append(engine);
        co_return LiveEngineResult{std::shared_ptr<LiveTranscriber>(engine)};
    }
    QCoro::Task<LiveEngineResult> makeOnDevice(SpeechLanguage language, bool allowAssetDownload) override
    {
        co_return co_await m_device->makeOnDevice(language, allowAssetDownload);
    }

private:
    std::shared_ptr<ScriptedEngineFactory> m_device;
    QUrl m_server;
};

} // namespace tst_recording_soniox_translation_detail

class RecordingSonioxTranslationTest : public QObject
{
    Q_OBJECT

    using SonioxEngineFactory = tst_recording_soniox_translation_detail::SonioxEngineFactory;

    RecordingFixture m_fixture;
    // An on-device engine that never answers (a bridge without a session host): queued lines stay in flight.
    TranslationCenter m_center{TranslationCenter::Services{true, nullptr}};
    FakeWebSocketServer m_server;
    std::shared_ptr<SonioxEngineFactory> m_engines;

    // A signed-in recording on Soniox into a stored project in `language`, translating into `target` when
    // `translate`.
    std::unique_ptr<RecordingUnderTest> record(const QString &language, const QString &target, bool translate)
    {
        RecordingFixture::signIn();
        RecordingController::Services services = m_fixture.services();
        services.engineFactory = m_engines;
        auto controller = std::make_unique<RecordingUnderTest>(services);
        MeetingProject *project = m_fixture.storedProject();
        project->setSpeechLanguageRaw(language);
        project->setTranslationLanguageRaw(target);
        project->setTranslationEnabled(translate);
        QCoro::waitFor(controller->continueRecording(project, m_fixture.store.get(), &m_center));
        const bool connected = spinUntil([&] { return controller->transcriber() && m_engines->made.size() == 1; });
        if (!connected)
            qWarning("Soniox did not connect");
        return controller;
    }
    static void say(const RecordingController &controller, const QString &text, double start, double end)
    {
        RecordingFixture::say(controller, text, start, end);
    }
    void drive(QCoro::Task<> &task)
    {
        for (double waited = 0.0; !task.isReady() && waited < 30.0; waited += 0.05) {
            m_fixture.advance(0.05);
            spinFor(std::chrono::milliseconds(1));
        }
        QVERIFY(task.isReady());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init()
    {
        m_fixture.setUp();
        Settings::setStandard(std::make_shared<Settings>());
        m_engines = std::make_shared<SonioxEngineFactory>(m_fixture.factory, m_server.url());
    }
    void cleanup()
    {
        m_engines.reset();
        Settings::setStandard(nullptr);
        m_fixture.tearDown();
    }

    void switchingOnReconnectsSonioxWithTheTarget_data()
    {
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("unsupported");
        QTest::addColumn<bool>("reconnects");
        QTest::newRow("English into Chinese") << u"en-US"_s << u"zh-Hans"_s << false << true;
        QTest::newRow("English into English") << u"en-US"_s << u"en"_s << false << false;
        QTest::newRow("one-way translation refused") << u"en-US"_s << u"zh-Hans"_s << true << false;
    }
    void switchingOnReconnectsSonioxWithTheTarget()
    {
        QFETCH(QString, speech);
        QFETCH(QString, target);
        QFETCH(bool, unsupported);
        QFETCH(bool, reconnects);
        Settings::standard().setBool(QString::fromLatin1(kSonioxTranslationUnsupportedKey), unsupported);
        const auto controller = record(speech, target, false);
        QCOMPARE(m_engines->made.size(), 1);
        QVERIFY(!m_engines->made.first()->translationTarget());

        controller->setLiveTranslation(true);
        if (!reconnects) {
            spinFor(std::chrono::milliseconds(200));
            QCOMPARE(m_engines->made.size(), 1);
            return;
        }
        QVERIFY(spinUntil([&] {
            return m_engines->made.size() == 2 && controller->transcriber() == m_engines->made.last().get();
        }));
        QCOMPARE(m_engines->made.last()->translationTarget(), TranslationLanguage::fromRaw(target));
        QVERIFY(controller->translationOffered());
        // Lines now wait for Soniox's translation instead of going to the runner.
        say(*controller, u"Good morning."_s, 0.0, 1.0);
        QVERIFY(controller->awaitingSoniox().contains(0));
        QVERIFY(!controller->isTranslationQueued(0));
    }

    // Lines Soniox has not translated go to the runner at the first tick 10 s after their commit, or at stop
    // whatever their age; a line Soniox did translate stays out of the runner.
    void untranslatedLinesGoToTheRunner_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("ticker") << false;
        QTest::newRow("stop") << true;
    }
    void untranslatedLinesGoToTheRunner()
    {
        QFETCH(bool, stop);
        ProcessingCoordinator coordinator;
        const auto controller = record(u"en-US"_s, u"zh-Hans"_s, true);
        QCOMPARE(m_engines->made.first()->translationTarget(), TranslationLanguage(TranslationLanguage::zhHans));
        say(*controller, u"Good morning."_s, 0.0, 1.0);
        say(*controller, u"Let us begin."_s, 1.0, 2.0);
        m_engines->made.first()->onTranslation(u"我们开始吧"_s, 1.0, 2.0);
        QVERIFY(spinUntil([&] { return controller->translations().contains(1); }));
        QCOMPARE(controller->awaitingSoniox().keys(), QList<qint64>{0});

        m_fixture.advance(9.0);
        QVERIFY(!controller->isTranslationQueued(0));
        if (stop) {
            auto task = controller->stop(&coordinator);
            drive(task);
        } else {
            m_fixture.advance(1.5);
        }
        QVERIFY(controller->awaitingSoniox().isEmpty());
        QVERIFY(controller->isTranslationQueued(0));
        QVERIFY(!controller->isTranslationQueued(1));
    }
};

PELKO_TEST(RecordingSonioxTranslationTest)
#include "tst_recording_soniox_translation.moc"
