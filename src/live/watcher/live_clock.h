#pragma once
// The running time of another device's recording as this device shows it. The server reports the elapsed time
// now and then; between reports the clock runs on this device's monotonic time, and a small correction slides in
// over 0.3 s instead of jumping. Views read it when they draw; nothing ticks.
#include <optional>

namespace pelko {

struct LiveClock {
    // Clock reading (seconds of recording) at `baseUptime`.
    double baseSeconds = 0.0;
    // Monotonic seconds at which `baseSeconds` held.
    double baseUptime = 0.0;
    bool running = false;
    // Offset added to the track at `glideStart`, fading linearly to nothing.
    double glide = 0.0;
    double glideStart = 0.0;

    static constexpr double kGlideSeconds = 0.3;
    // A correction this large or larger jumps.
    static constexpr double kJumpSeconds = 1.0;

    // The process clock's monotonic time in seconds.
    static double uptime();
    // A clock standing at zero from now.
    static LiveClock atRest();

    // The reading at monotonic second `at`.
    double seconds(double at) const;
    // Syncs with a server report: `elapsedMs` (may be missing), whether the recording runs, and the one-way
    // delay in seconds, which a running clock adds because the report is that old when it arrives.
    void update(std::optional<double> elapsedMs, bool nowRunning, double latency);

    bool operator==(const LiveClock &) const = default;
};

} // namespace pelko
