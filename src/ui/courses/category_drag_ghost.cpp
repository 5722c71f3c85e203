/*
 * Draws the card of the current drag as a pose that moves between two others. A signal of the drag
 * reaches retarget(), which takes the drawn pose as the start and targetPose() as the end, and
 * runs the animation from 0 to 1; each value it reports is mixed into a new pose, and setPose()
 * repaints the area left and the area entered. A new or cleared item skips the animation and sets
 * the pose at once. Poses are in window coordinates and are turned into the widget's own for
 * painting. The drag is read here, never changed.
 */
#include "ui/courses/category_drag_ghost.h"

#include "ui/courses/category_drag.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/shadow.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pelko {
namespace category_drag_ghost_detail {

// The spring of a landing and a return.
const Spring &endSpring()
{
    static const Spring spring = Spring::interpolating(1, 320, 44);
    return spring;
}

// The spring that keeps the ghost close behind the pointer.
const Spring &followSpring()
{
    static const Spring spring = Spring::fromResponse(0.22, 0.86);
    return spring;
}

constexpr int kHoverMilliseconds = 200;

// t is not held to 0 ... 1: mix(0, 100, 1.1) gives 110, so a curve that overshoots carries the
// value past its end.
qreal mix(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace category_drag_ghost_detail

CategoryDragGhost::CategoryDragGhost(QWidget *content, CategoryDrag &drag)
    : QWidget(content)
    , m_drag(drag)
    , m_animation(new SpringAnimation(this))
{
    // The ghost covers the whole content, so without this it would take the presses and moves
    // meant for the cards below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(content->rect());
    content->installEventFilter(this);
    repaintOnColorChange(this);

    // The animation carries progress alone; the poses it runs between are m_from and m_to, read
    // anew at each value.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        namespace detail = category_drag_ghost_detail;
        const qreal t = value.toReal();
        // Position and scale may run past their ends, but the opacity is clamped to the range a
        // painter accepts.
        setPose(Pose{QPointF(detail::mix(m_from.position.x(), m_to.position.x(), t),
                             detail::mix(m_from.position.y(), m_to.position.y(), t)),
                     detail::mix(m_from.scale, m_to.scale, t), std::clamp(detail::mix(m_from.opacity, m_to.opacity, t), 0.0, 1.0)});
    });
    connect(&m_drag, &CategoryDrag::itemChanged, this, &CategoryDragGhost::itemChanged);
    connect(&m_drag, &CategoryDrag::locationChanged, this, [this] { retarget(Cause::location); });
    connect(&m_drag, &CategoryDrag::hoveredChanged, this, [this] { retarget(Cause::hovered); });
    connect(&m_drag, &CategoryDrag::phaseChanged, this, [this] { retarget(Cause::phase); });
    // Picks up a drag that was already under way when the ghost was made.
    itemChanged();
}

CategoryDragGhost::Pose CategoryDragGhost::targetPose(const CategoryDrag &drag)
{
    const std::optional<CategoryDrag::Item> &item = drag.item();
    if (!item)
        return {};
    // From the pointer to the card's centre at the start: a card centred at (250, 140) and grabbed
    // at (150, 120) gives (100, 20).
    const QPointF grabbed = item->startFrame.center() - item->startPoint;
    switch (drag.phase().kind) {
    case CategoryDrag::Phase::Kind::landing:
        return Pose{drag.phase().landingPoint, kLandingScale, 0};
    case CategoryDrag::Phase::Kind::returning:
        // returnToStart() puts the location back on the start point, so this sum is the centre of
        // the original frame.
        return Pose{drag.location() + grabbed, 1, 0};
    case CategoryDrag::Phase::Kind::dragging:
        break;
    }
    const qreal p = drag.progress();
    // Halfway, at p = 0.5, the scale is 0.71 and the opacity below 0.84. At p = 1 the scale
    // reaches its floor of 0.42, which a hovered target still lowers to 0.357.
    qreal scale = std::max(1 - 0.58 * p, 0.42);
    if (drag.hovered())
        scale *= kHoverScale;
    // The spot of the card that was grabbed stays under the pointer while the card shrinks around it.
    return Pose{drag.location() + scale * grabbed, scale, 1 - 0.32 * p};
}

QSizeF CategoryDragGhost::cardSize(const CategoryDrag &drag)
{
    if (!drag.item())
        return {};
    const QRectF &frame = drag.item()->startFrame;
    return QSizeF(frame.width(), std::min(frame.height(), kMaxHeight));
}

bool CategoryDragGhost::isShowingCard() const
{
    // The scale is tested too, since an overshoot can take it below zero: from 1 to 0.12 at t =
    // 1.2 it would be -0.056.
    return m_drag.item().has_value() && m_pose.opacity > 0 && m_pose.scale > 0;
}

QRectF CategoryDragGhost::cardRect() const
{
    if (!isShowingCard())
        return {};
    const QSizeF size = cardSize(m_drag) * m_pose.scale;
    // The ghost's own corner in the window is subtracted: with the ghost 28 below the window's
    // top, a pose at y = 140 is painted at y = 112.
    const QPointF centre = m_pose.position - QPointF(mapTo(window(), QPoint(0, 0)));
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

QRect CategoryDragGhost::paintedRect() const
{
    const QRectF card = cardRect();
    if (card.isEmpty())
        return {};
    // The margin does not shrink with the card: at scale 1 or less it stays at 18 * 3 + 8 = 62 on
    // each side.
    const qreal reach = (kShadowRadius * 3 + kShadowOffset) * std::max<qreal>(m_pose.scale, 1);
    return card.adjusted(-reach, -reach, reach, reach).toAlignedRect();
}

void CategoryDragGhost::setPose(const Pose &pose)
{
    // Taken before the pose changes, or the old picture would be left behind. A hidden card gives
    // a null rectangle, which adds nothing to the union.
    const QRect before = paintedRect();
    m_pose = pose;
    update(before.united(paintedRect()));
}

void CategoryDragGhost::itemChanged()
{
    // A new card appears where it belongs; only its later changes move.
    m_animation->stop();
    if (m_drag.item())
        raise();
    const QRect before = paintedRect();
    m_pose = targetPose(m_drag);
    // All three poses agree, so nothing of the previous card's movement is left for the next
    // retarget() to start from.
    m_from = m_to = m_pose;
    update(before.united(paintedRect()));
}

void CategoryDragGhost::retarget(Cause cause)
{
    namespace detail = category_drag_ghost_detail;
    // update() signals the location before a new item is set, and a reset signals the phase after
    // the item is gone; both end here.
    if (!m_drag.item())
        return;
    const Pose target = targetPose(m_drag);
    // The landing pose does not depend on the pointer, so moves during a landing must not start it
    // over.
    if (target == m_to && m_animation->state() == QAbstractAnimation::Running)
        return;
    // Starting from the pose as drawn keeps the card from jumping when a movement is interrupted.
    m_from = m_pose;
    m_to = target;
    // The phase outweighs the cause: the location change of a return arrives as Cause::location
    // but belongs to the ending.
    if (cause == Cause::phase || m_drag.phase().kind != CategoryDrag::Phase::Kind::dragging)
        m_animation->setSpring(detail::endSpring());
    else if (cause == Cause::hovered)
        m_animation->setTimingCurve(easeOutCurve(), Milliseconds(detail::kHoverMilliseconds));
    else
        m_animation->setSpring(detail::followSpring());
    m_animation->animate(0.0, 1.0);
}

bool CategoryDragGhost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // A child added to the content during a drag would otherwise lie above the card.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && m_drag.item())
        raise();
    return false;
}

void CategoryDragGhost::paintEvent(QPaintEvent *)
{
    if (!isShowingCard())
        return;
    const std::optional<CategoryDrag::Item> &item = m_drag.item();
    const QSizeF size = cardSize(m_drag);
    const QRectF card(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    const QPointF centre = m_pose.position - QPointF(mapTo(window(), QPoint(0, 0)));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card is laid out around the origin, so it shrinks about its centre. Scaling before
    // translating would scale the centre as well: (200, 100) at 0.5 would land at (100, 50).
    painter.translate(centre);
    painter.scale(m_pose.scale, m_pose.scale);
    painter.setOpacity(m_pose.opacity);
    paintShadow(painter, card, kCornerRadius, QColor::fromRgbF(0, 0, 0, float(kShadowOpacity)), kShadowRadius,
                QPointF(0, kShadowOffset));
    QPainterPath shape;
    shape.addRoundedRect(card, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, themeSurfaceColor().color());

    // Set after the shadow, which reaches outside the shape and would be cut off.
    painter.setClipPath(shape);
    const QFont titleFont = appFont(kTitleSize, FontWeight::semibold);
    const QFont subtitleFont = appFont(kSubtitleSize, FontWeight::regular);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // A card narrower than the two insets, 40 in all, gets a width of 0, not a negative one.
    const qreal textWidth = std::max<qreal>(0, size.width() - 2 * kHorizontalInset);
    const qreal block = titleMetrics.height() + kLineSpacing + subtitleMetrics.height();
    // Centres both lines as one block: in a card 96 high, a block of 42 starts at -48 + 27 = -21.
    const qreal top = card.top() + (card.height() - block) / 2;
    const qreal left = card.left() + kHorizontalInset;
    QString title = item->title;
    // A line break would not fit the single line kept for the title.
    title.replace(u'\n', u' ');
    painter.setFont(titleFont);
    painter.setPen(primaryTextColor().color());
    PaintedText::drawLine(painter, QRectF(left, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          title);
    painter.setFont(subtitleFont);
    painter.setPen(secondaryTextColor().color());
    PaintedText::drawLine(painter,
                          QRectF(left, top + titleMetrics.height() + kLineSpacing, textWidth, subtitleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, item->subtitle);
}

} // namespace pelko
