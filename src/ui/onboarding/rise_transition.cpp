#include "ui/onboarding/rise_transition.h"

#include "ui/kit/picture_fade.h"
#include "ui/kit/spring.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {
namespace rise_transition_detail {

// Qt draws no graphics effect inside another one (the inner one finds its painter taken): a screen whose parts fade
// with effects of their own cannot be faded with one.
bool holdsEffects(const QWidget *screen)
{
    const QList<QWidget *> parts = screen->findChildren<QWidget *>();
    return std::any_of(parts.begin(), parts.end(), [](const QWidget *part) { return part->graphicsEffect(); });
}

} // namespace rise_transition_detail

RiseTransition::RiseTransition(QWidget *area, std::function<QRect()> restRect, QObject *parent)
    : QObject(parent)
    , m_area(area)
    , m_restRect(std::move(restRect))
    , m_animation(new SpringAnimation(this))
{
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        place();
    });
    connect(m_animation, &QAbstractAnimation::finished, this, &RiseTransition::finish);
}

void RiseTransition::replace(QWidget *next, const Spring *spring)
{
    const bool animated = spring && next;
    delete m_leaving;
    m_leaving = nullptr;
    delete m_entering;
    m_entering = nullptr;
    if (m_current) {
        // The old screen goes at once (a listening screen lets the microphone go as it hides); a picture of it
        // fades out in its place.
        if (animated && m_current->isVisible()) {
            m_leaving = new FadingPicture(m_current->grab(), m_area);
            m_leaving->setObjectName(u"leaving"_s);
            m_leavingRect = m_current->geometry();
            m_leaving->show();
        }
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = next;
    if (m_current)
        m_current->show();
    if (animated) {
        if (rise_transition_detail::holdsEffects(m_current)) {
            // A picture of the new screen at rest rises and fades in; the screen itself runs on out of sight (it
            // stays shown, so nothing in it stops as if it had been hidden) and takes the picture's place at rest.
            m_current->setGeometry(m_restRect());
            m_entering = new FadingPicture(m_current->grab(), m_area);
            m_entering->setObjectName(u"entering"_s);
            m_entering->show();
        } else {
            m_current->setGraphicsEffect(new QGraphicsOpacityEffect(m_current));
        }
        m_animation->setSpring(*spring);
        m_progress = 0;
        m_animation->animate(0.0, 1.0);
    } else {
        m_animation->stop();
        m_progress = 1;
    }
    place();
}

void RiseTransition::finish()
{
    m_animation->stop();
    m_progress = 1;
    // The picture belongs to no handler that could still be running.
    delete m_leaving;
    m_leaving = nullptr;
    delete m_entering;
    m_entering = nullptr;
    // Opacity effects cost a render pass per frame; the screen at rest draws without one.
    if (m_current && qobject_cast<QGraphicsOpacityEffect *>(m_current->graphicsEffect()))
        m_current->setGraphicsEffect(nullptr);
    place();
}

void RiseTransition::place()
{
    const QRect rising = m_restRect().translated(0, qRound(kInsertRise * (1 - m_progress)));
    if (m_entering) {
        m_entering->setGeometry(rising);
        m_entering->setOpacity(qBound<qreal>(0, m_progress, 1));
    }
    if (m_current) {
        // Out of sight below the area while its picture stands in for it.
        m_current->setGeometry(m_entering ? m_restRect().translated(0, m_area->height() + m_restRect().height())
                                          : rising);
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_current->graphicsEffect()))
            effect->setOpacity(qBound<qreal>(0, m_progress, 1));
    }
    if (m_leaving) {
        m_leaving->setGeometry(m_leavingRect.translated(0, -qRound(kRemoveRise * m_progress)));
        m_leaving->setOpacity(qBound<qreal>(0, 1 - m_progress, 1));
    }
}

} // namespace pelko
