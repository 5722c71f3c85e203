// The deletion status as the server sends it, the proof of a refusal, and the deletion flow against the account
// store on the fake server, with the manual clock for the recency of a sign-in, the code spacing and the pause.
#include "account/deletion/deletion_fixture.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_account_deletion_flow_detail {

using Verify = AccountDeletionStatus::Verify;

// Counts how often the caller's continuation ran.
struct Proceeds {
    int count = 0;
    // The returned lambda holds a raw pointer to this struct, so the struct must stay in place and
    // alive for as long as a flow might still run the action.
    AccountDeletionFlow::Action action() { return [this] { ++count; }; }
};

} // namespace tst_account_deletion_flow_detail

// Qt Test calls init() before and cleanup() after each test function and each data row, so the
// shared member f is rebuilt every time. That matters because the table of code requests is
// process-wide: a time left there by one test would hold back the code request of the next.
class AccountDeletionFlowTest : public QObject
{
    Q_OBJECT
    DeletionFixture f;

    // Starts a check and waits until it has ended.
    void check(AccountDeletionFlow &flow, tst_account_deletion_flow_detail::Proceeds &proceeds)
    {
        flow.start(*f.store, proceeds.action());
        // The end of the check is not the end of all work. When the server wants an e-mail proof,
        // the code request has already begun by now, so tests that need it answered wait for
        // sending() as well.
        QTRY_VERIFY_WITH_TIMEOUT(!flow.checking(), 10000);
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // The rows separate two kinds of bad input. A wrong can_delete makes the whole status
    // undecodable, while a wrong optional field falls back to its default: 7 days, no proof, no
    // address. In rows that do not decode, the columns after "decodes" are fillers that the test
    // never fetches.
    void statusDecoding_data()
    {
        using tst_account_deletion_flow_detail::Verify;
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("canDelete");
        QTest::addColumn<int>("restoreDays");
        // The enum travels as an int and is cast back to Verify in the test.
        QTest::addColumn<int>("verify");
        QTest::addColumn<QString>("email"); // empty: none
        QTest::newRow("only can_delete") << QByteArray(R"({"can_delete":true})") << true << true << 7 << int(Verify::none)
                                         << QString();
        QTest::newRow("days and sign-in") << QByteArray(R"({"can_delete":true,"restore_days":30,"verify":"sign_in"})")
                                          << true << true << 30 << int(Verify::signIn) << QString();
        QTest::newRow("blocked with address")
            << QByteArray(R"({"can_delete":false,"verify":"email","verify_email":"a***@x.com"})") << true << false << 7
            << int(Verify::email) << u"a***@x.com"_s;
        // An address of the wrong type is dropped without spoiling the rest: the e-mail proof
        // beside it still counts.
        QTest::newRow("address a number") << QByteArray(R"({"can_delete":true,"verify":"email","verify_email":5})")
                                          << true << true << 7 << int(Verify::email) << QString();
        QTest::newRow("address empty") << QByteArray(R"({"can_delete":true,"verify_email":""})") << true << true << 7
                                       << int(Verify::none) << QString();
        // Decoding neither strips nor escapes markup, so whoever displays the address receives it
        // exactly as the server wrote it.
        QTest::newRow("address as sent") << QByteArray(R"({"can_delete":true,"verify_email":"<b>x</b>@y"})") << true
                                         << true << 7 << int(Verify::none) << u"<b>x</b>@y"_s;
        // The match is case-sensitive, so "Email" counts as an unknown word and gives none.
        QTest::newRow("verify letter case") << QByteArray(R"({"can_delete":true,"verify":"Email"})") << true << true
                                            << 7 << int(Verify::none) << QString();
        QTest::newRow("verify a number") << QByteArray(R"({"can_delete":true,"verify":3})") << true << true << 7
                                         << int(Verify::none) << QString();
        // Text is not converted to a number: "14" gives the default 7, not 14.
        QTest::newRow("days as text") << QByteArray(R"({"can_delete":true,"restore_days":"14"})") << true << true << 7
                                      << int(Verify::none) << QString();
        // Zero is a proper value and must not be mistaken for a missing one, which would give 7.
        QTest::newRow("days zero") << QByteArray(R"({"can_delete":true,"restore_days":0})") << true << true << 0
                                   << int(Verify::none) << QString();
        // A fraction is neither cut nor rounded: 2.5 gives the default 7, not 2 or 3.
        QTest::newRow("days a fraction") << QByteArray(R"({"can_delete":true,"restore_days":2.5})") << true << true
                                         << 7 << int(Verify::none) << QString();
        // Only a JSON boolean will do here. The number 1 and the text "true" are not coerced,
        // because this field decides whether deletion is offered at all.
        QTest::newRow("can_delete 1") << QByteArray(R"({"can_delete":1})") << false << false << 0 << int(Verify::none)
                                      << QString();
        QTest::newRow("can_delete text") << QByteArray(R"({"can_delete":"true"})") << false << false << 0
                                         << int(Verify::none) << QString();
        QTest::newRow("can_delete null") << QByteArray(R"({"can_delete":null})") << false << false << 0
                                         << int(Verify::none) << QString();
        // A valid proof does not make up for the missing can_delete.
        QTest::newRow("can_delete missing") << QByteArray(R"({"verify":"email"})") << false << false << 0
                                            << int(Verify::none) << QString();
    }
    void statusDecoding()
    {
        using tst_account_deletion_flow_detail::Verify;
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        const auto status = AccountDeletionStatus::fromJson(QJsonDocument::fromJson(body).object());
        QCOMPARE(status.has_value(), decodes);
        // Nothing further exists to compare, and dereferencing the empty optional below would be
        // undefined.
        if (!decodes)
            return;
        QFETCH(bool, canDelete);
        QFETCH(int, restoreDays);
        QFETCH(int, verify);
        QFETCH(QString, email);
        QCOMPARE(status->canDelete, canDelete);
        QCOMPARE(status->restoreDays, restoreDays);
        QCOMPARE(status->verify, Verify(verify));
        // An empty column stands for no address, so the row with an empty "verify_email" also
        // requires nullopt rather than an empty string.
        QCOMPARE(status->verifyEmail, email.isEmpty() ? std::nullopt : std::optional(email));
        // The proof plays no part in this choice: the sign_in row with can_delete true expects
        // confirm, and the email row with can_delete false expects blocked.
        QCOMPARE(AccountDeletionRules::next(status),
                 canDelete ? AccountDeletionRules::Next::confirm : AccountDeletionRules::Next::blocked);
    }

    // The function takes the raw body of an error response, which may be anything. Whatever cannot
    // be read as an object with a known proof gives none instead of a failure.
    void proofOfARefusal_data()
    {
        using tst_account_deletion_flow_detail::Verify;
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("verify");
        QTest::newRow("not JSON") << QByteArray("<html>nope</html>") << int(Verify::none);
        QTest::newRow("empty") << QByteArray() << int(Verify::none);
        QTest::newRow("array") << QByteArray(R"(["sign_in"])") << int(Verify::none);
        QTest::newRow("no verify") << QByteArray(R"({"error":{"code":"reauth_required"}})") << int(Verify::none);
        QTest::newRow("verify a number") << QByteArray(R"({"verify":3})") << int(Verify::none);
        // The proof is read at the top level of the body, beside "error"; one nested inside it is
        // ignored.
        QTest::newRow("inside the error") << QByteArray(R"({"error":{"verify":"email"}})") << int(Verify::none);
        QTest::newRow("sign-in") << QByteArray(R"({"error":{"code":"reauth_required"},"verify":"sign_in"})")
                                 << int(Verify::signIn);
        QTest::newRow("email") << QByteArray(R"({"verify":"email"})") << int(Verify::email);
    }
    void proofOfARefusal()
    {
        using tst_account_deletion_flow_detail::Verify;
        QFETCH(QByteArray, body);
        QFETCH(int, verify);
        QCOMPARE(AccountDeletionStatus::verifyFromErrorBody(body), Verify(verify));
    }

    // The wait is what is left of 60 seconds, rounded up to whole seconds: after 45.9 seconds 14.1
    // remain, which gives 15. Rounding up keeps the result at 1 until the full minute is over, as
    // 59.5 shows. A send time ahead of the clock (-1.0) gives 0, not 61, so a clock set back does
    // not lengthen the wait.
    void resendWait()
    {
        const Date sent = Date::fromReferenceSeconds(1000);
        const QList<std::pair<std::optional<double>, int>> cases{
            {0.2, 60}, {30.5, 30}, {45.9, 15}, {59.5, 1}, {60.0, 0}, {75.0, 0}, {-1.0, 0}, {std::nullopt, 0}};
        for (const auto &[elapsed, wait] : cases) {
            // A case without an elapsed time stands for no earlier request, so there is nothing to
            // wait for.
            const std::optional<Date> last = elapsed ? std::optional(sent) : std::nullopt;
            QCOMPARE(AccountDeletionFlow::resendWait(last, sent.addingTimeInterval(elapsed.value_or(0))), wait);
        }
    }

    // The answers of GET /v1/me/deletion and what the flow makes of them.
    void statusCheck_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("proceeds");
        QTest::addColumn<QString>("error");
        // The text is taken from AccountError rather than written out, so the rows hold whatever
        // the wording is.
        const QString unreadable = AccountError(AccountError::unexpected).description();
        // A 200 with a JSON null and a 404 both let the caller go on: having no status to offer
        // does not block the deletion.
        QTest::newRow("no status") << 200 << QByteArray("null") << 1 << QString();
        QTest::newRow("no endpoint") << 404 << QByteArray() << 1 << QString();
        QTest::newRow("no proof") << 200 << QByteArray(R"({"can_delete":true,"verify":"none"})") << 1 << QString();
        // A blocked account is an answer, not a failure: the caller does not go on, yet no error
        // is set.
        QTest::newRow("blocked") << 200 << QByteArray(R"({"can_delete":false,"verify":"email","verify_email":"a@x"})")
                                 << 0 << QString();
        // Valid JSON that is neither an object nor null is an error. It must not be taken for the
        // null case, which would let the caller go on.
        QTest::newRow("array") << 200 << QByteArray("[]") << 0 << unreadable;
        QTest::newRow("string") << 200 << QByteArray("\"later\"") << 0 << unreadable;
        QTest::newRow("malformed") << 200 << QByteArray("{\"can_delete\":") << 0 << unreadable;
        QTest::newRow("can_delete 1") << 200 << QByteArray(R"({"can_delete":1})") << 0 << unreadable;
    }
    void statusCheck()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(int, proceeds);
        QFETCH(QString, error);
        f.signIn();
        // The body goes out as raw text because some rows are malformed and could not be built
        // from a QJsonObject.
        f.server->route("GET", DeletionFixture::kStatusPath, FakeResponse::text(httpStatus, body, "application/json"));
        AccountDeletionFlow flow;
        tst_account_deletion_flow_detail::Proceeds ran;
        check(flow, ran);
        QCOMPARE(ran.count, proceeds);
        QCOMPARE(flow.error(), error.isEmpty() ? std::nullopt : std::optional(error));
        QVERIFY(!flow.showCode());
        QVERIFY(!flow.showSignInAgain());
        // This also covers the blocked row, which names an e-mail proof: being blocked comes
        // first, so no code is requested.
        QCOMPARE(f.codeRequests(), 0);
    }

    void signInProofNeedsARecentSignIn()
    {
        f.signIn();
        f.reply("GET", DeletionFixture::kStatusPath, 200, DeletionFixture::status(u"sign_in"_s));
        // Seconds since the sign-in → whether the caller goes on.
        const QList<std::pair<int, bool>> cases{{300, true}, {239, true}, {1, false}, {60, false}};
        // The first number in each pair is a step added to the steps before it, not the age
        // itself. Ages of 300 and 539 seconds pass, 540 and 600 do not, so the limit lies exactly
        // at 540.
        int total = 0;
        for (const auto &[advance, goesOn] : cases) {
            f.clock->advance(std::chrono::seconds(advance)); // 300, 539, 540, 600 seconds after it
            // A new flow for each age keeps a notice shown in one round from carrying over into
            // the next.
            AccountDeletionFlow flow;
            tst_account_deletion_flow_detail::Proceeds ran;
            check(flow, ran);
            QCOMPARE(ran.count, goesOn ? 1 : 0);
            QCOMPARE(flow.showSignInAgain(), !goesOn);
            total += advance;
        }
        // Guards the table: if a step is edited, the ages on both sides of the limit move and this
        // sum no longer fits.
        QCOMPARE(total, 600);

        // A sign-in that lies ahead of the clock is no proof.
        f.signIn();
        // The repeated sign-in is fresh, and setting the clock back makes its age -5 seconds. A
        // plain "less than 540" test would accept that, so the lower bound needs its own case.
        f.clock->setWallTime(f.clock->now().addingTimeInterval(-5));
        AccountDeletionFlow flow;
        tst_account_deletion_flow_detail::Proceeds ran;
        check(flow, ran);
        QCOMPARE(ran.count, 0);
        QVERIFY(flow.showSignInAgain());
    }

    void emailProofOpensTheCodeStep()
    {
        f.signIn();
        f.reply("GET", DeletionFixture::kStatusPath, 200, DeletionFixture::status(u"email"_s, u"a***@x.com"_s));
        // Holding the answer back keeps the code request in flight, so the state between asking
        // and receiving can be examined without a race.
        const auto held = HeldReply::make();
        f.server->route("POST", DeletionFixture::kStartPath, FakeResponse::heldBy(held));
        AccountDeletionFlow flow;
        tst_account_deletion_flow_detail::Proceeds ran;
        check(flow, ran);
        QVERIFY(flow.showCode());
        QVERIFY(flow.sending());
        QVERIFY(!flow.codeSent());
        QCOMPARE(flow.maskedEmail(), std::optional(u"a***@x.com"_s));
        QTRY_COMPARE_WITH_TIMEOUT(held->waiting(), 1, 10000);
        // The second check while the first code request is in flight asks for no other.
        flow.sendCode(f.store.get());
        // The clock moves while the answer is held, so the time of asking and the time of the
        // answer differ by 3 seconds. The comparisons below then show that the spacing counts from
        // the answer.
        f.clock->advance(std::chrono::seconds(3));
        held->release(FakeResponse::json(200, QJsonObject()));
        QTRY_VERIFY_WITH_TIMEOUT(!flow.sending(), 10000);
        QVERIFY(flow.codeSent());
        QCOMPARE(flow.lastSent(), std::optional(f.clock->now()));
        // The time is also stored under the user's id in the process-wide table, where a later
        // flow finds it.
        QCOMPARE(AccountDeletionFlow::lastCodeSentByUser().value(u"U1"_s), f.clock->now());
        QCOMPARE(f.codeRequests(), 1);
        QCOMPARE(ran.count, 0);

        // The accepted code: the step closes and the continuation runs the caller's proceed.
        flow.submitCode(u"123456"_s);
        QVERIFY(!flow.showCode());
        // The code outlives the step: closing it leaves the entered digits readable on the flow.
        QCOMPARE(flow.code(), std::optional(u"123456"_s));
        // Taking the continuation removes it from the flow, so it cannot be taken and run a second
        // time.
        const AccountDeletionFlow::Action after = flow.takeAfterCode();
        QVERIFY(!flow.hasAfterCode());
        after();
        QCOMPARE(ran.count, 1);
    }

    void secondStartKeepsTheFirstProceed()
    {
        f.signIn();
        const auto held = HeldReply::make();
        f.server->route("GET", DeletionFixture::kStatusPath, FakeResponse::heldBy(held));
        AccountDeletionFlow flow;
        tst_account_deletion_flow_detail::Proceeds first;
        tst_account_deletion_flow_detail::Proceeds second;
        flow.start(*f.store, first.action());
        QVERIFY(flow.checking());
        // A start during a running check is dropped together with its proceed; it neither replaces
        // the first one nor queues behind it.
        flow.start(*f.store, second.action());
        QTRY_COMPARE_WITH_TIMEOUT(held->waiting(), 1, 10000);
        // A null status lets the caller go on, which makes visible whose proceed was kept.
        held->release(FakeResponse::text(200, "null", "application/json"));
        QTRY_VERIFY_WITH_TIMEOUT(!flow.checking(), 10000);
        QCOMPARE(first.count, 1);
        QCOMPARE(second.count, 0);
        QCOMPARE(f.server->requests("GET", DeletionFixture::kStatusPath).size(), 1);
    }

    void codeStepShareTheSpacingAcrossFlows()
    {
        f.signIn();
        f.reply("POST", DeletionFixture::kStartPath, 200, QJsonObject());
        AccountDeletionFlow earlier;
        earlier.beginCode(f.store.get(), std::nullopt, {});
        QTRY_VERIFY_WITH_TIMEOUT(earlier.codeSent(), 10000);
        f.clock->advance(std::chrono::seconds(12));

        AccountDeletionFlow flow;
        // This flow has sent nothing itself. It finds the same user's request from 12 seconds ago
        // in the shared table, so it opens as if the code were sent and makes no new request.
        flow.beginCode(f.store.get(), std::nullopt, {});
        QVERIFY(flow.showCode());
        QVERIFY(flow.codeSent());
        QVERIFY(!flow.sending());
        QCOMPARE(AccountDeletionFlow::resendWait(flow.lastSent(), f.clock->now()), 48);
        flow.sendCode(f.store.get()); // refused while the spacing lasts
        QCOMPARE(f.codeRequests(), 1);
        // 12 and 48 seconds make exactly 60, the first moment at which another request is allowed.
        f.clock->advance(std::chrono::seconds(48));
        flow.sendCode(f.store.get());
        QVERIFY(flow.sending());
        QTRY_VERIFY_WITH_TIMEOUT(!flow.sending(), 10000);
        QCOMPARE(f.codeRequests(), 2);

        // Nobody signed in: nothing is asked, the step still shows.
        f.store->signOut();
        AccountDeletionFlow signedOut;
        signedOut.beginCode(f.store.get(), std::nullopt, {});
        QVERIFY(signedOut.showCode());
        QVERIFY(!signedOut.codeSent());
        QVERIFY(!signedOut.sending());
    }

    void rateLimitedStartsTheSpacing()
    {
        f.signIn();
        f.reply("POST", DeletionFixture::kStartPath, 429, DeletionFixture::refusal(u"rate_limited"_s));
        AccountDeletionFlow flow;
        flow.beginCode(f.store.get(), std::nullopt, {});
        QTRY_VERIFY_WITH_TIMEOUT(!flow.sending(), 10000);
        QCOMPARE(flow.codeError(), std::optional(AccountError(AccountError::rateLimited).description()));
        // A rate-limited answer sets the time of the last request although no code went out.
        // lastSent() and codeSent() are therefore separate facts: the first drives the spacing,
        // the second tells whether there is a code to enter.
        QCOMPARE(flow.lastSent(), std::optional(f.clock->now()));
        QVERIFY(!flow.codeSent());
        // At 59 seconds the request is still refused; the one further second below reaches 60 and
        // lets it through.
        f.clock->advance(std::chrono::seconds(59));
        flow.sendCode(f.store.get());
        QCOMPARE(f.codeRequests(), 1);
        f.clock->advance(std::chrono::seconds(1));
        // A different failure is set up for the second request, so its message cannot be confused
        // with the one left from the first.
        f.reply("POST", DeletionFixture::kStartPath, 500, QJsonObject());
        flow.sendCode(f.store.get());
        QCOMPARE(flow.codeError(), std::nullopt); // cleared while the request runs
        QTRY_VERIFY_WITH_TIMEOUT(!flow.sending(), 10000);
        QCOMPARE(flow.codeError(), std::optional(AccountError::serverBusy().description()));
        QCOMPARE(f.codeRequests(), 2);
    }

    void noEmailTurnsIntoTheSignInNotice()
    {
        f.signIn();
        f.reply("POST", DeletionFixture::kStartPath, 400, DeletionFixture::refusal(u"no_email"_s));
        AccountDeletionFlow flow;
        tst_account_deletion_flow_detail::Proceeds ran;
        flow.beginCode(f.store.get(), std::nullopt, ran.action());
        QVERIFY(flow.hasAfterCode());
        // The order matters: the code step closes first, and the notice follows after a pause of
        // 450 milliseconds, so the two are not shown together.
        QTRY_VERIFY_WITH_TIMEOUT(!flow.showCode(), 10000);
        // The caller's proceed is dropped with the step, since no code can arrive to complete it.
        QVERIFY(!flow.hasAfterCode());
        QVERIFY(!flow.showSignInAgain());
        // The flow stays busy through the pause, although the server has already answered.
        QVERIFY(flow.sending());
        f.clock->advance(std::chrono::milliseconds(449));
        QVERIFY(!flow.showSignInAgain());
        // Advancing the manual clock runs the due timer at once, so the notice can be checked
        // without waiting.
        f.clock->advance(std::chrono::milliseconds(1));
        QVERIFY(flow.showSignInAgain());
        QVERIFY(!flow.sending());
        QCOMPARE(flow.codeError(), std::nullopt);
        QCOMPARE(ran.count, 0);
    }

    void submitCodeTakesSixAsciiDigitsOnly()
    {
        AccountDeletionFlow flow;
        flow.submitCode(u"123456"_s); // the step is hidden
        QCOMPARE(flow.code(), std::nullopt);
        // Without a store the step opens but no code is requested, which is enough to test the
        // input alone.
        flow.beginCode(nullptr, std::nullopt, {});
        // Several of these have six characters, so a length check alone would accept them. The
        // full-width and Arabic-Indic digits also count as digits in Unicode, so QChar::isDigit()
        // would let them through; the test must be for '0' to '9'.
        for (const QString &text : {u"12345"_s, u"1234567"_s, u"12a456"_s, u"１２３４５６"_s, u"123 56"_s,
                                    u"١٢٣٤٥٦"_s, QString()}) {
            flow.submitCode(text);
            QVERIFY2(flow.showCode(), qPrintable(text));
            QCOMPARE(flow.code(), std::nullopt);
        }
        // Unfit input is ignored silently: the step stays open and shows no error.
        QCOMPARE(flow.codeError(), std::nullopt);
        // The code is kept as text, so leading zeros survive; as a number this would shrink to 0.
        flow.submitCode(u"000000"_s);
        QVERIFY(!flow.showCode());
        QCOMPARE(flow.code(), std::optional(u"000000"_s));
    }

    void refusedDeletionsComeBack()
    {
        using tst_account_deletion_flow_detail::Verify;
        // Brings a flow to the point where a deletion would be tried: a code has been entered and
        // the step is closed. The null store keeps this free of requests.
        const auto entered = [](AccountDeletionFlow &flow) {
            flow.beginCode(nullptr, std::nullopt, {});
            flow.submitCode(u"123456"_s);
        };
        const QList<AccountError::Case> refusedCodes{AccountError::invalidCode, AccountError::codeExpired,
                                                     AccountError::tooManyAttempts};
        for (const AccountError::Case kind : refusedCodes) {
            AccountDeletionFlow flow;
            // The result tells whether the flow has taken the error over. False leaves it with the
            // caller, here because no code was entered that could have been refused.
            QVERIFY(!flow.handleDeleteError(kind, nullptr, [] {})); // no code was entered
            entered(flow);
            tst_account_deletion_flow_detail::Proceeds retry;
            // The flow takes over: the step reopens with the reason shown, the refused code is
            // forgotten, and the retry becomes the new continuation. codeSent() is true although
            // no request was made, so another code can be typed straight away.
            QVERIFY(flow.handleDeleteError(kind, nullptr, retry.action()));
            QVERIFY(flow.showCode());
            QVERIFY(flow.codeSent());
            QCOMPARE(flow.code(), std::nullopt);
            QCOMPARE(flow.codeError(), std::optional(AccountError(kind).description()));
            flow.submitCode(u"654321"_s);
            flow.takeAfterCode()();
            QCOMPARE(retry.count, 1);
        }

        AccountDeletionFlow flow;
        entered(flow);
        QVERIFY(flow.handleDeleteError(AccountError::reauth(Verify::signIn), nullptr, [] {}));
        QVERIFY(flow.showSignInAgain());
        QCOMPARE(flow.code(), std::nullopt);
        // A demand for fresh proof that names none, like being offline, is nothing the flow can
        // act on, so both go back to the caller.
        QVERIFY(!flow.handleDeleteError(AccountError::reauth(Verify::none), nullptr, [] {}));
        QVERIFY(!flow.handleDeleteError(AccountError::offline, nullptr, [] {}));
        QVERIFY(!flow.showCode());

        // An e-mail proof asks for a code when none was asked for lately.
        f.signIn();
        f.reply("POST", DeletionFixture::kStartPath, 200, QJsonObject());
        entered(flow);
        // The real store is passed this time, because a request must go out. The user has no entry
        // in the shared table yet, so the spacing does not hold it back, and no error is shown
        // since nothing was entered wrongly.
        QVERIFY(flow.handleDeleteError(AccountError::reauth(Verify::email), f.store.get(), [] {}));
        QVERIFY(flow.showCode());
        QCOMPARE(flow.code(), std::nullopt);
        QCOMPARE(flow.codeError(), std::nullopt);
        QVERIFY(flow.sending());
        QTRY_COMPARE_WITH_TIMEOUT(f.codeRequests(), 1, 10000);
    }

    void continuationOfAFlowThatIsGoneDoesNothing()
    {
        auto flow = std::make_unique<AccountDeletionFlow>();
        tst_account_deletion_flow_detail::Proceeds ran;
        f.reply("GET", DeletionFixture::kStatusPath, 200, DeletionFixture::status(u"email"_s));
        f.signIn();
        f.reply("POST", DeletionFixture::kStartPath, 200, QJsonObject());
        check(*flow, ran);
        // The code request is allowed to finish first, so destroying the flow below tests the
        // continuation alone and not a reply still under way.
        QTRY_VERIFY_WITH_TIMEOUT(!flow->sending(), 10000);
        flow->submitCode(u"123456"_s);
        const AccountDeletionFlow::Action after = flow->takeAfterCode();
        QVERIFY(after);
        // The continuation now outlives the flow it came from. Calling it must neither touch the
        // destroyed object nor run the caller's proceed.
        flow.reset();
        after();
        QCOMPARE(ran.count, 0);
    }

    void propertiesAnnounceChangesOnly()
    {
        AccountDeletionFlow flow;
        int shown = 0;
        connect(&flow, &AccountDeletionFlow::showSignInAgainChanged, this, [&shown] { ++shown; });
        // The notice starts out hidden, so this sets the value it already has and stays silent. Of
        // the three calls, the second alone changes anything, which gives the count of 1.
        flow.setShowSignInAgain(false);
        flow.setShowSignInAgain(true);
        flow.setShowSignInAgain(true);
        QCOMPARE(shown, 1);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the .moc include below has to stay, and after the
// class: it supplies the meta-object through which Qt Test finds the slots.
PELKO_TEST(AccountDeletionFlowTest)

#include "tst_account_deletion_flow.moc"
