// The spaced-repetition step: a rating turns a card's interval, ease, repetition and lapse counts into the next
// ones and the day the card is due again.
#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "review/review_dates.h"
#include "review/review_json.h"
#include "review/review_progress.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_scheduling_detail {

// Stored values come from other devices too. Beyond these bounds a product of the step could leave the 64-bit
// range; no schedule the application makes comes near them (a hundred years, an ease of a thousand).
constexpr qint64 kMaxInterval = 36500;
constexpr double kMaxEase = 1000.0;

// Halves away from zero, as a whole number of days.
qint64 roundedDays(double days)
{
    return qint64(std::round(days));
}

} // namespace review_scheduling_detail

ReviewCardState ReviewCardState::scheduled(Date now, ReviewRating rating) const
{
    using namespace review_scheduling_detail;
    const qint64 iv = std::clamp(interval, -kMaxInterval, kMaxInterval);
    const double oldEase = std::isnan(ease) ? 2.5 : std::clamp(ease, -kMaxEase, kMaxEase);
    const qint64 atLeastOne = std::max<qint64>(iv, 1);
    ReviewCardState next = *this;
    switch (rating.value()) {
    case ReviewRating::again:
        next.interval = 1;
        next.ease = std::max(oldEase - 0.2, 1.3);
        next.reps = 0;
        next.lapses = reviewSaturatingSum(lapses, 1);
        break;
    case ReviewRating::hard:
        next.interval = std::max<qint64>(1, roundedDays(double(atLeastOne) * 1.2));
        next.ease = std::max(oldEase - 0.15, 1.3);
        next.reps = reviewSaturatingSum(reps, 1);
        break;
    case ReviewRating::good:
        next.interval = reps == 0 ? 1 : reps == 1 ? 3 : std::max(iv + 1, roundedDays(double(iv) * oldEase));
        next.reps = reviewSaturatingSum(reps, 1);
        break;
    case ReviewRating::easy:
        next.interval = reps == 0 ? 4 : std::max(iv + 2, roundedDays(double(atLeastOne) * oldEase * 1.3));
        next.ease = oldEase + 0.15;
        next.reps = reviewSaturatingSum(reps, 1);
        break;
    }
    const std::optional<Date> due = next.interval >= INT_MIN && next.interval <= INT_MAX
                                        ? Calendar::current().addingDays(int(next.interval), now)
                                        : std::nullopt;
    next.due = reviewDayText(due.value_or(now));
    return next;
}

QString ReviewCardState::nextIntervalLabel(ReviewRating rating) const
{
    const qint64 days = scheduled(Clock::shared().now(), rating).interval;
    if (days <= 1)
        return bilingualText(u"明天"_s, u"1d"_s);
    const QString number = QString::number(days);
    return bilingualText(number + u" 天"_s, LocalizedText(u"%@d"_s, {number}));
}

} // namespace pelko
