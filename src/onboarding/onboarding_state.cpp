#include "onboarding/onboarding_state.h"

#include "core/settings.h"
#include "transcription/settings_migrations.h"

#include <QCoreApplication>

namespace pelko {

OnboardingState::OnboardingState(QStringList launchArguments, QObject *parent)
    : QObject(parent)
    , m_skipRequested(launchArguments.contains(QLatin1String(kSkipOnboardingArgument), Qt::CaseSensitive))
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
    if (settings.boolValue(QLatin1String(kOnboardingDoneKey)).value_or(false)
        || settings.contains(QLatin1String(kSonioxDefaultAppliedKey)))
        return;
    settings.setBool(QLatin1String(kOnboardingPendingKey), true);
}

bool OnboardingState::isPreviewLaunch()
{
    return Settings::standard().argumentLayerContains(QLatin1String(kOnboardingPendingKey));
}

void OnboardingState::presentIfPending()
{
    if (m_skipRequested || m_isShowing || m_finishedThisLaunch)
        return;
    if (!Settings::standard().boolValue(QLatin1String(kOnboardingPendingKey)).value_or(false))
        return;
    setStep(Step::welcome);
    resetTutorial();
    setShowing(true);
}

bool OnboardingState::isPendingOrShowing() const
{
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

void OnboardingState::setStep(Step step)
{
    if (m_step == step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void OnboardingState::setTutorial(TutorialCursor tutorial)
{
    if (m_tutorial == tutorial)
        return;
    m_tutorial = tutorial;
    Q_EMIT tutorialChanged();
}

void OnboardingState::setScreen(InteractiveOnboarding::Screen screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    Q_EMIT screenChanged();
}

void OnboardingState::resetTutorial()
{
    setTutorial({});
    setScreen(InteractiveOnboarding::Screen::tutorial);
}

} // namespace pelko
