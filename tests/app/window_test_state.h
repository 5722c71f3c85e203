#pragma once
// Where every test of the main window's content starts: fresh settings, a manual clock, and neither the
// onboarding nor What's New on screen.
#include "core/clock.h"
#include "core/settings.h"
#include "onboarding/onboarding_state.h"
#include "notices/whats_new_state.h"

#include <memory>

namespace pelko::test {

inline std::shared_ptr<ManualClock> resetWindowState()
{
    Settings::setStandard(std::make_shared<Settings>());
    auto clock = std::make_shared<ManualClock>();
    Clock::setShared(clock);
    OnboardingState::shared().setShowing(false);
    WhatsNewState::shared().isShowing.set(false);
    return clock;
}

} // namespace pelko::test
