#pragma once
// The stage of the tutorial: the current scene's nodes at the beat of the current step, on a fixed 720 × 490
// canvas with the window background, rounded corners of 30, a faint border and a floating shadow, scaled as a
// whole to the space it is given. A beat change is animated node by node under the player's motion: nodes that
// stay move and recolour, new ones come in and gone ones leave by their transitions. Only the current step's
// target takes a click. For assistive technologies the whole stage is one element named by the scene's caption.
#include "onboarding/tutorial_script.h"
#include "ui/onboarding/tutorial_motion.h"
#include "ui/onboarding/tutorial_node.h"

#include <QHash>
#include <QWidget>
#include <optional>
#include <functional>

class QGraphicsScene;
class QGraphicsView;
class QGraphicsItem;

namespace pelko {

class SpringAnimation;

namespace tutorial_stage_detail {
class NodeItem;
class CanvasItem;
} // namespace tutorial_stage_detail

class TutorialStage : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kWidth = 720;
    static constexpr qreal kHeight = 490;
    static constexpr qreal kCornerRadius = 30;

    explicit TutorialStage(QWidget *parent = nullptr);
    ~TutorialStage() override;

    TutorialScene scene() const { return m_scene; }
    int step() const { return m_step; }
    int beat() const { return m_beat; }
    // Shows `scene` at `step` (clamped), animating from what is shown under `motion`.
    void showStep(TutorialScene scene, int step, const TutorialMotion &motion);
    // Builds the current beat again (a theme or language change), without animation.
    void rebuild();
    // Called by a click on the current target.
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    // Where nodes come from; by default TutorialSceneView::nodes for the Mac.
    void setSceneBuilder(std::function<TutorialNodes(TutorialScene, int)> builder);

    // What the current beat shows, and the canvas rectangles that take a click now.
    const TutorialNodes &nodes() const { return m_nodes; }
    QList<QRectF> targetRects() const;
    // The embedded view of a node, if it has one and is on the canvas.
    QWidget *viewOf(const QString &id) const;
    // Where the point `inFrame` of a node's frame (from its top-left corner) is drawn now on the canvas, through the
    // motion under way, and the node's scale now; none when the node is not on the canvas.
    std::optional<QPointF> shownPoint(const QString &id, const QPointF &inFrame) const;
    std::optional<qreal> shownScale(const QString &id) const;
    // Runs a beat change's animation to its end at once.
    void finishAnimation();
    bool isAnimating() const;
    // The canvas's uniform scale in a stage of `size`.
    static qreal scaleFor(const QSizeF &size);
    qreal canvasScale() const;
    // Stage coordinates of a canvas point.
    QPointF mapFromCanvas(const QPointF &point) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply(const TutorialNodes &nodes, const TutorialMotion &motion);
    void frame(qreal progress);
    void settle();
    void rebuildTargets();
    void updateTransform();
    void tapped();

    TutorialScene m_scene = TutorialScene::review;
    int m_step = 0;
    int m_beat = 0;
    TutorialNodes m_nodes;
    std::function<TutorialNodes(TutorialScene, int)> m_builder;
    std::function<void()> m_onTap;
    QGraphicsScene *m_graphics;
    QGraphicsView *m_view;
    tutorial_stage_detail::CanvasItem *m_canvas;
    QHash<QString, tutorial_stage_detail::NodeItem *> m_items;
    QList<tutorial_stage_detail::NodeItem *> m_leaving;
    QList<QGraphicsItem *> m_targets;
    SpringAnimation *m_animation;
    bool m_built = false;
};

} // namespace pelko
