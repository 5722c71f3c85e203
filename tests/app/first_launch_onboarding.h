#pragma once
// A launch as the first one after installing: the onboarding is due and the main window's host presents it. Undone
// when the guard goes.
#include "core/settings.h"
#include "onboarding/onboarding_state.h"

#include <QString>
#include <QStringList>

namespace pelko::test {

class FirstLaunchOnboarding
{
public:
    FirstLaunchOnboarding() : m_settings(Settings::standard())
    {
        m_settings.setArgumentLayer({QStringLiteral("pelko"), QStringLiteral("-onboarding.pending"), QStringLiteral("YES")});
        OnboardingState::shared().resetForTesting();
        OnboardingState::setHostPresents(true);
    }
    ~FirstLaunchOnboarding()
    {
        OnboardingState::setHostPresents(false);
        OnboardingState::shared().resetForTesting();
        m_settings.setArgumentLayer({});
    }
    Q_DISABLE_COPY_MOVE(FirstLaunchOnboarding)

private:
    Settings &m_settings;
};

} // namespace pelko::test
