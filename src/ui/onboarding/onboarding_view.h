#pragma once
// The full-window onboarding: the animated backdrop with the step of the onboarding state over it — welcome, the
// interactive try-out, sign-in. Steps change along the gentle spring, the new one rising 24 points into place as
// it fades in and the old one rising 12 as it fades out. The flow is laid out in the in-app language (right to
// left for Urdu) and follows a live switch at once: the welcome step keeps its state, any other step is made anew.
// A window narrower than 600 points gets the compact layout; crossing that width re-lays the step out in place.
//
// The path: welcome → try-out → the end for a signed-in user, else sign-in → the end once signed in. Back goes from
// the try-out to welcome (the tutorial then starts over) and from sign-in to the try-out. A sign-in the account
// reports while the sign-in step shows ends the flow too; `onDone` is the host's finish, which ignores a second
// call.
#include "core/app_language.h"
#include "onboarding/onboarding_state.h"
#include "ui/onboarding/interactive_onboarding_view.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace pelko {

class AccountStore;
class OnboardingBackground;
class RiseTransition;

class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    using Step = OnboardingState::Step;

    static constexpr int kCompactWidth = 600;
    static constexpr int kCompactMargin = 22;
    static constexpr int kWideMargin = 40;
    static constexpr int kTopMargin = 8;

    // The identity of the step's content: a change of it replaces the content.
    struct StepKey {
        Step step;
        std::optional<AppLanguage> lang; // none on the welcome step
        bool operator==(const StepKey &) const = default;
    };

    OnboardingView(AccountStore &account, OnboardingState &state, std::function<void()> onDone,
                   InteractiveOnboardingServices services = {}, QWidget *parent = nullptr);
    ~OnboardingView() override;

    AppLanguage lang() const { return m_lang; }
    bool compact() const { return m_compact; }
    Step shownStep() const { return m_key.step; }
    StepKey stepKey() const { return m_key; }
    QWidget *stepView() const;
    OnboardingBackground *background() const { return m_background; }
    RiseTransition &transition() const { return *m_transition; }

    // The step table's moves.
    void next();
    void backFromInteractive();
    void backFromSignIn();
    // From the welcome step to the try-out; from the others to the end when signed in, else to sign-in.
    void advance(Step from);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void go(Step step);
    void languageChanged();
    void accountChanged();
    void stepChanged();
    void showStep(const Spring *spring);
    QWidget *makeStep(Step step);
    QRect stepRect() const;
    void applyLanguage();

    AccountStore &m_account;
    OnboardingState &m_state;
    std::function<void()> m_onDone;
    InteractiveOnboardingServices m_services;
    AppLanguage m_lang;
    bool m_compact = false;
    bool m_signedIn;
    StepKey m_key;
    OnboardingBackground *m_background;
    RiseTransition *m_transition;
};

} // namespace pelko
