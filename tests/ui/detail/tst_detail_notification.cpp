// Opening a recording's page takes its delivered summary-ready notification away through the desktop's
// notification service, and none is posted for it while the page is on screen. The service is the test's own,
// on a session bus of the child's own.
#include "detail_fixture.h"

#include "core/app_language.h"
#include "core/stored_json.h"
#include "integrations/summary_ready_notification.h"
#include "platform/desktop_notifications.h"
#include "support/fake_notification_service.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace pelko::tst_detail_notification_detail {
constexpr auto kPrivateBusFlag = "PELKO_DETAIL_NOTIFICATION_BUS";
}

// Starts the class below in a child process and turns the child's output into its own result.
class DetailNotificationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onAPrivateBus()
    {
        const QByteArray output = test::runClassOnPrivateBus(u"DetailNotificationBusTest"_s,
                                                             tst_detail_notification_detail::kPrivateBusFlag);
        // This check must come first: "!needs" also begins with the "!" that marks a failure, so
        // the other order would report a missing requirement as a failed test.
        if (output.startsWith("!needs"))
            QSKIP(output.constData());
        QVERIFY2(!output.startsWith('!'), output.constData());
    }
};

class DetailNotificationBusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Without the flag this is the ordinary run. Skipping in initTestCase skips the whole
        // class, so nothing is posted to the user's own session bus.
        if (qEnvironmentVariableIsEmpty(tst_detail_notification_detail::kPrivateBusFlag))
            QSKIP("runs in the child that DetailNotificationTest starts on a bus of its own");
        QVERIFY(m_service.registerOnSessionBus());
        AppLanguage::applyLive(AppLanguage::zhHans);
        SummaryNoticeEnvironment environment;
        // Asked for the recording now on screen, which is how a notification for the open page can
        // be held back.
        environment.openedRecordingID = [] { return ProjectDetailView::visibleDetailProjectID(); };
        setSummaryNoticeEnvironment(std::move(environment));
    }
    void cleanupTestCase()
    {
        setSummaryNoticeEnvironment({});
        AppLanguage::resetForTesting();
        test::FakeNotificationService::unregister();
    }

    void openingThePageRemovesItsNotification()
    {
        detail_test::Fixture f;
        const QUuid id = f.project->id();
        // The spy has to exist before the post, or the signal could be missed.
        QSignalSpy posted(&DesktopNotifications::shared(), &DesktopNotifications::posted);
        postSummaryReadyNotification(id, u"Thermodynamics"_s, std::nullopt);
        QVERIFY(posted.wait());
        const uint serviceID = posted[0][1].toUInt();
        QVERIFY(serviceID != 0);

        ProjectDetailView::Services services = f.services();
        // The fixture's callback would only note the removal in a list. With it emptied, the
        // removal has to reach the service, where closed is checked.
        services.removeDeliveredNotification = {};
        ProjectDetailView page(*f.project, std::move(services), 52);
        page.show();
        QTRY_COMPARE(m_service.closed, QList<uint>{serviceID});

        // While the page is on screen its recording gets no new notification; another recording does.
        const qsizetype calls = m_service.calls.size();
        postSummaryReadyNotification(id, u"Thermodynamics"_s, std::nullopt);
        // Posted after the held-back one, so its arrival gives the test something to wait for. The
        // short wait then leaves time for a stray first call, which would make the count calls +
        // 2.
        postSummaryReadyNotification(QUuid::createUuid(), u"Week 4"_s, std::nullopt);
        QVERIFY(posted.wait());
        QTest::qWait(50);
        QCOMPARE(m_service.calls.size(), calls + 1);
        // The title is Chinese because initTestCase applied that language.
        QCOMPARE(m_service.calls.last().title, u"「Week 4」的总结好了"_s);
    }

private:
    test::FakeNotificationService m_service;
};

PELKO_TEST(DetailNotificationTest)
PELKO_TEST(DetailNotificationBusTest)
#include "tst_detail_notification.moc"
