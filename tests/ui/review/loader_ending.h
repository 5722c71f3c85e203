#pragma once
// The review hosts keep their loading content up until the loader's ending has played: these let a test read which
// ending a loading view plays and let the ending run out on the manual clock.
#include "core/clock.h"
#include "ui/onboarding/pelko_loading_view.h"

#include <optional>

namespace pelko::test {

// Which ending the view plays: none while the work runs, else whether it is the success ending.
inline std::optional<bool> endingOf(const PelkoLoadingView *view)
{
    if (!view || !view->finished())
        return std::nullopt;
    return view->success();
}

// The longest ending (the check forming after a long run, then its tail) is well under ten seconds; stepping lets
// each stage schedule the next.
inline void playLoaderEnding(ManualClock &clock)
{
    for (int step = 0; step < 20; ++step)
        clock.advance(Milliseconds(500));
}

} // namespace pelko::test
