#pragma once
// A calendar day (a term's first or last day) as the stored forms keep it: the instant 00:00 UTC of that day, which
// names the same day in every time zone and on every device. In memory such a day is the start of that day in the
// calendar at hand, as the day rules count it.
//
// Earlier builds kept the start of the day in the zone they ran in, and a device elsewhere may still send one. A
// stored instant that is no UTC midnight reads as this device's own local midnight when it is one (written here, in
// this zone); else, when it lies a whole number of quarter hours from the nearest UTC midnight (the midnight of a
// zone less than twelve hours from UTC, whichever side), as that UTC midnight's day. An instant that is no
// midnight of any zone is kept as it is, and its day in the zone at hand counts, as it always did.
#include "core/calendar.h"
#include "core/date.h"

namespace pelko::calendar_day {

// The stored instant of the day that `localDay` begins in `calendar`; a date that begins no day there is kept.
Date stored(Date localDay, const Calendar &calendar = Calendar::current());
// The start, in `calendar`, of the day a stored instant was written for (see above). A value beyond the
// calendar's range comes back unchanged.
Date local(Date stored, const Calendar &calendar = Calendar::current());

} // namespace pelko::calendar_day
