/*
 * Fades a widget by animating its ShapeEffect's opacity. The animation is made at the first fade
 * and found again by name among the widget's direct children, so a new request redirects it
 * instead of adding a second one. Its finished signal hides the widget when the end value was 0.
 */
#include "ui/kit/visibility_fade.h"

#include "platform/reduce_motion.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"

#include <QWidget>

namespace pelko {

namespace visibility_fade_detail {

inline constexpr auto kName = "pelkoVisibilityFade";

SpringAnimation *fadeOf(QWidget *widget)
{
    if (auto *found = widget->findChild<SpringAnimation *>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))
        return found;
    auto *fade = new SpringAnimation(widget);
    fade->setObjectName(QString::fromLatin1(kName));
    QObject::connect(fade, &QVariantAnimation::valueChanged, widget,
                     [widget](const QVariant &value) { ShapeEffect::of(widget)->setOpacity(value.toReal()); });
    QObject::connect(fade, &QAbstractAnimation::finished, widget, [widget, fade] {
        if (fade->endValue().toReal() == 0)
            widget->hide();
    });
    return fade;
}

} // namespace visibility_fade_detail

void setVisibleFading(QWidget *widget, bool visible, const Spring &spring)
{
    if (!widget)
        return;
    auto *fade = widget->findChild<SpringAnimation *>(QString::fromLatin1(visibility_fade_detail::kName),
                                                      Qt::FindDirectChildrenOnly);
    // A widget fading out is not hidden yet, so a request to show it has to get past the next
    // check and turn the fade round.
    const bool leaving = fade && fade->state() == QAbstractAnimation::Running && fade->endValue().toReal() == 0;
    if (visible && !widget->isHidden() && !leaving)
        return;
    if (!visible && widget->isHidden())
        return;
    const bool wasHidden = widget->isHidden();
    if (visible)
        widget->show();
    // Read after show(): isVisible() also needs the ancestors to be visible.
    const bool moves = !ReduceMotion::shared().isOn() && widget->isVisible();
    if (!moves) {
        if (fade) {
            fade->stop();
            ShapeEffect::of(widget)->setOpacity(1);
        }
        widget->setVisible(visible);
        return;
    }
    fade = visibility_fade_detail::fadeOf(widget);
    fade->setSpring(spring);
    // A fade turned round at 0.4 goes on from 0.4.
    const qreal from = wasHidden ? 0.0 : ShapeEffect::of(widget)->opacity();
    ShapeEffect::of(widget)->setOpacity(from);
    fade->animate(from, visible ? 1.0 : 0.0);
}

} // namespace pelko
