#pragma once
// The first steps of a road through the main window: an account signed in from key storage as at a launch, and
// what the user clicks, found where the user finds it: a dialog's button on the card over the window or on a
// message box in front, and a subpage of Settings opened by its row.
#include "app/app_router.h"
#include "platform/keychain_store.h"
#include "support/hang_limit.h"
#include "ui/kit/dialog_host.h"
#include "ui/settings/settings_view.h"
#include "ui/account/manage/account_manage_view.h"
#include "ui/kit/styled_button.h"
#include "core/bilingual_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

namespace pelko::test {

// The session a launch finds in key storage: `token` for the user `userID`, who signs in by e-mail.
inline void saveAccountSession(const QString &token, const QString &userID)
{
    QVERIFY(KeychainStore::save(
        QStringLiteral("{\"session_token\":\"%1\",\"user\":{\"id\":\"%2\",\"email\":\"ana@example.com\","
                       "\"providers\":[\"email\"]}}")
            .arg(token, userID),
        KeychainStore::Key::accountSession));
}

// The visible button titled `title` of the dialog shown now, wherever it shows: the card over the main window or a
// message box on the window in front.
inline QAbstractButton *dialogButton(const QString &title)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QList<QWidget *> places;
        for (DialogHost *host : top->findChildren<DialogHost *>())
            if (host->isVisible() && host->card())
                places.append(host->card());
        if (auto *box = qobject_cast<QMessageBox *>(top))
            places.append(box);
        for (QWidget *place : places) {
            for (QAbstractButton *button : place->findChildren<QAbstractButton *>()) {
                if (button->isVisible() && button->isEnabled() && button->text() == title)
                    return button;
            }
        }
    }
    return nullptr;
}

// True when the dialog shown now, on the card over the main window or in a message box in front, reads `text` as
// one of its lines (its title or its message).
inline bool dialogShowsText(const QString &text)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto *box = qobject_cast<QMessageBox *>(top); box && (box->text() == text || box->informativeText() == text))
            return true;
        for (DialogHost *host : top->findChildren<DialogHost *>()) {
            if (!host->isVisible() || !host->card())
                continue;
            for (QLabel *label : host->card()->findChildren<QLabel *>())
                if (label->isVisible() && label->text() == text)
                    return true;
        }
    }
    return false;
}

// A click where the user would click: the button must be on screen, at a size that can be seen, in a window that
// takes input.
inline void clickDialogButton(const QString &title)
{
    QAbstractButton *button = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((button = dialogButton(title)), kHangLimitMs);
    QWidget *dialog = button->window();
    if (auto *host = button->parentWidget() ? qobject_cast<DialogHost *>(button->parentWidget()->parentWidget()) : nullptr)
        dialog = host->card();
    QVERIFY2(dialog->width() >= 200 && dialog->height() > 0,
             qPrintable(QStringLiteral("the dialog is %1×%2").arg(dialog->width()).arg(dialog->height())));
    QVERIFY(!button->visibleRegion().isEmpty());
    QWidget *modal = QApplication::activeModalWidget();
    QVERIFY2(!modal || modal == button->window(),
             qPrintable(QStringLiteral("a modal window over the dialog: ") + (modal ? modal->objectName() : QString())));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Settings, then the row that opens the subpage `raw` ("export", "deleteAccount", ...): the subpage's sheet once it
// is on screen, or none.
inline QDialog *openSettingsSubpage(AppRouter &router, QWidget *window, const QString &raw)
{
    router.navigate(Route::settings());
    SettingsView *settings = nullptr;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT((settings = window->findChild<SettingsView *>()) && settings->isVisible(), kHangLimitMs);
        auto *more = settings->findChild<QAbstractButton *>(QStringLiteral("more-") + raw);
        QVERIFY(more);
        QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(settings->subpageSheet() && settings->subpageSheet()->isVisible(), kHangLimitMs);
        QVERIFY(QTest::qWaitForWindowExposed(settings->subpageSheet()));
    }();
    return QTest::currentTestFailed() ? nullptr : settings->subpageSheet();
}

// Settings, the account sheet by its button and its Sign Out, as the user clicks them: the sheet's confirmation is
// up once this returns. Check QTest::currentTestFailed() after.
inline void askToSignOut(AppRouter &router, QWidget *window)
{
    router.navigate(Route::settings());
    SettingsView *settings = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((settings = window->findChild<SettingsView *>()) && settings->isVisible(), kHangLimitMs);
    auto *opener = settings->findChild<QAbstractButton *>(QStringLiteral("accountButton"));
    QVERIFY(opener);
    QTest::mouseClick(opener, Qt::LeftButton, {}, opener->rect().center());
    QDialog *sheet = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((sheet = settings->accountSheet()) && sheet->isVisible(), kHangLimitMs);
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QApplication::setActiveWindow(sheet);
    AccountManageView *manage = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((manage = sheet->findChild<AccountManageView *>()) && manage->signOutButton()
                                 && manage->signOutButton()->isVisible(),
                             kHangLimitMs);
    QTest::mouseClick(manage->signOutButton(), Qt::LeftButton, {}, manage->signOutButton()->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(dialogButton(bilingualText(QStringLiteral("退出登录"), QStringLiteral("Sign Out"))),
                             kHangLimitMs);
}

// The confirmation's Sign Out, clicked.
inline void confirmSignOut()
{
    clickDialogButton(bilingualText(QStringLiteral("退出登录"), QStringLiteral("Sign Out")));
}

} // namespace pelko::test
