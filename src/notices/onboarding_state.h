#pragma once
// Whether the first-run onboarding is due, on screen or done, for everything that must hold back while it is:
// menu commands, links, the Dock. Main thread only.
#include <QObject>
#include <QStringList>

namespace pelko {

inline constexpr auto kOnboardingPendingKey = "onboarding.pending";
inline constexpr auto kOnboardingDoneKey = "onboarding.done.v1";
inline constexpr auto kSkipOnboardingArgument = "-PelkoSkipOnboarding";

class OnboardingState : public QObject
{
    Q_OBJECT
public:
    // `launchArguments` are the process's arguments; only "-PelkoSkipOnboarding" among them matters.
    explicit OnboardingState(QStringList launchArguments, QObject *parent = nullptr);

    // Made on first use with the arguments this process was started with.
    static OnboardingState &shared();

    // At start-up, before the settings migrations (one of which stores "live.sonioxDefaultApplied"): a fresh
    // installation, one that has stored neither that flag nor "onboarding.done.v1", gets "onboarding.pending".
    static void prepareAtLaunch();

    // Never with the skip argument; then true while the onboarding is on screen, false once it finished in this
    // launch, and otherwise what "onboarding.pending" holds.
    bool isPendingOrShowing() const;

    // The onboarding covers the window.
    bool isShowing() const { return m_isShowing; }
    void setShowing(bool showing);

    bool finishedThisLaunch() const { return m_finishedThisLaunch; }
    void markFinishedThisLaunch();

Q_SIGNALS:
    void showingChanged();

private:
    bool m_skipRequested;
    bool m_isShowing = false;
    bool m_finishedThisLaunch = false;
};

} // namespace pelko
