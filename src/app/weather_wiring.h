#pragma once
// The process's weather: the desktop's location service and the public forecast behind the shared weather store,
// asked for the position through the primer card, refreshed by the application clock's triggers and by the end of
// the onboarding. Main thread.
class QObject;

namespace pelko {

// Makes WeatherStore::shared() on the first call, owned by `owner`; later calls do nothing.
void startWeather(QObject *owner);

} // namespace pelko
