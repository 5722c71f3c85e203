// A dialog asked for while a sheet is in front shows as an alert on that sheet; the dialog centre's dismiss()
// takes it away as it takes the card over the window, and none of its actions runs. Driven through
// the main window's own sheets: the account sheet's Sign Out and Settings › Delete Account.
#include "account/account_store.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/account/manage/account_manage_view.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/styled_button.h"
#include "ui/settings/mac_delete_account_section.h"
#include "ui/settings/settings_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_alert_over_sheet_detail {

// The cards of dialogs shown now on `window`, over it or as its alert.
QList<QWidget *> shownCards(QWidget *window)
{
    QList<QWidget *> cards;
    for (DialogHost *host : window->findChildren<DialogHost *>()) {
        if (host->isVisible() && host->card() && host->card()->isEnabled())
            cards.append(host->card());
    }
    return cards;
}

// The visible, enabled button titled `title` on a shown card of `window`, or null.
QAbstractButton *cardButton(QWidget *window, const QString &title)
{
    for (QWidget *card : shownCards(window)) {
        for (QAbstractButton *button : card->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->isEnabled() && button->text() == title)
                return button;
        }
    }
    return nullptr;
}

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace pelko::tst_alert_over_sheet_detail

class AlertOverSheetTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        Settings::setStandard(std::make_shared<Settings>());
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        const QJsonObject user{{u"id"_s, u"alert-user"_s},
                               {u"email"_s, u"ana@example.com"_s},
                               {u"providers"_s, QJsonArray{u"email"_s}}};
        QVERIFY(KeychainStore::save(u"{\"session_token\":\"tok-alert\",\"user\":{\"id\":\"alert-user\","
                                    u"\"email\":\"ana@example.com\",\"providers\":[\"email\"]}}"_s,
                                    KeychainStore::Key::accountSession));
        m_server->route("GET", u"/v1/me"_s, test::FakeResponse::json(200, user));
        m_server->route("GET", u"/v1/me/deletion"_s,
                        test::FakeResponse::json(200, QJsonObject{{u"can_delete"_s, true}, {u"verify"_s, u"none"_s}}));
    }
    void cleanup()
    {
        pelko::DialogCenter::shared().dismiss();
        pelko::KeychainStore::remove(pelko::KeychainStore::Key::accountSession);
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    void dismissClosesTheAlertOnTheSheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::newRow("account sheet, Sign Out") << u"account"_s;
        QTest::newRow("Delete Account, its first question") << u"delete account"_s;
    }
    void dismissClosesTheAlertOnTheSheet()
    {
        using namespace pelko;
        using namespace pelko::tst_alert_over_sheet_detail;
        QFETCH(QString, sheet);
        PelkoApp app;
        QVERIFY(app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        app.router().navigate(Route::settings());
        SettingsView *settings = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((settings = window->findChild<SettingsView *>()) && settings->isVisible(),
                                 test::kHangLimitMs);

        // The sheet, opened by its button, in front as a window manager puts a new sheet; then the button that
        // asks its question.
        const bool account = sheet == u"account"_s;
        auto *opener = settings->findChild<QAbstractButton *>(account ? u"accountButton"_s : u"more-deleteAccount"_s);
        QVERIFY(opener);
        click(opener);
        QDialog *shown = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shown = account ? settings->accountSheet() : settings->subpageSheet())
                                     && shown->isVisible(),
                                 test::kHangLimitMs);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QApplication::setActiveWindow(shown);
        QString question;
        if (account) {
            AccountManageView *manage = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((manage = shown->findChild<AccountManageView *>()) && manage->signOutButton()
                                         && manage->signOutButton()->isVisible(),
                                     test::kHangLimitMs);
            click(manage->signOutButton());
            question = u"Sign Out"_s;
        } else {
            auto *section = shown->findChild<MacDeleteAccountSection *>();
            QVERIFY(section);
            click(section->deleteButton());
            question = MacDeleteAccountSection::dialogTexts(1, section->wipe()).destructive;
        }
        QTRY_VERIFY_WITH_TIMEOUT(cardButton(shown, question), test::kHangLimitMs);
        QVERIFY(!DialogCenter::shared().current());

        DialogCenter::shared().dismiss();
        QVERIFY2(!cardButton(shown, question), "the alert still shows its buttons over the sheet");
        QVERIFY(shownCards(shown).isEmpty());
        // Nothing it offered ran: still signed in, and the sheet stays.
        QVERIFY(app.account().isSignedIn());
        QVERIFY(shown->isVisible());
        window->close();
    }
};

PELKO_TEST(AlertOverSheetTest)

#include "tst_alert_over_sheet.moc"
