/*
 * Exercises AccountAPI::send with hand-built requests: how statuses, headers and error codes turn
 * into an AccountError, which headers go out, when the session-replaced notice is posted, and how
 * timeouts and broken connections end. The fixture supplies the fake server, the clock and the
 * network state, and is set up and torn down around each row. Most tests go through sendNow, which
 * blocks until the answer is there. The timeout test holds the coroutine itself, because it has to
 * move the clock while the request is still pending.
 */
#include "account/account_api.h"
#include "account/recording_consent_gate.h"
#include "account_fixture.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QTcpServer>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;


namespace tst_account_api_send_detail {

using Verify = AccountDeletionStatus::Verify;



// QCoro::waitFor runs an event loop until the coroutine ends, so a test can read the result on the
// next line. Nothing in the test function itself can run in the meantime.
AccountResult<QByteArray> sendNow(const AccountAPI &api, AccountRequest request)
{
    return QCoro::waitFor(api.send(std::move(request)));
}

// Makes a success comparable without reading an error that is not there. As success maps to
// `unexpected`, a test that expects that very error needs a second check, such as the empty
// request list in unsafeHeaderValuesSendNothing.
AccountError errorOf(const AccountResult<QByteArray> &reply)
{
    return reply.value ? AccountError(AccountError::unexpected) : reply.value.error();
}

} // namespace tst_account_api_send_detail

class AccountAPISendTest : public QObject
{
    Q_OBJECT
    AccountFixture m_fixture;

    FakeServer &server() { return *m_fixture.server; }

private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    // How each answer that is not 2xx reads, in the order the checks run.
    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("authError"); // null: header absent
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("notFoundGiven");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("verify");
        // `verify` is looked at only for reauthRequired; the other rows fill the column with none.
        const auto none = int(tst_account_api_send_detail::Verify::none);
        // The auth header is compared without regard to case, and it wins over the known code in
        // the body.
        QTest::newRow("401 replaced, mixed case") << 401 << QByteArray("Session_Replaced")
                                                  << QByteArray(R"({"error":{"code":"email_taken"}})") << false
                                                  << int(AccountError::sessionReplaced) << none;
        QTest::newRow("401 bare") << 401 << QByteArray() << QByteArray() << false << int(AccountError::unauthorized)
                                  << none;
        QTest::newRow("401 other auth error") << 401 << QByteArray("expired") << QByteArray() << false
                                              << int(AccountError::unauthorized) << none;
        // A 401 without that header still has its body read: a known code replaces the plain
        // `unauthorized`.
        QTest::newRow("401 rate_limited") << 401 << QByteArray() << QByteArray(R"({"error":{"code":"rate_limited"}})")
                                          << false << int(AccountError::rateLimited) << none;
        QTest::newRow("401 email_taken") << 401 << QByteArray() << QByteArray(R"({"error":{"code":"email_taken"}})")
                                         << false << int(AccountError::emailTaken) << none;
        // An error given for "not found" goes before the code in the body. The same status without
        // one, two rows down, is merely `unexpected`.
        QTest::newRow("404 given endpointMissing, known code")
            << 404 << QByteArray() << QByteArray(R"({"error":{"code":"email_taken"}})") << true
            << int(AccountError::endpointMissing) << none;
        QTest::newRow("405 given endpointMissing") << 405 << QByteArray() << QByteArray() << true
                                                   << int(AccountError::endpointMissing) << none;
        QTest::newRow("404 not given") << 404 << QByteArray() << QByteArray() << false
                                       << int(AccountError::unexpected) << none;
        QTest::newRow("302 not followed") << 302 << QByteArray() << QByteArray() << false
                                          << int(AccountError::unexpected) << none;
        QTest::newRow("503") << 503 << QByteArray() << QByteArray() << false << int(AccountError::serverUnavailable)
                             << none;
        // Codes are matched with their exact case, so EMAIL_TAKEN is unknown and the 502 decides.
        QTest::newRow("502 EMAIL_TAKEN") << 502 << QByteArray() << QByteArray(R"({"error":{"code":"EMAIL_TAKEN"}})")
                                         << false << int(AccountError::serverUnavailable) << none;
        QTest::newRow("403 no code") << 403 << QByteArray() << QByteArray(R"({"error":{}})") << false
                                     << int(AccountError::unexpected) << none;
        QTest::newRow("400 provider_unavailable")
            << 400 << QByteArray() << QByteArray(R"({"error":{"code":"provider_unavailable"}})") << false
            << int(AccountError::serverUnavailable) << none;
        // The status 429 is enough for rateLimited; the page in the body has no code to offer.
        QTest::newRow("429 html page") << 429 << QByteArray() << QByteArray("<html><body>Slow down</body></html>")
                                       << false << int(AccountError::rateLimited) << none;
        // The cut-off JSON yields no code, even though its beginning can be recognised, and the
        // result is that of a plain 500.
        QTest::newRow("500 truncated json with a code") << 500 << QByteArray()
                                                        << QByteArray("{\"error\":{\"code\":\"email_ta") << false
                                                        << int(AccountError::serverUnavailable) << none;
        QTest::newRow("400 code is a number") << 400 << QByteArray() << QByteArray(R"({"error":{"code":7}})") << false
                                              << int(AccountError::unexpected) << none;
        QTest::newRow("400 error is text") << 400 << QByteArray() << QByteArray(R"({"error":"invalid_code"})")
                                           << false << int(AccountError::unexpected) << none;
        QTest::newRow("reauth sign_in")
            << 403 << QByteArray() << QByteArray(R"({"error":{"code":"reauth_required"},"verify":"sign_in"})") << false
            << int(AccountError::reauthRequired) << int(tst_account_api_send_detail::Verify::signIn);
        QTest::newRow("reauth email")
            << 403 << QByteArray() << QByteArray(R"({"error":{"code":"reauth_required"},"verify":"email"})") << false
            << int(AccountError::reauthRequired) << int(tst_account_api_send_detail::Verify::email);
        QTest::newRow("reauth verify missing")
            << 403 << QByteArray() << QByteArray(R"({"error":{"code":"reauth_required"}})") << false
            << int(AccountError::reauthRequired) << none;
        // A `verify` that is missing, unknown or in the wrong place never hides the request to
        // sign in again; it only becomes none.
        QTest::newRow("reauth verify other")
            << 403 << QByteArray() << QByteArray(R"({"error":{"code":"reauth_required"},"verify":"other"})") << false
            << int(AccountError::reauthRequired) << none;
        // `verify` is read beside `error`, at the top level. Inside it, the member is ignored.
        QTest::newRow("reauth verify inside error")
            << 403 << QByteArray() << QByteArray(R"({"error":{"code":"reauth_required","verify":"email"}})")
            << false << int(AccountError::reauthRequired) << none;
    }
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, authError);
        QFETCH(QByteArray, body);
        QFETCH(bool, notFoundGiven);
        QFETCH(int, expected);
        QFETCH(int, verify);
        FakeResponse response = FakeResponse::text(status, body, "application/json");
        // An isNull test, so that a default QByteArray leaves the header out altogether instead of
        // sending it empty.
        if (!authError.isNull())
            response.withHeader("X-Pelko-Auth-Error", authError);
        // The redirect points at this same server, where /elsewhere would answer 200. Following it
        // would therefore show twice: as a success and as a recorded request.
        if (status == 302)
            response.withHeader("Location", server().baseUrl().toString().toUtf8() + "/elsewhere");
        server().route("GET", u"/v1/me"_s, response);
        server().route("GET", u"/elsewhere"_s, FakeResponse::json(200, QJsonObject()));

        AccountRequest request{.method = "GET", .path = u"/v1/me"_s, .token = u"tok-1"_s};
        if (notFoundGiven)
            request.notFoundError = AccountError(AccountError::endpointMissing);
        const AccountResult<QByteArray> reply = tst_account_api_send_detail::sendNow(AccountAPI(), request);
        QVERIFY(!reply.value);
        // The column holds a plain int, which cannot carry the verify step. For reauthRequired the
        // error is built again with it, as the comparison covers both.
        AccountError wanted = AccountError::Case(expected);
        if (expected == AccountError::reauthRequired)
            wanted = AccountError::reauth(tst_account_api_send_detail::Verify(verify));
        QCOMPARE(reply.value.error(), wanted);
        QVERIFY(server().requests("GET", u"/elsewhere"_s).isEmpty());
    }

    void successIsNeverInspected()
    {
        // The body looks like a refusal on purpose. With a 2xx status it must come back byte for
        // byte, without its code being read as an error.
        const QByteArray body = R"({"error":{"code":"email_taken"}})";
        server().route("POST", u"/v1/auth/email/start"_s, FakeResponse::text(200, body, "application/json"));
        const AccountResult<QByteArray> reply = tst_account_api_send_detail::sendNow(
            AccountAPI(), {.method = "POST", .path = u"/v1/auth/email/start"_s,
                           .body = QJsonObject{{u"email"_s, u"a@b.c"_s}}});
        QVERIFY(reply.value);
        QCOMPARE(*reply.value, body);
    }

    // The notice goes out only for a request that carried a session token, and only from the maker's server.
    void sessionReplacedNotice_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<bool>("foreignHost");
        QTest::addColumn<bool>("posted");
        QTest::newRow("bearer request to the maker") << true << false << true;
        QTest::newRow("token-less request") << false << false << false;
        QTest::newRow("foreign host") << true << true << false;
    }
    void sessionReplacedNotice()
    {
        QFETCH(bool, withToken);
        QFETCH(bool, foreignHost);
        QFETCH(bool, posted);
        // A second server gives the same 401 and the same header as the fixture's own, so the
        // address is the only difference between the rows.
        FakeServer foreign;
        QVERIFY(foreign.start());
        const FakeResponse replaced =
            FakeResponse::text(401, "").withHeader("X-Pelko-Auth-Error", "Session_Replaced");
        server().route("GET", u"/v1/me"_s, replaced);
        foreign.route("GET", u"/v1/me"_s, replaced);

        // Must exist before the request is sent, or a notice posted during it would be missed.
        SessionReplacedRecorder recorder;
        const AccountAPI api = foreignHost ? AccountAPI(foreign.baseUrl().toString()) : AccountAPI();
        AccountRequest request{.method = "GET", .path = u"/v1/me"_s};
        if (withToken)
            request.token = u"tok-replaced"_s;
        const AccountResult<QByteArray> reply = tst_account_api_send_detail::sendNow(api, request);
        // The caller gets sessionReplaced in all three rows; only the notice depends on the token
        // and the host.
        QCOMPARE(tst_account_api_send_detail::errorOf(reply), AccountError(AccountError::sessionReplaced));
        // A notice that is queued rather than delivered at once gets its turn before the count.
        // This matters most for the rows that expect none, which would otherwise pass too early.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(recorder.posts.size(), posted ? 1 : 0);
        // The notice names the token that was refused, so a listener can tell which session it is
        // about.
        if (posted)
            QCOMPARE(recorder.posts.first(), (QVariantMap{{u"token"_s, u"tok-replaced"_s}}));
    }

    void headers()
    {
        server().route("POST", u"/v1/auth/email/verify"_s, FakeResponse::json(200, QJsonObject()));
        server().route("GET", u"/v1/me"_s, FakeResponse::json(200, QJsonObject()));
        AppLanguage::applyLive(AppLanguage::zhHans);
        // The terms header needs both a recorded acceptance and a request that asks for it. The
        // acceptance stays in place for the second request below, which does not ask.
        RecordingConsentGate::recordTermsAcceptance();

        const AccountAPI api;
        // The two extra headers test opposite rules: Accept is fixed, so text/html gives way to
        // application/json, while the plan codes "7" replace the default "2".
        QVERIFY(tst_account_api_send_detail::sendNow(
                    api, {.method = "POST", .path = u"/v1/auth/email/verify"_s,
                          .body = QJsonObject{{u"email"_s, u"a@b.c"_s}, {u"code"_s, u"123456"_s}},
                          .token = u"tok-1"_s,
                          .headers = {{"Accept", "text/html"}, {"X-Pelko-Plan-Codes", "7"}},
                          .sendTermsVersion = true})
                  .value);
        QVERIFY(tst_account_api_send_detail::sendNow(api, {.method = "GET", .path = u"/v1/me"_s}).value);

        const RecordedRequest withBody = server().requests().at(0);
        QCOMPARE(withBody.header("X-Pelko-Platform"), QByteArray("macOS"));
        // The model differs from machine to machine, so the expected value is taken from
        // NetworkPolicy and not written out.
        QCOMPARE(withBody.header("X-Pelko-Device-Model"), NetworkPolicy::deviceModel().toUtf8());
        QCOMPARE(withBody.header("X-Pelko-Plan-Codes"), QByteArray("7"));
        QCOMPARE(withBody.header("Accept"), QByteArray("application/json"));
        QCOMPARE(withBody.header("Accept-Language"), QByteArray("zh-Hans"));
        QCOMPARE(withBody.header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(withBody.header("X-Pelko-Terms-Version"), QByteArray("2026-11-29"));
        QCOMPARE(withBody.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(withBody.json().toObject(), (QJsonObject{{u"email"_s, u"a@b.c"_s}, {u"code"_s, u"123456"_s}}));

        // The request with nothing optional: no body, and so no content type; no token, and so no
        // authorization; and the default plan codes.
        const RecordedRequest bare = server().requests().at(1);
        QCOMPARE(bare.header("X-Pelko-Plan-Codes"), QByteArray("2"));
        QVERIFY(!bare.headers.contains("content-type"));
        QVERIFY(!bare.headers.contains("authorization"));
        QVERIFY(!bare.headers.contains("x-pelko-terms-version")); // not asked for
        QVERIFY(bare.body.isEmpty());
    }

    void termsVersionOnlyOnceAccepted()
    {
        server().route("POST", u"/v1/auth/apple/redeem"_s, FakeResponse::json(200, QJsonObject()));
        // Asks for the terms version in both sends, so its absence can only come from what is
        // stored.
        const AccountRequest request{.method = "POST", .path = u"/v1/auth/apple/redeem"_s,
                                     .body = QJsonObject(), .sendTermsVersion = true};
        QVERIFY(tst_account_api_send_detail::sendNow(AccountAPI(), request).value);
        // Written straight into the settings, because recordTermsAcceptance leads to 2026-11-29,
        // as `headers` shows. An acceptance of another version counts as none.
        Settings::standard().setString(RecordingConsentGate::kTermsVersionKey, u"2025-01-01"_s);
        QVERIFY(tst_account_api_send_detail::sendNow(AccountAPI(), request).value);
        // Without this count the loop would also pass if nothing had been sent.
        QCOMPARE(server().requests().size(), 2);
        for (const RecordedRequest &sent : server().requests())
            QVERIFY(!sent.headers.contains("x-pelko-terms-version"));
    }

    // A value that could end its header line never reaches the wire: nothing is sent.
    void unsafeHeaderValuesSendNothing_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("extraValue");
        // The bearer header is built from the token, so a line break there matters as much as one
        // in an extra header. Each row keeps the other value harmless to test one path at a time.
        QTest::newRow("line break in the token") << u"tok\r\nX-Evil: 1"_s << QByteArray("1");
        QTest::newRow("line break in an extra header") << u"tok"_s << QByteArray("1\r\nX-Evil: 1");
    }
    void unsafeHeaderValuesSendNothing()
    {
        QFETCH(QString, token);
        QFETCH(QByteArray, extraValue);
        const AccountResult<QByteArray> reply = tst_account_api_send_detail::sendNow(
            AccountAPI(), {.method = "POST", .path = u"/v1/me/terms"_s, .token = token,
                           .headers = {{"X-Pelko-Terms-Version", extraValue}}});
        QCOMPARE(tst_account_api_send_detail::errorOf(reply), AccountError(AccountError::unexpected));
        // The decisive check, since errorOf gives `unexpected` for a success too.
        QVERIFY(server().requests().isEmpty());
    }

    void refusedBaseURLSendsNothing()
    {
        // Building the API with this address succeeds; the refusal arrives as the error of the
        // send.
        const AccountResult<QByteArray> reply = tst_account_api_send_detail::sendNow(
            AccountAPI(u"http://example.com"_s), {.method = "GET", .path = u"/v1/me"_s, .token = u"tok-1"_s});
        QCOMPARE(tst_account_api_send_detail::errorOf(reply), AccountError(AccountError::serverUnavailable));
    }

    // The limit must cover the whole exchange. A reply whose status has already arrived, but whose
    // body stalls, ends in the same way as silence.
    void timeOutOnTheClock_data()
    {
        QTest::addColumn<bool>("headersSent");
        QTest::newRow("no answer yet") << false;
        QTest::newRow("200 with half its body") << true;
    }
    void timeOutOnTheClock()
    {
        QFETCH(bool, headersSent);
        if (headersSent) {
            FakeResponse half = FakeResponse::text(200, R"({"id":"u1")", "application/json");
            // The body has 10 bytes while 500 are announced, so the client keeps waiting for 490
            // that do not come.
            half.withHeader("Content-Length", "500");
            server().route("GET", u"/v1/me"_s, half);
        } else {
            // A delay of 60 s lies well past the limit of 20 s, so the answer cannot arrive first.
            server().route("GET", u"/v1/me"_s, FakeResponse::json(200, QJsonObject()).withDelay(60s));
        }
        QCoro::Task<AccountResult<QByteArray>> task = AccountAPI().send({.method = "GET", .path = u"/v1/me"_s});
        // The request must be under way before the clock moves; otherwise the 19 seconds could
        // pass before its time limit had begun.
        QVERIFY(server().waitForRequests(1));
        // Real time, not the fixture's clock: it lets the first half of the reply arrive, so that
        // the second row really tests a stalled body.
        QTest::qWait(50);
        // 19 s must leave the request pending and one more second must end it, which pins the
        // limit between 19 and 20 s.
        m_fixture.clock->advance(19s);
        QCoreApplication::processEvents();
        QVERIFY(!task.isReady());
        m_fixture.clock->advance(1s);
        // Retried with the event loop running, because the end of the request may need a few turns
        // after the clock has moved.
        QTRY_VERIFY(task.isReady());
        const AccountResult<QByteArray> reply = QCoro::waitFor(std::move(task));
        QCOMPARE(tst_account_api_send_detail::errorOf(reply), AccountError(AccountError::serverUnavailable));
    }

    // A connection cut before the reply reads as offline even while the network watch says online.
    // A refused connection blames the server, unless the watch says offline.
    void transportFailures_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("expected");
        QTest::newRow("closed before the reply") << false << true << int(AccountError::offline);
        QTest::newRow("refused") << true << true << int(AccountError::serverUnavailable);
        QTest::newRow("refused while the watch says offline") << true << false << int(AccountError::offline);
    }
    void transportFailures()
    {
        QFETCH(bool, refused);
        QFETCH(bool, online);
        QFETCH(int, expected);
        m_fixture.network->setOnline(online);
        QString base = server().baseUrl().toString();
        if (refused) {
            // Port 0 lets the system pick a free port. Once the listener is closed nothing answers
            // there, so the connection is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            // The port has to be read before close, as serverPort returns 0 when the server is not
            // listening.
            base = u"http://127.0.0.1:%1"_s.arg(closed.serverPort());
            closed.close();
        } else {
            server().route("GET", u"/v1/me"_s, FakeResponse::dropped());
        }
        const AccountResult<QByteArray> reply =
            tst_account_api_send_detail::sendNow(AccountAPI(base), {.method = "GET", .path = u"/v1/me"_s});
        QCOMPARE(tst_account_api_send_detail::errorOf(reply), AccountError(AccountError::Case(expected)));
    }
};

PELKO_TEST(AccountAPISendTest)

#include "tst_account_api_send.moc"
