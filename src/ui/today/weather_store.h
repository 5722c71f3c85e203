#pragma once
// The current local weather the Today page's header shows beside the greeting, and when to ask for the position
// it needs. Nothing runs by itself: refreshIfNeeded is offered by the clock's triggers, the glyph and the end of
// onboarding, and the refresh rule decides whether anything happens. The position is asked for only through the
// primer card, one card at a time, never during onboarding, a recording or while the application is in the
// background. Nothing is stored. Main thread.
#include "core/clock.h"
#include "core/date.h"
#include "platform/location_provider.h"
#include "platform/weather_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace pelko {

class WeatherStore : public QObject
{
    Q_OBJECT
public:
    // What the store leans on, handed in by the application (and by tests).
    struct Environment {
        LocationProvider *location = nullptr;
        // The weather at a place; none on failure.
        std::function<QCoro::Task<std::optional<CurrentWeather>>(double, double)> fetch;
        std::function<WeatherAttribution()> attribution;
        // Onboarding is pending or showing; a recording is under way; the application is active.
        std::function<bool()> onboardingPendingOrShowing;
        std::function<bool()> recordingActive;
        std::function<bool()> applicationActive;
        // The primer card for the location (false at once within three days of a "Not Now").
        std::function<QCoro::Task<bool>()> askPrimer;
        Clock *clock = nullptr;
    };

    static constexpr double kShownRefreshSeconds = 1800;
    static constexpr double kEmptyRetrySeconds = 300;

    explicit WeatherStore(Environment environment, QObject *parent = nullptr);
    ~WeatherStore() override;

    // The process's store, which the application makes at start; none before (and in tests that make none).
    static WeatherStore *shared();
    static void setShared(WeatherStore *store);

    const std::optional<QString> &symbol() const { return m_symbol; }
    const std::optional<QString> &conditionText() const { return m_conditionText; }
    bool skyClear() const { return m_skyClear; }
    const std::optional<double> &temperature() const { return m_temperature; }
    const QString &temperatureUnit() const { return m_unit; }
    const std::optional<QUrl> &attributionLegalURL() const { return m_legal; }
    bool fetching() const { return m_fetching; }
    bool askingCard() const { return m_askingCard; }

    void refreshIfNeeded();

Q_SIGNALS:
    void symbolChanged();
    void conditionTextChanged();
    void skyClearChanged();
    void temperatureChanged();
    void attributionChanged();

private:
    Clock &clock() const;
    void authorizationChanged();
    void askForLocation();
    QCoro::Task<> runPrimer();
    QCoro::Task<> fetchWeather(double latitude, double longitude);
    void clearSymbol();

    Environment m_env;
    std::optional<QString> m_symbol;
    std::optional<QString> m_conditionText;
    bool m_skyClear = false;
    std::optional<double> m_temperature;
    QString m_unit;
    std::optional<QUrl> m_legal;
    Date m_lastFetch = Date::distantPast();
    Date m_lastAttempt = Date::distantPast();
    bool m_fetching = false;
    bool m_askingCard = false;
};

} // namespace pelko
