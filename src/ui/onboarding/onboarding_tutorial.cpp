/*
 * Plays the tutorial's scenes step by step and lets the user steer them. The position lives in
 * OnboardingState: the timer, stage taps and buttons each change a copy of the cursor and hand it
 * to move(), which stores it there. The state's tutorialChanged signal then brings
 * cursorChanged(), which refreshes title, stage and dashes and calls updateClock() to time the new
 * step. Anything that alters pausing, reduced motion or application activity must call
 * updateClock() as well, because the timer is only replaced there.
 */
#include "ui/onboarding/onboarding_tutorial.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/notification_hub.h"
#include "onboarding/onboarding_state.h"
#include "platform/reduce_motion.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/onboarding_back_button.h"
#include "ui/onboarding/onboarding_button_style.h"
#include "ui/onboarding/tutorial_stage.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace onboarding_tutorial_detail {

// Try It: the label on a capsule of the themed glass background, with the plain bounce.
class TryItStyle : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::medium}; }
    qreal horizontalPadding() const override { return 14; }
    std::optional<qreal> height() const override { return 34; }
    std::optional<QColor> foreground(const ButtonState &) const override
    {
        return secondaryTextColor().resolved(Appearance::currentColorScheme());
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // The radius of 17 is half the height of 34, which makes the plate a capsule.
        painter.fillPath(continuousRoundedRect(rect, 17), themePanelFill().resolved(Appearance::currentColorScheme()));
        painter.restore();
    }
};

} // namespace onboarding_tutorial_detail

// MARK: dashes

TutorialPagerDashes::TutorialPagerDashes(QWidget *parent)
    : QWidget(parent)
    , m_animation(new SpringAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_animation->setSpring(Spring::interpolating(1, 320, 44, 0));
    // One progress value drives all five dashes; each blends its own start and target width by it
    // when painted.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    setFixedSize(sizeHint());
}

std::array<qreal, 5> TutorialPagerDashes::widthsFor(const TutorialCursor &cursor)
{
    // Scenes before the current one are full, later ones empty, and the current one fills by step.
    // With the third scene at step 1 of 4, the first two dashes are full, the third is (1 + 1) /
    // 4, half of kDashWidth, and the last two are 0. Counting from step + 1 gives a scene's first
    // step a visible share already.
    std::array<qreal, 5> widths{};
    const int current = TutorialScenes::indexOf(cursor.scene);
    for (int i = 0; i < 5; ++i) {
        qreal progress = 0;
        if (i < current)
            progress = 1;
        else if (i == current)
            progress = double(cursor.step + 1) / double(TutorialScenes::stepCount(cursor.scene));
        widths[size_t(i)] = kDashWidth * std::clamp(progress, 0.0, 1.0);
    }
    return widths;
}

void TutorialPagerDashes::setCursor(const TutorialCursor &cursor, bool animated)
{
    const auto widths = widthsFor(cursor);
    // The widths on screen become the new start, so a change in mid-animation goes on without a
    // jump: a dash halfway from 0 to 20 restarts from 10. This has to come before m_to and
    // m_progress are overwritten, as both are read here.
    for (size_t i = 0; i < 5; ++i)
        m_from[i] = m_from[i] + (m_to[i] - m_from[i]) * m_progress;
    m_to = widths;
    setAccessibleName(bilingualText(
        u"第 %1 页，共 %2 页"_s.arg(TutorialScenes::indexOf(cursor.scene) + 1).arg(5),
        LocalizedText(u"Page %@ of %@"_s, {QString::number(TutorialScenes::indexOf(cursor.scene) + 1), u"5"_s})));
    if (animated) {
        m_progress = 0;
        m_animation->animate(0.0, 1.0);
    } else {
        // The spring is stopped first so that it does not write m_progress again. With start and
        // target equal, the painted width no longer depends on the progress.
        m_animation->stop();
        m_progress = 1;
        m_from = m_to;
    }
    update();
}

QSize TutorialPagerDashes::sizeHint() const
{
    // Five dashes have four gaps between them.
    return QSize(int(5 * kDashWidth + 4 * kSpacing), int(kDashHeight));
}

void TutorialPagerDashes::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::currentColorScheme();
    QColor track = primaryTextColor().resolved(scheme);
    track.setAlphaF(track.alphaF() * 0.14);
    const QColor brand = themeBrandColor().resolved(scheme);
    const qreal y = (height() - kDashHeight) / 2;
    for (size_t i = 0; i < 5; ++i) {
        // Leading edge first, so a right-to-left layout fills from the right.
        const qreal x = layoutDirection() == Qt::RightToLeft ? width() - (i + 1) * kDashWidth - i * kSpacing
                                                              : i * (kDashWidth + kSpacing);
        const QRectF dash(x, y, kDashWidth, kDashHeight);
        painter.fillPath(continuousRoundedRect(dash, kDashHeight / 2), track);
        const qreal filled = m_from[i] + (m_to[i] - m_from[i]) * m_progress;
        if (filled <= 0)
            continue;
        // The bar is anchored at the dash's leading edge, the right one in a right-to-left layout,
        // so it grows in reading direction within its own track.
        const QRectF bar = layoutDirection() == Qt::RightToLeft
                               ? QRectF(dash.right() - filled, y, filled, kDashHeight)
                               : QRectF(x, y, filled, kDashHeight);
        painter.fillPath(continuousRoundedRect(bar, kDashHeight / 2), brand);
    }
}

// MARK: player

OnboardingTutorial::OnboardingTutorial(bool compact, OnboardingState &state, std::function<void()> onBack,
                                       std::function<void()> onFinish, std::function<void()> onTry, QWidget *parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_state(state)
    , m_onBack(std::move(onBack))
    , m_onFinish(std::move(onFinish))
    , m_onTry(std::move(onTry))
    , m_active(QGuiApplication::applicationState() == Qt::ApplicationActive)
    , m_shown(state.tutorial())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *topBar = new QWidget(this);
    topBar->setFixedHeight(int(kTopBarHeight));
    auto *bar = new QHBoxLayout(topBar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_back = new OnboardingBackButton(topBar);
    connect(m_back, &QAbstractButton::clicked, this, &OnboardingTutorial::pressBack);
    bar->addWidget(m_back);
    bar->addStretch(1);
    m_try = new StyledButton(std::make_unique<onboarding_tutorial_detail::TryItStyle>(),
                             bilingualText(u"试一下"_s, u"Try It"_s), topBar);
    m_try->setSymbolName(u"mic.fill"_s);
    connect(m_try, &QAbstractButton::clicked, this, &OnboardingTutorial::pressTry);
    bar->addWidget(m_try);
    column->addWidget(topBar);

    column->addSpacing(6);
    m_title = new TextLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    new AppFontModifier(m_title, titleFontSize(), FontWeight::bold);
    m_titleFade = new QGraphicsOpacityEffect(m_title);
    m_titleFade->setOpacity(1);
    m_title->setGraphicsEffect(m_titleFade);
    m_titleAnimation = new SpringAnimation(this);
    connect(m_titleAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_titleFade->setOpacity(value.toReal()); });
    column->addWidget(m_title);
    column->addSpacing(14);

    m_stage = new TutorialStage(this);
    m_stage->setMinimumSize(0, 0);
    m_stage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A tap does what the timer does, one step forward, and the timer then starts over for the
    // step it lands on.
    m_stage->setOnTap([this] { stepForward(); });
    column->addWidget(m_stage, 1);

    column->addSpacing(14);
    auto *pager = new QWidget(this);
    pager->setFixedHeight(int(kPagerHeight));
    auto *pagerRow = new QHBoxLayout(pager);
    pagerRow->setContentsMargins(0, 0, 0, 0);
    pagerRow->setSpacing(12);
    pagerRow->addStretch(1);
    m_dashes = new TutorialPagerDashes(pager);
    pagerRow->addWidget(m_dashes, 0, Qt::AlignVCenter);
    m_pause = new StyledButton(std::make_unique<OnboardingCircleControlStyle>(kPagerHeight), QString(), pager);
    connect(m_pause, &QAbstractButton::clicked, this, &OnboardingTutorial::togglePause);
    pagerRow->addWidget(m_pause, 0, Qt::AlignVCenter);
    pagerRow->addStretch(1);
    column->addWidget(pager);
    column->addSpacing(14);

    m_continue = new StyledButton(std::make_unique<OnboardingButtonStyle>(true),
                                  bilingualText(u"继续"_s, u"Continue"_s), this);
    setFocusProxy(m_continue);
    m_continue->setFixedHeight(int(continueHeight()));
    m_continue->setMaximumWidth(int(kContinueMaxWidth));
    m_continue->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_continue, &QAbstractButton::clicked, this, &OnboardingTutorial::pressContinue);
    // As wide as the column allows, up to its maximum, centred.
    auto *continueRow = new QHBoxLayout;
    continueRow->setContentsMargins(0, 0, 0, 0);
    continueRow->addStretch(1);
    // With stretches of 1, 1000 and 1 the button gets nearly the whole row. Once it reaches its
    // maximum width, the two outer stretches share what is left equally.
    continueRow->addWidget(m_continue, 1000);
    continueRow->addStretch(1);
    column->addLayout(continueRow);
    column->addSpacing(14);

    // The view listens to the state rather than updating itself after a press, so a cursor set by
    // other code is shown as well.
    connect(&state, &OnboardingState::tutorialChanged, this, &OnboardingTutorial::cursorChanged);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState appState) { setSceneActive(appState == Qt::ApplicationActive); });
    // This follows the building of the controls because setReduceMotion() uses m_pause.
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            retranslate();
    });
    // No stop of its own: a ring round the whole page names nothing, and a screen reader meets a nameless filler.
    // The focus the step is given goes to its default button (a focus proxy), whose keys come up here.
    setFocusPolicy(Qt::NoFocus);

    refresh(TutorialMotion{}, true);
    updatePauseButton();
    updateClock();
}

OnboardingTutorial::~OnboardingTutorial() = default;

TutorialCursor OnboardingTutorial::cursor() const
{
    return m_state.tutorial();
}

void OnboardingTutorial::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    // m_paused is kept while motion is reduced, although the button for it is hidden. When motion
    // returns, the player goes on only if it was not paused.
    m_reduceMotion = reduceMotion;
    m_pause->setVisible(!reduceMotion);
    updateClock();
}

void OnboardingTutorial::setSceneActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    updateClock();
}

OnboardingTutorial::ClockKey OnboardingTutorial::clockKey() const
{
    const TutorialCursor now = cursor();
    // Stopping and resuming both change the key through its last field. A resumed step therefore
    // gets its full duration again, not the remainder: a 4 second step paused after 3 seconds runs
    // another 4.
    return ClockKey{now.scene, now.step, !m_paused && !m_reduceMotion && m_active};
}

void OnboardingTutorial::updateClock()
{
    const ClockKey key = clockKey();
    // An unchanged key keeps the pending timer, so repeated calls do not prolong a step.
    if (m_clockKey == key)
        return;
    // A new identity: whatever was pending belongs to another step or state and never fires.
    m_clockKey = key;
    m_timer.reset();
    // The final step has no timer; the player waits there for the user.
    if (!key.running || TutorialScenes::isFinalStep(key.scene, key.step))
        return;
    // The duration is in seconds and is rounded to whole milliseconds, so 2.5 becomes 2500.
    const double seconds = TutorialScenes::durationOfStep(key.scene, key.step);
    m_timer = Clock::shared().callAfter(Milliseconds(qRound64(seconds * 1000)), this, [this] {
        m_timer.reset();
        // The key is cleared because its timer is spent. If the step moves, cursorChanged() may
        // already have armed the next timer, and the updateClock() below then finds an equal key
        // and does nothing. If the cursor stays where it was, the cleared key lets that call time
        // the same step again.
        m_clockKey.reset();
        stepForward();
        updateClock();
    });
}

void OnboardingTutorial::togglePause()
{
    m_paused = !m_paused;
    updatePauseButton();
    updateClock();
}

void OnboardingTutorial::updatePauseButton()
{
    m_pause->replaceSymbol(m_paused ? u"play.fill"_s : u"pause.fill"_s, snappySpring());
    // Paused, it plays: "Continue" is the button below it, which goes on to the next scene.
    m_pause->setAccessibleName(m_paused ? bilingualText(u"播放"_s, u"Play"_s) : bilingualText(u"暂停"_s, u"Pause"_s));
    m_pause->setVisible(!m_reduceMotion);
}

void OnboardingTutorial::stepForward()
{
    // The step is tried on a copy, and the state is written only if the cursor reports that it
    // moved.
    TutorialCursor next = cursor();
    if (next.stepForward(m_reduceMotion))
        move(next);
}

void OnboardingTutorial::pressBack()
{
    // Back goes by scenes, not steps. When there is no previous scene to enter, the press goes to
    // m_onBack.
    TutorialCursor previous = cursor();
    if (previous.enterPreviousScene(m_reduceMotion))
        move(previous);
    else if (m_onBack)
        m_onBack();
}

void OnboardingTutorial::pressContinue()
{
    TutorialCursor next = cursor();
    // With reduced motion no timer advances the steps, so Continue walks through them: the next
    // step of the scene, then the next scene, and m_onFinish when neither exists. Otherwise it
    // skips the scene's remaining steps and enters the next scene at once; in the finish scene it
    // calls m_onFinish at whichever step it stands.
    if (m_reduceMotion) {
        if (const auto step = TutorialScenes::nextStep(next.scene, next.step, true)) {
            next.step = *step;
        } else if (!next.enterNextScene(true)) {
            if (m_onFinish)
                m_onFinish();
            return;
        }
    } else {
        if (next.scene == TutorialScene::finish) {
            if (m_onFinish)
                m_onFinish();
            return;
        }
        next.enterNextScene(false);
    }
    move(next);
    // Continue also ends a pause, or the new scene would stand still. The clock needs another
    // update here because move() timed the new position while m_paused was still set.
    if (m_paused) {
        m_paused = false;
        updatePauseButton();
        updateClock();
    }
}

void OnboardingTutorial::pressTry()
{
    if (m_onTry)
        m_onTry();
}

void OnboardingTutorial::move(const TutorialCursor &to)
{
    const TutorialCursor from = cursor();
    if (from == to)
        return;
    // The motion is worked out before the state is written, while the old position and the reduced
    // motion setting are at hand. cursorChanged() picks it up and clears it, so it serves one
    // change only.
    m_pendingMotion = TutorialMotion::forMove(from, to, m_reduceMotion);
    m_state.setTutorial(to);
}

void OnboardingTutorial::cursorChanged()
{
    const TutorialCursor now = cursor();
    // A change that did not come through move() has no pending motion; its motion is derived from
    // the position last shown.
    const TutorialMotion motion = m_pendingMotion.value_or(TutorialMotion::forMove(m_shown, now, m_reduceMotion));
    m_pendingMotion.reset();
    // The scenes are compared before m_shown is overwritten, since afterwards they would be equal.
    const bool sceneChanged = now.scene != m_shown.scene;
    m_shown = now;
    refresh(motion, sceneChanged);
    updateClock();
}

void OnboardingTutorial::refresh(const TutorialMotion &motion, bool sceneChanged)
{
    const TutorialCursor now = cursor();
    m_title->setText(TutorialScenes::title(now.scene));
    const bool tryShown = now.scene == TutorialScene::record;
    m_try->setVisible(tryShown);
    // Qt keeps a hidden child in the accessibility tree, focusable and of no size: out of its scene the button
    // leaves the tree too.
    setAccessibilityHidden(m_try, !tryShown);
    m_stage->showStep(now.scene, now.step, motion);
    m_dashes->setCursor(now, motion.duration.count() > 0);
    // The new text is already set, so the title only fades in; the old one does not fade out.
    // Steps within a scene keep the title and leave its opacity alone.
    if (sceneChanged && motion.duration.count() > 0)
        fadeInTitle(motion.duration);
}

void OnboardingTutorial::fadeInTitle(Milliseconds duration)
{
    m_titleAnimation->setTimingCurve(easeInOutCurve(), duration);
    m_titleAnimation->animate(0.0, 1.0);
}

void OnboardingTutorial::retranslate()
{
    // Texts given once at construction are set again here. The pause button's name comes from
    // updatePauseButton(), and the title and the dashes' accessible name from refresh(), which is
    // told that the scene is the same so that the title does not fade.
    m_try->setText(bilingualText(u"试一下"_s, u"Try It"_s));
    m_continue->setText(bilingualText(u"继续"_s, u"Continue"_s));
    m_back->setAccessibleName(bilingualText(u"返回"_s, u"Back"_s));
    updatePauseButton();
    refresh(TutorialMotion{}, false);
}

QString OnboardingTutorial::pagerAccessibleName() const
{
    return m_dashes->accessibleName();
}

void OnboardingTutorial::keyPressEvent(QKeyEvent *event)
{
    // Continue is the default action.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() takes the same path as a mouse press, through clicked to pressContinue().
        // Returning without the base class leaves the event accepted, so parent widgets do not
        // receive the key too.
        m_continue->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pelko
