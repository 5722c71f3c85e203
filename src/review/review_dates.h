#pragma once
// The day texts and moments of study progress: days as "yyyy-MM-dd" in the device's time zone, which compare as
// texts; moments as ISO 8601 texts in UTC, read tolerantly because other devices and older versions wrote them.
#include "core/date.h"

#include <QString>
#include <optional>

namespace pelko {

// The calendar day of `moment` in the device's current time zone, "yyyy-MM-dd".
QString reviewDayText(Date moment);
// An internet date-time with or without a fraction of a second; a text of 19 characters without a zone is read
// as UTC. Spaces and tabs around it are ignored, line breaks are not. Nothing for anything else.
std::optional<Date> parseFlexibleISODate(const std::optional<QString> &text);
// Whether `a` names a strictly later moment than `b`; a text that does not read counts as the distant past.
bool isLaterISODate(const std::optional<QString> &a, const std::optional<QString> &b);

} // namespace pelko
