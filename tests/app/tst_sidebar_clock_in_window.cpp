// The sidebar's Home symbol in the main window: it follows the application clock (a clock set or a wake moves it
// without waiting for a minute to pass) and, at night, whether the weather reports a clear sky.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/clock.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/location_provider.h"
#include "support/fake_server.h"
#include "support/test_registry.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/sidebar/sidebar_row_label.h"
#include "ui/today/app_clock.h"
#include "ui/today/weather_store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_sidebar_clock_in_window_detail {

class AllowedLocation : public LocationProvider
{
public:
    Authorization authorization() const override { return Authorization::authorized; }
    void requestWhenInUse() override {}
    void requestPosition() override {}
};

QCoro::Task<std::optional<CurrentWeather>> clearNight()
{
    co_return CurrentWeather{u"moon.stars.fill"_s, u"Clear sky"_s, true, 12.0, u"celsius"_s};
}

Date localTime(int day, int hour)
{
    return Date::fromDateTime(QDateTime(QDate(2026, 5, day), QTime(hour, 30), Qt::LocalTime));
}

} // namespace pelko::tst_sidebar_clock_in_window_detail

class SidebarClockInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
        pelko::Clock::setShared(nullptr);
        pelko::AppClock::shared().trigger();
    }

    void homeSymbolFollowsTheAppClockAndTheSky()
    {
        using namespace pelko;
        using namespace pelko::tst_sidebar_clock_in_window_detail;
        auto clock = std::make_shared<ManualClock>(localTime(8, 21));
        Clock::setShared(clock);
        AppClock::shared().trigger();
        AllowedLocation location;
        WeatherStore::Environment environment;
        environment.location = &location;
        environment.fetch = [](double, double) { return clearNight(); };
        WeatherStore weather(std::move(environment));
        WeatherStore::setShared(&weather);

        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *sidebar = window->findChild<AppSidebar *>();
        QVERIFY(sidebar);
        QCOMPARE(sidebar->homeLabel()->symbol(), u"moon.fill"_s);

        // The weather answers with a clear sky: the stars come out.
        Q_EMIT location.positionUpdated(52.5, 13.4);
        QTRY_COMPARE(sidebar->homeLabel()->symbol(), u"moon.stars.fill"_s);

        // The clock is set forward to the next morning: the clock's trigger moves the symbol at once.
        clock->setWallTime(localTime(9, 9));
        AppClock::shared().trigger();
        QCOMPARE(sidebar->homeLabel()->symbol(), u"sun.max.fill"_s);
        window->close();
        WeatherStore::setShared(nullptr);
    }
};

PELKO_TEST(SidebarClockInWindowTest)
#include "tst_sidebar_clock_in_window.moc"
