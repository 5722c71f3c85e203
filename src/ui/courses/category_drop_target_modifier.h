#pragma once
// Makes a sidebar row a place to drop recordings on: the row keeps its frame registered with the drag while it is
// on screen, lights up and grows a little while a dragged recording hovers over it, and bounces when it receives
// one. The row paints itself as before; the highlight is painted under it.
#include "ui/courses/category_drag.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace pelko {

class SpringAnimation;

class CategoryDropTargetModifier : public QObject
{
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 9;
    static constexpr qreal kHighlightOpacity = 0.16;
    static constexpr qreal kHoverScale = 1.02;
    static constexpr int kHoverMilliseconds = 180;
    static constexpr qreal kBouncePeak = 1.06;
    // The bounce: up to the peak in 0.12 s, back to 1 in 0.3 s.
    static constexpr double kBounceRise = 0.12;
    static constexpr double kBounceFall = 0.3;

    // Owned by `row`.
    CategoryDropTargetModifier(QWidget *row, const DropTarget &target, CategoryDrag &drag);
    ~CategoryDropTargetModifier() override;

    DropTarget target() const { return m_target; }
    bool isHovered() const;
    // 0 ... 1: how far the hover look has come in (highlight and scale follow it).
    qreal hoverAmount() const { return m_hoverAmount; }
    // The trigger of the bounce: the tick of the drag's bounce while this row's target received it, else 0.
    qint64 bounceTrigger() const;
    // The row's scale as now drawn: hover and bounce together.
    qreal scale() const { return hoverScale() * m_bounceScale; }
    // The bounce's scale `seconds` after it began.
    static qreal bounceScaleAt(double seconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qreal hoverScale() const { return 1 + (kHoverScale - 1) * m_hoverAmount; }
    void watchAncestors();
    void registerFrame();
    void unregister();
    void syncHover();
    void syncBounce();
    void applyScale();
    void paintHighlight();

    QPointer<QWidget> m_row;
    DropTarget m_target;
    CategoryDrag &m_drag;
    bool m_registered = false;
    qreal m_hoverAmount = 0;
    qreal m_bounceScale = 1;
    qint64 m_trigger = 0;
    SpringAnimation *m_hoverAnimation;
    SpringAnimation *m_bounceAnimation;
    QList<QPointer<QWidget>> m_ancestors;
};

} // namespace pelko
