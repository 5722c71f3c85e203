// The live client against the fake server: the headers of every request, the 401 account check, the token cache,
// the device id, cancellation and time-outs on the Clock, the blocking post at quit, and session ids that stay
// one path segment.
#include "core/clock.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "live/wire/live_api.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "platform/network_policy.h"
#include "support/fake_server.h"
#include "support/task_result.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_live_api_detail {

// The token is pasted into the JSON unescaped, so it must hold no quotes or backslashes. Only the
// key storage changes: a token the client has already cached stays in use until the cache is
// emptied or too old. A failed QVERIFY leaves this helper, not the calling test.
void signIn(const QString &token)
{
    QVERIFY(KeychainStore::save(uR"({"user":{"id":"U1"},"session_token":")"_s + token + u"\"}"_s,
                                KeychainStore::Key::accountSession));
}

} // namespace tst_live_api_detail

// One server runs for the whole class, while clock, settings, key storage and the client's own
// state are new for each test, so no token, device id or 401 carries over. The token's age, the
// pause between account checks and the time-out of send() follow m_clock and move only when a test
// advances it. The requests themselves travel over a real connection, which is why the tests wait
// with QTRY macros.
class LiveAPITest : public QObject
{
    Q_OBJECT

    FakeServer m_server;
    // Also installed as the shared Clock; this pointer is kept to advance it.
    std::shared_ptr<ManualClock> m_clock;

    // Blocks in an event loop until the reply is there. The limit of 10 seconds counts on the
    // manual clock, which stands still meanwhile, so it cannot run out here.
    LiveReply send(const QString &method, const QString &path, std::optional<QJsonObject> body = {})
    {
        return QCoro::waitFor(LiveAPI::send(method, path, std::move(body), 10.0));
    }
    // Pending events are delivered first. Only posts whose first argument is the account check's
    // name count, as the hub is shared with other notifications. The spy is never cleared, so the
    // count is the total since it was made.
    int accountChecks(QSignalSpy &spy)
    {
        QCoreApplication::processEvents();
        int count = 0;
        for (const QList<QVariant> &arguments : spy)
            count += arguments.value(0).toString() == QString::fromLatin1(kAccountCheckNotification) ? 1 : 0;
        return count;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init()
    {
        m_server.clearRequests();
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        Settings::setStandard(std::make_shared<Settings>());
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        // The client holds its token and device id in memory, so they are dropped along with the
        // storage they came from.
        LiveAPI::resetForTesting();
        // A trailing "/" on the base still gives one "/" before the path.
        qputenv(kAPIBaseURLVariable, m_server.baseUrl().toString().toUtf8() + "/");
    }
    void cleanup()
    {
        // The variable belongs to the whole process and would otherwise point later tests at this
        // server.
        qunsetenv(kAPIBaseURLVariable);
        KeychainStore::setStorage(nullptr);
        Settings::setStandard(nullptr);
        Clock::setShared(nullptr);
    }

    void requestsCarryTheClientsHeaders()
    {
        tst_live_api_detail::signIn(u"tok-1"_s);
        m_server.route("GET", u"/v1/live/active"_s, FakeResponse::json(200, QJsonObject{{u"state"_s, u"s"_s}}));
        // A 204 has no body: the reply must hold an empty value, not an error.
        m_server.route("POST", u"/v1/live/sessions"_s, FakeResponse::text(204, {}));
        const LiveReply got = send(u"GET"_s, u"/v1/live/active"_s + LiveAPI::query({{u"wait"_s, u"0"_s}}));
        QCOMPARE(got.value.value_or(QByteArray()), QByteArray(R"({"state":"s"})"));
        const LiveReply empty = send(u"POST"_s, u"/v1/live/sessions"_s, QJsonObject{{u"a"_s, 1}, {u"b"_s, u"x"_s}});
        QVERIFY(empty.value);
        QVERIFY(empty.value->isEmpty());

        const QList<RecordedRequest> requests = m_server.requests();
        QCOMPARE(requests.size(), 2);
        for (const RecordedRequest &request : requests) {
            QCOMPARE(request.header("X-Pelko-Platform"), QByteArray("macOS"));
            QCOMPARE(request.header("X-Pelko-Device-Model"), NetworkPolicy::deviceModel().toUtf8());
            QCOMPARE(request.header("X-Pelko-Plan-Codes"), QByteArray("2"));
            QCOMPARE(request.header("Accept"), QByteArray("application/json"));
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
        }
        QCOMPARE(requests.at(0).target, QByteArray("/v1/live/active?wait=0"));
        // Without a body there is no content type either.
        QVERIFY(!requests.at(0).headers.contains("content-type"));
        QCOMPARE(requests.at(1).header("Content-Type"), QByteArray("application/json"));
        // QJsonObject keeps its keys sorted, so the bytes of the body can be compared as they are.
        QCOMPARE(requests.at(1).body, QByteArray(R"({"a":1,"b":"x"})"));
    }

    void signedOutSendsNothing()
    {
        // init() left the key storage empty, so there is no token. The kind is unavailable, which
        // tells this case from a failed connection.
        QCOMPARE(send(u"GET"_s, u"/v1/live/active"_s).value.error().kind, LiveError::Kind::unavailable);
        // The blocking post keeps the same rule; the empty request list below shows it.
        LiveAPI::postAndWait(u"/v1/live/sessions/S1/end"_s, QJsonObject{{u"device_id"_s, u"d"_s}}, 2.0);
        QVERIFY(m_server.requests().isEmpty());
    }

    // A dropped connection is offline like any transport failure.
    void droppedConnectionIsOffline()
    {
        tst_live_api_detail::signIn(u"tok-1"_s);
        m_server.route("GET", u"/v1/live/active"_s, FakeResponse::dropped());
        QCOMPARE(send(u"GET"_s, u"/v1/live/active"_s).value.error().kind, LiveError::Kind::offline);
    }

    void unauthorizedEmptiesTheTokenAndChecksTheAccountOncePerMinute()
    {
        QSignalSpy posted(&NotificationHub::shared(), &NotificationHub::posted);
        tst_live_api_detail::signIn(u"tok-1"_s);
        m_server.route("GET", u"/v1/live/active"_s, FakeResponse::text(401, {}));
        const LiveReply refused = send(u"GET"_s, u"/v1/live/active"_s);
        QCOMPARE(refused.value.error().kind, LiveError::Kind::server);
        QCOMPARE(refused.value.error().code, u"http_401"_s);
        QCOMPARE(accountChecks(posted), 1);
        // The cache was emptied: a token stored since is read at once.
        tst_live_api_detail::signIn(u"tok-2"_s);
        // The clock has not moved since the 401, so a cache still filled would give tok-1 here.
        QCOMPARE(LiveAPI::cachedToken(), std::optional(u"tok-2"_s));

        // A second 401, 59 s after the first check, posts nothing.
        m_clock->advance(std::chrono::seconds(59));
        send(u"GET"_s, u"/v1/live/active"_s);
        QCOMPARE(accountChecks(posted), 1);
        // 59 s and 1.001 s make 60.001 s since the first check, so this 401 posts again. It is
        // only 1.001 s after the second 401, which shows that a 401 without a check does not
        // restart the minute.
        m_clock->advance(std::chrono::milliseconds(1001));
        send(u"GET"_s, u"/v1/live/active"_s);
        QCOMPARE(accountChecks(posted), 2);
    }

    void tokenIsReadAtMostEveryThirtySeconds_data()
    {
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("token");
        QTest::newRow("29 s: cached") << 29000 << u"tok-1"_s;
        // The limit itself counts as too old: at exactly 30000 ms the storage is read again.
        QTest::newRow("30 s: read again") << 30000 << u"tok-2"_s;
    }
    void tokenIsReadAtMostEveryThirtySeconds()
    {
        QFETCH(int, after);
        tst_live_api_detail::signIn(u"tok-1"_s);
        QCOMPARE(LiveAPI::cachedToken(), std::optional(u"tok-1"_s));
        // Stored behind the cache's back; only the age of the cached token decides which of the
        // two is returned.
        tst_live_api_detail::signIn(u"tok-2"_s);
        m_clock->advance(std::chrono::milliseconds(after));
        QTEST(LiveAPI::cachedToken().value_or(QString()), "token");
    }

    void deviceIDIsMadeOnceAndHeld()
    {
        const QString key = QString::fromLatin1(kLiveDeviceIDKey);
        Settings::standard().setString(key, QString());
        const QString id = LiveAPI::liveDeviceID();
        // The prefix is followed by a UUID in lower case and without braces.
        QVERIFY(QRegularExpression(u"^dev-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s)
                    .match(id)
                    .hasMatch());
        QCOMPARE(Settings::standard().stringValue(key), std::optional(id));
        // A changed setting does not reach a client that already holds its id.
        Settings::standard().setString(key, u"dev-other"_s);
        QCOMPARE(LiveAPI::liveDeviceID(), id);

        // With the held id gone, the next call takes the stored one and makes no new id.
        LiveAPI::resetForTesting();
        QCOMPARE(LiveAPI::liveDeviceID(), u"dev-other"_s);
    }

    // Cancelling the caller and running out of time both abort the request on its way and give offline.
    void cancelledOrTimedOutRequestsAreOffline_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("time-out on the clock") << false;
    }
    void cancelledOrTimedOutRequestsAreOffline()
    {
        QFETCH(bool, cancel);
        tst_live_api_detail::signIn(u"tok-1"_s);
        // The server never answers this request, so only the cancelling or the time-out can end
        // it.
        const auto held = HeldReply::make();
        m_server.route("GET", u"/v1/live/active"_s, FakeResponse::heldBy(held));
        CancelToken token;
        auto result = std::make_shared<std::optional<LiveReply>>();
        QCoro::Task<void> runner =
            keepResult(LiveAPI::send(u"GET"_s, u"/v1/live/active"_s, std::nullopt, 40.0, token), result);
        // The clock may move only once the request is on its way; otherwise the test would not
        // show that a running request is aborted.
        QVERIFY(m_server.waitForRequests(1));
        QTRY_COMPARE(held->waiting(), 1);
        // 39 of the 40 seconds: still waiting. The time-out row then adds the one second that
        // reaches the limit, while the other row cancels with a second to spare.
        m_clock->advance(std::chrono::seconds(39));
        QVERIFY(!result->has_value());
        if (cancel)
            token.cancel();
        else
            m_clock->advance(std::chrono::seconds(1));
        QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), int(kHangLimit.count()));
        QCOMPARE((*result)->value.error().kind, LiveError::Kind::offline);
        // The server lost its waiting connection too, so the request was really aborted and not
        // just ignored by the caller.
        QTRY_COMPARE(held->waiting(), 0);
    }

    // A held long-poll answers when the test releases it, and is offline when the test drops it.
    void heldReplyIsReleasedOrDropped_data()
    {
        QTest::addColumn<bool>("release");
        QTest::newRow("released") << true;
        QTest::newRow("dropped") << false;
    }
    void heldReplyIsReleasedOrDropped()
    {
        QFETCH(bool, release);
        tst_live_api_detail::signIn(u"tok-1"_s);
        const auto held = HeldReply::make();
        m_server.route("GET", u"/v1/live/active"_s, FakeResponse::heldBy(held));
        auto result = std::make_shared<std::optional<LiveReply>>();
        QCoro::Task<void> runner =
            keepResult(LiveAPI::send(u"GET"_s, u"/v1/live/active"_s, std::nullopt, 40.0), result);
        // Releasing or dropping works on a waiting request, so it has to have arrived first.
        QTRY_COMPARE(held->waiting(), 1);
        if (release)
            held->release(FakeResponse::json(200, QJsonObject{{u"state"_s, u"s2"_s}}));
        // The network layer may send a request again once after its connection closed: that one is dropped too.
        QDeadlineTimer deadline(kHangLimit);
        // The deadline keeps a reply that never comes from hanging the run; the check after the
        // loop then fails.
        while (!result->has_value() && !deadline.hasExpired()) {
            if (!release)
                held->drop();
            // Runs the event loop, without which neither the reply nor a repeated request could
            // get through.
            QTest::qWait(5);
        }
        QVERIFY(result->has_value());
        if (release)
            QCOMPARE((*result)->value.value_or(QByteArray()), QByteArray(R"({"state":"s2"})"));
        else
            QCOMPARE((*result)->value.error().kind, LiveError::Kind::offline);
    }

    void postAndWaitGivesUpAndAborts()
    {
        tst_live_api_detail::signIn(u"tok-1"_s);
        const auto held = HeldReply::make();
        m_server.route("POST", u"/v1/live/sessions/S1/end"_s, FakeResponse::heldBy(held));
        // The call blocks and nobody advances m_clock meanwhile, so its limit of 0.3 s has to pass
        // in real time.
        LiveAPI::postAndWait(u"/v1/live/sessions/S1/end"_s, QJsonObject{{u"elapsed_ms"_s, 5}}, 0.3);
        // Giving up does not mean unsent: the request reached the server whole, with its body and
        // token.
        QTRY_COMPARE(m_server.requests().size(), 1);
        const RecordedRequest request = m_server.requests().first();
        QCOMPARE(request.body, QByteArray(R"({"elapsed_ms":5})"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
        // Back at zero once the client has closed the connection, though the reply was never
        // released.
        QTRY_COMPARE(held->waiting(), 0);
    }

    // Ids from the server are one path segment, whatever they hold.
    void sessionIdsStayOnePathSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("usual id") << u"ls_01HZX-9a"_s << QByteArray("/v1/live/sessions/ls_01HZX-9a/end");
        // Unescaped, the slash would begin another segment and the question mark a query, and the
        // path would no longer end in the id and "/end".
        QTest::newRow("slash and question mark") << u"a/b?c"_s << QByteArray("/v1/live/sessions/a%2Fb%3Fc/end");
        // An unescaped hash would cut the rest off as a fragment. The percent sign becomes %25, so
        // that it is not read as the start of an escape.
        QTest::newRow("hash and percent") << u"a#b%c"_s << QByteArray("/v1/live/sessions/a%23b%25c/end");
    }
    void sessionIdsStayOnePathSegment()
    {
        QFETCH(QString, id);
        tst_live_api_detail::signIn(u"tok-1"_s);
        // Matches by prefix, so a wrongly escaped id is still answered and shows up in the
        // comparison of the target.
        m_server.routePrefix("POST", u"/v1/live/sessions/"_s,
                             [](const RecordedRequest &) { return FakeResponse::text(204, {}); });
        QVERIFY(send(u"POST"_s, LiveAPI::sessionPath(id, u"/end"_s), QJsonObject()).value);
        QCOMPARE(m_server.requests().size(), 1);
        QTEST(m_server.requests().first().target, "target");
    }

    void dotSegmentsAreNeverSent()
    {
        tst_live_api_detail::signIn(u"tok-1"_s);
        // Escaping does not help here, as dots are plain characters in a URL. As a segment, ".."
        // would turn /v1/live/sessions/../end into /v1/live/end, and "." would give
        // /v1/live/sessions/end. Such paths are refused before anything is sent, even when signed
        // in.
        for (const QString &id : {u".."_s, u"."_s}) {
            const LiveReply reply = send(u"POST"_s, LiveAPI::sessionPath(id, u"/end"_s), QJsonObject());
            QCOMPARE(reply.value.error().kind, LiveError::Kind::unavailable);
        }
        QVERIFY(m_server.requests().isEmpty());
    }
};

PELKO_TEST(LiveAPITest)
#include "tst_live_api.moc"
