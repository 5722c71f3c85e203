#pragma once
// Finds the day a free-text deadline names ("due Friday", "March 14", "3/14", "下周五", "明天", "2025-03-14"), for
// action items whose due date the summary left out. There is no system date detector to ask on Linux, so this is a
// small rule-based one for the application's languages, English and Chinese. Pure; linear in the text's length.
#include "core/date.h"

#include <QString>
#include <optional>

namespace pelko {

// The start (in the zone) of the day of the first date the text mentions, relative words and weekdays counted
// from `reference`'s day; none when the text names no date or the day lies 366 days or more from `reference`.
//
// Weekdays: a bare one or "this Friday" is the next such day from the reference day on (the day itself
// included); "next Friday" and "下周五" are that day of the following week (weeks start on Monday); "本周五" /
// "这周五" that day of the reference's own week. A month and day without a year are their next occurrence from the
// reference day on.
std::optional<Date> detectDeadlineDay(const QString &text, Date reference, const QString &zone);
std::optional<Date> detectDeadlineDay(const QString &text, Date reference);

} // namespace pelko
