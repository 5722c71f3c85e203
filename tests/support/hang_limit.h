#pragma once
// How long a test waits on real work (a recogniser draining audio, a transcription, a processing run, a player
// loading a file, a child process, the fake server's answers) before it calls the wait a hang. A hang detector and
// never a speed check: it is sized for the slowest, busiest machine that runs the suite, so a slow run still
// passes. How fast the work is belongs to the benchmarks in bench/.
#include <chrono>

namespace pelko::test {

inline constexpr std::chrono::milliseconds kHangLimit = std::chrono::minutes(4);
// The same limit for QtTest's QTRY_*_WITH_TIMEOUT and qWaitFor, which take milliseconds as an int.
inline constexpr int kHangLimitMs = int(kHangLimit.count());

} // namespace pelko::test
