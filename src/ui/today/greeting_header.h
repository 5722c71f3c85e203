#pragma once
// The time- and weather-dependent words and colours of the Today page's header: the greeting for the hour with the
// user's name, the seven-step phase of the day the sidebar's Home entry draws by, and the accent a weather symbol
// is drawn with.
#include "core/date.h"
#include "ui/kit/adaptive_color.h"

#include <QString>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Locale;
U_NAMESPACE_END

namespace pelko {

// "早上好，李雷" / "Good morning, 李雷" by the hour of `date` in the current calendar: 5–10 morning, 11–12 midday
// (its own Chinese word, "Good afternoon" in English), 13–17 afternoon, else evening. An empty name gives the
// greeting alone.
QString greetingText(const QString &name, Date date);
// 0 (5–7) … 5 (20–23), 6 (0–4): the bands of dayPhase(int hour), by the hour of `date` in the current calendar.
int dayPhase(Date date);
// Amber for "bolt", "sun" or "moon", ice blue for "snow", "sleet" or "hail", blue for "rain" or "drizzle" (the
// first word found wins), else the theme's brand colour at 55 %.
AdaptiveColor weatherAccentColor(const QString &symbolName);
// A temperature for the weather card in the unit `locale` uses for weather ("71°F" in en_US, "21°C" in de_DE):
// narrow unit, no fraction digits. `unit` is the provider's ("celsius" or "fahrenheit"); empty for anything ICU
// cannot format.
QString temperatureText(double value, const QString &unit, const icu::Locale &locale);

} // namespace pelko
