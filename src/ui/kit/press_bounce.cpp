/*
 * Drives a scale over time in three ways. PressBounce moves between two held states, each
 * animation starting from the current scale, with the settling step chained on the end of the
 * release. TapBounce and SymbolBounce instead run a linear clock through the shared curve in
 * scaleAt. The first two push the scale into the target's ShapeEffect; SymbolBounce just stores it
 * and asks for a repaint, so the target's painting has to call apply.
 */
#include "ui/kit/press_bounce.h"

#include "platform/reduce_motion.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPointF>
#include <QWidget>
#include <cmath>

namespace pelko {

PressBounce::PressBounce(QWidget *target, qreal pressedScale, qreal overshoot)
    : QObject(target)
    , m_target(target)
    , m_pressedScale(pressedScale)
    , m_overshoot(overshoot)
    , m_animation(new SpringAnimation(this))
{
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setScale(value.toReal()); });
    // Runs at the end of a press, a release and a settle alike. A held press stays dipped, and the
    // settle itself ends at 1, where the size test stops the chain from starting again.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The release reached its overshoot: settle back to the resting size.
        if (!m_isPressed && !qFuzzyCompare(m_scale, 1.0)) {
            m_animation->setSpring(bouncySpring());
            m_animation->animate(m_scale, 1.0);
        }
    });
}

PressBounce *PressBounce::follow(QAbstractButton *button, qreal pressedScale, qreal overshoot)
{
    auto *bounce = new PressBounce(button, pressedScale, overshoot);
    connect(button, &QAbstractButton::pressed, bounce, [bounce] {
        if (!ReduceMotion::shared().isOn())
            bounce->setPressed(true);
    });
    // Not tied to reduce motion, so a button already held when the setting changes still comes
    // back. If the press was skipped, setPressed finds nothing changed and returns.
    connect(button, &QAbstractButton::released, bounce, [bounce] { bounce->setPressed(false); });
    return bounce;
}

const Spring &PressBounce::releaseSpring()
{
    static const Spring spring = Spring::fromResponse(0.16, 0.9);
    return spring;
}

void PressBounce::setPressed(bool isPressed)
{
    if (isPressed == m_isPressed)
        return;
    m_isPressed = isPressed;
    if (isPressed) {
        m_animation->setTimingCurve(easeOutCurve(), Milliseconds(kPressMilliseconds));
        m_animation->animate(m_scale, m_pressedScale);
    } else {
        m_animation->setSpring(releaseSpring());
        m_animation->animate(m_scale, m_overshoot);
    }
}

void PressBounce::setScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    if (m_target)
        ShapeEffect::of(m_target)->setScale(scale);
    Q_EMIT scaleChanged(scale);
}

TapBounce::TapBounce(QWidget *target)
    : QObject(target)
    , m_target(target)
    , m_animation(new SpringAnimation(this))
{
    // The animated value is the time in seconds, 0 to 0.44 over 440 ms, so it goes into scaleAt as
    // it is.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(kDuration);
    m_animation->setTimingCurve(QEasingCurve::Linear, Milliseconds(std::lround(kDuration * 1000)));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = scaleAt(value.toDouble());
        if (m_target)
            ShapeEffect::of(m_target)->setScale(m_scale);
        Q_EMIT scaleChanged(m_scale);
    });
}

void TapBounce::setTrigger(int trigger)
{
    if (trigger == m_trigger)
        return;
    m_trigger = trigger;
    // Starting a running animation does nothing in Qt; stopping first makes a new trigger replay
    // the bounce from its beginning.
    m_animation->stop();
    m_animation->start();
}

qreal TapBounce::scaleAt(double seconds)
{
    static const Spring overshootSpring = Spring::fromDuration(0.5, 0.15);
    static const Spring settling = Spring::fromDuration(0.5, 0.3);
    // Exactly 1 outside the bounce, whatever the last spring segment comes to, so the target ends
    // at its true size.
    if (seconds <= 0 || seconds >= kDuration)
        return 1.0;
    // Smoothstep, level at both ends: at 0.04 s u is 0.5, the eased part is 0.5 and the scale
    // 0.98.
    if (seconds < 0.08) {
        const double u = seconds / 0.08;
        return 1.0 + (0.96 - 1.0) * u * u * (3.0 - 2.0 * u);
    }
    // Segments take their own local time and length: 0.08 + 0.14 = 0.22, and 0.22 + 0.22 = 0.44.
    // Changing one length means moving the later bounds and kDuration with it.
    if (seconds < 0.22)
        return springSegment(overshootSpring, 0.96, 1.03, seconds - 0.08, 0.14);
    return springSegment(settling, 1.03, 1.0, seconds - 0.22, 0.22);
}

SymbolBounce::SymbolBounce(QWidget *target) : QObject(target), m_target(target) {}

void SymbolBounce::play()
{
    if (!m_target || !m_target->isVisible() || ReduceMotion::shared().isOn())
        return;
    if (!m_animation) {
        m_animation = new SpringAnimation(this);
        m_animation->setTimingCurve(QEasingCurve(QEasingCurve::Linear),
                                    Milliseconds(std::lround(TapBounce::kDuration * 1000)));
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            // The clock here runs from 0 to 1, so it is turned into seconds first: 0.5 becomes
            // 0.22 s, the peak of 1.03.
            m_scale = TapBounce::scaleAt(value.toReal() * TapBounce::kDuration);
            if (m_target)
                m_target->update();
        });
        connect(m_animation, &QAbstractAnimation::finished, this, [this] {
            m_scale = 1;
            if (m_target)
                m_target->update();
        });
    }
    m_animation->animate(0.0, 1.0);
}

void SymbolBounce::apply(QPainter &painter, const QPointF &centre) const
{
    if (m_scale == 1)
        return;
    // The last call acts first on a point, so the centre stays put. The transform remains on the
    // painter; a caller that draws more afterwards must save and restore around this.
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
}

} // namespace pelko
