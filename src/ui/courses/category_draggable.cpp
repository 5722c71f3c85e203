#include "ui/courses/category_draggable.h"

#include "model/meeting_project.h"
#include "ui/courses/category_drag.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QWidget>

namespace pelko {

CategoryDraggable::CategoryDraggable(QWidget *card, MeetingProject *project, LibraryStore *context, CategoryDrag &drag)
    : QObject(card)
    , m_card(card)
    , m_project(project)
    , m_projectID(project ? project->id() : QUuid())
    , m_context(context)
    , m_drag(drag)
    , m_dimming(new SpringAnimation(this))
{
    m_dimming->setTimingCurve(easeOutCurve(), Milliseconds(kDimMilliseconds));
    connect(m_dimming, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOpacity(value.toReal()); });
    connect(&m_drag, &CategoryDrag::itemChanged, this, &CategoryDraggable::syncDimming);
    watch(card);
    const QList<QWidget *> children = card->findChildren<QWidget *>();
    for (QWidget *child : children)
        watch(child);
    if (m_drag.isDragging(m_projectID))
        setOpacity(kDimmedOpacity);
}

CategoryDraggable::~CategoryDraggable()
{
    // A card that goes away in the middle of its drag takes no recording anywhere: without a store to find the
    // recording in, the drop flies back.
    if (m_dragging)
        m_drag.drop(nullptr);
}

void CategoryDraggable::watch(QObject *object)
{
    object->installEventFilter(this);
}

QRectF CategoryDraggable::frame() const
{
    if (!m_card)
        return {};
    return QRectF(m_card->mapTo(m_card->window(), QPoint(0, 0)), QSizeF(m_card->size()));
}

QPointF CategoryDraggable::windowPoint(QMouseEvent *event) const
{
    return m_card->window()->mapFromGlobal(event->globalPosition());
}

bool CategoryDraggable::eventFilter(QObject *watched, QEvent *event)
{
    if (m_cancelling || !m_card)
        return false;
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
            watch(child);
            for (QWidget *grandchild : child->findChildren<QWidget *>())
                watch(grandchild);
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // the second press of a double click
        return pressed(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return moved(watched, static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return released(static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

bool CategoryDraggable::pressed(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // A press a child ignored reaches the card again on its way up: the same press, not a new one.
    if (m_pressed && event->timestamp() == m_pressTimestamp)
        return false;
    m_pressed = true;
    m_dragging = false;
    m_pressTimestamp = event->timestamp();
    m_start = windowPoint(event);
    return false;
}

bool CategoryDraggable::moved(QObject *receiver, QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return false;
    const QPointF location = windowPoint(event);
    if (!m_dragging) {
        if (QLineF(m_start, location).length() < CategoryDrag::kMinimumDistance)
            return false;
        m_dragging = true;
        cancelCardPress(receiver, event);
    }
    if (m_project)
        m_drag.update(*m_project, frame(), m_start, location);
    return true;
}

bool CategoryDraggable::released(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return false;
    m_pressed = false;
    if (!m_dragging)
        return false;
    m_dragging = false;
    m_drag.drop(m_context);
    return true;
}

void CategoryDraggable::cancelCardPress(QObject *receiver, QMouseEvent *event)
{
    // The drag won over the card's click. The card is told the button went up far outside it, which a click
    // ignores and which lets go of any pressed look; the real release then goes to the drag.
    const QPointF outside(-1e5, -1e5);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, m_card->mapToGlobal(outside), Qt::LeftButton,
                        Qt::NoButton, event->modifiers());
    m_cancelling = true;
    QCoreApplication::sendEvent(receiver, &release);
    m_cancelling = false;
}

void CategoryDraggable::syncDimming()
{
    const qreal target = m_drag.isDragging(m_projectID) ? kDimmedOpacity : 1.0;
    if (qFuzzyCompare(target, m_opacity) && m_dimming->state() != QAbstractAnimation::Running)
        return;
    m_dimming->animate(m_opacity, target);
}

void CategoryDraggable::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    if (m_card)
        ShapeEffect::of(m_card)->setOpacity(opacity);
}

} // namespace pelko
