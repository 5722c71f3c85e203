// The notifications primer in the main window, on a desktop with no notification service running: "Continue" says
// that reminders cannot appear for now, and the primer is not offered again, in this run or the next.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/app_paths.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "events/local_reminders.h"
#include "onboarding/permission_primer.h"
#include "platform/api_base_url.h"
#include "platform/desktop_notifications.h"
#include "platform/local_notification_center.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/task_result.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/permission_primer_card.h"
#include "ui/onboarding/permission_primer_host.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class NotificationPrimerInWindowTest : public QObject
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
    }
    void cleanup()
    {
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    // A summary asks to notify (the primer respects a recent "Not Now"); the user clicks Continue. No service
    // answers on the session bus: a toast says so. The next ask, and a later launch, go on without the primer.
    void continueIsKeptAndSaidWithoutAService()
    {
        using namespace pelko;
        QVERIFY2(LocalNotificationCenter::shared().authorization() == NotificationAuthorization::notDetermined,
                 "an earlier test of this program agreed to notifications already");
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *host = window->findChild<PermissionPrimerHost *>();
        QVERIFY(host);

        auto first = std::make_shared<std::optional<bool>>();
        QCoro::Task<> asking = test::keepResult(LocalReminders::shared().ensureNotificationAuthorization(true), first);
        QTRY_VERIFY_WITH_TIMEOUT(host->card() && host->card()->isVisible(), test::kHangLimitMs);
        test::saveWidgetPng(window, u"notification-primer"_s);
        StyledButton *next = host->card()->continueButton();
        QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(first->has_value(), test::kHangLimitMs);
        QCOMPARE(*first, std::optional(true));
        QTRY_VERIFY_WITH_TIMEOUT(SnackbarCenter::shared().current().has_value(), test::kHangLimitMs);
        QVERIFY2(SnackbarCenter::shared().current()->message.contains(u"no notification service"_s),
                 qPrintable(SnackbarCenter::shared().current()->message));
        test::saveWidgetPng(window, u"notification-primer-no-service-toast"_s);

        // A later summary: no primer.
        auto second = std::make_shared<std::optional<bool>>();
        QCoro::Task<> again = test::keepResult(LocalReminders::shared().ensureNotificationAuthorization(true), second);
        QTRY_VERIFY_WITH_TIMEOUT(second->has_value(), test::kHangLimitMs);
        QCOMPARE(*second, std::optional(true));
        QCOMPARE(PermissionPrimer::shared().pending(), std::nullopt);
        QVERIFY(!host->card());

        // A later launch reads the agreement back.
        LocalNotificationCenter later(appSupportFolder(), nullptr, DesktopNotifications::shared());
        QCOMPARE(later.authorization(), NotificationAuthorization::authorized);
        window->close();
    }
};

PELKO_TEST(NotificationPrimerInWindowTest)

#include "tst_notification_primer_in_window.moc"
