/*
 * Plays a one-time entrance: the first Show event on the screen schedules start() after kDelay,
 * and start() springs m_progress from 0 to 1, emitting changed() at each value. m_scheduled is
 * never cleared, so showing the screen again does not replay it.
 */
#include "ui/onboarding/onboarding_entrance.h"

#include "ui/kit/spring.h"

#include <QEvent>
#include <QWidget>

namespace pelko {

OnboardingEntrance::OnboardingEntrance(QWidget *screen, Clock &clock)
    : QObject(screen)
    , m_clock(clock)
    , m_animation(new SpringAnimation(this))
{
    m_animation->setSpring(popSpring());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        Q_EMIT changed();
    });
    screen->installEventFilter(this);
}

OnboardingEntrance::~OnboardingEntrance() = default;

qreal OnboardingEntrance::opacity() const
{
    return qBound<qreal>(0, m_progress, 1);
}

void OnboardingEntrance::finish()
{
    m_animation->stop();
    // Called before start(), this leaves progress at 0 and the pending call in place, so the
    // entrance still plays later.
    m_progress = m_appeared ? 1 : 0;
    Q_EMIT changed();
}

bool OnboardingEntrance::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && !m_scheduled) {
        m_scheduled = true;
        m_call = m_clock.callAfter(kDelay, this, [this] { start(); });
    }
    return QObject::eventFilter(watched, event);
}

void OnboardingEntrance::start()
{
    m_call.reset();
    m_appeared = true;
    m_animation->animate(0.0, 1.0);
    Q_EMIT changed();
}

} // namespace pelko
