// A keyboard user in the real window: Tab and Shift+Tab show where the focus went, a click hides that again.
#include "app/app_router.h"
#include "app/recording_toolbar_buttons.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "model/route.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/dialog_center.h"
#include "recording/recording_controller.h"
#include "support/test_registry.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/menu_picker_views.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/live/live_segmented.h"
#include "ui/settings/appearance_page.h"
#include "ui/settings/appearance_tiles.h"
#include "ui/settings/help_center_view.h"
#include "ui/settings/mac_settings_page.h"
#include "ui/settings/settings_view.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/language_picker_sheet.h"
#include "ui/sidebar/account/menu_row.h"
#include "ui/sidebar/support/sidebar_row_button.h"
#include "ui/upload/upload_view.h"
#include "walk/walk_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace pelko::tst_keyboard_focus_detail {

// The share of the pixels in a band 1 to 3 pixels outside `control` (in `window`'s coordinates) drawn in `color`.
double bandShare(const QImage &window, const QRect &control, const QColor &color)
{
    int inColor = 0;
    int all = 0;
    const QRect outer = control.adjusted(-3, -3, 3, 3);
    const QRect inner = control.adjusted(-1, -1, 1, 1);
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (inner.contains(x, y) || !window.rect().contains(x, y))
                continue;
            const QColor pixel = window.pixelColor(x, y);
            const int distance = std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green())
                               + std::abs(pixel.blue() - color.blue());
            ++all;
            if (distance < 90)
                ++inColor;
        }
    }
    return all ? double(inColor) / all : 0;
}

// Makes `window` the active one, as the window system does for the window a user works in.
void activate(test::WalkWindow &walk, QWidget *window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    walk.settle();
}

// Presses `key` (Tab or Shift+Tab) on whatever has the focus, at most `presses` times, until `wanted` says yes to the
// focused widget; returns that widget, or none.
QWidget *keyTo(test::WalkWindow &walk, QWidget *window, const std::function<bool(QWidget *)> &wanted, int presses = 80,
               Qt::Key key = Qt::Key_Tab)
{
    for (int press = 0; press < presses; ++press) {
        QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(focused, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        walk.settle(0.1);
        if (QApplication::focusWidget() && wanted(QApplication::focusWidget()))
            return QApplication::focusWidget();
    }
    return nullptr;
}

// Presses `key` on whatever has the focus (the window when nothing has), as the window system delivers it.
void press(test::WalkWindow &walk, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : walk.window();
    QTest::keyClick(focused, key, modifiers);
    walk.settle(0.1);
}

QString describe(const QWidget *widget)
{
    if (!widget)
        return u"nothing"_s;
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    const QString name = widget->accessibleName().isEmpty() && button ? button->text() : widget->accessibleName();
    return u"%1 \"%2\""_s.arg(QString::fromLatin1(widget->metaObject()->className()), name);
}

// The main window's dialog card, while it shows one.
QWidget *dialogCard(test::WalkWindow &walk)
{
    auto *host = walk.root()->findChild<DialogHost *>();
    return host && host->card() && host->card()->isVisible() ? host->card() : nullptr;
}

// Tab and Shift+Tab, `presses` times each, keep the focus on the buttons of `card`, and come round to where they
// started.
void verifyTabStaysIn(test::WalkWindow &walk, QWidget *card, int presses)
{
    QWidget *start = QApplication::focusWidget();
    bool cameRound = false;
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        for (int i = 0; i < presses; ++i) {
            press(walk, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget *focused = QApplication::focusWidget();
            QVERIFY2(focused && card->isAncestorOf(focused) && qobject_cast<QAbstractButton *>(focused),
                     qPrintable(u"%1 %2 of the dialog: the focus went to %3"_s
                                    .arg(key == Qt::Key_Tab ? u"Tab"_s : u"Shift+Tab"_s)
                                    .arg(i + 1)
                                    .arg(describe(focused))));
            cameRound = cameRound || focused == start;
        }
    }
    QVERIFY2(cameRound, "Tab goes round the dialog's buttons");
}

} // namespace pelko::tst_keyboard_focus_detail

namespace pelko {

class KeyboardFocusRingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void focusIsShownWhereTheKeysTookIt_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("thenClick");
        QTest::newRow("Tab, light, en") << false << u"en"_s << int(Qt::Key_Tab) << false;
        QTest::newRow("Shift+Tab, dark, zh-Hans") << true << u"zh-Hans"_s << int(Qt::Key_Backtab) << false;
        QTest::newRow("Tab then a click, light, en") << false << u"en"_s << int(Qt::Key_Tab) << true;
    }
    // The controls draw themselves: without a ring of its own a focused button looks exactly like the others, so a
    // keyboard user tabbing through the window cannot tell where Return or Space would act.
    void focusIsShownWhereTheKeysTookIt()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(int, key);
        QFETCH(bool, thenClick);
        test::WalkWindow walk(test::WalkAccount::guest, test::Look{dark, language});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        QWidget *window = walk.window();
        tst_keyboard_focus_detail::activate(walk, window);

        // On to the first button the key reaches.
        auto *button = qobject_cast<QAbstractButton *>(tst_keyboard_focus_detail::keyTo(
            walk, window, [](QWidget *focused) { return qobject_cast<QAbstractButton *>(focused) != nullptr; }, 30,
            Qt::Key(key)));
        QVERIFY2(button, "the keys reach a button of the window");
        if (thenClick) {
            QTest::mouseClick(button, Qt::LeftButton);
            walk.settle();
        }
        QVERIFY(walk.visit(u"keys > %1"_s.arg(button->accessibleName().isEmpty() ? button->text() : button->accessibleName())));
        const QImage picture = window->grab().toImage();
        const QRect control(button->mapTo(window, QPoint(0, 0)), button->size());
        const QColor accent = window->palette().color(QPalette::Active, QPalette::Highlight);
        const double share = tst_keyboard_focus_detail::bandShare(picture, control, accent);
        if (thenClick)
            QVERIFY2(share < 0.2, qPrintable(u"after the click the ring is gone (%1 of the band is in the accent)"_s.arg(share)));
        else
            QVERIFY2(share > 0.4, qPrintable(u"%1 is outlined in the accent (%2 of the band around it is)"_s
                                                 .arg(button->accessibleName())
                                                 .arg(share)));
        walk.verifyClean();
    }

    void pickersTakeTheKeyboard_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("opener");
        QTest::newRow("settings, Space, light, en") << false << u"en"_s << int(Qt::Key_Comma) << int(Qt::Key_Space);
        QTest::newRow("settings, Down, dark, zh-Hans") << true << u"zh-Hans"_s << int(Qt::Key_Comma) << int(Qt::Key_Down);
        QTest::newRow("workspace, Return, light, en") << false << u"en"_s << int(Qt::Key_2) << int(Qt::Key_Return);
    }
    // A pop-up menu control (the summaries' purpose, the microphone, the recording language) is a choice like any
    // other: Tab reaches it, a key opens its menu and the arrows and Return pick another entry. A choice the
    // keyboard cannot get to leaves a keyboard user with the value it happens to have.
    void pickersTakeTheKeyboard()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(int, page);
        QFETCH(int, opener);
        test::WalkWindow walk(test::WalkAccount::guest, test::Look{dark, language});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        QWidget *window = walk.window();
        tst_keyboard_focus_detail::activate(walk, window);
        QTest::keyClick(window, Qt::Key(page), Qt::ControlModifier);
        walk.settleAtRest();

        auto *picker = qobject_cast<MenuPickerBase *>(tst_keyboard_focus_detail::keyTo(
            walk, window, [](QWidget *focused) { return qobject_cast<MenuPickerBase *>(focused) != nullptr; }));
        QVERIFY2(picker, "Tab reaches a pop-up menu control of the page");
        const QString before = picker->selection();
        QTest::keyClick(picker, Qt::Key(opener));
        walk.settle();
        QMenu *menu = picker->menu();
        QVERIFY2(menu->isVisible(), "the key opens the control's menu");
        QVERIFY(menu->activeAction() && menu->activeAction()->isChecked());
        // The entry after the chosen one, or before it when the chosen one is the last.
        const QList<QAction *> entries = menu->actions();
        const bool last = entries.indexOf(menu->activeAction()) == entries.size() - 1;
        QTest::keyClick(menu, last ? Qt::Key_Up : Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        walk.settle();
        QVERIFY(!menu->isVisible());
        QVERIFY2(picker->selection() != before, qPrintable(u"the keys chose another entry than %1"_s.arg(before)));
        QVERIFY(walk.visit(u"keys > %1 > another entry"_s.arg(picker->accessibleName())));
        walk.verifyClean();
    }

    void settingsRowsOpenByKeyboard_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("page");
        QTest::newRow("Offline, light, en") << false << u"en"_s << int(MacSettingsPage::offline);
        QTest::newRow("Export, dark, zh-Hans") << true << u"zh-Hans"_s << int(MacSettingsPage::export_);
    }
    // The rows of the settings' last section open a page each; with the keyboard as with the pointer: Tab reaches
    // the row, Space opens its page.
    void settingsRowsOpenByKeyboard()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(int, page);
        test::WalkWindow walk(test::WalkAccount::guest, test::Look{dark, language});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        QWidget *window = walk.window();
        tst_keyboard_focus_detail::activate(walk, window);
        QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        walk.settleAtRest();
        auto *settings = walk.root()->findChild<SettingsView *>();
        QVERIFY(settings && settings->isVisible());

        QString wanted;
        for (const MacSettingsPageInfo &info : macSettingsPages()) {
            if (int(info.page) == page)
                wanted = u"more-"_s + info.raw;
        }
        QWidget *row = tst_keyboard_focus_detail::keyTo(
            walk, window, [&wanted](QWidget *focused) { return focused->objectName() == wanted; });
        QVERIFY2(row, qPrintable(u"Tab reaches the row %1"_s.arg(wanted)));
        QTest::keyClick(row, Qt::Key_Space);
        walk.settleAtRest();
        QVERIFY2(settings->subpage() && int(*settings->subpage()) == page, "Space opens the row's page");
        QVERIFY(walk.visit(u"settings > keys > %1"_s.arg(wanted)));
        walk.verifyClean();
    }

    void appearanceTilesTakeTheKeyboard_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light, en") << false << u"en"_s;
        QTest::newRow("dark, zh-Hans") << true << u"zh-Hans"_s;
    }
    // The Appearance page's mode tiles: Tab reaches a tile of another look and Space chooses it.
    void appearanceTilesTakeTheKeyboard()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        test::WalkWindow walk(test::WalkAccount::signedIn, test::Look{dark, language});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        auto *area = walk.root()->findChild<AccountArea *>();
        QVERIFY(area && area->mainButton());
        walk.click(area->mainButton(), u"account menu"_s);
        QVERIFY(area->card());
        walk.click(area->card()->appearanceRow(), u"account menu > Appearance"_s);
        walk.settleAtRest();
        AppearancePage *page = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!page && top->isVisible())
                page = top->findChild<AppearancePage *>();
        }
        QVERIFY(page);
        QWidget *sheet = page->window();
        tst_keyboard_focus_detail::activate(walk, sheet);

        auto *tile = qobject_cast<ModeTile *>(tst_keyboard_focus_detail::keyTo(walk, sheet, [](QWidget *focused) {
            auto *candidate = qobject_cast<ModeTile *>(focused);
            return candidate && !candidate->isChecked();
        }));
        QVERIFY2(tile, "Tab reaches a mode tile of another look");
        QTest::keyClick(tile, Qt::Key_Space);
        walk.settleAtRest();
        QVERIFY2(tile->isChecked(), "Space chooses the tile's look");
        QVERIFY(walk.visit(u"account menu > Appearance > keys > mode"_s));
        walk.verifyClean();
    }

    void segmentedSwitchTakesTheArrows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light, en") << false << u"en"_s;
        QTest::newRow("dark, zh-Hans") << true << u"zh-Hans"_s;
    }
    // A segmented switch (the upload page's file or pasted text, a review set's study modes) is reached by Tab and
    // moved by the arrows; the upload page follows it into pasting and back.
    void segmentedSwitchTakesTheArrows()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        test::WalkWindow walk(test::WalkAccount::signedIn, test::Look{dark, language});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        QWidget *window = walk.window();
        tst_keyboard_focus_detail::activate(walk, window);
        QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier);
        walk.settleAtRest();
        auto *upload = walk.root()->findChild<UploadView *>();
        QVERIFY(upload && upload->isVisible());
        QCOMPARE(upload->mode(), UploadView::Mode::file);

        auto *modes = qobject_cast<LiveSegmented *>(tst_keyboard_focus_detail::keyTo(
            walk, window, [](QWidget *focused) { return qobject_cast<LiveSegmented *>(focused) != nullptr; }));
        QVERIFY2(modes, "Tab reaches the upload page's mode switch");
        QTest::keyClick(modes, Qt::Key_Right);
        walk.settleAtRest();
        QCOMPARE(upload->mode(), UploadView::Mode::paste);
        QVERIFY(walk.visit(u"upload > keys > Right"_s));
        // The right arrow on the last segment stays there; the left one goes back.
        QTest::keyClick(modes, Qt::Key_Right);
        walk.settleAtRest();
        QCOMPARE(upload->mode(), UploadView::Mode::paste);
        QTest::keyClick(modes, Qt::Key_Left);
        walk.settleAtRest();
        QCOMPARE(upload->mode(), UploadView::Mode::file);
        QVERIFY(walk.visit(u"upload > keys > Right > Left"_s));
        walk.verifyClean();
    }

    void accountMenuMovesWithTheArrows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light, en") << false << u"en"_s;
        QTest::newRow("dark, zh-Hans") << true << u"zh-Hans"_s;
    }
    // The account menu, opened from the keyboard, is a menu: the down arrow goes to the row below, the up arrow back.
    void accountMenuMovesWithTheArrows()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        test::WalkWindow walk(test::WalkAccount::guest, test::Look{dark, language});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        QWidget *window = walk.window();
        tst_keyboard_focus_detail::activate(walk, window);
        auto *area = walk.root()->findChild<AccountArea *>();
        QVERIFY(area && area->chevron());
        QWidget *chevron = tst_keyboard_focus_detail::keyTo(
            walk, window, [area](QWidget *focused) { return focused == area->chevron(); });
        QVERIFY2(chevron, "Tab reaches the account menu's chevron");
        QTest::keyClick(chevron, Qt::Key_Space);
        walk.settleAtRest();
        AccountMenuCard *card = area->card();
        QVERIFY(card && card->isVisible());
        tst_keyboard_focus_detail::activate(walk, card->window());

        const auto press = [&walk](Qt::Key key) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, key);
            walk.settle(0.1);
        };
        const auto rowY = [card]() {
            QWidget *focused = QApplication::focusWidget();
            return focused && card->isAncestorOf(focused) && qobject_cast<QAbstractButton *>(focused)
                     ? focused->mapTo(card, QPoint(0, 0)).y()
                     : -1;
        };
        press(Qt::Key_Down);
        const int first = rowY();
        QVERIFY2(first >= 0, "the down arrow goes to a row of the menu");
        press(Qt::Key_Down);
        const int second = rowY();
        QVERIFY2(second > first, qPrintable(u"the down arrow goes on to the row below (%1 after %2)"_s.arg(second).arg(first)));
        press(Qt::Key_Up);
        QCOMPARE(rowY(), first);
        QVERIFY(walk.visit(u"account menu > keys > Down, Down, Up"_s));
        walk.verifyClean();
    }

    void uploadChoicesAreNamed_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light, en") << false << u"en"_s;
        QTest::newRow("dark, zh-Hans") << true << u"zh-Hans"_s;
    }
    // Tabbing through the upload page's options with a screen reader: each picker and field the focus reaches is
    // announced by what it sets, not only by the value it shows ("English", "On-device (free)") or by nothing.
    void uploadChoicesAreNamed()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        test::WalkWindow walk(test::WalkAccount::signedIn, test::Look{dark, language});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        QWidget *window = walk.window();
        tst_keyboard_focus_detail::activate(walk, window);
        QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier);
        walk.settleAtRest();
        auto *upload = walk.root()->findChild<UploadView *>();
        QVERIFY(upload && upload->isVisible());

        QStringList unnamed;
        int reached = 0;
        tst_keyboard_focus_detail::keyTo(walk, window, [&](QWidget *focused) {
            if (upload->isAncestorOf(focused)
                && (qobject_cast<MenuPickerBase *>(focused) || qobject_cast<QLineEdit *>(focused))) {
                ++reached;
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focused);
                const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
                if (name.trimmed().isEmpty())
                    unnamed << QString::fromLatin1(focused->metaObject()->className());
            }
            return false;
        }, 30);
        QVERIFY2(reached >= 2, "Tab reaches the upload options");
        unnamed.removeDuplicates();
        QVERIFY2(unnamed.isEmpty(), qPrintable(u"without a name: "_s + unnamed.join(u", "_s)));
        walk.verifyClean();
    }

    void languageListMovesWithTheArrows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light, en") << false << u"en"_s;
        QTest::newRow("dark, zh-Hans") << true << u"zh-Hans"_s;
    }
    // The language sheet is a list: the down arrow moves the choice to the row below and Return confirms it.
    void languageListMovesWithTheArrows()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        test::WalkWindow walk(test::WalkAccount::guest, test::Look{dark, language});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        auto *area = walk.root()->findChild<AccountArea *>();
        QVERIFY(area && area->chevron());
        walk.click(area->chevron(), u"account menu"_s);
        QVERIFY(area->card());
        walk.click(area->card()->languageRow(), u"account menu > Language"_s);
        walk.settleAtRest();
        LanguagePickerSheet *sheet = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!sheet && top->isVisible())
                sheet = top->findChild<LanguagePickerSheet *>();
        }
        QVERIFY(sheet);
        tst_keyboard_focus_detail::activate(walk, sheet->window());
        sheet->setFocus(Qt::OtherFocusReason);
        const QList<QAbstractButton *> rows = sheet->rows();
        qsizetype current = -1;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i)->objectName() == language)
                current = i;
        }
        QVERIFY(current >= 0 && current + 1 < rows.size());
        const QString below = rows.at(current + 1)->objectName();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        walk.settle();
        QCOMPARE(sheet->draft(), below);
        QVERIFY(walk.visit(u"account menu > Language > Down"_s));
        // Return confirms the row the arrow moved to: once the sheet has gone, the program asks to restart into it.
        QStringList titles;
        QObject::connect(&DialogCenter::shared(), &DialogCenter::currentDialogChanged, sheet, [&titles] {
            if (DialogCenter::shared().current())
                titles << DialogCenter::shared().current()->title;
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        walk.settle(1.0);
        const QString name = AppLanguage::fromRaw(below)->nativeName();
        QVERIFY2(titles.size() == 1, qPrintable(u"one restart question, not %1"_s.arg(titles.size())));
        QVERIFY2(DialogCenter::shared().current() && DialogCenter::shared().current()->message.contains(name),
                 qPrintable(u"the question names %1"_s.arg(name)));
        walk.closeWindows();
        walk.verifyClean();
    }
};

// What the keys do, in the real window: Return presses the focused button as Space does, and the window's dialogs
// hold the keyboard as a window of their own would.
class KeyboardActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("sidebar row, Return") << u"sidebar"_s << int(Qt::NoModifier);
        QTest::newRow("sidebar row, keypad Enter") << u"sidebar"_s << int(Qt::KeypadModifier);
        QTest::newRow("account menu row, Return") << u"menu"_s << int(Qt::NoModifier);
        QTest::newRow("account menu row, keypad Enter") << u"menu"_s << int(Qt::KeypadModifier);
    }
    // Buttons of a Linux desktop take Return (and the keypad's Enter) as Space: a sidebar row Tab reached opens its
    // page, the account menu's chevron opens the menu and its Appearance row the Appearance sheet.
    void returnPressesTheFocusedButton()
    {
        namespace d = tst_keyboard_focus_detail;
        QFETCH(QString, control);
        QFETCH(int, modifiers);
        const Qt::Key enter = modifiers == Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return;
        test::WalkWindow walk(test::WalkAccount::signedIn, test::Look{});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        QWidget *window = walk.window();
        d::activate(walk, window);

        if (control == u"sidebar"_s) {
            auto *sidebar = walk.root()->findChild<AppSidebar *>();
            QVERIFY(sidebar && !sidebar->eventsRow()->isSelected());
            QWidget *row = d::keyTo(walk, window, [sidebar](QWidget *focused) { return focused == sidebar->eventsRow(); });
            QVERIFY2(row, "Tab reaches the sidebar's Events row");
            d::press(walk, enter, Qt::KeyboardModifiers(modifiers));
            walk.settleAtRest();
            QVERIFY2(sidebar->eventsRow()->isSelected(), "the key opens the row's page");
            QVERIFY(walk.visit(u"keys > Events > Return"_s));
            walk.verifyClean();
            return;
        }
        auto *area = walk.root()->findChild<AccountArea *>();
        QVERIFY(area && area->chevron());
        QVERIFY2(d::keyTo(walk, window, [area](QWidget *focused) { return focused == area->chevron(); }),
                 "Tab reaches the account menu's chevron");
        d::press(walk, enter, Qt::KeyboardModifiers(modifiers));
        walk.settleAtRest();
        AccountMenuCard *card = area->card();
        QVERIFY2(card && card->isVisible(), "the key opens the account menu");
        d::activate(walk, card->window());
        for (int i = 0; i < 12 && QApplication::focusWidget() != card->appearanceRow(); ++i)
            d::press(walk, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), card->appearanceRow());
        d::press(walk, enter, Qt::KeyboardModifiers(modifiers));
        walk.settleAtRest();
        AppearancePage *page = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!page && top->isVisible())
                page = top->findChild<AppearancePage *>();
        }
        QVERIFY2(page && page->isVisible(), "the key on the Appearance row opens the Appearance sheet");
        QVERIFY(walk.visit(u"account menu > keys > Appearance"_s));
        walk.closeWindows();
        walk.verifyClean();
    }

    // Tab goes round the whole window without stopping on the sidebar's list itself (a stop with no name), and
    // in the Get Help sheet, opened by keys from the account menu, the keyboard starts on its first control and Tab
    // reaches Copy, which Return presses, and the
    // round Close, which Return presses too; the focus then goes back to the chevron that opened the menu.
    void sheetControlsTakeTab()
    {
        namespace d = tst_keyboard_focus_detail;
        test::WalkWindow walk(test::WalkAccount::guest, test::Look{});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        QWidget *window = walk.window();
        d::activate(walk, window);
        auto *sidebar = walk.root()->findChild<AppSidebar *>();
        QVERIFY(sidebar && sidebar->scrollArea());
        QWidget *first = nullptr;
        d::keyTo(walk, window, [&](QWidget *focused) {
            if (!first)
                first = focused;
            else if (focused == first)
                return true;
            [&] { QVERIFY2(focused != sidebar->scrollArea(), "Tab stops on the sidebar's list itself"); }();
            return QTest::currentTestFailed();
        }, 120);
        if (QTest::currentTestFailed())
            return;

        auto *area = walk.root()->findChild<AccountArea *>();
        QVERIFY(area && area->chevron());
        QVERIFY(d::keyTo(walk, window, [area](QWidget *focused) { return focused == area->chevron(); }));
        d::press(walk, Qt::Key_Return);
        walk.settleAtRest();
        AccountMenuCard *menu = area->card();
        QVERIFY(menu && menu->isVisible());
        for (int i = 0; i < 12 && QApplication::focusWidget() != menu->helpRow(); ++i)
            d::press(walk, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), menu->helpRow());
        d::press(walk, Qt::Key_Return);
        walk.settleAtRest();
        // Held weakly: closing the sheet deletes it, its page with it, before the check below looks.
        QPointer<HelpCenterView> help;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!help && top->isVisible())
                help = top->findChild<HelpCenterView *>();
        }
        QVERIFY2(help, "Return on Get Help opens its sheet");
        QWidget *sheet = help->window();
        d::activate(walk, sheet);
        // The keyboard starts on the sheet's first control, not on the round Close of its header.
        QWidget *start = QApplication::focusWidget();
        QVERIFY2(start && sheet->isAncestorOf(start) && !qobject_cast<SheetIconButton *>(start),
                 qPrintable(u"the sheet starts on "_s + d::describe(start)));
        auto *copy = qobject_cast<QAbstractButton *>(
            d::keyTo(walk, sheet, [](QWidget *focused) { return focused->objectName() == u"copyAddress"_s; }, 40));
        QVERIFY2(copy, "Tab reaches Copy");
        d::press(walk, Qt::Key_Return);
        QCOMPARE(copy->text(), bilingualText(u"已复制"_s, u"Copied"_s));
        QVERIFY(walk.visit(u"account menu > keys > Get Help > Copy"_s));
        QWidget *close = d::keyTo(walk, sheet, [](QWidget *focused) { return qobject_cast<SheetIconButton *>(focused); }, 40);
        QVERIFY2(close, "Tab reaches the sheet's Close");
        d::press(walk, Qt::Key_Return);
        walk.settleAtRest();
        QVERIFY2(!help || !help->isVisible(), "Return on Close closes the sheet");
        d::activate(walk, window);
        QVERIFY2(QApplication::focusWidget() == area->chevron(),
                 qPrintable(u"the focus went back to the chevron, not to "_s + d::describe(QApplication::focusWidget())));
        walk.verifyClean();
    }

    void recordingDialogsHoldTheKeyboard_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("zh-Hans") << u"zh-Hans"_s;
    }
    // "Before You Record" opened by Ctrl+R: the focus starts on "Agree and Start Recording", Tab goes round the
    // dialog's buttons and never on to the toolbar behind it (Space there used to open the Upload page under the
    // dialog, and agreeing then started nothing), and Return agrees and starts the recording. "End this
    // recording?" opened by Return on the toolbar's End: the focus starts on its default button, Tab stays in
    // it, Escape keeps recording, and the focus goes back to End.
    void recordingDialogsHoldTheKeyboard()
    {
        namespace d = tst_keyboard_focus_detail;
        using Phase = RecordingController::Phase;
        QFETCH(QString, language);
        test::WalkWindow walk(test::WalkAccount::signedIn, test::Look{false, language});
        walk.start(&test::WalkWindow::giveFakeRecorder);
        QVERIFY(!QTest::currentTestFailed());
        QWidget *window = walk.window();
        d::activate(walk, window);

        d::press(walk, Qt::Key_R, Qt::ControlModifier);
        walk.settleAtRest();
        RecordingWorkspaceView *workspace = walk.root()->findChild<RecordingWorkspaceView *>();
        QVERIFY2(workspace && workspace->isVisible(), "Ctrl+R opens the recording page");
        QVERIFY2(d::keyTo(walk, window, [workspace](QWidget *focused) { return focused == workspace->startButton(); }),
                 "Tab reaches Start Recording");
        d::press(walk, Qt::Key_Return);
        QVERIFY2(walk.settleUntil([&walk] { return d::dialogCard(walk) != nullptr; }),
                 "Return on Start Recording asks for consent first");
        QWidget *card = d::dialogCard(walk);
        QAbstractButton *agree = test::WalkWindow::defaultButton(card);
        QVERIFY(agree);
        QCOMPARE(agree->text(), bilingualText(u"同意并开始录音"_s, u"Agree and Start Recording"_s));
        QVERIFY2(QApplication::focusWidget() == agree,
                 qPrintable(u"the focus starts on Agree, not on "_s + d::describe(QApplication::focusWidget())));
        QVERIFY(walk.visit(u"keys > Ctrl+R > Before You Record"_s));
        const Route before = walk.app().router().currentRoute();
        d::verifyTabStaysIn(walk, card, 3);
        if (QTest::currentTestFailed())
            return;
        // Space on whatever Tab came to is a button of the dialog; on Cancel it would close it, so Tab goes on to
        // Agree and Space there agrees.
        for (int i = 0; i < 3 && QApplication::focusWidget() != agree; ++i)
            d::press(walk, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), agree);
        QVERIFY2(walk.app().router().currentRoute() == before, "the page behind the dialog stayed as it was");
        d::press(walk, Qt::Key_Return);
        QVERIFY2(walk.settleUntil([&walk] { return walk.app().recorder().phase() == Phase::recording; }),
                 "Return on Agree starts the recording");
        QVERIFY(!d::dialogCard(walk));

        walk.settleAtRest();
        RecordingToolbarButtons *live = nullptr;
        QVERIFY(walk.settleUntil([&] {
            live = walk.root()->findChild<RecordingToolbarButtons *>();
            return live && live->isVisible() && live->stopButton()->isEnabled();
        }));
        QWidget *end = d::keyTo(walk, window, [live](QWidget *focused) { return focused == live->stopButton(); });
        QVERIFY2(end, "Tab reaches the toolbar's End");
        d::press(walk, Qt::Key_Return);
        QVERIFY2(walk.settleUntil([&walk] { return d::dialogCard(walk) != nullptr; }), "Return on End asks first");
        card = d::dialogCard(walk);
        // Nothing was heard, so the question is whether to end without saving: its default is to go on recording,
        // never "End Without Saving", which Return would take and throw the recording away.
        QAbstractButton *chosen = nullptr;
        QStringList offered;
        for (QAbstractButton *button : card->findChildren<QAbstractButton *>()) {
            offered << button->text();
            if (button->text() == appLocalized(u"继续录音"_s))
                chosen = button;
        }
        QVERIFY2(chosen, qPrintable(offered.join(u" | "_s)));
        QVERIFY2(QApplication::focusWidget() == chosen,
                 qPrintable(u"the focus starts on %1, not on %2"_s.arg(d::describe(chosen), d::describe(QApplication::focusWidget()))));
        QVERIFY(walk.visit(u"keys > End > the end question"_s));
        d::verifyTabStaysIn(walk, card, 3);
        if (QTest::currentTestFailed())
            return;
        d::press(walk, Qt::Key_Escape);
        walk.settleAtRest();
        QVERIFY2(!d::dialogCard(walk) && !DialogCenter::shared().current(), "Escape closes the question");
        QCOMPARE(walk.app().recorder().phase(), Phase::recording);
        QVERIFY2(QApplication::focusWidget() == live->stopButton(),
                 qPrintable(u"the focus went back to End, not to "_s + d::describe(QApplication::focusWidget())));
        walk.app().recorder().reset();
        walk.closeWindows();
        walk.verifyClean();
    }

    // "Restart to switch the language?", asked once the language sheet has gone: the focus starts on its default
    // button, Tab stays in it, and Escape keeps the language and gives the focus back to the account menu's chevron,
    // where the keys opened the menu.
    void languageQuestionHoldsTheKeyboard()
    {
        namespace d = tst_keyboard_focus_detail;
        test::WalkWindow walk(test::WalkAccount::guest, test::Look{});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        QWidget *window = walk.window();
        d::activate(walk, window);
        auto *area = walk.root()->findChild<AccountArea *>();
        QVERIFY(area && area->chevron());
        QVERIFY(d::keyTo(walk, window, [area](QWidget *focused) { return focused == area->chevron(); }));
        d::press(walk, Qt::Key_Return);
        walk.settleAtRest();
        AccountMenuCard *menu = area->card();
        QVERIFY(menu && menu->isVisible());
        d::activate(walk, menu->window());
        for (int i = 0; i < 12 && QApplication::focusWidget() != menu->languageRow(); ++i)
            d::press(walk, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), menu->languageRow());
        d::press(walk, Qt::Key_Return);
        walk.settleAtRest();
        LanguagePickerSheet *sheet = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!sheet && top->isVisible())
                sheet = top->findChild<LanguagePickerSheet *>();
        }
        QVERIFY(sheet);
        d::activate(walk, sheet->window());
        sheet->setFocus(Qt::OtherFocusReason);
        d::press(walk, Qt::Key_Down);
        d::press(walk, Qt::Key_Return);
        d::activate(walk, window);
        QVERIFY2(walk.settleUntil([&walk] { return d::dialogCard(walk) != nullptr; }),
                 "the sheet's Return asks to restart");
        QWidget *card = d::dialogCard(walk);
        QAbstractButton *chosen = test::WalkWindow::defaultButton(card);
        QVERIFY(chosen);
        QVERIFY2(QApplication::focusWidget() == chosen,
                 qPrintable(u"the focus starts on %1, not on %2"_s.arg(d::describe(chosen), d::describe(QApplication::focusWidget()))));
        QVERIFY(walk.visit(u"keys > Language > Down, Return > restart question"_s));
        d::verifyTabStaysIn(walk, card, 3);
        if (QTest::currentTestFailed())
            return;
        const QString language = AppLanguage::current().toRaw();
        d::press(walk, Qt::Key_Escape);
        walk.settleAtRest();
        QVERIFY2(!d::dialogCard(walk) && !DialogCenter::shared().current(), "Escape closes the question");
        QCOMPARE(AppLanguage::current().toRaw(), language);
        QVERIFY2(QApplication::focusWidget() == area->chevron(),
                 qPrintable(u"the focus went back to the chevron, not to "_s + d::describe(QApplication::focusWidget())));
        walk.closeWindows();
        walk.verifyClean();
    }
};

} // namespace pelko

PELKO_TEST(KeyboardFocusRingTest)
PELKO_TEST(KeyboardActionsTest)
#include "tst_keyboard_focus.moc"
