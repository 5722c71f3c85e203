/*
 * Takes the first-run onboarding from due to shown to finished, combining stored settings with
 * flags that last only as long as the process. prepareAtLaunch() stores the pending mark,
 * presentIfPending() turns it into a visible flow, and finish() clears it and hands over to the
 * tips, the what's-new check and the weather. The setters signal only real changes.
 */
#include "onboarding/onboarding_state.h"

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "onboarding/first_visit_tips.h"
#include "transcription/settings_migrations.h"

#include <QCoreApplication>

namespace pelko {

namespace onboarding_state_detail {

bool hostPresents = true;

// `check` is taken by value, so it lives in the coroutine's frame and survives a later
// setHandover(); `clock` is only a reference and must outlive the wait.
QCoro::Task<> checkAfterDelay(Clock &clock, std::function<void()> check)
{
    // The check runs however the wait ended.
    (void)co_await clock.sleepContinuous(Milliseconds(OnboardingState::kPreviewCheckDelayMilliseconds));
    check();
}

} // namespace onboarding_state_detail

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
    // The two tests differ: a done value of false counts as not done, while the other flag only
    // has to exist, so even a stored false marks an earlier installation.
    if (settings.boolValue(QLatin1String(kOnboardingDoneKey)).value_or(false)
        || settings.contains(QLatin1String(kSonioxDefaultAppliedKey)))
        return;
    settings.setBool(QLatin1String(kOnboardingPendingKey), true);
}

bool OnboardingState::isPreviewLaunch()
{
    // Looks at the argument layer alone, so the mark stored by prepareAtLaunch() does not turn a
    // launch into a preview.
    return Settings::standard().argumentLayerContains(QLatin1String(kOnboardingPendingKey));
}

void OnboardingState::presentIfPending()
{
    if (m_skipRequested || m_isShowing || m_finishedThisLaunch)
        return;
    if (!Settings::standard().boolValue(QLatin1String(kOnboardingPendingKey)).value_or(false))
        return;
    // Step and tutorial are rewound before the flow shows, so a showingChanged handler already
    // finds it at its beginning.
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

void OnboardingState::finish()
{
    if (!m_isShowing)
        return;
    Settings &settings = Settings::standard();
    settings.setBool(QLatin1String(kOnboardingDoneKey), true);
    settings.remove(QLatin1String(kOnboardingPendingKey));
    // Must precede setShowing(false): handlers of showingChanged may call isPendingOrShowing(),
    // which would otherwise still read true from a command-line pending value.
    markFinishedThisLaunch();
    const bool preview = isPreviewLaunch();
    if (!preview && m_handover.appVersion)
        settings.setString(QLatin1String(kWhatsNewSeenVersionKey), m_handover.appVersion());
    // The host follows with the gentle spring.
    setShowing(false);
    FirstVisitTips &tips = m_handover.tips ? *m_handover.tips : FirstVisitTips::shared();
    // Asked only once the flow is hidden, because tips give way to it. The emptiness test is
    // needed since last() requires a non-empty list.
    if (!tips.onScreen().isEmpty())
        tips.request(tips.onScreen().last());
    if (preview && settings.boolValue(QLatin1String(kWhatsNewPreviewKey)).value_or(false)
        && m_handover.checkForNewVersion) {
        Clock &clock = m_handover.clock ? *m_handover.clock : Clock::shared();
        runDetached(onboarding_state_detail::checkAfterDelay(clock, m_handover.checkForNewVersion));
    }
    if (m_handover.refreshWeather)
        m_handover.refreshWeather();
}

void OnboardingState::resetForTesting()
{
    // Settings, handover and hostPresents() are left alone, so a pending value still stored can
    // make the flow due again.
    setShowing(false);
    m_finishedThisLaunch = false;
    setStep(Step::welcome);
    resetTutorial();
}

bool OnboardingState::hostPresents()
{
    return onboarding_state_detail::hostPresents;
}

void OnboardingState::setHostPresents(bool presents)
{
    onboarding_state_detail::hostPresents = presents;
}

} // namespace pelko
