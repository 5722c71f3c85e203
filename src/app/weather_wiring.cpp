/*
 * Builds the shared weather store and ties it to the rest of the application. The store gets its
 * surroundings as callbacks in an Environment, which read the current state at each call instead
 * of a value taken at startup. Once the store is registered, the application clock drives its
 * refreshes.
 */
#include "app/weather_wiring.h"

#include "core/settings.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/permission_primer.h"
#include "platform/geoclue_location_provider.h"
#include "platform/weather_service.h"
#include "recording/recording_controller.h"
#include "ui/today/app_clock.h"
#include "ui/today/weather_store.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QPointer>

namespace pelko {

void startWeather(QObject *owner)
{
    // A second store would replace the shared one and take over the clock's single refresh
    // callback.
    if (WeatherStore::shared())
        return;
    auto *location = new GeoClueLocationProvider(QDBusConnection::systemBus(), nullptr, nullptr, owner);
    WeatherStore::Environment environment;
    environment.location = location;
    environment.fetch = [](double latitude, double longitude) {
        return met_weather::fetchCurrent(latitude, longitude);
    };
    environment.attribution = [] { return met_weather::attribution(); };
    environment.onboardingPendingOrShowing = [] { return OnboardingState::shared().isPendingOrShowing(); };
    // The controller is looked up at each call because it may not exist yet; a missing one counts
    // as no recording.
    environment.recordingActive = [] {
        return RecordingController::shared() && RecordingController::shared()->isActive();
    };
    environment.applicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    environment.askPrimer = [] {
        return PermissionPrimer::shared().askUnlessDeclinedRecently(PermissionKind::location);
    };
    auto *store = new WeatherStore(std::move(environment), owner);
    // Registered before the clock's callback is set, so a refresh finds the shared store in place.
    WeatherStore::setShared(store);
    // The clock outlives the store, which goes with its owner.
    AppClock::shared().setOnRefresh([store = QPointer<WeatherStore>(store)] {
        if (store)
            store->refreshIfNeeded();
    });
    // The question waits through the onboarding, whose end offers the next chance (its handover).
}

} // namespace pelko
