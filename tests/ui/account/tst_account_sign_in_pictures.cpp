// Pictures of the sign-in page in its three layouts on each step, the waiting row of a browser sign-in, the account
// sheet, and the sign-in placeholder: light and dark, English and Chinese.
#include "account/browser_sign_in_fixture.h"
#include "account/recording_consent_gate.h"
#include "core/bilingual_text.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/account/account_sheet.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/account/code_send_register.h"
#include "ui/account/sign_in_required_view.h"
#include "ui/account/widgets/apple_sign_in_button.h"
#include "ui/account/widgets/code_field.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"

#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_account_sign_in_pictures_detail {

// The page on the window background, the way its hosts show it.
void paintBackground(QWidget *widget)
{
    // The colour is read once, at the call, so the row's look has to be in force before a widget
    // is passed in.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, themeWindowBackground().color());
    widget->setPalette(palette);
}

} // namespace tst_account_sign_in_pictures_detail

// Qt Test runs each test once for every row its _data slot adds, with init() before and cleanup()
// after each row. The one fixture is therefore set up afresh for every picture set.
class AccountSignInPicturesTest : public QObject
{
    Q_OBJECT
    BrowserSignInFixture f;

    // Crosses two looks with two languages, giving the rows light-en, light-zh, dark-en and
    // dark-zh. The tests don't fetch the columns themselves; they create a RowLook before any
    // widget.
    static void looks()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("chinese");
        for (const QString &look : {u"light"_s, u"dark"_s})
            for (bool chinese : {false, true})
                QTest::newRow(qPrintable(look + (chinese ? u"-zh"_s : u"-en"_s))) << look << chinese;
    }

private Q_SLOTS:
    void init()
    {
        // The send register is shared by the whole process, so the send recorded by layouts()
        // would otherwise carry over into the next row. The config reply has to be in place before
        // a view is built, because the tests wait for the Google button to show.
        f.setUp();
        CodeSendRegister::shared().resetForTesting();
        f.reply("GET", u"/v1/auth/config"_s, 200, QJsonObject{{u"google"_s, true}});
    }
    void cleanup() { f.tearDown(); }

    void layouts_data() { looks(); }
    void layouts()
    {
        kit_test::RowLook look;
        RecordingConsentGate::recordTermsAcceptance();
        // The send is recorded first and the fixture's clock moved afterwards, so 18 seconds have
        // passed on that clock before the first page is built. The address typed later differs
        // from this one only in its capital A.
        CodeSendRegister::shared().record(u"ana@example.com"_s);
        f.clock->advance(std::chrono::seconds(18));
        const QList<std::pair<QString, AccountSignInView::Layout>> layouts{
            {u"sheet"_s, AccountSignInView::Layout::sheet},
            {u"card"_s, AccountSignInView::Layout::card},
            {u"page"_s, AccountSignInView::Layout::page}};
        for (const auto &[name, layout] : layouts) {
            // Each layout gets its own flow, so it starts at the first step again. The flow is
            // declared before the view, which holds a pointer to it, and so outlives it.
            SignInFlow flow;
            AccountSignInView view(*f.store, layout, &flow, [] {});
            tst_account_sign_in_pictures_detail::paintBackground(&view);
            // Widgets that the last step gave up with deleteLater() are removed first, so that
            // they don't count in the height. The page layout gets a fixed square; the other two
            // get the height their content needs at the natural width.
            const auto fit = [&view, layout] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents();
                if (layout == AccountSignInView::Layout::page)
                    view.resize(720, 720);
                else
                    view.resize(AccountSignInView::kNaturalWidth,
                                view.heightForWidth(AccountSignInView::kNaturalWidth));
                // Lets the new size reach the child widgets before the picture is taken.
                QCoreApplication::processEvents();
            };
            view.show();
            // A child of a hidden window never counts as visible, so show() has to come before
            // this wait.
            QTRY_VERIFY_WITH_TIMEOUT(view.googleButton()->isVisible(), kHangLimitMs);
            fit();
            QVERIFY(!saveWidgetPng(&view, u"account-sign-in-"_s + name + u"-choose-"_s + look.suffix()).isEmpty());
            // The step is set straight on the flow instead of by clicking through the page.
            flow.setStep(SignInFlow::Step::email);
            view.setEmail(u"Ana@example.com"_s);
            fit();
            saveWidgetPng(&view, u"account-sign-in-"_s + name + u"-email-"_s + look.suffix());
            flow.setStep(SignInFlow::Step::code);
            fit();
            saveWidgetPng(&view, u"account-sign-in-"_s + name + u"-code-"_s + look.suffix());
        }
    }

    // The sheet while Apple's page is open in the browser, and with a message under the code.
    void waitingAndError_data() { looks(); }
    void waitingAndError()
    {
        kit_test::RowLook look;
        RecordingConsentGate::recordTermsAcceptance();
        {
            // The inner block destroys this sheet before the second one is built.
            AccountSheet sheet(*f.store, AccountSheetPage::account, [] {});
            sheet.show();
            auto *view = qobject_cast<AccountSignInView *>(sheet.content());
            QTRY_VERIFY_WITH_TIMEOUT(view->googleButton()->isVisible(), kHangLimitMs);
            view->appleButton()->click();
            // Checked with no wait, so the click itself must show the row before it returns.
            QVERIFY(view->appleWaitingRow()->isVisible());
            QTest::qWait(1);
            saveWidgetPng(&sheet, u"account-sheet-apple-waiting-"_s + look.suffix());
            // The waiting sign-in is ended, and the view seen to be idle, before the sheet goes
            // out of scope.
            view->cancelBrowserAppleSignIn();
            QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kHangLimitMs);
        }
        // Both replies are registered before the code is asked for: the start succeeds, and the
        // check of the code is refused with invalid_code.
        f.reply("POST", u"/v1/auth/email/start"_s, 200, QJsonObject{{u"ok"_s, true}});
        f.reply("POST", u"/v1/auth/email/verify"_s, 400,
                QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"invalid_code"_s}}}});
        AccountSheet sheet(*f.store, AccountSheetPage::account, [] {});
        sheet.show();
        auto *view = qobject_cast<AccountSignInView *>(sheet.content());
        view->chooseEmail();
        view->setEmail(u"ana@example.com"_s);
        view->sendCode();
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kHangLimitMs);
        // Nothing presses a button after the typing, so the sixth digit has to start the check
        // that brings the error.
        QTest::keyClicks(view->codeField()->input(), u"111111"_s);
        QTRY_VERIFY_WITH_TIMEOUT(view->error().has_value(), kHangLimitMs);
        // Keeps the event loop running a little after the error is set, so the message has time to
        // settle on the page.
        QTest::qWait(300);
        saveWidgetPng(&sheet, u"account-sheet-code-error-"_s + look.suffix());
    }

    void placeholder_data() { looks(); }
    void placeholder()
    {
        // Comes first because the text and the background below are both worked out at the call.
        kit_test::RowLook look;
        SignInRequiredView view(bilingualText(u"登录后才能上传文件或粘贴文字。"_s,
                                              u"Sign in to upload files or paste text."_s),
                                f.store.get());
        tst_account_sign_in_pictures_detail::paintBackground(&view);
        view.resize(640, 360);
        view.show();
        QTest::qWait(1);
        saveWidgetPng(&view, u"sign-in-required-"_s + look.suffix());
    }
};

PELKO_TEST(AccountSignInPicturesTest)

#include "tst_account_sign_in_pictures.moc"
