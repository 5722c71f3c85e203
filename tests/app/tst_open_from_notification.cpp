// The root view's opening of a clicked notification: taken at once when it waited before the view, and
// on every later click; dropped during the onboarding; the page comes 0.4 s after the click, with the What's New
// sheet gone, the recording awaited and one sync run asked for.
#include "app/app_router.h"
#include "app/open_from_notification.h"
#include "core/clock.h"
#include "core/notification_open_request.h"
#include "core/settings.h"
#include "notices/whats_new_state.h"
#include "onboarding/onboarding_state.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;

class OpenFromNotificationTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    int m_broughtToFront = 0;
    int m_syncs = 0;

    OpenFromNotification *makeHandler(AppRouter &router, QObject *parent)
    {
        return new OpenFromNotification(router, {[this] { ++m_broughtToFront; }, [this] { ++m_syncs; }}, parent);
    }
    static bool detailOnTop(const AppRouter &router, const QUuid &id) { return router.currentRoute() == Route::detail(id); }

private Q_SLOTS:
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        OnboardingState::shared().setShowing(false);
        WhatsNewState::shared().isShowing.set(false);
        NotificationOpenRequest::shared().resetForTesting();
        m_broughtToFront = 0;
        m_syncs = 0;
    }
    void cleanup() { Clock::setShared(nullptr); }

    void opensAfterTheDelay()
    {
        AppRouter router;
        QObject root;
        makeHandler(router, &root);
        const QUuid id = QUuid::createUuid();
        QSignalSpy awaiting(&NotificationOpenRequest::shared(), &NotificationOpenRequest::awaitingChanged);
        WhatsNewState::shared().isShowing.set(true);
        NotificationOpenRequest::shared().setProjectID(id);
        // Consumed at once; the sheet gave way and the recording is awaited.
        QCOMPARE(NotificationOpenRequest::shared().projectID(), std::nullopt);
        QVERIFY(!WhatsNewState::shared().isShowing.value());
        QVERIFY(NotificationOpenRequest::shared().awaiting().contains(id));
        QCOMPARE(m_syncs, 1);
        m_clock->advance(std::chrono::milliseconds(300));
        QVERIFY(!detailOnTop(router, id));
        QCOMPARE(m_broughtToFront, 0);
        m_clock->advance(std::chrono::milliseconds(100));
        QVERIFY(detailOnTop(router, id));
        QCOMPARE(m_broughtToFront, 1);
        // Opened again from another click: awaiting stays as it was.
        NotificationOpenRequest::shared().setProjectID(id);
        QCOMPARE(awaiting.size(), 1);
        QCOMPARE(m_syncs, 2);
    }

    // A click that came before the window (the one that started the application) is taken when the view is built.
    void clickBeforeTheView()
    {
        const QUuid id = QUuid::createUuid();
        NotificationOpenRequest::shared().setProjectID(id);
        AppRouter router;
        QObject root;
        makeHandler(router, &root);
        QCOMPARE(NotificationOpenRequest::shared().projectID(), std::nullopt);
        m_clock->advance(OpenFromNotification::kOpenDelay);
        QVERIFY(detailOnTop(router, id));
    }

    void droppedDuringOnboarding_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("showing");
        QTest::newRow("pending") << true << false;
        QTest::newRow("showing") << false << true;
    }
    void droppedDuringOnboarding()
    {
        QFETCH(bool, pending);
        QFETCH(bool, showing);
        Settings::standard().setBool(QString::fromLatin1(kOnboardingPendingKey), pending);
        OnboardingState::shared().setShowing(showing);
        AppRouter router;
        QObject root;
        makeHandler(router, &root);
        const QUuid id = QUuid::createUuid();
        NotificationOpenRequest::shared().setProjectID(id);
        QCOMPARE(NotificationOpenRequest::shared().projectID(), std::nullopt);
        // Not after the onboarding ends either.
        Settings::standard().setBool(QString::fromLatin1(kOnboardingPendingKey), false);
        OnboardingState::shared().setShowing(false);
        m_clock->advance(std::chrono::seconds(5));
        QVERIFY(!detailOnTop(router, id));
        QVERIFY(!NotificationOpenRequest::shared().awaiting().contains(id));
        QCOMPARE(m_syncs, 0);
        QCOMPARE(m_broughtToFront, 0);
    }
};

PELKO_TEST(OpenFromNotificationTest)
#include "tst_open_from_notification.moc"
