// The account area's parts without the window: menu rows and their style, the menu card's texts, the sync
// status's tooltips, and the language choice with its restart dialog and relaunch (a process starter that
// succeeds and one that fails).
#include "account/account_error.h"
#include "account/account_user.h"
#include "core/app_language.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "ui/account/avatar/account_avatar.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/language_picker_sheet.h"
#include "ui/sidebar/account/menu_row.h"
#include "ui/sidebar/account/sync_status_button.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"
#include "sidebar_test_window.h"

#include <QImage>
#include <QLabel>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

// Checks the parts of the account area at two levels. Menu row style, card texts, sync tooltips
// and the restart dialog are asked for directly as values, while opening, painting and animation
// are tested on a whole AccountArea inside a shown test window. Collaborators reach the code
// through environment structs, so a test hands in its own Settings, toast and dialog centres and
// lambdas, and reads the outcome from them. Language, look and reduce motion are shared by the
// whole process, so a test that changes one puts it back for those that follow.
class AccountMenuPartsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menuRowChevronTrailingAndDot()
    {
        // Disclosure has three states: no value means the row has no chevron at all, false means a
        // closed one at 0 degrees, and true an open one at -90. An empty optional and false must
        // therefore not be treated alike.
        const struct {
            std::optional<bool> disclosure;
            std::optional<qreal> rotation;
        } cases[] = {{std::nullopt, std::nullopt}, {false, 0.0}, {true, -90.0}};
        // Each case gets a new row, so no turn is left over from the case before. The angle is
        // read straight after setDisclosure(), which means that a row that was never shown must
        // take its end angle at once instead of starting to turn.
        for (const auto &c : cases) {
            MenuRow row(u"bell"_s, u"Messages"_s, {});
            row.setDisclosure(c.disclosure);
            QCOMPARE(row.chevronRotation(), c.rotation);
            QCOMPARE(row.labelLayout().chevron.has_value(), c.disclosure.has_value());
        }
        MenuRow row(u"bell"_s, u"Messages"_s, {});
        // The layout depends on the row's width, so the row is sized before labelLayout() is asked
        // for. With trailing text, dot and chevron all set, the optional rectangles read below
        // have values.
        row.resize(240, int(MenuRow::kHeight));
        row.setTrailing(u"12"_s);
        row.setDot(true);
        row.setDisclosure(false);
        const MenuRowLayout layout = row.labelLayout();
        // The comparisons are strict, so neighbours may not even touch. Chained together they fix
        // the order from left to right: title, trailing text, dot, chevron.
        QVERIFY(layout.title.right() < layout.trailing->left());
        QVERIFY(layout.trailing->right() < layout.dot->left());
        QVERIFY(layout.dot->right() < layout.chevron->left());
        // The row was resized to kHeight, so this pins the constant itself to 36.
        QCOMPARE(row.height(), 36);
    }

    void rowHighlightFollowsStateButNeverDisabled()
    {
        // The state's values are, in order, enabled, pressed, hovered, and the amounts of hover
        // and press from 0 to 1, as the two named states further down show. The last two cases are
        // disabled but carry full amounts, which must not bring the highlight back.
        const struct {
            ButtonState state;
            int alpha255; // of the primary colour's alpha, scaled
            bool clear;
        } cases[] = {
            {{true, false, false, 0, 0}, 0, true},
            {{true, true, true, 1, 1}, 0, false},
            {{true, false, true, 1, 0}, 0, false},
            {{false, true, true, 1, 1}, 0, true},
            {{false, false, true, 1, 0}, 0, true},
        };
        // This loop looks only at whether there is any background. How strong it is gets compared
        // separately below.
        for (const auto &c : cases)
            QCOMPARE(MenuRowStyle::backgroundColor(c.state).alpha() == 0, c.clear);
        // Both states are enabled and fully hovered and differ only in the press, so the
        // comparison shows that a press makes the highlight stronger than hovering alone.
        const ButtonState pressed{true, true, true, 1, 1};
        const ButtonState hovered{true, false, true, 1, 0};
        QVERIFY(MenuRowStyle::backgroundColor(pressed).alphaF() > MenuRowStyle::backgroundColor(hovered).alphaF());
    }

    void subRowWithoutActionIsInert()
    {
        // The counter is declared before the rows because the live row's action keeps a reference
        // to it, and locals are destroyed in reverse order.
        int runs = 0;
        SubRow live(u"Privacy Policy"_s, [&runs] { ++runs; });
        SubRow inert(u"Nothing"_s);
        live.resize(200, 32);
        inert.resize(200, 32);
        // A sub-row takes its enabled state from whether it was given an action. The title colour
        // must differ too, so that an inert row can be told apart by sight.
        QVERIFY(live.isEnabled());
        QVERIFY(!inert.isEnabled());
        QVERIFY(live.titleColor() != inert.titleColor());
        QTest::mouseClick(&inert, Qt::LeftButton, {}, inert.rect().center());
        QTest::mouseClick(&live, Qt::LeftButton, {}, live.rect().center());
        // One total covers both clicks: the live row ran its action exactly once, and the click on
        // the row without an action added nothing.
        QCOMPARE(runs, 1);
        QCOMPARE(live.height(), 32);
    }

    void cardTexts()
    {
        // Zero and negative counts give no text at all, not "0", so the caller can leave the
        // trailing text out. Large counts come back in full, without grouping marks or a cap, as
        // 1234567 shows below.
        QCOMPARE(AccountMenuCard::countText(0), std::nullopt);
        QCOMPARE(AccountMenuCard::countText(-2), std::nullopt);
        QCOMPARE(AccountMenuCard::countText(3), std::optional<QString>(u"3"_s));
        QCOMPARE(AccountMenuCard::countText(1234567), std::optional<QString>(u"1234567"_s));

        // One Settings object goes through nothing stored, a code that is not offered, a value of
        // the wrong type, and a valid code. The first three fall back to English, and the last
        // shows that an earlier bad value does not stick.
        Settings settings;
        QCOMPARE(AccountMenuCard::languageName(settings), u"English"_s);
        settings.setString(u"app.language"_s, u"de"_s);
        QCOMPARE(AccountMenuCard::languageName(settings), u"English"_s);
        settings.setInt(u"app.language"_s, 7);
        QCOMPARE(AccountMenuCard::languageName(settings), u"English"_s);
        settings.setString(u"app.language"_s, u"ja"_s);
        QCOMPARE(AccountMenuCard::languageName(settings), AppLanguage(AppLanguage::ja).nativeName());

        AccountUser user;
        user.id = u"u1"_s;
        user.displayName = u"Mia"_s;
        user.email = u"mia@example.com"_s;
        QCOMPARE(AccountMenuCard::accountSubtitle(user), u"mia@example.com"_s);
        // A relay address is treated like a missing one: the subtitle falls back to the display
        // name.
        user.email = u"abc123@privaterelay.appleid.com"_s;
        QCOMPARE(AccountMenuCard::accountSubtitle(user), u"Mia"_s);
        user.email.reset();
        QCOMPARE(AccountMenuCard::accountSubtitle(user), u"Mia"_s);
    }

    void syncTooltips()
    {
        // Starts from a known language state. The stored choice and the live language are both set
        // to Chinese here, but only the live one changes further down, and the tooltips follow it.
        AppLanguage::resetForTesting();
        Settings::standard().setString(u"app.language"_s, u"zh-Hans"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(SyncStatusButton::tooltipFor(SyncCloudIcon::State::notSynced), u"还没同步完成，点一下同步"_s);
        QCOMPARE(SyncStatusButton::tooltipFor(SyncCloudIcon::State::synced), u"已同步，点一下再同步一次"_s);
        QCOMPARE(SyncStatusButton::tooltipFor(SyncCloudIcon::State::failed, u"offline"_s),
                 u"没有同步成功（offline），点一下重试"_s);
        // An error that is a sentence loses its stop inside the brackets.
        const AccountError unavailable(AccountError::serverUnavailable);
        QCOMPARE(SyncStatusButton::tooltipFor(SyncCloudIcon::State::failed, unavailable.description()),
                 u"没有同步成功（暂时连不上 Pelko 服务器，请稍后再试），点一下重试"_s);
        // Only the live language is switched. The same AccountError object then describes itself
        // in English, so its text is made when description() is called, and callers must not hold
        // on to it across a language change.
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(SyncStatusButton::tooltipFor(SyncCloudIcon::State::failed, u"offline"_s),
                 u"Not synced (offline). Click to retry"_s);
        QCOMPARE(SyncStatusButton::tooltipFor(SyncCloudIcon::State::failed, unavailable.description()),
                 u"Not synced (Can’t reach the Pelko server right now. Try again later). Click to retry"_s);
        QCOMPARE(SyncStatusButton::tooltipFor(SyncCloudIcon::State::syncing), u"Syncing…"_s);
        AppLanguage::resetForTesting();
    }

    void restartDialogInBothLanguages()
    {
        // The first argument is the language to switch to and the second the one now shown. The
        // Chinese sentence therefore comes first and names English as the target, with the English
        // wording after it.
        const DialogModel model =
            LanguagePickerSheet::restartDialog(AppLanguage::en, AppLanguage::zhHans, [] {});
        QCOMPARE(model.title, u"需要重启才能切换语言，确定吗？\nRestart to switch the language?"_s);
        QCOMPARE(model.message, u"Pelko 会重新打开，界面切换为English。录音和修改都已保存。\n\n"
                                u"Pelko will reopen in English. Your recordings and edits are saved."_s);
        // The order of the actions matters to callers: cancel is at index 0 and the restart at
        // index 1, and languageChoiceOutcomes() reads the restart by that index.
        QCOMPARE(model.actions.size(), 2);
        QCOMPARE(model.actions[0].title, u"取消 / Cancel"_s);
        QCOMPARE(model.actions[0].kind, DialogAction::Kind::cancel);
        QCOMPARE(model.actions[1].title, u"确定 / Restart"_s);
        QCOMPARE(model.width, 400.0);
        // A guest's library does not outlive the restart, and the dialog says so.
        const DialogModel guest =
            LanguagePickerSheet::restartDialog(AppLanguage::en, AppLanguage::zhHans, [] {}, false);
        QCOMPARE(guest.message, u"Pelko 会重新打开，界面切换为English。没有登录时做的内容不会保留。\n\n"
                                u"Pelko will reopen in English. What you made without signing in is not kept."_s);
    }

    void languageChoiceOutcomes()
    {
        // The environment holds plain pointers to these three objects, so they are declared before
        // it and outlive it.
        Settings settings;
        SnackbarCenter toasts;
        DialogCenter dialogs;
        LanguagePickerEnvironment env;
        env.settings = &settings;
        env.toasts = &toasts;
        env.dialogs = &dialogs;
        // The shown language comes from this function and not from the process. That is why the
        // toast below is expected in Chinese although AppLanguage itself is left alone here.
        env.currentLanguage = [] { return AppLanguage(AppLanguage::zhHans); };
        // The stored language differs from the shown one on purpose. Choosing the shown language
        // must still overwrite the stale "ja", even though no restart is needed.
        settings.setString(u"app.language"_s, u"ja"_s);

        // The language already shown: stored, nothing shown.
        LanguagePickerSheet::applyLanguageChoice(AppLanguage::zhHans, false, env);
        QCOMPARE(settings.stringValue(u"app.language"_s), std::optional<QString>(u"zh-Hans"_s));
        QCOMPARE(settings.boolValue(u"ui.languageChosen"_s), std::optional<bool>(true));
        // A choice writes three keys together: the code, the mark that the user has chosen, and
        // this list, which must hold just the one language.
        QCOMPARE(settings.stringListValue(u"AppleLanguages"_s), std::optional<QStringList>(QStringList{u"zh-Hans"_s}));
        QVERIFY(!toasts.current());
        QVERIFY(!dialogs.current());

        // During a recording: the toast, nothing written.
        LanguagePickerSheet::applyLanguageChoice(AppLanguage::en, true, env);
        QVERIFY(toasts.current());
        QCOMPARE(toasts.current()->message, u"录音结束后再切换语言"_s);
        QCOMPARE(settings.stringValue(u"app.language"_s), std::optional<QString>(u"zh-Hans"_s));
        QVERIFY(!dialogs.current());

        // With no recording running and a language other than the shown one, the choice goes to
        // the restart dialog.
        LanguagePickerSheet::applyLanguageChoice(AppLanguage::en, false, env);
        QVERIFY(dialogs.current());
        QCOMPARE(dialogs.current()->actions[1].title, u"确定 / Restart"_s);
    }

    // Signed out, the words are drawn in the look's text colour and "Sign In" white on the brand colour; a change
    // of look recolours them.
    void signedOutWordsFollowTheLook()
    {
        auto window = sidebar_test::shownWindow(320, 600);
        Settings settings;
        AccountAreaEnvironment env;
        env.settings = &settings;
        auto *area = new AccountArea(std::move(env), window.get());
        area->setGeometry(10, 500, 260, area->sizeHint().height());
        area->show();
        QCoreApplication::processEvents();
        // Inside the label, clear of its rounded ends.
        const auto inkOf = [area](QLabel *label, const QColor &background) {
            // Half the height is the radius of a fully rounded end. A label 100 wide and 24 high
            // is grabbed from x = 12 over a width of 76. The grab is made from the area, so what
            // lies behind the label is in the picture too.
            const int end = label->height() / 2;
            const QImage image =
                area->grab(QRect(label->mapTo(area, QPoint(end, 0)), label->size() - QSize(2 * end, 0))).toImage();
            // The pixel farthest from the background is the middle of a stroke.
            QColor ink = background;
            // Starting at -1 lets the first pixel win even at distance 0. A label without any
            // drawn text then returns the background colour, and the comparison with the expected
            // ink fails.
            int farthest = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    const int distance = std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green())
                                         + std::abs(pixel.blue() - background.blue());
                    if (distance > farthest) {
                        farthest = distance;
                        ink = pixel;
                    }
                }
            return ink;
        };
        // The limit is on the sum over three channels: differences of 10, 10 and 10 pass with 30,
        // while 20, 10 and 10 make 40 and fail. This leaves room for smoothed strokes that do not
        // quite reach the full colour.
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
        };
        // A failing QVERIFY2 returns from the function at once, so the look is put back by a guard
        // and not by a last line.
        const auto guard = qScopeGuard([] { kit_test::useLook(u"light"_s); });
        // The same area goes through both looks without being rebuilt, so it has to recolour
        // itself. The expected colours are read inside the loop because they depend on the look in
        // force.
        for (const QString &look : {u"light"_s, u"dark"_s}) {
            kit_test::useLook(look);
            QCoreApplication::processEvents();
            const QColor text = primaryTextColor().color();
            const QColor brand = themeBrandColor().color();
            const QImage pill = area->grab(QRect(area->signInPill()->mapTo(area, QPoint(0, 0)), area->signInPill()->size())).toImage();
            // Two pixels in at half height is where a rounded end reaches furthest left, so this
            // pixel is the pill's fill and lies before the text.
            QVERIFY2(near(pill.pixelColor(2, pill.height() / 2), brand), qPrintable(look));
            QVERIFY2(near(inkOf(area->signInPill(), brand), Qt::white), qPrintable(look));
            const QColor background = area->grab(QRect(area->signedOutLabel()->mapTo(area, QPoint(0, 0)), QSize(1, 1)))
                                          .toImage()
                                          .pixelColor(0, 0);
            // The text colour may be translucent: its ink is that colour over the background.
            const qreal alpha = text.alphaF();
            // This is ordinary blending per channel. Black text at alpha 0.85 over white gives 0 ×
            // 0.85 + 1 × 0.15 = 0.15, about 38 of 255, which is what the darkest part of a stroke
            // should show.
            const QColor over = QColor::fromRgbF(text.redF() * alpha + background.redF() * (1 - alpha),
                                                 text.greenF() * alpha + background.greenF() * (1 - alpha),
                                                 text.blueF() * alpha + background.blueF() * (1 - alpha));
            QVERIFY2(near(inkOf(area->signedOutLabel(), background), over), qPrintable(look));
        }
    }

    void signedOutAreaOpensAndClosesItsCard()
    {
        auto window = sidebar_test::shownWindow(320, 600);
        Settings settings;
        AccountAreaEnvironment env;
        env.settings = &settings;
        env.showAbout = [] {};
        auto *area = new AccountArea(std::move(env), window.get());
        area->setGeometry(10, 500, 260, area->sizeHint().height());
        area->show();
        QCoreApplication::processEvents();
        QVERIFY(area->signedOutLabel()->isVisibleTo(area));
        QVERIFY(area->signInPill()->isVisibleTo(area));
        QVERIFY(!area->avatar()->isVisibleTo(area));
        QVERIFY(!area->syncButton()->isVisibleTo(area));
        QCOMPARE(area->chevronSurface()->y(), 14);
        QVERIFY(area->chevronTakesClicks());

        sidebar_test::clickThroughWindow(area->chevron());
        QVERIFY(area->isOpen());
        QVERIFY(area->card());
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge.
        // With the area at y = 500 the card must end at 492, a gap of 8 above it.
        QCOMPARE(area->cardGeometry().bottom() + 1, area->y() - 8);
        QCOMPARE(area->cardGeometry().width(), area->width());
        QVERIFY(area->card()->signInRow()->isVisibleTo(area->card()));
        QVERIFY(!area->card()->messagesRow()->isVisibleTo(area->card()));
        QCOMPARE(area->card()->settingsRow()->trailing(), std::optional<QString>(u"Ctrl+,"_s));
        QCOMPARE(area->card()->languageRow()->trailing(), std::optional<QString>(u"English"_s));

        // "Learn More" shows the four sub-rows before itself, and hides them again.
        AccountMenuCard *card = area->card();
        card->moreRow()->click();
        // The animation is moved on by hand, so the test does not wait for real time. The group's
        // share and the order of items are read once it has reached its end.
        test::stepAnimations(card, 1000);
        QCOMPARE(card->groupShown(), 1.0);
        QList<QWidget *> items = card->shownItems();
        // The two index checks fix the sub-rows between the help row and "Learn More". With help
        // at position i, four sub-rows take i + 1 to i + 4 and "Learn More" moves to i + 5.
        QCOMPARE(items.indexOf(card->subRows().first()), items.indexOf(card->helpRow()) + 1);
        QCOMPARE(items.indexOf(card->moreRow()), items.indexOf(card->subRows().last()) + 1);
        QCOMPARE(card->moreRow()->disclosure(), std::optional<bool>(true));
        card->moreRow()->click();
        test::stepAnimations(card, 1000);
        QVERIFY(!card->shownItems().contains(card->subRows().first()));
        QCOMPARE(card->groupShown(), 0.0);

        // A second click on the chevron closes the menu, and does not also count as an outside click.
        sidebar_test::clickThroughWindow(area->chevron());
        QVERIFY(!area->isOpen());
        QVERIFY(!area->card());

        // Escape closes an open card; the next opening starts collapsed.
        area->toggleMenu();
        // The card was destroyed on closing, so this is a new one. It has no expanded value at
        // all, which is not the same as holding false from the last time.
        QVERIFY(area->card()->expanded() == std::nullopt);
        sidebar_test::keyThroughWindow(area, Qt::Key_Escape);
        QVERIFY(!area->isOpen());
    }

    void learnMoreTurnsItsChevronAndRevealsItsGroup_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    // "Learn More" turns its chevron up while its group opens, both on the spring of the change, and back while
    // it closes; with reduce motion both stand in their new places at once.
    void learnMoreTurnsItsChevronAndRevealsItsGroup()
    {
        QFETCH(bool, reduceMotion);
        // Reduce motion is one switch for the whole process. It is set before the area is built,
        // and the guard clears it even when a check ends the test early.
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        auto window = sidebar_test::shownWindow(320, 600);
        Settings settings;
        AccountAreaEnvironment env;
        env.settings = &settings;
        env.showAbout = [] {};
        auto *area = new AccountArea(std::move(env), window.get());
        area->setGeometry(10, 500, 260, area->sizeHint().height());
        area->show();
        sidebar_test::clickThroughWindow(area->chevron());
        AccountMenuCard *card = area->card();
        QVERIFY(card);
        // The card's own opening is run to its end first, so that what is measured afterwards
        // comes from "Learn More" alone.
        test::stepAnimations(window.get(), 1000);
        QCOMPARE(card->moreRow()->chevronRotation(), std::optional<qreal>(0.0));

        // The first pass opens the group and ends at -90, the second closes it and ends at 0. The
        // sign of the end value also picks the expected share of the group, 1 or 0.
        for (const qreal end : {-90.0, 0.0}) {
            card->moreRow()->click();
            if (!reduceMotion) {
                test::stepAnimations(card, 40);
                // If the chevron were missing, value_or(end) would give -90 or 0, and both fail
                // the strict range check below.
                const qreal turn = card->moreRow()->chevronRotation().value_or(end);
                QVERIFY2(turn > -90 && turn < 0, qPrintable(QString::number(turn)));
                QVERIFY2(card->groupShown() > 0 && card->groupShown() < 1, qPrintable(QString::number(card->groupShown())));
                test::stepAnimations(card, 2000);
            }
            QCOMPARE(card->moreRow()->chevronRotation(), std::optional<qreal>(end));
            QCOMPARE(card->groupShown(), end < 0 ? 1.0 : 0.0);
        }
    }

    void relaunchQuitsOnlyWhenTheNewInstanceStarted()
    {
        // Each outcome gets fresh settings, toasts and counters, so nothing from the failed start
        // can be mistaken for a result of the successful one.
        for (const bool starts : {false, true}) {
            Settings settings;
            SnackbarCenter toasts;
            int quits = 0;
            QStringList startedWith;
            LanguagePickerEnvironment env;
            env.settings = &settings;
            env.toasts = &toasts;
            env.currentLanguage = [] { return AppLanguage(AppLanguage::en); };
            env.requestQuit = [&quits] { ++quits; };
            bool writtenBeforeStart = false;
            env.start = [&](const QString &, const QStringList &arguments) -> bool {
                // The keys are written before the start is asked for.
                writtenBeforeStart = settings.stringValue(u"app.language"_s) == u"fr"_s;
                startedWith = arguments;
                return starts;
            };
            QCOMPARE(LanguagePickerSheet::saveLanguageAndRelaunch(AppLanguage::fr, env), starts);
            QVERIFY(writtenBeforeStart);
            // Lets a quit that was posted to the event loop run before it is counted. Without
            // this, a count of 0 after a failed start would prove little.
            QCoreApplication::processEvents();
            QCOMPARE(quits, starts ? 1 : 0);
            QCOMPARE(toasts.current().has_value(), !starts);
            if (!starts)
                QCOMPARE(toasts.current()->message,
                         u"Pelko couldn’t reopen. Quit and open it again to use the new language."_s);
            // The last argument carries this process's own id, so that the new instance knows
            // which process has to be gone first.
            QCOMPARE(startedWith.last(),
                     QLatin1StringView(kAfterExitArgument) + QString::number(QCoreApplication::applicationPid()));
            // Checked for both outcomes: the language stays stored when the start fails, which is
            // what makes the toast's advice to quit and reopen work.
            QCOMPARE(settings.stringListValue(u"AppleLanguages"_s), std::optional<QStringList>(QStringList{u"fr"_s}));
        }
        // A relaunch of a relaunch waits only for its own predecessor.
        QCOMPARE(relaunchArguments({u"--after-exit=12"_s, u"x"_s}, 40), QStringList({u"x"_s, u"--after-exit=40"_s}));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its meta-object code comes from the .moc file
// included at the end. Qt Test finds the slots through that code.
PELKO_TEST(AccountMenuPartsTest)

} // namespace pelko

#include "tst_account_menu.moc"
