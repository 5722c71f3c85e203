// The Google calendar client against the fake maker's server: what goes on the wire, how the status and connect
// replies read, which consent addresses reach the browser, the time-zone report, the best-effort settings report
// and what signed out means.
#include "account/account_fixture.h"
#include "core/settings.h"
#include "core/stored_settings.h"
#include "events/google_calendar_store.h"
#include "platform/browser_opener.h"
#include "support/task_result.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <memory>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_google_calendar_store_detail {

// Takes the place of the process-wide opener, so that connect() starts no real browser and the
// tests can count the addresses that got through.
class RecordingOpener final : public BrowserOpener
{
public:
    bool open(const QUrl &url) override
    {
        opened << url;
        return false; // as a desktop without a browser: the store does not care
    }
    QList<QUrl> opened;
};

// An empty argument leaves the key out and gives {}, while "null" gives {"google":null}; both
// cases have a row of their own. The text is pasted in as it is, so a row can also send a wrong
// shape such as [].
FakeResponse statusReply(const QByteArray &google)
{
    const QByteArray body = google.isEmpty() ? QByteArray("{}") : QByteArray("{\"google\":" + google + "}");
    return FakeResponse::text(200, body, "application/json");
}

const QByteArray kConnected = R"({"available":true,"connected":true,"email":"a@example.com"})";
// Must stay byte for byte the same as the first row of statusReplies_data, since statusReplies
// picks that row out by comparing with this text.
const QByteArray kNotConnected = R"({"available":true,"connected":false})";

// Awaits the task and then marks it finished.
QCoro::Task<> markFinished(QCoro::Task<> task, std::shared_ptr<bool> finished)
{
    // Task and flag are taken by value so that they live in the coroutine's frame. References
    // could dangle once it suspends and the caller moves on. The test keeps its own share of the
    // flag and can read it at any time.
    co_await std::move(task);
    *finished = true;
}

// The expected text comes from the error itself, so the tests check which error is shown and do
// not depend on its wording.
QString text(AccountError::Case kind)
{
    return AccountError(kind).description();
}

} // namespace tst_google_calendar_store_detail

// Every test starts with a new server, zone, opener, session and store from init(). It routes
// replies on the fake server, runs the store's operations to their end with await, and then
// compares the recorded requests, the store's state and the saved zone. Routing a path again
// replaces its earlier reply, which is how a test moves from one server state to the next.
class GoogleCalendarStoreTest : public QObject
{
    Q_OBJECT
    AccountFixture m_fixture;
    // Shared with BrowserOpener while the test runs; this handle is for reading the opened
    // addresses afterwards.
    std::shared_ptr<tst_google_calendar_store_detail::RecordingOpener> m_opener;
    std::unique_ptr<TimeZoneOverride> m_zone;
    std::unique_ptr<GoogleCalendarStore> m_store;

    FakeServer &server() { return *m_fixture.server; }
    GoogleCalendarStore &store() { return *m_store; }
    // Filters by method and path, so the status requests that refreshes send do not disturb the
    // counts.
    QList<RecordedRequest> settingsRequests() const
    {
        return m_fixture.server->requests("POST", QString::fromLatin1(CalendarAPI::kSettingsPath));
    }
    // Writes the session straight to the keychain, without a sign-in exchange that would add
    // requests. The token comes back as "Bearer tok-1" in requestsOnTheWire.
    static void signIn()
    {
        KeychainStore::save(u"{\"user\":{\"id\":\"U1\"},\"session_token\":\"tok-1\"}"_s,
                            KeychainStore::Key::accountSession);
    }
    void routeStatus(const QByteArray &google)
    {
        server().route("GET", QString::fromLatin1(CalendarAPI::kStatusPath),
                       tst_google_calendar_store_detail::statusReply(google));
    }
    void routeConnect(const FakeResponse &response)
    {
        server().route("POST", QString::fromLatin1(CalendarAPI::kConnectPath), response);
    }
    // Reads the saved setting and not the store's memory; nullopt means that no zone was ever
    // recorded.
    std::optional<QString> storedZone() const
    {
        return Settings::standard().stringValue(QString::fromLatin1(GoogleCalendarStore::kLastTimeZoneKey));
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        m_zone = std::make_unique<TimeZoneOverride>(u"Europe/Berlin"_s);
        m_opener = std::make_shared<tst_google_calendar_store_detail::RecordingOpener>();
        BrowserOpener::setShared(m_opener);
        signIn();
        // Built last: the base URL is only known once the fixture's server is up, and zone, opener
        // and session are then already in place.
        m_store = std::make_unique<GoogleCalendarStore>(CalendarAPI(server().baseUrl().toString()));
    }
    void cleanup()
    {
        // The store goes first, while the server, opener and zone it works with still exist.
        m_store.reset();
        BrowserOpener::setShared(nullptr);
        m_zone.reset();
        m_fixture.tearDown();
    }

    // What a status reply makes of the store, after a first refresh that loaded a connected status: a reply that
    // does not read keeps that status and shows the unexpected-error text.
    void statusReplies_data()
    {
        // The column hasStatus tells what is left after the second refresh, not whether the reply
        // held a status. A reply without "available" does not read, so the connected status from
        // the first refresh stays and hasStatus is true.
        QTest::addColumn<QByteArray>("google");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<bool>("hasStatus");
        QTest::addColumn<bool>("needsReauth");
        QTest::newRow("only available and connected")
            << QByteArray(R"({"available":true,"connected":false})") << true << true << false;
        QTest::newRow("reauth needed") << QByteArray(R"({"available":true,"connected":true,"status":"reauth_needed"})")
                                       << true << true << true;
        // The value is compared with case: the reply still reads, but it does not ask for a new
        // sign-in.
        QTest::newRow("reauth in capitals")
            << QByteArray(R"({"available":true,"connected":true,"status":"REAUTH_NEEDED"})") << true << true << false;
        // A missing entry and a null one are both valid answers. They clear the status without an
        // error, unlike the malformed replies below, which keep it.
        QTest::newRow("no google") << QByteArray() << true << false << false;
        QTest::newRow("google null") << QByteArray("null") << true << false << false;
        QTest::newRow("no available") << QByteArray(R"({"connected":false})") << false << true << false;
        QTest::newRow("no connected") << QByteArray(R"({"available":true})") << false << true << false;
        QTest::newRow("connected as text") << QByteArray(R"({"available":true,"connected":"yes"})") << false << true
                                           << false;
        // An optional field of the wrong type spoils the whole reply; it is not just dropped.
        QTest::newRow("email as number") << QByteArray(R"({"available":true,"connected":true,"email":5})") << false
                                         << true << false;
        QTest::newRow("google not an object") << QByteArray("[]") << false << true << false;
    }
    void statusReplies()
    {
        namespace d = tst_google_calendar_store_detail;
        QFETCH(QByteArray, google);
        QFETCH(bool, reads);
        QFETCH(bool, hasStatus);
        QFETCH(bool, needsReauth);
        // Loads a connected status with an email first. Without it, a kept status could not be
        // told from one that was never there.
        routeStatus(d::kConnected);
        await(store().refresh());
        const std::optional<GoogleCalendarStore::Status> first = store().status();
        QVERIFY(first && first->connected);
        QCOMPARE(first->email, std::optional(u"a@example.com"_s));

        routeStatus(google);
        // Created after the first refresh, so it counts only what the second reply changes.
        QSignalSpy statusChanges(&store(), &GoogleCalendarStore::statusChanged);
        await(store().refresh());
        QCOMPARE(store().errorText(), reads ? std::nullopt : std::optional(d::text(AccountError::unexpected)));
        QCOMPARE(store().status().has_value(), hasStatus);
        QCOMPARE(store().needsReauth(), needsReauth);
        if (!reads) {
            QCOMPARE(store().status(), first);
            QCOMPARE(statusChanges.count(), 0);
        }
        // The first status had an email. Its absence now shows that a new reply replaces the old
        // status as a whole and is not merged into it.
        if (google == d::kNotConnected) {
            QCOMPARE(store().status()->email, std::nullopt);
            QCOMPARE(store().status()->status, std::nullopt);
        }
    }

    // Every request carries the identification headers, the in-app language and the token; a body is JSON.
    void requestsOnTheWire()
    {
        namespace d = tst_google_calendar_store_detail;
        // Set before the first request, so that each one has to carry zh-Hans.
        AppLanguage::applyLive(AppLanguage::zhHans);
        routeStatus(d::kConnected);
        routeConnect(FakeResponse::json(200, QJsonObject{{u"url"_s, u"https://accounts.google.com/o"_s}}));
        server().route("POST", QString::fromLatin1(CalendarAPI::kDisconnectPath), FakeResponse::json(200, {}));
        server().route("POST", QString::fromLatin1(CalendarAPI::kSettingsPath), FakeResponse::json(200, {}));
        await(store().refresh());
        await(store().connect());
        await(store().disconnect(true));
        store().pushSettings(false);
        // Five requests: the refresh, the connect, the disconnect with the refresh that follows
        // it, and the settings report. The report is not awaited, so the test has to wait for it
        // to arrive before reading the list.
        QVERIFY(server().waitForRequests(5));

        const QList<RecordedRequest> requests = server().requests();
        for (const RecordedRequest &request : requests) {
            QCOMPARE(request.header("Accept-Language"), QByteArray("zh-Hans"));
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
            QCOMPARE(request.header("Accept"), QByteArray("application/json"));
            QCOMPARE(request.header("X-Pelko-Plan-Codes"), QByteArray("2"));
            QCOMPARE(request.header("X-Pelko-Platform"), QByteArray("macOS"));
            QVERIFY(!request.header("X-Pelko-Device-Model").isEmpty());
            // A GET has no body and so must carry no content type.
            QCOMPARE(request.header("Content-Type"),
                     request.method == "GET" ? QByteArray() : QByteArray("application/json"));
        }
        const QJsonObject connectBody =
            server().requests("POST", QString::fromLatin1(CalendarAPI::kConnectPath)).value(0).json().toObject();
        // No setting was stored in this test, so true is what connect() sends when the user has
        // chosen nothing.
        QCOMPARE(connectBody, (QJsonObject{{u"time_zone"_s, u"Europe/Berlin"_s}, {u"auto_remind"_s, true}}));
        QCOMPARE(server().requests("POST", QString::fromLatin1(CalendarAPI::kDisconnectPath)).value(0).json(),
                 QJsonValue(QJsonObject{{u"delete_calendar"_s, true}}));
        // The report carries the value passed to pushSettings(false), although the connect just
        // sent true.
        QCOMPARE(settingsRequests().value(0).json(),
                 QJsonValue(QJsonObject{{u"time_zone"_s, u"Europe/Berlin"_s}, {u"auto_remind"_s, false}}));
    }

    // Refusals read by status and error code; the base URL goes through the network policy first; a server
    // that does not answer within 20 seconds is unavailable.
    void failures_data()
    {
        // The error case travels as an int and is cast back in the test, so the enum needs no
        // metatype for QFETCH.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::newRow("401") << 401 << int(AccountError::unauthorized);
        QTest::newRow("429") << 429 << int(AccountError::rateLimited);
        QTest::newRow("404") << 404 << int(AccountError::unexpected);
        QTest::newRow("503") << 503 << int(AccountError::serverUnavailable);
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(int, error);
        // The error code is the same in each row, so only the status can make the difference in
        // the text.
        server().route("GET", QString::fromLatin1(CalendarAPI::kStatusPath),
                       FakeResponse::json(status, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"nope"_s}}}}));
        await(store().refresh());
        // A server that answers with a failure is busy, not out of reach.
        const AccountError expected = status >= 500 ? AccountError::serverBusy() : AccountError(AccountError::Case(error));
        QCOMPARE(store().errorText(), std::optional(expected.description()));
    }
    void insecureBaseAndTimeOut()
    {
        namespace d = tst_google_calendar_store_detail;
        // A second store with a base of its own; its error is read from it, and the fixture's
        // store has not been used yet.
        GoogleCalendarStore insecure(CalendarAPI(u"http://maker.example.com"_s));
        await(insecure.refresh());
        QCOMPARE(insecure.errorText(), std::optional(d::text(AccountError::serverUnavailable)));

        const std::shared_ptr<HeldReply> held = HeldReply::make();
        // The server takes the request but holds its reply, so only the timeout can end this
        // refresh.
        server().route("GET", QString::fromLatin1(CalendarAPI::kStatusPath), FakeResponse::heldBy(held));
        const auto finished = std::make_shared<bool>(false);
        // Started but not awaited: the clock moves only when this test advances it, so waiting
        // here would never end. The task is kept in a local so that the coroutine stays alive.
        QCoro::Task<> refreshing = d::markFinished(store().refresh(), finished);
        // The request must be on its way before the clock moves, or the 19 seconds might pass
        // before the countdown has begun.
        QVERIFY(server().waitForRequests(1));
        m_fixture.clock->advance(std::chrono::seconds(19));
        // Lets a timeout that fired too early run to its end, so that the check below would notice
        // it.
        QCoreApplication::processEvents();
        QVERIFY(!*finished);
        // Brings the total to 19 + 1 = 20 seconds, exactly the limit.
        m_fixture.clock->advance(std::chrono::seconds(1));
        // The end of the refresh needs turns of the event loop, so this polls in real time, with a
        // bound against hanging.
        QTRY_VERIFY_WITH_TIMEOUT(*finished, int(kHangLimit.count()));
        QCOMPARE(store().errorText(), std::optional(d::text(AccountError::serverUnavailable)));
    }

    // Only an https address on Google's accounts host reaches the browser; anything else shows the
    // unexpected-error text and leaves the waiting state as it was.
    void consentAddresses_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("opens");
        QTest::newRow("google") << QByteArray("{\"url\":\"https://accounts.google.com/o/oauth2/v2/auth?s=1\"}")
                                << true;
        // Host names ignore case, so this one opens.
        QTest::newRow("host in capitals") << QByteArray("{\"url\":\"https://ACCOUNTS.GOOGLE.COM/o\"}") << true;
        // Begins with Google's host name but belongs to another domain, so the host has to be
        // compared whole and not by its beginning.
        QTest::newRow("other host") << QByteArray("{\"url\":\"https://accounts.google.com.evil.example/o\"}")
                                    << false;
        QTest::newRow("plain http") << QByteArray("{\"url\":\"http://accounts.google.com/o\"}") << false;
        // QUrl lower-cases a scheme when it parses, so a check on the parsed address alone could
        // not tell this row from the accepted ones.
        QTest::newRow("scheme in capitals") << QByteArray("{\"url\":\"HTTPS://accounts.google.com/o\"}") << false;
        // With a single slash the rest is all path and there is no host; the next row has the host
        // part, but empty.
        QTest::newRow("no host") << QByteArray(R"({"url":"https:/o/oauth2"})") << false;
        QTest::newRow("empty host") << QByteArray("{\"url\":\"https:///o\"}") << false;
        // The port is not a number, which makes the URL invalid although its host looks right.
        QTest::newRow("does not parse") << QByteArray("{\"url\":\"https://accounts.google.com:port/o\"}") << false;
        QTest::newRow("not an object") << QByteArray("[\"https://accounts.google.com/o\"]") << false;
        QTest::newRow("no url") << QByteArray("{\"address\":\"https://accounts.google.com/o\"}") << false;
    }
    void consentAddresses()
    {
        namespace d = tst_google_calendar_store_detail;
        QFETCH(QByteArray, reply);
        QFETCH(bool, opens);
        routeConnect(FakeResponse::text(200, reply, "application/json"));
        QSignalSpy busy(&store(), &GoogleCalendarStore::busyChanged);
        await(store().connect());
        // One change to busy and one back, for refused addresses too, so that a refusal cannot
        // leave the store stuck as busy.
        QCOMPARE(busy.count(), 2);
        QVERIFY(!store().busy());
        QCOMPARE(store().waitingForBrowser(), opens);
        QCOMPARE(m_opener->opened.size(), opens ? 1 : 0);
        QCOMPARE(store().errorText(), opens ? std::nullopt : std::optional(d::text(AccountError::unexpected)));

        // A refused address after an opened one keeps the waiting state.
        if (opens) {
            // The new route makes the second connect() fail. The opener still holds one address,
            // and the wait for the first consent goes on.
            routeConnect(FakeResponse::json(200, QJsonObject{{u"url"_s, u"https://evil.example/o"_s}}));
            await(store().connect());
            QVERIFY(store().waitingForBrowser());
            QCOMPARE(m_opener->opened.size(), 1);
        }
    }

    // The first connected refresh records the zone; a later change is reported once, with the setting, and
    // recorded even when the report failed. A refresh that finds no connection touches neither.
    void timeZoneReport()
    {
        namespace d = tst_google_calendar_store_detail;
        // Connecting first puts the store into the waiting state, so the refreshes below can show
        // which reply ends it.
        routeConnect(FakeResponse::json(200, QJsonObject{{u"url"_s, u"https://accounts.google.com/o"_s}}));
        await(store().connect());
        QVERIFY(store().waitingForBrowser());

        // The user may still be busy in the browser, so a reply of not connected neither ends the
        // wait nor records a zone.
        routeStatus(d::kNotConnected);
        await(store().refresh());
        QVERIFY(store().waitingForBrowser());
        QCOMPARE(storedZone(), std::nullopt);

        routeStatus(d::kConnected);
        await(store().refresh());
        QVERIFY(!store().waitingForBrowser());
        QCOMPARE(storedZone(), std::optional(u"Europe/Berlin"_s));
        // The zone is the recorded one, so a second connected refresh has nothing to report.
        await(store().refresh());
        QVERIFY(settingsRequests().isEmpty());

        m_zone.reset(); // the old override puts its own previous zone back as it goes
        // Without the reset above, the Tokyo override would be built first and the Berlin one
        // destroyed after it, putting an older zone back over Tokyo.
        m_zone = std::make_unique<TimeZoneOverride>(u"Asia/Tokyo"_s);
        // Differs from the true that is sent when nothing is stored, so the report below proves
        // that the setting was read.
        Settings::standard().setBool(QString::fromLatin1(kEventsAutoRemindKey), false);
        // Makes the report fail. The zone must be recorded all the same, and the user must see no
        // error for a report they did not ask for.
        server().route("POST", QString::fromLatin1(CalendarAPI::kSettingsPath), FakeResponse::json(500, {}));
        await(store().refresh());
        QCOMPARE(settingsRequests().size(), 1);
        QCOMPARE(settingsRequests().value(0).json(),
                 QJsonValue(QJsonObject{{u"time_zone"_s, u"Asia/Tokyo"_s}, {u"auto_remind"_s, false}}));
        QCOMPARE(storedZone(), std::optional(u"Asia/Tokyo"_s));
        QCOMPARE(store().errorText(), std::nullopt);

        m_zone.reset();
        m_zone = std::make_unique<TimeZoneOverride>(u"Europe/Berlin"_s);
        // The zone has changed again, from Tokyo to Berlin, but without a connection the record
        // stays at Tokyo and the count of reports at 1.
        routeStatus(d::kNotConnected);
        await(store().refresh());
        QCOMPARE(storedZone(), std::optional(u"Asia/Tokyo"_s));
        QCOMPARE(settingsRequests().size(), 1);
    }

    // The automatic-reminder report goes out unless the status says not connected or nobody is signed in.
    void pushSettings()
    {
        namespace d = tst_google_calendar_store_detail;
        server().route("POST", QString::fromLatin1(CalendarAPI::kSettingsPath), FakeResponse::json(200, {}));
        // No status has been loaded yet. Unknown does not count as not connected, so the report
        // goes out.
        store().pushSettings(false);
        QVERIFY(server().waitForRequests(1));
        QCOMPARE(settingsRequests().size(), 1);

        routeStatus(d::kNotConnected);
        await(store().refresh());
        // Drops the first report and the refresh, so that the counts below start from zero.
        server().clearRequests();
        store().pushSettings(true);
        await(store().refresh()); // anything the report sent would have arrived by now
        QCOMPARE(settingsRequests().size(), 0);

        routeStatus(d::kConnected);
        await(store().refresh());
        store().setAutoRemind(true);
        // Three requests since the list was cleared: two refreshes and the report that
        // setAutoRemind(true) sends. The suppressed report is not among them, so exactly one
        // settings request remains.
        QVERIFY(server().waitForRequests(3));
        QCOMPARE(settingsRequests().size(), 1);
        QCOMPARE(settingsRequests().value(0).json()[u"auto_remind"_s], QJsonValue(true));
        QCOMPARE(store().errorText(), std::nullopt);
    }

    // A failed disconnect followed by a good refresh ends without an error; a failed refresh leaves its own text.
    void disconnectThenRefresh()
    {
        namespace d = tst_google_calendar_store_detail;
        // The disconnect fails, but the refresh after it succeeds and leaves no error behind.
        server().route("POST", QString::fromLatin1(CalendarAPI::kDisconnectPath), FakeResponse::json(500, {}));
        routeStatus(d::kNotConnected);
        await(store().disconnect(false));
        QVERIFY(!store().busy());
        QCOMPARE(store().errorText(), std::nullopt);
        // Not connected is still a status; only a reply without "google" or being signed out
        // clears it.
        QCOMPARE(store().status().has_value(), true);
        QCOMPARE(server().requests("POST", QString::fromLatin1(CalendarAPI::kDisconnectPath)).value(0).json(),
                 QJsonValue(QJsonObject{{u"delete_calendar"_s, false}}));

        // Now both steps fail, the disconnect with 500 and the refresh with 429. The text for 429
        // is the one that stays, as the refresh comes last.
        server().route("GET", QString::fromLatin1(CalendarAPI::kStatusPath), FakeResponse::json(429, {}));
        await(store().disconnect(false));
        QCOMPARE(store().errorText(), std::optional(d::text(AccountError::rateLimited)));
    }

    // Signed out: refresh forgets the status, and nothing at all is sent.
    void signedOut()
    {
        namespace d = tst_google_calendar_store_detail;
        // Loads a status while signed in, so that there is something for the signed-out refresh to
        // forget.
        routeStatus(d::kConnected);
        await(store().refresh());
        QVERIFY(store().status());
        // The session is removed without telling the store, which therefore has to look at the
        // keychain again for each operation and cannot rely on what it knew before.
        KeychainStore::remove(KeychainStore::Key::accountSession);
        server().clearRequests();

        await(store().refresh());
        QCOMPARE(store().status(), std::nullopt);
        await(store().connect());
        await(store().disconnect(true));
        // An operation that gives up for want of a session must not flicker through busy either.
        QSignalSpy busy(&store(), &GoogleCalendarStore::busyChanged);
        store().pushSettings(true);
        await(store().refresh());
        QVERIFY(server().requests().isEmpty());
        QCOMPARE(busy.count(), 0);
        QVERIFY(m_opener->opened.isEmpty());
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
PELKO_TEST(GoogleCalendarStoreTest)
#include "tst_google_calendar_store.moc"
