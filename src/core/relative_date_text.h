#pragma once
// "3 hours ago", "yesterday", "3小时前": how long ago a moment was, in the in-app language, through ICU's relative
// date-time formatter (Qt has none).
#include "core/date.h"

#include <QString>

namespace pelko {

// `date` relative to `now` in ICU's long style with named forms ("yesterday" rather than "1 day ago"), counted in
// the largest of year, month, week, day, hour, minute and second of which at least one whole unit lies between
// the two on the calendar of the process's time zone; a `date` after `now` reads forwards ("in 2 hours"). Empty
// when ICU fails.
QString relativeDateText(Date date, Date now);

} // namespace pelko
