// The client of the maker's in-app messages against the fake server: what goes on the wire, how replies and
// refusals read, the strict list decoder and the lenient count, dates, and the sender's picture address.
#include "account/account_fixture.h"
#include "core/internet_date.h"
#include "notices/inbox_api.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_inbox_api_detail {

// The extra fields start with a comma and land behind the standard ones. A key given again is thus
// present twice, and the tests rely on the decoder taking the last: message(R"(,"id":1.5)") holds
// 7 and then 1.5, and reads as 1.5.
QByteArray message(const QByteArray &fields)
{
    return R"({"id":7,"kind":"notice","title":"T","body":"B","read":false,"created_at":"2025-03-01T08:30:00Z")"
           + fields + "}";
}

// The error is read only from a failed call; a success has none and is reported as unexpected.
AccountError errorOf(const AccountDone &done)
{
    return done ? AccountError(AccountError::unexpected) : done.error();
}

} // namespace tst_inbox_api_detail

class InboxAPITest : public QObject
{
    Q_OBJECT
    AccountFixture m_fixture;

    FakeServer &server() { return *m_fixture.server; }
    // Builds a new client on each call, aimed at the address of the fake server that init() has
    // set up. The client for a refused address is built without this helper.
    InboxAPI api() const { return InboxAPI(m_fixture.server->baseUrl().toString()); }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so routes and recorded
    // requests do not carry over from row to row as long as the fixture builds a new server.
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    // The page decoder takes a reply whole or not at all; optional keys missing or null are absent.
    void listDecoding_data()
    {
        using tst_inbox_api_detail::message;
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("optional keys missing") << "{\"unread\":1,\"items\":[" + message("") + "]}" << true;
        QTest::newRow("optional keys null")
            << "{\"unread\":1,\"items\":["
                   + message(R"(,"category_label":null,"sender_type":null,"sender_avatar_url":null)") + "]}"
            << true;
        QTest::newRow("unknown keys") << "{\"unread\":1,\"extra\":{},\"items\":[" + message(R"(,"x":[1])") + "]}"
                                      << true;
        // Written out by hand, because message() always includes the read key and can only
        // override it, not leave it out.
        QTest::newRow("no read") << QByteArray(R"({"unread":1,"items":[{"id":7,"kind":"notice","title":"T",)"
                                               R"("body":"B","created_at":"2025-03-01T08:30:00Z"}]})")
                                 << false;
        QTest::newRow("read as text") << "{\"unread\":1,\"items\":[" + message(R"(,"read":"yes")") + "]}" << false;
        QTest::newRow("fractional id") << "{\"unread\":1,\"items\":[" + message(R"(,"id":1.5)") + "]}" << false;
        QTest::newRow("id as text") << "{\"unread\":1,\"items\":[" + message(R"(,"id":"7")") + "]}" << false;
        QTest::newRow("title null") << "{\"unread\":1,\"items\":[" + message(R"(,"title":null)") + "]}" << false;
        QTest::newRow("date as number") << "{\"unread\":1,\"items\":[" + message(R"(,"created_at":5)") + "]}"
                                        << false;
        // Optional means missing or null, not any type: a number here refuses the whole page, just
        // as a wrong type in a required key does.
        QTest::newRow("label as number") << "{\"unread\":1,\"items\":[" + message(R"(,"category_label":3)") + "]}"
                                         << false;
        QTest::newRow("items not an array") << QByteArray(R"({"unread":1,"items":{}})") << false;
        // The count is required even though list() hands back only the messages.
        QTest::newRow("no unread") << "{\"items\":[" + message("") + "]}" << false;
        QTest::newRow("html error page") << QByteArray("<html><body>Bad gateway</body></html>") << false;
        // The first 30 bytes of the message end inside the key "title", before its closing quote,
        // so the text is not JSON at all.
        QTest::newRow("truncated json") << "{\"unread\":1,\"items\":[" + message("").left(30) << false;
    }
    void listDecoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        // The body goes out as raw text with status 200, so even broken JSON reaches the decoder
        // and a failure here comes from decoding, not from the status.
        server().route("GET", u"/v1/notifications"_s, FakeResponse::text(200, body, "application/json"));
        const auto list = await(api().list(u"tok-1"_s));
        QCOMPARE(bool(list.value), decodes);
        if (!decodes) {
            // Every undecodable page gives the same error, whatever was wrong with it. There is no
            // list to look at afterwards, so the row ends here.
            QCOMPARE(list.value.error(), AccountError(AccountError::unexpected));
            return;
        }
        QCOMPARE(list.value->size(), 1);
        const InboxMessage &decoded = list.value->first();
        // These values hold for all the decoding rows, since they differ only in optional keys
        // that are missing, null or unknown.
        QCOMPARE(decoded.id, 7);
        QCOMPARE(decoded.read, false);
        QCOMPARE(decoded.categoryLabel, std::nullopt);
        QCOMPARE(decoded.senderType, std::nullopt);
        QCOMPARE(decoded.senderAvatarURL, std::nullopt);
    }

    void allKeysRead()
    {
        // The id is 2^53 + 1, the first whole number a double cannot hold; read through a double
        // it would come out as 9007199254740992. The second kind and read replace those from
        // message().
        const QByteArray body = "{\"unread\":0,\"items\":["
                                + tst_inbox_api_detail::message(R"(,"id":9007199254740993,"read":true,)"
                                                                R"("category_label":"News","sender_type":"team",)"
                                                                R"("sender_avatar_url":"/a.png","kind":"plan")")
                                + "]}";
        // Decodes without the server. The date passed in is the stand-by for an unreadable
        // created_at and is not used here, as the message carries a full date.
        const std::optional<QList<InboxMessage>> page = InboxAPI::decodePage(body, Date());
        QVERIFY(page);
        // The values follow the order of the struct's members. The picture address stays as the
        // server sent it; resolving it against the base is a separate step, tested in
        // avatarAddress().
        const InboxMessage expected{9007199254740993, u"plan"_s, u"News"_s, u"team"_s, u"/a.png"_s, u"T"_s, u"B"_s,
                                    true, *parseInternetDateTime(u"2025-03-01T08:30:00Z")};
        QCOMPARE(page->first(), expected);
    }

    // Internet date-times with a zone read as given; anything else is the moment of decoding.
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("unixSeconds"); // 0: the clock's now
        QTest::newRow("Z") << u"2025-03-01T08:30:00Z"_s << 1740817800.0;
        // 08:30 at +08:00 is 00:30 UTC, eight hours before the row above: 1740817800 - 28800 =
        // 1740789000, plus the quarter second.
        QTest::newRow("fraction and offset") << u"2025-03-01T08:30:00.250+08:00"_s << 1740789000.25;
        // Unlike the dates of the promotions, a time without a zone is not read as UTC here but
        // falls back to the present moment.
        QTest::newRow("no zone") << u"2025-03-01T08:30:00"_s << 0.0;
        QTest::newRow("plain date") << u"2025-03-01"_s << 0.0;
        QTest::newRow("words") << u"yesterday"_s << 0.0;
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(double, unixSeconds);
        // Moves the clock well away from its starting point, so the fallback is seen to use the
        // time of decoding and not the time of setup.
        m_fixture.clock->advance(std::chrono::hours(1000));
        const QByteArray body = "{\"unread\":1,\"items\":["
                                + tst_inbox_api_detail::message(",\"created_at\":\"" + text.toUtf8() + "\"") + "]}";
        server().route("GET", u"/v1/notifications"_s, FakeResponse::text(200, body, "application/json"));
        const auto list = await(api().list(u"tok-1"_s));
        QVERIFY(list.value);
        // The manual clock stands still between decoding and this line, so the two moments can be
        // compared exactly.
        const Date expected = unixSeconds == 0 ? m_fixture.clock->now() : Date::fromUnixSeconds(unixSeconds);
        QCOMPARE(list.value->first().createdAt, expected);
    }

    // A count that cannot be read is 0, not an error, in contrast to the list. Numeric text is not
    // converted and 2.5 is not rounded to 2.
    void unreadCount_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::newRow("count") << QByteArray(R"({"unread":4})") << 4;
        QTest::newRow("not json") << QByteArray("oops") << 0;
        QTest::newRow("text count") << QByteArray(R"({"unread":"4"})") << 0;
        QTest::newRow("fraction") << QByteArray(R"({"unread":2.5})") << 0;
        QTest::newRow("no count") << QByteArray(R"({})") << 0;
    }
    void unreadCount()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        server().route("GET", u"/v1/notifications/unread-count"_s, FakeResponse::text(200, body, "application/json"));
        const auto reply = await(api().unreadCount(u"tok-1"_s));
        // The call succeeds even when the body is not JSON at all; only the count falls back.
        QVERIFY(reply.value);
        QCOMPARE(*reply.value, count);
    }

    // A refusal reads by status and code alone; a missing route is a missing service whatever it says.
    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("authError"); // null: none
        QTest::addColumn<int>("expected");
        // The status comes first: the body's code alone would mean rate limiting, yet a 404 reads
        // as an unavailable service.
        QTest::newRow("404 rate_limited") << 404 << QByteArray(R"({"error":{"code":"rate_limited"}})") << QByteArray()
                                          << int(AccountError::serverUnavailable);
        QTest::newRow("401 empty") << 401 << QByteArray() << QByteArray() << int(AccountError::unauthorized);
        // The header does not change the kind of error: this row expects the same as a plain 401.
        QTest::newRow("401 session replaced") << 401 << QByteArray() << QByteArray("session_replaced")
                                              << int(AccountError::unauthorized);
        QTest::newRow("403 banned") << 403 << QByteArray(R"({"error":{"code":"account_banned"}})") << QByteArray()
                                    << int(AccountError::accountBanned);
        // For a 403 the code decides. A ban has a kind of its own, while this code falls to
        // unexpected, as does the 405 below.
        QTest::newRow("403 reauth") << 403 << QByteArray(R"({"error":{"code":"reauth_required"}})") << QByteArray()
                                    << int(AccountError::unexpected);
        QTest::newRow("405") << 405 << QByteArray() << QByteArray() << int(AccountError::unexpected);
        // The status alone is enough here, so a body that is not JSON does no harm.
        QTest::newRow("429 html") << 429 << QByteArray("<html>slow</html>") << QByteArray()
                                  << int(AccountError::rateLimited);
        QTest::newRow("503") << 503 << QByteArray() << QByteArray() << int(AccountError::serverUnavailable);
    }
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, authError);
        QFETCH(int, expected);
        FakeResponse response = FakeResponse::text(status, body, "application/json");
        // A default QByteArray is null, which means no header at all; an empty but non-null value
        // would still be sent.
        if (!authError.isNull())
            response.withHeader("X-Pelko-Auth-Error", authError);
        server().route("POST", u"/v1/notifications/read"_s, response);
        const AccountDone done = await(api().markAllRead(u"tok-1"_s));
        // The table carries the kind as an int, and it is cast back here for the comparison.
        QCOMPARE(tst_inbox_api_detail::errorOf(done).kind(), AccountError::Case(expected));
    }

    // Each call's method, path and body, and the headers in their order.
    void requests()
    {
        // One route answers both markAllRead() and markRead(), which differ only in their body:
        // the first sends all, the second the ids.
        server().route("POST", u"/v1/notifications/read"_s, FakeResponse::json(200, QJsonObject()));
        server().route("POST", u"/v1/notifications/delete"_s, FakeResponse::json(200, QJsonObject()));
        // Each call is awaited before the next starts, so the recorded requests have a fixed order
        // and can be checked by index.
        QVERIFY(await(api().markAllRead(u"tok-1"_s)));
        QVERIFY(await(api().markRead({3, 9}, u"tok-1"_s)));
        QVERIFY(await(api().deleteMessages({4}, u"tok-1"_s)));
        const QList<RecordedRequest> sent = server().requests();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].path, u"/v1/notifications/read"_s);
        QCOMPARE(sent[0].body, QByteArray(R"({"all":true})"));
        QCOMPARE(sent[1].body, QByteArray(R"({"ids":[3,9]})"));
        QCOMPARE(sent[2].path, u"/v1/notifications/delete"_s);
        QCOMPARE(sent[2].body, QByteArray(R"({"ids":[4]})"));
        QCOMPARE(sent[0].header("X-Pelko-Platform"), QByteArray("macOS"));
        QCOMPARE(sent[0].header("X-Pelko-Plan-Codes"), QByteArray("2"));
        QCOMPARE(sent[0].header("Accept-Language"), QByteArray("en"));
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
        // The names are in lower case because they are matched exactly against the recorded ones,
        // whereas header() above is asked with capitals.
        const QList<QByteArray> order{"x-pelko-platform", "x-pelko-device-model", "x-pelko-plan-codes", "accept",
                                      "accept-language", "authorization", "content-type"};
        QList<QByteArray> ours;
        // Keeps only the client's own headers, since the network layer may add others such as
        // Host. One that is missing, sent twice or out of place makes the lists differ.
        for (const QByteArray &name : sent[0].headerNames) {
            if (order.contains(name))
                ours.append(name);
        }
        QCOMPARE(ours, order);

        // Both keys are needed even for an empty page, as a reply without unread would not decode.
        server().route("GET", u"/v1/notifications"_s, FakeResponse::json(200, QJsonObject{{u"items"_s, QJsonArray()},
                                                                                          {u"unread"_s, 0}}));
        QVERIFY(await(api().list(u"tok-1"_s)).value);
        const RecordedRequest get = server().requests().last();
        QCOMPARE(get.method, QByteArray("GET"));
        // A GET has neither a body nor a Content-Type, unlike the POST calls above.
        QVERIFY(get.body.isEmpty());
        QVERIFY(get.header("Content-Type").isEmpty());
    }

    // A base address the network policy refuses: every call fails before anything is sent.
    void refusedBaseSendsNothing()
    {
        // Set before the client is built, as the default constructor takes its address from the
        // environment and not from the fixture's server.
        qputenv(kAPIBaseURLVariable, "http://example.org");
        const InboxAPI refused;
        // All five calls must report a refused address in the same way as a missing route, so
        // callers need no extra case for it.
        const auto unavailable = AccountError(AccountError::serverUnavailable);
        QCOMPARE(await(refused.unreadCount(u"tok-1"_s)).value.error(), unavailable);
        QCOMPARE(await(refused.list(u"tok-1"_s)).value.error(), unavailable);
        QCOMPARE(await(refused.markRead({1}, u"tok-1"_s)).error(), unavailable);
        QCOMPARE(await(refused.markAllRead(u"tok-1"_s)).error(), unavailable);
        QCOMPARE(await(refused.deleteMessages({1}, u"tok-1"_s)).error(), unavailable);
        QTest::qWait(50);
        QCOMPARE(server().requests().size(), 0);
    }

    // The sender's picture comes only over https from the API host.
    void avatarAddress_data()
    {
        // A null avatar stands for a message without a picture and an empty result for no usable
        // address. The rows pair an address with a base, because the checks apply to the address
        // after resolving.
        QTest::addColumn<QString>("avatar"); // null: none
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("resolved"); // empty: none
        const QString base = u"https://api.example.com"_s;
        QTest::newRow("path") << u"/a.png"_s << base << u"https://api.example.com/a.png"_s;
        // The slash at the end of the base matters: a.png is placed below /v1/, while against a
        // base ending in /v1 it would replace that last segment.
        QTest::newRow("relative to a base path") << u"a.png"_s << u"https://api.example.com/v1/"_s
                                                 << u"https://api.example.com/v1/a.png"_s;
        QTest::newRow("same host") << u"https://api.example.com/p/a.png"_s << base
                                   << u"https://api.example.com/p/a.png"_s;
        QTest::newRow("other host") << u"https://cdn.other.com/a.png"_s << base << QString();
        // The host must be equal, not merely end in the API's host name.
        QTest::newRow("sub-domain") << u"https://img.api.example.com/a.png"_s << base << QString();
        QTest::newRow("http on the host") << u"http://api.example.com/a.png"_s << base << QString();
        // Takes https from the base and so has the right scheme, but it names a host of its own
        // and fails on that.
        QTest::newRow("protocol-relative elsewhere") << u"//cdn.other.com/a.png"_s << base << QString();
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << base << QString();
        // The path inherits both scheme and host from the base. The host therefore matches, and
        // http is what rules it out, even for a local address.
        QTest::newRow("http base") << u"/a.png"_s << u"http://127.0.0.1:8080"_s << QString();
        QTest::newRow("none") << QString() << base << QString();
    }
    void avatarAddress()
    {
        QFETCH(QString, avatar);
        QFETCH(QString, base);
        QFETCH(QString, resolved);
        // Turns the table's null text into an absent address, which is a different input from an
        // empty string.
        const std::optional<QUrl> url = InboxMessage::resolvedAvatarURL(
            avatar.isNull() ? std::nullopt : std::optional(avatar), QUrl(base));
        // An absent result is compared as empty text, so one column covers both accepted and
        // refused addresses.
        QCOMPARE(url ? url->toString() : QString(), resolved);
    }
};

PELKO_TEST(InboxAPITest)
#include "tst_inbox_api.moc"
