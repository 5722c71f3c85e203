/*
 * Draws a scene's node list on a scaled canvas and animates from one list to the next. showStep()
 * turns the step into a beat, gets nodes from the builder and hands them to apply(), which matches
 * them by id: known ids retarget their item, new ones enter, missing ones leave. The animation
 * then sends a single progress value through frame() to the items, and settle() deletes those that
 * have left. Clear target items above the drawing take the clicks, while the drawn nodes stay
 * passive.
 */
#include "ui/onboarding/tutorial_stage.h"

#include "core/app_language.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/tabular_text.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/tutorial_scene_view.h"

#include <QFontMetricsF>
#include <QGraphicsObject>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QSet>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>
#include <QtMath>
#include <cmath>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

TutorialMotion TutorialMotion::easeInOut(Milliseconds duration)
{
    TutorialMotion motion;
    motion.easing = easeInOutCurve();
    motion.duration = duration;
    return motion;
}

// Reduced motion wins over everything else. Within a scene the nodes travel on a spring; between
// scenes, where nothing is matched, a plain ease is enough.
TutorialMotion TutorialMotion::forMove(const TutorialCursor &from, const TutorialCursor &to, bool reduceMotion)
{
    if (reduceMotion)
        return easeInOut(Milliseconds(250));
    if (from.scene == to.scene) {
        TutorialMotion motion;
        motion.spring = Spring::fromResponse(0.38, 1.0);
        // The spring's own length is copied here because apply() starts an animation only for a
        // duration above zero.
        motion.duration = motion.spring->duration();
        return motion;
    }
    return easeInOut(Milliseconds(350));
}

namespace tutorial_stage_detail {

// What of a node moves between beats.
struct Look {
    QRectF frame;
    qreal opacity = 1;
    QPointF offset;
    qreal scale = 1;
    AdaptiveColor fill;
    AdaptiveColor stroke;
    AdaptiveColor text;
    qreal turn = 0;
};

Look lookOf(const TutorialNode &node)
{
    // Filled by position, as in mixLook(): a new field has to be added in the same place in both,
    // or it silently keeps its default.
    return Look{node.frame, node.opacity, node.offset, node.scale, node.fill, node.stroke, node.textColor, node.turn};
}

// Where a node comes in from, or leaves to, by its transition.
Look transitionLook(const TutorialNode &node, TutorialNode::Transition transition, bool leaving)
{
    // Starts from the node's resting look, so a transition changes just what it names. With `none`
    // nothing changes: the node appears at once, and a leaving one stays fully visible until
    // settle() deletes it.
    Look look = lookOf(node);
    switch (transition) {
    case TutorialNode::Transition::opacity:
        look.opacity = 0;
        break;
    case TutorialNode::Transition::scale:
        look.opacity = 0;
        look.scale = 0.9;
        break;
    case TutorialNode::Transition::rise:
        look.opacity = 0;
        look.offset += QPointF(0, node.riseDistance);
        break;
    case TutorialNode::Transition::push:
        look.opacity = 0;
        // Push travels in one direction: with a distance of 40 a node comes in from 40 to the
        // right and leaves to 40 on the left.
        look.offset += QPointF(leaving ? -node.pushDistance : node.pushDistance, 0);
        break;
    case TutorialNode::Transition::slide:
        look.opacity = 0;
        // Slide goes back to the side it came from, so `leaving` plays no part; the side follows
        // the reading direction.
        look.offset += QPointF(AppLanguage::current().isRightToLeft() ? -node.pushDistance : node.pushDistance, 0);
        break;
    case TutorialNode::Transition::none:
        break;
    }
    return look;
}

qreal mix(qreal a, qreal b, qreal t)
{
    return a + (b - a) * t;
}

QColor mixColor(const QColor &a, const QColor &b, qreal t)
{
    // An unset colour counts as transparent, so a fill or stroke that is new at this beat fades
    // in.
    return mixedColor(a.isValid() ? a : QColor(Qt::transparent), b.isValid() ? b : QColor(Qt::transparent), t);
}

AdaptiveColor mixAdaptive(const AdaptiveColor &a, const AdaptiveColor &b, qreal t)
{
    if (a == b)
        return a;
    // Light and dark are mixed separately and resolved only when painting, so a blend is right in
    // either scheme.
    return AdaptiveColor(mixColor(a.light(), b.light(), t), mixColor(a.dark(), b.dark(), t));
}

Look mixLook(const Look &a, const Look &b, qreal t)
{
    return Look{QRectF(mix(a.frame.x(), b.frame.x(), t), mix(a.frame.y(), b.frame.y(), t),
                       mix(a.frame.width(), b.frame.width(), t), mix(a.frame.height(), b.frame.height(), t)),
                mix(a.opacity, b.opacity, t),
                QPointF(mix(a.offset.x(), b.offset.x(), t), mix(a.offset.y(), b.offset.y(), t)),
                mix(a.scale, b.scale, t),
                mixAdaptive(a.fill, b.fill, t),
                mixAdaptive(a.stroke, b.stroke, t),
                mixAdaptive(a.text, b.text, t),
                mix(a.turn, b.turn, t)};
}

} // namespace tutorial_stage_detail

QTransform tutorialTurnTransform(qreal degrees, const QPointF &centre, qreal distance)
{
    // A rotation about the vertical axis projected onto the canvas from `distance` in front of it: the near edge
    // grows and the far one shrinks, as the card's perspective is drawn.
    const qreal radians = qDegreesToRadians(degrees);
    // Maps x to x·cos / (1 - x·sin / distance), measured from the centre. At 60° and a distance of
    // 800, a point 100 to the right lands at 50 / 0.892 ≈ 56, one 100 to the left at -50 / 1.108 ≈
    // -45; heights are divided by the same amounts. `distance` must not be zero.
    const QTransform rotation(std::cos(radians), 0, -std::sin(radians) / distance, 0, 1, 0, 0, 0, 1);
    // Qt applies the left factor first: the centre moves to the origin, the turn is made there,
    // and the result moves back.
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * rotation
           * QTransform::fromTranslate(centre.x(), centre.y());
}

namespace tutorial_stage_detail {

// The faint line inside the canvas's edge, drawn over the nodes.
class BorderItem : public QGraphicsItem
{
public:
    explicit BorderItem(QGraphicsItem *parent) : QGraphicsItem(parent)
    {
        setAcceptedMouseButtons(Qt::NoButton);
        // Above the clip item with the nodes, which stays at 0, and below the targets at 2.
        setZValue(1);
    }
    QRectF boundingRect() const override { return QRectF(0, 0, TutorialStage::kWidth, TutorialStage::kHeight); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        QColor line = primaryTextColor().resolved(Appearance::currentColorScheme());
        line.setAlphaF(line.alphaF() * 0.08);
        painter->setRenderHint(QPainter::Antialiasing);
        // Drawn half a unit in, with the radius reduced to match, so that the line of width 1 lies
        // wholly within the canvas.
        painter->strokePath(continuousRoundedRect(boundingRect().adjusted(0.5, 0.5, -0.5, -0.5),
                                                  TutorialStage::kCornerRadius - 0.5),
                            QPen(line, 1));
    }
};

// The canvas: the shadow and the window background; its clip item holds the nodes.
class CanvasItem : public QGraphicsItem
{
public:
    CanvasItem()
    {
        setAcceptedMouseButtons(Qt::NoButton);
        m_clip = new QGraphicsPathItem(continuousRoundedRect(canvasRect(), TutorialStage::kCornerRadius), this);
        m_clip->setPen(Qt::NoPen);
        m_clip->setBrush(Qt::NoBrush);
        // Cuts every node at the rounded corners. The shadow and the border belong to the canvas
        // itself and so escape this cut.
        m_clip->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
        m_clip->setAcceptedMouseButtons(Qt::NoButton);
        new BorderItem(this);
    }
    static QRectF canvasRect() { return QRectF(0, 0, TutorialStage::kWidth, TutorialStage::kHeight); }
    QGraphicsItem *clip() const { return m_clip; }
    // Includes the shadow, as Qt repaints only inside the bounding rectangle and would leave its
    // rim stale or missing.
    QRectF boundingRect() const override { return canvasRect() + shadowMargins(elevationShadow(2)); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const ColorScheme scheme = Appearance::currentColorScheme();
        painter->setRenderHint(QPainter::Antialiasing);
        paintShadows(*painter, canvasRect(), TutorialStage::kCornerRadius, elevationShadow(2), scheme);
        painter->fillPath(continuousRoundedRect(canvasRect(), TutorialStage::kCornerRadius),
                          themeWindowBackground().resolved(scheme));
    }

private:
    QGraphicsPathItem *m_clip;
};

// Shows one node and carries it between beats. m_from and m_to are the ends of the current move
// and m_look is what is drawn now; step() mixes the ends. Only what Look holds moves gradually.
// The rest, such as text, symbol, corner radius, clip and z, is read from m_node and changes at
// once.
class NodeItem : public QGraphicsItem
{
public:
    NodeItem(const TutorialNode &node, QGraphicsItem *parent)
        : QGraphicsItem(parent)
        , m_node(node)
    {
        setAcceptedMouseButtons(Qt::NoButton);
        if (node.makeView) {
            m_proxy = new QGraphicsProxyWidget(this);
            // The view is made once, with the item; later nodes of the same id reach it through
            // updateView alone. The proxy takes the widget over and deletes it with itself, so
            // makeView has to return a widget without a parent.
            m_proxy->setWidget(node.makeView());
            // Mock controls take no input: a click falls through to the target beneath, if any.
            m_proxy->setAcceptedMouseButtons(Qt::NoButton);
            m_proxy->setAcceptHoverEvents(false);
            m_proxy->setFocusPolicy(Qt::NoFocus);
        }
        m_from = transitionLook(node, node.insertion, false);
        m_to = lookOf(node);
        // The item begins in its entry look; the first step() moves it on, and without animation
        // apply() goes straight to the end.
        setLook(m_from);
        updateView();
    }
    const TutorialNode &node() const { return m_node; }
    QWidget *view() const { return m_proxy ? m_proxy->widget() : nullptr; }
    void retarget(const TutorialNode &node)
    {
        m_node = node;
        // Starts from what is on screen, not from the old node's target, so the move begins
        // without a jump.
        m_from = m_look;
        m_to = lookOf(node);
        setZValue(node.z);
        updateView();
        update();
    }
    void leave()
    {
        m_from = m_look;
        // m_node is still the node of the last beat that had it, so that beat decides how it
        // leaves.
        m_to = transitionLook(m_node, m_node.removal, true);
        m_to.frame = m_look.frame;
    }
    void step(qreal t) { setLook(mixLook(m_from, m_to, t)); }
    QRectF boundingRect() const override
    {
        const QRectF frame(QPointF(), m_look.frame.size());
        return m_node.shadowLevel > 0 ? frame + shadowMargins(elevationShadow(m_node.shadowLevel)) : frame;
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const ColorScheme scheme = Appearance::currentColorScheme();
        // The item's own coordinates start at the frame's top-left corner; the position, scale and
        // turn are already applied by the item's transform.
        const QRectF rect(QPointF(), m_look.frame.size());
        painter->setRenderHint(QPainter::Antialiasing);
        // The clip is in canvas coordinates and is mapped back into the item, so it stands still
        // while the node slides through it. For a turned node the enclosing rectangle is used.
        if (m_node.clip)
            painter->setClipRect(mapFromParent(*m_node.clip).boundingRect(), Qt::IntersectClip);
        if (m_node.shadowLevel > 0 && m_node.shape == TutorialNode::Shape::rect) {
            // The radius never exceeds half the height: 15 on a plate 20 high becomes 10, a full
            // pill.
            paintShadows(*painter, rect, std::min(m_node.cornerRadius, rect.height() / 2),
                         elevationShadow(m_node.shadowLevel), scheme);
        }
        if (m_node.shape != TutorialNode::Shape::none) {
            QPainterPath path;
            if (m_node.shape == TutorialNode::Shape::ellipse)
                path.addEllipse(rect);
            else
                path = continuousRoundedRect(rect, std::min(m_node.cornerRadius, rect.height() / 2));
            if (m_node.fillEnd) {
                QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
                // Only the first colour of a gradient is animated; its end colour comes straight
                // from the node.
                gradient.setColorAt(0, m_look.fill.resolved(scheme));
                gradient.setColorAt(1, m_node.fillEnd->resolved(scheme));
                painter->fillPath(path, gradient);
            } else {
                painter->fillPath(path, m_look.fill.resolved(scheme));
            }
            if (m_node.strokeWidth > 0) {
                const qreal half = m_node.strokeWidth / 2;
                // The stroke lies inside the shape: width 1 on radius 26 runs along a path half a
                // unit in, with radius 25.5, so both curves stay parallel.
                const QRectF inner = rect.adjusted(half, half, -half, -half);
                QPainterPath edge;
                if (m_node.shape == TutorialNode::Shape::ellipse)
                    edge.addEllipse(inner);
                else
                    edge = continuousRoundedRect(inner, std::max<qreal>(0, std::min(m_node.cornerRadius, rect.height() / 2) - half));
                painter->strokePath(edge, QPen(m_look.stroke.resolved(scheme), m_node.strokeWidth));
            }
        }
        if (!m_node.symbol.isEmpty())
            paintSymbol(*painter, rect, m_node.symbol, m_look.text.resolved(scheme));
        if (!m_node.text.isEmpty()) {
            QFont font = makeAppFont(scheme == ColorScheme::dark, m_node.font.size, m_node.font.weight);
            // A frame less than two lines high counts as one line: at a line height of 15 a frame
            // of 29 does, while one of 30 wraps.
            const bool oneLine = QFontMetricsF(font).height() * 2 > rect.height();
            if (oneLine && m_node.minimumScale < 1) {
                const qreal natural = QFontMetricsF(font).horizontalAdvance(m_node.text);
                if (natural > rect.width() && natural > 0) {
                    // Shrinks just as far as needed, down to the minimum: text 120 wide in a frame
                    // of 100 scales to 0.83; at 150 it would need 0.67, stops at a minimum of 0.8
                    // and is then cut with an ellipsis.
                    const qreal scale = std::max(m_node.minimumScale, rect.width() / natural);
                    font = makeAppFont(scheme == ColorScheme::dark, m_node.font.size * scale, m_node.font.weight);
                }
            }
            painter->setFont(font);
            const Qt::LayoutDirection direction = painter->layoutDirection();
            if (m_node.leftToRight)
                painter->setLayoutDirection(Qt::LeftToRight);
            painter->setPen(m_look.text.resolved(scheme));
            const QFontMetricsF metrics(font);
            if (oneLine && m_node.tabularDigits) {
                drawTabularText(*painter, rect, m_node.alignment, m_node.text);
            } else if (oneLine) {
                painter->drawText(rect, int(m_node.alignment) | Qt::TextSingleLine,
                                  metrics.elidedText(m_node.text, Qt::ElideRight, rect.width()));
            } else if (m_node.lineSpacing > 0) {
                // Laid out line by line for the extra space between lines, from the top.
                QTextLayout layout(m_node.text, font);
                QTextOption option(m_node.alignment & Qt::AlignHorizontal_Mask);
                option.setWrapMode(QTextOption::WordWrap);
                option.setTextDirection(painter->layoutDirection());
                layout.setTextOption(option);
                layout.beginLayout();
                qreal y = 0;
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(rect.width());
                    line.setPosition(QPointF(0, y));
                    // Follows the same rule as tutorialWrappedHeight(), so a frame measured there
                    // holds all lines; the gap added after the last one is never drawn.
                    y += line.height() + m_node.lineSpacing;
                }
                layout.endLayout();
                layout.draw(painter, rect.topLeft());
            } else {
                painter->drawText(rect, int(m_node.alignment) | Qt::TextWordWrap, m_node.text);
            }
            painter->setLayoutDirection(direction);
        }
    }

private:
    void setLook(const Look &look)
    {
        // m_look starts with a size of -1 × -1, so the first look counts as resized even for an
        // empty frame, and the view gets its size.
        const bool resized = look.frame.size() != m_look.frame.size();
        // Qt has to hear of a new bounding rectangle before it changes, or its index of the scene
        // goes stale. That is why m_look is assigned after this.
        if (resized)
            prepareGeometryChange();
        m_look = look;
        setPos(look.frame.topLeft() + look.offset);
        // Keeps the opacity in range should the progress run past 0 or 1.
        setOpacity(std::clamp(look.opacity, 0.0, 1.0));
        // The node gives its centres in canvas coordinates; taking off the frame's corner makes
        // them local. Without one, the node scales about its own middle.
        setTransformOriginPoint(m_node.scaleCentre ? *m_node.scaleCentre - look.frame.topLeft()
                                                   : QPointF(look.frame.width() / 2, look.frame.height() / 2));
        setScale(look.scale);
        // A node with a turn centre gets its transform even at 0°; any other goes back to identity
        // once its turn has ended.
        if (look.turn != 0 || m_node.turnCentre) {
            const QPointF centre = m_node.turnCentre ? *m_node.turnCentre - look.frame.topLeft()
                                                     : QPointF(look.frame.width() / 2, look.frame.height() / 2);
            setTransform(tutorialTurnTransform(look.turn, centre, m_node.turnDistance));
        } else if (!transform().isIdentity()) {
            setTransform(QTransform());
        }
        setZValue(m_node.z);
        if (m_proxy && resized)
            m_proxy->resize(look.frame.size());
        update();
    }
    void updateView()
    {
        if (m_proxy) {
            m_proxy->resize(m_node.frame.size());
            if (m_node.updateView)
                m_node.updateView(m_proxy->widget());
        }
    }

    TutorialNode m_node;
    Look m_look{QRectF(0, 0, -1, -1)};
    Look m_from;
    Look m_to;
    QGraphicsProxyWidget *m_proxy = nullptr;
};

// The clear area that takes the current step's tap.
class TargetItem : public QGraphicsItem
{
public:
    TargetItem(const QRectF &rect, std::function<void()> onTap, QGraphicsItem *parent)
        : QGraphicsItem(parent)
        , m_rect(rect)
        , m_onTap(std::move(onTap))
    {
        setAcceptedMouseButtons(Qt::LeftButton);
        setZValue(2);
    }
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

protected:
    // Accepting the press makes this item the mouse grabber; otherwise the release would never be
    // delivered here.
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        // A press that is dragged off the area before release does not count. The item sits at the
        // canvas's origin, so its rectangle and the event share coordinates.
        if (m_rect.contains(event->pos()) && m_onTap)
            m_onTap();
    }

private:
    QRectF m_rect;
    std::function<void()> m_onTap;
};

} // namespace tutorial_stage_detail

using tutorial_stage_detail::NodeItem;

TutorialStage::TutorialStage(QWidget *parent)
    : QWidget(parent)
    , m_builder([](TutorialScene scene, int beat) { return TutorialSceneView::nodes(scene, beat, TutorialDevice::mac); })
    , m_graphics(new QGraphicsScene(this))
    , m_view(new QGraphicsView(m_graphics, this))
    , m_canvas(new tutorial_stage_detail::CanvasItem)
    , m_animation(new SpringAnimation(this))
{
    // From here on the scene owns the canvas, and with it the nodes, border and targets below it.
    m_graphics->addItem(m_canvas);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    m_view->setStyleSheet(u"background: transparent"_s);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setFocusPolicy(Qt::NoFocus);
    // Everything inside is one element for assistive technologies, named by the stage: the view and the mock
    // controls it draws are none of their own (a mock control would be a nameless stop that does nothing).
    m_view->setAccessibleName(QString());
    setAccessibilityHidden(m_view, true);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { frame(value.toReal()); });
    connect(m_animation, &QAbstractAnimation::finished, this, [this] { settle(); });
    // Nodes may carry colours picked by the builder, so a change of colours builds them anew
    // instead of merely repainting.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, [this] { rebuild(); });
    setAccessibleName(TutorialScenes::caption(m_scene));
    updateTransform();
}

TutorialStage::~TutorialStage()
{
    // Stops the frames before the item lists they walk through are destroyed.
    m_animation->stop();
}

void TutorialStage::setSceneBuilder(std::function<TutorialNodes(TutorialScene, int)> builder)
{
    m_builder = std::move(builder);
    rebuild();
}

void TutorialStage::showStep(TutorialScene scene, int step, const TutorialMotion &motion)
{
    m_scene = scene;
    m_step = step;
    // Several steps may share a beat; the step is kept as well, so that rebuild() can ask for the
    // same state again.
    m_beat = TutorialScenes::beatOfStep(scene, step);
    setAccessibleName(TutorialScenes::caption(scene));
    const TutorialNodes nodes = m_builder(scene, m_beat);
    apply(nodes, motion);
}

void TutorialStage::rebuild()
{
    showStep(m_scene, m_step, TutorialMotion{});
}

void TutorialStage::apply(const TutorialNodes &given, const TutorialMotion &motion)
{
    // A move still under way jumps to its end first. Each new one therefore starts from a settled
    // picture, with no leaving items left over from before.
    finishAnimation();
    TutorialNodes nodes = given;
    // Ids carry their scene: a new scene is a new view whose nodes never morph out of the old scene's but fade
    // in over them, while a later beat of the same scene matches its nodes by id.
    const QString prefix = u"%1/"_s.arg(TutorialScenes::indexOf(m_scene));
    // With scene index 2, `modal.card` becomes `2/modal.card`. An id that already has the prefix
    // is left alone, so it never gets it twice.
    for (TutorialNode &node : nodes) {
        if (!node.id.startsWith(prefix))
            node.id.prepend(prefix);
    }
    QSet<QString> kept;
    // Should an id occur twice in the list, both nodes share one item and the later one is what it
    // shows.
    for (const TutorialNode &node : nodes) {
        kept.insert(node.id);
        if (NodeItem *item = m_items.value(node.id))
            item->retarget(node);
        else
            m_items.insert(node.id, new NodeItem(node, m_canvas->clip()));
    }
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        // The item moves to the leaving list and out of m_items, so lookups no longer find it and
        // its id is free for a fresh item, while frame() still fades it out.
        it.value()->leave();
        m_leaving.append(it.value());
        it = m_items.erase(it);
    }
    m_nodes = nodes;
    // Targets go to their final places at once, so the next tap works while the nodes are still
    // moving.
    rebuildTargets();
    // The first picture ever shown appears in place, as there is nothing to move from.
    const bool animate = m_built && motion.duration.count() > 0;
    m_built = true;
    if (!animate) {
        frame(1);
        settle();
        return;
    }
    if (motion.spring)
        m_animation->setSpring(*motion.spring);
    else
        m_animation->setTimingCurve(motion.easing, motion.duration);
    m_animation->animate(0.0, 1.0);
}

void TutorialStage::frame(qreal progress)
{
    for (NodeItem *item : std::as_const(m_items))
        item->step(progress);
    for (NodeItem *item : std::as_const(m_leaving))
        item->step(progress);
}

void TutorialStage::settle()
{
    qDeleteAll(m_leaving);
    m_leaving.clear();
}

void TutorialStage::finishAnimation()
{
    if (m_animation->state() == QAbstractAnimation::Running) {
        // Stopping early does not emit finished(), so the end look and the clean-up have to be
        // brought about by hand.
        m_animation->stop();
        frame(1);
    }
    settle();
}

bool TutorialStage::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void TutorialStage::rebuildTargets()
{
    qDeleteAll(m_targets);
    m_targets.clear();
    for (const TutorialNode &node : std::as_const(m_nodes)) {
        if (node.target)
            m_targets.append(new tutorial_stage_detail::TargetItem(node.targetRect(), [this] { tapped(); }, m_canvas));
    }
}

void TutorialStage::tapped()
{
    // The tap may rebuild the targets; let the item finish its event first.
    QMetaObject::invokeMethod(
        this, [this] {
            // The callback is read when the queued call runs, not when the click happens. If the
            // stage is destroyed in between, Qt drops the call.
            if (m_onTap)
                m_onTap();
        },
        Qt::QueuedConnection);
}

QList<QRectF> TutorialStage::targetRects() const
{
    // These are the resting places in canvas coordinates; mapFromCanvas() turns them into the
    // stage's own.
    QList<QRectF> rects;
    for (const TutorialNode &node : m_nodes) {
        if (node.target)
            rects.append(node.targetRect());
    }
    return rects;
}

QWidget *TutorialStage::viewOf(const QString &id) const
{
    const QString prefix = u"%1/"_s.arg(TutorialScenes::indexOf(m_scene));
    // Takes ids with or without the scene prefix. Gives null for an unknown id and for a node that
    // has no view.
    NodeItem *item = m_items.value(id.startsWith(prefix) ? id : prefix + id);
    return item ? item->view() : nullptr;
}

std::optional<QPointF> TutorialStage::shownPoint(const QString &id, const QPointF &inFrame) const
{
    const QString prefix = u"%1/"_s.arg(TutorialScenes::indexOf(m_scene));
    NodeItem *item = m_items.value(id.startsWith(prefix) ? id : prefix + id);
    if (!item)
        return std::nullopt;
    // The item's parent lies at the canvas's origin, so this is a canvas point as drawn at this
    // moment, with offset, scale and turn included.
    return item->mapToParent(inFrame);
}

std::optional<qreal> TutorialStage::shownScale(const QString &id) const
{
    const QString prefix = u"%1/"_s.arg(TutorialScenes::indexOf(m_scene));
    NodeItem *item = m_items.value(id.startsWith(prefix) ? id : prefix + id);
    if (!item)
        return std::nullopt;
    return item->scale();
}

qreal TutorialStage::scaleFor(const QSizeF &size)
{
    // The tighter side decides: room for 2 across and 1.5 down gives 1.5. The floor keeps an empty
    // widget from giving 0, by which updateTransform() would divide.
    return std::max(std::min(size.width() / kWidth, size.height() / kHeight), 0.01);
}

qreal TutorialStage::canvasScale() const
{
    return scaleFor(size());
}

QPointF TutorialStage::mapFromCanvas(const QPointF &point) const
{
    const qreal s = canvasScale();
    // The canvas's centre always falls on the widget's; at scale 1.5 a point 100 to its right
    // lands 150 to the right.
    return QPointF(width() / 2.0, height() / 2.0) + (point - QPointF(kWidth / 2, kHeight / 2)) * s;
}

QSize TutorialStage::sizeHint() const
{
    return QSize(int(kWidth), int(kHeight));
}

void TutorialStage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTransform();
}

void TutorialStage::updateTransform()
{
    m_view->setGeometry(rect());
    const qreal s = canvasScale();
    m_view->setTransform(QTransform::fromScale(s, s));
    // The visible part of the scene is exactly the stage, centred on the canvas.
    const QSizeF visible(std::max(width(), 1) / s, std::max(height(), 1) / s);
    // Making the scene rectangle as large as the view leaves nothing to scroll and keeps the
    // canvas centred: a widget 1440 wide at scale 1.5 shows 960 units, the spare width split
    // evenly on both sides.
    m_view->setSceneRect(QRectF(QPointF(kWidth / 2 - visible.width() / 2, kHeight / 2 - visible.height() / 2), visible));
}

} // namespace pelko
