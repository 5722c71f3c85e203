/*
 * Calls AccountAPI's endpoint methods against a local fake server and checks both sides: what goes
 * out on the wire and how the answer is read. A test sets the answer for a method and path, waits
 * for the call, then looks at the result or at the server's list of recorded requests. Setting the
 * same route again changes the answer for later calls, while the recorded requests pile up until
 * the row ends. Many results are nested: the outer value says whether the call worked, and an
 * optional inside it says whether there was a record to read.
 */
#include "account/account_api.h"
#include "account_fixture.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_account_api_endpoints_detail {

// A user with no linked providers. The list must be present even when empty, as the "providers
// null" row of unreadableReplies shows.
const QByteArray kUser = R"({"id":"u1","providers":[]})";


} // namespace tst_account_api_endpoints_detail

class AccountAPIEndpointsTest : public QObject
{
    Q_OBJECT
    AccountFixture m_fixture;
    AccountAPI m_api;

    FakeServer &server() { return *m_fixture.server; }
    // The content type is JSON whatever the body holds, so the HTML, empty and image bodies below
    // are judged by their content or not at all, never by a differing header.
    void reply(const QByteArray &method, const QString &path, int status, const QByteArray &body)
    {
        server().route(method, path, FakeResponse::text(status, body, "application/json"));
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        // The member was first built together with the test object, before any setUp. It is
        // replaced here, after setUp, so that it is made with the fixture in place.
        m_api = AccountAPI();
    }
    void cleanup() { m_fixture.tearDown(); }

    // Replies that are not what the endpoint reads end in `unexpected`, never in half a record.
    void unreadableReplies_data()
    {
        // Every body is sent with status 200, so only the reading of it can fail. "number for
        // text" and "providers null" are valid JSON with one member of the wrong type, which must
        // fail the session just as broken JSON does.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("html page") << QByteArray("<!doctype html><title>Gateway</title>");
        QTest::newRow("truncated json") << QByteArray("{\"session_token\":\"t\",\"user\":{\"id\":\"u1\",\"provi");
        QTest::newRow("number for text") << QByteArray(R"({"session_token":5,"user":{"id":"u1","providers":[]}})");
        QTest::newRow("providers null") << QByteArray(R"({"session_token":"t","user":{"id":"u1","providers":null}})");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a list") << QByteArray("[]");
    }
    void unreadableReplies()
    {
        QFETCH(QByteArray, body);
        reply("POST", u"/v1/auth/email/verify"_s, 200, body);
        const auto session = await(m_api.verifyEmailCode(u"a@b.c"_s, u"123456"_s));
        QVERIFY(!session.value);
        QCOMPARE(session.value.error(), AccountError(AccountError::unexpected));
    }

    void verifyEmailCodeReadsTheSession()
    {
        reply("POST", u"/v1/auth/email/verify"_s, 200,
              R"({"session_token":"tok-9","restored":true,"user":{"id":"u9","providers":["google"]}})");
        const auto session = await(m_api.verifyEmailCode(u"a@b.c"_s, u"123456"_s));
        QVERIFY(session.value);
        QCOMPARE(session.value->sessionToken, u"tok-9"_s);
        // `restored` is optional, so the comparison is with a filled optional: a flag missing from
        // the reply would not equal true.
        QCOMPARE(session.value->restored, std::optional(true));
        // QJsonObject compares by content, so the order of the members does not matter, but an
        // extra or missing one fails the test.
        QCOMPARE(server().requests().first().json().toObject(),
                 (QJsonObject{{u"email"_s, u"a@b.c"_s}, {u"code"_s, u"123456"_s}}));
    }

    void meReadsTheExpiry_data()
    {
        QTest::addColumn<QByteArray>("expiry"); // the JSON value of "session_expires_at", or null for absent
        QTest::addColumn<bool>("hasExpiry");
        // A date that cannot be read counts as no date. The call still succeeds with its user, so
        // a bad expiry alone does not turn a valid session into an error.
        QTest::newRow("whole seconds") << QByteArray(R"("2026-01-05T09:30:00Z")") << true;
        QTest::newRow("fraction") << QByteArray(R"("2026-01-05T09:30:00.250Z")") << true;
        QTest::newRow("no date") << QByteArray(R"("soon")") << false;
        QTest::newRow("a number") << QByteArray("12") << false;
        QTest::newRow("absent") << QByteArray() << false;
    }
    void meReadsTheExpiry()
    {
        QFETCH(QByteArray, expiry);
        QFETCH(bool, hasExpiry);
        // The closing brace is left off so that one more member can be added. With the expiry 12
        // the body sent becomes {"id":"u1","providers":[],"session_expires_at":12}.
        QByteArray body = R"({"id":"u1","providers":[])";
        // isNull, not isEmpty: a default QByteArray stands for an absent member.
        if (!expiry.isNull())
            body += R"(,"session_expires_at":)" + expiry;
        reply("GET", u"/v1/me"_s, 200, body + "}");
        const auto me = await(m_api.me(u"tok-1"_s));
        QVERIFY(me.value);
        QCOMPARE(me.value->user.id, u"u1"_s);
        QCOMPARE(me.value->sessionExpiresAt.has_value(), hasExpiry);
        QCOMPARE(server().requests().first().header("Authorization"), QByteArray("Bearer tok-1"));
    }

    // Bad ids and providers never reach the wire.
    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("deviceID");
        QTest::addColumn<QString>("provider");
        QTest::newRow("slash") << u"a/b"_s << QString();
        QTest::newRow("non-ASCII letter") << u"é"_s << QString();
        QTest::newRow("space") << u"a b"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("provider in capitals") << QString() << u"Google"_s;
        QTest::newRow("provider with a path") << QString() << u"google/../x"_s;
    }
    void refusedBeforeSending()
    {
        QFETCH(QString, deviceID);
        QFETCH(QString, provider);
        // A null provider marks a row about the device id. The "empty" row has both columns null,
        // so it tests signOutDevice with an empty id.
        if (provider.isNull()) {
            const auto done = await(m_api.signOutDevice(deviceID, u"tok-1"_s));
            QCOMPARE(done.error(), AccountError(AccountError::unexpected));
        } else {
            const auto user = await(m_api.unlinkProvider(provider, u"tok-1"_s));
            QCOMPARE(user.value.error(), AccountError(AccountError::unexpected));
        }
        // This is what proves a local refusal. The error `unexpected` could also come from a
        // reply, so it says nothing by itself about whether a request went out.
        QVERIFY(server().requests().isEmpty());
    }

    // 404 and 405 count as signed out, while a 500 stays a failure.
    void signOutDevice_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("404 counts as done") << 404 << true;
        QTest::newRow("405 counts as done") << 405 << true;
        QTest::newRow("500") << 500 << false;
    }
    void signOutDevice()
    {
        QFETCH(int, status);
        QFETCH(bool, succeeds);
        // The route holds the id letter for letter, so capitals, digits, hyphen and underscore
        // must pass the id check and enter the path unchanged.
        reply("POST", u"/v1/account/devices/Dev-1_a/sign-out"_s, status, "{}");
        const auto done = await(m_api.signOutDevice(u"Dev-1_a"_s, u"tok-1"_s));
        QCOMPARE(bool(done), succeeds);
        // One request in each row, so the 500 is not tried again.
        QCOMPARE(server().requests().size(), 1);
        QVERIFY(server().requests().first().body.isEmpty());
    }

    void realtimeTokenNeedsAGrantID()
    {
        // Engine and token are both present; the missing grant_id alone makes the reply
        // unreadable.
        reply("POST", u"/v1/realtime/token"_s, 200, R"({"engine":"soniox","token":"rt"})");
        const auto missing = await(m_api.realtimeToken(u"soniox"_s, u"tok-1"_s));
        QCOMPARE(missing.value.error(), AccountError(AccountError::unexpected));
        reply("POST", u"/v1/realtime/token"_s, 200, R"({"engine":"soniox","token":"rt","grant_id":"g1"})");
        const auto grant = await(m_api.realtimeToken(u"soniox"_s, u"tok-1"_s));
        QCOMPARE(*grant.value, (AccountAPI::RealtimeGrant{u"soniox"_s, u"rt"_s, u"g1"_s}));
        // The last request is the one to read, because the failed first call was recorded too.
        QCOMPARE(server().requests().last().json().toObject(), (QJsonObject{{u"engine"_s, u"soniox"_s}}));
    }

    // What each request carries in its body: the exact JSON, or nothing at all.
    void requestBodies()
    {
        // The bodies "whatever" and "" are not JSON, and the deletion calls must still succeed:
        // for them the status is enough. The avatar call does read its reply, so it gets a real
        // user.
        reply("PUT", u"/v1/me/avatar-animal"_s, 200, tst_account_api_endpoints_detail::kUser);
        reply("DELETE", u"/v1/me"_s, 200, "whatever");
        reply("POST", u"/v1/me/delete/start"_s, 200, "");
        reply("POST", u"/v1/marketing/preferences"_s, 200, "not json");
        QVERIFY(await(m_api.setAvatarAnimal(std::nullopt, u"t"_s)).value);
        QVERIFY(await(m_api.setAvatarAnimal(AvatarAnimal::polarBear, u"t"_s)).value);
        QVERIFY(await(m_api.deleteAccount(std::nullopt, u"t"_s)));
        QVERIFY(await(m_api.deleteAccount(u"424242"_s, u"t"_s)));
        QVERIFY(await(m_api.startDeletion(u"t"_s)));
        // An unreadable marketing reply is no record, not a failure.
        const auto marketing = await(m_api.setMarketingPreference(true, true, u"t"_s));
        QVERIFY(marketing.value);
        QCOMPARE(*marketing.value, std::nullopt);
        QVERIFY(await(m_api.setMarketingPreference(false, true, u"t"_s)).value);

        const QList<RecordedRequest> sent = server().requests();
        // The indexes below follow the order of the calls: 0 and 1 avatar, 2 and 3 deletion, 4
        // start of deletion, 5 and 6 marketing. The count comes first because a mismatch leaves
        // the function before a missing entry is read.
        QCOMPARE(sent.size(), 7);
        // Clearing the animal sends an explicit null. Compared as bytes, since an empty object
        // would say something else to the server than a null member.
        QCOMPARE(sent[0].body, QByteArray(R"({"animal":null})"));
        QCOMPARE(sent[1].json().toObject(), (QJsonObject{{u"animal"_s, u"polar_bear"_s}}));
        QVERIFY(sent[2].body.isEmpty());
        // The `headers` container is searched by lower-case name. Without a code there is no body,
        // and so no content type either.
        QVERIFY(!sent[2].headers.contains("content-type"));
        QCOMPARE(sent[3].json().toObject(), (QJsonObject{{u"code"_s, u"424242"_s}}));
        // Starting a deletion sends an empty object, unlike deleting without a code, which sends
        // no body at all.
        QCOMPARE(sent[4].body, QByteArray("{}"));
        QCOMPARE(sent[5].json().toObject(), (QJsonObject{{u"opted_in"_s, true}, {u"source"_s, u"app"_s}}));
        // `declined` appears only when opting out. Both calls pass true as the second argument, so
        // it is the first one that makes the difference here.
        QCOMPARE(sent[6].json().toObject(),
                 (QJsonObject{{u"opted_in"_s, false}, {u"source"_s, u"app"_s}, {u"declined"_s, true}}));
    }

    void acceptTermsSendsItsVersion()
    {
        // accepted_at holds "now", which is no date, and the terms still read with their version.
        reply("POST", u"/v1/me/terms"_s, 200, R"({"terms":{"version":"2026-11-29","accepted_at":"now"}})");
        const auto terms = await(m_api.acceptTerms(u"2026-11-29"_s, u"t"_s));
        QVERIFY(terms.value);
        QCOMPARE(terms.value->value().version, std::optional(u"2026-11-29"_s));
        QCOMPARE(server().requests().first().header("X-Pelko-Terms-Version"), QByteArray("2026-11-29"));
        reply("POST", u"/v1/me/terms"_s, 200, "{}");
        // A reply without terms is a success with no record, so the inner optional is empty and
        // there is no error.
        QCOMPARE(*await(m_api.acceptTerms(u"2026-11-29"_s, u"t"_s)).value, std::nullopt);
    }

    void updateProfileReview_data()
    {
        QTest::addColumn<QByteArray>("review"); // JSON of "profile_review", or null for absent
        QTest::addColumn<bool>("hasReview");
        QTest::newRow("pending") << QByteArray(R"({"status":"pending","message":"soon"})") << true;
        QTest::newRow("absent") << QByteArray() << false;
        // A review without a status is dropped and the update stands, because the user in the same
        // reply was read. A strict reading here would report a saved profile as failed.
        QTest::newRow("unreadable") << QByteArray(R"({"message":"no status"})") << false;
    }
    void updateProfileReview()
    {
        QFETCH(QByteArray, review);
        QFETCH(bool, hasReview);
        // Built like the body in meReadsTheExpiry: left open, one optional member added, then
        // closed in the call to reply.
        QByteArray body = R"({"id":"u1","providers":[])";
        if (!review.isNull())
            body += R"(,"profile_review":)" + review;
        reply("PATCH", u"/v1/me"_s, 200, body + "}");
        const auto update = await(m_api.updateProfile(QJsonObject{{u"display_name"_s, u"Mei"_s}}, u"t"_s));
        QVERIFY(update.value);
        QCOMPARE(update.value->review.has_value(), hasReview);
        if (hasReview)
            QCOMPARE(*update.value->review, (ProfileReview{u"pending"_s, u"soon"_s}));
    }

    // The three places where a refusal becomes an answer.
    void refusalsThatAreAnswers()
    {
        // No photo is an ordinary state, so 404 gives an empty optional. The 401 after it stays an
        // error; only the "not found" status is turned into an answer.
        reply("GET", u"/v1/me/avatar"_s, 404, "");
        const auto photo = await(m_api.avatar(u"t"_s));
        QVERIFY(photo.value);
        QCOMPARE(*photo.value, std::nullopt);
        reply("GET", u"/v1/me/avatar"_s, 401, "");
        QCOMPARE(await(m_api.avatar(u"t"_s)).value.error(), AccountError(AccountError::unauthorized));
        // The bytes come back as they are, although they are not text and the helper labels them
        // as JSON.
        reply("GET", u"/v1/me/avatar"_s, 200, "\x89PNG");
        QCOMPARE(*await(m_api.avatar(u"t"_s)).value, std::optional(QByteArray("\x89PNG")));

        // The status decides before the body does: with 404 the known code email_taken is not
        // reported, and the result is simply no status.
        reply("GET", u"/v1/me/deletion"_s, 404, R"({"error":{"code":"email_taken"}})");
        QCOMPARE(*await(m_api.deletionStatus(u"t"_s)).value, std::nullopt);
        // A JSON null with status 200 means the same as the 404 above.
        reply("GET", u"/v1/me/deletion"_s, 200, "null");
        QCOMPARE(*await(m_api.deletionStatus(u"t"_s)).value, std::nullopt);
        reply("GET", u"/v1/me/deletion"_s, 200, R"({"can_delete":true,"verify":"email"})");
        const auto status = await(m_api.deletionStatus(u"t"_s));
        QCOMPARE(status.value->value().verify, AccountDeletionStatus::Verify::email);
        // `allowed` in place of `can_delete` leaves a required member missing, so the reply fails
        // instead of reading as "may not delete".
        reply("GET", u"/v1/me/deletion"_s, 200, R"({"allowed":true,"verify":"email"})");
        QCOMPARE(await(m_api.deletionStatus(u"t"_s)).value.error(), AccountError(AccountError::unexpected));
        reply("GET", u"/v1/me/deletion"_s, 200, "\"later\"");
        QCOMPARE(await(m_api.deletionStatus(u"t"_s)).value.error(), AccountError(AccountError::unexpected));
    }

    void devicesListFailsWhole()
    {
        // The second record has a number for `system` and text for `current`. Both fall back to
        // empty and false, and the record stays in the list; the numeric id 12 of the first
        // becomes the text "12".
        reply("GET", u"/v1/account/devices"_s, 200,
              R"({"devices":[{"id":12,"device":"MacBook Air","current":true,"last_active_at":"2026-01-05T09:30:00Z"},
                             {"id":"d2","system":7,"current":"yes"}]})");
        const auto devices = await(m_api.devices(u"t"_s));
        QVERIFY(devices.value);
        QCOMPARE(devices.value->size(), 2);
        QCOMPARE(devices.value->at(0).id, u"12"_s);
        QVERIFY(devices.value->at(0).current);
        QVERIFY(devices.value->at(0).lastActive);
        QCOMPARE(devices.value->at(1).system, QString());
        QVERIFY(!devices.value->at(1).current);
        // The first record is good, yet one without an id fails the entire list, so a caller never
        // gets a shortened one.
        reply("GET", u"/v1/account/devices"_s, 200, R"({"devices":[{"id":"d1"},{"device":"no id"}]})");
        QCOMPARE(await(m_api.devices(u"t"_s)).value.error(), AccountError(AccountError::unexpected));
        // A null is not read as an empty list.
        reply("GET", u"/v1/account/devices"_s, 200, R"({"devices":null})");
        QCOMPARE(await(m_api.devices(u"t"_s)).value.error(), AccountError(AccountError::unexpected));
    }

    void storeBuiltRequests()
    {
        reply("POST", u"/v1/auth/apple"_s, 200, R"({"session_token":"t","user":{"id":"u1","providers":["apple"]}})");
        // 204 has no body by definition, and logout must count it as success.
        reply("POST", u"/v1/auth/logout"_s, 204, "");
        // The last two arguments, an empty optional and an empty text, must add no members: the
        // object compared below has the token and the nonce only.
        QVERIFY(await(m_api.signInWithApple(u"id-token"_s, u"nonce"_s, std::nullopt, u""_s)).value);
        QVERIFY(await(m_api.logout(u"t"_s)));
        const QList<RecordedRequest> sent = server().requests();
        QCOMPARE(sent[0].json().toObject(),
                 (QJsonObject{{u"identity_token"_s, u"id-token"_s}, {u"nonce"_s, u"nonce"_s}}));
        // Signing in happens before there is a session, so no bearer header may go out, whereas
        // logout carries one.
        QVERIFY(!sent[0].headers.contains("authorization"));
        QCOMPARE(sent[1].header("Authorization"), QByteArray("Bearer t"));
        QVERIFY(sent[1].body.isEmpty());
    }

    // These methods only build addresses for use elsewhere; no route is set and no request is
    // made.
    void startAddresses()
    {
        const QString base = server().baseUrl().toString();
        const auto plain = m_api.googleStartURL(std::nullopt, std::nullopt);
        QCOMPARE(plain->toString(QUrl::FullyEncoded), base + u"/v1/auth/google/start?client=app"_s);
        // The characters +, / and = must be percent-encoded. A bare + in a query is commonly read
        // back as a space, which would change the ticket.
        const auto linking = m_api.googleStartURL(u"tk+/="_s, std::nullopt);
        QCOMPARE(linking->query(QUrl::FullyEncoded), u"client=app&ticket=tk%2B%2F%3D"_s);
        // The challenge brings its method S256 with it; the plain address above has neither.
        const auto signIn = m_api.googleStartURL(std::nullopt, u"ch_1-x"_s);
        QCOMPARE(signIn->query(QUrl::FullyEncoded), u"client=app&code_challenge=ch_1-x&code_challenge_method=S256"_s);
        // The space in the state is written as %20 and not as +, and the port goes in as decimal
        // text.
        const auto apple = m_api.appleWebStartURL(54321, u"st ate"_s, u"chal"_s);
        QCOMPARE(apple->toString(QUrl::FullyEncoded),
                 base + u"/v1/auth/apple/web/start?client=desktop&port=54321&state=st%20ate&code_challenge=chal"
                        u"&code_challenge_method=S256"_s);
        // The constructor accepts a refused base address and returns normally; the error comes
        // only when an address is asked for.
        const AccountAPI refused(u"http://example.com"_s);
        QCOMPARE(refused.googleStartURL(std::nullopt, std::nullopt).error(),
                 AccountError(AccountError::serverUnavailable));
    }
};

PELKO_TEST(AccountAPIEndpointsTest)

#include "tst_account_api_endpoints.moc"
