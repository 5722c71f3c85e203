#pragma once
// The floating card of a drag: drawn over the whole content of the window, taking no input, it follows the
// pointer while shrinking and fading with the distance, shrinks a little more over a drop target, falls into the
// target on a landing and flies back over the card on a return. The root view places one over its content.
#include <QPointF>
#include <QSizeF>
#include <QWidget>

namespace pelko {

class CategoryDrag;
class SpringAnimation;

class CategoryDragGhost : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kMaxHeight = 96;
    static constexpr qreal kCornerRadius = 14;
    static constexpr qreal kHorizontalInset = 20;
    static constexpr qreal kLineSpacing = 6;
    static constexpr qreal kTitleSize = 17;
    static constexpr qreal kSubtitleSize = 13;
    static constexpr qreal kShadowOpacity = 0.16;
    static constexpr qreal kShadowRadius = 18;
    static constexpr qreal kShadowOffset = 8;
    // Over a target the ghost is smaller by this factor.
    static constexpr qreal kHoverScale = 0.85;
    static constexpr qreal kLandingScale = 0.12;

    // Where and how the card is drawn: its centre in window coordinates, its scale and its opacity.
    struct Pose {
        QPointF position;
        qreal scale = 1;
        qreal opacity = 1;
        bool operator==(const Pose &) const = default;
    };

    // Covers `content` and follows its size.
    CategoryDragGhost(QWidget *content, CategoryDrag &drag);

    // The pose the ghost is moving to for the drag's present state; the resting pose without a drag.
    static Pose targetPose(const CategoryDrag &drag);
    // The card's size for the drag's item: as wide as the card was, at most kMaxHeight high.
    static QSizeF cardSize(const CategoryDrag &drag);
    // The pose as now drawn.
    Pose pose() const { return m_pose; }
    // Whether anything is drawn.
    bool isShowingCard() const;
    // The card's rectangle in the ghost's coordinates as now drawn, scale included; empty when nothing is.
    QRectF cardRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Cause : quint8 { location, hovered, phase };
    void itemChanged();
    void retarget(Cause cause);
    void setPose(const Pose &pose);
    // What the card covers with its shadow, in the ghost's coordinates.
    QRect paintedRect() const;

    CategoryDrag &m_drag;
    Pose m_pose;
    Pose m_from;
    Pose m_to;
    SpringAnimation *m_animation;
};

} // namespace pelko
