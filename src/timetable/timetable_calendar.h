#pragma once
// Where a timetable's classes are mirrored, by the raw text a timetable stores in its "calendar" key. A timetable
// keeps whatever text it was given; a text that is none of these behaves as "none".
#include "model/raw_enum.h"

namespace pelko {

enum class TimetableCalendarCase : quint8 { none, apple, google };

class TimetableCalendar : public RawEnum<TimetableCalendar, TimetableCalendarCase, 3>
{
public:
    using enum TimetableCalendarCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 3> kRawValues{u"none", u"apple", u"google"};

    // The choice a stored text stands for: the case it names, else none. "google" is kept for other devices and
    // mirrors nothing here.
    static TimetableCalendar of(QStringView raw) { return fromRaw(raw).value_or(none); }
};

} // namespace pelko
