// The account area in a real window with the sidebar, on the real account store (signed in and out, keys in
// memory, the maker's server faked), a real inbox store with the server's unread count, the real library with
// recordings in the bin, the real router and recorder, and a sync engine set into its states: the card's rows and
// counts, the corner controls' swap and click-through, the unread dot, the sheets the menu opens, the sync
// button's states, the language picker's keys and outcomes, and pictures of each in both looks and languages.
#include "account/account_store_fixture.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "notices/inbox_fixture.h"
#include "support/animation_stepper.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "sync/sync_engine.h"
#include "ui/account/account_sheet.h"
#include "ui/account/avatar/account_avatar.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/recording/recording_fades.h"
#include "ui/settings/help_center_view.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/language_picker_sheet.h"
#include "ui/sidebar/account/menu_row.h"
#include "ui/sidebar/account/sync_status_button.h"
#include "sidebar_bench.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_account_area_detail {

using Phase = RecordingController::Phase;

// The sidebar of a real window whose bottom holds a real account area, with the account, inbox and sync engine
// of the test.
struct AreaBench {
    sidebar_test::SidebarBench sidebar;
    test::AccountStoreFixture account;
    std::unique_ptr<SnackbarCenter> inboxToasts;
    std::unique_ptr<InboxStore> inbox;
    std::unique_ptr<SyncEngine> sync = std::make_unique<SyncEngine>();
    QPointer<AccountArea> area;
    int aboutShown = 0;
    int quits = 0;
    int syncRuns = 0;

    AreaBench()
    {
        account.setUp();
        inboxToasts = std::make_unique<SnackbarCenter>();
        inbox = std::make_unique<InboxStore>(InboxAPI(account.server->baseUrl().toString()), *inboxToasts);
        sync->setRunner([this]() -> QCoro::Task<> {
            ++syncRuns;
            co_return;
        });
    }
    ~AreaBench()
    {
        sidebar.sidebar.reset();
        sidebar.window.reset();
        sidebar.settle();
        DialogCenter::shared().dismiss();
        inbox.reset();
        inboxToasts.reset();
        account.tearDown();
    }
    Q_DISABLE_COPY_MOVE(AreaBench)

    void signIn(const QJsonObject &extra = {{u"display_name"_s, u"Mia Chen"_s}, {u"email"_s, u"mia@example.com"_s}})
    {
        account.signIn(u"tok-1"_s, u"U1"_s, extra);
    }

    // The server's list with `unread` unread messages, loaded into the inbox store.
    void setUnread(int unread)
    {
        QList<QJsonObject> messages;
        for (int i = 0; i < unread; ++i)
            messages.append(test::inboxMessageJson(100 + i, false));
        messages.append(test::inboxMessageJson(99, true));
        account.server->route("GET", u"/v1/notifications"_s,
                              test::FakeResponse::json(200, test::inboxPageJson(messages)));
        test::await(inbox->load());
        QCOMPARE(inbox->unread(), unread);
        sidebar.settle();
    }

    AccountArea &make(int height = 640)
    {
        SidebarEnvironment env = sidebar.environment();
        env.makeAccountArea = [this]() -> QWidget * {
            AccountAreaEnvironment environment;
            environment.account = account.store.get();
            environment.inbox = inbox.get();
            environment.library = sidebar.library.store.get();
            environment.router = &sidebar.sidebarRouter;
            environment.recorder = &sidebar.recorder;
            environment.sync = sync.get();
            environment.clock = account.clock.get();
            environment.showAbout = [this] { ++aboutShown; };
            environment.requestQuit = [this] { ++quits; };
            area = new AccountArea(std::move(environment));
            return area;
        };
        sidebar.sidebar = std::make_unique<AppSidebar>(std::move(env));
        sidebar.showInWindow(290, height);
        settle();
        return *area;
    }

    // Lets queued work run and every running animation of the window end.
    void settle()
    {
        sidebar.settle();
        if (sidebar.window)
            test::stepAnimations(sidebar.window.get(), 1500);
        if (area)
            test::stepAnimations(area, 1500);
        sidebar.settle();
    }

    // The card of the open menu, settled.
    AccountMenuCard &openCard()
    {
        if (!area->isOpen())
            area->toggleMenu();
        settle();
        return *area->card();
    }

    void hover(bool in)
    {
        if (in) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(area, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(area, &leave);
        }
        settle();
    }
};

// A sheet's content of type T, or null.
template<typename T>
T *sheetContent(QDialog *dialog)
{
    return dialog ? dialog->findChild<T *>() : nullptr;
}

// A click where `over` stands, delivered to whatever the window's hit test finds there, with the pointer not
// entering anything first: what a click on a control the pointer is already resting on does.
QWidget *clickWhere(QWidget *over)
{
    QWidget *window = over->window();
    const QPoint at = over->mapTo(window, over->rect().center());
    QWidget *target = window->childAt(at);
    if (!target)
        return nullptr;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
    QCoreApplication::processEvents();
    return target;
}

// The three keys the picker writes, as they stand.
QVariantList languageKeys()
{
    const Settings &settings = Settings::standard();
    const auto plain = [](const auto &value) { return value ? QVariant(*value) : QVariant(); };
    return {plain(settings.boolValue(u"ui.languageChosen"_s)), plain(settings.stringValue(u"app.language"_s)),
            plain(settings.stringListValue(u"AppleLanguages"_s))};
}

qreal opacityOf(QWidget *widget)
{
    return ShapeEffect::of(widget)->opacity();
}

} // namespace tst_account_area_detail

class AccountAreaTest : public QObject
{
    Q_OBJECT
    using Bench = tst_account_area_detail::AreaBench;
    using Sheet = AccountArea::Sheet;

private Q_SLOTS:
    void cleanup()
    {
        AppLanguage::resetForTesting();
        ThemeStore::shared().adopt(ColorTheme::theme(ColorTheme::kDefaultId), Date::now());
    }

    void signedOutButtonOpensTheAccountSheet()
    {
        Bench bench;
        AccountArea &area = bench.make();
        QVERIFY(area.signedOutLabel()->isVisibleTo(&area));
        QCOMPARE(area.signedOutLabel()->text(), u"Not signed in"_s);
        QVERIFY(area.signInPill()->isVisibleTo(&area));
        QVERIFY(!area.avatar()->isVisibleTo(&area));
        QVERIFY(!area.syncButton()->isVisibleTo(&area));
        QCOMPARE(area.chevronSurface()->y(), 14);
        QCOMPARE(tst_account_area_detail::opacityOf(area.chevronSurface()), 1.0);

        sidebar_test::clickThroughWindow(area.mainButton());
        bench.settle();
        QVERIFY(!area.isOpen());
        auto *sheet = qobject_cast<AccountSheet *>(area.sheet(Sheet::account));
        QVERIFY(sheet);
        QCOMPARE(sheet->start(), AccountSheetPage::account);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        sheet->reject();
        bench.settle();
        QVERIFY(!area.sheet(Sheet::account));

        // Signing in while it shows re-renders the label and the corner at once; a long name stays on one line.
        bench.signIn({{u"display_name"_s, u"Mia Chen with a rather long name that runs on and on"_s}});
        bench.settle();
        QVERIFY(area.nameLabel()->isVisibleTo(&area));
        QVERIFY(area.nameLabel()->text().startsWith(u"Mia Chen"_s));
        QVERIFY(area.nameLabel()->text().endsWith(u"…"_s));
        QVERIFY(!area.nameLabel()->wordWrap());
        // The name takes the room up to the corner controls' place.
        QVERIFY(area.nameLabel()->width() > 120);
        QVERIFY(area.nameLabel()->geometry().right() < area.syncSurface()->x());
        QVERIFY(!area.signInPill()->isVisibleTo(&area));
        QVERIFY(area.syncButton()->isVisibleTo(&area));
        QCOMPARE(area.chevronSurface()->y(), 18);
    }

    void signedInCornerSwapsAndLetsClicksThrough()
    {
        Bench bench;
        bench.signIn();
        AccountArea &area = bench.make();
        QVERIFY(area.avatar()->isVisibleTo(&area));
        QCOMPARE(area.nameLabel()->text(), u"Mia Chen"_s);
        QVERIFY(!area.signInPill()->isVisibleTo(&area));
        QCOMPARE(area.toolTip(), u"Account, language and settings"_s);
        QCOMPARE(area.accessibleName(), u"Account menu: Mia Chen"_s);
        QCOMPARE(area.chevronSurface()->y(), 18);

        // Pointer away: the sync button shows and takes the click aimed at the chevron's place.
        QVERIFY(area.syncButton()->isVisibleTo(&area));
        QVERIFY(area.syncTakesClicks());
        QCOMPARE(tst_account_area_detail::opacityOf(area.chevronSurface()), 0.0);
        QCOMPARE(ShapeEffect::of(area.chevronSurface())->scale(), 0.7);
        QCOMPARE(tst_account_area_detail::opacityOf(area.syncSurface()), 1.0);
        QWidget *hit = tst_account_area_detail::clickWhere(area.chevron());
        QVERIFY(hit == area.syncButton() || area.syncButton()->isAncestorOf(hit));
        QVERIFY(!area.isOpen());
        QVERIFY(bench.sync->isLocalDirty());
        bench.account.clock->advance(std::chrono::seconds(3));
        QTRY_COMPARE_WITH_TIMEOUT(bench.syncRuns, 1, test::kHangLimitMs);

        // Hovering swaps them; the chevron then opens the menu and points down.
        bench.hover(true);
        QVERIFY(area.chevronTakesClicks());
        QCOMPARE(tst_account_area_detail::opacityOf(area.chevronSurface()), 1.0);
        QCOMPARE(tst_account_area_detail::opacityOf(area.syncSurface()), 0.0);
        QCOMPARE(ShapeEffect::of(area.syncSurface())->scale(), 0.7);
        sidebar_test::clickThroughWindow(area.chevron());
        QVERIFY(area.isOpen());
        QCOMPARE(area.chevronRotation(), 180.0);
        // Open, the chevron stays even with the pointer away.
        bench.hover(false);
        QVERIFY(area.chevronTakesClicks());
        QCOMPARE(tst_account_area_detail::opacityOf(area.chevronSurface()), 1.0);

        // A second click on the chevron closes it, and is not also taken for an outside click.
        sidebar_test::clickThroughWindow(area.chevron());
        bench.settle();
        QVERIFY(!area.isOpen());
        QCOMPARE(area.chevronRotation(), 0.0);
        QVERIFY(!area.card());
        // Signed in, the label opens and closes it the same way.
        sidebar_test::clickThroughWindow(area.nameLabel());
        QVERIFY(area.isOpen());
        sidebar_test::clickThroughWindow(area.nameLabel());
        QVERIFY(!area.isOpen());
        bench.hover(false);
        QCOMPARE(tst_account_area_detail::opacityOf(area.syncSurface()), 1.0);
        QCOMPARE(bench.syncRuns, 1);
    }

    void unreadDotComesAndGoes()
    {
        Bench bench;
        bench.signIn();
        AccountArea &area = bench.make();
        QVERIFY(area.unreadDot()->isHidden());
        bench.setUnread(1);
        QVERIFY(area.unreadDotFade()->shown());
        bench.settle();
        QVERIFY(area.unreadDot()->isVisibleTo(&area));
        QCOMPARE(area.unreadDotFade()->amount(), 1.0);
        // On the avatar's top-trailing corner, 2 out.
        const QRect avatar = area.avatar()->geometry();
        QCOMPARE(area.unreadDot()->geometry().topRight(), avatar.topRight() + QPoint(2, -2));

        bench.setUnread(0);
        // It leaves with its fade and shrink rather than at once.
        QVERIFY(!area.unreadDotFade()->shown());
        QVERIFY(area.unreadDotFade()->isRunning());
        QVERIFY(area.unreadDot()->isVisibleTo(&area));
        bench.settle();
        QVERIFY(area.unreadDot()->isHidden());
        QCOMPARE(ShapeEffect::of(area.unreadDot())->scale(), AccountArea::kDotHiddenScale);
    }

    void signedInCardCountsAndRows()
    {
        Bench bench;
        bench.signIn({{u"display_name"_s, u"Mia Chen"_s}, {u"email"_s, u"x7f2k@privaterelay.appleid.com"_s}});
        MeetingProject *kept = bench.sidebar.recording(u"Kept"_s);
        bench.sidebar.recording(u"Old 1"_s, nullptr, true);
        bench.sidebar.recording(u"Old 2"_s, nullptr, true);
        AccountArea &area = bench.make();
        bench.setUnread(3);

        AccountMenuCard &card = bench.openCard();
        QVERIFY(card.accountHeader()->isVisibleTo(&card));
        QVERIFY(!card.signInRow()->isVisibleTo(&card));
        // The relay address is never shown; the shown name stands in.
        QCOMPARE(card.accountHeader()->accessibleName(), u"Account, Mia Chen"_s);
        QCOMPARE(card.messagesRow()->trailing(), std::optional<QString>(u"3"_s));
        QVERIFY(card.messagesRow()->dot());
        QCOMPARE(card.binRow()->trailing(), std::optional<QString>(u"2"_s));
        QCOMPARE(card.settingsRow()->trailing(), std::optional<QString>(u"Ctrl+,"_s));
        QCOMPARE(card.languageRow()->trailing(), std::optional<QString>(u"English"_s));
        // Signed in: the header, a divider, Messages and a second divider lead.
        const QList<QWidget *> items = card.shownItems();
        QCOMPARE(items.indexOf(card.messagesRow()), 2);
        QCOMPARE(items.at(3)->objectName(), u"menuDivider"_s);
        QCOMPARE(items.indexOf(card.languageRow()), 4);

        // Binning a recording while the card is open counts it; taking one back too.
        kept->setDeletedAt(bench.sidebar.library.clock->now());
        QVERIFY(bench.sidebar.library.store->save());
        bench.settle();
        QCOMPARE(card.binRow()->trailing(), std::optional<QString>(u"3"_s));
        // The unread count follows too.
        bench.setUnread(12);
        QCOMPARE(card.messagesRow()->trailing(), std::optional<QString>(u"12"_s));
        // The card is placed from the button's measured height, as wide as the button.
        QCOMPARE(area.cardGeometry().width(), area.width());
        QCOMPARE(area.cardGeometry().bottom() + 1, area.mapTo(area.window(), QPoint(0, 0)).y() - 8);

        // Escape closes it.
        sidebar_test::keyThroughWindow(&area, Qt::Key_Escape);
        QVERIFY(!area.isOpen());
    }

    void cardComesAndGoesAnchoredAtTheBottom()
    {
        Bench bench;
        bench.signIn();
        {
            // Before the first measurement the card is placed as if the button were 60 high.
            AccountAreaEnvironment environment;
            environment.account = bench.account.store.get();
            environment.inbox = bench.inbox.get();
            environment.sync = bench.sync.get();
            AccountArea unmeasured(std::move(environment));
            QCOMPARE(unmeasured.cardHeight(), AccountArea::kInitialHeight);
        }
        AccountArea &area = bench.make();
        QCOMPARE(area.cardHeight(), qreal(area.height()));
        area.toggleMenu();
        QPointer<AccountMenuCard> card = area.card();
        ShapeEffect *effect = ShapeEffect::of(card);
        QCOMPARE(effect->scale(), 0.9);
        QCOMPARE(effect->opacity(), 0.0);
        test::stepAnimations(&area, 60);
        QVERIFY(effect->scale() > 0.9 && effect->scale() < 1);
        QVERIFY(effect->opacity() > 0 && effect->opacity() < 1);
        // Growing about its bottom edge: drawn lower by half of what it lacks in height.
        QCOMPARE(effect->offset().y(), card->height() * (1 - effect->scale()) / 2);
        bench.settle();
        QCOMPARE(effect->scale(), 1.0);
        QCOMPARE(effect->opacity(), 1.0);

        area.closeMenu();
        QVERIFY(!area.card());
        QVERIFY(card);
        // Gone from clicks at once, while it shrinks towards 96 % and fades.
        QVERIFY(card->testAttribute(Qt::WA_TransparentForMouseEvents));
        test::stepAnimations(&area, 40);
        QVERIFY(effect->scale() >= 0.96 && effect->scale() < 1);
        QVERIFY(effect->opacity() < 1);
        bench.settle();
        QVERIFY(!card);
    }

    void binAndSettingsNavigateAfterClosing()
    {
        Bench bench;
        bench.signIn();
        AccountArea &area = bench.make();
        AppRouter &router = bench.sidebar.router;

        bench.openCard().binRow()->click();
        QVERIFY(!area.isOpen());
        QCOMPARE(router.currentRoute(), Route::trash());
        const qsizetype depth = router.stack().size();
        // The bin page already shows: only the card closes.
        bench.settle();
        bench.openCard().binRow()->click();
        QVERIFY(!area.isOpen());
        QCOMPARE(router.stack().size(), depth);
        QCOMPARE(router.currentRoute(), Route::trash());

        bench.settle();
        bench.openCard().settingsRow()->click();
        QVERIFY(!area.isOpen());
        QCOMPARE(router.currentRoute(), Route::settings());
    }

    void learnMoreGroupAndItsSheets()
    {
        Bench bench;
        bench.signIn();
        AccountArea &area = bench.make();
        AccountMenuCard *card = &bench.openCard();
        const int collapsed = card->height();
        card->moreRow()->click();
        // Half-way the group is partly revealed and faded.
        test::stepAnimations(card, 60);
        QVERIFY(card->groupShown() > 0 && card->groupShown() < 1);
        QVERIFY(tst_account_area_detail::opacityOf(card->subRows().first()) < 1);
        bench.settle();
        QCOMPARE(card->groupShown(), 1.0);
        QCOMPARE(tst_account_area_detail::opacityOf(card->subRows().first()), 1.0);
        QVERIFY(card->height() > collapsed + 4 * int(SubRow::kHeight) - 1);
        // The card grows upwards: its bottom stays 8 above the button.
        QCOMPARE(area.cardGeometry().bottom() + 1, area.mapTo(area.window(), QPoint(0, 0)).y() - 8);
        const QList<QWidget *> items = card->shownItems();
        QCOMPARE(items.indexOf(card->subRows().at(0)), items.indexOf(card->helpRow()) + 1);
        QCOMPARE(items.indexOf(card->moreRow()), items.indexOf(card->subRows().at(3)) + 1);
        QCOMPARE(card->subRows().at(3)->title(), u"Open Source Licenses"_s);

        // "Open Source Licenses": the card closes and the licences sheet is up in the same step.
        card->subRows().at(3)->click();
        QVERIFY(!area.isOpen());
        QVERIFY(area.sheet(Sheet::licenses));
        QCOMPARE(area.sheet(Sheet::licenses)->windowModality(), Qt::WindowModal);
        qobject_cast<SheetDialog *>(area.sheet(Sheet::licenses))->reject();
        bench.settle();
        QVERIFY(!area.sheet(Sheet::licenses));
        QVERIFY(!area.isOpen());

        // A new opening starts collapsed; "About Pelko" closes the card before the about box.
        card = &bench.openCard();
        QCOMPARE(card->groupShown(), 0.0);
        QVERIFY(!card->shownItems().contains(card->subRows().first()));
        card->toggleExpandedGroup(QString::fromLatin1(AccountMenuCard::kMoreKey));
        bench.settle();
        card->subRows().at(0)->click();
        QVERIFY(!area.isOpen());
        QCOMPARE(bench.aboutShown, 1);
    }

    void menuRowsHighlightOnHoverAndRunOnClick()
    {
        Bench bench;
        bench.signIn();
        AccountArea &area = bench.make();
        AccountMenuCard &card = bench.openCard();
        MenuRow *language = card.languageRow();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(language, &enter);
        QCOMPARE(language->buttonState().hoverAmount, 0.0);
        test::stepAnimations(language, 50);
        const qreal halfway = language->buttonState().hoverAmount;
        QVERIFY(halfway > 0 && halfway < 1);
        test::stepAnimations(language, 100);
        QCOMPARE(language->buttonState().hoverAmount, 1.0);
        QCOMPARE(MenuRowStyle::backgroundColor(language->buttonState()).alphaF(),
                 primaryTextColor().withOpacity(0.06).color().alphaF());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(language, &leave);
        test::stepAnimations(language, 150);
        QCOMPARE(MenuRowStyle::backgroundColor(language->buttonState()).alpha(), 0);

        // A click on a row reaches it through the window: the card closes and the picker comes up.
        sidebar_test::clickThroughWindow(language);
        QVERIFY(!area.isOpen());
        QVERIFY(area.sheet(Sheet::language));
        QVERIFY(tst_account_area_detail::sheetContent<LanguagePickerSheet>(area.sheet(Sheet::language)));
    }

    void helpFeedbackOpensTheAccountSheetLater()
    {
        Bench bench;
        bench.signIn();
        AccountArea &area = bench.make();
        bench.openCard().helpRow()->click();
        QVERIFY(!area.isOpen());
        auto *help = tst_account_area_detail::sheetContent<HelpCenterView>(area.sheet(Sheet::help));
        QVERIFY(help);
        help->feedbackButton()->click();
        QVERIFY(!area.sheet(Sheet::help));
        bench.account.clock->advance(std::chrono::milliseconds(349));
        QVERIFY(!area.sheet(Sheet::feedback));
        bench.account.clock->advance(std::chrono::milliseconds(1));
        auto *sheet = qobject_cast<AccountSheet *>(area.sheet(Sheet::feedback));
        QVERIFY(sheet);
        QCOMPARE(sheet->start(), AccountSheetPage::feedback);
    }

    void syncButtonStates()
    {
        Bench bench;
        bench.signIn();
        AppLanguage::applyLive(AppLanguage::zhHans);
        AccountArea &area = bench.make();
        SyncStatusButton *button = area.syncButton();
        SyncEngine &engine = *bench.sync;

        // Before any run.
        QCOMPARE(button->icon()->symbol(), u"icloud"_s);
        QCOMPARE(button->icon()->color(), secondaryTextColor().withOpacity(0.5));
        QCOMPARE(button->toolTip(), u"还没同步完成，点一下同步"_s);

        // After a good run, under Sage.
        ThemeStore::shared().adopt(ColorTheme::theme(u"Sage"), Date::now());
        engine.setSyncingForTesting(true);
        QVERIFY(button->icon()->isPulsing());
        QCOMPARE(button->toolTip(), u"正在同步…"_s);
        engine.setLastSyncedAt(Date::now());
        engine.setSyncingForTesting(false);
        const ColorTheme &sage = ColorTheme::theme(u"Sage");
        QCOMPARE(button->icon()->symbol(), u"checkmark.icloud.fill"_s);
        QCOMPARE(button->icon()->color(), dynamicColor(sage.textL, sage.textD));
        QCOMPARE(button->toolTip(), u"已同步，点一下再同步一次"_s);
        QVERIFY(!button->icon()->isPulsing());

        // After a failed run: the slashed cloud in orange, even with the earlier date.
        engine.setLastError(u"offline"_s);
        QCOMPARE(button->icon()->symbol(), u"icloud.slash"_s);
        QCOMPARE(button->icon()->color(), dynamicColor(0xFF9500, 0xFF9F0A));
        QCOMPARE(button->toolTip(), u"没有同步成功（offline），点一下重试"_s);
        QVERIFY(button->isEnabled());

        // A click during a run asks for one after it, and starts none meanwhile.
        engine.setSyncingForTesting(true);
        QVERIFY(button->isEnabled());
        tst_account_area_detail::clickWhere(button);
        QVERIFY(!area.isOpen());
        bench.account.clock->advance(std::chrono::seconds(5));
        QCoreApplication::processEvents();
        QCOMPARE(bench.syncRuns, 0);
        QVERIFY(engine.isPending());
        engine.setSyncingForTesting(false);
    }

    void pickerKeysThroughItsSheet()
    {
        Bench bench;
        bench.signIn();
        AccountArea &area = bench.make();
        Settings::standard().setString(u"app.language"_s, u"en"_s);
        DialogCenter::shared().setAlertPresenter({});
        const QVariantList before = tst_account_area_detail::languageKeys();

        // Escape acts as Cancel: the sheet closes and nothing is written.
        area.showSheet(Sheet::language);
        bench.settle();
        auto *picker = tst_account_area_detail::sheetContent<LanguagePickerSheet>(area.sheet(Sheet::language));
        QVERIFY(picker);
        QCOMPARE(picker->draft(), u"en"_s);
        picker->rows().at(2)->click();
        QCOMPARE(picker->draft(), u"ja"_s);
        sidebar_test::keyThroughWindow(area.sheet(Sheet::language), Qt::Key_Escape);
        bench.settle();
        QVERIFY(!area.sheet(Sheet::language));
        bench.account.clock->advance(std::chrono::seconds(1));
        QVERIFY(!DialogCenter::shared().current());
        QCOMPARE(tst_account_area_detail::languageKeys(), before);

        // Shown again, the draft is the stored language; Return acts as OK and the dialog follows 0.3 s later.
        area.showSheet(Sheet::language);
        bench.settle();
        picker = tst_account_area_detail::sheetContent<LanguagePickerSheet>(area.sheet(Sheet::language));
        QCOMPARE(picker->draft(), u"en"_s);
        picker->rows().at(1)->click();
        sidebar_test::keyThroughWindow(area.sheet(Sheet::language), Qt::Key_Return);
        bench.settle();
        QVERIFY(!area.sheet(Sheet::language));
        bench.account.clock->advance(std::chrono::milliseconds(299));
        QVERIFY(!DialogCenter::shared().current());
        bench.account.clock->advance(std::chrono::milliseconds(1));
        QVERIFY(DialogCenter::shared().current());
        QCOMPARE(DialogCenter::shared().current()->actions.at(1).title, u"Restart / 确定"_s);
        QCOMPARE(tst_account_area_detail::languageKeys(), before);
    }

    void languageChoices_data()
    {
        QTest::addColumn<QVariant>("stored"); // what "app.language" holds; invalid: nothing
        QTest::addColumn<QString>("chosen"); // the code of the row chosen; "" none
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("shown"); // "toast", "dialog" or ""
        QTest::newRow("same as stored") << QVariant(u"en"_s) << u"en"_s << false << false << u""_s;
        QTest::newRow("the shown one, another stored") << QVariant(u"ja"_s) << u"en"_s << false << true << u""_s;
        QTest::newRow("recording paused") << QVariant(u"en"_s) << u"fr"_s << true << false << u"toast"_s;
        QTest::newRow("another") << QVariant(u"en"_s) << u"fr"_s << false << false << u"dialog"_s;
        QTest::newRow("unknown stored, nothing chosen") << QVariant(u"de"_s) << u""_s << false << false << u""_s;
        QTest::newRow("number stored, nothing chosen") << QVariant(7) << u""_s << false << false << u""_s;
        QTest::newRow("nothing stored, English kept") << QVariant() << u""_s << false << false << u""_s;
    }
    void languageChoices()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, chosen);
        QFETCH(bool, recording);
        QFETCH(bool, written);
        QFETCH(QString, shown);
        Bench bench;
        Settings &settings = Settings::standard();
        if (stored.typeId() == QMetaType::QString)
            settings.setString(u"app.language"_s, stored.toString());
        else if (stored.isValid())
            settings.setInt(u"app.language"_s, stored.toInt());
        if (recording)
            bench.sidebar.recorder.setPhase(tst_account_area_detail::Phase::paused);
        QCOMPARE(bench.sidebar.recorder.isActive(), recording);
        SnackbarCenter toasts;
        DialogCenter dialogs;
        int closes = 0;
        LanguagePickerEnvironment env;
        env.recorder = &bench.sidebar.recorder;
        env.clock = bench.account.clock.get();
        env.toasts = &toasts;
        env.dialogs = &dialogs;
        env.currentLanguage = [] { return AppLanguage(AppLanguage::en); };
        env.start = [](const QString &, const QStringList &) { return false; };
        LanguagePickerSheet picker([&closes] { ++closes; }, env);
        picker.show();
        // No row is selected for a stored value that is no language; English when nothing is stored.
        const QString expectedDraft = !stored.isValid() ? u"en"_s : stored.typeId() == QMetaType::QString ? stored.toString() : QString();
        QCOMPARE(picker.draft(), expectedDraft);
        if (!chosen.isEmpty())
            picker.setDraft(chosen);
        const QVariantList before = tst_account_area_detail::languageKeys();
        picker.confirmDraft();
        QCOMPARE(closes, 1);
        bench.account.clock->advance(std::chrono::seconds(1));
        QCOMPARE(tst_account_area_detail::languageKeys() != before, written);
        if (written) {
            QCOMPARE(settings.boolValue(u"ui.languageChosen"_s), std::optional<bool>(true));
            QCOMPARE(settings.stringValue(u"app.language"_s), std::optional<QString>(chosen));
            QCOMPARE(settings.stringListValue(u"AppleLanguages"_s), std::optional<QStringList>(QStringList{chosen}));
        }
        QCOMPARE(toasts.current().has_value(), shown == u"toast");
        QCOMPARE(dialogs.current().has_value(), shown == u"dialog");
        if (shown == u"toast") {
            QCOMPARE(toasts.current()->message, u"Switch the language after recording ends"_s);
            // It goes by itself 4 s after it came, 0.3 s after the click.
            bench.account.clock->advance(std::chrono::milliseconds(3200));
            QVERIFY(toasts.current());
            bench.account.clock->advance(std::chrono::milliseconds(200));
            QVERIFY(!toasts.current());
        }
        if (recording)
            bench.sidebar.recorder.setPhase(tst_account_area_detail::Phase::idle);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        Bench bench;
        kit_test::RowLook look;
        const QString suffix = look.suffix();
        bench.sidebar.recording(u"Old"_s, nullptr, true);
        AccountArea &area = bench.make(720);
        QWidget *window = bench.sidebar.window.get();
        test::saveWidgetPng(&area, u"account-area-signed-out-"_s + suffix);

        bench.signIn({{u"display_name"_s, u"Mia Chen with a rather long name that runs on"_s},
                      {u"email"_s, u"mia@example.com"_s}});
        bench.setUnread(3);
        bench.sync->setLastSyncedAt(Date::now());
        bench.settle();
        test::saveWidgetPng(&area, u"account-area-signed-in-"_s + suffix);
        bench.hover(true);
        test::saveWidgetPng(&area, u"account-area-hovered-"_s + suffix);
        AccountMenuCard &card = bench.openCard();
        card.toggleExpandedGroup(QString::fromLatin1(AccountMenuCard::kMoreKey));
        bench.settle();
        test::saveWidgetPng(window, u"account-menu-open-"_s + suffix);
        test::saveWidgetPng(&card, u"account-menu-card-"_s + suffix);
        area.closeMenu();
        bench.hover(false);

        // The sync button in each state, side by side.
        {
            QWidget strip;
            strip.setAutoFillBackground(true);
            auto *row = new QHBoxLayout(&strip);
            QList<std::shared_ptr<SyncEngine>> engines;
            for (int state = 0; state < 4; ++state) {
                auto engine = std::make_shared<SyncEngine>();
                if (state == 1)
                    engine->setSyncingForTesting(true);
                if (state == 2)
                    engine->setLastSyncedAt(Date::now());
                if (state == 3)
                    engine->setLastError(u"offline"_s);
                auto *button = new SyncStatusButton(engine.get());
                button->setFixedSize(26, 26);
                row->addWidget(button);
                engines.append(engine);
            }
            strip.show();
            QCoreApplication::processEvents();
            test::saveWidgetPng(&strip, u"account-sync-states-"_s + suffix);
            for (const auto &engine : engines)
                engine->setSyncingForTesting(false);
        }

        area.showSheet(Sheet::language);
        bench.settle();
        auto *picker = tst_account_area_detail::sheetContent<LanguagePickerSheet>(area.sheet(Sheet::language));
        QVERIFY(picker);
        test::saveWidgetPng(area.sheet(Sheet::language), u"account-language-picker-"_s + suffix);
        qobject_cast<SheetDialog *>(area.sheet(Sheet::language))->dismiss();

        QWidget host;
        host.resize(640, 420);
        auto *dialogHost = new DialogHost(&host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        DialogCenter::shared().setAlertPresenter({});
        const AppLanguage current = AppLanguage::current();
        const AppLanguage chosen = current == AppLanguage::en ? AppLanguage::zhHans : AppLanguage::en;
        DialogCenter::shared().present(LanguagePickerSheet::restartDialog(chosen, current, [] {}));
        test::stepAnimations(dialogHost, 1500);
        QVERIFY(dialogHost->card());
        test::stepAnimations(dialogHost->card(), 1500);
        test::saveWidgetPng(&host, u"account-restart-dialog-"_s + suffix);
        DialogCenter::shared().dismiss();
        // The host routed dialogs to system alerts; later tests expect the overlay again.
        DialogCenter::shared().setAlertPresenter({});
    }
};

PELKO_TEST(AccountAreaTest)

} // namespace pelko

#include "tst_account_area.moc"
