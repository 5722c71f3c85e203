#pragma once
// The recording controller's record of how late live text arrives: it holds one, resets it, fills it and reads it.
#include "core/date.h"

#include <vector>

namespace pelko {

struct LiveLatencyProbe {
    // Latency samples in seconds, as the recording controller takes them.
    std::vector<double> e2e;
    std::vector<double> server;
    std::vector<double> hop;
    Date lastFlush = Date::distantPast();
    int segments = 0;

    // Three empty lists, `now` and no segments.
    void reset(Date now)
    {
        e2e.clear();
        server.clear();
        hop.clear();
        lastFlush = now;
        segments = 0;
    }
};

} // namespace pelko
