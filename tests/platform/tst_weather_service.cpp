// The weather provider's side of the header: the request's address with rounded coordinates, the symbol codes
// mapped onto our symbol names, and the compact reply read into the current weather (bad replies read as none).
#include "core/app_language.h"
#include "platform/weather_service.h"
#include "support/fake_server.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace pelko {
namespace weather_service_test {

// Builds a reply with two hours in its time series. An empty code leaves that summary out, and
// `temperature` is pasted in as raw JSON, so "null" gives a reply without a usable value. The
// second hour says 3 degrees, so a parser that reads the wrong entry cannot come out at 21.4.
QByteArray reply(const QString &oneHour, const QString &sixHours, const QString &temperature = u"21.4"_s)
{
    // The fragment carries its own trailing comma and stands before "instant", so the JSON stays
    // valid whether none, one or both of the fragments are present.
    QString next1 = oneHour.isEmpty() ? QString() : uR"("next_1_hours":{"summary":{"symbol_code":"%1"}},)"_s.arg(oneHour);
    QString next6 = sixHours.isEmpty() ? QString() : uR"("next_6_hours":{"summary":{"symbol_code":"%1"}},)"_s.arg(sixHours);
    return uR"({"type":"Feature","properties":{"meta":{"units":{"air_temperature":"celsius"}},"timeseries":[
        {"time":"2026-03-03T10:00:00Z","data":{%1%2"instant":{"details":{"air_temperature":%3}}}},
        {"time":"2026-03-03T11:00:00Z","data":{"instant":{"details":{"air_temperature":3}}}}]}})"_s
        .arg(next1, next6, temperature)
        .toUtf8();
}

} // namespace weather_service_test

// Checks the weather code from its pure parts up to whole fetches: address, symbol table and
// parser first, then requests against a local fake server. The fetch cases point the code at that
// server through an environment variable, which they have to unset again because the process keeps
// it for later cases.
class WeatherServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Condition texts depend on the in-app language, so each case starts in English; cleanup()
    // also runs after a failed case, so a switch to Chinese does not leak into the next.
    void init() { AppLanguage::applyLive(AppLanguage::en); }
    void cleanup() { AppLanguage::resetForTesting(); }

    void addressCarriesTwoDecimals()
    {
        // 31.230416 becomes 31.23 and 121.473701 becomes 121.47, and "compact" is added to the
        // base path rather than replacing it.
        const QUrl url = met_weather::compactURL(QUrl(u"http://127.0.0.1:9/weather"_s), 31.230416, 121.473701);
        QCOMPARE(url.path(), u"/weather/compact"_s);
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(u"lat"_s), u"31.23"_s);
        QCOMPARE(query.queryItemValue(u"lon"_s), u"121.47"_s);
        // -0.005 lies halfway between two steps of 0.01 and has to go away from zero with its sign
        // kept.
        QCOMPARE(QUrlQuery(met_weather::compactURL(QUrl(u"http://h/w"_s), -33.8688, -0.005)).queryItemValue(u"lon"_s),
                 u"-0.01"_s);
    }

    void symbolCodes_data()
    {
        // An empty symbol in a row stands for "no symbol", since the test turns a missing value
        // into an empty string.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("clear day") << u"clearsky_day"_s << u"sun.max.fill"_s;
        QTest::newRow("partly cloudy night") << u"partlycloudy_night"_s << u"cloud.moon.fill"_s;
        QTest::newRow("light rain") << u"lightrain"_s << u"cloud.drizzle.fill"_s;
        QTest::newRow("rain and thunder") << u"rainandthunder"_s << u"cloud.bolt.rain.fill"_s;
        QTest::newRow("polar twilight") << u"fair_polartwilight"_s << u"sun.min.fill"_s;
        // The doubled s is part of the code as the provider sends it, so the table must hold it in
        // that form; correcting the spelling would lose the symbol.
        QTest::newRow("provider's spelling") << u"lightssnowshowersandthunder_day"_s << u"cloud.bolt.fill"_s;
        QTest::newRow("unknown") << u"meteorshower"_s << QString();
        // The first part is a known code, but an unknown ending still gives none instead of
        // falling back to the day symbol.
        QTest::newRow("unknown ending") << u"clearsky_dusk"_s << QString();
    }
    void symbolCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, symbol);
        QCOMPARE(met_weather::symbolName(code).value_or(QString()), symbol);
    }

    void compactReplies_data()
    {
        using weather_service_test::reply;
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("clear");
        // Both codes are present and differ, so this row shows that the next hour wins over the
        // next six.
        QTest::newRow("next hour") << reply(u"clearsky_day"_s, u"rain"_s) << u"sun.max.fill"_s << true;
        QTest::newRow("six hours when the hour is missing") << reply({}, u"partlycloudy_night"_s)
                                                            << u"cloud.moon.fill"_s << false;
        QTest::newRow("fair counts as clear") << reply(u"fair_night"_s, {}) << u"moon.fill"_s << true;
        QTest::newRow("unknown code") << reply(u"meteorshower"_s, {}) << QString() << false;
        QTest::newRow("no symbol") << reply({}, {}) << QString() << false;
        // The symbol is good here, but weather without a temperature counts as no weather at all.
        QTest::newRow("no temperature") << reply(u"rain"_s, {}, u"null"_s) << QString() << false;
        QTest::newRow("no time series") << QByteArray(R"({"properties":{"timeseries":[]}})") << QString() << false;
        // A proxy or an overloaded server may answer with a page of HTML; it must read as none.
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << QString() << false;
    }
    void compactReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, symbol);
        QFETCH(bool, clear);
        const std::optional<CurrentWeather> weather = met_weather::parseCompact(body);
        // An empty expected symbol means the reply must give no weather, in which case there is
        // nothing further to compare.
        QCOMPARE(weather.has_value(), !symbol.isEmpty());
        if (!weather)
            return;
        QCOMPARE(weather->symbol, symbol);
        QCOMPARE(weather->clearSky, clear);
        // The value of the first hour, which is also the default in reply(); the second hour's 3
        // would fail here.
        QCOMPARE(weather->temperature, 21.4);
        QCOMPARE(weather->unit, u"celsius"_s);
        QVERIFY(!weather->conditionText.isEmpty());
    }

    // Against the fake provider: the request carries the rounded coordinates and a User-Agent naming Pelko; a
    // server error, an unknown symbol or a place outside the valid ranges give none, the last without a request.
    void fetchFromTheProvider_data()
    {
        // `read` says whether weather comes back and `asked` whether a request goes out. They
        // differ for the server error and the unknown symbol, which are found out only after
        // asking.
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("asked");
        QTest::newRow("good") << 31.230416 << 121.473701 << 200 << u"partlycloudy_day"_s << true << true;
        QTest::newRow("server error") << 31.23 << 121.47 << 500 << u"rain"_s << false << true;
        QTest::newRow("unknown symbol") << 31.23 << 121.47 << 200 << u"meteorshower"_s << false << true;
        // Valid latitudes end at 90 and longitudes at 180 either way, so 91 and -181 are refused
        // before a request is made, although the server would answer 200.
        QTest::newRow("latitude out of range") << 91.0 << 121.47 << 200 << u"rain"_s << false << false;
        QTest::newRow("longitude out of range") << 31.23 << -181.0 << 200 << u"rain"_s << false << false;
    }
    void fetchFromTheProvider()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(bool, read);
        QFETCH(bool, asked);
        test::FakeServer server;
        QVERIFY(server.start());
        // The route has to exist before the fetch starts. The code goes into the next hour, with
        // no six-hour summary to fall back on.
        server.route("GET", u"/weather/compact"_s,
                     test::FakeResponse::text(status, weather_service_test::reply(code, {}), "application/json"));
        qputenv(met_weather::kBaseURLVariable, (server.baseUrl().toString() + u"/weather"_s).toUtf8());
        // Runs an event loop until the coroutine ends, which also lets a server in the same
        // process answer.
        const std::optional<CurrentWeather> weather = QCoro::waitFor(met_weather::fetchCurrent(latitude, longitude));
        // Unset before the checks, because a failing QCOMPARE returns at once and would leave the
        // address behind for later cases.
        qunsetenv(met_weather::kBaseURLVariable);
        QCOMPARE(weather.has_value(), read);
        // Exactly one request also means that a 500 is not tried again.
        QCOMPARE(server.requests().size(), asked ? 1 : 0);
        if (!asked)
            return;
        const test::RecordedRequest request = server.requests().first();
        // The same text is expected from 31.230416 and from 31.23, so the exact position does not
        // reach the provider.
        QCOMPARE(request.query.queryItemValue(u"lat"_s), u"31.23"_s);
        QCOMPARE(request.query.queryItemValue(u"lon"_s), u"121.47"_s);
        QVERIFY(request.header("User-Agent").startsWith("Pelko/"));
        if (read)
            QCOMPARE(weather->symbol, u"cloud.sun.fill"_s);
    }

    // A provider that takes the request and then says nothing is given up on once the time limit has passed: the
    // fetch ends with none instead of waiting for ever.
    void silentProviderGivesNone()
    {
        test::FakeServer server;
        QVERIFY(server.start());
        // The held reply is not released in this case, so only the fetch's own time limit can end
        // the wait below.
        server.route("GET", u"/weather/compact"_s, test::FakeResponse::heldBy(test::HeldReply::make()));
        qputenv(met_weather::kBaseURLVariable, (server.baseUrl().toString() + u"/weather"_s).toUtf8());
        const std::optional<CurrentWeather> weather = QCoro::waitFor(met_weather::fetchCurrent(31.23, 121.47));
        qunsetenv(met_weather::kBaseURLVariable);
        QVERIFY(!weather);
        // One request shows that the provider was reached and that the timeout did not lead to a
        // second try.
        QCOMPARE(server.requests().size(), 1);
    }

    // An address that fails the network policy is not asked at all.
    void insecureAddressIsNotUsed()
    {
        qputenv(met_weather::kBaseURLVariable, "http://weather.example/forecast");
        // A refused override gives no address at all; it does not fall back to the built-in one,
        // which would hide a bad setting.
        QVERIFY(!met_weather::baseURL());
        QVERIFY(!QCoro::waitFor(met_weather::fetchCurrent(31.23, 121.47)));
        qunsetenv(met_weather::kBaseURLVariable);
        // With the variable gone the built-in host is back, so the address is worked out at each
        // call and not kept from the first.
        QCOMPARE(met_weather::baseURL()->host(), u"api.met.no"_s);
    }

    void conditionTextsInBothLanguages()
    {
        QCOMPARE(met_weather::conditionText(u"clearsky_night"_s), u"Clear sky"_s);
        // Switched in the middle of the case: the text must follow the language in force at the
        // call.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(met_weather::conditionText(u"lightrain"_s), u"小雨"_s);
        QVERIFY(met_weather::attribution().legal->scheme() == u"https");
        // The provider has no logo to show, so both marks stay empty and the attribution rests on
        // its text and link.
        QVERIFY(!met_weather::attribution().markLight && !met_weather::attribution().markDark);
    }
};

PELKO_TEST(WeatherServiceTest)

} // namespace pelko

#include "tst_weather_service.moc"
