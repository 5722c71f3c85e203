// The sign-in methods section against the account store on the fake server: which rows and controls a user's
// methods give, unlinking with its confirmation, linking Google in the played browser (cancelled and finished),
// and pictures of the section in its combinations.
#include "account/browser_sign_in_fixture.h"
#include "account/google_web_auth.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/account/error_line.h"
#include "ui/account/sign_in_methods_section.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QJsonArray>
#include <QTest>
#include <QVBoxLayout>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_sign_in_methods_section_detail {

// Builds the record of linked methods as the server sends it. The flags go in the order e-mail,
// Apple, Google, so methods(false, true, false) is an account with Apple only.
QJsonObject methods(bool email, bool apple, bool google)
{
    return QJsonObject{{u"email"_s, email}, {u"apple"_s, apple}, {u"google"_s, google}};
}

// Wraps the code the way the server reports errors: {"error": {"code": "provider_in_use"}}.
QJsonObject errorBody(const QString &code)
{
    return QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, code}}}};
}

// What a row shows: "" when hidden, else its status and the visible trailing control ("Unlink", "Link", "loader"
// or "none").
QString rowState(SignInMethodRow *row)
{
    // isVisibleTo() asks whether the row would show if its parent did, so the answer does not
    // depend on the window being on screen.
    if (!row->isVisibleTo(row->parentWidget()))
        return QString();
    // The first visible control wins, in the order Unlink, Link, loader. A result of "loader"
    // therefore also proves that neither of the two buttons is showing.
    QString control = u"none"_s;
    if (row->unlinkButton()->isVisibleTo(row))
        control = u"Unlink"_s;
    else if (row->linkButton()->isVisibleTo(row))
        control = u"Link"_s;
    else if (row->loader()->isVisibleTo(row))
        control = u"loader"_s;
    return row->statusText() + u'/' + control;
}

// Answers the open dialog as a user would, by the kind of action rather than its label, so it
// works in either language. A failed check returns from this helper only and the calling test goes
// on.
void choose(DialogAction::Kind kind)
{
    const auto &dialog = DialogCenter::shared().current();
    QVERIFY(dialog);
    for (const DialogAction &action : dialog->actions) {
        if (action.kind == kind) {
            DialogCenter::shared().choose(dialog->id, action.id);
            return;
        }
    }
    QFAIL("no such action");
}

} // namespace tst_sign_in_methods_section_detail

// One fixture serves all tests and is set up and torn down around every data row. open() is the
// usual way in: it signs a user in and hands back a shown section.
class SignInMethodsSectionTest : public QObject
{
    Q_OBJECT
    BrowserSignInFixture f;

    // Signed in with these user fields; the section is shown once the server's Google offer has arrived.
    std::unique_ptr<SignInMethodsSection> open(const QJsonObject &user, bool googleOffered)
    {
        // The answer is put in place before signing in, so it is ready whenever the app asks for
        // the sign-in options.
        f.reply("GET", u"/v1/auth/config"_s, 200, QJsonObject{{u"google"_s, googleOffered}});
        f.signIn(u"tok-1"_s, u"U1"_s, user);
        // The user is dereferenced here, so signing in has to come first. The section keeps
        // working with the fixture's store and must be destroyed before the fixture is torn down;
        // the returned unique_ptr sees to that at the end of the test.
        auto section = std::make_unique<SignInMethodsSection>(f.store.get(), *f.store->user());
        section->show();
        // With an offer, the store's flag shows that the answer has arrived. Without one the flag
        // stays false throughout, so the request itself is waited for. qVerify() is called
        // directly because QVERIFY contains a plain return, which does not compile in a function
        // that returns a value.
        if (googleOffered)
            QTest::qVerify(QTest::qWaitFor([this] { return f.store->googleAvailable(); }, kHangLimitMs),
                           "Google offered", "", __FILE__, __LINE__);
        else
            QTest::qVerify(QTest::qWaitFor([this] { return f.count("GET", u"/v1/auth/config"_s) == 1; }, kHangLimitMs),
                           "the sign-in options asked for", "", __FILE__, __LINE__);
        // Seeing the request does not mean that its answer has been handled, so the event loop
        // gets a moment to deliver it.
        QTest::qWait(20);
        return section;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // With no alert presenter, an opened dialog stays in DialogCenter, where choose() finds
        // and answers it.
        DialogCenter::shared().setAlertPresenter({});
    }
    void cleanup()
    {
        const auto &toast = SnackbarCenter::shared().current();
        // Only the toast now showing is dismissed, by its id; the center is shared, so a leftover
        // would upset the next test's checks for no toast.
        SnackbarCenter::shared().dismiss(toast ? std::optional(toast->id) : std::nullopt);
        // pictures() ends with a Google sign-in still waiting. It is cancelled before the fixture
        // it runs on is torn down.
        GoogleWebAuth::cancel();
        f.tearDown();
    }

    // The last two columns hold what rowState() returns, with QString() for a hidden row.
    void rowsFollowTheMethods_data()
    {
        using tst_sign_in_methods_section_detail::methods;
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("apple");
        QTest::addColumn<QString>("google");
        // Apple is the only way in, so its row offers no Unlink. Google is offered but not linked,
        // so it gets Link.
        QTest::newRow("Apple only, Google offered")
            << QJsonObject{{u"sign_in_methods"_s, methods(false, true, false)}} << true << u"Linked/none"_s
            << u"Not linked/Link"_s;
        // A method that is neither linked nor offered has nothing to show, so the Google row
        // disappears.
        QTest::newRow("Apple only, Google not offered")
            << QJsonObject{{u"sign_in_methods"_s, methods(false, true, false)}} << false << u"Linked/none"_s
            << QString();
        // A linked Google stays listed even when the server no longer offers it, and can be
        // unlinked because e-mail remains as another way in.
        QTest::newRow("e-mail and Google")
            << QJsonObject{{u"email"_s, u"a@b.co"_s}, {u"sign_in_methods"_s, methods(true, false, true)}} << false
            << QString() << u"Linked/Unlink"_s;
        QTest::newRow("Google only")
            << QJsonObject{{u"sign_in_methods"_s, methods(false, false, true)}} << true << QString()
            << u"Linked/none"_s;
        // Without a sign_in_methods record the rows are worked out from the providers list and the
        // e-mail address, with the same result as the full record above.
        QTest::newRow("providers and e-mail, no record")
            << QJsonObject{{u"email"_s, u"a@b.co"_s}, {u"providers"_s, QJsonArray{u"google"_s}}} << false
            << QString() << u"Linked/Unlink"_s;
        QTest::newRow("Apple among the providers, no record")
            << QJsonObject{{u"providers"_s, QJsonArray{u"apple"_s}}} << false << u"Linked/none"_s << QString();
        QTest::newRow("nothing linked") << QJsonObject{{u"email"_s, u"a@b.co"_s}} << false << QString() << QString();
    }
    void rowsFollowTheMethods()
    {
        QFETCH(QJsonObject, user);
        QFETCH(bool, offered);
        QFETCH(QString, apple);
        QFETCH(QString, google);
        auto section = open(user, offered);
        QCOMPARE(f.store->googleAvailable(), offered);
        QCOMPARE(tst_sign_in_methods_section_detail::rowState(section->appleRow()), apple);
        QCOMPARE(tst_sign_in_methods_section_detail::rowState(section->googleRow()), google);
    }

    void unlinking()
    {
        using namespace tst_sign_in_methods_section_detail;
        // All three methods are linked, so both rows start with an Unlink button.
        auto section = open({{u"email"_s, u"a@b.co"_s}, {u"sign_in_methods"_s, methods(true, true, true)}}, true);
        // Cancel leaves everything.
        QTest::mouseClick(section->googleRow()->unlinkButton(), Qt::LeftButton);
        // The provider is remembered while the question is open, and nothing is sent until it is
        // confirmed.
        QCOMPARE(*section->pendingUnlink(), u"google"_s);
        QCOMPARE(DialogCenter::shared().current()->title, u"Unlink Google?"_s);
        QCOMPARE(DialogCenter::shared().current()->message,
                 u"You won’t be able to sign in to this account with Google until you link it again. Your account’s "
                 u"recordings and notes aren’t affected."_s);
        choose(DialogAction::Kind::cancel);
        QVERIFY(!section->pendingUnlink());
        QVERIFY(!DialogCenter::shared().current());
        QCOMPARE(f.count("DELETE", u"/v1/me/link/google"_s), 0);

        // A refusal shows under the rows; the next operation clears it.
        f.reply("DELETE", u"/v1/me/link/apple"_s, 409, errorBody(u"last_sign_in_method"_s));
        QTest::mouseClick(section->appleRow()->unlinkButton(), Qt::LeftButton);
        choose(DialogAction::Kind::destructive);
        // The section is busy as soon as the choice is made, before any answer from the server,
        // and this locks the other row so that two changes cannot overlap.
        QCOMPARE(*section->busy(), u"apple"_s);
        QVERIFY(!section->googleRow()->unlinkButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!section->busy(), kHangLimitMs);
        QCOMPARE(*section->errorLine()->text(), u"Keep at least one way to sign in."_s);
        // A refusal is told in the error line only, not in a toast as well.
        QVERIFY(!SnackbarCenter::shared().current());

        // The answer to the DELETE carries the updated user, here without Google, and the rows are
        // expected to follow it.
        f.reply("DELETE", u"/v1/me/link/google"_s, 200,
                userJson(u"U1"_s, {{u"email"_s, u"a@b.co"_s}, {u"sign_in_methods"_s, methods(true, true, false)}}));
        QTest::mouseClick(section->googleRow()->unlinkButton(), Qt::LeftButton);
        choose(DialogAction::Kind::destructive);
        // Checked before waiting for the answer: the old error goes when the new operation starts,
        // not when it succeeds.
        QVERIFY(!section->errorLine()->text());
        QTRY_VERIFY_WITH_TIMEOUT(!section->busy(), kHangLimitMs);
        // Google was asked about twice, but the first time was cancelled, so exactly one request
        // went out.
        QCOMPARE(f.count("DELETE", u"/v1/me/link/google"_s), 1);
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Google unlinked"_s);
        // The store's refreshed user reaches the rows.
        QCOMPARE(rowState(section->googleRow()), u"Not linked/Link"_s);
        // This moves the fixture's clock and not real time, so the toast runs out without a wait.
        f.clock->advance(3s);
        QVERIFY(!SnackbarCenter::shared().current());
    }

    void linkingGoogle()
    {
        using namespace tst_sign_in_methods_section_detail;
        auto section = open({{u"email"_s, u"a@b.co"_s}, {u"sign_in_methods"_s, methods(true, true, false)}}, true);
        // The replies follow the steps of linking: a ticket before the browser opens, the
        // redeeming of the code it brings back, and then the refreshed user with Google among the
        // methods.
        f.reply("POST", u"/v1/me/link/ticket"_s, 200, QJsonObject{{u"ticket"_s, u"T-1"_s}});
        f.reply("POST", u"/v1/auth/google/redeem"_s, 200, QJsonObject{{u"ok"_s, true}});
        f.reply("GET", u"/v1/me"_s, 200,
                userJson(u"U1"_s, {{u"email"_s, u"a@b.co"_s}, {u"sign_in_methods"_s, methods(true, true, true)}}));

        // Cancelling comes first because it leaves the Link button in place for the second round,
        // which also proves that a cancelled attempt can be repeated. After a finished one the
        // button is gone.
        for (const bool finish : {false, true}) {
            QTest::mouseClick(section->googleRow()->linkButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(GoogleWebAuth::isWaiting(), kHangLimitMs);
            // The loader takes the place of Link while the browser is open, and the other row is
            // locked as it is during unlinking.
            QCOMPARE(rowState(section->googleRow()), u"Not linked/loader"_s);
            QVERIFY(section->googleRow()->cancelButton()->isVisible());
            QVERIFY(!section->appleRow()->unlinkButton()->isEnabled());
            if (!finish) {
                QTest::mouseClick(section->googleRow()->cancelButton(), Qt::LeftButton);
                QTRY_VERIFY_WITH_TIMEOUT(!section->busy(), kHangLimitMs);
                // Cancelling is the user's own choice, so neither an error nor a toast follows and
                // every control comes back.
                QVERIFY(!section->errorLine()->text());
                QVERIFY(!SnackbarCenter::shared().current());
                QVERIFY(section->appleRow()->unlinkButton()->isEnabled());
                QVERIFY(section->googleRow()->linkButton()->isEnabled());
                QVERIFY(!section->googleRow()->cancelButton()->isVisible());
            } else {
                // The fake browser builds the callback for the attempt now waiting, so this works
                // only after isWaiting() has turned true.
                QVERIFY(GoogleWebAuth::deliver(f.browser->googleCallback(u"google_code=L"_s)));
                QTRY_VERIFY_WITH_TIMEOUT(!section->busy(), kHangLimitMs);
                QCOMPARE(SnackbarCenter::shared().current()->message, u"Google linked"_s);
                QCOMPARE(rowState(section->googleRow()), u"Linked/Unlink"_s);
            }
        }
        // Switching the language live must make bilingualText() pick its first argument, the
        // Chinese one.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(bilingualText(u"已绑定 Google"_s, u"Google linked"_s), u"已绑定 Google"_s);
    }

    // Two looks times two languages give four rows, named from light-en to dark-zh.
    void pictures_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("chinese");
        for (const QString &look : {u"light"_s, u"dark"_s}) {
            for (const bool chinese : {false, true})
                QTest::newRow(qPrintable(look + (chinese ? u"-zh"_s : u"-en"_s))) << look << chinese;
        }
    }
    void pictures()
    {
        using namespace tst_sign_in_methods_section_detail;
        kit_test::RowLook look;
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        // The colour is resolved to a fixed value here, so the row's look has to be in force
        // before this line.
        palette.setColor(QPalette::Window, themeWindowBackground().color());
        page.setPalette(palette);
        page.resize(420, 400);
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(20, 16, 20, 16);
        column->setSpacing(18);
        f.reply("GET", u"/v1/auth/config"_s, 200, QJsonObject{{u"google"_s, true}});
        f.signIn(u"tok-1"_s, u"U1"_s, {{u"sign_in_methods"_s, methods(false, true, false)}});
        const AccountUser appleOnly = *f.store->user();
        // This user is built directly and never signed in. The store still holds the Apple-only
        // account, and each section first shows the user it is handed.
        const AccountUser all = makeUser(userJson(u"U1"_s, {{u"email"_s, u"a@b.co"_s},
                                                            {u"sign_in_methods"_s, methods(true, true, true)}}));
        column->addWidget(new SignInMethodsSection(f.store.get(), appleOnly));
        column->addWidget(new SignInMethodsSection(f.store.get(), all));
        // The last two sections are brought into a passing state below: one with a refused unlink,
        // one waiting for the browser.
        auto *failed = new SignInMethodsSection(f.store.get(), all);
        column->addWidget(failed);
        auto *linking = new SignInMethodsSection(f.store.get(), appleOnly);
        column->addWidget(linking);
        column->addStretch(1);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(f.store->googleAvailable(), kHangLimitMs);
        f.reply("DELETE", u"/v1/me/link/google"_s, 409, errorBody(u"provider_in_use"_s));
        // Opens the question without a click. choose() answers whichever dialog is current, so the
        // refusal is finished before the next section starts its own operation.
        failed->askUnlink(u"google"_s);
        choose(DialogAction::Kind::destructive);
        QTRY_VERIFY_WITH_TIMEOUT(failed->errorLine()->text(), kHangLimitMs);
        f.reply("POST", u"/v1/me/link/ticket"_s, 200, QJsonObject{{u"ticket"_s, u"T-1"_s}});
        linking->linkGoogle();
        QTRY_VERIFY_WITH_TIMEOUT(GoogleWebAuth::isWaiting(), kHangLimitMs);
        // Real time passes first for whatever runs on it, then the fixture's clock is moved on, so
        // the picture is taken from a settled page with the link still waiting.
        QTest::qWait(400);
        f.clock->advance(1500ms);
        saveWidgetPng(&page, u"sign-in-methods-"_s + look.suffix());
    }
};

// As with any Q_OBJECT class in a .cpp file, the .moc include has to stay below the class.
PELKO_TEST(SignInMethodsSectionTest)
#include "tst_sign_in_methods_section.moc"
