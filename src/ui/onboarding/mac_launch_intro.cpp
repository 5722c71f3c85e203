/*
 * Plays the launch card as a numbered sequence of steps over the window's content. The first show
 * queues the timeline; each step starts its animations and then waits, and the end of the wait
 * runs the next step until the card finishes and deletes itself. Animations only write progress
 * values and ask for a repaint, and painting derives the whole picture from those values. If the
 * card is hidden midway, the waits collapse and the remaining steps run at once, so the finished
 * signal and the playing state still come out right.
 */
#include "ui/onboarding/mac_launch_intro.h"

#include "onboarding/launch_intro_state.h"
#include "platform/reduce_motion.h"
#include "ui/kit/appearance.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_store.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <algorithm>

namespace pelko {

namespace mac_launch_intro_detail {

// The lift: an ease-out of 0.4 s that starts 0.1 s late, as one curve over 0.5 s.
constexpr qreal kLiftDelayShare = 0.1 / 0.5;
constexpr Milliseconds kLiftLength{500};

// A progress of 0.2 or less (the first 100 ms) gives 0; 0.6 gives the ease-out's value at 0.5. It
// is a plain function because QEasingCurve::setCustomType takes a function pointer, which cannot
// carry a captured curve.
qreal delayedEaseOut(qreal progress)
{
    static const QEasingCurve curve = easeOutCurve();
    if (progress <= kLiftDelayShare)
        return 0;
    return curve.valueForProgress((progress - kLiftDelayShare) / (1 - kLiftDelayShare));
}

bool isPointerEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

} // namespace mac_launch_intro_detail

// The returned card is a child of the content and deletes itself, so a caller that keeps the
// pointer must expect it to go.
MacLaunchIntro *MacLaunchIntro::attach(QWidget *content, const QStringList &launchArguments)
{
    if (!content || !MacLaunchIntroState::startsVisible(launchArguments))
        return nullptr;
    return new MacLaunchIntro(content);
}

MacLaunchIntro::MacLaunchIntro(QWidget *content)
    : QWidget(content)
{
    setObjectName(QStringLiteral("launchIntro"));
    setGeometry(content->rect());
    setFocusPolicy(Qt::NoFocus);
    content->installEventFilter(this);
    repaintOnColorChange(this);
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, this, qOverload<>(&QWidget::update));
    raise();
    // Content that is already visible sends no further Show event for the filter to catch, so the
    // state is set here.
    if (content->isVisible())
        MacLaunchIntroState::shared().setPlaying(true);
}

MacLaunchIntro::~MacLaunchIntro()
{
    // Content that goes while the card plays takes the card along; the intro no longer plays.
    if (!m_finished && m_started)
        MacLaunchIntroState::shared().setPlaying(false);
}

// The edges each phase moves toward, for the present size. In phase 0 both edges sit at the same
// height above the view, so the outline is empty; in phase 1 the stem hangs from above the view
// down to the foot; in phase 2 the top comes down to its place and the arm reaches out.
MacLaunchIntro::Edges MacLaunchIntro::row(int phase) const
{
    const LogoMetrics m(QSizeF(width(), height()));
    const qreal above = -0.4 * m.lw;
    if (phase <= 0)
        return {above, above, m.left + m.stem};
    if (phase == 1)
        return {above, m.bottom, m.left + m.stem};
    return {m.top, m.bottom, m.right};
}

// The progress is not clamped, so a spring value past 1 carries the edges beyond their targets
// before they settle.
MacLaunchIntro::Edges MacLaunchIntro::currentEdges() const
{
    const Edges to = row(m_phase);
    const qreal t = m_edgeProgress;
    return {m_from.top + (to.top - m_from.top) * t, m_from.bottom + (to.bottom - m_from.bottom) * t,
            m_from.right + (to.right - m_from.right) * t};
}

LogoLGlass MacLaunchIntro::logo() const
{
    const LogoMetrics m(QSizeF(width(), height()));
    const Edges edges = currentEdges();
    LogoLGlass logo;
    logo.detail = m_shadow;
    logo.shape = LogoLShape{m, edges.top, edges.bottom, edges.right, 0};
    // The zoom runs from 0 to 1, the scale from 1 to 2.6. The pivot is the middle of the stem, so
    // the viewer seems to fly into the stem.
    logo.scale = 1 + 1.6 * m_zoom;
    logo.pivot = QPointF(m.left + m.stem / 2, (m.top + m.bottom) / 2);
    logo.scheme = Appearance::shared().colorScheme();
    return logo;
}

QColor MacLaunchIntro::backdropColor() const
{
    const ColorTheme &theme = ThemeStore::shared().current();
    const ColorPair pair = theme.isDefault() ? ColorPair{kDefaultLight, kDefaultDark} : theme.backdropColors();
    return AdaptiveColor::fromValues(pair.light, pair.dark).resolved(Appearance::shared().colorScheme());
}

// For one-off moves: the animation deletes itself when it finishes, so callers set it up and start
// it but do not keep the pointer. The edge animation is kept and reused instead, and is therefore
// made in setPhase.
SpringAnimation *MacLaunchIntro::animation(const std::function<void(qreal)> &apply)
{
    auto *animation = new SpringAnimation(this);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, apply](const QVariant &value) {
        apply(value.toReal());
        update();
    });
    connect(animation, &QAbstractAnimation::finished, animation, &QObject::deleteLater);
    return animation;
}

void MacLaunchIntro::setPhase(int phase, bool animated, double response, double dampingFraction)
{
    // Must be read before m_phase changes, since currentEdges depends on it. Starting from these
    // edges at progress 0 lets a move take over from an unfinished one without a jump.
    const Edges now = currentEdges();
    m_phase = phase;
    if (m_edgeAnimation)
        m_edgeAnimation->stop();
    if (!animated) {
        m_from = row(phase);
        m_edgeProgress = 1;
        update();
        return;
    }
    m_from = now;
    m_edgeProgress = 0;
    if (!m_edgeAnimation) {
        m_edgeAnimation = new SpringAnimation(this);
        connect(m_edgeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_edgeProgress = value.toReal();
            update();
        });
    }
    m_edgeAnimation->setSpring(Spring::fromResponse(response, dampingFraction));
    m_edgeAnimation->animate(0.0, 1.0);
}

void MacLaunchIntro::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    MacLaunchIntroState::markShownThisLaunch();
    // The timeline starts once the card is on screen, so its first frame is the backdrop alone.
    QMetaObject::invokeMethod(this, &MacLaunchIntro::startTimeline, Qt::QueuedConnection);
}

void MacLaunchIntro::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The card left the screen (its window closed): what remains of the timeline happens at once.
    if (!m_started || m_finished || m_hurry || event->spontaneous())
        return;
    m_hurry = true;
    m_wait.reset();
    // At step 0 the queued startTimeline is still to come and will run through all steps itself,
    // as m_hurry is set.
    if (m_step > 0)
        runStep();
}

void MacLaunchIntro::startTimeline()
{
    if (m_step > 0 || m_finished)
        return;
    // Read once, because the two sequences number their steps differently and a switch midway
    // would mix them.
    m_reduced = ReduceMotion::shared().isOn();
    runStep();
}

// In a hurry the following steps run inside this call, down to finish, so a step must call it
// last.
void MacLaunchIntro::wait(Milliseconds delay)
{
    if (m_hurry) {
        runStep();
        return;
    }
    m_wait = Clock::shared().callAfter(delay, this, [this] { runStep(); });
}

void MacLaunchIntro::runStep()
{
    // Advanced before the step's work, because wait may run the next step before this one returns.
    // Counted from the drop, the arm grows at 195 ms, the logo flies out at 645 ms and the card
    // finishes at 1195 ms.
    const int step = m_step++;
    if (m_reduced) {
        switch (step) {
        case 0:
            setPhase(2, false, 0, 0);
            wait(kReducedHoldWait);
            return;
        case 1:
            liftAndFade();
            wait(kReducedFadeWait);
            return;
        default:
            finish();
            return;
        }
    }
    switch (step) {
    case 0:
        // One turn of the event loop, so the backdrop alone is drawn first.
        if (m_hurry)
            runStep();
        else
            QMetaObject::invokeMethod(this, &MacLaunchIntro::runStep, Qt::QueuedConnection);
        return;
    case 1:
        setPhase(1, !m_hurry, 0.26, 0.9);
        wait(kDropWait);
        return;
    case 2:
        setPhase(2, !m_hurry, 0.33, 0.74);
        wait(kHoldWait);
        return;
    case 3:
        flyOut();
        wait(kFlyWait);
        return;
    default:
        finish();
        return;
    }
}

void MacLaunchIntro::flyOut()
{
    auto *shadow = animation([this](qreal v) { m_shadow = v; });
    shadow->setTimingCurve(easeOutCurve(), Milliseconds(100));
    shadow->animate(m_shadow, 0.0);
    auto *zoom = animation([this](qreal v) { m_zoom = v; });
    // As long as kFlyWait, so the zoom fills the whole wait before finish.
    zoom->setTimingCurve(easeInCurve(), Milliseconds(550));
    zoom->animate(m_zoom, 1.0);
    liftAndFade();
}

void MacLaunchIntro::liftAndFade()
{
    auto *fade = animation([this](qreal v) { m_fade = v; });
    fade->setTimingCurve(easeInOutCurve(), Milliseconds(500));
    fade->animate(m_fade, 0.0);
    // From the lift on, clicks and scrolls reach the window underneath.
    m_lifted = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QEasingCurve delayed;
    delayed.setCustomType(&mac_launch_intro_detail::delayedEaseOut);
    auto *lift = animation([this](qreal v) { m_backdropOpacity = v; });
    lift->setTimingCurve(delayed, mac_launch_intro_detail::kLiftLength);
    lift->animate(m_backdropOpacity, 0.0);
}

void MacLaunchIntro::finish()
{
    // A runStep queued by step 0 can still arrive after a hide has run the steps to the end; it
    // stops here.
    if (m_finished)
        return;
    m_finished = true;
    m_wait.reset();
    // Set before the signal, so directly connected slots already see the intro as over.
    MacLaunchIntroState::shared().setPlaying(false);
    Q_EMIT finished();
    auto *removal = animation([this](qreal v) { m_cardOpacity = v; });
    removal->setTimingCurve(easeOutCurve(), kRemoval);
    connect(removal, &QAbstractAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    removal->animate(m_cardOpacity, 0.0);
    if (m_hurry) {
        // Off screen nothing is drawn: the card goes now.
        hide();
        deleteLater();
    }
}

bool MacLaunchIntro::event(QEvent *event)
{
    // Until the lift the card swallows every click and scroll meant for the window.
    if (!m_lifted && mac_launch_intro_detail::isPointerEvent(event->type())) {
        // An ignored pointer event would be passed on to the parent, which is the content under
        // the card.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool MacLaunchIntro::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(parentWidget()->rect());
            break;
        case QEvent::Show:
            if (!m_finished)
                MacLaunchIntroState::shared().setPlaying(true);
            break;
        // Queued because ChildAdded arrives while the child may still be under construction; the
        // card is raised once that code has returned.
        case QEvent::ChildAdded:
            // Whatever the content adds later (toasts, hosts) stays under the card.
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MacLaunchIntro::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_cardOpacity);
    QColor backdrop = backdropColor();
    // Clamped since setAlphaF accepts only 0 to 1.
    backdrop.setAlphaF(backdrop.alphaF() * std::clamp<qreal>(m_backdropOpacity, 0, 1));
    painter.fillRect(rect(), backdrop);
    logo().paint(painter, std::clamp<qreal>(m_fade, 0, 1));
}

} // namespace pelko
