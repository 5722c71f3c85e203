// The account menu and its sheets in the main window, signed in against the fake server: the first-visit tip beside
// the menu leaves its entries to be seen and clicked, and the account sheet's "Sign out?" is the styled card over the
// sheet, clicked through as a user does.
#include "account/account_store.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/date.h"
#include "core/internet_date.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/route.h"
#include "app/app_router.h"
#include "onboarding/first_visit_tips.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/animation_stepper.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/account/manage/account_manage_view.h"
#include "ui/homepage/home_view.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/header_frost.h"
#include "ui/kit/kit_looks.h"
#include "ui/library/library_toolbar.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/menu_row.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QJsonObject>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_account_menu_in_window_detail {

// A session of an account made today, so the new-account tips are due.
void saveSession()
{
    QVERIFY(KeychainStore::save(
        u"{\"session_token\":\"tok-menu\",\"user\":{\"id\":\"menu-user\",\"email\":\"ana@example.com\","
        "\"providers\":[\"email\"],\"created_at\":\"%1\"}}"_s.arg(internetDateTimeText(Date::now())),
        KeychainStore::Key::accountSession));
}

QRect inWindow(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

void click(QWidget *widget)
{
    QVERIFY(widget && widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace pelko::tst_account_menu_in_window_detail

class AccountMenuInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        Settings::setStandard(std::make_shared<Settings>());
        FirstVisitTips::shared().resetForTesting();
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        tst_account_menu_in_window_detail::saveSession();
    }
    void cleanup()
    {
        pelko::DialogCenter::shared().dismiss();
        if (const auto &toast = pelko::SnackbarCenter::shared().current())
            pelko::SnackbarCenter::shared().dismiss(toast->id);
        pelko::FirstVisitTips::shared().resetForTesting();
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    // The appearance tip stands beside the open menu, pointing at the Appearance row, and covers none of its
    // entries.
    void appearanceTipLeavesTheMenuFree()
    {
        using namespace pelko;
        namespace d = tst_account_menu_in_window_detail;
        for (int id = 0; id < int(FirstVisitTipID::appearance); ++id)
            Settings::standard().setBool(FirstVisitTips::seenKey(FirstVisitTipID(id)), true);
        PelkoApp app;
        QVERIFY(app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *area = window->findChild<AccountArea *>();
        QVERIFY(area);
        d::click(area->findChild<QAbstractButton *>(u"accountButton"_s));
        AccountMenuCard *menu = area->card();
        QVERIFY(menu);
        TipBubble *bubble = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bubble = window->findChild<TipBubble *>()) && bubble->isVisible(),
                                 test::kHangLimitMs);
        test::stepAnimations(window, 1500);
        QCOMPARE(bubble->tipText(), u"Change colors and the app icon here."_s);
        const QRect tip = d::inWindow(bubble);
        for (QWidget *item : menu->shownItems())
            QVERIFY2(!tip.intersects(d::inWindow(item)), qPrintable(item->objectName() + item->accessibleName()));
        QVERIFY(!tip.intersects(d::inWindow(menu)));
        // Its arrow points at the Appearance row.
        const QPoint arrow = bubble->mapTo(window, bubble->arrowTip().toPoint());
        const QRect row = d::inWindow(menu->appearanceRow());
        QVERIFY2(arrow.y() >= row.top() && arrow.y() <= row.bottom(), qPrintable(u"arrow at %1"_s.arg(arrow.y())));
        QVERIFY(qAbs(arrow.x() - (d::inWindow(menu).right() + 1)) <= int(FirstVisitTipModifier::kGap));
        QVERIFY(window->rect().contains(tip));
        test::saveWidgetPng(window, u"account-menu-appearance-tip"_s);
        // The row beneath is clicked as before: the Language row opens its sheet.
        d::click(menu->languageRow());
        QTRY_VERIFY(area->sheet(AccountArea::Sheet::language));
        window->close();
    }

    // Account › Sign Out: the dialog is the card over the account sheet, opaque, in front of the sheet's text; its
    // Sign Out button signs out once and the sheet closes.
    void signOutCardOverTheAccountSheet()
    {
        using namespace pelko;
        namespace d = tst_account_menu_in_window_detail;
        for (int id = 0; id <= int(FirstVisitTipID::appearance); ++id)
            Settings::standard().setBool(FirstVisitTips::seenKey(FirstVisitTipID(id)), true);
        m_server->route("POST", u"/v1/auth/logout"_s, test::FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        auto *area = window->findChild<AccountArea *>();
        QVERIFY(area);
        d::click(area->findChild<QAbstractButton *>(u"accountButton"_s));
        QVERIFY(area->card());
        d::click(area->card()->accountHeader());
        QDialog *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = area->sheet(AccountArea::Sheet::account)) && sheet->isVisible(),
                                 test::kHangLimitMs);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QApplication::setActiveWindow(sheet);
        AccountManageView *manage = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((manage = sheet->findChild<AccountManageView *>()) && manage->isVisible(),
                                 test::kHangLimitMs);
        d::click(manage->signOutButton());

        DialogHost *host = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((host = sheet->findChild<DialogHost *>()) && host->card(), test::kHangLimitMs);
        QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == sheet);
        QVERIFY(!DialogCenter::shared().current()); // not the main window's card, hidden behind the sheet
        QCOMPARE(host->geometry(), sheet->rect());
        QWidget *card = host->card();
        test::stepAnimations(host, 1500);
        test::stepAnimations(card, 1500);
        QVERIFY(card->isVisible());
        QVERIFY(sheet->rect().contains(QRect(card->mapTo(sheet, QPoint(0, 0)), card->size())));
        QAbstractButton *signOut = nullptr;
        QStringList titles;
        for (QAbstractButton *button : card->findChildren<QAbstractButton *>()) {
            titles.append(button->text());
            if (button->text() == u"Sign Out"_s)
                signOut = button;
        }
        QCOMPARE(titles, (QStringList{u"Cancel"_s, u"Sign Out"_s}));
        QCOMPARE(card->width(), 400);
        const QString path = test::saveWidgetPng(sheet, u"account-sheet-sign-out-card"_s);
        // Opaque: the card's face is the surface colour, not the sheet's text beneath.
        const QImage picture(path);
        const QPoint face = card->mapTo(sheet, QPoint(card->width() / 2, 10)) * picture.devicePixelRatio();
        QCOMPARE(picture.pixelColor(face).rgb(), themeSurfaceColor().color().rgb());
        d::click(signOut);
        QTRY_VERIFY_WITH_TIMEOUT(!app.account().isSignedIn(), test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!area->sheet(AccountArea::Sheet::account) || !sheet->isVisible(), test::kHangLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests("POST", u"/v1/auth/logout"_s).size(), 1, test::kHangLimitMs);
        window->close();
    }

    // All Recordings scrolled down: the cards pass under the toolbar row behind a band that is solid down to the
    // row's lower edge, so none of them shows through the title.
    void scrolledCardsStayBehindTheTitleBand_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("light") << u"light"_s;
        QTest::newRow("dark") << u"dark"_s;
    }
    void scrolledCardsStayBehindTheTitleBand()
    {
        using namespace pelko;
        namespace d = tst_account_menu_in_window_detail;
        QFETCH(QString, look);
        for (int id = 0; id <= int(FirstVisitTipID::appearance); ++id)
            Settings::standard().setBool(FirstVisitTips::seenKey(FirstVisitTipID(id)), true);
        LibraryStore &library = LibraryContainer::shared().container(u"menu-user"_s);
        for (int i = int(library.fetchProjects()->size()); i < 40; ++i)
            library.insert(std::make_unique<MeetingProject>(u"Lecture %1"_s.arg(i), SourceKind::recording));
        QVERIFY(library.save());
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        kit_test::useLook(look);
        const auto restore = qScopeGuard([] { kit_test::useLook(u"light"_s); });
        app.router().navigate(Route::home());
        HomeView *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = window->findChild<HomeView *>()) && page->isVisible(), test::kHangLimitMs);
        auto *title = window->findChild<ToolbarLibraryTitle *>();
        QVERIFY(title);
        QTRY_VERIFY_WITH_TIMEOUT(title->isVisible() && page->scrollArea()->verticalScrollBar()->maximum() > 300,
                                 test::kHangLimitMs);
        page->scrollArea()->verticalScrollBar()->setValue(260);
        test::stepAnimations(window, 1500);

        auto *band = page->findChild<UnderToolbarEdge *>();
        QVERIFY(band && band->isVisible());
        // Over the cards, the whole width of the page, solid down to the toolbar's lower edge at least.
        QVERIFY(page->children().indexOf(band) > page->children().indexOf(page->scrollArea()));
        const QRect bandInWindow = d::inWindow(band);
        const QRect titleInWindow = d::inWindow(title);
        QCOMPARE(band->width(), page->width());
        const qreal inset = page->property("underToolbarInset").toReal();
        QVERIFY(inset > 0);
        QVERIFY2(titleInWindow.bottom() < d::inWindow(page).top() + inset,
                 qPrintable(u"title ends at %1"_s.arg(titleInWindow.bottom())));
        QVERIFY(bandInWindow.contains(QRect(titleInWindow.left(), d::inWindow(page).top(), titleInWindow.width(),
                                            int(inset))));
        QCOMPARE(band->solidUntil(), inset / (inset + UnderToolbarEdge::kFade));
        test::saveWidgetPng(window, u"library-scrolled-under-title-"_s + look);
        window->close();
    }
};

PELKO_TEST(AccountMenuInWindowTest)

#include "tst_account_menu_in_window.moc"
