/*
 * Turns a date, a weather symbol's name or a temperature into what the header shows, without
 * keeping state between calls. The two date functions take the hour from the current calendar, so
 * the same instant can give another greeting or phase in another time zone. The temperature passes
 * through ICU twice: once to convert and round, once to write the digits.
 */
#include "ui/today/greeting_header.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/icu_text.h"
#include "model/day_phase.h"
#include "ui/kit/theme_colors.h"

#include <QStringList>
#include <string>
#include <unicode/locid.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>

using namespace Qt::StringLiterals;

namespace pelko {

QString greetingText(const QString &name, Date date)
{
    // Whole-number division drops the minutes: 10:59 is minute 659, hour 10, still morning.
    const int hour = Calendar::current().minuteOfDay(date) / 60;
    QString zh;
    QString en;
    if (hour >= 5 && hour <= 10) {
        zh = u"早上好"_s;
        en = u"Good morning"_s;
    } else if (hour >= 11 && hour <= 12) {
        zh = u"中午好"_s;
        en = u"Good afternoon"_s;
    } else if (hour >= 13 && hour <= 17) {
        zh = u"下午好"_s;
        en = u"Good afternoon"_s;
    } else {
        zh = u"晚上好"_s;
        en = u"Good evening"_s;
    }
    const QString greeting = bilingualText(zh, LocalizedText(en));
    if (name.isEmpty())
        return greeting;
    // The greeting chosen above goes into both forms, which differ in the comma: full width
    // without a space, or a plain comma and a space.
    return bilingualText(greeting + u"，"_s + name, LocalizedText(u"%@, %@"_s, {greeting, name}));
}

int dayPhase(Date date)
{
    // The int argument selects the overload that takes an hour, so this does not call itself.
    return int(dayPhase(Calendar::current().minuteOfDay(date) / 60));
}

AdaptiveColor weatherAccentColor(const QString &symbolName)
{
    // Words match anywhere in the name and the groups are tried in order: "cloud.sun.rain" has
    // both "sun" and "rain" and comes out amber.
    const auto has = [&symbolName](const QStringList &words) {
        for (const QString &word : words) {
            if (symbolName.contains(word))
                return true;
        }
        return false;
    };
    if (has({u"bolt"_s, u"sun"_s, u"moon"_s}))
        return AdaptiveColor::fixed(QColor::fromRgbF(1.0f, 0.72f, 0.1f));
    if (has({u"snow"_s, u"sleet"_s, u"hail"_s}))
        return AdaptiveColor::fixed(QColor::fromRgbF(0.6f, 0.82f, 1.0f));
    if (has({u"rain"_s, u"drizzle"_s}))
        return AdaptiveColor::fixed(QColor::fromRgbF(0.35f, 0.72f, 1.0f));
    return themeBrandColor().withOpacity(0.55);
}

QString temperatureText(double value, const QString &unit, const icu::Locale &locale)
{
    // The number in the locale's weather unit (digits of the locale, whole degrees), then the degree sign and the
    // scale's letter: ICU's narrow form leaves the letter out for the locale's own unit ("71°").
    UErrorCode status = U_ZERO_ERROR;
    // A unit other than "fahrenheit", the empty text included, is read as Celsius.
    const icu::MeasureUnit measure =
        unit == u"fahrenheit" ? icu::MeasureUnit::getFahrenheit() : icu::MeasureUnit::getCelsius();
    // The "weather" usage picks the output unit by locale, and rounding follows the conversion:
    // 21.6 °C for en_US is 70.88 °F, shown as 71.
    const icu::number::FormattedNumber formatted = icu::number::NumberFormatter::withLocale(locale)
                                                       .unit(measure)
                                                       .usage("weather")
                                                       .precision(icu::number::Precision::integer())
                                                       .formatDouble(value, status);
    // The plain decimal text carries the converted value without unit or locale digits. ICU calls
    // do nothing once status holds a failure, so one check after both is enough.
    const std::string converted = formatted.toDecimalNumber<std::string>(status);
    const icu::MeasureUnit shown = formatted.getOutputUnit(status);
    if (U_FAILURE(status))
        return {};
    const icu::UnicodeString number = icu::number::NumberFormatter::withLocale(locale)
                                          .precision(icu::number::Precision::integer())
                                          .formatDecimal(converted, status)
                                          .toString(status);
    if (U_FAILURE(status))
        return {};
    // The letter follows the unit ICU converted to, not the one passed in.
    const bool fahrenheit = shown == icu::MeasureUnit::getFahrenheit();
    return fromIcuText(number) + (fahrenheit ? u"°F"_s : u"°C"_s);
}

} // namespace pelko
