/*
 * Tests signing in with Apple at three levels: the loopback receiver's answers and the judgement
 * of a callback, the whole browser sign-in through the account store, and the requests made from a
 * native credential. In the browser path the store opens a start address with a port, a state and
 * a challenge; a request to that port with the same state brings a code, which is redeemed
 * together with the verifier for a session. The store tests rebuild their fixture around each row,
 * while the receiver tests work without a store.
 */
#include "account/browser_apple_auth.h"
#include "account/sign_in_tokens.h"
#include "browser_sign_in_fixture.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRegularExpression>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_apple_sign_in_detail {

// The tables give an expected failure as text, such as "cancelled" or "400:rate_limited", and this
// turns it into the value that an error is compared with. It is bound to this sign-in's own
// Failure and Cancelled types.
constexpr auto named = &failureNamed<BrowserAppleAuth::Failure, BrowserAppleAuth::Cancelled>;

using Failure = BrowserAppleAuth::Failure;
using Outcome = std::expected<void, Failure>;

// A request with `line` as its request line and one header.
QByteArray request(const char *line)
{
    return QByteArray(line) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// The two titles are told apart by case: "Not signed in" holds "signed in" but not "Signed in", so
// a case-sensitive search for the success title doesn't hit the failure title.
const QByteArray kSuccessTitle = "Signed in";
const QByteArray kFailureTitle = "Not signed in";

// The head's Content-Length and the body behind the head.
std::pair<qsizetype, QByteArray> lengthAndBody(const QByteArray &reply)
{
    const qsizetype split = reply.indexOf("\r\n\r\n");
    const QRegularExpression length(u"\r\nContent-Length: (\\d+)\r\n"_s);
    // Two bytes past the split keep the CRLF of the last header line, which the pattern needs if
    // Content-Length is that line. A missing header gives -1, which no body size can equal, so the
    // caller's comparison fails.
    const auto match = length.match(QString::fromLatin1(reply.left(split + 2)));
    return {match.hasMatch() ? match.captured(1).toLongLong() : -1, reply.mid(split + 4)};
}

} // namespace tst_apple_sign_in_detail

// The loopback receiver's answers and the judgement of the callback.
class LoopbackReceiverTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The language is shared state that replies() leaves on Chinese. It is put back after each row
    // because later tests look for the English titles.
    void cleanup() { AppLanguage::applyLive(AppLanguage::en); }

    // Each row is answered for the state "S" that replies() passes in. The status tells whether
    // the request is this attempt's callback, the success column whether it brought a code; the
    // two differ when the callback reports an error.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status"); // the status line
        QTest::addColumn<bool>("success"); // the success page
        QTest::addColumn<QString>("parameters"); // the parameters as a query; "-" for none
        using tst_apple_sign_in_detail::request;
        QTest::newRow("favicon") << request("GET /favicon.ico") << QByteArray("404 Not Found") << false << u"-"_s;
        // The expected text lists the parameters in key order, so state comes second here although
        // it came first in the request.
        QTest::newRow("code") << request("GET /callback?state=S&apple_code=X") << QByteArray("200 OK") << true
                              << u"apple_code=X&state=S"_s;
        QTest::newRow("path with one more letter") << request("GET /callbackx?apple_code=X&state=S")
                                                   << QByteArray("200 OK") << true << u"apple_code=X&state=S"_s;
        // In this row and the next four the path matches but the state doesn't: missing,
        // different, empty or in another case, it gives 400 and no parameters are handed on.
        QTest::newRow("no query") << request("GET /callback") << QByteArray("400 Bad Request") << false << u"-"_s;
        QTest::newRow("no state") << request("GET /callback?hello=1") << QByteArray("400 Bad Request") << false
                                  << u"-"_s;
        QTest::newRow("code, other state")
            << request("GET /callback?state=T&apple_code=X") << QByteArray("400 Bad Request") << false << u"-"_s;
        QTest::newRow("code, empty state")
            << request("GET /callback?state=&apple_code=X") << QByteArray("400 Bad Request") << false << u"-"_s;
        QTest::newRow("code, state differing in case")
            << request("GET /callback?state=s&apple_code=X") << QByteArray("400 Bad Request") << false << u"-"_s;
        // An error with the right state is a genuine answer to this attempt: status 200, the
        // failure page, and the parameters handed on so that the sign-in can end.
        QTest::newRow("error") << request("GET /callback?state=S&error=apple_cancelled") << QByteArray("200 OK")
                               << false << u"error=apple_cancelled&state=S"_s;
        QTest::newRow("error, other state") << request("GET /callback?state=T&error=apple_cancelled")
                                            << QByteArray("400 Bad Request") << false << u"-"_s;
        QTest::newRow("empty code") << request("GET /callback?apple_code=&state=S") << QByteArray("200 OK") << false
                                    << u"apple_code=&state=S"_s;
        // The last state, S, replaces A and matches. An item without a value is kept with an empty
        // one.
        QTest::newRow("repeated item, last wins")
            << request("GET /callback?state=A&state=S&flag") << QByteArray("200 OK") << false << u"flag=&state=S"_s;
        // The same rule turned round: B is the last state, so the request is refused although S is
        // in it.
        QTest::newRow("repeated state, ours first")
            << request("GET /callback?state=S&state=B&apple_code=X") << QByteArray("400 Bad Request") << false
            << u"-"_s;
        QTest::newRow("blank lines first")
            << QByteArray("\r\n\r\nGET  /callback?apple_code=X&state=S  HTTP/1.1\r\n\r\n") << QByteArray("200 OK")
            << true << u"apple_code=X&state=S"_s;
        // The method is matched by case and comes before the state: this request has no state
        // either, yet the answer is 404 and not 400.
        QTest::newRow("lower-case method")
            << request("get /callback?apple_code=X") << QByteArray("404 Not Found") << false << u"-"_s;
        QTest::newRow("POST") << request("POST /callback?apple_code=X") << QByteArray("404 Not Found") << false
                              << u"-"_s;
        // The length is passed because the zero byte would otherwise end the text: 4 binary bytes
        // and 26 of request make 30.
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01GET /callback?apple_code=X", 30)
                                << QByteArray("404 Not Found") << false << u"-"_s;
        QTest::newRow("empty") << QByteArray() << QByteArray("404 Not Found") << false << u"-"_s;
        QTest::newRow("20 KB of headers")
            << QByteArray("GET /favicon.ico HTTP/1.1\r\nX: " + QByteArray(20000, 'x') + "\r\n\r\n")
            << QByteArray("404 Not Found") << false << u"-"_s;
        QTest::newRow("only the method") << QByteArray("GET") << QByteArray("404 Not Found") << false << u"-"_s;
    }
    void replies()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        QFETCH(bool, success);
        QFETCH(QString, parameters);
        for (const AppLanguage::Value language : {AppLanguage::en, AppLanguage::zhHans}) {
            AppLanguage::applyLive(language);
            const LoopbackReceiver::Reply reply = LoopbackReceiver::replyTo(request, u"S"_s);
            QVERIFY(reply.bytes.startsWith(QByteArray("HTTP/1.1 " + status + "\r\n")));
            QVERIFY(reply.bytes.contains("\r\nContent-Type: text/html; charset=utf-8\r\n"));
            // These have to be the last two headers, since the searched text runs on into the
            // empty line that ends the head.
            QVERIFY(reply.bytes.contains("\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"));
            const auto [length, body] = tst_apple_sign_in_detail::lengthAndBody(reply.bytes);
            // Content-Length counts bytes, so a length taken from the text before encoding would
            // fail here in the Chinese pass.
            QCOMPARE(length, body.size());
            if (language == AppLanguage::zhHans) {
                // A Chinese character takes several bytes in UTF-8 but one unit in a QString: 已登录
                // is 9 bytes and 3 units. Equal sizes would mean that the page holds nothing but
                // ASCII.
                QVERIFY(body.size() > QString::fromUtf8(body).size());
                QCOMPARE(body.contains(u"已登录"_s.toUtf8()), success);
            } else {
                QCOMPARE(
                    body.contains(QByteArray("<h2 style='margin:0 0 8px'>" + tst_apple_sign_in_detail::kSuccessTitle)),
                    success);
                QCOMPARE(body.contains(tst_apple_sign_in_detail::kFailureTitle), !success);
            }
            QCOMPARE(reply.parameters.has_value(), parameters != u"-"_s);
            if (reply.parameters) {
                QStringList items;
                for (auto it = reply.parameters->cbegin(); it != reply.parameters->cend(); ++it)
                    items << it.key() + u'=' + it.value();
                QCOMPARE(items.join(u'&'), parameters);
            }
        }
    }

    // All rows are judged against the state "S". The failure column is read only where the code is
    // empty.
    void judge_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("code"); // empty: fails
        QTest::addColumn<QString>("failure");
        const QString apple = u"appleFailed"_s;
        QTest::newRow("code") << u"state=S&apple_code=X&error=other"_s << u"X"_s << QString();
        QTest::newRow("code, other state") << u"state=T&apple_code=X"_s << QString() << apple;
        QTest::newRow("code, no state") << u"apple_code=X"_s << QString() << apple;
        QTest::newRow("nothing") << QString() << QString() << apple;
        QTest::newRow("cancelled") << u"state=S&error=apple_cancelled"_s << QString() << u"cancelled"_s;
        // The state outranks the error: a cancellation with another state is appleFailed, not
        // cancelled.
        QTest::newRow("cancelled, other state") << u"state=T&error=apple_cancelled"_s << QString() << apple;
        // The error's text is kept behind the 400. Without an error the failure is a bare 400, as
        // in the next row.
        QTest::newRow("other error") << u"state=S&error=rate_limited"_s << QString() << u"400:rate_limited"_s;
        QTest::newRow("empty code, no error") << u"state=S&apple_code="_s << QString() << u"400"_s;
    }
    void judge()
    {
        QFETCH(QString, query);
        QFETCH(QString, code);
        QFETCH(QString, failure);
        CallbackParameters parameters;
        for (const auto &[name, value] : QUrlQuery(query).queryItems())
            parameters.insert(name, value);
        const auto judged = BrowserAppleAuth::judge(parameters, u"S"_s);
        // value_or turns an unexpected failure into an empty string, so the comparison reports it
        // instead of reading a value that isn't there.
        if (!code.isEmpty())
            QCOMPARE(judged.value_or(QString()), code);
        else
            QVERIFY(!judged && judged.error() == tst_apple_sign_in_detail::named(failure));
    }

    // The first callback with the state is kept even before anyone waits; one without it before is answered and
    // dropped, and a second with it still gets its page and changes nothing. Only the loopback address listens.
    void firstCallbackWins()
    {
        LoopbackReceiver receiver(u"S"_s);
        const auto port = receiver.start();
        QVERIFY(port);
        QVERIFY(exchange(*port, "GET /callback?state=T&apple_code=Z HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 400"));
        QVERIFY(exchange(*port, "GET /callback?state=S&apple_code=A HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 200 OK"));
        QVERIFY(exchange(*port, "GET /callback?state=S&apple_code=B HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 200 OK"));
        // By now Z was refused for its state, A was kept and B came too late, so the result is
        // already there and the second is only an upper bound.
        const auto outcome = await(receiver.waitForCallback(std::chrono::seconds(1)));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->value(u"apple_code"_s), u"A"_s);
        // An empty reply means that nobody answered. This has to run before close(), or the
        // silence on the IPv6 address would prove nothing about where the receiver listens.
        QVERIFY(exchange(*port, "GET / HTTP/1.1\r\n\r\n", QHostAddress::LocalHostIPv6).isEmpty());
        receiver.close();
        QVERIFY(exchange(*port, "GET / HTTP/1.1\r\n\r\n").isEmpty());
    }

    void tokens()
    {
        // Base64url writes 3 bytes as 4 characters, so 48 gives 64 and 24 gives 32, without any
        // padding.
        const QString first = *randomURLSafeToken(48);
        QCOMPARE(first.size(), 64);
        QCOMPARE(randomURLSafeToken(24)->size(), 32);
        QVERIFY(first != *randomURLSafeToken(48));
        QVERIFY(QRegularExpression(u"^[A-Za-z0-9_-]+$"_s).match(first).hasMatch());
        const AppleNonce nonce = *makeAppleNonce();
        QVERIFY(QRegularExpression(u"^[0-9a-f]{64}$"_s).match(nonce.raw).hasMatch());
        // The hash is taken over the 64 hex characters of raw, not over the 32 bytes they spell.
        QCOMPARE(nonce.hashed,
                 QString::fromLatin1(QCryptographicHash::hash(nonce.raw.toUtf8(), QCryptographicHash::Sha256).toHex()));
    }
};

// The browser sign-in through the store: a real browser's requests to the receiver, and the redeem.
class AppleBrowserSignInTest : public QObject
{
    Q_OBJECT
    BrowserSignInFixture f;

    // The port is known from the start address given to the browser, so a sign-in must have been
    // started first. It can still be read after the receiver has closed.
    quint16 port() const { return quint16(f.browser->item(u"port"_s).toUInt()); }
    QByteArray get(const QByteArray &target) { return exchange(port(), "GET " + target + " HTTP/1.1\r\n\r\n"); }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void signsInThroughTheBrowser()
    {
        f.reply("POST", u"/v1/auth/apple/redeem"_s, 200, sessionJson(u"tok-A"_s, userJson(u"UA"_s)));
        auto task = f.store->signInWithAppleInBrowser();
        // The browser is opened within the call itself, so its address can be read without running
        // the event loop.
        QCOMPARE(f.browser->opened.size(), 1);
        const QUrl start = f.browser->opened.first();
        QCOMPARE(start.path(), u"/v1/auth/apple/web/start"_s);
        const QString state = f.browser->item(u"state"_s);
        const QString challenge = f.browser->item(u"code_challenge"_s);
        QCOMPARE(start.query(),
                 u"client=desktop&port=%1&state=%2&code_challenge=%3&code_challenge_method=S256"_s.arg(port()).arg(
                     state, challenge));
        // A token of 24 bytes has 32 characters. The challenge is a 32-byte SHA-256 in unpadded
        // base64url: 256 bits at 6 per character, rounded up to 43.
        QCOMPARE(state.size(), 32);
        QCOMPARE(challenge.size(), 43);
        QVERIFY(BrowserAppleAuth::active());

        // What a browser sends besides the callback is answered and changes nothing.
        QVERIFY(get("/favicon.ico").startsWith("HTTP/1.1 404 Not Found"));
        QVERIFY(exchange(port(), "POST /callback?state=" + state.toLatin1() + "&apple_code=Y HTTP/1.1\r\n\r\n")
                    .startsWith("HTTP/1.1 404"));
        // The reply isn't looked at; what counts is that 20,000 bytes of headers leave the sign-in
        // waiting.
        exchange(port(), "GET /x HTTP/1.1\r\n" + QByteArray(20000, 'h') + "\r\n\r\n");
        QVERIFY(!task.isReady());

        const QByteArray page = get("/callback?state=" + state.toLatin1() + "&apple_code=X");
        QVERIFY(page.startsWith("HTTP/1.1 200 OK"));
        QVERIFY(page.contains(tst_apple_sign_in_detail::kSuccessTitle));
        const auto outcome = await(std::move(task));
        QVERIFY(outcome);
        QCOMPARE(f.store->session()->sessionToken, u"tok-A"_s);
        const QJsonObject redeem = f.server->requests("POST", u"/v1/auth/apple/redeem"_s).first().json().toObject();
        const QString verifier = redeem.value(u"code_verifier"_s).toString();
        // The verifier is random, so it is read from the request and put into the expected body.
        // This comparison therefore proves the code and the absence of a third field; the next two
        // lines check the verifier.
        QCOMPARE(redeem, (QJsonObject{{u"code"_s, u"X"_s}, {u"code_verifier"_s, verifier}}));
        QCOMPARE(verifier.size(), 64);
        // Hashing the verifier sent with the redeem must give the challenge sent at the start,
        // which is what ties the two requests together.
        QCOMPARE(pkceChallenge(verifier), challenge);
        QVERIFY(!BrowserAppleAuth::active());
        // Even a repeat of the good callback gets no answer, as the receiver is gone once the
        // sign-in is over.
        QVERIFY(get("/callback?state=" + state.toLatin1() + "&apple_code=X").isEmpty());
    }

    // Any local program can reach the receiver's port: a callback without this attempt's state, with a code or an
    // error of its own, is answered as a failure and the sign-in goes on waiting for its own callback.
    void aForeignCallbackDoesNotEndTheSignIn()
    {
        f.reply("POST", u"/v1/auth/apple/redeem"_s, 200, sessionJson(u"tok-A"_s, userJson(u"UA"_s)));
        auto task = f.store->signInWithAppleInBrowser();
        const QByteArray state = f.browser->item(u"state"_s).toLatin1();
        // The last target names the right state first and a foreign one after it. The later one
        // counts, so it is refused like the others.
        for (const QByteArray target : {QByteArray("/callback?hello=1"), QByteArray("/callback"),
                                        QByteArray("/callback?state=other&apple_code=Y"),
                                        QByteArray("/callback?state=other&error=apple_cancelled"),
                                        QByteArray("/callback?apple_code=Y&state=" + state + "&state=other")}) {
            const QByteArray page = get(target);
            QVERIFY2(page.startsWith("HTTP/1.1 400 Bad Request"), target.constData());
            QVERIFY(page.contains(tst_apple_sign_in_detail::kFailureTitle));
            // What the answer would have woken is delivered on this turn of the event loop.
            QCoreApplication::processEvents();
            QVERIFY2(!task.isReady(), target.constData());
            QVERIFY(BrowserAppleAuth::active());
        }
        QVERIFY(get("/callback?state=" + state + "&apple_code=X").contains(tst_apple_sign_in_detail::kSuccessTitle));
        const auto outcome = await(std::move(task));
        QVERIFY(outcome);
        QCOMPARE(f.store->session()->sessionToken, u"tok-A"_s);
        const QJsonObject redeem = f.server->requests("POST", u"/v1/auth/apple/redeem"_s).first().json().toObject();
        QCOMPARE(redeem.value(u"code"_s).toString(), u"X"_s);
    }

    // The way column picks the branch in endsWithoutCode(). Running out of time is reported as a
    // cancellation, not as a failure of its own.
    void endsWithoutCode_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("failure");
        QTest::newRow("cancel") << u"cancel"_s << u"cancelled"_s;
        QTest::newRow("600 seconds") << u"time"_s << u"cancelled"_s;
        QTest::newRow("browser refused") << u"refuse"_s << u"appleFailed"_s;
        QTest::newRow("cancelled at Apple") << u"apple"_s << u"cancelled"_s;
    }
    void endsWithoutCode()
    {
        QFETCH(QString, way);
        QFETCH(QString, failure);
        // Set before the sign-in starts, because the browser is opened during that call. This way
        // has no branch below, since the sign-in then fails without further help.
        f.browser->refuse = way == u"refuse"_s;
        auto task = f.store->signInWithAppleInBrowser();
        const quint16 listened = port();
        const QByteArray state = f.browser->item(u"state"_s).toLatin1();
        if (way == u"cancel"_s) {
            BrowserAppleAuth::cancel();
        } else if (way == u"time"_s) {
            // The limit is tested from both sides: one millisecond short the sign-in still waits,
            // and the last millisecond ends it. Moving the fixture's clock spares the test the
            // real wait.
            f.clock->advance(BrowserAppleAuth::kWaitLimit - std::chrono::milliseconds(1));
            QVERIFY(!task.isReady());
            f.clock->advance(std::chrono::milliseconds(1));
        } else if (way == u"apple"_s) {
            QVERIFY(get("/callback?error=apple_cancelled&state=" + state).startsWith("HTTP/1.1 200 OK"));
        }
        const auto outcome = await(std::move(task));
        QVERIFY(!outcome);
        QVERIFY(outcome.error() == tst_apple_sign_in_detail::named(failure));
        // Whatever the way, nothing may be left behind: no session, no redeem request, no active
        // attempt and no open port.
        QVERIFY(!f.store->session());
        QCOMPARE(f.count("POST", u"/v1/auth/apple/redeem"_s), 0);
        QVERIFY(!BrowserAppleAuth::active());
        QVERIFY(exchange(listened, "GET /callback HTTP/1.1\r\n\r\n").isEmpty());
    }
};

// The native credential's requests.
class AppleCredentialTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void signInBody_data()
    {
        // Optional columns keep an absent value apart from an empty one.
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QJsonObject>("extra");
        QTest::newRow("nothing optional") << std::optional<QString>() << std::optional<QString>() << QJsonObject();
        // An empty code is still sent, as an empty string, while an empty name is left out.
        QTest::newRow("empty code and name") << std::optional(QString()) << std::optional(QString())
                                             << QJsonObject{{u"authorization_code"_s, QString()}};
        QTest::newRow("code and name") << std::optional(u"C"_s) << std::optional(u"Ada Lovelace"_s)
                                       << QJsonObject{{u"authorization_code"_s, u"C"_s},
                                                      {u"full_name"_s, u"Ada Lovelace"_s}};
    }
    void signInBody()
    {
        QFETCH(std::optional<QString>, code);
        QFETCH(std::optional<QString>, name);
        QFETCH(QJsonObject, extra);
        f.reply("POST", u"/v1/auth/apple"_s, 200, sessionJson(u"tok-N"_s, userJson(u"UN"_s)));
        QVERIFY(await(f.store->signInWithApple(u"ID"_s, code, u"nonce"_s, name)));
        QCOMPARE(f.store->session()->sessionToken, u"tok-N"_s);
        const RecordedRequest request = f.server->requests("POST", u"/v1/auth/apple"_s).first();
        // The token and the nonce are expected in each row, which adds the rest. Comparing whole
        // objects also catches a field that shouldn't be there.
        QJsonObject expected{{u"identity_token"_s, u"ID"_s}, {u"nonce"_s, u"nonce"_s}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            expected.insert(it.key(), it.value());
        QCOMPARE(request.json().toObject(), expected);
        QVERIFY(request.header("Authorization").isEmpty());
    }

    void linkSignedOutSendsNothing()
    {
        const AccountDone done = await(f.store->linkApple(u"ID"_s, std::nullopt, u"n"_s));
        QVERIFY(!done && done.error() == AccountError::unauthorized);
        // The count covers requests of any kind, so the link has to fail before anything is sent.
        QCOMPARE(f.server->requests().size(), 0);
    }

    void linkStoresUserOfItsSession_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << QString();
        QTest::newRow("signed out") << u"out"_s;
        QTest::newRow("other account") << u"switch"_s;
    }
    void linkStoresUserOfItsSession()
    {
        QFETCH(QString, meanwhile);
        f.signIn(u"tok-1"_s, u"U1"_s);
        // The delay holds the answer back so that the sign-out or the switch below happens while
        // the request is under way.
        f.reply("POST", u"/v1/me/link/apple"_s, 200, userJson(u"U1"_s, {{u"providers"_s, QJsonArray{u"apple"_s}}}),
                std::chrono::milliseconds(100));
        auto task = f.store->linkApple(u"ID"_s, u"C"_s, u"n"_s);
        if (meanwhile == u"out"_s)
            f.store->signOut();
        else if (meanwhile == u"switch"_s)
            f.signIn(u"tok-2"_s, u"U2"_s);
        QVERIFY(await(std::move(task)));
        const RecordedRequest request = f.server->requests("POST", u"/v1/me/link/apple"_s).first();
        // The request carries the token of the session it was started in, even after a switch to
        // tok-2.
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
        QVERIFY(!request.json().toObject().contains(u"full_name"_s));
        // The returned user U1 is stored only while its session is still the current one. After a
        // sign-out there is still no user, and after a switch U2 stays.
        if (meanwhile.isEmpty())
            QCOMPARE(f.store->user()->providers, QStringList{u"apple"_s});
        else if (meanwhile == u"out"_s)
            QVERIFY(!f.store->user());
        else
            QCOMPARE(f.store->user()->id, u"U2"_s);
    }
};

PELKO_TEST(LoopbackReceiverTest)
PELKO_TEST(AppleBrowserSignInTest)
PELKO_TEST(AppleCredentialTest)

#include "tst_apple_sign_in.moc"
