#pragma once
// The recording controller's record of how late live text arrives. The controller holds one, resets it at the
// start of each measurement, fills it and reads it; the engines only hand it the timings.
#include "core/date.h"

#include <vector>

namespace pelko {

struct LiveLatencyProbe {
    // Seconds from the end of a piece of speech to its text on screen, end to end.
    std::vector<double> e2e;
    // Seconds the server took, as far as the engine can tell.
    std::vector<double> server;
    // Seconds spent between receiving a text and handing it on.
    std::vector<double> hop;
    // When the engine was last asked to flush.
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
