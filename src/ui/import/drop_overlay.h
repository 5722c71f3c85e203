#pragma once
// What the window shows while files are dragged over it: a frosted dimming layer and, rising from the bottom edge,
// a glass card with a bobbing tray symbol, "Drop to import into Pelko" and a line on what each kind of file
// becomes, ringed by a dashed rim in the brand colour. Everything comes and goes on one spring; the overlay takes
// no pointer events.
#include <QWidget>

class QVariantAnimation;

namespace pelko {

class SpringAnimation;

class DropOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kCardWidth = 380;
    static constexpr qreal kCardCornerRadius = 28;
    static constexpr qreal kRimInset = 6;
    static constexpr qreal kBottomSpace = 48;
    static constexpr qreal kDimmerOpacity = 0.85;
    // The spring every change of the shown state moves on.
    static constexpr double kSpringResponse = 0.38;
    static constexpr double kSpringDamping = 0.78;
    // The symbol's rest positions: raised while bobbing up, lowered otherwise (and always under reduce motion).
    static constexpr qreal kBobUp = -4;
    static constexpr qreal kBobDown = 2;
    static constexpr int kBobMilliseconds = 900;

    explicit DropOverlay(QWidget *parent);

    // Shows or hides the dimmer and card on the spring.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // How far the dimmer and card are in: 0 gone, 1 fully shown (past 1 while the spring overshoots).
    qreal presence() const { return m_presence; }
    // The card's place when fully shown.
    QRectF cardRect() const;
    // The symbol's offset from its place, in points.
    qreal symbolOffset() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setReduceMotion(bool on);
    void updateBobbing();
    void paintCard(QPainter &painter, const QRectF &card) const;
    void paintSymbol(QPainter &painter, const QRectF &box) const;
    qreal titleHeight() const;
    qreal detailHeight() const;

    SpringAnimation *m_spring;
    QVariantAnimation *m_bob;
    bool m_shown = false;
    bool m_reduceMotion = false;
    qreal m_presence = 0;
    // 0...1 through one bob up and back down.
    qreal m_bobPhase = 0;
};

} // namespace pelko
