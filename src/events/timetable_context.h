#pragma once
// The user's timetable as plain English lines for the language model: a header with the term and the teaching
// week, one line per weekly class and the classes of the next seven days. Dates and weekday names are English
// whatever the in-app language.
#include "core/date.h"

#include <QStringList>
#include <optional>

namespace pelko {

struct Timetable;

// The lines of the shared timetable store's timetable; none without a timetable or without courses.
QStringList timetableContextLines();
QStringList timetableContextLines(const std::optional<Timetable> &timetable, Date now);

} // namespace pelko
