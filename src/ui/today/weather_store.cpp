/*
 * Works in rounds: refreshIfNeeded checks age and permission and requests a position, the
 * provider's positionUpdated signal starts fetchWeather, and that stores the result and signals
 * what changed. m_fetching is set from the request until the fetch ends or the provider reports
 * failure, and turns away triggers in between. While permission is undecided, askForLocation and
 * runPrimer take over, and a change of permission comes back through authorizationChanged. Both
 * coroutines can outlive the store, so they check a QPointer after waiting, before they touch
 * members.
 */
#include "ui/today/weather_store.h"

#include "core/detached_task.h"

namespace pelko {

WeatherStore::WeatherStore(Environment environment, QObject *parent) : QObject(parent), m_env(std::move(environment))
{
    if (m_env.location) {
        connect(m_env.location, &LocationProvider::authorizationChanged, this, &WeatherStore::authorizationChanged);
        connect(m_env.location, &LocationProvider::positionUpdated, this,
                [this](double latitude, double longitude) { runDetached(fetchWeather(latitude, longitude)); });
        // Ends the round when no position came; otherwise m_fetching would stay true and
        // refreshIfNeeded would keep returning early.
        connect(m_env.location, &LocationProvider::failed, this, [this] { m_fetching = false; });
    }
}

namespace weather_store_detail {

WeatherStore *&sharedStore()
{
    static WeatherStore *store = nullptr;
    return store;
}

} // namespace weather_store_detail

WeatherStore::~WeatherStore()
{
    // Another store going away must leave the shared one in place.
    if (weather_store_detail::sharedStore() == this)
        weather_store_detail::sharedStore() = nullptr;
}

WeatherStore *WeatherStore::shared()
{
    return weather_store_detail::sharedStore();
}

void WeatherStore::setShared(WeatherStore *store)
{
    weather_store_detail::sharedStore() = store;
}

Clock &WeatherStore::clock() const
{
    return m_env.clock ? *m_env.clock : Clock::shared();
}

void WeatherStore::refreshIfNeeded()
{
    if (m_fetching || !m_env.location)
        return;
    const Date now = clock().now();
    // With a symbol shown the age counts from the last success, without one from the last attempt.
    // A success at 0 s is repeated after 1800 s (not at 1800, but at 1801), an attempt that left
    // no symbol after 300 s. Both dates start in the distant past, so the first call passes.
    const double elapsed = m_symbol ? now.timeIntervalSince(m_lastFetch) : now.timeIntervalSince(m_lastAttempt);
    if (elapsed <= (m_symbol ? kShownRefreshSeconds : kEmptyRetrySeconds))
        return;
    switch (m_env.location->authorization()) {
    case LocationProvider::Authorization::restricted:
    case LocationProvider::Authorization::denied:
        clearSymbol();
        return;
    case LocationProvider::Authorization::notDetermined:
        // The last attempt stays where it is: every later trigger offers the question again until it is answered.
        if (m_env.onboardingPendingOrShowing && m_env.onboardingPendingOrShowing())
            return;
        askForLocation();
        return;
    case LocationProvider::Authorization::authorized:
        // Set before the request, so that a failure reported from within the call finds it true
        // and clears it.
        m_fetching = true;
        m_lastAttempt = now;
        m_env.location->requestPosition();
        return;
    }
}

void WeatherStore::askForLocation()
{
    if (m_askingCard)
        return;
    if (m_env.recordingActive && m_env.recordingActive())
        return;
    if (m_env.applicationActive && !m_env.applicationActive())
        return;
    m_askingCard = true;
    runDetached(runPrimer());
}

QCoro::Task<> WeatherStore::runPrimer()
{
    const QPointer<WeatherStore> self(this);
    bool yes = false;
    if (m_env.askPrimer) {
        auto asking = m_env.askPrimer();
        yes = co_await std::move(asking);
    }
    if (!self)
        co_return;
    // Permission may have been settled while the card was open, so it is read again before it is
    // requested.
    if (yes && m_env.location->authorization() == LocationProvider::Authorization::notDetermined)
        m_env.location->requestWhenInUse();
    m_askingCard = false;
}

void WeatherStore::authorizationChanged()
{
    switch (m_env.location->authorization()) {
    case LocationProvider::Authorization::restricted:
    case LocationProvider::Authorization::denied:
        clearSymbol();
        return;
    case LocationProvider::Authorization::authorized:
        refreshIfNeeded();
        return;
    case LocationProvider::Authorization::notDetermined:
        return;
    }
}

void WeatherStore::clearSymbol()
{
    if (!m_symbol)
        return;
    m_symbol.reset();
    Q_EMIT symbolChanged();
}

QCoro::Task<> WeatherStore::fetchWeather(double latitude, double longitude)
{
    const QPointer<WeatherStore> self(this);
    std::optional<CurrentWeather> weather;
    if (m_env.fetch) {
        auto fetching = m_env.fetch(latitude, longitude);
        weather = co_await std::move(fetching);
    }
    if (!self)
        co_return;
    if (!weather) {
        // The shown values stay.
        m_fetching = false;
        co_return;
    }
    // Values are compared first, so a fetch that brings the same weather emits none of these
    // signals. m_fetching is still true here, so a directly connected slot that calls
    // refreshIfNeeded starts no second round.
    if (m_symbol != weather->symbol) {
        m_symbol = weather->symbol;
        Q_EMIT symbolChanged();
    }
    if (m_conditionText != weather->conditionText) {
        m_conditionText = weather->conditionText;
        Q_EMIT conditionTextChanged();
    }
    if (m_skyClear != weather->clearSky) {
        m_skyClear = weather->clearSky;
        Q_EMIT skyClearChanged();
    }
    if (m_temperature != weather->temperature || m_unit != weather->unit) {
        m_temperature = weather->temperature;
        m_unit = weather->unit;
        Q_EMIT temperatureChanged();
    }
    m_lastFetch = clock().now();
    // The attribution until it is known; a legal link that is not https is not shown.
    if (!m_legal && m_env.attribution) {
        // Asked again after each successful fetch until an https link has been stored, then no
        // more.
        const WeatherAttribution attribution = m_env.attribution();
        if (attribution.legal && attribution.legal->scheme() == u"https") {
            m_legal = attribution.legal;
            Q_EMIT attributionChanged();
        }
    }
    m_fetching = false;
}

} // namespace pelko
