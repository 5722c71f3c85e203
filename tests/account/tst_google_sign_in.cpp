/*
 * Tests signing in and linking with Google through the account store. The store opens a start
 * address in the fixture's browser and waits; the test then hands a callback address to
 * GoogleWebAuth::deliver, and the code in it is redeemed at the server. A sign-in is tied to its
 * redeem by a challenge and verifier, a link by a ticket fetched beforehand, and both carry a
 * state. The waiting attempt is reached through static functions, so the tests check that none is
 * left waiting at the end.
 */
#include "account/google_web_auth.h"
#include "account/sign_in_tokens.h"
#include "browser_sign_in_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_google_sign_in_detail {

// Turns a failure written as text in the tables into the value that this sign-in's errors are
// compared with.
constexpr auto named = &failureNamed<GoogleWebAuth::Failure, GoogleWebAuth::Cancelled>;

using Failure = GoogleWebAuth::Failure;

} // namespace tst_google_sign_in_detail

// The Google sign-in and link through the store, the callback address handed over as the desktop would.
class GoogleSignInTest : public QObject
{
    Q_OBJECT
    BrowserSignInFixture f;

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void readCallback_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("code"); // empty: fails
        QTest::addColumn<QString>("failure");
        // A code wins over an error, and the first of two codes counts: G, not H.
        QTest::newRow("code") << u"pelko-auth://cb?error=x&google_code=G&google_code=H"_s << u"G"_s << QString();
        // An empty first code isn't made good by a second one. The callback counts as having no
        // code, so the error decides and gives "400:x".
        QTest::newRow("empty first code")
            << u"pelko-auth://cb?google_code=&google_code=H&error=x"_s << QString() << u"400:x"_s;
        // The first error counts as well; the x after it is ignored.
        QTest::newRow("cancelled") << u"pelko-auth://cb?error=google_cancelled&error=x"_s << QString()
                                   << u"cancelled"_s;
        QTest::newRow("other error") << u"pelko-auth://cb?error=google_expired"_s << QString()
                                     << u"400:google_expired"_s;
        // With no error text to report, the failure is a bare 400. An error item without a value,
        // as in the next row, is treated the same.
        QTest::newRow("no query") << u"pelko-auth://cb"_s << QString() << u"400"_s;
        QTest::newRow("error without value") << u"pelko-auth://cb?error"_s << QString() << u"400"_s;
    }
    void readCallback()
    {
        QFETCH(QString, url);
        QFETCH(QString, code);
        QFETCH(QString, failure);
        const auto read = GoogleWebAuth::readCallback(QUrl(url));
        if (!code.isEmpty())
            QCOMPARE(read.value_or(QString()), code);
        else
            QVERIFY(!read && read.error() == tst_google_sign_in_detail::named(failure));
        // The expired error has to compare equal to googleFailed as well as to the 400 failure
        // named in its row.
        if (url.endsWith(u"google_expired"_s))
            QVERIFY(read.error() == tst_google_sign_in_detail::Failure(AccountError::googleFailed));
    }

    void signsIn()
    {
        f.reply("POST", u"/v1/auth/google/redeem"_s, 200, sessionJson(u"tok-G"_s, userJson(u"UG"_s)));
        // Nobody is waiting yet, so the address is refused, and its code must not turn up in the
        // sign-in that follows.
        QVERIFY(!GoogleWebAuth::deliver(QUrl(u"pelko-auth://cb?google_code=EARLY"_s)));
        auto task = f.store->signInWithGoogle();
        QCOMPARE(f.browser->opened.size(), 1);
        QCOMPARE(f.browser->opened.first().path(), u"/v1/auth/google/start"_s);
        const QString challenge = f.browser->item(u"code_challenge"_s);
        QCOMPARE(challenge.size(), 43);
        QCOMPARE(f.browser->item(u"code_challenge_method"_s), u"S256"_s);
        // The ticket belongs to linking; a sign-in is recognised by its challenge instead.
        QVERIFY(!QUrlQuery(f.browser->opened.first()).hasQueryItem(u"ticket"_s));
        QCOMPARE(f.browser->item(u"state"_s).size(), 32);
        QVERIFY(GoogleWebAuth::isWaiting());

        QVERIFY(GoogleWebAuth::deliver(f.browser->googleCallback(u"google_code=G"_s)));
        // The first callback uses up the wait at once: a second is refused even before the task
        // has been awaited.
        QVERIFY(!GoogleWebAuth::deliver(f.browser->googleCallback(u"google_code=LATE"_s)));
        QVERIFY(await(std::move(task)));
        QCOMPARE(f.store->session()->sessionToken, u"tok-G"_s);
        const QList<RecordedRequest> redeems = f.server->requests("POST", u"/v1/auth/google/redeem"_s);
        QCOMPARE(redeems.size(), 1);
        const QJsonObject body = redeems.first().json().toObject();
        QCOMPARE(body.value(u"code"_s).toString(), u"G"_s);
        // The verifier is random, so it is checked through its hash, which must be the challenge
        // sent at the start. The size below rules out a third field.
        QCOMPARE(pkceChallenge(body.value(u"code_verifier"_s).toString()), challenge);
        QCOMPARE(body.size(), 2);
        QVERIFY(!GoogleWebAuth::isWaiting());
        QVERIFY(!GoogleWebAuth::deliver(f.browser->googleCallback(u"google_code=AFTER"_s)));
        QCOMPARE(f.server->requests("POST", u"/v1/auth/google/redeem"_s).size(), 1);
    }

    // The way column is either a keyword for a branch in endsWithoutCode() or a whole callback
    // address to deliver.
    void endsWithoutCode_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("failure");
        QTest::newRow("cancel") << u"cancel"_s << u"cancelled"_s;
        QTest::newRow("600 seconds") << u"time"_s << u"cancelled"_s;
        QTest::newRow("cancelled at Google") << u"pelko-auth://cb?error=google_cancelled"_s << u"cancelled"_s;
        QTest::newRow("expired") << u"pelko-auth://cb?error=google_expired"_s << u"400:google_expired"_s;
        QTest::newRow("browser refused") << u"refuse"_s << u"googleFailed"_s;
    }
    void endsWithoutCode()
    {
        QFETCH(QString, way);
        QFETCH(QString, failure);
        // Has to be set before the sign-in starts, as the browser is opened during that call.
        f.browser->refuse = way == u"refuse"_s;
        auto task = f.store->signInWithGoogle();
        if (way == u"cancel"_s) {
            GoogleWebAuth::cancel();
        } else if (way == u"time"_s) {
            // One millisecond short of the limit the sign-in still waits; the next one ends it as
            // cancelled.
            f.clock->advance(GoogleWebAuth::kWaitLimit - std::chrono::milliseconds(1));
            QVERIFY(!task.isReady());
            f.clock->advance(std::chrono::milliseconds(1));
        } else if (way != u"refuse"_s) {
            // Only the query of the row's address is used, for example "error=google_cancelled".
            // An error callback is accepted like a code, since it ends the wait. With a refused
            // browser there is nothing to deliver.
            QVERIFY(GoogleWebAuth::deliver(f.browser->googleCallback(QUrl(way).query())));
        }
        const auto outcome = await(std::move(task));
        QVERIFY(!outcome);
        QVERIFY(outcome.error() == tst_google_sign_in_detail::named(failure));
        QVERIFY(!f.store->session());
        QCOMPARE(f.count("POST", u"/v1/auth/google/redeem"_s), 0);
        QVERIFY(!GoogleWebAuth::isWaiting());
    }

    void linkSignedOutAsksNothing()
    {
        const auto outcome = await(f.store->linkGoogle());
        QVERIFY(!outcome && outcome.error() == tst_google_sign_in_detail::Failure(AccountError::unauthorized));
        QCOMPARE(f.server->requests().size(), 0);
        // Without a session the link stops before the ticket request, so no browser window opens
        // either.
        QVERIFY(f.browser->opened.isEmpty());
    }

    void links_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("code") << false;
        QTest::newRow("cancelled") << true;
    }
    void links()
    {
        QFETCH(bool, cancel);
        f.signIn(u"tok-1"_s, u"U1"_s);
        f.reply("POST", u"/v1/me/link/ticket"_s, 200, QJsonObject{{u"ticket"_s, u"T-1"_s}});
        // Redeeming for a link brings no session and no user, which is why the account is read
        // again from /v1/me afterwards.
        f.reply("POST", u"/v1/auth/google/redeem"_s, 200, QJsonObject{{u"ok"_s, true}});
        f.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s, {{u"providers"_s, QJsonArray{u"google"_s}}}));
        auto task = f.store->linkGoogle();
        // Unlike a sign-in, a link first asks the server for a ticket, so the browser isn't open
        // yet when the call returns. The start address can be read only after this wait.
        QVERIFY(QTest::qWaitFor([&] { return GoogleWebAuth::isWaiting(); }, kHangLimitMs));
        QCOMPARE(f.server->requests("POST", u"/v1/me/link/ticket"_s).first().header("Authorization"),
                 QByteArray("Bearer tok-1"));
        const QUrlQuery start(f.browser->opened.first());
        QCOMPARE(start.queryItemValue(u"ticket"_s), u"T-1"_s);
        QVERIFY(!start.hasQueryItem(u"code_challenge"_s));
        // A link is bound to its request by the state as a sign-in is: a callback without it links nothing.
        QCOMPARE(start.queryItemValue(u"state"_s).size(), 32);
        // Refused without ending the wait, so the cancellation or the good callback below still
        // finds the link waiting.
        QVERIFY(!GoogleWebAuth::deliver(QUrl(u"pelko-auth://cb?google_code=OTHER"_s)));
        if (cancel)
            GoogleWebAuth::cancel();
        else
            QVERIFY(GoogleWebAuth::deliver(f.browser->googleCallback(u"google_code=L"_s)));
        const auto outcome = await(std::move(task));
        const QList<RecordedRequest> redeems = f.server->requests("POST", u"/v1/auth/google/redeem"_s);
        if (cancel) {
            QVERIFY(!outcome && outcome.error() == tst_google_sign_in_detail::Failure(GoogleWebAuth::Cancelled{}));
            QVERIFY(redeems.isEmpty());
            QVERIFY(f.store->user()->providers.isEmpty());
            return;
        }
        QVERIFY(outcome);
        QCOMPARE(redeems.size(), 1);
        // The code stands alone: no challenge went out at the start, so there is no verifier to
        // send.
        QCOMPARE(redeems.first().json().toObject(), (QJsonObject{{u"code"_s, u"L"_s}}));
        QVERIFY(redeems.first().header("Authorization").isEmpty());
        // This one request is what brings the new provider into the stored user.
        QCOMPARE(f.count("GET", u"/v1/me"_s), 1);
        QCOMPARE(f.store->user()->providers, QStringList{u"google"_s});
    }

    void authConfig()
    {
        // The spy must exist before the first load, or that load's signal would be missed.
        QSignalSpy changes(f.store.get(), &AccountStore::googleAvailableChanged);
        f.server->routeSequence("GET", u"/v1/auth/config"_s,
                                {FakeResponse::json(200, QJsonObject{{u"google"_s, true}}),
                                 FakeResponse::json(200, QJsonObject{{u"google"_s, true}}),
                                 FakeResponse::json(500, QJsonObject()),
                                 FakeResponse::json(200, QJsonObject{{u"google"_s, false}})});
        const QList<bool> expected{true, true, true, false};
        // Running totals, not signals per load. The first load turns the value on (1), the second
        // repeats it (1), the failed third keeps it (1), and the fourth turns it off (2).
        const QList<int> signals_{1, 1, 1, 2};
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const AccountDone done = await(f.store->loadAuthConfig());
            QCOMPARE(done.has_value(), i != 2);
            QCOMPARE(f.store->googleAvailable(), expected[i]);
            QCOMPARE(changes.size(), signals_[i]);
        }
    }
};

PELKO_TEST(GoogleSignInTest)

#include "tst_google_sign_in.moc"
