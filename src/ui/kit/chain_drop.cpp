/*
 * Moves an item's drawn offset and opacity through its ShapeEffect, from a hidden start to its
 * place. The constructor or the first Show event calls start, which schedules one delayed call;
 * that call creates the spring, whose values go to apply.
 */
#include "ui/kit/chain_drop.h"

#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace pelko {

ChainDrop::ChainDrop(QWidget *item, int index, std::optional<QUuid> token)
    : QObject(item), m_item(item), m_index(index), m_shown(!token.has_value())
{
    if (m_shown)
        return;
    apply(0);
    item->installEventFilter(this);
    if (item->isVisible())
        start();
}

qreal ChainDrop::currentOffset() const
{
    return m_item ? ShapeEffect::of(m_item)->offset().y() : 0;
}

qreal ChainDrop::currentOpacity() const
{
    return m_item ? ShapeEffect::of(m_item)->opacity() : 1;
}

bool ChainDrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_item && event->type() == QEvent::Show)
        start();
    return QObject::eventFilter(watched, event);
}

void ChainDrop::start()
{
    // Later Show events come here too, so this keeps the drop to one run.
    if (m_started || m_shown)
        return;
    m_started = true;
    // Seconds become whole milliseconds: index 2 gives 0.04 + 0.14 = 0.18, so 180.
    const auto wait = Milliseconds(std::lround(delay(m_index) * 1000));
    m_wait = Clock::shared().callAfter(wait, this, [this] {
        m_shown = true;
        m_animation = new SpringAnimation(this);
        m_animation->setSpring(Spring::fromResponse(response(m_index), kDampingFraction));
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { apply(value.toReal()); });
        m_animation->animate(0.0, 1.0);
    });
}

void ChainDrop::apply(qreal progress)
{
    if (!m_item)
        return;
    ShapeEffect *effect = ShapeEffect::of(m_item);
    // The spring is underdamped, so progress can pass 1: at 1.1, index 0 is drawn 3.6 below its
    // place, while opacity is held at 1.
    effect->setOffset(QPointF(0, -startOffset(m_index) * (1 - progress)));
    effect->setOpacity(std::clamp(progress, 0.0, 1.0));
}

} // namespace pelko
