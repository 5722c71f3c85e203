// Pictures of the deletion's code sheet in each of its states, light and dark, English and Chinese.
#include "account/deletion/deletion_fixture.h"
#include "core/dialog_center.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/account/deletion/deletion_test_host.h"
#include "ui/account/widgets/code_field.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/theme_colors.h"

#include <QLineEdit>
#include <QPalette>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

// Drives a real deletion flow against the fixture's fake server and saves a PNG of the code sheet
// at each stop. The code sheet test goes through three hosts in turn: signed out, signed in with
// an address, and signed in without one. Replies are routed before the step that asks for them,
// and the manual clock sets what the countdown shows. Its checks prove that a picture was taken,
// not that it looks right.
class AccountDeletionPicturesTest : public QObject
{
    Q_OBJECT
    DeletionFixture f;

    // Runs queued deletions and pending events before looking up the dialog, so the picture is of
    // the sheet now open. With no sheet open it returns an empty string, which fails the caller's
    // check.
    QString save(DeletionTestHost &host, const QString &state, const QString &suffix)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // Lets the error line's fade and the loader's turn reach a frame worth looking at.
        QTest::qWait(400);
        SheetDialog *dialog = host.codePrompt->dialog();
        if (!dialog)
            return {};
        return saveWidgetPng(dialog, u"account-deletion-code-"_s + state + u'-' + suffix);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        DialogCenter::shared().setAlertPresenter({});
    }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.tearDown();
    }

    void codeSheet_data() { kit_test::addLookAndLanguageRows(); }
    void codeSheet()
    {
        kit_test::RowLook look;
        {
            // Nobody to send to yet: the code will be e-mailed.
            DeletionTestHost host(*f.store);
            host.show();
            // Starting the code step directly skips the status check, and while signed out no code
            // request goes out.
            host.flow->beginCode(f.store.get(), std::nullopt, [] {});
            QVERIFY(!save(host, u"before"_s, look.suffix()).isEmpty());
        }
        f.signIn();
        f.reply("GET", DeletionFixture::kStatusPath, 200, DeletionFixture::status(u"email"_s, u"a***@x.com"_s));
        {
            // The held reply leaves the code request unanswered, so the flow stays in its sending
            // state until the picture is taken.
            const auto held = HeldReply::make();
            f.server->route("POST", DeletionFixture::kStartPath, FakeResponse::heldBy(held));
            DeletionTestHost host(*f.store);
            host.show();
            host.startDeletion();
            QTRY_VERIFY_WITH_TIMEOUT(host.sheet() && held->waiting() == 1, 10000);
            // The loader fades in on the process clock.
            f.clock->advance(std::chrono::milliseconds(600));
            QVERIFY(!save(host, u"sending"_s, look.suffix()).isEmpty());
            held->release(FakeResponse::json(200, QJsonObject()));
            QTRY_VERIFY_WITH_TIMEOUT(!host.flow->sending(), 10000);
            QVERIFY(!save(host, u"sent-address"_s, look.suffix()).isEmpty());
            // 18 of the 60 seconds pass, so the resend button counts down from 42. Four digits
            // leave the field part filled without submitting.
            f.clock->advance(std::chrono::seconds(18));
            QTest::keyClicks(host.sheet()->codeField()->input(), u"2718"_s);
            QVERIFY(!save(host, u"counting"_s, look.suffix()).isEmpty());

            f.reply("DELETE", DeletionFixture::kDeletePath, 400, DeletionFixture::refusal(u"invalid_code"_s));
            // These are the fifth and sixth digits, so the code is submitted and refused. The
            // sheet closes and comes back with the error, which is why the wait asks the host for
            // it again.
            QTest::keyClicks(host.sheet()->codeField()->input(), u"28"_s);
            QTRY_VERIFY_WITH_TIMEOUT(host.sheet() && host.flow->codeError(), 10000);
            QVERIFY(!save(host, u"error"_s, look.suffix()).isEmpty());
        }
        // The last send is shared between flows. Left in place, it would make the next host join
        // the earlier countdown instead of sending its own request.
        AccountDeletionFlow::lastCodeSentByUser().clear();
        f.reply("GET", DeletionFixture::kStatusPath, 200, DeletionFixture::status(u"email"_s));
        f.reply("POST", DeletionFixture::kStartPath, 200, QJsonObject());
        {
            DeletionTestHost host(*f.store);
            host.show();
            host.startDeletion();
            QTRY_VERIFY_WITH_TIMEOUT(host.sheet() && host.flow->codeSent(), 10000);
            QVERIFY(!save(host, u"sent-no-address"_s, look.suffix()).isEmpty());
        }
    }

    // The sign-in-again notice as the dialog host over the window draws it.
    void signInNotice_data() { kit_test::addLookAndLanguageRows(); }
    // Sets the notice flag on the flow directly, so no server reply is involved.
    void signInNotice()
    {
        kit_test::RowLook look;
        DeletionTestHost window(*f.store);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, themeWindowBackground().color());
        window.setPalette(palette);
        auto *dialogs = new DialogHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.flow->setShowSignInAgain(true);
        // The host's animation is stepped first to bring up the card, then the card's own, so the
        // picture shows both at rest.
        test::stepAnimations(dialogs, 1500);
        QVERIFY(dialogs->card());
        test::stepAnimations(dialogs->card(), 1500);
        saveWidgetPng(&window, u"account-deletion-notice-"_s + look.suffix());
    }
};

PELKO_TEST(AccountDeletionPicturesTest)

#include "tst_account_deletion_pictures.moc"
