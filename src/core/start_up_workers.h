#pragma once
// The threads that prepare what the first window will need (its fonts, its texts, its date line) while the main
// thread builds it. They are not Qt's global pool: Qt's painting splits large fills across that pool's threads and
// waits for them, and a first frame must not wait behind a preparation still running there.
#include <functional>

namespace pelko {

// Runs `work` on one of the start-up threads.
void runAtStartUp(std::function<void()> work);
// Returns once every piece of start-up work handed over so far is done; the program waits so before it ends, since
// the work reads what the application holds (its fonts among them).
void awaitStartUpWork();

} // namespace pelko
