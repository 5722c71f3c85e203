/*
 * Extrapolates a recording's time from a stored reading and monotonic time; update() replaces that
 * reading, and seconds() derives the rest on demand.
 */
#include "live/watcher/live_clock.h"

#include "core/clock.h"

#include <algorithm>
#include <cmath>

namespace pelko {

double LiveClock::uptime()
{
    return double(Clock::shared().monotonicNow().count()) / 1000.0;
}

LiveClock LiveClock::atRest()
{
    LiveClock clock;
    clock.baseUptime = uptime();
    return clock;
}

double LiveClock::seconds(double at) const
{
    double value = baseSeconds;
    if (running && at >= baseUptime)
        value += at - baseUptime;
    if (glide == 0.0)
        return value;
    const double progress = (at - glideStart) / kGlideSeconds;
    if (progress >= 1.0)
        return value;
    // Running from base 10.0 with glide 0.4, the reading 0.15 s after the sync is 10.15 + 0.4 *
    // 0.5 = 10.35. The max keeps the offset from growing for a time before glideStart.
    return value + glide * (1.0 - std::max(progress, 0.0));
}

void LiveClock::update(std::optional<double> elapsedMs, bool nowRunning, double latency)
{
    const double now = uptime();
    const double current = seconds(now);
    if (!elapsedMs) {
        // Without a reading the clock only freezes or starts where it stands.
        if (nowRunning == running)
            return;
        baseSeconds = current;
        baseUptime = now;
        glide = 0.0;
        running = nowRunning;
        return;
    }
    // A paused recording's time does not move while the report travels.
    const double target = *elapsedMs / 1000.0 + (nowRunning ? latency : 0.0);
    // A start, a pause or a reading still at zero takes the target at once; otherwise the glide
    // makes the reading continue from `current`.
    const bool small = nowRunning == running && std::abs(current - target) < kJumpSeconds && current > 0.0;
    baseSeconds = target;
    baseUptime = now;
    glideStart = now;
    glide = small ? current - target : 0.0;
    running = nowRunning;
}

} // namespace pelko
