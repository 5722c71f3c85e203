#include "ui/notices/tutorial_clip_player.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/notification_hub.h"
#include "platform/reduce_motion.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/onboarding_button_style.h"
#include "ui/onboarding/tutorial_motion.h"
#include "ui/onboarding/tutorial_stage.h"

#include <QGuiApplication>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

TutorialClipPlayer::TutorialClipPlayer(TutorialClip clip, QWidget *parent)
    : QWidget(parent)
    , m_clip(clip)
    , m_reduceMotion(ReduceMotion::shared().isOn())
    , m_active(QGuiApplication::applicationState() == Qt::ApplicationActive)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    m_stage = new TutorialStage(this);
    m_stage->setMinimumSize(0, 0);
    m_stage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_stage->setOnTap([this] { advance(); });
    column->addWidget(m_stage, 1);
    m_control = new StyledButton(std::make_unique<OnboardingCircleControlStyle>(kControlSize), QString(), this);
    connect(m_control, &QAbstractButton::clicked, this, &TutorialClipPlayer::controlTapped);
    column->addWidget(m_control, 0, Qt::AlignHCenter);

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setSceneActive(state == Qt::ApplicationActive); });
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification)) {
            m_stage->rebuild();
            refreshControl();
        }
    });

    refreshStage(false, false);
    refreshControl();
    updateClock();
}

TutorialClipPlayer::~TutorialClipPlayer() = default;

QList<int> TutorialClipPlayer::frameList() const
{
    return m_reduceMotion ? TutorialClips::keyFrames(m_clip) : TutorialClips::frames(m_clip);
}

bool TutorialClipPlayer::atEnd() const
{
    return m_index >= frameList().size() - 1;
}

int TutorialClipPlayer::currentStep() const
{
    const QList<int> frames = frameList();
    if (frames.isEmpty())
        return 0;
    return frames.at(std::clamp<qsizetype>(m_index, 0, frames.size() - 1));
}

bool TutorialClipPlayer::isRunning() const
{
    return !m_paused && !m_reduceMotion && m_active;
}

TutorialClipPlayer::ClockKey TutorialClipPlayer::clockKey() const
{
    return ClockKey{m_index, isRunning()};
}

void TutorialClipPlayer::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    // The index stays; it now points into the other list, so the frame shown may jump.
    refreshStage(false, false);
    refreshControl();
    updateClock();
}

void TutorialClipPlayer::setSceneActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    updateClock();
}

void TutorialClipPlayer::advance()
{
    if (atEnd())
        return;
    setIndex(m_index + 1, m_reduceMotion);
}

void TutorialClipPlayer::controlTapped()
{
    if (atEnd()) {
        // Back to the start with the smooth spring, reduced motion or not; a pause stays.
        setIndex(0, false);
    } else if (m_reduceMotion) {
        advance();
    } else {
        m_paused = !m_paused;
        refreshControl();
        updateClock();
    }
}

void TutorialClipPlayer::setIndex(int index, bool reducedCurve)
{
    if (m_index == index)
        return;
    m_index = index;
    refreshStage(true, reducedCurve);
    refreshControl();
    updateClock();
}

void TutorialClipPlayer::refreshStage(bool animated, bool reducedCurve)
{
    const TutorialScene scene = TutorialClips::scene(m_clip);
    TutorialMotion motion;
    if (animated) {
        // Within one scene: the 0.25-second ease-in-out when reduced, else the smooth spring.
        const TutorialCursor from{scene, m_stage->step()};
        motion = TutorialMotion::forMove(from, TutorialCursor{scene, currentStep()}, reducedCurve);
    }
    m_stage->showStep(scene, currentStep(), motion);
}

QString TutorialClipPlayer::controlSymbol() const
{
    if (atEnd())
        return u"arrow.counterclockwise"_s;
    if (m_reduceMotion)
        return u"forward.fill"_s;
    return m_paused ? u"play.fill"_s : u"pause.fill"_s;
}

QString TutorialClipPlayer::controlLabel() const
{
    if (atEnd())
        return bilingualText(u"重播"_s, u"Replay"_s);
    if (m_reduceMotion)
        return bilingualText(u"下一步"_s, u"Next"_s);
    return m_paused ? bilingualText(u"播放"_s, u"Play"_s) : bilingualText(u"暂停"_s, u"Pause"_s);
}

void TutorialClipPlayer::refreshControl()
{
    m_control->setSymbolName(controlSymbol());
    m_control->setAccessibleName(controlLabel());
    m_control->setToolTip(controlLabel());
}

void TutorialClipPlayer::updateClock()
{
    const ClockKey key = clockKey();
    if (m_clockKey == key)
        return;
    // A new identity: whatever was pending belongs to another frame or state and never fires.
    m_clockKey = key;
    m_timer.reset();
    if (!key.running || atEnd())
        return;
    const double seconds = TutorialScenes::durationOfStep(TutorialClips::scene(m_clip), currentStep());
    m_timer = Clock::shared().callAfter(Milliseconds(qRound64(seconds * 1000)), this, [this] {
        m_timer.reset();
        m_clockKey.reset();
        advance();
        updateClock();
    });
}

QSize TutorialClipPlayer::sizeHint() const
{
    const QSize stage = m_stage->sizeHint();
    return QSize(stage.width(), stage.height() + kSpacing + int(kControlSize));
}

} // namespace pelko
