#include "model/clock_text.h"

#include <cmath>
#include <limits>

namespace pelko::model {

namespace clock_text_detail {

// Whole seconds, floored. Before the start counts as the start, and so does a time that is not a number at all
// (callers pass real times; a NaN from a broken duration must not turn into a huge or negative text). A finite
// time past the 64-bit range stays at its largest value.
qint64 wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    const double floored = std::floor(seconds);
    if (floored >= 9223372036854775808.0) // 2^63
        return std::numeric_limits<qint64>::max();
    return qint64(floored);
}

} // namespace

QString clockText(double seconds)
{
    const qint64 s = clock_text_detail::wholeSeconds(seconds);
    return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

QString shortClockText(double seconds)
{
    const qint64 s = clock_text_detail::wholeSeconds(seconds);
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", (s % 3600) / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

} // namespace pelko::model
