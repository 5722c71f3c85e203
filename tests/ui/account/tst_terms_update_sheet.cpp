// The terms update sheet and the tips-and-offers section as the user meets them: what the acknowledgement carries,
// the keys that do and do not close the sheet, the legal pages over the body, the section's failures and its switch
// while a save runs, against the account store signed in on the fake server. Pictures in both languages and looks.
#include "account/account_store_fixture.h"
#include "account/terms_acknowledgement.h"
#include "core/clock.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/account/error_line.h"
#include "ui/account/marketing_email_section.h"
#include "ui/account/marketing_opt_in_row.h"
#include "ui/account/terms_update_body.h"
#include "ui/account/terms_update_sheet.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/settings/legal_document_view.h"
#include "ui/settings/privacy_policy_view.h"
#include "ui/settings/sheet_parts.h"
#include "ui/settings/terms_of_use_view.h"

#include <QAccessible>
#include <QDialog>
#include <QImage>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_terms_update_sheet_detail {

// Extra fields for signIn: the choice sits one level down, under "marketing", and asked is fixed
// at true, so callers vary nothing but the stored opt-in.
QJsonObject marketing(bool optedIn)
{
    return QJsonObject{{u"marketing"_s, QJsonObject{{u"opted_in"_s, optedIn}, {u"asked"_s, true}}}};
}

// A save that ends when the manual clock has moved a second on.
MarketingEmailSection::Saver slowSaver(MarketingEmailSection::SaveOutcome outcome)
{
    // The captured outcome lives in the closure, not in the coroutine's frame, and is read after
    // the sleep. The saver therefore has to outlive the save it started, so swap savers when no
    // save is running.
    return [outcome](bool) -> QCoro::Task<MarketingEmailSection::SaveOutcome> {
        // The sleep is on the shared clock, so the save stays pending until a test advances
        // f.clock by a second. That gives the test a fixed point before and after the outcome.
        co_await Clock::shared().sleep(std::chrono::seconds(1));
        co_return outcome;
    };
}

} // namespace tst_terms_update_sheet_detail

class TermsUpdateSheetTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;

    // Call this before building a sheet: the tests look for the opt-in row straight after the
    // constructor, so the prompt's flags have to be in place by then. The account starts opted
    // out, which means a true read later comes from a tick in the test.
    void signInWithNewTerms(bool askMarketing)
    {
        f.signIn(u"tok-1"_s, u"U1"_s, tst_terms_update_sheet_detail::marketing(false));
        TermsUpdatePrompt::shared().setNeeded(true);
        TermsUpdatePrompt::shared().setAskMarketing(askMarketing);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Plain successes for the two posts. switchIsDisabledWhileASaveRuns registers its own
        // delayed reply for the second path.
        f.reply("POST", u"/v1/me/terms"_s, 200, QJsonObject());
        f.reply("POST", u"/v1/marketing/preferences"_s, 200, QJsonObject());
    }
    void cleanup() { f.tearDown(); }

    void acknowledgementCarriesTheChoiceOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("askMarketing");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<std::optional<bool>>("choice");
        // Without the question there is no row to click, so the slot sets the state on the body
        // directly. The choice must still come out empty: a value nobody was asked for is not an
        // answer.
        QTest::newRow("not asked, state changed") << false << true << std::optional<bool>();
        // Unticked is an answer too: the expected value is an optional holding false, which
        // differs from the empty optional of the row above.
        QTest::newRow("asked, left unticked") << true << false << std::optional(false);
        QTest::newRow("asked, ticked") << true << true << std::optional(true);
    }
    void acknowledgementCarriesTheChoiceOnlyWhenAsked()
    {
        QFETCH(bool, askMarketing);
        QFETCH(bool, tick);
        QFETCH(std::optional<bool>, choice);
        signInWithNewTerms(askMarketing);
        TermsUpdateSheet sheet(*f.store);
        QCOMPARE(sheet.body()->optInRow() != nullptr, askMarketing);
        if (tick && sheet.body()->optInRow())
            sheet.body()->optInRow()->click();
        else if (tick)
            sheet.body()->setMarketing(true);
        // Both checks follow the click without waiting, so the choice must be stored and the
        // prompt cleared by the time click() returns.
        sheet.acknowledgeButton()->click();
        QCOMPARE(storedMarketingChoice(u"U1"_s), choice);
        QVERIFY(!TermsUpdatePrompt::shared().needed());
    }

    void onlyTheButtonClosesTheSheet()
    {
        signInWithNewTerms(true);
        // The sheet is on the heap because WA_DeleteOnClose deletes it once it closes; the
        // QPointer then turns null instead of dangling.
        auto *sheet = new TermsUpdateSheet(*f.store);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        const QPointer<TermsUpdateSheet> guard(sheet);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QCOMPARE(sheet->width(), TermsUpdateSheet::kWidth);
        QVERIFY(!sheet->body()->optInRow()->isChecked());
        QTest::keyClick(sheet, Qt::Key_Escape);
        // close() returns false when the widget ignores the close event, so this covers closing by
        // the window system as well as by Escape. The prompt has to stay needed after both
        // attempts.
        QVERIFY(!sheet->close());
        QVERIFY(sheet->isVisible());
        QVERIFY(TermsUpdatePrompt::shared().needed());
        // The key goes to the sheet, not to the button, so Return must reach the acknowledge
        // button from there. The row was left unticked, hence the stored false below.
        QTest::keyClick(sheet, Qt::Key_Return);
        QTRY_VERIFY(!TermsUpdatePrompt::shared().needed());
        // Deletion on close is deferred, so the sheet may be gone or merely hidden here. The guard
        // is tested first, since isVisible() on a null pointer would crash.
        QTRY_VERIFY(!guard || !guard->isVisible());
        QCOMPARE(storedMarketingChoice(u"U1"_s), std::optional(false));
        // Frees the sheet if it is still waiting to be deleted; on a null guard the delete does
        // nothing.
        delete guard.data();
    }

    void optInRowIsOneCheckableElement()
    {
        signInWithNewTerms(true);
        TermsUpdateSheet sheet(*f.store);
        MarketingOptInRow *row = sheet.body()->optInRow();
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(row);
        QVERIFY(element);
        QCOMPARE(element->text(QAccessible::Name), u"Email me Pelko tips and offers (unsubscribe anytime)"_s);
        // No children means a screen reader meets one checkbox with the whole sentence as its
        // name, not a box and a separate label.
        QCOMPARE(element->childCount(), 0);
        QVERIFY(!element->state().checked);
        // A click anywhere on the row's text ticks it.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 20, row->height() / 2));
        QVERIFY(row->isChecked());
        QVERIFY(element->state().checked);
        // The sheet's own value has to follow the row.
        QVERIFY(sheet.marketing());
    }

    void legalPageReturnsToTheBodyAsItWas_data()
    {
        QTest::addColumn<bool>("terms");
        QTest::newRow("terms of use") << true;
        QTest::newRow("privacy policy") << false;
    }
    void legalPageReturnsToTheBodyAsItWas()
    {
        QFETCH(bool, terms);
        signInWithNewTerms(true);
        TermsUpdateSheet sheet(*f.store);
        sheet.show();
        TermsUpdateBody *body = sheet.body();
        // Ticked before the page opens, because unticked is the starting state and would not show
        // whether the body had been rebuilt.
        body->optInRow()->click();
        (terms ? body->termsButton() : body->privacyButton())->click();
        QVERIFY(terms ? body->showTerms() : body->showPrivacy());
        QVERIFY(body->legalSheet());
        auto *page = body->legalSheet()->findChild<LegalDocumentView *>();
        QVERIFY(page);
        // The two pages share a base class, so the title tells whether the right document opened.
        QCOMPARE(page->document().title, terms ? TermsOfUseView::document().title : PrivacyPolicyView::document().title);
        page->header()->closeButton()->click();
        QVERIFY(!body->showTerms() && !body->showPrivacy());
        // Checked right after the click, so the page has to be dropped at once, not at the end of
        // an animation.
        QVERIFY(!body->legalSheet());
        QVERIFY(body->optInRow()->isChecked());
        QVERIFY(sheet.isVisible());
    }

    void sectionNeedsAMarketingRecord()
    {
        // Signing in with no extra fields leaves the user without a marketing record. The section
        // then stays empty, and showing it must not bring up the switch.
        f.signIn();
        MarketingEmailSection section(*f.store, *f.store->user());
        QVERIFY(section.isEmpty());
        section.show();
        QVERIFY(!section.toggle()->isVisible());
    }

    void failedSaveShowsItsTextUntilTheNextFlip_data()
    {
        QTest::addColumn<bool>("accountError");
        QTest::addColumn<QString>("text");
        QTest::newRow("account error") << true << AccountError(AccountError::rateLimited).description();
        // The empty error has no description of its own, so the section falls back to its general
        // text.
        QTest::newRow("other failure") << false << u"Couldn’t save. Please try again."_s;
    }
    void failedSaveShowsItsTextUntilTheNextFlip()
    {
        using Outcome = MarketingEmailSection::SaveOutcome;
        QFETCH(bool, accountError);
        QFETCH(QString, text);
        f.signIn(u"tok-1"_s, u"U1"_s, tst_terms_update_sheet_detail::marketing(false));
        MarketingEmailSection section(*f.store, *f.store->user());
        section.show();
        const std::optional<AccountError> error =
            accountError ? std::optional(AccountError(AccountError::rateLimited)) : std::nullopt;
        // The error type is itself optional, so std::unexpected around an empty optional is still
        // a failure. A default Outcome(), used further down, is the success.
        section.setSaver(tst_terms_update_sheet_detail::slowSaver(Outcome(std::unexpected(error))));
        section.toggle()->click();
        // The click comes first: the saver's sleep has to be under way before the clock moves, or
        // the second would pass before the save began.
        f.clock->advance(std::chrono::seconds(1));
        QTRY_COMPARE(section.error(), std::optional(text));
        QVERIFY(section.errorLine()->isVisible());
        // The switch keeps showing the stored record.
        QVERIFY(!section.toggle()->isChecked());

        section.setSaver(tst_terms_update_sheet_detail::slowSaver(Outcome()));
        section.toggle()->click();
        // The old error goes with the flip itself, while the second save is still asleep.
        QCOMPARE(section.error(), std::nullopt);
        // The line fades out, then takes no space.
        test::stepAnimations(&section, 1500);
        QVERIFY(!section.errorLine()->isVisible());
        // Ends the second save's sleep, so it is not left pending on the clock when the section
        // goes out of scope.
        f.clock->advance(std::chrono::seconds(1));
    }

    void switchIsDisabledWhileASaveRuns()
    {
        f.signIn(u"tok-1"_s, u"U1"_s, tst_terms_update_sheet_detail::marketing(false));
        // The delay keeps the save open long enough to observe the disabled switch. The reply says
        // opted in, which is what finally turns the switch on.
        f.reply("POST", u"/v1/marketing/preferences"_s, 200,
                QJsonObject{{u"opted_in"_s, true}, {u"asked"_s, true}}, std::chrono::milliseconds(100));
        MarketingEmailSection section(*f.store, *f.store->user());
        section.show();
        QVERIFY(section.toggle()->isEnabled());
        section.toggle()->click();
        QTRY_VERIFY(f.store->marketingSaving());
        QVERIFY(!section.toggle()->isEnabled());
        QTRY_VERIFY(!f.store->marketingSaving());
        QVERIFY(section.toggle()->isEnabled());
        // The switch gets time to catch up with the record, whereas being enabled is expected as
        // soon as saving ends.
        QTRY_VERIFY(section.toggle()->isChecked());
        QCOMPARE(section.error(), std::nullopt);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        const kit_test::RowLook look;
        for (const bool askMarketing : {false, true}) {
            signInWithNewTerms(askMarketing);
            TermsUpdateSheet sheet(*f.store);
            sheet.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            const QString name = askMarketing ? u"terms-sheet-opt-in-"_s : u"terms-sheet-"_s;
            // A null image means the picture could not be loaded. Its look is not compared with
            // anything here.
            QVERIFY(!QImage(test::saveWidgetPng(&sheet, name + look.suffix())).isNull());
        }

        f.signIn(u"tok-1"_s, u"U1"_s, tst_terms_update_sheet_detail::marketing(true));
        QWidget window;
        window.resize(480, 200);
        auto *section = new MarketingEmailSection(*f.store, *f.store->user(), &window);
        // There is no layout, so the geometry is set by hand: 20 + 440 + 20 fills the width of
        // 480, and 20 + 160 + 20 the height of 200. The window owns the section and deletes it.
        section->setGeometry(20, 20, 440, 160);
        section->setSaver(tst_terms_update_sheet_detail::slowSaver(
            MarketingEmailSection::SaveOutcome(std::unexpected(std::optional(AccountError(AccountError::offline))))));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        section->toggle()->click();
        f.clock->advance(std::chrono::seconds(1));
        QTRY_VERIFY(section->error());
        // Runs the error line's animation on, so that the picture does not catch it halfway.
        test::stepAnimations(&window, 1500);
        QVERIFY(!QImage(test::saveWidgetPng(&window, u"marketing-section-error-"_s + look.suffix())).isNull());
    }
};

PELKO_TEST(TermsUpdateSheetTest)

#include "tst_terms_update_sheet.moc"
