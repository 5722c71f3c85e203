#pragma once
// The phase of the day, by the hour of the user's calendar; the Today page and the sidebar's Home row colour and
// word themselves by it.
#include <QtGlobal>

namespace pelko {

enum class DayPhase : quint8 { dawn, morning, midday, afternoon, evening, night, lateNight };

// Hours 5-7 dawn, 8-10 morning, 11-14 midday, 15-17 afternoon, 18-19 evening, 20-23 night, 0-4 late night.
constexpr DayPhase dayPhase(int hour)
{
    if (hour >= 5 && hour <= 7)
        return DayPhase::dawn;
    if (hour >= 8 && hour <= 10)
        return DayPhase::morning;
    if (hour >= 11 && hour <= 14)
        return DayPhase::midday;
    if (hour >= 15 && hour <= 17)
        return DayPhase::afternoon;
    if (hour >= 18 && hour <= 19)
        return DayPhase::evening;
    if (hour >= 20 && hour <= 23)
        return DayPhase::night;
    return DayPhase::lateNight;
}

} // namespace pelko
