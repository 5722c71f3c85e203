#pragma once
// Elastic answers to touches. PressBounce shrinks a control while it is held and lets it spring back past its size
// on release; TapBounce plays one short dip-and-overshoot each time its trigger changes. Both scale the whole
// widget about its centre through its ShapeEffect, children and shadows included. SymbolBounce plays the same
// dip-and-overshoot on a symbol the widget paints itself, which reads the scale while painting.
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QPainter;
class QPointF;
class QWidget;

namespace pelko {

class Spring;
class SpringAnimation;

class PressBounce : public QObject
{
    Q_OBJECT
public:
    // Owned by `target`.
    PressBounce(QWidget *target, qreal pressedScale, qreal overshoot);
    // Bounces `button` on its own presses, as the plain bounce buttons do (not with reduce motion). Owned by it.
    static PressBounce *follow(QAbstractButton *button, qreal pressedScale = 0.96, qreal overshoot = 1.03);

    bool isPressed() const { return m_isPressed; }
    // Pressing dips to the pressed scale in 0.09 s; releasing springs to the overshoot, then settles at 1.
    void setPressed(bool isPressed);
    qreal pressedScale() const { return m_pressedScale; }
    qreal overshoot() const { return m_overshoot; }
    qreal scale() const { return m_scale; }

    static constexpr int kPressMilliseconds = 90;
    // The spring of the release, before the settling bounce.
    static const Spring &releaseSpring();

Q_SIGNALS:
    void scaleChanged(qreal scale);

private:
    void setScale(qreal scale);

    QPointer<QWidget> m_target;
    qreal m_pressedScale;
    qreal m_overshoot;
    bool m_isPressed = false;
    qreal m_scale = 1.0;
    SpringAnimation *m_animation;
};

class TapBounce : public QObject
{
    Q_OBJECT
public:
    explicit TapBounce(QWidget *target);

    int trigger() const { return m_trigger; }
    // Every new value plays the whole bounce once; the value it already holds plays nothing.
    void setTrigger(int trigger);
    qreal scale() const { return m_scale; }

    // The scale `seconds` into the bounce: down to 0.96 by 0.08 s, up to 1.03 by 0.22 s, back to 1 at 0.44 s.
    static qreal scaleAt(double seconds);
    static constexpr double kDuration = 0.44;

Q_SIGNALS:
    void scaleChanged(qreal scale);

private:
    QPointer<QWidget> m_target;
    int m_trigger = 0;
    qreal m_scale = 1.0;
    SpringAnimation *m_animation;
};

class SymbolBounce : public QObject
{
    Q_OBJECT
public:
    // Owned by `target`, which is repainted on every step.
    explicit SymbolBounce(QWidget *target);

    // Plays the bounce once from its start; nothing with reduce motion on or the target not shown.
    void play();
    qreal scale() const { return m_scale; }
    // Scales `painter` about `centre` by the bounce, when it is under way.
    void apply(QPainter &painter, const QPointF &centre) const;

private:
    QPointer<QWidget> m_target;
    qreal m_scale = 1.0;
    SpringAnimation *m_animation = nullptr;
};

} // namespace pelko
