/*
 * Shows one onboarding step at a time over the backdrop and moves between steps by way of the
 * shared state. A move ends in go(), which writes the step to OnboardingState; the state's
 * stepChanged signal then leads to showStep(), which builds the widget and hands it to the
 * transition. m_key records what is on screen, so a signal that changes nothing is dropped.
 * Account, language and width changes enter through their own handlers and reuse the same
 * showStep().
 */
#include "ui/onboarding/onboarding_view.h"

#include "account/account_store.h"
#include "core/notification_hub.h"
#include "ui/kit/keyboard_focus_ring.h"
#include "ui/kit/spring.h"
#include "ui/onboarding/onboarding_background.h"
#include "ui/onboarding/rise_transition.h"
#include "ui/onboarding/sign_in_step.h"
#include "ui/onboarding/welcome_step.h"

#include <QPointer>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace pelko {

OnboardingView::OnboardingView(AccountStore &account, OnboardingState &state, std::function<void()> onDone,
                               InteractiveOnboardingServices services, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_state(state)
    , m_onDone(std::move(onDone))
    , m_services(std::move(services))
    , m_lang(AppLanguage::current())
    , m_signedIn(account.isSignedIn())
    , m_key{state.step(), std::nullopt}
    , m_background(new OnboardingBackground(this))
{
    setObjectName(u"onboardingView"_s);
    if (parent)
        setGeometry(parent->rect());
    // Size and m_compact are settled before showStep() at the end, because makeStep() passes
    // m_compact to the step it builds; the transition must exist by then too.
    m_background->setGeometry(rect());
    m_compact = width() < kCompactWidth;
    m_transition = new RiseTransition(this, [this] { return stepRect(); }, this);
    applyLanguage();
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            languageChanged();
    });
    connect(&m_account, &AccountStore::userChanged, this, &OnboardingView::accountChanged);
    connect(&m_state, &OnboardingState::stepChanged, this, &OnboardingView::stepChanged);
    showStep(nullptr);
}

OnboardingView::~OnboardingView() = default;

QWidget *OnboardingView::stepView() const
{
    return m_transition->current();
}

void OnboardingView::applyLanguage()
{
    setLocale(QLocale(m_lang.toRaw()));
    setLayoutDirection(m_lang.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

QRect OnboardingView::stepRect() const
{
    // Only the top and the sides are inset. A compact view 500 wide gives a step 456 wide (500 - 2
    // * 22) that starts 8 below the top and reaches the bottom edge.
    const int side = m_compact ? kCompactMargin : kWideMargin;
    return rect().adjusted(side, kTopMargin, -side, 0);
}

// Changes the state alone and leaves the widgets to the state's stepChanged signal, so a step set
// elsewhere on the state is shown in the same way.
void OnboardingView::go(Step step)
{
    if (m_state.step() == step)
        return;
    withAnimation(gentleSpring(), [&] { m_state.setStep(step); });
}

void OnboardingView::next()
{
    go(Step::interactive);
}

void OnboardingView::backFromInteractive()
{
    // Back from sign-in skips this reset, so the tutorial's cursor is kept on that way.
    m_state.resetTutorial();
    go(Step::welcome);
}

void OnboardingView::backFromSignIn()
{
    go(Step::interactive);
}

void OnboardingView::advance(Step from)
{
    if (from == Step::welcome) {
        go(Step::interactive);
        return;
    }
    // Asks the account itself rather than m_signedIn. The finish leaves the step as it is and only
    // calls the host; with an empty onDone nothing happens.
    if (m_account.isSignedIn()) {
        if (m_onDone)
            m_onDone();
        return;
    }
    go(Step::signIn);
}

void OnboardingView::accountChanged()
{
    const bool signedIn = m_account.isSignedIn();
    // Stores the new value and compares the old one in one go, so a userChanged that leaves the
    // sign-in status alone stops here. Going from false to true on the sign-in step ends the flow;
    // a sign-out is only remembered.
    if (std::exchange(m_signedIn, signedIn) == signedIn)
        return;
    if (signedIn && m_state.step() == Step::signIn)
        advance(Step::signIn);
}

void OnboardingView::languageChanged()
{
    const AppLanguage lang = AppLanguage::current();
    if (lang == m_lang)
        return;
    m_lang = lang;
    applyLanguage();
    // Without animation: the welcome step keeps its identity and takes the language; another step is made anew.
    if (m_key.step == Step::welcome) {
        if (auto *welcome = qobject_cast<WelcomeStep *>(stepView()))
            welcome->setLang(lang);
        return;
    }
    showStep(nullptr);
}

void OnboardingView::stepChanged()
{
    // m_key already names the step on screen, so a repeated signal does not rebuild it and lose
    // its widget state.
    if (m_state.step() == m_key.step)
        return;
    showStep(changeSpring());
}

QWidget *OnboardingView::makeStep(Step step)
{
    // A step calls back from its own handlers, and the flow may be gone by the time a late one comes.
    QPointer<OnboardingView> self(this);
    // Wraps a member function in a callback that checks the guarded pointer first, so a call after
    // the view's destruction does nothing.
    const auto call = [self](void (OnboardingView::*move)()) {
        return [self, move] {
            if (self)
                (self->*move)();
        };
    };
    QWidget *view = nullptr;
    switch (step) {
    case Step::welcome:
        view = new WelcomeStep(m_lang, m_compact, call(&OnboardingView::next), m_services.clock, this);
        break;
    case Step::interactive:
        view = new InteractiveOnboardingView(m_compact, m_account.isSignedIn(), m_state,
                                             call(&OnboardingView::backFromInteractive), [self] {
                                                 if (self)
                                                     self->advance(Step::interactive);
                                             },
                                             m_services, this);
        break;
    case Step::signIn:
        view = new SignInStep(m_account, m_compact, call(&OnboardingView::backFromSignIn), [self] {
            if (self)
                self->advance(Step::signIn);
        }, this);
        break;
    }
    view->setObjectName(u"step"_s);
    return view;
}

void OnboardingView::showStep(const Spring *spring)
{
    const Step step = m_state.step();
    // The key is updated before the step is built, so a stepChanged arriving meanwhile is compared
    // with the new step. A null spring means the swap is not animated.
    m_key = StepKey{step, step == Step::welcome ? std::nullopt : std::optional(m_lang)};
    QWidget *view = makeStep(step);
    m_transition->replace(view, spring);
    focusFirstControl(view);
}

void OnboardingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    // The limit itself counts as wide: 599 is compact, 600 is not. The try-out has no setter used
    // here and is built again; its tutorial cursor survives because it lives in the state.
    const bool compact = width() < kCompactWidth;
    if (compact != m_compact) {
        m_compact = compact;
        // The same step, laid out anew.
        if (auto *welcome = qobject_cast<WelcomeStep *>(stepView()))
            welcome->setCompact(compact);
        else if (auto *signIn = qobject_cast<SignInStep *>(stepView()))
            signIn->setCompact(compact);
        else
            showStep(nullptr);
    }
    // Runs on each resize, and after m_compact is updated, because stepRect() takes its side
    // margin from it.
    m_transition->place();
}

} // namespace pelko
