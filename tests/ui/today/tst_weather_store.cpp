// The weather store's refresh rule on the manual clock, the primer card's conditions, the authorization steps and
// the fetch's change signals, over a scripted location provider and a scripted weather service.
#include "core/clock.h"
#include "platform/location_provider.h"
#include "support/test_registry.h"
#include "ui/today/weather_store.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {
namespace weather_store_test {

class ScriptedLocation : public LocationProvider
{
public:
    Authorization status = Authorization::notDetermined;
    int whenInUseRequests = 0;
    int positionRequests = 0;

    Authorization authorization() const override { return status; }
    void requestWhenInUse() override { ++whenInUseRequests; }
    void requestPosition() override { ++positionRequests; }
    void answer(Authorization now)
    {
        status = now;
        Q_EMIT authorizationChanged();
    }
};

QCoro::Task<std::optional<CurrentWeather>> answerWith(std::optional<CurrentWeather> weather)
{
    co_return weather;
}

QCoro::Task<bool> primerAnswer(bool yes)
{
    co_return yes;
}

CurrentWeather sunny()
{
    return CurrentWeather{u"sun.max.fill"_s, u"Clear sky"_s, true, 21.4, u"celsius"_s};
}

struct Fixture {
    ManualClock clock{Date::fromReferenceSeconds(800'000'000)};
    ScriptedLocation location;
    std::optional<CurrentWeather> next = sunny();
    QList<std::pair<double, double>> asked;
    bool onboarding = false;
    bool recording = false;
    bool active = true;
    bool primerYes = true;
    int primers = 0;
    int attributions = 0;
    std::unique_ptr<WeatherStore> store;

    Fixture()
    {
        WeatherStore::Environment env;
        env.location = &location;
        env.clock = &clock;
        env.fetch = [this](double latitude, double longitude) {
            asked.append({latitude, longitude});
            return answerWith(next);
        };
        env.attribution = [this] {
            ++attributions;
            return WeatherAttribution{std::nullopt, std::nullopt, QUrl(u"https://api.met.no/doc/License"_s)};
        };
        env.onboardingPendingOrShowing = [this] { return onboarding; };
        env.recordingActive = [this] { return recording; };
        env.applicationActive = [this] { return active; };
        env.askPrimer = [this] {
            ++primers;
            return primerAnswer(primerYes);
        };
        store = std::make_unique<WeatherStore>(std::move(env));
    }
    void seconds(double s) { clock.advance(Milliseconds(qint64(s * 1000))); }
    void deliver()
    {
        Q_EMIT location.positionUpdated(59.91, 10.75);
        QCoreApplication::processEvents();
    }
};

} // namespace weather_store_test

class WeatherStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Without a symbol nothing is asked until more than 300 s after the last request; with one, until more than
    // 1,800 s after the last fetch; nothing while a request is under way.
    void refreshRule()
    {
        weather_store_test::Fixture f;
        f.location.status = LocationProvider::Authorization::authorized;
        f.store->refreshIfNeeded();
        QCOMPARE(f.location.positionRequests, 1);
        f.store->refreshIfNeeded();
        QCOMPARE(f.location.positionRequests, 1);
        Q_EMIT f.location.failed();
        QVERIFY(!f.store->fetching());
        f.seconds(240);
        f.store->refreshIfNeeded();
        QCOMPARE(f.location.positionRequests, 1);
        f.seconds(120);
        f.store->refreshIfNeeded();
        QCOMPARE(f.location.positionRequests, 2);
        QSignalSpy symbol(f.store.get(), &WeatherStore::symbolChanged);
        QSignalSpy temperature(f.store.get(), &WeatherStore::temperatureChanged);
        f.deliver();
        QCOMPARE(f.store->symbol(), std::optional<QString>(u"sun.max.fill"_s));
        QCOMPARE(symbol.size(), 1);
        QCOMPARE(temperature.size(), 1);
        QVERIFY(f.store->skyClear());
        QCOMPARE(f.store->attributionLegalURL()->host(), u"api.met.no"_s);
        f.seconds(1700);
        f.store->refreshIfNeeded();
        QCOMPARE(f.location.positionRequests, 2);
        f.seconds(200);
        f.store->refreshIfNeeded();
        QCOMPARE(f.location.positionRequests, 3);
        // The same weather again tells nobody; the attribution is not asked again.
        f.deliver();
        QCOMPARE(symbol.size(), 1);
        QCOMPARE(temperature.size(), 1);
        QCOMPARE(f.attributions, 1);
        // A failed fetch keeps what is shown.
        f.seconds(1900);
        f.store->refreshIfNeeded();
        f.next.reset();
        f.deliver();
        QVERIFY(!f.store->fetching());
        QCOMPARE(f.store->symbol(), std::optional<QString>(u"sun.max.fill"_s));
    }

    // Undetermined: no card during onboarding, a recording or in the background; one card at a time; a yes asks
    // the system once; authorization then fetches; a denial clears the symbol and tells once.
    void permissionSteps()
    {
        weather_store_test::Fixture f;
        f.seconds(400);
        f.onboarding = true;
        f.store->refreshIfNeeded();
        QCOMPARE(f.primers, 0);
        f.onboarding = false;
        f.recording = true;
        f.store->refreshIfNeeded();
        QCOMPARE(f.primers, 0);
        f.recording = false;
        f.active = false;
        f.store->refreshIfNeeded();
        QCOMPARE(f.primers, 0);
        f.active = true;
        f.store->refreshIfNeeded();
        QCOMPARE(f.primers, 1);
        QTRY_VERIFY(!f.store->askingCard());
        QCOMPARE(f.location.whenInUseRequests, 1);

        f.location.answer(LocationProvider::Authorization::authorized);
        QCOMPARE(f.location.positionRequests, 1);
        f.deliver();
        QVERIFY(f.store->symbol());
        QSignalSpy symbol(f.store.get(), &WeatherStore::symbolChanged);
        f.location.answer(LocationProvider::Authorization::denied);
        QVERIFY(!f.store->symbol());
        f.location.answer(LocationProvider::Authorization::denied);
        QCOMPARE(symbol.size(), 1);
    }

    void declinedPrimerAsksNothing()
    {
        weather_store_test::Fixture f;
        f.primerYes = false;
        f.seconds(400);
        f.store->refreshIfNeeded();
        QTRY_VERIFY(!f.store->askingCard());
        QCOMPARE(f.primers, 1);
        QCOMPARE(f.location.whenInUseRequests, 0);
    }
};

PELKO_TEST(WeatherStoreTest)

} // namespace pelko

#include "tst_weather_store.moc"
