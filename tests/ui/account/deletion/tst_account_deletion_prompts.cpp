// The deletion's code sheet and sign-in notice as a settings section uses them: a host with one flow and both
// prompts against the account store on the fake server, the manual clock for the countdown and the pause, and the
// application's dialogs in their test mode (no system alerts).
#include "account/deletion/deletion_fixture.h"
#include "core/app_language.h"
#include "core/dialog_center.h"
#include "support/test_registry.h"
#include "ui/account/account_text.h"
#include "ui/account/deletion/deletion_test_host.h"
#include "ui/account/error_line.h"
#include "ui/account/widgets/code_field.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"

#include <QLineEdit>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

// Plays the user's part on the code sheet and the notice, then checks the flow, the host's
// counters and the requests that reached the fake server. Most tests route the replies, open the
// sheet through the host, type or click, and wait for the outcome. Closing the sheet and the
// countdown are checked at once, while whatever needs a server reply is waited for. Time moves
// only when a test advances the manual clock, so the expected seconds are exact.
class AccountDeletionPromptsTest : public QObject
{
    Q_OBJECT
    DeletionFixture f;
    // Uses the fixture's store, so it is declared after the fixture and reset before the fixture
    // is torn down.
    std::unique_ptr<DeletionTestHost> host;

    // Signed in, with a status that asks for an e-mailed code and a code request that succeeds.
    void emailProof(const QJsonValue &address = u"a***@x.com"_s)
    {
        f.signIn();
        f.reply("GET", DeletionFixture::kStatusPath, 200, DeletionFixture::status(u"email"_s, address));
        f.reply("POST", DeletionFixture::kStartPath, 200, QJsonObject());
    }
    // Starts the deletion and waits for the sheet and its code request.
    AccountDeletionCodeSheet *openSheet()
    {
        host->startDeletion();
        // On a timeout the macro returns without a value, which would not compile in a function
        // that returns a pointer, so it sits in a lambda. A timeout therefore ends only the
        // lambda, and callers still have to check the sheet for null. The wait also counts on the
        // flow being marked as checking or sending by the time the start call returns; otherwise
        // it would pass at once.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!host->flow->checking() && !host->flow->sending(), 10000); }();
        return host->sheet();
    }
    // Sends key presses to the inner line edit, so the digits take the same path as a user's
    // typing. A sixth digit can submit and close the sheet within this call, so ask the host for
    // the sheet again afterwards.
    static void type(AccountDeletionCodeSheet *sheet, const QString &digits)
    {
        QTest::keyClicks(sheet->codeField()->input(), digits);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        DialogCenter::shared().setAlertPresenter({});
        host = std::make_unique<DeletionTestHost>(*f.store);
        host->show();
    }
    void cleanup()
    {
        // The host goes first, then the objects queued for deletion, and the fixture last, since
        // the earlier ones may still use its store.
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Some tests switch to Chinese while others compare English texts, so the language must
        // not carry over.
        AppLanguage::resetForTesting();
        f.tearDown();
    }

    // The wait between code requests belongs to the last request, whichever flow made it. A second
    // flow that opens its code step within that wait shows the time left and sends nothing.
    void codeStepCountsDownFromAnotherFlowsRequest()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        emailProof();
        AccountDeletionFlow other;
        other.beginCode(f.store.get(), std::nullopt, {});
        QTRY_VERIFY_WITH_TIMEOUT(other.codeSent(), 10000);
        // 12 of the 60 seconds are used up before the host's sheet opens, so it must start at 48.
        f.clock->advance(std::chrono::seconds(12));

        AccountDeletionCodeSheet *sheet = openSheet();
        QVERIFY(sheet);
        // Still the other flow's request; opening the sheet added none.
        QCOMPARE(f.codeRequests(), 1);
        QVERIFY(sheet->messageText()->text().endsWith(u"6 位验证码已发到 a***@x.com"_s));
        QCOMPARE(sheet->resendButton()->text(), u"48 秒后可重新发送"_s);
        QVERIFY(!sheet->resendButton()->isEnabled());
        QCOMPARE(sheet->width(), AccountDeletionCodeSheet::kWidth);
        QVERIFY(sheet->codeField()->isFocused());
        QStringList titles;
        // Records a title only when it changes. Starting from 48, steps 1 to 47 give 47 down to 1,
        // step 48 gives the resend title, and the last two steps repeat it. That makes 48 titles,
        // with the one for a single second at index 46.
        for (int second = 0; second < 50; ++second) {
            f.clock->advance(std::chrono::seconds(1));
            if (titles.isEmpty() || titles.last() != sheet->resendButton()->text())
                titles << sheet->resendButton()->text();
        }
        QCOMPARE(titles.size(), 48);
        QCOMPARE(titles.first(), u"47 秒后可重新发送"_s);
        QCOMPARE(titles.at(46), u"1 秒后可重新发送"_s);
        QCOMPARE(titles.last(), u"重新发送验证码"_s);
        QVERIFY(sheet->resendButton()->isEnabled());
        // A new code moves the last request, and the count starts again from the full wait.
        QTest::mouseClick(sheet->resendButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!host->flow->sending(), 10000);
        QCOMPARE(f.codeRequests(), 2);
        QCOMPARE(sheet->resendButton()->text(), u"60 秒后可重新发送"_s);
        // 58.5 seconds remain and 59 is shown: the count rounds up, so a started second still
        // counts as a whole one.
        f.clock->advance(std::chrono::milliseconds(1500));
        QCOMPARE(sheet->resendButton()->text(), u"59 秒后可重新发送"_s);
    }

    // Five digits neither enable Continue nor run the deletion; the sixth does the work of the
    // button by itself.
    void sixthDigitSubmitsAndTheDeletionRunsOnce()
    {
        emailProof();
        f.reply("DELETE", DeletionFixture::kDeletePath, 200, QJsonObject());
        AccountDeletionCodeSheet *sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(f.codeRequests(), 1);
        type(sheet, u"12345"_s);
        QCOMPARE(sheet->code(), u"12345"_s);
        QVERIFY(!sheet->continueButton()->isEnabled());
        QCOMPARE(host->deletionRuns, 0);
        type(sheet, u"6"_s);
        // Checked without waiting: the sheet closes as the last digit is typed, before the server
        // has answered the deletion.
        QVERIFY(!host->flow->showCode());
        QVERIFY(!host->codePrompt->dialog());
        QTRY_VERIFY_WITH_TIMEOUT(host->deleted, 10000);
        QCOMPARE(host->deletionRuns, 1);
        QCOMPARE(f.deletions(), 1);
        // The code travels as a JSON string, exactly as typed.
        QCOMPARE(f.server->requests("DELETE", DeletionFixture::kDeletePath).first().json(),
                 QJsonValue(QJsonObject{{u"code"_s, u"123456"_s}}));
        // Confirming the code uses up the stored continuation, so it cannot run a second time.
        QVERIFY(!host->flow->hasAfterCode());
    }

    // While the code request is under way, a full set of digits does not submit. The sheet stays
    // open, the flow receives no code, and the user has to press Continue once the request is
    // done.
    void sixthDigitWhileSendingWaitsForContinue()
    {
        f.signIn();
        f.reply("GET", DeletionFixture::kStatusPath, 200, DeletionFixture::status(u"email"_s));
        // Holding the reply keeps the flow sending for as long as the test needs to type and look.
        const auto held = HeldReply::make();
        f.server->route("POST", DeletionFixture::kStartPath, FakeResponse::heldBy(held));
        f.reply("DELETE", DeletionFixture::kDeletePath, 200, QJsonObject());
        host->startDeletion();
        QTRY_VERIFY_WITH_TIMEOUT(host->sheet() && held->waiting() == 1, 10000);
        AccountDeletionCodeSheet *sheet = host->sheet();
        QVERIFY(host->flow->sending());
        QVERIFY(sheet->continueButton()->property("busy").toBool());
        QVERIFY(!sheet->resendButton()->isEnabled());
        type(sheet, u"123456"_s);
        QVERIFY(host->flow->showCode());
        QCOMPARE(host->flow->code(), std::nullopt);
        QVERIFY(!sheet->continueButton()->isEnabled());

        held->release(FakeResponse::json(200, QJsonObject()));
        QTRY_VERIFY_WITH_TIMEOUT(!host->flow->sending(), 10000);
        // The digits typed earlier are still there, so Continue becomes available, but the end of
        // the request does not submit them.
        QVERIFY(sheet->continueButton()->isEnabled());
        QVERIFY(!sheet->continueButton()->property("busy").toBool());
        QTest::mouseClick(sheet->continueButton(), Qt::LeftButton);
        QVERIFY(!host->flow->showCode());
        QTRY_VERIFY_WITH_TIMEOUT(host->deleted, 10000);
        QCOMPARE(host->deletionRuns, 1);
    }

    // Without a sign-in there is no earlier request to wait for, so resend is enabled from the
    // start. Pressing it empties the digits in both the sheet and its field, even though no
    // request is sent.
    void resendClearsTheDigitsWhenSignedOut()
    {
        host->flow->beginCode(f.store.get(), std::nullopt, [] {});
        AccountDeletionCodeSheet *sheet = host->sheet();
        QVERIFY(sheet);
        QVERIFY(sheet->resendButton()->isEnabled());
        type(sheet, u"123"_s);
        QTest::mouseClick(sheet->resendButton(), Qt::LeftButton);
        QCOMPARE(sheet->code(), QString());
        QCOMPARE(sheet->codeField()->code(), QString());
        QVERIFY(!host->flow->sending());
        QCOMPARE(f.codeRequests(), 0);
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QVERIFY(!host->flow->showCode());
        QVERIFY(!host->codePrompt->dialog());
    }

    // Escape cancels the step without running the deletion. The next sheet has no digits left over
    // but keeps the countdown, because that belongs to the last request and not to the sheet.
    void escapeClosesAndAReopenedSheetStartsAfresh()
    {
        emailProof();
        AccountDeletionCodeSheet *sheet = openSheet();
        QVERIFY(sheet);
        type(sheet, u"123"_s);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(!host->flow->showCode());
        QVERIFY(!host->codePrompt->dialog());
        // Gives a deletion that had been queued by mistake the chance to run before the count is
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(host->deletionRuns, 0);
        QVERIFY(host->flow->hasAfterCode()); // kept until a new step replaces it

        f.clock->advance(std::chrono::seconds(10));
        int ran = 0;
        // Replaces the continuation left by the cancelled step, so the sixth digit must raise this
        // counter and not the host's. 10 of the 60 seconds have passed, which leaves 50 and sends
        // no new code.
        host->flow->beginCode(f.store.get(), std::nullopt, [&ran] { ++ran; });
        AccountDeletionCodeSheet *reopened = host->sheet();
        QVERIFY(reopened);
        QCOMPARE(reopened->code(), QString());
        QCOMPARE(reopened->codeField()->code(), QString());
        QCOMPARE(reopened->resendIn(), 50);
        QCOMPARE(f.codeRequests(), 1);
        type(reopened, u"123456"_s);
        QTRY_COMPARE_WITH_TIMEOUT(ran, 1, 10000);
        QCOMPARE(host->deletionRuns, 0); // only the continuation stored last
    }

    // A wrong code costs the user one more try, not a new e-mail: the flow takes the refusal,
    // opens the step again with the error, and runs the host's deletion once more with the next
    // code.
    void refusedCodeReopensTheStep()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        emailProof();
        f.reply("DELETE", DeletionFixture::kDeletePath, 400, DeletionFixture::refusal(u"invalid_code"_s));
        AccountDeletionCodeSheet *sheet = openSheet();
        QVERIFY(sheet);
        type(sheet, u"111111"_s);
        // The first sheet closed on its sixth digit, so a sheet found here is the one the refusal
        // brought back.
        QTRY_VERIFY_WITH_TIMEOUT(host->sheet(), 10000);
        AccountDeletionCodeSheet *reopened = host->sheet();
        QCOMPARE(host->deletionRuns, 1);
        QCOMPARE(reopened->errorLine()->text(), std::optional(u"验证码不对，请再输一次。"_s));
        QVERIFY(reopened->errorLine()->isVisibleTo(reopened));
        QCOMPARE(f.codeRequests(), 1);
        QVERIFY(reopened->messageText()->text().contains(u"a***@x.com"_s));

        // Replaces the refusal before the second code is typed, because its sixth digit sends the
        // deletion straight away.
        f.reply("DELETE", DeletionFixture::kDeletePath, 200, QJsonObject());
        type(reopened, u"222222"_s);
        QTRY_VERIFY_WITH_TIMEOUT(host->deleted, 10000);
        QCOMPARE(host->deletionRuns, 2);
        QCOMPARE(f.deletions(), 2);
        QCOMPARE(f.server->requests("DELETE", DeletionFixture::kDeletePath).last().json(),
                 QJsonValue(QJsonObject{{u"code"_s, u"222222"_s}}));
        QVERIFY(!host->flow->hasAfterCode());
        // The host keeps an error text only for what the flow turns down, and the flow handled
        // this refusal itself.
        QVERIFY(!host->shownError);
    }

    // The refusal is the same in both rows except for how the user may verify. Only the row that
    // names signing in leads to the notice.
    void reauthRefusals_data()
    {
        QTest::addColumn<QJsonValue>("verify");
        QTest::addColumn<bool>("notice");
        QTest::newRow("sign-in") << QJsonValue(u"sign_in"_s) << true;
        QTest::newRow("none") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void reauthRefusals()
    {
        QFETCH(QJsonValue, verify);
        QFETCH(bool, notice);
        f.signIn();
        // A status of JSON null asks for no code, so the deletion runs straight away and it is the
        // server's refusal that calls for proof.
        f.server->route("GET", DeletionFixture::kStatusPath, FakeResponse::text(200, "null", "application/json"));
        f.reply("DELETE", DeletionFixture::kDeletePath, 403, DeletionFixture::refusal(u"reauth_required"_s, verify));
        host->startDeletion();
        // The run is counted before the server replies, so the count alone would end the wait too
        // early; one of the two outcomes must have arrived as well.
        QTRY_VERIFY_WITH_TIMEOUT(host->deletionRuns == 1 && (host->flow->showSignInAgain() || host->shownError),
                                 10000);
        QCOMPARE(host->flow->showSignInAgain(), notice);
        const auto &dialog = DialogCenter::shared().current();
        QCOMPARE(dialog.has_value(), notice);
        // Here the flow declines the error, so it ends up as the host's own text and no dialog
        // opens.
        if (!notice) {
            QCOMPARE(host->shownError, std::optional(AccountError(AccountError::reauthRequired).description()));
            return;
        }
        QCOMPARE(dialog->title, u"Sign In Again First"_s);
        QCOMPARE(dialog->message, u"To confirm it’s you, sign out, sign in to this account again, then delete it "
                                  u"within 10 minutes."_s);
        QCOMPARE(dialog->actions.size(), 1);
        QCOMPARE(dialog->actions.first().title, u"OK"_s);
        QCOMPARE(dialog->actions.first().kind, DialogAction::Kind::cancel);
        QCOMPARE(dialog->width, AccountDeletionPrompt::kWidth);
        // Answering the notice clears the flow's flag and the dialog together, and does not try
        // the deletion again.
        DialogCenter::shared().choose(dialog->id, dialog->actions.first().id);
        QVERIFY(!host->flow->showSignInAgain());
        QVERIFY(!DialogCenter::shared().current());
        QCOMPARE(host->deletionRuns, 1);
    }

    // When the account has no address to send to, the code step cannot go on. The sheet closes
    // first and the notice follows after a pause, so the two are not shown together.
    void noEmailClosesTheSheetThenShowsTheNotice()
    {
        f.signIn();
        f.reply("GET", DeletionFixture::kStatusPath, 200, DeletionFixture::status(u"email"_s));
        f.reply("POST", DeletionFixture::kStartPath, 400, DeletionFixture::refusal(u"no_email"_s));
        host->startDeletion();
        QTRY_VERIFY_WITH_TIMEOUT(f.codeRequests() == 1 && !host->flow->showCode(), 10000);
        QVERIFY(!host->codePrompt->dialog());
        // The pause runs on the manual clock, so the notice cannot appear until the next line
        // moves it.
        QVERIFY(!DialogCenter::shared().current());
        f.clock->advance(AccountDeletionFlow::kNoEmailPause);
        QVERIFY(DialogCenter::shared().current());
        QCOMPARE(DialogCenter::shared().current()->title, u"Sign In Again First"_s);
        QCoreApplication::processEvents();
        QCOMPARE(host->deletionRuns, 0);
        QCOMPARE(host->flow->codeError(), std::nullopt);
    }

    // A refused code request starts the full 60 seconds too, so the user cannot go on asking at
    // once.
    void rateLimitedShowsItsTextAndKeepsResendRefused()
    {
        f.signIn();
        f.reply("GET", DeletionFixture::kStatusPath, 200, DeletionFixture::status(u"email"_s));
        f.reply("POST", DeletionFixture::kStartPath, 429, DeletionFixture::refusal(u"rate_limited"_s));
        AccountDeletionCodeSheet *sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->errorLine()->text(), std::optional(AccountError(AccountError::rateLimited).description()));
        QCOMPARE(sheet->resendButton()->text(), u"Resend in 60s"_s);
        QVERIFY(!sheet->resendButton()->isEnabled());
        // The button is disabled, so this click must not reach the server and the count stays at
        // one.
        QTest::mouseClick(sheet->resendButton(), Qt::LeftButton);
        QCOMPARE(f.codeRequests(), 1);
        f.clock->advance(std::chrono::seconds(60));
        QCOMPARE(sheet->resendButton()->text(), u"Resend code"_s);
        QVERIFY(sheet->resendButton()->isEnabled());
        // The window grows with the error line and keeps its width.
        QCoreApplication::processEvents();
        QCOMPARE(host->codePrompt->dialog()->width(), AccountDeletionCodeSheet::kWidth);
        QCOMPARE(host->codePrompt->dialog()->height(), sheet->sizeHint().height());
    }

    // Checks the text through the static function, with no sheet or server. The address appears
    // only once a code was sent: the third case passes one and still gets the line without it.
    void sentLine()
    {
        const QList<std::tuple<bool, std::optional<QString>, QString>> cases{
            {true, u"a***@x.com"_s, u"We sent a 6-digit code to a***@x.com"_s},
            {true, std::nullopt, u"We sent a 6-digit code to your account’s email."_s},
            {false, u"a***@x.com"_s, u"We’ll email you a 6-digit code."_s},
        };
        // The first line is the same in all three cases; only the second depends on the arguments.
        for (const auto &[sent, address, line] : cases)
            QCOMPARE(AccountDeletionCodeSheet::message(sent, address),
                     u"Confirm it’s you before deleting your account.\n"_s + line);
    }
};

PELKO_TEST(AccountDeletionPromptsTest)

#include "tst_account_deletion_prompts.moc"
