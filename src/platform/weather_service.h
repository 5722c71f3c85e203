#pragma once
// The current weather for a place, as the Today page's header shows it: a symbol, a condition text, whether the sky
// is clear, the temperature with its unit, and the provider's attribution. On Linux the Norwegian Meteorological
// Institute's Locationforecast 2.0 ("compact") answers: a free national service without a key, whose symbol codes
// map one to one onto our symbol names.
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

namespace pelko {

struct CurrentWeather {
    // A symbol name of ours ("cloud.sun.fill").
    QString symbol;
    // "晴" / "Clear sky", in the in-app language.
    QString conditionText;
    bool clearSky = false;
    double temperature = 0;
    // "celsius" or "fahrenheit", as the provider names it.
    QString unit;
};

struct WeatherAttribution {
    std::optional<QUrl> markLight;
    std::optional<QUrl> markDark;
    std::optional<QUrl> legal;
};

namespace met_weather {

// Replaces the provider's address in tests.
inline constexpr auto kBaseURLVariable = "PELKO_WEATHER_BASE_URL";
inline constexpr auto kDefaultBaseURL = "https://api.met.no/weatherapi/locationforecast/2.0";
// A reply slower than this counts as failed.
inline constexpr int kTimeoutMs = 20'000;

// The compact forecast's address for a place, its coordinates rounded to two decimals (about a kilometre: the
// provider asks for no more, and the place is told no more precisely than needed).
QUrl compactURL(const QUrl &base, double latitude, double longitude);
// Our symbol name for a provider's symbol code ("partlycloudy_night" → "cloud.moon.fill"); none for an unknown
// code.
std::optional<QString> symbolName(const QString &symbolCode);
// The condition text of a symbol code, without its "_day" / "_night" / "_polartwilight" ending.
QString conditionText(const QString &symbolCode);
// The first time step's weather: its next hour's symbol (else the next six hours'), its air temperature and the
// unit. None for anything that is not such a reply or carries an unknown symbol code.
std::optional<CurrentWeather> parseCompact(const QByteArray &reply);
// The provider's attribution: no mark images, its licence page as the legal link.
WeatherAttribution attribution();
// The provider's address: PELKO_WEATHER_BASE_URL when set, else the public one; none when it fails the network
// policy.
std::optional<QUrl> baseURL();
// Asks the provider for the weather at a place over the shared network access, with a User-Agent naming Pelko and
// its version as the provider's terms ask. None for a place outside the valid ranges (nothing is sent then), a
// failed request, a status other than 200 or a reply parseCompact does not read.
QCoro::Task<std::optional<CurrentWeather>> fetchCurrent(double latitude, double longitude);

} // namespace met_weather

} // namespace pelko
