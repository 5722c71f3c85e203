#pragma once
// A diagnostic trail of how recordings stop and how cloud engines quietly reconnect: one time-stamped line per
// step in "pelko-stop-trace.log" in the cache folder, with the thread the step ran on, so that a stop that hangs
// can be followed afterwards. Lines are written in call order by one writer thread; the caller never waits and
// never sees a failure.
#include <QString>

namespace pelko {

// Appends "HH:mm:ss.zzz [main] message" (or "[bg]" off the main thread), taking the time and the thread now.
void stopTrace(const QString &message);
// Returns once every line traced so far has been written (or given up on).
void stopTraceFlush();
// The log file, chosen once per process.
QString stopTraceFilePath();

} // namespace pelko
