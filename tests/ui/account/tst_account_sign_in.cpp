// The sign-in page, the account sheet and the sign-in placeholder against the account store on the fake server:
// consent, the code requests and their wait, verification, the browser sign-ins, the tips-and-offers choice, the
// host layouts, the sheet's pages and the placeholder's sheet.
#include "account/browser_sign_in_fixture.h"
#include "account/google_web_auth.h"
#include "account/recording_consent_gate.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "ui/account/error_line.h"
#include "support/animation_stepper.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/account/account_sheet.h"
#include "ui/account/account_text.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/account/code_send_register.h"
#include "ui/account/marketing_opt_in_row.h"
#include "ui/account/sign_in_required_view.h"
#include "ui/account/widgets/apple_sign_in_button.h"
#include "ui/account/widgets/code_field.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_account_sign_in_detail {

// Builds the body of a server refusal, with the code nested under "error":
// errorBody("rate_limited") gives {"error": {"code": "rate_limited"}}.
QJsonObject errorBody(const QString &code)
{
    return QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, code}}}};
}

// A sign-in page of the sheet layout with a count of its close action.
struct Page {
    // Declared ahead of the view, so it is destroyed after it and a close action run during the
    // view's destruction would still have a counter to raise.
    int closed = 0;
    std::unique_ptr<AccountSignInView> view;

    // The close action keeps the address of this Page, so a Page must stay where it was built.
    // Without a host's flow the view still offers one through activeFlow(). It is shown at once
    // because isVisible() on a child is true only when its parents are visible too.
    Page(AccountStore &account, AccountSignInView::Layout layout = AccountSignInView::Layout::sheet,
         SignInFlow *flow = nullptr)
        : view(std::make_unique<AccountSignInView>(account, layout, flow, [this] { ++closed; }))
    {
        view->show();
    }
};

} // namespace tst_account_sign_in_detail

// Each test puts canned replies on the fixture's server, builds a Page and drives it with keys,
// clicks or direct calls. Sends set busy() at once and finish in the event loop, so tests check
// busy first and then wait for it to clear. Time moves only when a test advances the fixture's
// clock, which makes waits and message lifetimes exact. Consent, code waits and snackbars live
// outside the page and can outlast it.
class AccountSignInViewTest : public QObject
{
    Q_OBJECT
    BrowserSignInFixture f;

    using Page = tst_account_sign_in_detail::Page;

    // Call this before building the page, which takes its consent state from the stored record.
    // Without it the sign-in buttons start disabled.
    void agree() { RecordingConsentGate::recordTermsAcceptance(); }
    // On the code step of a page, after a code was sent to `email` (typed as given).
    void sendFrom(Page &page, const QString &email)
    {
        page.view->chooseEmail();
        QTest::keyClicks(page.view->emailField(), email);
        QTest::keyClick(page.view->emailField(), Qt::Key_Return);
        // The key press has started the request by the time it returns, while the reply needs the
        // event loop. Checking busy here shows that a send really began; without it the wait below
        // would pass at once when nothing was sent.
        QVERIFY(page.view->busy());
        QTRY_VERIFY_WITH_TIMEOUT(!page.view->busy(), kHangLimitMs);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        CodeSendRegister::shared().resetForTesting();
        // The default answer to a code request; a test that needs a refusal sets another reply for
        // the same path later.
        f.reply("POST", u"/v1/auth/email/start"_s, 200, QJsonObject{{u"ok"_s, true}});
    }
    void cleanup()
    {
        // The snackbar center is shared as well. A "Signed in" message left over here would break
        // the check in googleRun() that cancelling shows none. The id is passed only when there is
        // a current message to take it from.
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current() ? std::optional(
                                             SnackbarCenter::shared().current()->id) : std::nullopt);
        f.tearDown();
    }

    // Uses two pages in turn: the first starts without consent and records it, the second starts
    // from that record and is then unticked. Unticking closes the buttons of that page but leaves
    // the stored version and time as they were.
    void consentGatesEveryMethod()
    {
        f.reply("GET", u"/v1/auth/config"_s, 200, QJsonObject{{u"google"_s, true}});
        {
            Page page(*f.store);
            // The Google button appears only after the configuration reply, so its disabled state
            // is checked once it is really on the page.
            QTRY_VERIFY_WITH_TIMEOUT(page.view->googleButton()->isVisible(), kHangLimitMs);
            QVERIFY(!page.view->agreed());
            QVERIFY(!page.view->emailButton()->isEnabled());
            QVERIFY(!page.view->googleButton()->isEnabled());
            QVERIFY(!page.view->appleButton()->isEnabled());

            // Moving the clock between opening and ticking separates the two moments, so the
            // stored time can only match the tick.
            f.clock->advance(std::chrono::seconds(5));
            QTest::mouseClick(page.view->consentBox(), Qt::LeftButton);
            QVERIFY(page.view->emailButton()->isEnabled() && page.view->googleButton()->isEnabled()
                    && page.view->appleButton()->isEnabled());
            QCOMPARE(AccountStoreFixture::setting(RecordingConsentGate::kTermsVersionKey), QVariant(u"2026-11-29"_s));
            // The time is stored as a number of seconds since the reference date, and compared
            // exactly because the clock stands still after the click.
            QCOMPARE(Settings::standard().doubleValue(RecordingConsentGate::kTermsAtKey),
                     std::optional(f.clock->now().timeIntervalSinceReferenceDate()));
        }
        // The first page is gone by the end of its block, so this one can know of the consent only
        // from the settings.
        Page again(*f.store);
        QVERIFY(again.view->agreed());
        QVERIFY(again.view->consentBox()->isChecked());
        // Read before the clock moves on: if unticking wrote the time again, the value would be
        // five seconds later and the comparison below would fail.
        const auto at = Settings::standard().doubleValue(RecordingConsentGate::kTermsAtKey);
        f.clock->advance(std::chrono::seconds(5));
        QTest::mouseClick(again.view->consentBox(), Qt::LeftButton);
        QVERIFY(!again.view->agreed());
        QVERIFY(!again.view->emailButton()->isEnabled() && !again.view->appleButton()->isEnabled());
        QCOMPARE(AccountStoreFixture::setting(RecordingConsentGate::kTermsVersionKey), QVariant(u"2026-11-29"_s));
        QCOMPARE(Settings::standard().doubleValue(RecordingConsentGate::kTermsAtKey), at);
        // Only the configuration was asked for: the consent itself sends nothing.
        for (const RecordedRequest &request : f.server->requests())
            QCOMPARE(request.path, u"/v1/auth/config"_s);
    }

    // Follows one address through send, countdown, back, another address and return. The wait
    // hangs on the address in its trimmed, lower-case form, while the subtitle shows it as typed.
    void sendCountsDownPerAddress()
    {
        agree();
        AppLanguage::applyLive(AppLanguage::zhHans);
        Page page(*f.store);
        sendFrom(page, u"  Ana@Example.COM "_s);
        QCOMPARE(page.view->activeFlow().step(), SignInFlow::Step::code);
        QCOMPARE(page.view->code(), QString());
        QCOMPARE(f.server->requests("POST", u"/v1/auth/email/start"_s).first().json().toObject().value(u"email"_s),
                 QJsonValue(u"ana@example.com"_s));
        // The typed text is inserted unchanged, so the sentence's own space and the two typed ones
        // make three before the name, and the trailing one stays.
        QCOMPARE(page.view->subtitleLabel()->text(), u"6 位验证码已发到   Ana@Example.COM "_s);
        QCOMPARE(page.view->resendButton()->text(), u"60 秒后可重新发送"_s);
        QVERIFY(!page.view->resendButton()->isEnabled());
        // The label follows the clock within advance() itself; no event loop run is needed between
        // the two lines.
        f.clock->advance(std::chrono::seconds(1));
        QCOMPARE(page.view->resendButton()->text(), u"59 秒后可重新发送"_s);
        // Nine single steps after the first second make ten in all, so 60 - 10 leaves 50. Stepping
        // by one second passes through each tick of the countdown.
        for (int second = 0; second < 9; ++second)
            f.clock->advance(std::chrono::seconds(1));
        QCOMPARE(page.view->resendIn(), 50);

        // The language changes under a living page, and the texts built from here on are English.
        AppLanguage::applyLive(AppLanguage::en);
        // Going back does not end the wait: the send button of the e-mail step now carries the
        // same 50 seconds as the resend button did.
        page.view->goBack();
        QCOMPARE(page.view->activeFlow().step(), SignInFlow::Step::email);
        QCOMPARE(page.view->sendButton()->text(), u"Send again in 50s"_s);
        QVERIFY(!page.view->sendButton()->isEnabled());
        QVERIFY(page.view->haveCodeButton()->isVisible());
        // Nothing was sent to this address, so it has no wait and no code to enter. The page works
        // this out anew when the field's text changes.
        page.view->emailField()->setText(u"bo@example.com"_s);
        QCOMPARE(page.view->sendButton()->text(), u"Send Code"_s);
        QVERIFY(page.view->sendButton()->isEnabled());
        QVERIFY(!page.view->haveCodeButton()->isVisible());
        // The lower-case spelling finds the wait started by the mixed-case one, still at 50
        // because the clock has not moved.
        page.view->emailField()->setText(u"ana@example.com"_s);
        QCOMPARE(page.view->resendIn(), 50);
        QCOMPARE(page.view->sendButton()->text(), u"Send again in 50s"_s);

        // Leads back to the code step without a new request, so the wait runs on from 50.
        QTest::mouseClick(page.view->haveCodeButton(), Qt::LeftButton);
        QCOMPARE(page.view->activeFlow().step(), SignInFlow::Step::code);
        // 50 - 49 leaves one second, where the button must still count; the next second brings
        // zero, and only then can the code be sent again.
        f.clock->advance(std::chrono::seconds(49));
        QCOMPARE(page.view->resendButton()->text(), u"Resend in 1s"_s);
        f.clock->advance(std::chrono::seconds(1));
        QCOMPARE(page.view->resendButton()->text(), u"Resend code"_s);
        QVERIFY(page.view->resendButton()->isEnabled());
    }

    // The wait belongs to the address, not the page: a new page finds it, and a refused send keeps or starts it.
    void waitOutlivesThePage_data()
    {
        QTest::addColumn<int>("sentAgo");  // seconds since a recorded send; -1: none
        QTest::addColumn<bool>("rateLimited");
        QTest::addColumn<int>("left");
        // 60 - 35 leaves 25; no second send is tried in this row.
        QTest::newRow("reopened 35 s after a send") << 35 << false << 25;
        // 60 - 20 leaves 40: the refusal must not start the minute again.
        QTest::newRow("rate limited 20 s after a send") << 20 << true << 40;
        // With no wait running, the refusal itself starts a full 60 seconds.
        QTest::newRow("rate limited, nothing sent") << -1 << true << 60;
    }
    void waitOutlivesThePage()
    {
        QFETCH(int, sentAgo);
        QFETCH(bool, rateLimited);
        QFETCH(int, left);
        agree();
        // The first page lives only inside this block, so the wait found later cannot come from
        // it.
        if (sentAgo >= 0) {
            Page first(*f.store);
            sendFrom(first, u"ana@example.com"_s);
        }
        // The -1 that stands for "no send" is raised to 0, so the clock never runs backwards.
        f.clock->advance(std::chrono::seconds(std::max(sentAgo, 0)));
        Page page(*f.store);
        page.view->chooseEmail();
        // Another spelling of the same address, with a space in front and capitals, must meet the
        // recorded wait.
        QTest::keyClicks(page.view->emailField(), u" ANA@example.com"_s);
        // The state before any refusal: 25, 40 and 0 seconds for the three rows. Only the last row
        // differs much from its final value, as its wait does not exist yet.
        QCOMPARE(page.view->resendIn(), sentAgo >= 0 ? 60 - sentAgo : 0);
        if (!rateLimited) {
            QCOMPARE(page.view->resendIn(), left);
            return;
        }
        // Return sends whatever the button shows.
        f.reply("POST", u"/v1/auth/email/start"_s, 429, tst_account_sign_in_detail::errorBody(u"rate_limited"_s));
        QTest::keyClick(page.view->emailField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!page.view->busy(), kHangLimitMs);
        // The refusal is shown as the error text, and the page stays on the e-mail step because no
        // code is on its way.
        QCOMPARE(page.view->error(), std::optional(AccountError(AccountError::rateLimited).description()));
        QCOMPARE(page.view->activeFlow().step(), SignInFlow::Step::email);
        QCOMPARE(page.view->resendIn(), left);
    }

    // An empty toast marks a row that must fail with the given error; a filled one marks a sign-in
    // with that message, and its error column is unused.
    void verify_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("toast"); // empty: fails
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong code") << 400 << tst_account_sign_in_detail::errorBody(u"invalid_code"_s) << QString()
                                    << u"验证码不对，请再输一次。"_s;
        QTest::newRow("expired code") << 400 << tst_account_sign_in_detail::errorBody(u"code_expired"_s) << QString()
                                      << u"验证码已过期，请重新获取。"_s;
        // The status says success but the token is a number, so no session can be read from it.
        // The user gets the general error and stays signed out.
        QTest::newRow("unreadable session") << 200 << QJsonObject{{u"session_token"_s, 5}} << QString()
                                            << u"出了点问题，请稍后再试。"_s;
        QTest::newRow("signed in") << 200 << sessionJson(u"tok-E"_s, userJson(u"UE"_s)) << u"已登录"_s << QString();
        // Differs from the row above only in the restored flag, which selects the welcome-back
        // message.
        QTest::newRow("restored") << 200 << sessionJson(u"tok-E"_s, userJson(u"UE"_s), {{u"restored"_s, true}})
                                  << u"欢迎回来，你的账户已恢复"_s << QString();
    }
    // Six digits typed sign in without a click; a refusal empties the boxes and stays until the next move.
    void verify()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, toast);
        QFETCH(QString, error);
        agree();
        AppLanguage::applyLive(AppLanguage::zhHans);
        Page page(*f.store);
        sendFrom(page, u"ana@example.com"_s);
        // Must be in place before the sixth digit, because that digit sends the request at once.
        f.reply("POST", u"/v1/auth/email/verify"_s, status, body);
        QTest::keyClicks(page.view->codeField()->input(), u"12345"_s);
        QVERIFY(!page.view->signInButton()->isEnabled());
        // Called directly, past the disabled button, to show that the method itself refuses an
        // incomplete code.
        page.view->verifyCode(); // five digits cannot be sent
        QVERIFY(!page.view->busy());
        QTest::keyClicks(page.view->codeField()->input(), u"6"_s);
        QVERIFY(page.view->busy());
        QTRY_VERIFY_WITH_TIMEOUT(!page.view->busy(), kHangLimitMs);
        const QList<RecordedRequest> verifies = f.server->requests("POST", u"/v1/auth/email/verify"_s);
        // Exactly one request: the call with five digits sent nothing, and the sixth digit did not
        // send twice.
        QCOMPARE(verifies.size(), 1);
        QCOMPARE(verifies.first().json().toObject().value(u"code"_s), QJsonValue(u"123456"_s));
        if (!toast.isEmpty()) {
            QVERIFY(f.store->isSignedIn());
            QCOMPARE(page.closed, 1);
            QCOMPARE(SnackbarCenter::shared().current()->message, toast);
            // The message lives for 4000 ms: it is still there at 3999 and gone with the next one.
            // The clock has stood still since the sign-in, so the limit is met exactly.
            f.clock->advance(std::chrono::milliseconds(3999));
            QVERIFY(SnackbarCenter::shared().current());
            f.clock->advance(std::chrono::milliseconds(1));
            QVERIFY(!SnackbarCenter::shared().current());
            return;
        }
        // A refusal leaves the page open and signed out, with both the page's code and the boxes
        // emptied for another try.
        QVERIFY(!f.store->isSignedIn());
        QCOMPARE(page.closed, 0);
        QCOMPARE(page.view->code(), QString());
        QCOMPARE(page.view->codeField()->code(), QString());
        QCOMPARE(page.view->error(), std::optional(error));
        // Two new digits are too few to send, so this is typing alone, and it must not wipe the
        // message. Going back does.
        QTest::keyClicks(page.view->codeField()->input(), u"65"_s);
        QCOMPARE(page.view->error(), std::optional(error));
        page.view->goBack();
        QCOMPARE(page.view->error(), std::nullopt);
    }

    void googleRun_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("callback") << false;
        QTest::newRow("cancelled on the waiting row") << true;
    }
    // Both rows start the browser sign-in in the same way and part at the waiting row: one cancels
    // there, the other hands in the callback that the browser would have delivered.
    void googleRun()
    {
        QFETCH(bool, cancel);
        agree();
        f.reply("GET", u"/v1/auth/config"_s, 200, QJsonObject{{u"google"_s, true}});
        f.reply("POST", u"/v1/auth/google/redeem"_s, 200, sessionJson(u"tok-G"_s, userJson(u"UG"_s)));
        Page page(*f.store);
        // Checked before the event loop has run, so the configuration reply cannot have been
        // handled yet.
        QVERIFY(!page.view->googleButton()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(page.view->googleButton()->isVisible(), kHangLimitMs);
        QTest::mouseClick(page.view->googleButton(), Qt::LeftButton);
        // The click opens the browser synchronously; no waiting is needed before counting.
        QCOMPARE(f.browser->opened.size(), 1);
        QVERIFY(page.view->googleBusy() && page.view->busy());
        QVERIFY(page.view->googleWaitingRow()->isVisible());
        QVERIFY(!page.view->appleWaitingRow()->isVisible());
        QVERIFY(!page.view->appleButton()->isEnabled());
        QVERIFY(!page.view->googleButton()->isEnabled());
        // The e-mail way stays open although busy() is true, so a user stuck in the browser can
        // still choose it. The two browser sign-ins lock each other out.
        QVERIFY(page.view->emailButton()->isEnabled());
        if (cancel) {
            QTest::mouseClick(page.view->googleCancelButton(), Qt::LeftButton);
            // The run ends through the event loop after the click. Cancelling is no failure: there
            // is no error, no message and no close, and all three buttons work again.
            QTRY_VERIFY_WITH_TIMEOUT(!page.view->busy(), kHangLimitMs);
            QCOMPARE(page.view->error(), std::nullopt);
            QVERIFY(!page.view->googleBusy());
            QVERIFY(!page.view->googleWaitingRow()->isVisible());
            QVERIFY(page.view->googleButton()->isEnabled() && page.view->appleButton()->isEnabled()
                    && page.view->emailButton()->isEnabled());
            QCOMPARE(page.closed, 0);
            QVERIFY(!SnackbarCenter::shared().current());
            return;
        }
        // The fake browser builds the callback address for the run it was opened with, and
        // deliver() reports whether it was taken. The redeem reply set above then supplies the
        // session.
        QVERIFY(GoogleWebAuth::deliver(f.browser->googleCallback(u"google_code=G"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(!page.view->busy(), kHangLimitMs);
        QVERIFY(f.store->isSignedIn());
        QCOMPARE(page.closed, 1);
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Signed in"_s);
    }

    void appleRun_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("loopback callback") << false;
        QTest::newRow("cancelled on the waiting row") << true;
    }
    // Like googleRun(), but the answer comes back over a local HTTP connection instead of a
    // delivered address.
    void appleRun()
    {
        QFETCH(bool, cancel);
        agree();
        f.reply("GET", u"/v1/auth/config"_s, 200, QJsonObject{{u"google"_s, true}});
        f.reply("POST", u"/v1/auth/apple/redeem"_s, 200, sessionJson(u"tok-A"_s, userJson(u"UA"_s)));
        Page page(*f.store);
        // Waits for the Google button, although this test never clicks it, so that the later check
        // finds it disabled on the page and not merely missing.
        QTRY_VERIFY_WITH_TIMEOUT(page.view->googleButton()->isVisible(), kHangLimitMs);
        QTest::mouseClick(page.view->appleButton(), Qt::LeftButton);
        QCOMPARE(f.browser->opened.size(), 1);
        QVERIFY(page.view->appleBrowserBusy());
        QVERIFY(page.view->appleWaitingRow()->isVisible());
        QVERIFY(!page.view->googleButton()->isEnabled());
        QVERIFY(page.view->emailButton()->isEnabled());
        if (cancel) {
            QTest::mouseClick(page.view->appleCancelButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!page.view->busy(), kHangLimitMs);
            QCOMPARE(page.view->error(), std::nullopt);
            QVERIFY(!page.view->appleWaitingRow()->isVisible());
            // Cancelling frees both browser sign-ins again, not just the one that was running.
            QVERIFY(page.view->googleButton()->isEnabled() && page.view->appleButton()->isEnabled());
            QCOMPARE(page.closed, 0);
            return;
        }
        // Port and state are read from the address the page opened, as they belong to this one run
        // and cannot be written into the test.
        const quint16 port = quint16(f.browser->item(u"port"_s).toUInt());
        const QByteArray state = f.browser->item(u"state"_s).toLatin1();
        // A bare request as a browser would send it to the loopback port. The state from the
        // opened address goes back with the code, and the empty line ends the request. The
        // listener answers the browser itself with 200, before the page has finished signing in.
        QVERIFY(exchange(port, "GET /callback?state=" + state + "&apple_code=X HTTP/1.1\r\n\r\n")
                    .startsWith("HTTP/1.1 200 OK"));
        QTRY_VERIFY_WITH_TIMEOUT(!page.view->busy(), kHangLimitMs);
        QVERIFY(f.store->isSignedIn());
        QCOMPARE(page.closed, 1);
        QVERIFY(!page.view->appleBrowserBusy());
    }

    // The box's choice goes along with an e-mail sign-in too; a page left without signing in drops it.
    void marketingChoice_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::newRow("signed in by e-mail") << true;
        QTest::newRow("page closed") << false;
    }
    // The pending choice in the store has three states: no value without a page, false once a page
    // is open, and true after the row is clicked.
    void marketingChoice()
    {
        QFETCH(bool, signIn);
        agree();
        f.reply("POST", u"/v1/auth/email/verify"_s, 200, sessionJson(u"tok-E"_s, userJson(u"UE"_s)));
        f.reply("POST", u"/v1/marketing/preferences"_s, 200, QJsonObject{{u"opted_in"_s, true}});
        // Held by pointer so the test can destroy the page midway and look at the store
        // afterwards.
        auto page = std::make_unique<Page>(*f.store);
        QCOMPARE(f.store->pendingMarketingChoice(), std::optional(false));
        QTest::mouseClick(page->view->marketingRow(), Qt::LeftButton);
        QCOMPARE(f.store->pendingMarketingChoice(), std::optional(true));
        if (!signIn) {
            // Destroying the page is what withdraws the choice; no request is needed for it.
            page.reset();
            QCOMPARE(f.store->pendingMarketingChoice(), std::nullopt);
            return;
        }
        sendFrom(*page, u"ana@example.com"_s);
        // Moving on to the code step must not reset the choice, since it is sent only after the
        // sign-in.
        QCOMPARE(f.store->pendingMarketingChoice(), std::optional(true));
        QTest::keyClicks(page->view->codeField()->input(), u"123456"_s);
        // Waits for the request itself: the preference goes out after the verification, so the end
        // of the sign-in would be too early a moment to look.
        QTRY_VERIFY_WITH_TIMEOUT(f.count("POST", u"/v1/marketing/preferences"_s) == 1, kHangLimitMs);
        const QJsonObject sent = f.server->requests("POST", u"/v1/marketing/preferences"_s).first().json().toObject();
        QCOMPARE(sent.value(u"opted_in"_s), QJsonValue(true));
        // After a sign-in, too, no choice stays behind for the next page.
        page.reset();
        QCOMPARE(f.store->pendingMarketingChoice(), std::nullopt);
    }

    void hostLayouts_data()
    {
        QTest::addColumn<int>("layout");
        // The layout travels through the table as an int and is cast back when the page is built.
        QTest::newRow("card") << int(AccountSignInView::Layout::card);
        QTest::newRow("page") << int(AccountSignInView::Layout::page);
    }
    // The host's flow drives the steps; neither Back nor Close is shown on any of them.
    void hostLayouts()
    {
        QFETCH(int, layout);
        agree();
        // The page uses this flow by address, so the flow is declared first and outlives it.
        SignInFlow flow;
        // Set before the page exists: the page must open on the step it finds, not on the first
        // one.
        flow.setStep(SignInFlow::Step::code);
        Page page(*f.store, AccountSignInView::Layout(layout), &flow);
        QCOMPARE(&page.view->activeFlow(), &flow);
        QVERIFY(page.view->codeField());
        // No address was ever typed in this flow, so the sentence ends after "to ".
        QCOMPARE(page.view->subtitleLabel()->text(), u"We sent a 6-digit code to "_s);
        // These are null pointers in the host layouts, not hidden buttons; code that uses them has
        // to allow for that.
        QVERIFY(!page.view->backButton() && !page.view->closeButton());
        f.reply("POST", u"/v1/auth/email/verify"_s, 400, tst_account_sign_in_detail::errorBody(u"invalid_code"_s));
        QTest::keyClicks(page.view->codeField()->input(), u"123456"_s);
        QTRY_VERIFY_WITH_TIMEOUT(page.view->error().has_value(), kHangLimitMs);
        // The call goes to the flow, not to the page. The page must follow it, clear its error and
        // build the fields of the new step.
        flow.goBack(SignInFlow::Step::email);
        QCOMPARE(page.view->error(), std::nullopt);
        QVERIFY(page.view->emailField());
        flow.goBack(SignInFlow::Step::choose);
        QVERIFY(page.view->emailButton());
        // Even on the first step Escape does not run the close action here, since the host owns
        // the closing.
        QTest::keyClick(page.view.get(), Qt::Key_Escape);
        QCOMPARE(page.closed, 0);
    }

    // The two documents open as sheets, one at a time; their close buttons and Escape take them away.
    void legalDocuments()
    {
        Page page(*f.store);
        QTest::mouseClick(page.view->termsButton(), Qt::LeftButton);
        QVERIFY(page.view->showTerms() && !page.view->showPrivacy());
        QCOMPARE(page.view->legalSheet()->objectName(), u"TermsOfUseSheet"_s);
        // Clicked while the terms are still open: the privacy sheet takes their place, so the two
        // flags are never both set.
        QTest::mouseClick(page.view->privacyButton(), Qt::LeftButton);
        QVERIFY(!page.view->showTerms() && page.view->showPrivacy());
        // A guarded pointer, because the page releases the dialog by itself; it turns null when
        // the object is really gone.
        QPointer<QDialog> privacy = page.view->legalSheet();
        QCOMPARE(privacy->objectName(), u"PrivacyPolicySheet"_s);
        privacy->reject();
        QVERIFY(!page.view->showPrivacy() && !page.view->legalSheet());
        // The page forgets the sheet at once, but the dialog is deleted later in the event loop,
        // hence the wait.
        QTRY_VERIFY(!privacy);
        QCOMPARE(page.closed, 0);
    }

    // Close and Back take turns in the header: Close on the first step, Back on a later one. Both
    // exist in this layout, so visibility is checked instead of null.
    void sheetLayoutHeader()
    {
        agree();
        Page page(*f.store);
        QVERIFY(page.view->closeButton()->isVisible() && !page.view->backButton()->isVisible());
        page.view->chooseEmail();
        QVERIFY(!page.view->closeButton()->isVisible() && page.view->backButton()->isVisible());
        QCOMPARE(page.view->titleLabel()->text(), u"Sign in with Email"_s);
        QTest::mouseClick(page.view->backButton(), Qt::LeftButton);
        QCOMPARE(page.view->activeFlow().step(), SignInFlow::Step::choose);
        // One step back counts as one, and the close action has not run on the way.
        QCOMPARE(page.view->activeFlow().backCount(), 1);
        QTest::mouseClick(page.view->closeButton(), Qt::LeftButton);
        QCOMPARE(page.closed, 1);
    }
};

PELKO_TEST(AccountSignInViewTest)

class AccountSheetTest : public QObject
{
    Q_OBJECT
    BrowserSignInFixture f;
    // Qt Test runs all test functions on one object, so init() has to reset this counter.
    int m_closed = 0;

    // The close action only counts. It neither hides nor deletes the sheet, which the caller owns,
    // so a test can go on checking the sheet after its close was asked for.
    std::unique_ptr<AccountSheet> open(AccountSheetPage start)
    {
        auto sheet = std::make_unique<AccountSheet>(*f.store, start, [this] { ++m_closed; });
        sheet->show();
        return sheet;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        m_closed = 0;
        // Recorded before any sheet opens, so its sign-in page can send codes without a click on
        // the consent box.
        RecordingConsentGate::recordTermsAcceptance();
    }
    void cleanup() { f.tearDown(); }

    // The width depends on the page alone, 560 for feedback and 480 for account. The sign-in state
    // only decides what the account page holds.
    void startPage_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("signInPage");
        QTest::newRow("feedback, signed out") << u"feedback"_s << false << 560 << false;
        QTest::newRow("feedback, signed in") << u"feedback"_s << true << 560 << false;
        QTest::newRow("account, signed out") << u"account"_s << false << 480 << true;
        QTest::newRow("account, signed in") << u"account"_s << true << 480 << false;
    }
    void startPage()
    {
        QFETCH(QString, start);
        QFETCH(bool, signedIn);
        QFETCH(int, width);
        QFETCH(bool, signInPage);
        // An unknown name gives no page. The next line reads its result without a check, so the
        // table may hold known names only.
        QCOMPARE(accountSheetPageFromRaw(u"settings"_s), std::nullopt);
        const auto page = *accountSheetPageFromRaw(start);
        QCOMPARE(toRaw(page), start);
        // The sign-in comes before the sheet is built, so this tests the starting content and not
        // a change under an open sheet.
        if (signedIn)
            f.signIn();
        auto sheet = open(page);
        QCOMPARE(sheet->page(), page);
        QCOMPARE(sheet->width(), width);
        QCOMPARE(qobject_cast<AccountSignInView *>(sheet->content()) != nullptr, signInPage);
        QVERIFY(sheet->isModal() || sheet->windowModality() == Qt::WindowModal);
        QVERIFY(sheet->height() >= sheet->content()->minimumSizeHint().height());
        // Signing in or out changes nothing on the feedback page.
        if (page == AccountSheetPage::feedback) {
            // Compares the widget's address: the form must be the very same object after the
            // change, as a rebuilt one would lose what the user had typed.
            QWidget *form = sheet->content();
            if (signedIn)
                f.store->signOut();
            else
                f.signIn();
            QCOMPARE(sheet->content(), form);
        }
    }

    // A session ended elsewhere while the manage page shows: the sign-in page fades in and the sheet stays.
    void sessionEndedElsewhereCrossFades()
    {
        f.signIn();
        auto sheet = open(AccountSheetPage::account);
        // Guarded, as the sheet will delete the manage page while this test still watches it.
        QPointer<QWidget> manage = sheet->content();
        f.store->handleSessionReplaced(std::nullopt);
        // Clears whatever the shared dialog center shows after the session's end, so nothing of it
        // reaches a later test.
        DialogCenter::shared().dismiss();
        auto *signIn = qobject_cast<AccountSignInView *>(sheet->content());
        QVERIFY(signIn);
        QCOMPARE(signIn->activeFlow().step(), SignInFlow::Step::choose);
        // During the fade both pages exist: content() is already the sign-in page, while the
        // manage page is still alive to fade out.
        QVERIFY(sheet->isFading());
        QVERIFY(manage);
        stepAnimations(sheet.get(), 2000);
        QVERIFY(!sheet->isFading());
        // The old page goes through the event loop after the animation has ended, so it may
        // outlive the fade for a moment.
        QTRY_VERIFY(!manage);
        QVERIFY(sheet->isVisible());
        QCOMPARE(m_closed, 0);
        QCOMPARE(sheet->width(), 480);
    }

    // A sign-in inside the sheet closes it once, and the manage page comes in behind.
    void signInClosesOnce()
    {
        f.reply("POST", u"/v1/auth/email/start"_s, 200, QJsonObject{{u"ok"_s, true}});
        f.reply("POST", u"/v1/auth/email/verify"_s, 200, sessionJson(u"tok-E"_s, userJson(u"UE"_s)));
        auto sheet = open(AccountSheetPage::account);
        auto *signIn = qobject_cast<AccountSignInView *>(sheet->content());
        signIn->chooseEmail();
        QTest::keyClicks(signIn->emailField(), u"ana@example.com"_s);
        // Calls the method the send button stands for; consent was recorded in init(), so the
        // request goes out.
        signIn->sendCode();
        QTRY_VERIFY_WITH_TIMEOUT(!signIn->busy(), kHangLimitMs);
        QTest::keyClicks(signIn->codeField()->input(), u"123456"_s);
        QTRY_VERIFY_WITH_TIMEOUT(f.store->isSignedIn(), kHangLimitMs);
        // The close has run by the time the store reports the sign-in, and the content has already
        // changed from the sign-in page.
        QCOMPARE(m_closed, 1);
        QVERIFY(!qobject_cast<AccountSignInView *>(sheet->content()));
        // Lets the change of pages and any late event finish, then counts again: a second close
        // set off by the new content would show up here.
        stepAnimations(sheet.get(), 2000);
        QTest::qWait(10);
        QCOMPARE(m_closed, 1);
    }

    // Escape on the first step and the window's close button both run the opener's close; Escape on a later step
    // does not.
    void closing()
    {
        auto sheet = open(AccountSheetPage::account);
        auto *signIn = qobject_cast<AccountSignInView *>(sheet->content());
        signIn->chooseEmail();
        // QDialog turns Escape into reject(), so calling it stands for the key. On the e-mail step
        // it must not reach the opener.
        sheet->reject();
        QCOMPARE(m_closed, 0);
        signIn->goBack();
        sheet->reject();
        QCOMPARE(m_closed, 1);
        // An event sent by hand is not marked as spontaneous, unlike one from the window system,
        // so the count must stay at one.
        QCloseEvent close;
        QCoreApplication::sendEvent(sheet.get(), &close);
        QCOMPARE(m_closed, 1); // not spontaneous: the program's own close
    }
};

PELKO_TEST(AccountSheetTest)

class SignInRequiredViewTest : public QObject
{
    Q_OBJECT
    BrowserSignInFixture f;

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void longMessageWrapsCentred()
    {
        // Eight copies of the sentence are far more than one line can hold, which forces the label
        // to wrap.
        const QString message = QString(u"Sign in to upload files or paste text. "_s).repeated(8);
        SignInRequiredView view(message, f.store.get());
        view.resize(700, 600);
        view.show();
        // Lets the layout settle before any geometry is read.
        QCoreApplication::processEvents();
        QLabel *label = view.messageLabel();
        QVERIFY(label->width() <= SignInRequiredView::kMessageWidth);
        // The label is at least as high as its text needs at this width, so no line is cut off.
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        // Taller than three lines of text, which proves that the message wrapped.
        QVERIFY(label->height() > 3 * label->fontMetrics().height());
        QVERIFY(label->alignment() & Qt::AlignHCenter);
        QCOMPARE(label->geometry().center().x(), view.rect().center().x());
        QVERIFY(view.signInButton()->width() >= SignInRequiredView::kButtonMinWidth);
    }

    // Closing the sheet without signing in leaves the placeholder; its button opens a new sheet.
    void sheetComesAndGoes()
    {
        SignInRequiredView view(u"Sign in to record."_s, f.store.get());
        view.show();
        QVERIFY(!view.showSignIn());
        QTest::mouseClick(view.signInButton(), Qt::LeftButton);
        QVERIFY(view.showSignIn());
        // Guarded, since the placeholder deletes the sheet on its own after it closes.
        QPointer<AccountSheet> sheet = view.sheet();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->start(), AccountSheetPage::account);
        // The sheet opens signed out and on the first step, where the close button is the one
        // showing.
        QTest::mouseClick(qobject_cast<AccountSignInView *>(sheet->content())->closeButton(), Qt::LeftButton);
        // The flag falls at once, while the sheet object itself goes later in the event loop.
        QVERIFY(!view.showSignIn());
        QTRY_VERIFY(!sheet);
        QVERIFY(view.isVisible());

        QTest::mouseClick(view.signInButton(), Qt::LeftButton);
        QVERIFY(view.showSignIn() && view.sheet() && view.sheet()->isVisible());
        // Ends the second sheet through the dialog's own path instead of its button; the flag must
        // follow that way too, or the placeholder would believe a sheet is still open.
        view.sheet()->done(QDialog::Rejected);
        QVERIFY(!view.showSignIn());
    }
};

PELKO_TEST(SignInRequiredViewTest)

#include "tst_account_sign_in.moc"
