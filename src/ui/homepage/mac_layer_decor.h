#pragma once
// Two decorations that turn: a conic colour gradient filling its frame, and a thin ring with a soft glow along a
// rounded outline of its frame whose drawn length follows a progress value. Both take no mouse input.
//
// Qt Widgets paints every frame itself, so a decoration that may not move costs nothing (no timer at all) and one
// that moves costs little: the gradient is rendered once per size, colours and pixel ratio into an image that each
// frame draws rotated, and the ring's blurred glow is rendered once per size. The angle is a function of the
// monotonic Clock, so a paused turn freezes where it is and continues from there when resumed.
//
// A turn is drawn only as often as it changes what is on screen: a pixel's colour is the gradient's colour at the
// pixel's angle less the turn, so it moves on by one 8-bit step each time the turn covers the angle over which the
// gradient's steepest channel changes by one. A pale gradient turning once in 40 s needs a frame about once a second,
// a vivid ring turning in 6 s every frame up to the cap. A decoration that nothing of can be seen (hidden, or covered
// by an opaque layer such as the onboarding over the page) asks for no frames; the paint that uncovering brings
// starts them again.
#include "core/clock.h"
#include "ui/kit/adaptive_color.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRgb>
#include <QWidget>
#include <memory>

class QBrush;

namespace pelko {

// The turn of a decoration: an angle that grows with the monotonic clock while turning and stands still while
// frozen, without jumping either way.
class SpinPhase
{
public:
    explicit SpinPhase(double period) : m_period(period) {}

    double period() const { return m_period; }
    bool isTurning() const { return m_turning; }
    void run(Milliseconds now);
    void freeze(Milliseconds now);
    // Degrees clockwise in [0, 360).
    double angle(Milliseconds now) const;

private:
    double m_period;
    bool m_turning = false;
    // While turning: the time the turn would have begun at angle 0. While frozen: the time turned so far.
    Milliseconds m_origin{0};
    Milliseconds m_turned{0};
};

// What both decorations share: their colours, the turn and its frames, the cached conic gradient.
class SpinningDecor : public QWidget
{
    Q_OBJECT
public:
    // Slow turns need fewer frames to look smooth: the most a turn is drawn a second.
    static constexpr double kSlowPeriod = 20;
    static int framesPerSecond(double period) { return period >= kSlowPeriod ? 20 : 30; }
    // The 8-bit steps a channel takes over one turn of a conic gradient through `stops` (spaced evenly around the
    // circle, the list closing its own loop), counted on its steepest stretch: how many different colours a pixel
    // can show in one turn. 0 when the stops are all alike.
    static int colourStepsPerTurn(const QList<QRgb> &stops);

    const QList<AdaptiveColor> &colors() const { return m_colors; }
    // Applied at the next paint; the light or dark side is chosen then, so a change of look shows at once.
    void setColors(const QList<AdaptiveColor> &colors);
    double period() const { return m_phase.period(); }
    int framesPerSecond() const { return framesPerSecond(period()); }

    // Whether the decoration is asked to turn.
    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    bool isTurning() const { return m_phase.isTurning(); }
    // Frames are being asked for: the turn runs, or something else moves, while the view is shown with a size and
    // not covered.
    bool hasFrameTimer() const;
    // The time between two frames: for the turn alone, as long as a colour step of the colours in effect now takes,
    // never shorter than the frame rate allows; while something else moves, the frame rate's.
    Milliseconds frameInterval() const;
    double angle() const;

protected:
    SpinningDecor(const QList<AdaptiveColor> &colors, double period, QWidget *parent);
    ~SpinningDecor() override;

    bool hasArea() const { return width() > 0 && height() > 0; }
    // Turning is wanted; the ring also asks that it be drawn at all.
    virtual bool wantsTurn() const { return m_running; }
    // Something besides the turn moves and needs frames.
    virtual bool isAnimating() const { return false; }
    // Brings the turn and the frame timer in line with the state; subclasses call it after each change.
    void syncMotion();
    // The turning gradient as a brush in widget coordinates: a circle of the view's height, stretched across its
    // width, turned to the current angle, rendered for the pixel ratio of `painter`'s device. No brush without
    // colours.
    QBrush gradientBrush(const QPainter &painter);

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool wantsFrames() const;
    void scheduleFrame();
    void frame();
    QList<QRgb> resolvedColors() const;
    const QImage &conicImage(qreal ratio);

    QList<AdaptiveColor> m_colors;
    SpinPhase m_phase;
    bool m_running = true;
    std::unique_ptr<ScheduledCall> m_frames;
    QImage m_conic;
    QList<QRgb> m_conicColors;
};

class MacSpinningGradient : public SpinningDecor
{
    Q_OBJECT
public:
    MacSpinningGradient(const QList<AdaptiveColor> &colors, double period, QWidget *parent = nullptr);

    // The fill is clipped to a continuous rounded rectangle of this radius; 0 fills the whole frame.
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    // One frame into `painter`, over the view's own rectangle.
    void paintFrame(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius = 0;
};

class MacSpinningRing : public SpinningDecor
{
    Q_OBJECT
public:
    static constexpr qreal kInset = 0.8;
    static constexpr qreal kLineWidth = 1.6;
    static constexpr qreal kGlowWidth = 6;
    static constexpr qreal kGlowOpacity = 0.3;
    static constexpr qreal kGlowBlur = 6;
    static constexpr qreal kShownOpacity = 0.85;
    static constexpr double kGrowSeconds = 0.45;
    static constexpr double kShrinkSeconds = 0.3;

    // Asked to run, as a ring always is until told otherwise; it turns only while its progress is above 0.
    MacSpinningRing(const QList<AdaptiveColor> &colors, qreal cornerRadius, qreal progress, double period,
                    QWidget *parent = nullptr);
    ~MacSpinningRing() override;

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    // The drawn fraction of the outline asked for, 0...1.
    qreal progress() const { return m_progress; }
    // Clamped to 0...1; the same value again does nothing. Animated: an ease-out over 0.45 s while growing, 0.3 s
    // while shrinking, from where the outline is drawn now.
    void setProgress(qreal progress, bool animated);
    // The fraction and the opacity as drawn now.
    qreal presentedProgress() const;
    qreal presentedOpacity() const;
    bool isProgressAnimating() const;
    // An opacity the owner lays over the whole ring (1 unless set).
    qreal outerOpacity() const { return m_outerOpacity; }
    void setOuterOpacity(qreal opacity);

    // The outline inside `size`: inset by 0.8 on every side, its corner radius clamped to 0...half the shorter
    // side, starting at the top middle and running clockwise. Empty when nothing is left inside the inset.
    static QPainterPath outline(const QSizeF &size, qreal cornerRadius);
    static qreal clampedRadius(const QSizeF &outlineSize, qreal cornerRadius);
    // The first `fraction` of a closed polygon's length, as an open polyline.
    static QPolygonF trimmed(const QPolygonF &closed, qreal fraction);

    void paintFrame(QPainter &painter);

protected:
    bool wantsTurn() const override;
    bool isAnimating() const override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A value eased out from `from` to `to` over `seconds`, read from the clock.
    struct Ease {
        qreal from = 0;
        qreal to = 0;
        Milliseconds start{0};
        double seconds = 0;
        qreal at(Milliseconds now) const;
        bool isRunning(Milliseconds now) const;
    };

    void buildGeometry();
    const QImage &glowMask(qreal ratio);

    qreal m_cornerRadius;
    qreal m_progress = 0;
    qreal m_outerOpacity = 1;
    Ease m_drawn;
    Ease m_opacity;
    // The outline flattened, in widget coordinates; its glow as an alpha image at the glow's own resolution.
    QPolygonF m_outline;
    QSize m_outlineFor;
    QImage m_glow;
    QSize m_glowFor;
    qreal m_glowScale = 1;
};

} // namespace pelko
