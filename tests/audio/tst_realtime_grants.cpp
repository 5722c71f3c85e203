/*
 * Checks RealtimeGrants::fetch() against the fake server of GrantServerFixture, from the
 * signed-out case through a granted request to refusals. The fixture starts the server once and is
 * set up and torn down around each test; a test that needs a session calls signIn() itself before
 * fetching. Failures are compared as whole CloudRealtimeError values, so provider name and message
 * both have to match.
 */
#include "account/account_error.h"
#include "audio/realtime_grants.h"
#include "grant_server_fixture.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

class RealtimeGrantsTest : public QObject
{
    Q_OBJECT
    GrantServerFixture f;
    // Declared after f because members are initialised in order and this reference binds to a part
    // of f.
    FakeServer &m_server = f.server;
    const QString m_path = GrantServerFixture::kGrantPath;

    static void signIn() { GrantServerFixture::signIn(); }

private Q_SLOTS:
    void initTestCase() { f.start(); }
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void signedOutIsMissingKeyOfTheEngineAndAsksNobody_data()
    {
        QTest::addColumn<LiveTranscriptionEngine>("engine");
        QTest::addColumn<QString>("provider");
        // The column has the class type and QTest insists on an exact type match, hence the
        // explicit conversion around the enumerator.
        QTest::newRow("deepgram") << LiveTranscriptionEngine(LiveTranscriptionEngine::deepgram) << u"Deepgram"_s;
        QTest::newRow("on device") << LiveTranscriptionEngine(LiveTranscriptionEngine::onDevice) << u"macOS"_s;
    }
    void signedOutIsMissingKeyOfTheEngineAndAsksNobody()
    {
        QFETCH(LiveTranscriptionEngine, engine);
        QFETCH(QString, provider);
        const RealtimeGrants::Result result = QCoro::waitFor(RealtimeGrants::fetch(engine));
        QVERIFY(!result.value);
        // The error names the provider of the engine asked for, such as Deepgram, or macOS for
        // recognition on the device.
        QCOMPARE(result.value.error(), CloudRealtimeError::missingKey(provider));
        QVERIFY(m_server.requests().isEmpty());
    }

    void aGrantIsRequestedWithTheSessionAndTheEngine_data()
    {
        QTest::addColumn<QString>("answered");
        QTest::addColumn<LiveTranscriptionEngine>("granted");
        // The answer may switch engines: deepgram is asked for, soniox is answered, and the grant
        // is for soniox.
        QTest::newRow("another known engine") << u"soniox"_s
                                              << LiveTranscriptionEngine(LiveTranscriptionEngine::soniox);
        // An engine the answer names but this build does not know: the one asked for.
        QTest::newRow("unknown engine") << u"whisper"_s << LiveTranscriptionEngine(LiveTranscriptionEngine::deepgram);
    }
    void aGrantIsRequestedWithTheSessionAndTheEngine()
    {
        QFETCH(QString, answered);
        QFETCH(LiveTranscriptionEngine, granted);
        signIn();
        m_server.route("POST", m_path,
                       FakeResponse::json(200, QJsonObject{{u"engine"_s, answered},
                                                           {u"token"_s, u"t-secret"_s},
                                                           {u"grant_id"_s, u"g-7"_s}}));
        const RealtimeGrants::Result result = QCoro::waitFor(RealtimeGrants::fetch(LiveTranscriptionEngine::deepgram));
        QVERIFY(result.value);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(*result.value, (RealtimeGrants::Grant{granted, u"t-secret"_s, u"g-7"_s}));
        const QList<RecordedRequest> requests = m_server.requests("POST", m_path);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("authorization"), QByteArray("Bearer tok-1"));
        // The body names the engine asked for, whichever one the answer picks.
        QCOMPARE(requests.first().json().toObject(), QJsonObject({{u"engine"_s, u"deepgram"_s}}));
    }

    void refusalsBecomeServerErrorsOfPelko_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("429 without a code") << 429 << QByteArray() << u"Too many requests"_s;
        QTest::newRow("rate_limited code") << 400 << QByteArray(R"({"error":{"code":"rate_limited"}})")
                                           << u"Too many requests"_s;
        // This text and the next are taken from AccountError, so the rows follow its wording and
        // pin the mapping from status to error.
        QTest::newRow("401") << 401 << QByteArray() << AccountError(AccountError::unauthorized).description();
        QTest::newRow("502") << 502 << QByteArray() << AccountError::serverBusy().description();
        // For this code the message is spelled out, so a change of wording fails the row.
        QTest::newRow("503 realtime_unavailable")
            << 503 << QByteArray(R"({"error":{"code":"realtime_unavailable"}})")
            << u"The Pelko server is unavailable or busy right now. Try again later."_s;
        // The status is a success, but a grant without its id is refused as unexpected.
        QTest::newRow("no grant id") << 200 << QByteArray(R"({"engine":"soniox","token":"t"})")
                                     << AccountError(AccountError::unexpected).description();
    }
    void refusalsBecomeServerErrorsOfPelko()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        signIn();
        m_server.route("POST", m_path, FakeResponse::text(status, body, "application/json"));
        const RealtimeGrants::Result result = QCoro::waitFor(RealtimeGrants::fetch(LiveTranscriptionEngine::soniox));
        QVERIFY(!result.value);
        // The provider is Pelko although soniox was asked for, since the refusal comes from the
        // grant server.
        QCOMPARE(result.value.error(), CloudRealtimeError::server(u"Pelko"_s, message));
    }
};

PELKO_TEST(RealtimeGrantsTest)
#include "tst_realtime_grants.moc"
