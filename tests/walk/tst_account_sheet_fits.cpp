// The signed-in account sheet, opened from the account menu as a user opens it. Its header stacks the avatar, the
// name and the e-mail line down the middle: the name stood at the left edge of the stack instead, under nothing.
// The photo options ("Change" beside the photo) are a dialog of four choices; side by side in the dialog's card
// their labels were cut at both ends ("oose from Libr"). Signing out builds the window's content anew, and the
// "Signed out" toast rose to where the content's bottom middle lay before the new content took the window's size.
// The feedback form, reached from the help centre, is of a set size; the sheet took the height its layout hinted
// instead and cut the form off above its screenshots and its send button.
#include "account/account_store.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "model/route.h"
#include "support/test_registry.h"
#include "ui/account/account_sheet.h"
#include "ui/account/manage/account_manage_view.h"
#include "ui/inbox/feedback_view.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/styled_button.h"
#include "ui/settings/help_center_view.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/menu_row.h"
#include "walk/walk_window.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko::tst_account_sheet_fits_detail {

// The window started and at rest on the home page, as a user finds it.
void startAtHome(test::WalkWindow &walk)
{
    walk.start();
    if (QTest::currentTestFailed())
        return;
    walk.app().router().navigate(Route::home());
    walk.settleAtRest();
}

// The manage page of the account sheet, opened by the account menu's header row.
AccountManageView *openManagePage(test::WalkWindow &walk)
{
    auto *area = walk.window()->findChild<AccountArea *>();
    if (!area)
        return nullptr;
    walk.click(area->mainButton(), u"account"_s);
    AccountMenuCard *card = area->card();
    if (!card || !card->accountHeader())
        return nullptr;
    walk.click(card->accountHeader(), u"account > Account"_s);
    walk.settleAtRest();
    auto *sheet = qobject_cast<AccountSheet *>(area->sheet(AccountArea::Sheet::account));
    if (!sheet || !sheet->isVisible())
        return nullptr;
    return sheet->findChild<AccountManageView *>();
}

// The first and last columns of `widget` that its own painting (no background) covers, or none.
std::optional<std::pair<int, int>> inkColumns(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    std::optional<std::pair<int, int>> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                columns = std::pair(columns ? columns->first : x, x);
                break;
            }
        }
    }
    return columns;
}

// The dialog card on screen in any window, or none.
QWidget *shownDialogCard()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (DialogHost *host : top->findChildren<DialogHost *>()) {
            if (host->isVisible() && host->card() && host->card()->isVisible())
                return host->card();
        }
    }
    return nullptr;
}

} // namespace pelko::tst_account_sheet_fits_detail

class AccountSheetFitsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void looks_data()
    {
        QTest::addColumn<int>("look");
        const QList<pelko::test::Look> looks = pelko::test::Look::all();
        for (int look = 0; look < looks.size(); ++look)
            QTest::newRow(qPrintable(looks.at(look).name())) << look;
    }

    void nameStandsUnderTheAvatar_data() { looks_data(); }
    void nameStandsUnderTheAvatar()
    {
        using namespace pelko;
        using namespace pelko::test;
        QFETCH(int, look);
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        tst_account_sheet_fits_detail::startAtHome(walk);
        QVERIFY(!QTest::currentTestFailed());
        AccountManageView *page = tst_account_sheet_fits_detail::openManagePage(walk);
        QVERIFY2(page, "the account sheet with its manage page did not open");
        FittedText *name = page->nameLabel();
        QVERIFY(name && name->isVisible());
        QVERIFY(!name->text().isEmpty());
        const std::optional<std::pair<int, int>> ink = tst_account_sheet_fits_detail::inkColumns(name);
        QVERIFY2(ink, "the name draws nothing");
        const qreal nameMiddle = name->mapTo(page, QPoint(0, 0)).x() + (ink->first + ink->second + 1) / 2.0;
        QWidget *avatar = page->avatarButton();
        const qreal avatarMiddle = avatar->mapTo(page, QPoint(0, 0)).x() + avatar->width() / 2.0;
        QVERIFY2(std::abs(nameMiddle - avatarMiddle) <= 2,
                 qPrintable(u"the name \"%1\" is centred at x %2, the avatar at x %3"_s.arg(name->text())
                                .arg(nameMiddle)
                                .arg(avatarMiddle)));
        walk.visit(u"account > Account"_s);
        walk.closeWindows();
        walk.verifyClean();
    }

    void photoChoicesShowWhole_data() { looks_data(); }
    void photoChoicesShowWhole()
    {
        using namespace pelko;
        using namespace pelko::test;
        QFETCH(int, look);
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        tst_account_sheet_fits_detail::startAtHome(walk);
        QVERIFY(!QTest::currentTestFailed());
        AccountManageView *page = tst_account_sheet_fits_detail::openManagePage(walk);
        QVERIFY2(page, "the account sheet with its manage page did not open");
        QVERIFY(page->photoChangeButton() && page->photoChangeButton()->isEnabled());
        walk.click(page->photoChangeButton(), u"account > Account > Photo > Change"_s);
        walk.settleAtRest();
        QWidget *card = tst_account_sheet_fits_detail::shownDialogCard();
        QVERIFY2(card, "no dialog came up for the photo");
        const QList<StyledButton *> buttons = card->findChildren<StyledButton *>();
        QVERIFY(buttons.size() >= 4);
        for (StyledButton *button : buttons) {
            QVERIFY2(button->width() >= button->sizeHint().width(),
                     qPrintable(u"\"%1\" is %2 px wide, its label needs %3"_s.arg(button->text())
                                    .arg(button->width())
                                    .arg(button->sizeHint().width())));
            const QRect inCard(button->mapTo(card, QPoint(0, 0)), button->size());
            QVERIFY2(card->rect().contains(inCard), qPrintable(u"\"%1\" reaches out of the dialog"_s.arg(button->text())));
        }
        walk.visit(u"account > Account > Photo > Change"_s);
        walk.closeWindows();
        walk.verifyClean();
    }

    void feedbackFormShowsWhole_data() { looks_data(); }
    void feedbackFormShowsWhole()
    {
        using namespace pelko;
        using namespace pelko::test;
        QFETCH(int, look);
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        tst_account_sheet_fits_detail::startAtHome(walk);
        QVERIFY(!QTest::currentTestFailed());
        auto *area = walk.window()->findChild<AccountArea *>();
        QVERIFY(area);
        walk.click(area->mainButton(), u"account"_s);
        QVERIFY(area->card() && area->card()->helpRow());
        walk.click(area->card()->helpRow(), u"account > Get Help"_s);
        walk.settleAtRest();
        QDialog *help = area->sheet(AccountArea::Sheet::help);
        QVERIFY2(help && help->isVisible(), "the help centre did not open");
        auto *centre = help->findChild<HelpCenterView *>();
        QVERIFY(centre && centre->feedbackButton());
        walk.click(centre->feedbackButton(), u"account > Get Help > Send Feedback"_s);
        walk.settleAtRest();
        auto *sheet = qobject_cast<AccountSheet *>(area->sheet(AccountArea::Sheet::feedback));
        QVERIFY2(sheet && sheet->isVisible(), "the feedback sheet did not open");
        auto *form = sheet->findChild<FeedbackView *>();
        QVERIFY(form);
        // The form scrolls its own fields; the sheet only has to hold the whole of it.
        const QRect shown(form->mapTo(sheet, QPoint(0, 0)), form->size());
        QVERIFY2(sheet->rect().contains(shown),
                 qPrintable(u"the form stands at y %1..%2, the sheet is %3 px high"_s.arg(shown.top())
                                .arg(shown.bottom())
                                .arg(sheet->height())));
        walk.visit(u"account > Get Help > Send Feedback"_s);
        walk.closeWindows();
        walk.verifyClean();
    }

    void signedOutToastStandsAtTheBottom_data() { looks_data(); }
    void signedOutToastStandsAtTheBottom()
    {
        using namespace pelko;
        using namespace pelko::test;
        QFETCH(int, look);
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        tst_account_sheet_fits_detail::startAtHome(walk);
        QVERIFY(!QTest::currentTestFailed());
        AccountManageView *page = tst_account_sheet_fits_detail::openManagePage(walk);
        QVERIFY2(page, "the account sheet with its manage page did not open");
        walk.click(page->signOutButton(), u"account > Account > Sign Out"_s);
        walk.settleAtRest();
        QWidget *card = tst_account_sheet_fits_detail::shownDialogCard();
        QVERIFY2(card, "no dialog asks before signing out");
        StyledButton *confirm = nullptr;
        for (StyledButton *button : card->findChildren<StyledButton *>()) {
            if (button->text() == page->signOutButton()->text())
                confirm = button;
        }
        QVERIFY(confirm);
        walk.click(confirm, u"account > Account > Sign Out > Sign Out"_s);
        walk.settleAtRest();
        QVERIFY(!walk.app().account().isSignedIn());

        SnackbarToast *toast = nullptr;
        for (SnackbarToast *shown : walk.window()->findChildren<SnackbarToast *>())
            toast = shown->isVisible() ? shown : toast;
        QVERIFY2(toast, "no toast says the account signed out");
        const QWidget *area = toast->parentWidget();
        const QPoint wanted((area->width() - toast->width()) / 2,
                            area->height() - int(SnackbarToast::kBottomMargin) - toast->height());
        QVERIFY2((toast->pos() - wanted).manhattanLength() <= 1,
                 qPrintable(u"the toast stands at (%1, %2) in its %3×%4 area, not at (%5, %6)"_s.arg(toast->x())
                                .arg(toast->y())
                                .arg(area->width())
                                .arg(area->height())
                                .arg(wanted.x())
                                .arg(wanted.y())));
        walk.visit(u"account > Account > Sign Out > Sign Out"_s);
        walk.verifyClean();
    }
};

PELKO_TEST(AccountSheetFitsTest)

#include "tst_account_sheet_fits.moc"
