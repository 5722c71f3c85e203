/*
 * Fetches the weather for a place and turns the provider's JSON into a CurrentWeather.
 * fetchCurrent drives the rest: it checks the coordinates, takes the address from baseURL, builds
 * the request with compactURL, waits for the reply and hands the body to parseCompact. That reads
 * the first time step and looks up its symbol code through symbolName and conditionText, which
 * share one table built on first use. Failures end in an empty optional without a reason, so a
 * caller can't tell a refused address from an unreadable reply.
 */
#include "platform/weather_service.h"

#include "core/bilingual_text.h"
#include "platform/network_policy.h"
#include "platform/pending_reply.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::met_weather {

namespace weather_service_detail {

// The provider's code without its time-of-day ending, and that ending.
std::pair<QString, QString> split(const QString &code)
{
    // Cuts at the first underscore: "partlycloudy_night" gives "partlycloudy" and "night", while
    // "cloudy" comes back whole with an empty ending.
    const qsizetype cut = code.indexOf(u'_');
    return cut < 0 ? std::pair{code, QString()} : std::pair{code.left(cut), code.mid(cut + 1)};
}

struct Kind {
    // Also taken for codes without a time-of-day ending; entries whose symbol shows no sun or moon
    // hold the same name in both fields.
    QString day;
    QString night;
    QString zh;
    QString en;
};

// Every code of the provider, by its base name: the symbol by day (and polar twilight) and by night, and its words.
const QHash<QString, Kind> &kinds()
{
    // Built once, on the first call, and constant from then on, so the iterators that callers take
    // from it stay valid.
    static const QHash<QString, Kind> table = [] {
        QHash<QString, Kind> t;
        const auto add = [&t](const QString &code, const QString &day, const QString &night, const QString &zh,
                              const QString &en) { t.insert(code, Kind{day, night, zh, en}); };
        add(u"clearsky"_s, u"sun.max.fill"_s, u"moon.stars.fill"_s, u"晴"_s, u"Clear sky"_s);
        add(u"fair"_s, u"sun.min.fill"_s, u"moon.fill"_s, u"晴间少云"_s, u"Fair"_s);
        add(u"partlycloudy"_s, u"cloud.sun.fill"_s, u"cloud.moon.fill"_s, u"多云"_s, u"Partly cloudy"_s);
        add(u"cloudy"_s, u"cloud.fill"_s, u"cloud.fill"_s, u"阴"_s, u"Cloudy"_s);
        add(u"fog"_s, u"cloud.fog.fill"_s, u"cloud.fog.fill"_s, u"雾"_s, u"Fog"_s);
        add(u"lightrain"_s, u"cloud.drizzle.fill"_s, u"cloud.drizzle.fill"_s, u"小雨"_s, u"Light rain"_s);
        add(u"rain"_s, u"cloud.rain.fill"_s, u"cloud.rain.fill"_s, u"雨"_s, u"Rain"_s);
        add(u"heavyrain"_s, u"cloud.heavyrain.fill"_s, u"cloud.heavyrain.fill"_s, u"大雨"_s, u"Heavy rain"_s);
        add(u"lightrainshowers"_s, u"cloud.sun.rain.fill"_s, u"cloud.moon.rain.fill"_s, u"小阵雨"_s,
            u"Light rain showers"_s);
        add(u"rainshowers"_s, u"cloud.sun.rain.fill"_s, u"cloud.moon.rain.fill"_s, u"阵雨"_s, u"Rain showers"_s);
        add(u"heavyrainshowers"_s, u"cloud.heavyrain.fill"_s, u"cloud.heavyrain.fill"_s, u"强阵雨"_s,
            u"Heavy rain showers"_s);
        // Three strengths times ten endings give 30 codes, the empty strength standing for codes
        // such as "snow". In Chinese only steady snow shows the strength here ("小雪", "雪", "大雪");
        // the other entries keep one wording for all three.
        for (const QString &strength : {u"light"_s, QString(), u"heavy"_s}) {
            const QString zhStrength = strength == u"light" ? u"小"_s : strength == u"heavy" ? u"大"_s : QString();
            const QString enStrength = strength == u"light" ? u"Light "_s : strength == u"heavy" ? u"Heavy "_s : QString();
            // Returns a QString: a string builder here would keep references to the temporaries.
            const auto capital = [&enStrength](const QString &word) -> QString {
                if (enStrength.isEmpty())
                    return QString(word.left(1).toUpper() + word.mid(1));
                return QString(enStrength + word);
            };
            add(strength + u"sleet"_s, u"cloud.sleet.fill"_s, u"cloud.sleet.fill"_s, u"雨夹雪"_s, capital(u"sleet"_s));
            add(strength + u"sleetshowers"_s, u"cloud.sleet.fill"_s, u"cloud.sleet.fill"_s, u"阵雨夹雪"_s,
                capital(u"sleet showers"_s));
            add(strength + u"snow"_s, u"cloud.snow.fill"_s, u"cloud.snow.fill"_s, zhStrength + u"雪"_s,
                capital(u"snow"_s));
            add(strength + u"snowshowers"_s, u"cloud.snow.fill"_s, u"cloud.snow.fill"_s, u"阵雪"_s,
                capital(u"snow showers"_s));
            for (const QString &base : {u"rain"_s, u"rainshowers"_s})
                add(strength + base + u"andthunder"_s, u"cloud.bolt.rain.fill"_s, u"cloud.bolt.rain.fill"_s,
                    u"雷阵雨"_s, capital(u"rain and thunder"_s));
            for (const QString &base : {u"sleet"_s, u"sleetshowers"_s, u"snow"_s, u"snowshowers"_s})
                add(strength + base + u"andthunder"_s, u"cloud.bolt.fill"_s, u"cloud.bolt.fill"_s, u"雷暴"_s,
                    capital(u"thunder"_s));
        }
        // The provider's own spellings of two of them.
        t.insert(u"lightssleetshowersandthunder"_s, t.value(u"lightsleetshowersandthunder"_s));
        // Both copies have to come after the loop: value() gives an empty Kind for a code not yet
        // in the table.
        t.insert(u"lightssnowshowersandthunder"_s, t.value(u"lightsnowshowersandthunder"_s));
        return t;
    }();
    return table;
}

} // namespace weather_service_detail

QUrl compactURL(const QUrl &base, double latitude, double longitude)
{
    QUrl url = base;
    url.setPath(base.path() + u"/compact"_s);
    QUrlQuery query;
    // 59.9139 becomes 5991.39, then 5991, then "59.91". The fixed format keeps trailing zeros
    // ("60.00"), and QString::number writes a decimal point whatever the locale.
    const auto rounded = [](double value) { return QString::number(std::round(value * 100) / 100, 'f', 2); };
    query.addQueryItem(u"lat"_s, rounded(latitude));
    query.addQueryItem(u"lon"_s, rounded(longitude));
    url.setQuery(query);
    return url;
}

std::optional<QString> symbolName(const QString &symbolCode)
{
    const auto [base, time] = weather_service_detail::split(symbolCode);
    const auto found = weather_service_detail::kinds().constFind(base);
    if (found == weather_service_detail::kinds().constEnd())
        return std::nullopt;
    // An unknown ending is refused even when the base is known, so "rain_evening" has no symbol.
    // No ending and "polartwilight" pass and take the day symbol below.
    if (!time.isEmpty() && time != u"day" && time != u"night" && time != u"polartwilight")
        return std::nullopt;
    return time == u"night" ? found->night : found->day;
}

QString conditionText(const QString &symbolCode)
{
    // The ending is dropped unchecked, so this can return words for a code that symbolName
    // refuses; an unknown base gives an empty string.
    const auto found = weather_service_detail::kinds().constFind(weather_service_detail::split(symbolCode).first);
    if (found == weather_service_detail::kinds().constEnd())
        return {};
    return bilingualText(found->zh, LocalizedText(found->en));
}

std::optional<CurrentWeather> parseCompact(const QByteArray &reply)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // A missing or mistyped step in these chains becomes an empty object or array instead of an
    // error, so the checks below on the series, the symbol and the temperature are what catch a
    // reply of the wrong shape.
    const QJsonObject properties = document.object().value(u"properties"_s).toObject();
    const QJsonArray series = properties.value(u"timeseries"_s).toArray();
    if (series.isEmpty())
        return std::nullopt;
    const QJsonObject data = series.first().toObject().value(u"data"_s).toObject();
    const QJsonValue temperature =
        data.value(u"instant"_s).toObject().value(u"details"_s).toObject().value(u"air_temperature"_s);
    QString code = data.value(u"next_1_hours"_s).toObject().value(u"summary"_s).toObject().value(u"symbol_code"_s).toString();
    // With neither period present the code stays empty, which is not in the table, so symbolName
    // refuses it below.
    if (code.isEmpty())
        code = data.value(u"next_6_hours"_s).toObject().value(u"summary"_s).toObject().value(u"symbol_code"_s).toString();
    const std::optional<QString> symbol = symbolName(code);
    if (!symbol || !temperature.isDouble())
        return std::nullopt;
    CurrentWeather weather;
    weather.symbol = *symbol;
    weather.conditionText = conditionText(code);
    const QString base = weather_service_detail::split(code).first;
    // Judged by the base alone, so "fair_night" counts as clear sky just as "clearsky_day" does.
    weather.clearSky = base == u"clearsky" || base == u"fair";
    weather.temperature = temperature.toDouble();
    weather.unit = properties.value(u"meta"_s)
                       .toObject()
                       .value(u"units"_s)
                       .toObject()
                       .value(u"air_temperature"_s)
                       .toString(u"celsius"_s);
    return weather;
}

WeatherAttribution attribution()
{
    return WeatherAttribution{std::nullopt, std::nullopt,
                              QUrl(u"https://api.met.no/doc/License"_s)};
}

std::optional<QUrl> baseURL()
{
    // Read on each call, not kept. A variable set to an empty string counts as unset, and both
    // addresses go through the same policy check.
    const QString configured = qEnvironmentVariable(kBaseURLVariable);
    const auto checked =
        NetworkPolicy::checkedURL(configured.isEmpty() ? QString::fromLatin1(kDefaultBaseURL) : configured);
    if (!checked)
        return std::nullopt;
    return *checked;
}

QCoro::Task<std::optional<CurrentWeather>> fetchCurrent(double latitude, double longitude)
{
    // NaN makes these comparisons false, so without isfinite it would slip past the range checks.
    // The limits themselves, 90 and 180, are accepted.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 || std::abs(longitude) > 180)
        co_return std::nullopt;
    const std::optional<QUrl> base = baseURL();
    if (!base)
        co_return std::nullopt;
    QNetworkRequest request(compactURL(*base, latitude, longitude));
    const QString version = QCoreApplication::applicationVersion();
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QString(u"Pelko/"_s + (version.isEmpty() ? u"1.0"_s : version) + u" (desktop; Linux)"_s));
    request.setRawHeader("Accept", "application/json");
    // Qt counts the time without any data moving, not the whole transfer; when it runs out, the
    // reply ends with an error and is handled below.
    request.setTransferTimeout(kTimeoutMs);
    const PendingReply reply(NetworkPolicy::session().get(request));
    // Waited for directly: a reply that runs out of time takes no queued call, the wait's own included.
    QNetworkReply *const pending = reply.get();
    co_await pending;
    // NoError alone is not enough: another success status such as 204 also arrives without an
    // error. A reply with no status reads as 0 and is refused.
    if (reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    co_return parseCompact(reply->readAll());
}

} // namespace pelko::met_weather
