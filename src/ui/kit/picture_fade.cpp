#include "ui/kit/picture_fade.h"

#include "platform/reduce_motion.h"
#include "ui/kit/spring.h"

#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QSizePolicy>
#include <algorithm>

namespace pelko {

namespace picture_fade_detail {

// The part of `widget` its parents leave in sight, in its own coordinates: a page of thousands of cards is as tall
// as a few hundred screens, and a picture of all of it would take gigabytes for the one screen seen. Hidden widgets
// count by their geometry.
QRect partInSight(const QWidget &widget)
{
    QRect part = widget.rect();
    QPoint offset(0, 0);
    for (const QWidget *at = &widget; at && !at->isWindow() && at->parentWidget(); at = at->parentWidget()) {
        offset += at->pos();
        part &= at->parentWidget()->rect().translated(-offset);
    }
    return part;
}

// The picture standing in for a widget on its way in; it knows the widget, so a second fade finds it.
class EnteringPicture final : public FadingPicture
{
public:
    // `retained`: whether the widget kept its place when hidden before the fade.
    EnteringPicture(QWidget *target, bool retained, QWidget *parent)
        : FadingPicture(QPixmap(), parent)
        , m_target(target)
        , m_retained(retained)
    {
        m_part = partInSight(*target);
        setPicture(target->grab(m_part));
        setGeometry(m_part.translated(target->pos()));
    }
    QWidget *target() const { return m_target; }
    // The widget's own place and look again, the picture gone.
    void finish()
    {
        if (m_target) {
            QSizePolicy policy = m_target->sizePolicy();
            policy.setRetainSizeWhenHidden(m_retained);
            m_target->setSizePolicy(policy);
            m_target->show();
        }
        m_target = nullptr;
        hide();
        deleteLater();
    }
    // Where the widget stands now (a layout may place it after the fade began), in the picture of its new size.
    void follow()
    {
        if (!m_target)
            return;
        const QRect part = partInSight(*m_target);
        if (part != m_part && !part.isEmpty()) {
            m_part = part;
            setPicture(m_target->grab(part));
        }
        setGeometry(m_part.translated(m_target->pos()));
    }

private:
    QPointer<QWidget> m_target;
    bool m_retained;
    // The part of the widget the picture shows, in the widget's coordinates.
    QRect m_part;
};

bool moves(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return parent && parent->isVisible() && !ReduceMotion::shared().isOn();
}

SpringAnimation *fadeOf(FadingPicture *picture, const FadeMotion &motion, qreal from, qreal to)
{
    auto *fade = new SpringAnimation(picture);
    if (motion)
        motion(*fade);
    picture->setOpacity(from);
    QObject::connect(fade, &QVariantAnimation::valueChanged, picture,
                     [picture](const QVariant &value) { picture->setOpacity(std::clamp(value.toReal(), 0.0, 1.0)); });
    fade->animate(from, to);
    return fade;
}

} // namespace picture_fade_detail

FadingPicture::FadingPicture(const QPixmap &picture, QWidget *parent)
    : QWidget(parent)
    , m_picture(picture)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void FadingPicture::setOpacity(qreal opacity)
{
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void FadingPicture::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void FadingPicture::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull() || m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(rect(), m_picture);
}

FadingPicture *enteringPicture(const QWidget *widget)
{
    QWidget *parent = widget ? widget->parentWidget() : nullptr;
    if (!parent)
        return nullptr;
    for (auto *picture : parent->findChildren<FadingPicture *>(Qt::FindDirectChildrenOnly)) {
        auto *entering = dynamic_cast<picture_fade_detail::EnteringPicture *>(picture);
        if (entering && entering->target() == widget)
            return entering;
    }
    return nullptr;
}

void settleEntering(QWidget *widget)
{
    if (auto *entering = dynamic_cast<picture_fade_detail::EnteringPicture *>(enteringPicture(widget)))
        entering->finish();
}

FadingPicture *fadeInAsPicture(QWidget *widget, const FadeMotion &motion)
{
    if (!widget)
        return nullptr;
    settleEntering(widget);
    if (!picture_fade_detail::moves(widget)) {
        widget->show();
        return nullptr;
    }
    QWidget *parent = widget->parentWidget();
    // Hidden, the widget keeps its place in a layout, which gives it its geometry before the picture is taken.
    QSizePolicy policy = widget->sizePolicy();
    const bool retained = policy.retainSizeWhenHidden();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    widget->hide();
    // The layouts from the window down, so the widget's place is where it will be seen.
    QList<QLayout *> layouts;
    for (QWidget *holder = parent; holder; holder = holder->isWindow() ? nullptr : holder->parentWidget())
        if (holder->layout())
            layouts.prepend(holder->layout());
    for (QLayout *layout : std::as_const(layouts))
        layout->activate();
    auto *picture = new picture_fade_detail::EnteringPicture(widget, retained, parent);
    picture->show();
    picture->raise();
    SpringAnimation *fade = picture_fade_detail::fadeOf(picture, motion, 0, 1);
    QObject::connect(fade, &QVariantAnimation::valueChanged, picture, [picture] { picture->follow(); });
    QObject::connect(fade, &QAbstractAnimation::finished, picture, [picture] { picture->finish(); });
    QObject::connect(widget, &QObject::destroyed, picture, [picture] {
        picture->hide();
        picture->deleteLater();
    });
    return picture;
}

FadingPicture *fadeOutAsPicture(QWidget *widget, const FadeMotion &motion)
{
    if (!widget || !picture_fade_detail::moves(widget))
        return nullptr;
    QWidget *parent = widget->parentWidget();
    qreal from = 1;
    QPixmap shot;
    QRect place;
    if (FadingPicture *entering = enteringPicture(widget)) {
        from = entering->opacity();
        shot = entering->picture();
        place = entering->geometry();
        static_cast<picture_fade_detail::EnteringPicture *>(entering)->finish();
    } else if (widget->isVisible()) {
        const QRect part = picture_fade_detail::partInSight(*widget);
        shot = widget->grab(part);
        place = part.translated(widget->pos());
    } else {
        return nullptr;
    }
    auto *picture = new FadingPicture(shot, parent);
    picture->setGeometry(place);
    picture->show();
    picture->raise();
    SpringAnimation *fade = picture_fade_detail::fadeOf(picture, motion, from, 0);
    QObject::connect(fade, &QAbstractAnimation::finished, picture, [picture] {
        picture->hide();
        picture->deleteLater();
    });
    return picture;
}

} // namespace pelko
