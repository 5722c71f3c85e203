/*
 * Keeps two separate facts about the launch card: a process-wide flag that it has been shown,
 * which decides whether a new window starts with it, and the shared object's playing state, which
 * signals its changes.
 */
#include "onboarding/launch_intro_state.h"

namespace pelko {

namespace launch_intro_state_detail {

bool &shownFlag()
{
    static bool shown = false;
    return shown;
}

} // namespace launch_intro_state_detail

MacLaunchIntroState &MacLaunchIntroState::shared()
{
    static MacLaunchIntroState *state = new MacLaunchIntroState; // lives as long as the process
    return *state;
}

void MacLaunchIntroState::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged(playing);
}

bool MacLaunchIntroState::shownThisLaunch()
{
    return launch_intro_state_detail::shownFlag();
}

void MacLaunchIntroState::markShownThisLaunch()
{
    launch_intro_state_detail::shownFlag() = true;
}

bool MacLaunchIntroState::startsVisible(const QStringList &launchArguments)
{
    return !shownThisLaunch() && !launchArguments.contains(QLatin1String(kSkipLaunchIntroArgument), Qt::CaseSensitive);
}

void MacLaunchIntroState::resetForTesting()
{
    launch_intro_state_detail::shownFlag() = false;
    // Using the setter means observers of a card still playing hear playingChanged(false); if none
    // is playing, no signal goes out.
    shared().setPlaying(false);
}

} // namespace pelko
