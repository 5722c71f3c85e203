#pragma once
// Makes a recording's card draggable onto folders. It watches the card's mouse events (and its children's) without
// taking them: a press that travels kMinimumDistance or more becomes a drag that the card no longer sees, anything
// shorter stays the card's own click, hover or gesture. While its recording is dragged, from any card, the card is
// dimmed. The host only wraps its card; nothing else is needed.
#include "library/library_store.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QUuid>

class QMouseEvent;
class QWidget;

namespace pelko {

class CategoryDrag;
class SpringAnimation;

class CategoryDraggable : public QObject
{
    Q_OBJECT
public:
    static constexpr qreal kDimmedOpacity = 0.35;
    static constexpr int kDimMilliseconds = 150;

    // Owned by `card`. `context` is the store the recording lives in.
    CategoryDraggable(QWidget *card, MeetingProject *project, LibraryStore *context, CategoryDrag &drag);
    ~CategoryDraggable() override;

    QWidget *card() const { return m_card; }
    // The card's opacity as now drawn.
    qreal opacity() const { return m_opacity; }
    // Whether a press on the card has become a drag.
    bool isDragging() const { return m_dragging; }
    // The card's rectangle in the coordinates of its window.
    QRectF frame() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);
    bool pressed(QMouseEvent *event);
    bool moved(QObject *receiver, QMouseEvent *event);
    bool released(QMouseEvent *event);
    QPointF windowPoint(QMouseEvent *event) const;
    // Ends the card's own handling of the press that became a drag.
    void cancelCardPress(QObject *receiver, QMouseEvent *event);
    void syncDimming();
    void setOpacity(qreal opacity);

    QPointer<QWidget> m_card;
    QPointer<MeetingProject> m_project;
    QUuid m_projectID;
    QPointer<LibraryStore> m_context;
    CategoryDrag &m_drag;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_cancelling = false;
    quint64 m_pressTimestamp = 0;
    QPointF m_start;
    qreal m_opacity = 1.0;
    SpringAnimation *m_dimming;
};

} // namespace pelko
