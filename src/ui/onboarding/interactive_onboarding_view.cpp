/*
 * Runs one step of the onboarding as a set of screens shown one at a time under a shared top bar.
 * The onboarding state decides which screen is up: callbacks and the Back button go through go(),
 * which only writes the state, and the state's screenChanged signal leads to showScreen(). That
 * builds a new widget with makeScreen() and hands it to the RiseTransition, which asks
 * screenRect() where it belongs. A change of screen made elsewhere in the state therefore takes
 * the same path.
 */
#include "ui/onboarding/interactive_onboarding_view.h"

#include "core/app_language.h"
#include "core/clock.h"
#include "ui/kit/keyboard_focus_ring.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/spring.h"
#include "ui/onboarding/onboarding_back_button.h"
#include "ui/onboarding/onboarding_tutorial.h"
#include "ui/onboarding/try_done_screen.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

InteractiveOnboardingView::InteractiveOnboardingView(bool compact, bool signedIn, OnboardingState &state,
                                                     std::function<void()> onBack, std::function<void()> onFinish,
                                                     InteractiveOnboardingServices services, QWidget *parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_signedIn(signedIn)
    , m_state(state)
    , m_onBack(std::move(onBack))
    , m_onFinish(std::move(onFinish))
    , m_services(std::move(services))
{
    // The shared clock has to be filled in first, because the intro and listening services fall
    // back to this same pointer. A clock the caller set in either of them is kept.
    if (!m_services.clock)
        m_services.clock = &Clock::shared();
    if (!m_services.intro.clock)
        m_services.intro.clock = m_services.clock;
    if (!m_services.listen.clock)
        m_services.listen.clock = m_services.clock;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(u"topBar"_s);
    m_topBar->setFixedHeight(kTopBarHeight);
    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_back = new OnboardingBackButton(m_topBar);
    connect(m_back, &StyledButton::clicked, this, [this] { go(Screen::tutorial); });
    bar->addWidget(m_back, 0, Qt::AlignLeading | Qt::AlignVCenter);
    bar->addStretch(1);
    column->addWidget(m_topBar);
    m_area = new QWidget(this);
    m_area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(m_area, 1);

    // The rectangle is worked out on each call from m_shown and the area's current size, so it
    // stays right after a resize.
    m_rise = new RiseTransition(m_area, [this] { return screenRect(m_shown); }, this);
    // The view is the connection's context, so the state, which lives longer, stops calling it
    // once it is destroyed. The comparison keeps a repeated signal from rebuilding the screen
    // already shown.
    connect(&m_state, &OnboardingState::screenChanged, this, [this] {
        if (m_state.screen() != m_shown)
            showScreen(m_state.screen(), true);
    });
    showScreen(m_state.screen(), false);
}

InteractiveOnboardingView::~InteractiveOnboardingView() = default;

void InteractiveOnboardingView::go(Screen screen)
{
    withAnimation(gentleSpring(), [&] { m_state.setScreen(screen); });
}

QRect InteractiveOnboardingView::screenRect(Screen screen) const
{
    const QRect area = m_area->rect();
    if (m_compact || screen == Screen::tutorial || area.width() <= kScreenMaxWidth)
        return area;
    // In an area 800 wide, the screen starts 120 from the area's left edge and is 560 wide.
    return QRect(area.x() + (area.width() - kScreenMaxWidth) / 2, area.y(), kScreenMaxWidth, area.height());
}

QWidget *InteractiveOnboardingView::makeScreen(Screen screen)
{
    // The screens call back from inside their own handlers; the view may be gone by the time a late answer comes.
    QPointer<InteractiveOnboardingView> self(this);
    // Turns a target screen into a callback that holds its own copies of the guarded pointer and
    // the target, so it stays valid after makeScreen returns.
    auto goTo = [self](Screen next) {
        return [self, next] {
            if (self)
                self->go(next);
        };
    };
    switch (screen) {
    case Screen::tutorial:
        return new OnboardingTutorial(m_compact, m_state, m_onBack, goTo(Screen::done), goTo(Screen::tryIntro),
                                      m_area);
    case Screen::tryIntro:
        return new TryIntroScreen(m_compact, goTo(Screen::tryListen), goTo(Screen::tutorial), m_services.intro,
                                  m_area);
    case Screen::tryListen: {
        auto back = goTo(Screen::tutorial);
        return new TryListenScreen(
            m_compact, AppLanguage::current(), [back](const QString &) { back(); }, m_services.listen, m_area);
    }
    case Screen::done:
        return new TryDoneScreen(m_compact, m_signedIn, m_onFinish, m_services.clock, m_area);
    }
    // A new Screen value needs its own case above, since reaching this point is undefined
    // behaviour in a release build.
    Q_UNREACHABLE();
    return nullptr;
}

void InteractiveOnboardingView::showScreen(Screen screen, bool animated)
{
    // Set before replace(), because the transition's rectangle callback reads m_shown and would
    // otherwise get the old screen's place.
    m_shown = screen;
    QWidget *next = makeScreen(screen);
    next->setObjectName(u"screen"_s);
    m_topBar->setVisible(screen != Screen::tutorial);
    // Hidden, its Back button would stay in the accessibility tree, focusable and of no size.
    setAccessibilityHidden(m_topBar, screen == Screen::tutorial);
    m_rise->replace(next, animated ? &gentleSpring() : nullptr);
    // A screen with no control to act on yet (the try-out while it listens) hands the focus to the top bar's Back,
    // not to itself: a focused screen is a nameless filler to a screen reader.
    if (firstTabStop(next) || next->focusProxy() || !m_topBar->isVisibleTo(this))
        focusFirstControl(next);
    else
        focusFirstControl(m_topBar);
}

void InteractiveOnboardingView::finishTransition()
{
    m_rise->finish();
}

void InteractiveOnboardingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void InteractiveOnboardingView::place()
{
    // Applies any pending layout, such as after the top bar was shown or hidden, so that
    // screenRect() reads the area's current size.
    if (auto *layout = this->layout())
        layout->activate();
    m_rise->place();
}

} // namespace pelko
