#pragma once
// What dresses the Today page's ask card: the glass capsule behind its input and its picked-material chips, the
// slowly turning colour field behind the card, the ring around it, the light that sweeps along the input and then
// rings it while the input has focus, and the rows of the material picker.
//
// Every animated decoration follows one rule: it moves only while motion is not to be reduced, the application is
// visible and the machine is not saving power. The rule is evaluated again whenever one of those changes; when it
// forbids motion the decorations stay drawn, standing still, and ask for no frames.
#include "ui/homepage/ai_flow_visuals.h"
#include "ui/homepage/mac_layer_decor.h"

#include <QAbstractButton>
#include <QImage>
#include <QObject>
#include <QWidget>
#include <optional>

namespace pelko {

class AppVisibility;
class PracticeTween;

// The rule deciding whether the decorations may move.
class DecorMotion : public QObject
{
    Q_OBJECT
public:
    // Follows the desktop's reduce-motion setting and `visibility`.
    explicit DecorMotion(AppVisibility &visibility, QObject *parent = nullptr);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool allowed() const;

Q_SIGNALS:
    void changed();

private:
    AppVisibility &m_visibility;
    bool m_reduceMotion = false;
};

// A container on a capsule of thin glass: the light, see-through surface with a one-point inner rim (white at
// 90 % under the default theme, the theme's card edge under others) and, while `focused`, a brand-coloured edge
// at 55 % that fades in and out on the press spring.
class AskInputGlass : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kFocusEdgeOpacity = 0.55;
    static constexpr qreal kRimOpacity = 0.9;

    explicit AskInputGlass(QWidget *parent = nullptr);

    bool isFocused() const { return m_focused; }
    void setFocused(bool focused);
    // How much of the focus edge shows now, 0...1.
    qreal focusEdge() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_focused = false;
    PracticeTween *m_edge;
};

// The ask card's background: the card palette turning once every 40 seconds inside a rounded rectangle of 24.
class AskCardBackground : public MacSpinningGradient
{
    Q_OBJECT
public:
    static constexpr double kPeriod = 40;
    static constexpr qreal kCornerRadius = 24;

    explicit AskCardBackground(QWidget *parent = nullptr);
    AskCardBackground(AppVisibility &visibility, QWidget *parent = nullptr);

    DecorMotion &motion() { return *m_motion; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DecorMotion *m_motion;
};

// The ring around the ask card: the ring palette turning once every 6 seconds along the card's outline, drawn as
// far as the page's ring progress. It takes no clicks.
class MacAIRing : public MacSpinningRing
{
    Q_OBJECT
public:
    static constexpr double kPeriod = 6;

    MacAIRing(qreal progress, qreal cornerRadius, QWidget *parent = nullptr);
    MacAIRing(qreal progress, qreal cornerRadius, AppVisibility &visibility, QWidget *parent = nullptr);

    DecorMotion &motion() { return *m_motion; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DecorMotion *m_motion;
};

// The focus light of the ask input, laid over it with the input's focus as `active`. Gaining focus sweeps the band
// of flow colours once across it in 0.8 s and fades a ring of the same colours in from 0.42 s; losing focus takes
// the band away at once and fades the ring out in 0.32 s. Under reduced motion the ring alone fades in, in 0.25 s,
// and does not turn. Every start and stop counts in `token`, so a sweep overtaken by a newer start or stop leaves
// the band alone when it finishes.
class MacAIFlow : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kSweepSeconds = 0.8;
    static constexpr double kRingDelay = 0.42;
    static constexpr double kRingInSeconds = 0.4;
    static constexpr double kReducedRingSeconds = 0.25;
    static constexpr double kRingOutSeconds = 0.32;
    static constexpr double kPeriod = 3.2;

    explicit MacAIFlow(QWidget *parent = nullptr);
    MacAIFlow(AppVisibility &visibility, QWidget *parent = nullptr);
    ~MacAIFlow() override;

    bool isActive() const { return m_active; }
    // Runs the start or the stop when the value changes; the first showing runs one for the value it has then.
    void setActive(bool active);

    std::optional<qreal> sweep() const { return m_sweep; }
    // Where the band is drawn now; meaningful while sweep() has a value.
    qreal presentedSweep() const;
    bool ring() const { return m_ring; }
    // The ring's opacity as drawn now, 0...1.
    qreal ringOpacity() const;
    int token() const { return m_token; }

    MacSpinningRing &flowRing() { return *m_flowRing; }
    DecorMotion &motion() { return *m_motion; }

    void startFlow();
    void stopFlow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void syncRing();

    DecorMotion *m_motion;
    MacSpinningRing *m_flowRing;
    PracticeTween *m_sweepMotion;
    PracticeTween *m_ringFade;
    bool m_active = false;
    bool m_shown = false;
    std::optional<qreal> m_sweep;
    bool m_ring = false;
    int m_token = 0;
    QImage m_band;
    QSize m_bandFor;
    qreal m_bandRatio = 0;
};

// A row of the material picker: its content on a rounded rectangle of radius 10 that shows a faint fill (the
// primary text colour at 5 %) while the pointer is over it, scaled to 0.98 about its centre while pressed, the
// press springing on the press spring.
class PickerRowBody : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 10;
    static constexpr qreal kHoverOpacity = 0.05;
    static constexpr qreal kPressedScale = 0.98;

    // `content` is laid out inside the row and takes no clicks of its own.
    explicit PickerRowBody(QWidget *content, QWidget *parent = nullptr);

    bool isHovering() const { return m_hovering; }
    // The scale the row is drawn at now.
    qreal pressScale() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QWidget *m_content;
    bool m_hovering = false;
    PracticeTween *m_scale;
};

// The picker rows' button style: every row it makes is a PickerRowBody, not hovered at first.
struct PickerRowStyle {
    static PickerRowBody *makeBody(QWidget *content, QWidget *parent = nullptr)
    {
        return new PickerRowBody(content, parent);
    }
};

} // namespace pelko
