// The account menu and its sheets in the main window, signed in against the fake server: the first-visit tip beside
// the menu leaves its entries to be seen and clicked, the account sheet's "Sign out?" is the styled card over the
// sheet, and the sheet's e-mail editors pass one to the next with a cross-fade, clicked through as a user does.
#include "account/account_store.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/build_version.h"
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
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "window_roads.h"
#include "ui/account/error_line.h"
#include "ui/account/manage/account_manage_view.h"
#include "ui/account/widgets/code_field.h"
#include "ui/homepage/home_view.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/header_frost.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/picture_fade.h"
#include "ui/kit/shape_effect.h"
#include "ui/library/library_toolbar.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/menu_row.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <algorithm>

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

// Every first-visit tip up to the appearance tip is seen: none stands over the menu or its sheets.
void markTipsSeen()
{
    for (int id = 0; id <= int(FirstVisitTipID::appearance); ++id)
        Settings::standard().setBool(FirstVisitTips::seenKey(FirstVisitTipID(id)), true);
}

// Account › the account header: the account sheet with its manage page, on screen and active.
void openAccountSheet(AccountArea *area, QDialog *&sheet, AccountManageView *&manage)
{
    QVERIFY(area);
    click(area->findChild<QAbstractButton *>(u"accountButton"_s));
    QVERIFY(area->card());
    click(area->card()->accountHeader());
    QTRY_VERIFY_WITH_TIMEOUT((sheet = area->sheet(AccountArea::Sheet::account)) && sheet->isVisible(),
                             test::kHangLimitMs);
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QApplication::setActiveWindow(sheet);
    QTRY_VERIFY_WITH_TIMEOUT((manage = sheet->findChild<AccountManageView *>()) && manage->isVisible(),
                             test::kHangLimitMs);
}

// The picture a form of the e-mail area leaves fading where it stood, while one does.
FadingPicture *leavingPicture(QWidget *emailArea)
{
    for (FadingPicture *picture : emailArea->findChildren<FadingPicture *>(Qt::FindDirectChildrenOnly)) {
        if (picture->isVisible())
            return picture;
    }
    return nullptr;
}

// A click where a user clicks: into the window at the middle of `widget`, found there as the window finds it.
void clickInWindow(QWidget *widget)
{
    QVERIFY(widget && widget->isVisible());
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, at);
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
        d::markTipsSeen();
        m_server->route("POST", u"/v1/auth/logout"_s, test::FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        auto *area = window->findChild<AccountArea *>();
        QDialog *sheet = nullptr;
        AccountManageView *manage = nullptr;
        d::openAccountSheet(area, sheet, manage);
        if (QTest::currentTestFailed())
            return;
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

    // Account › More › About Pelko: the program's own dialog over the window names the version and the build this
    // program was built as, not a bare "Version".
    void aboutNamesVersionAndBuild()
    {
        using namespace pelko;
        namespace d = tst_account_menu_in_window_detail;
        d::markTipsSeen();
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *area = window->findChild<AccountArea *>();
        QVERIFY(area);
        d::click(area->findChild<QAbstractButton *>(u"accountButton"_s));
        AccountMenuCard *menu = area->card();
        QVERIFY(menu);
        d::click(menu->moreRow());
        test::stepAnimations(window, 1500);
        d::click(menu->subRows().first());
        QTRY_VERIFY_WITH_TIMEOUT(DialogCenter::shared().current(), test::kHangLimitMs);
        const DialogModel shown = *DialogCenter::shared().current();
        QVERIFY(!builtVersionText().isEmpty());
        QCOMPARE(shown.title, u"About Pelko"_s);
        QCOMPARE(shown.message, u"Version %1 (build %2)"_s.arg(builtVersionText(), builtBuildNumberText()));
        // On the card over the main window, with the program's own OK button; no message box of Qt's.
        DialogHost *host = window->findChild<DialogHost *>();
        QTRY_VERIFY_WITH_TIMEOUT(host && host->card() && host->card()->isVisible(), test::kHangLimitMs);
        QStringList texts;
        for (QLabel *label : host->card()->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(shown.message), qPrintable(texts.join(u" | "_s)));
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QMessageBox *>(top) || !top->isVisible());
        test::clickDialogButton(u"OK"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!DialogCenter::shared().current(), test::kHangLimitMs);
        window->close();
    }

    // The account sheet's name row compares the name trimmed: spaces typed around the current name offer no Save,
    // and leaving the field sends nothing; a new name is sent trimmed.
    void nameRowComparesTheNameTrimmed()
    {
        using namespace pelko;
        namespace d = tst_account_menu_in_window_detail;
        d::markTipsSeen();
        QVERIFY(KeychainStore::save(
            u"{\"session_token\":\"tok-menu\",\"user\":{\"id\":\"menu-user\",\"email\":\"ann@example.com\","
            "\"display_name\":\"Ann\",\"providers\":[\"email\"]}}"_s,
            KeychainStore::Key::accountSession));
        const QJsonObject ann{{u"id"_s, u"menu-user"_s}, {u"email"_s, u"ann@example.com"_s},
                              {u"display_name"_s, u"Ann"_s}, {u"providers"_s, QJsonArray{u"email"_s}}};
        m_server->route("GET", u"/v1/me"_s, test::FakeResponse::json(200, ann));
        QJsonObject ben = ann;
        ben[u"display_name"_s] = u"Ben"_s;
        m_server->route("PATCH", u"/v1/me"_s, test::FakeResponse::json(200, ben));
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *area = window->findChild<AccountArea *>();
        QDialog *sheet = nullptr;
        AccountManageView *manage = nullptr;
        d::openAccountSheet(area, sheet, manage);
        if (QTest::currentTestFailed())
            return;
        QLineEdit *field = manage->nameField();
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), u"Ann"_s, test::kHangLimitMs);
        d::click(field);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), test::kHangLimitMs);
        field->selectAll();
        QTest::keyClicks(field, u"  Ann  "_s);
        test::stepAnimations(sheet, 2000);
        QVERIFY(!manage->saveNameButton()->isVisible());
        QTest::keyClick(field, Qt::Key_Return);
        manage->signOutButton()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(!field->hasFocus(), test::kHangLimitMs);
        QTest::qWait(50);
        QCOMPARE(m_server->requests("PATCH", u"/v1/me"_s).size(), 0);

        // A new name between spaces is offered and sent without them.
        d::click(field);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), test::kHangLimitMs);
        field->selectAll();
        QTest::keyClicks(field, u" Ben "_s);
        test::stepAnimations(sheet, 2000);
        QVERIFY(manage->saveNameButton()->isVisible());
        d::click(manage->saveNameButton());
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests("PATCH", u"/v1/me"_s).size(), 1, test::kHangLimitMs);
        QCOMPARE(QJsonDocument::fromJson(m_server->requests("PATCH", u"/v1/me"_s).first().body).object(),
                 (QJsonObject{{u"display_name"_s, u"Ben"_s}}));
        window->close();
    }

    void emailEditorsCrossFade_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    // The e-mail area of the account sheet, clicked through as a user does: the form that goes (the row, the
    // new-address entry, the code entry) fades out where it stood while the next fades in over it, and the area's
    // height follows the new form, all on the settle spring; the leaving form takes no clicks and keeps what was
    // typed. With reduce motion each form stands there at once.
    void emailEditorsCrossFade()
    {
        using namespace pelko;
        namespace d = tst_account_menu_in_window_detail;
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        d::markTipsSeen();
        m_server->route("POST", u"/v1/me/email/start"_s, test::FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        QDialog *sheet = nullptr;
        AccountManageView *manage = nullptr;
        d::openAccountSheet(window->findChild<AccountArea *>(), sheet, manage);
        if (QTest::currentTestFailed())
            return;
        test::stepAnimations(sheet, 2000);
        QWidget *area = manage->emailRow()->parentWidget();
        const auto opacity = [](QWidget *widget) { return ShapeEffect::of(widget)->opacity(); };
        const auto between = [](qreal value, qreal from, qreal to) {
            return value > std::min(from, to) && value < std::max(from, to);
        };
        // The height a form stands at in the area: its own for the area's width, within its bounds.
        const auto ownHeight = [area](QWidget *form) {
            const int height = form->hasHeightForWidth() ? form->heightForWidth(area->width()) : form->sizeHint().height();
            return std::clamp(height, form->minimumHeight(), std::max(form->minimumHeight(), form->maximumHeight()));
        };
        // From the form shown to `next`: midway both are seen, the leaving one as a picture at part strength over
        // the place it had, the area asking for a height between the two; at the end only `next`, whole, and the
        // area as high as it.
        const auto passesTo = [&](QWidget *next, int from, const char *what) {
            if (!reduceMotion) {
                test::stepAnimations(sheet, 60);
                FadingPicture *leaving = d::leavingPicture(area);
                QVERIFY2(leaving, what);
                QVERIFY2(between(leaving->opacity(), 0, 1), qPrintable(QString::number(leaving->opacity())));
                QVERIFY2(between(opacity(next), 0, 1), qPrintable(QString::number(opacity(next))));
                const int to = ownHeight(next);
                const int asked = area->heightForWidth(area->width());
                QVERIFY2(between(asked, from, to),
                         qPrintable(u"%1: %2 between %3 and %4"_s.arg(what).arg(asked).arg(from).arg(to)));
                // The sheet as it is drawn midway, its layouts caught up.
                QCoreApplication::processEvents();
                test::saveWidgetPng(sheet, u"account-email-area-"_s + QString::fromLatin1(what));
            }
            test::stepAnimations(sheet, 2000);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(!d::leavingPicture(area), what);
            QCOMPARE(opacity(next), 1.0);
            QVERIFY(next->isVisible());
            QTRY_COMPARE_WITH_TIMEOUT(area->height(), ownHeight(next), test::kHangLimitMs);
            QCOMPARE(next->geometry(), QRect(0, 0, area->width(), area->height()));
        };

        QCOMPARE(area->height(), ownHeight(manage->emailRow()));
        d::click(manage->emailChangeButton());
        QCOMPARE(manage->editing(), AccountManageView::Editing::email);
        passesTo(manage->emailEntry(), area->height(), "row-to-entry");
        if (QTest::currentTestFailed())
            return;
        QTest::keyClicks(manage->emailField(), u"new@example.com"_s);
        d::click(manage->sendCodeButton());
        QTRY_VERIFY_WITH_TIMEOUT(manage->editing() == AccountManageView::Editing::emailCode, test::kHangLimitMs);
        QWidget *codeEntry = manage->codeField()->parentWidget();
        passesTo(codeEntry, area->height(), "entry-to-code");
        if (QTest::currentTestFailed())
            return;
        // The address typed in the entry that went is the one the code went to.
        QCOMPARE(manage->emailDraft(), u"new@example.com"_s);

        const int codeHeight = area->height();
        d::click(manage->cancelEmailButton());
        QCOMPARE(manage->editing(), AccountManageView::Editing::none);
        if (!reduceMotion) {
            // Midway the code entry's picture still stands over the row, but a click on the row's Change goes to it.
            test::stepAnimations(sheet, 60);
            QVERIFY(d::leavingPicture(area));
            d::clickInWindow(manage->emailChangeButton());
            QCOMPARE(manage->editing(), AccountManageView::Editing::email);
            QCOMPARE(manage->emailDraft(), QString());
            d::click(manage->cancelEmailButton());
        }
        passesTo(manage->emailRow(), codeHeight, "code-to-row");
        window->close();
    }

    // A name saved while the server fails its answer: the sheet says the server is unavailable or busy, not that it
    // cannot be reached (the text of a server that gives no answer at all).
    void nameSaveTellsAServerThatAnswered_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("500") << 500 << u"internal"_s;
        QTest::newRow("503 without a code") << 503 << QString();
    }
    void nameSaveTellsAServerThatAnswered()
    {
        using namespace pelko;
        namespace d = tst_account_menu_in_window_detail;
        QFETCH(int, status);
        QFETCH(QString, code);
        d::markTipsSeen();
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        QDialog *sheet = nullptr;
        AccountManageView *manage = nullptr;
        d::openAccountSheet(window->findChild<AccountArea *>(), sheet, manage);
        if (QTest::currentTestFailed())
            return;
        m_server->route("PATCH", u"/v1/me"_s,
                        test::FakeResponse::json(status, code.isNull() ? QJsonObject()
                                                                       : QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, code}}}}));
        QLineEdit *field = manage->nameField();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, u"Ann Lee"_s);
        QTRY_VERIFY_WITH_TIMEOUT(manage->saveNameButton()->isVisible(), test::kHangLimitMs);
        d::click(manage->saveNameButton());
        QTRY_VERIFY_WITH_TIMEOUT(!manage->savingName() && manage->errorLine()->text(), test::kHangLimitMs);
        QCOMPARE(*manage->errorLine()->text(), u"The Pelko server is unavailable or busy right now. Try again later."_s);
        QVERIFY(manage->errorLine()->isVisible());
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
        d::markTipsSeen();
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
