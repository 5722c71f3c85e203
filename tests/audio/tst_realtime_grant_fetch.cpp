/*
 * Calls fetchRealtimeGrant() against a fake HTTP server and checks both the request it sends and
 * the error it makes of a refusal. The server starts once; init() points the API base URL at it
 * through the environment and clears its request log. Tests that need an account call signIn(),
 * which stores a session in the keychain for cleanup() to remove. Errors are compared by kind and
 * by their English description.
 */
#include "audio/realtime_grant_fetch.h"
#include "core/app_language.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

class RealtimeGrantFetchTest : public QObject
{
    Q_OBJECT
    FakeServer m_server;
    const QString m_path = QString::fromLatin1(kRealtimeTokenPath);

    static void signIn()
    {
        // The stored token is what the authorization header must carry later, as "Bearer tok-1".
        QVERIFY(KeychainStore::save(uR"({"user":{"id":"U1"},"session_token":"tok-1"})"_s,
                                    KeychainStore::Key::accountSession));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init()
    {
        m_server.clearRequests();
        qputenv(kAPIBaseURLVariable, m_server.baseUrl().toString().toUtf8());
        // Expected descriptions are English text, so the language must not depend on the machine
        // that runs the test.
        AppLanguage::setSystemLanguagesForTesting(QStringList{u"en-US"_s});
        AppLanguage::resetForTesting();
    }
    void cleanup()
    {
        qunsetenv(kAPIBaseURLVariable);
        KeychainStore::remove(KeychainStore::Key::accountSession);
    }

    // Without a stored session the fetch has to fail before it touches the network; the empty
    // request log proves that.
    void signedOutAsksNobody()
    {
        const RealtimeGrantResult result = QCoro::waitFor(fetchRealtimeGrant(LiveTranscriptionEngine::deepgram));
        QVERIFY(!result.value);
        QCOMPARE(result.value.error().kind, LiveEngineError::Kind::missingKey);
        QCOMPARE(result.value.error().description,
                 u"Sign in to use cloud transcription. This recording uses on-device recognition for now"_s);
        QVERIFY(m_server.requests().isEmpty());
    }

    void aGrantIsRequestedWithTheSessionAndTheEngine()
    {
        signIn();
        m_server.route("POST", m_path,
                       FakeResponse::json(200, QJsonObject{{u"engine"_s, u"whisper"_s},
                                                           {u"token"_s, u"t-secret"_s},
                                                           {u"grant_id"_s, u"g-7"_s}}));
        const RealtimeGrantResult result = QCoro::waitFor(fetchRealtimeGrant(LiveTranscriptionEngine::deepgram));
        QVERIFY(result.value);
        // An engine the answer names but we do not know: the one asked for.
        QCOMPARE(*result.value, (RealtimeGrants::Grant{LiveTranscriptionEngine::deepgram, u"t-secret"_s, u"g-7"_s}));
        const QList<RecordedRequest> requests = m_server.requests("POST", m_path);
        // One request in total, with the chosen engine as the sole member of its body.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(requests.first().json().toObject(), QJsonObject({{u"engine"_s, u"deepgram"_s}}));
    }

    // An error code in the body outranks the status: 400 with rate_limited reads like a bare 429,
    // and 403 with realtime_paused reads like a 502, while a bare 403 falls back to the general
    // message. A 200 counts as a failure too when grant_id is missing.
    void refusalsBecomeServerErrorsOfPelko_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");
        QTest::newRow("429 without a code") << 429 << QByteArray() << u"Pelko: Too many requests"_s;
        QTest::newRow("rate_limited code") << 400 << QByteArray(R"({"error":{"code":"rate_limited"}})")
                                           << u"Pelko: Too many requests"_s;
        QTest::newRow("realtime paused") << 403 << QByteArray(R"({"error":{"code":"realtime_paused"}})")
                                         << u"Pelko: Can’t reach the Pelko server right now. Try again later."_s;
        QTest::newRow("401") << 401 << QByteArray() << u"Pelko: Your session expired. Sign in again."_s;
        QTest::newRow("502") << 502 << QByteArray()
                             << u"Pelko: Can’t reach the Pelko server right now. Try again later."_s;
        QTest::newRow("403") << 403 << QByteArray() << u"Pelko: Something went wrong. Try again later."_s;
        QTest::newRow("no grant id") << 200 << QByteArray(R"({"engine":"soniox","token":"t"})")
                                     << u"Pelko: Something went wrong. Try again later."_s;
    }
    void refusalsBecomeServerErrorsOfPelko()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        signIn();
        // Rows without a body still go out as JSON, so the fetch also has to cope with an empty
        // reply that cannot be parsed.
        m_server.route("POST", m_path, FakeResponse::text(status, body, "application/json"));
        const RealtimeGrantResult result = QCoro::waitFor(fetchRealtimeGrant(LiveTranscriptionEngine::soniox));
        QVERIFY(!result.value);
        // Even a 401 is reported as server; the signed-out case is the one that gives missingKey.
        QCOMPARE(result.value.error().kind, LiveEngineError::Kind::server);
        QCOMPARE(result.value.error().description, description);
    }

    void anUnreachableServerIsAServerError()
    {
        signIn();
        // Overrides the address set by init(), which sets it again before the next test. Nothing
        // is expected to listen on port 1, so the connection itself fails.
        qputenv(kAPIBaseURLVariable, "http://127.0.0.1:1");
        const RealtimeGrantResult result = QCoro::waitFor(fetchRealtimeGrant(LiveTranscriptionEngine::soniox));
        QVERIFY(!result.value);
        QCOMPARE(result.value.error().kind, LiveEngineError::Kind::server);
        QVERIFY(result.value.error().description.startsWith(u"Pelko: "_s));
    }
};

PELKO_TEST(RealtimeGrantFetchTest)
#include "tst_realtime_grant_fetch.moc"
