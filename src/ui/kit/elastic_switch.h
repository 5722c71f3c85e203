#pragma once
// The application's switch: a brand-coloured capsule whose knob stretches while it travels and springs into place.
// The label sits before the switch; only the switch itself toggles. Assistive technologies meet a check box, checked
// while on, whose accessible value is "开" or "关" from the string catalogue.
#include "core/clock.h"

#include <QAbstractButton>
#include <memory>
#include <vector>


namespace pelko {

class SpringAnimation;

class ElasticSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr qreal kWidth = 38;
    static constexpr qreal kHeight = 22;
    static constexpr qreal kKnob = 18;
    static constexpr qreal kStretchedKnob = kKnob + 9;
    static constexpr qreal kKnobInset = 2;
    static constexpr qreal kLabelSpacing = 8;
    static constexpr Milliseconds kShrinkDelay{140};

    explicit ElasticSwitch(const QString &label = {}, QWidget *parent = nullptr);
    ~ElasticSwitch() override;

    bool isStretching() const { return m_stretching; }
    // The switch's frame, at the trailing end of the widget.
    QRectF switchRect() const;
    // The knob as drawn now, in widget coordinates.
    QRectF knobRect() const;
    // 0 with the knob at the leading end, 1 at the trailing end; between while it travels.
    qreal knobPosition() const { return m_position; }
    // The switch action of a click and of the accessibility action: nothing while disabled; else the knob
    // stretches, the switch flips with a bounce and the knob shrinks back 0.14 s later.
    void performSwitchAction();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;
    void checkStateSet() override;

private:
    void setStretching(bool stretching);
    void paintSwitch(QPainter &painter) const;

    bool m_stretching = false;
    qreal m_position = 0;
    qreal m_knobWidth = kKnob;
    SpringAnimation *m_positionAnimation;
    SpringAnimation *m_knobAnimation;
    struct PendingShrink;
    std::vector<std::unique_ptr<PendingShrink>> m_shrinks;
};

} // namespace pelko
