#pragma once
// Whether the first-run onboarding is due, on screen or done, and where its try-out stands, for the onboarding
// views and for everything that must hold back while it is due or shown: menu commands, links, primers, popups.
// Main thread only.
#include "onboarding/tutorial_script.h"

#include <QObject>
#include <QStringList>
#include <functional>

namespace pelko {

class Clock;
class FirstVisitTips;

inline constexpr auto kOnboardingPendingKey = "onboarding.pending";
inline constexpr auto kOnboardingDoneKey = "onboarding.done.v1";
inline constexpr auto kSkipOnboardingArgument = "-PelkoSkipOnboarding";

namespace InteractiveOnboarding {
// The screens of the interactive try-out, in order.
enum class Screen { tutorial, tryIntro, tryListen, done };
} // namespace InteractiveOnboarding

class OnboardingState : public QObject
{
    Q_OBJECT
public:
    enum class Step { welcome, interactive, signIn };

    // What the end of the onboarding hands over to. The what's-new state and the weather sit beside and above this
    // folder, so the application hands them in; an empty member is skipped.
    struct Handover {
        // The installed version, counted as the what's-new version already seen.
        std::function<QString()> appVersion;
        // The what's-new check a preview launch runs once the flow has gone.
        std::function<void()> checkForNewVersion;
        // The Today page's weather, whose location question waited for the onboarding.
        std::function<void()> refreshWeather;
        FirstVisitTips *tips = nullptr; // none: FirstVisitTips::shared()
        Clock *clock = nullptr;         // none: Clock::shared()
    };
    static constexpr auto kWhatsNewSeenVersionKey = "whatsNew.seenVersion";
    static constexpr auto kWhatsNewPreviewKey = "whatsNew.preview";
    static constexpr int kPreviewCheckDelayMilliseconds = 900;

    // `launchArguments` are the process's arguments; only an exact "-PelkoSkipOnboarding" among them matters.
    explicit OnboardingState(QStringList launchArguments, QObject *parent = nullptr);

    // Made on first use with the arguments this process was started with.
    static OnboardingState &shared();

    // At start-up, before the settings migrations (one of which stores "live.sonioxDefaultApplied"): a fresh
    // installation, one with neither that flag nor "onboarding.done.v1" true, gets "onboarding.pending".
    static void prepareAtLaunch();

    // A launch with "-onboarding.pending" on its command line, whatever value follows.
    static bool isPreviewLaunch();

    // Shows the onboarding from its welcome step when it is due and was neither skipped nor finished in this
    // process; the onboarding host calls it when it first comes on screen.
    void presentIfPending();

    // Never with the skip argument; then true while the onboarding is on screen, false once it finished in this
    // launch, and otherwise what "onboarding.pending" holds.
    bool isPendingOrShowing() const;
    // The process was started with "-PelkoSkipOnboarding", which also keeps the what's-new check quiet.
    bool skipRequested() const { return m_skipRequested; }

    // The onboarding covers the window.
    bool isShowing() const { return m_isShowing; }
    void setShowing(bool showing);

    bool finishedThisLaunch() const { return m_finishedThisLaunch; }
    void markFinishedThisLaunch();

    Step step() const { return m_step; }
    void setStep(Step step);
    TutorialCursor tutorial() const { return m_tutorial; }
    void setTutorial(TutorialCursor tutorial);
    InteractiveOnboarding::Screen screen() const { return m_screen; }
    void setScreen(InteractiveOnboarding::Screen screen);

    // Back to the first scene of the tutorial and its first screen.
    void resetTutorial();

    void setHandover(Handover handover) { m_handover = std::move(handover); }
    // Ends the onboarding that shows (nothing otherwise, so a second call in the same moment is harmless): stores
    // it as done and no longer pending, counts the installed version as seen outside a preview launch, hides the
    // flow, asks for the first-visit tip of the screen it uncovers, runs a preview launch's what's-new check
    // 0.9 s later when "whatsNew.preview" is set, and lets the weather ask for the location.
    void finish();

    // Test programs open main windows on fresh settings, which look like a first launch; they turn this off so
    // the onboarding host does not cover their windows. The process's own start leaves it on.
    static bool hostPresents();
    static void setHostPresents(bool presents);
    // Tests share the process's state: back to a process that has shown nothing.
    void resetForTesting();

Q_SIGNALS:
    void showingChanged();
    void stepChanged();
    void tutorialChanged();
    void screenChanged();

private:
    Handover m_handover;
    bool m_skipRequested;
    bool m_isShowing = false;
    bool m_finishedThisLaunch = false;
    Step m_step = Step::welcome;
    TutorialCursor m_tutorial;
    InteractiveOnboarding::Screen m_screen = InteractiveOnboarding::Screen::tutorial;
};

} // namespace pelko
