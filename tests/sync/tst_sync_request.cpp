// Every sync call goes through one request routine: the URL it builds, the headers it sends, the failure each reply
// stands for, and the estimate of the server's clock that replies with a "Date" header set.
#include "core/app_language.h"
#include "core/clock.h"
#include "support/fake_server.h"
#include "support/test_registry.h"
#include "sync/sync_api.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_sync_request_detail {

using Reply = SyncAPI::Result<QByteArray>;

// Parameters are taken by value so that they live in the coroutine's frame across the wait. Only
// the result is a reference: callers drop the returned task and poll the optional, which has to
// outlive the request.
QCoro::Task<> send(QString base, QString method, std::optional<QByteArray> body, std::optional<Reply> &out,
                   QString token = u"tok-1"_s)
{
    // A local of the coroutine, so the API object stays alive until the reply has been stored.
    const SyncAPI api(std::move(base));
    auto sending = api.send(std::move(method), u"/v1/sync/index"_s, std::move(body), std::move(token));
    out = co_await std::move(sending);
}

// What a failed reply stands for, as one text: "conflict A", "tooLarge" or the account error's case number.
QString failureName(const Reply &reply)
{
    if (reply.value)
        return u"ok"_s;
    // The error is a variant. A sync failure is looked for first, and the account error is what
    // remains.
    if (const auto *failure = std::get_if<SyncAPI::Failure>(&reply.value.error())) {
        if (failure->kind == SyncAPI::Failure::tooLarge)
            return u"tooLarge"_s;
        // A conflict that carries no item reads "conflict -", a text no row expects, so a lost
        // item shows up as a mismatch.
        return u"conflict "_s + (failure->item ? failure->item->id : u"-"_s);
    }
    return u"account "_s + QString::number(std::get<AccountError>(reply.value.error()).kind());
}

// Builds the same text as failureName, so a data row can state its expected account error and be
// compared as a plain string.
QString account(AccountError::Case kind)
{
    return u"account "_s + QString::number(kind);
}

// Writes a time the way an HTTP "Date" header does. The C locale keeps day and month names
// English; 1767225600 becomes "Thu, 01 Jan 2026 00:00:00 GMT". Fractions of a second are lost.
// "GMT" is appended outside the pattern, where the M would be read as the month.
QByteArray httpDate(Date date)
{
    return QLocale::c().toString(date.toDateTime().toUTC(), u"ddd, dd MMM yyyy HH:mm:ss"_s).toLatin1() + " GMT";
}

} // namespace tst_sync_request_detail

// Each test runs a real request against a fake server in this process while time comes from a
// manual clock. The reply arrives through the Qt event loop, so tests wait with QTRY_VERIFY rather
// than reading the result straight after sending.
class SyncRequestTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The start is a whole second, midnight UTC on 1 January 2026, so a "Date" header made
        // from it loses no fraction.
        m_clock = std::make_shared<ManualClock>(Date::fromUnixSeconds(1767225600.0));
        Clock::setShared(m_clock);
        // The estimate of the server's clock is static and shared by all requests, so a value
        // learnt in an earlier test would leak into this one.
        SyncAPI::clock().reset();
        m_serverOwner = std::make_unique<test::FakeServer>();
        QVERIFY(m_serverOwner->start());
    }
    void cleanup()
    {
        // An hour is well past the sixty-second limit, so a request still waiting when a test ends
        // early can time out on this clock before the server and the clock are taken away.
        m_clock->advance(1h);
        SyncAPI::clock().reset();
        m_serverOwner.reset();
        AppLanguage::resetForTesting();
        Clock::setShared(nullptr);
    }

    void urlAndHeaders_data()
    {
        QTest::addColumn<QString>("rootSuffix");
        QTest::addColumn<bool>("withBody");
        QTest::newRow("plain root, no body") << QString() << false;
        // Two edge cases in one row: the slashes ending the root must not double up with the one
        // that starts the path, and an empty body still counts as a body, unlike nullopt.
        QTest::newRow("root ending in //, empty body") << u"//"_s << true;
    }
    void urlAndHeaders()
    {
        QFETCH(QString, rootSuffix);
        QFETCH(bool, withBody);
        // Chinese is chosen so that a leak of the in-app language into "Accept-Language" can be
        // recognised by "zh". The cleanup undoes it.
        AppLanguage::applyLive(AppLanguage::zhHans);
        server().route("GET", u"/v1/sync/index"_s, test::FakeResponse::json(200, QJsonObject{{u"items"_s, 1}}));
        server().route("PUT", u"/v1/sync/index"_s, test::FakeResponse::json(200, QJsonObject{}));

        std::optional<tst_sync_request_detail::Reply> reply;
        tst_sync_request_detail::send(server().baseUrl().toString() + rootSuffix, withBody ? u"PUT"_s : u"GET"_s,
                                      withBody ? std::optional(QByteArray()) : std::nullopt, reply);
        QTRY_VERIFY(reply);
        QVERIFY(reply->value);
        // Exactly one request, which also makes the call to first() below valid.
        QCOMPARE(server().requests().size(), 1);
        const test::RecordedRequest request = server().requests().first();
        QCOMPARE(request.target, QByteArray("/v1/sync/index"));
        // The body comes back as the raw bytes that were served, not as parsed JSON.
        if (!withBody)
            QCOMPARE(*reply->value, QByteArray(R"({"items":1})"));
        QCOMPARE(request.header("X-Pelko-Platform"), QByteArray("macOS"));
        QVERIFY(!request.header("X-Pelko-Device-Model").isEmpty());
        QCOMPARE(request.header("X-Pelko-Plan-Codes"), QByteArray("2"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
        // "Content-Type" goes out only with a body, even an empty one. The headers map is asked
        // with lower-case names, while header() is given the usual spelling.
        QCOMPARE(request.headers.contains("content-type"), withBody);
        if (withBody)
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!request.headers.contains("x-pelko-terms-version"));
        // Qt's HTTP layer gives every request an "Accept-Language" of the system locale when none is set, and no
        // client can turn that off; the in-app language, which the account client sends, must not go out here.
        QVERIFY2(!request.header("Accept-Language").contains("zh"), request.header("Accept-Language").constData());
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("failure");
        QTest::newRow("plain http to another host")
            << u"http://example.com"_s << u"tok-1"_s << tst_sync_request_detail::account(AccountError::serverUnavailable);
        // The line break in this token would end the "Authorization" line and start a header of
        // its own. The empty root stands for the fake server, which would record the request if it
        // were sent.
        QTest::newRow("token that would add a header")
            << QString() << u"tok-1\r\nX-Evil: 1"_s << tst_sync_request_detail::account(AccountError::unexpected);
    }
    void refusedBeforeSending()
    {
        QFETCH(QString, root);
        QFETCH(QString, token);
        QFETCH(QString, failure);
        std::optional<tst_sync_request_detail::Reply> reply;
        tst_sync_request_detail::send(root.isEmpty() ? server().baseUrl().toString() : root, u"GET"_s, std::nullopt,
                                      reply, token);
        QTRY_VERIFY(reply);
        QCOMPARE(tst_sync_request_detail::failureName(*reply), failure);
        // Leaves a short time for a request sent late to arrive, so that the empty list below
        // means something.
        QTest::qWait(20);
        QVERIFY(server().requests().isEmpty());
    }

    // The rows fix an order of precedence. A 413 is decided by the status alone; otherwise a known
    // error code in the body beats the status, and a body that cannot be used leaves the decision
    // to the status. A 409 is a conflict only when its item can be read.
    void statusMapping_data()
    {
        using tst_sync_request_detail::account;
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        const QByteArray item = R"({"item":{"kind":"recording","id":"A","rev":4}})";
        // An empty body is no failure when the status is a success.
        QTest::newRow("204") << 204 << QByteArray() << u"ok"_s;
        QTest::newRow("409 with an item") << 409 << item << u"conflict A"_s;
        QTest::newRow("409 not JSON") << 409 << QByteArray("conflict") << account(AccountError::unexpected);
        QTest::newRow("409 item null") << 409 << QByteArray(R"({"item":null})") << account(AccountError::unexpected);
        QTest::newRow("409 item unreadable") << 409 << QByteArray(R"({"item":{"kind":"recording"}})")
                                             << account(AccountError::unexpected);
        // The code wins although 409 without a readable item would be "unexpected".
        QTest::newRow("409 with a code") << 409 << QByteArray(R"({"error":{"code":"rate_limited"}})")
                                         << account(AccountError::rateLimited);
        // The code in this body would read as unauthorized, so the row shows that it is ignored
        // for a 413.
        QTest::newRow("413 with an error body") << 413 << QByteArray(R"({"error":{"code":"unauthorized"}})")
                                                << u"tooLarge"_s;
        QTest::newRow("500 HTML") << 500 << QByteArray("<html>down</html>") << account(AccountError::serverUnavailable);
        QTest::newRow("404 no body") << 404 << QByteArray() << account(AccountError::unexpected);
        QTest::newRow("401") << 401 << QByteArray() << account(AccountError::unauthorized);
        QTest::newRow("429") << 429 << QByteArray("{}") << account(AccountError::rateLimited);
        QTest::newRow("400 with a known code") << 400 << QByteArray(R"({"error":{"code":"unauthorized"}})")
                                               << account(AccountError::unauthorized);
        // A code that is a number counts as no code, so the 503 decides.
        QTest::newRow("503 with a code of another type") << 503 << QByteArray(R"({"error":{"code":5}})")
                                                         << account(AccountError::serverUnavailable);
    }
    void statusMapping()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        // Every row is served as JSON, even the HTML one, so only the body itself can show that it
        // does not parse.
        server().route("POST", u"/v1/sync/index"_s, test::FakeResponse::text(status, body, "application/json"));
        std::optional<tst_sync_request_detail::Reply> reply;
        tst_sync_request_detail::send(server().baseUrl().toString(), u"POST"_s, QByteArray("{}"), reply);
        QTRY_VERIFY(reply);
        QCOMPARE(tst_sync_request_detail::failureName(*reply), failure);
    }

    void timesOutAfterSixtySecondsOnTheClock()
    {
        // The delay runs in real time, not on the manual clock: moving that clock by 59 seconds
        // must not release the reply.
        server().route("GET", u"/v1/sync/index"_s, test::FakeResponse::json(200, QJsonObject{}).withDelay(10s));
        std::optional<tst_sync_request_detail::Reply> reply;
        tst_sync_request_detail::send(server().baseUrl().toString(), u"GET"_s, std::nullopt, reply);
        // The clock may move only once the request is under way, or the advance could come before
        // its limit has started to count.
        QVERIFY(server().waitForRequests(1));
        m_clock->advance(59s);
        QTest::qWait(20);
        QVERIFY(!reply);
        // 59 + 1 seconds reaches the limit exactly, and that is enough to end the request.
        m_clock->advance(1s);
        QTRY_VERIFY(reply);
        QCOMPARE(tst_sync_request_detail::failureName(*reply),
                 tst_sync_request_detail::account(AccountError::serverUnavailable));
    }

    // Replies in turn, each with a "Date" header this many seconds from the request (none: no header, NaN: one
    // that does not parse), and the clock each leaves behind.
    void serverClock()
    {
        // Before any usable "Date" header there is no server time, and serverTime returns its
        // argument unchanged.
        QVERIFY(!SyncAPI::serverNow());
        QCOMPARE(SyncAPI::serverTime(m_clock->now()), m_clock->now());

        struct Step {
            std::optional<double> ahead;
            int status;
            // The estimate expected after this reply, which may be one left by an earlier step.
            double offset;
            bool known;
        };
        // The order matters, as every step starts from the estimate before it. 10 seconds ahead is
        // taken over, 3 seconds is small enough to count as 0, and -30 is learnt even from a 500.
        // A missing or unreadable header then keeps -30, until a header that matches the clock
        // sets 0.
        const QList<Step> steps{
            {std::nullopt, 200, 0.0, false}, {qQNaN(), 404, 0.0, false}, {10.0, 200, 10.0, true},
            {3.0, 200, 0.0, true},           {-30.0, 500, -30.0, true},  {std::nullopt, 404, -30.0, true},
            {qQNaN(), 200, -30.0, true},     {0.0, 200, 0.0, true},
        };
        for (const Step &step : steps) {
            // The step is captured by value because the server keeps the handler beyond this
            // expression. The header is computed when the request arrives.
            server().route("GET", u"/v1/sync/index"_s, [this, step](const test::RecordedRequest &) {
                test::FakeResponse response = test::FakeResponse::json(step.status, QJsonObject{});
                if (step.ahead && qIsNaN(*step.ahead))
                    response.withHeader("Date", "yesterday");
                else if (step.ahead)
                    response.withHeader("Date",
                                        tst_sync_request_detail::httpDate(m_clock->now().addingTimeInterval(*step.ahead)));
                return response;
            });
            std::optional<tst_sync_request_detail::Reply> reply;
            tst_sync_request_detail::send(server().baseUrl().toString(), u"GET"_s, std::nullopt, reply);
            QTRY_VERIFY(reply);
            // The header never decides the outcome; the status does.
            QCOMPARE(reply->value.has_value(), step.status == 200);
            QCOMPARE(SyncAPI::isClockKnown(), step.known);
            // The header holds whole seconds, hence the tolerance. It is still narrow enough to
            // tell the 3 second step's expected 0 from a 3.
            QVERIFY2(qAbs(SyncAPI::clock().offset() - step.offset) < 1.0, qPrintable(QString::number(SyncAPI::clock().offset())));
            QCOMPARE(SyncAPI::serverNow().has_value(), step.known);
            QCOMPARE(SyncAPI::serverTime(m_clock->now()), m_clock->now().addingTimeInterval(SyncAPI::clock().offset()));
        }
    }

private:
    // Valid only between init and cleanup, which create and destroy the server.
    test::FakeServer &server() { return *m_serverOwner; }

    // Shared with Clock, so advancing it here moves the time the sync code reads.
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<test::FakeServer> m_serverOwner;
};

PELKO_TEST(SyncRequestTest)
#include "tst_sync_request.moc"
