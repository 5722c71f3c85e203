/*
 * Decides whether first-run onboarding is due by layering flags of this process over a stored one.
 * prepareAtLaunch() stores the pending flag on a fresh installation, and isPendingOrShowing()
 * reads it only when the in-memory flags leave the matter open. Those flags start afresh with each
 * process, while the stored one carries over to the next launch.
 */
#include "notices/onboarding_state.h"

#include "core/settings.h"
#include "transcription/settings_migrations.h"

#include <QCoreApplication>

namespace pelko {

OnboardingState::OnboardingState(QStringList launchArguments, QObject *parent)
    : QObject(parent)
    , m_skipRequested(launchArguments.contains(QLatin1String(kSkipOnboardingArgument)))
{
}

OnboardingState &OnboardingState::shared()
{
    static OnboardingState *state = new OnboardingState(QCoreApplication::arguments()); // lives as long as the process
    return *state;
}

void OnboardingState::prepareAtLaunch()
{
    // The Soniox default's flag is stored by every earlier installation, so its absence marks a fresh one.
    Settings &settings = Settings::standard();
    if (settings.contains(QLatin1String(kOnboardingDoneKey))
        || settings.contains(QLatin1String(kSonioxDefaultAppliedKey)))
        return;
    settings.setBool(QLatin1String(kOnboardingPendingKey), true);
}

bool OnboardingState::isPendingOrShowing() const
{
    // The order counts: an onboarding on screen holds things back even after
    // markFinishedThisLaunch(), and a finished one outranks a pending flag still stored.
    if (m_skipRequested)
        return false;
    if (m_isShowing)
        return true;
    if (m_finishedThisLaunch)
        return false;
    return Settings::standard().boolValue(QLatin1String(kOnboardingPendingKey)).value_or(false);
}

void OnboardingState::setShowing(bool showing)
{
    if (m_isShowing == showing)
        return;
    m_isShowing = showing;
    Q_EMIT showingChanged();
}

void OnboardingState::markFinishedThisLaunch()
{
    m_finishedThisLaunch = true;
}

} // namespace pelko
