#include "ui/onboarding/rise_transition.h"

#include "ui/kit/spring.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pelko {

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
    if (m_current) {
        // The old screen goes at once (a listening screen lets the microphone go as it hides); a picture of it
        // fades out in its place.
        if (animated && m_current->isVisible()) {
            m_leaving = new QLabel(m_area);
            m_leaving->setObjectName(u"leaving"_s);
            m_leaving->setPixmap(m_current->grab());
            m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_leaving->setGraphicsEffect(new QGraphicsOpacityEffect(m_leaving));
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
        m_current->setGraphicsEffect(new QGraphicsOpacityEffect(m_current));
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
    // Opacity effects cost a render pass per frame; the screen at rest draws without one.
    if (m_current)
        m_current->setGraphicsEffect(nullptr);
    place();
}

void RiseTransition::place()
{
    if (m_current) {
        m_current->setGeometry(m_restRect().translated(0, qRound(kInsertRise * (1 - m_progress))));
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_current->graphicsEffect()))
            effect->setOpacity(qBound<qreal>(0, m_progress, 1));
    }
    if (m_leaving) {
        m_leaving->setGeometry(m_leavingRect.translated(0, -qRound(kRemoveRise * m_progress)));
        static_cast<QGraphicsOpacityEffect *>(m_leaving->graphicsEffect())
            ->setOpacity(qBound<qreal>(0, 1 - m_progress, 1));
    }
}

} // namespace pelko
