#pragma once
// The interactive step of the onboarding: the self-playing tutorial and, from it, the try-out's intro, listening and
// done screens. The screen shown and the tutorial's place belong to the onboarding state, which outlives this view;
// the view never moves the tutorial's place, so coming back shows the tutorial where the user left it. Every screen
// but the tutorial has a top bar whose back button returns to the tutorial. Changes of screen move along the gentle
// spring: the new screen rises 24 points into place while fading in, the old one rises 12 points while fading out.
#include "onboarding/onboarding_state.h"
#include "ui/onboarding/rise_transition.h"
#include "ui/onboarding/try_intro_screen.h"
#include "ui/onboarding/try_listen_screen.h"

#include <QWidget>
#include <functional>

namespace pelko {

class Clock;
class OnboardingBackButton;

struct InteractiveOnboardingServices {
    TryIntroServices intro;
    TryListenServices listen;
    Clock *clock = nullptr;
};

class InteractiveOnboardingView : public QWidget
{
    Q_OBJECT
public:
    using Screen = InteractiveOnboarding::Screen;

    static constexpr int kTopBarHeight = 40;
    static constexpr int kScreenMaxWidth = 560;
    static constexpr qreal kInsertRise = RiseTransition::kInsertRise;
    static constexpr qreal kRemoveRise = RiseTransition::kRemoveRise;

    // `state` holds the screen and the tutorial's place and must outlive the view.
    InteractiveOnboardingView(bool compact, bool signedIn, OnboardingState &state, std::function<void()> onBack,
                              std::function<void()> onFinish, InteractiveOnboardingServices services = {},
                              QWidget *parent = nullptr);
    ~InteractiveOnboardingView() override;

    // Sets the state's screen inside the gentle spring.
    void go(Screen screen);

    Screen shownScreen() const { return m_shown; }
    QWidget *currentScreen() const { return m_rise->current(); }
    QWidget *topBar() const { return m_topBar; }
    OnboardingBackButton *backButton() const { return m_back; }
    // Where the current screen sits at rest inside the area under the top bar.
    QRect screenRect(Screen screen) const;
    // Brings a running change of screen to rest at once.
    void finishTransition();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showScreen(Screen screen, bool animated);
    QWidget *makeScreen(Screen screen);
    void place();

    bool m_compact;
    bool m_signedIn;
    OnboardingState &m_state;
    std::function<void()> m_onBack;
    std::function<void()> m_onFinish;
    InteractiveOnboardingServices m_services;
    Screen m_shown = Screen::tutorial;
    QWidget *m_topBar;
    OnboardingBackButton *m_back;
    QWidget *m_area;
    RiseTransition *m_rise;
};

} // namespace pelko
