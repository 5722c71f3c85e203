/*
 * Draws the ask card's surfaces and decides when their animations run. The turning decorations own
 * a DecorMotion each; its changed() signal makes them read allowed() again and start or stop
 * turning. Values that move once, such as the focus edge, the band's position, the ring's opacity
 * and the press scale, live in PracticeTween objects whose valueChanged signal repaints or passes
 * the value on. In MacAIFlow, setActive() and the first show event lead to startFlow() or
 * stopFlow(), which set the tweens, while paintEvent() draws a cached band at the tween's current
 * value.
 */
#include "ui/homepage/ask_card_surfaces.h"

#include "platform/reduce_motion.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/review/practice_motion.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace pelko {

DecorMotion::DecorMotion(AppVisibility &visibility, QObject *parent) : QObject(parent), m_visibility(visibility)
{
    // The signal does not say what changed or whether motion is now allowed; receivers ask
    // allowed() for the combined answer.
    connect(&visibility, &AppVisibility::visibleChanged, this, &DecorMotion::changed);
    connect(&visibility, &AppVisibility::lowPowerChanged, this, &DecorMotion::changed);
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

void DecorMotion::setReduceMotion(bool reduce)
{
    // An unchanged value sends no signal, so listeners are not made to sync again for nothing.
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    Q_EMIT changed();
}

bool DecorMotion::allowed() const
{
    return !m_reduceMotion && m_visibility.visible() && !m_visibility.lowPower();
}

AskInputGlass::AskInputGlass(QWidget *parent) : QWidget(parent), m_edge(new PracticeTween(0, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_edge, &PracticeTween::valueChanged, this, qOverload<>(&QWidget::update));
    repaintOnColorChange(this);
}

void AskInputGlass::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_edge->animate(focused ? 1 : 0, PracticeCurve::spring(pressSpring()));
}

qreal AskInputGlass::focusEdge() const
{
    return m_edge->value();
}

void AskInputGlass::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The thin material: the theme's soft white, mostly see-through, or a faint shade in the dark look.
    painter.setBrush(themeGlassTint(0.55).color());
    painter.drawPath(capsulePath(QRectF(rect())));

    // A pen one point wide reaches half a point to each side of its path, so this inset keeps the
    // whole line inside the widget.
    const QPainterPath inner = capsulePath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setBrush(Qt::NoBrush);
    // The default theme edges the light glass with a near-white highlight; on the dark shade that line would stand
    // out as a white outline, so the dark look keeps the cards' own faint stroke.
    const AdaptiveColor stroke = ThemeStore::shared().cardStrokeColor();
    const QColor rim = ThemeStore::shared().current().isDefault()
                           ? AdaptiveColor(QColor::fromRgbF(1, 1, 1, float(kRimOpacity)), stroke.dark()).color()
                           : stroke.color();
    painter.setPen(QPen(rim, 1));
    painter.drawPath(inner);

    const qreal edge = focusEdge();
    // A spring may run past its target. Values at or below zero draw nothing and values above 1
    // are capped, so the alpha stays in range; an edge of 0.5 gives an opaque brand colour an
    // alpha of 0.275.
    if (edge > 0) {
        QColor brand = themeBrandColor().color();
        brand.setAlphaF(float(brand.alphaF() * kFocusEdgeOpacity * std::min<qreal>(edge, 1)));
        painter.setPen(QPen(brand, 1));
        painter.drawPath(inner);
    }
}

AskCardBackground::AskCardBackground(QWidget *parent) : AskCardBackground(AppVisibility::shared(), parent) {}

AskCardBackground::AskCardBackground(AppVisibility &visibility, QWidget *parent)
    : MacSpinningGradient(askCardGradientColors(), kPeriod, parent), m_motion(new DecorMotion(visibility, this))
{
    setCornerRadius(kCornerRadius);
    const auto sync = [this] { setRunning(m_motion->allowed()); };
    connect(m_motion, &DecorMotion::changed, this, sync);
    // The signal reports later changes only, so the state at construction has to be applied by
    // hand.
    sync();
}

void AskCardBackground::paintEvent(QPaintEvent *event)
{
    // The palette follows the theme in effect at each paint.
    setColors(askCardGradientColors());
    MacSpinningGradient::paintEvent(event);
}

MacAIRing::MacAIRing(qreal progress, qreal cornerRadius, QWidget *parent)
    : MacAIRing(progress, cornerRadius, AppVisibility::shared(), parent)
{
}

MacAIRing::MacAIRing(qreal progress, qreal cornerRadius, AppVisibility &visibility, QWidget *parent)
    : MacSpinningRing(aiRingColors(), cornerRadius, progress, kPeriod, parent)
    , m_motion(new DecorMotion(visibility, this))
{
    const auto sync = [this] { setRunning(m_motion->allowed()); };
    connect(m_motion, &DecorMotion::changed, this, sync);
    sync();
}

void MacAIRing::paintEvent(QPaintEvent *event)
{
    // The fresh list can differ in length as well as in colour: six entries under the default
    // theme, five under others.
    setColors(aiRingColors());
    MacSpinningRing::paintEvent(event);
}

MacAIFlow::MacAIFlow(QWidget *parent) : MacAIFlow(AppVisibility::shared(), parent) {}

MacAIFlow::MacAIFlow(AppVisibility &visibility, QWidget *parent)
    : QWidget(parent)
    , m_motion(new DecorMotion(visibility, this))
    , m_flowRing(new MacSpinningRing(aiFlowColors(), 0, 1, kPeriod, this))
    , m_sweepMotion(new PracticeTween(0, this))
    , m_ringFade(new PracticeTween(0, this))
{
    setAccessibilityHidden(this, true);
    // This widget lies over the input, so the mouse has to reach what is below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // The ring starts unseen and still; its opacity then follows m_ringFade, and syncRing()
    // decides whether it turns.
    m_flowRing->setOuterOpacity(0);
    m_flowRing->setRunning(false);
    connect(m_sweepMotion, &PracticeTween::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_ringFade, &PracticeTween::valueChanged, m_flowRing, &MacSpinningRing::setOuterOpacity);
    connect(m_motion, &DecorMotion::changed, this, &MacAIFlow::syncRing);
}

MacAIFlow::~MacAIFlow() = default;

void MacAIFlow::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // Before the first showing the value is only recorded; showEvent() then acts on it, so no
    // sweep is spent on a widget that has not been shown.
    if (!m_shown)
        return;
    if (active)
        startFlow();
    else
        stopFlow();
}

qreal MacAIFlow::presentedSweep() const
{
    return m_sweepMotion->value();
}

qreal MacAIFlow::ringOpacity() const
{
    return m_ringFade->value();
}

void MacAIFlow::startFlow()
{
    const int token = ++m_token;
    if (m_motion->reduceMotion()) {
        m_ring = true;
        m_ringFade->animate(1, PracticeCurve::easeInOut(kReducedRingSeconds));
        // Reduced motion makes allowed() false, so this leaves the ring standing still while it
        // fades in.
        syncRing();
        return;
    }
    // Having a value is what makes paintEvent() draw the band; the position comes from the tween,
    // not from this 1.
    m_sweep = 1;
    // An earlier sweep leaves the tween at 1, so it goes back to the right edge before it runs
    // again.
    m_sweepMotion->set(0);
    m_sweepMotion->animate(1, PracticeCurve::easeInOut(kSweepSeconds), [this, token] {
        // A newer start or stop owns the band now.
        if (m_token != token)
            return;
        m_sweep.reset();
        update();
    });
    m_ring = true;
    // The fade begins at 0.42 s and takes 0.4 s, so the ring is full at 0.82 s, just after the
    // band has left at 0.8 s.
    m_ringFade->animate(1, PracticeCurve::easeOut(kRingInSeconds), {}, kRingDelay);
    syncRing();
    update();
}

void MacAIFlow::stopFlow()
{
    // The new number makes the finish callback of a sweep still under way stale, so it cannot
    // touch the state set below.
    ++m_token;
    m_sweep.reset();
    m_sweepMotion->set(0);
    m_ring = false;
    m_ringFade->animate(0, PracticeCurve::easeInOut(kRingOutSeconds));
    // With m_ring already false this stops the turning at once, so the ring fades out standing
    // still. Calling it before m_ring changes would leave the ring running.
    syncRing();
    update();
}

void MacAIFlow::syncRing()
{
    m_flowRing->setRunning(m_ring && m_motion->allowed());
}

void MacAIFlow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_flowRing->setGeometry(rect());
    // Half the height less the ring's inset; a widget too low for that gets a radius of 0 instead
    // of a negative one.
    m_flowRing->setCornerRadius(std::max<qreal>(0, height() / 2.0 - MacSpinningRing::kInset));
}

void MacAIFlow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later showings change nothing, so hiding the widget and showing it again does not replay the
    // sweep.
    if (m_shown)
        return;
    m_shown = true;
    if (m_active)
        startFlow();
    else
        stopFlow();
}

void MacAIFlow::paintEvent(QPaintEvent *)
{
    if (!m_sweep || width() <= 0 || height() <= 0)
        return;
    const AIFlowSweep band{presentedSweep(), true};
    // The blur spreads sixteen points: one pixel a point is plenty on any screen.
    const qreal ratio = std::min<qreal>(devicePixelRatioF(), 1);
    // Moving the band reuses the image; a new size or ratio renders it again. As the ratio is
    // capped at 1, going from a 2x to a 3x screen keeps the image.
    if (m_band.isNull() || m_bandFor != size() || m_bandRatio != ratio) {
        m_band = band.renderBand(QSizeF(size()), ratio);
        m_bandFor = size();
        m_bandRatio = ratio;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The band is taller than the widget and has straight sides, so without the clip its light
    // would show in the corners outside the capsule.
    painter.setClipPath(capsulePath(QRectF(rect())));
    band.paint(painter, QSizeF(size()), m_band);
}

PickerRowBody::PickerRowBody(QWidget *content, QWidget *parent)
    : QAbstractButton(parent), m_content(content), m_scale(new PracticeTween(1, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) {
        // Otherwise the content would take the mouse events and the row would not see the press.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(content);
    }
    connect(m_scale, &PracticeTween::valueChanged, this, [this](qreal scale) { ShapeEffect::of(this)->setScale(scale); });
    const auto press = [this](bool down) {
        m_scale->animate(down ? kPressedScale : 1, PracticeCurve::spring(pressSpring()));
    };
    // Qt also emits released when a held pointer leaves the button and pressed when it comes back,
    // so the scale follows the button's down state and not just the click.
    connect(this, &QAbstractButton::pressed, this, [press] { press(true); });
    connect(this, &QAbstractButton::released, this, [press] { press(false); });
    repaintOnColorChange(this);
}

qreal PickerRowBody::pressScale() const
{
    return m_scale->value();
}

QSize PickerRowBody::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void PickerRowBody::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void PickerRowBody::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

void PickerRowBody::paintEvent(QPaintEvent *)
{
    // The content is a child widget that paints itself, so a row without the pointer has nothing
    // to add.
    if (!m_hovering)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = primaryTextColor().color();
    // The colour's own alpha is kept as a factor: a text colour at 0.8 gives a fill at 0.04.
    fill.setAlphaF(float(fill.alphaF() * kHoverOpacity));
    painter.setBrush(fill);
    painter.drawPath(continuousRoundedRect(QRectF(rect()), kCornerRadius));
}

} // namespace pelko
