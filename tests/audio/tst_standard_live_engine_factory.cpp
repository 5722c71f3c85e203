/*
 * Runs the live engine factory against a fake grant server and checks which engine, or which
 * error, comes out. Given a grant, the factory builds the engine from it and leaves the server
 * alone; without one it posts to the grant route, whose answer is set before each test. Factory
 * calls are coroutines, and the tests block on them with QCoro::waitFor so that each reads as
 * straight code. A test that needs a session signs in itself, since being signed out is one of the
 * cases.
 */
#include "audio/cloud/deepgram_realtime_transcriber.h"
#include "audio/cloud/soniox_realtime_transcriber.h"
#include "audio/legacy_live_transcriber.h"
#include "audio/standard_live_engine_factory.h"
#include "core/app_language.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "grant_server_fixture.h"
#include "support/fake_server.h"
#include "support/fake_websocket_server.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QTest>


using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

class StandardLiveEngineFactoryTest : public QObject
{
    Q_OBJECT
    GrantServerFixture f;
    // Refers into f, so f has to stay declared above it: members are initialised in the order of
    // their declaration.
    FakeServer &m_server = f.server;
    const QString m_grantPath = GrantServerFixture::kGrantPath;
    StandardLiveEngineFactory m_factory;

    static void signIn() { GrantServerFixture::signIn(); }
    // An empty grant leaves the factory to ask the server for one. waitFor runs an event loop
    // until the coroutine ends, so network replies still get handled while the test blocks.
    LiveEngineResult makeCloud(LiveTranscriptionEngine engine, std::optional<RealtimeGrants::Grant> grant = {})
    {
        return QCoro::waitFor(m_factory.makeCloud(engine, SpeechLanguage::enUS, std::move(grant)));
    }

private Q_SLOTS:
    void initTestCase() { f.start(); }
    void init()
    {
        f.setUp();
        // The answer names deepgram whatever engine the request asks for, which lets a test that
        // asks for soniox see the server's choice win. It is set again before each test because
        // one of them puts a 401 in its place.
        m_server.route("POST", m_grantPath,
                       FakeResponse::json(200, QJsonObject{{u"engine"_s, u"deepgram"_s},
                                                           {u"token"_s, u"t-secret"_s},
                                                           {u"grant_id"_s, u"g-9"_s}}));
    }
    void cleanup() { f.tearDown(); }

    // Mistral and the on-device engine are refused even with a session, and a signed-out user is
    // refused even with a grant in hand.
    void refusalsComeBeforeAnyRequest_data()
    {
        QTest::addColumn<LiveTranscriptionEngine>("engine");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("withGrant");
        QTest::newRow("mistral, signed in with a grant") << LiveTranscriptionEngine(LiveTranscriptionEngine::mistral)
                                                         << true << true;
        QTest::newRow("on device") << LiveTranscriptionEngine(LiveTranscriptionEngine::onDevice) << true << false;
        QTest::newRow("deepgram signed out") << LiveTranscriptionEngine(LiveTranscriptionEngine::deepgram) << false
                                             << false;
        QTest::newRow("soniox signed out, with a grant")
            << LiveTranscriptionEngine(LiveTranscriptionEngine::soniox) << false << true;
    }
    void refusalsComeBeforeAnyRequest()
    {
        QFETCH(LiveTranscriptionEngine, engine);
        QFETCH(bool, signedIn);
        QFETCH(bool, withGrant);
        if (signedIn)
            signIn();
        // The grant names the same engine as the call, so a mismatch between the two can't be what
        // causes the refusal.
        const std::optional<RealtimeGrants::Grant> grant =
            withGrant ? std::optional(RealtimeGrants::Grant{engine, u"t"_s, u"g"_s}) : std::nullopt;
        const LiveEngineResult made = makeCloud(engine, grant);
        QVERIFY(!made.value);
        QCOMPARE(made.value.error().kind, LiveEngineError::Kind::missingKey);
        QCOMPARE(made.value.error().description,
                 u"Sign in to use cloud transcription. This recording uses on-device recognition for now"_s);
        // The grant route is in place, so a request made before the refusal would show up here.
        QVERIFY(m_server.requests().isEmpty());
    }

    // Asks for one engine with a grant for the other, both ways round: soniox asked with a
    // deepgram grant must give the Deepgram class, carrying the grant's own key and id.
    void theGrantDecidesTheEngine()
    {
        signIn();
        const LiveEngineResult deepgram = makeCloud(
            LiveTranscriptionEngine::soniox, RealtimeGrants::Grant{LiveTranscriptionEngine::deepgram, u"k1"_s, u"g-1"_s});
        QVERIFY(deepgram.value);
        // The cast gives null for any other class, so the check below it is the type check. The
        // pointer is borrowed and lasts only as long as the result that holds the engine.
        const auto *asDeepgram = dynamic_cast<DeepgramRealtimeTranscriber *>(deepgram.value->get());
        QVERIFY(asDeepgram);
        QCOMPARE(asDeepgram->authScheme(), u"Bearer"_s);
        QCOMPARE(asDeepgram->grantId(), u"g-1"_s);
        QCOMPARE(asDeepgram->apiKey(), u"k1"_s);
        QVERIFY(asDeepgram->keyterms().isEmpty());

        const LiveEngineResult soniox = makeCloud(
            LiveTranscriptionEngine::deepgram, RealtimeGrants::Grant{LiveTranscriptionEngine::soniox, u"k2"_s, u"g-2"_s});
        QVERIFY(soniox.value);
        const auto *asSoniox = dynamic_cast<SonioxRealtimeTranscriber *>(soniox.value->get());
        QVERIFY(asSoniox);
        QCOMPARE(asSoniox->grantId(), u"g-2"_s);
        QVERIFY(!asSoniox->translationTarget());
        QVERIFY(!asSoniox->onTranslation);
        QVERIFY(m_server.requests().isEmpty());
    }

    void withoutAGrantTheServersGrantOpensTheConnection()
    {
        signIn();
        const LiveEngineResult made = makeCloud(LiveTranscriptionEngine::soniox);
        QVERIFY(made.value);
        QCOMPARE(m_server.requests("POST", m_grantPath).size(), 1);
        // The request carries the engine asked for, soniox, yet the cast below expects Deepgram,
        // because the server's answer decides.
        QCOMPARE(m_server.requests().first().json().toObject(), QJsonObject({{u"engine"_s, u"soniox"_s}}));

        auto engine = std::dynamic_pointer_cast<DeepgramRealtimeTranscriber>(*made.value);
        QVERIFY(engine);
        QCOMPARE(engine->grantId(), u"g-9"_s);
        FakeWebSocketServer provider;
        QVERIFY(provider.start());
        // Has to come before start(), so that the connection goes to the local socket server,
        // where the upgrade headers can be read.
        engine->redirectForTesting(provider.url());
        const auto started = QCoro::waitFor(engine->start());
        QVERIFY(started);
        QCOMPARE(provider.upgrades().first().header("authorization"), QByteArray("Bearer t-secret"));
    }

    void aFailedGrantRequestIsPassedOnUnchanged()
    {
        signIn();
        // The body is empty, so the text of the error can't have been copied from the reply.
        m_server.route("POST", m_grantPath, FakeResponse::text(401, QByteArray(), "application/json"));
        const LiveEngineResult made = makeCloud(LiveTranscriptionEngine::deepgram);
        QVERIFY(!made.value);
        QCOMPARE(made.value.error().kind, LiveEngineError::Kind::server);
        QCOMPARE(made.value.error().description, u"Pelko: Your session expired. Sign in again."_s);
    }

    void onDeviceIsThePocketSphinxEngine()
    {
        // No signIn() here: the on-device engine is made without a session.
        const LiveEngineResult made = QCoro::waitFor(m_factory.makeOnDevice(SpeechLanguage::enUS, false));
        QVERIFY(made.value);
        QVERIFY(dynamic_cast<LegacyLiveTranscriber *>(made.value->get()));
    }
};

PELKO_TEST(StandardLiveEngineFactoryTest)
#include "tst_standard_live_engine_factory.moc"
