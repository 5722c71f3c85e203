/*
 * Draws an animated ribbon whose picture is worked out at each paint from the time since m_start;
 * the timeline only asks for repaints. Showing the widget restarts the run. setFinished(true) lets
 * runEnding() choose between the motion's own ending and a plain fade and schedule endingPlayed(),
 * which blanks the loader, stops the frames and emits onFinished. Hiding it cancels a pending
 * ending, so no signal follows. setSuccess() only stores its flag, so it has to be called before
 * setFinished().
 */
#include "ui/onboarding/pelko_loader.h"
#include "platform/reduce_motion.h"

#include "core/clock.h"
#include "ui/kit/animation_timeline.h"
#include "ui/kit/appearance.h"
#include "ui/kit/spring.h"
#include "ui/onboarding/glass_effects.h"
#include "ui/onboarding/glass_tone.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QShowEvent>
#include <QHideEvent>
#include <QTransform>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>

namespace pelko {
namespace pelko_loader_detail {

// The canvas is 7/6 of the layout box, so shadows and glow may reach 1/12 of the size beyond it.
constexpr qreal kCanvasFactor = 7.0 / 6.0;
// Design units across the canvas's shorter side, before the 1.1 enlargement.
constexpr qreal kDesignSpan = 1400;
constexpr qreal kTrackWidth = 94;
constexpr std::array<qreal, 5> kToneLocations{0, 0.28, 0.52, 0.78, 1};
// The check ending needs the ribbon to have run this far (phase), else the mark fades.
constexpr double kCheckAfterPhase = 2.3;
// The check fades out over 0.3 s, 0.2 s after coming to rest.
constexpr double kCheckTail = 0.5;

// The ring behind the ribbon, from its lowest point the way the ribbon runs.
QPainterPath ring(double trail)
{
    constexpr double R = PelkoLoaderMotion::R;
    QPainterPath path;
    const QRectF circle(-R, -R, 2 * R, 2 * R);
    if (trail >= 2 * std::numbers::pi - 0.01) {
        path.addEllipse(circle);
        return path;
    }
    // Qt's angles run counter-clockwise on screen; the ribbon's angles decrease from π/2 (the lowest point).
    path.arcMoveTo(circle, -90);
    // Converts radians to degrees: a trail of π/2 sweeps 90 degrees, from the lowest point to the
    // rightmost one.
    path.arcTo(circle, -90, trail * 180 / std::numbers::pi);
    return path;
}

// Builds the track in a layer of its own and draws it in one go at the end. Cutting the ribbon out
// of it therefore erases track pixels only, not what the widget has already painted.
void paintTrack(QPainter &painter, const QRectF &canvas, const QPainterPath &ribbon, const QTransform &T, qreal S,
                const PelkoLoaderMotion::Frame &frame, const GlassTone &tone, const std::optional<QColor> &tint)
{
    QPainterPathStroker stroker;
    stroker.setWidth(kTrackWidth);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    stroker.setCapStyle(frame.trail == 2 * std::numbers::pi ? Qt::FlatCap : Qt::RoundCap);
    QPainterPath outline = T.map(stroker.createStroke(ring(frame.trail)));
    // Under the odd-even rule, places where the outline overlaps itself would turn into holes.
    outline.setFillRule(Qt::WindingFill);
    // Makes a trail opacity of 0.14 the full strength. At 0.07, a is 0.5 and an opaque tint is
    // filled at 0.3 * 0.5 = 0.15.
    const double a = frame.trailOpacity / 0.14;

    const bool small = canvas.width() < PelkoLoader::kSmallCanvas || canvas.height() < PelkoLoader::kSmallCanvas;
    const QColor light = glassColor(0xFFFFFF, a * (tone.dark ? 0.22 : 0.75));
    const QColor deep = tone.color(5, a * 0.2);
    // The layer needs a margin for the wider-reaching of the two shadows; a small canvas gets no
    // shadows and so no margin.
    const int pad = small ? 0
                          : std::max(shadowPad(painter, 4 * S, QPointF(3 * S, 4 * S)),
                                     shadowPad(painter, 5 * S, QPointF(-3 * S, -4 * S)));
    const PathCoverage coverage = pathCoverage(painter, outline, pad);
    EffectLayer layer = layerOver(painter, coverage);
    if (layer.isNull())
        return;
    QPainter track;
    beginLayerPainting(track, layer);
    if (tint) {
        QColor color = *tint;
        color.setAlphaF(float(color.alphaF() * 0.3 * a));
        track.fillPath(outline, color);
    } else {
        QLinearGradient gradient(T.map(QPointF(-420, -420)), T.map(QPointF(420, 420)));
        gradient.setStops(glassGradientStops(tone.stops, kToneLocations, 0.2 * a));
        track.fillPath(outline, gradient);
    }
    // Ended before addShadow() works on the same layer, since Qt allows one active painter per
    // paint device; it is opened again for the cut-out.
    track.end();
    if (!small) {
        addShadow(layer, coverage, light, 4 * S, QPointF(3 * S, 4 * S), ShadowSide::inside);
        addShadow(layer, coverage, deep, 5 * S, QPointF(-3 * S, -4 * S), ShadowSide::inside);
    }
    // Only outside the ribbon.
    beginLayerPainting(track, layer);
    track.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // Only the alpha of the fill counts in this mode; black merely stands for fully opaque.
    track.fillPath(ribbon, Qt::black);
    track.end();
    drawEffectLayer(painter, layer);
}

} // namespace pelko_loader_detail

PelkoLoader::PelkoLoader(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // A picture only: nothing for assistive technologies to announce.
    setAccessibleName(QString());
    repaintOnColorChange(this);
    m_start = secondsNow();
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
    // A new widget is not visible yet, so no frames start here; showEvent() starts them.
    updateTimeline();
}

PelkoLoader::~PelkoLoader() = default;

QSize PelkoLoader::sizeHint() const
{
    // Rounded up, so a size of 20.5 takes 21 pixels, and a negative size takes none.
    const int side = int(std::ceil(std::max<qreal>(m_size, 0)));
    return QSize(side, side);
}

double PelkoLoader::secondsNow() const
{
    return std::chrono::duration<double>(Clock::shared().preciseMonotonicNow()).count();
}

double PelkoLoader::runningTime() const
{
    return secondsNow() - m_start;
}

bool PelkoLoader::paintsFullGlass(qreal size)
{
    return size * pelko_loader_detail::kCanvasFactor >= kSmallCanvas;
}

void PelkoLoader::setTint(std::optional<QColor> tint)
{
    m_tint = std::move(tint);
    update();
}

void PelkoLoader::setSuccess(bool success)
{
    m_success = success;
}

void PelkoLoader::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    // updateTimeline() keeps a timeline that exists, so it is dropped first to get one with the
    // other frame rate.
    m_timeline.reset();
    updateTimeline();
    update();
}

void PelkoLoader::setFinished(bool finished)
{
    if (finished == m_finished)
        return;
    // While hidden, only the flag is kept and showEvent() plays the ending later. Setting it back
    // to false also goes through runEnding(), which cancels the pending call.
    m_finished = finished;
    if (isVisible())
        runEnding();
}

void PelkoLoader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored after being minimised is not the loader coming on screen: AppVisibility pauses and resumes
    // the frames, and a pending ending keeps its time.
    if (event->spontaneous()) {
        updateTimeline();
        return;
    }
    // The restart comes first, so a loader shown with finished already set has a running time near
    // zero and takes the plain fade.
    restart();
    runEnding();
}

void PelkoLoader::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // A pending ending never calls back once the loader has left the screen.
    m_ending.reset();
    updateTimeline();
}

void PelkoLoader::restart()
{
    m_start = secondsNow();
    m_motion = PelkoLoaderMotion();
    m_goneAt.reset();
    // Cleared before updateTimeline(), which refuses to start frames while m_done is set.
    m_done = false;
    updateTimeline();
    update();
}

void PelkoLoader::runEnding()
{
    m_ending.reset();
    if (!m_finished) {
        // Restarts only if an ending has left its mark in the motion or in m_goneAt; an
        // undisturbed run simply goes on.
        if (m_motion.laps || m_goneAt)
            restart();
        return;
    }
    const double elapsed = runningTime();
    double wait;
    // The phase is (elapsed - 0.4) * 1.5, so the running time must exceed about 1.93 s: 2 s gives
    // 2.4 and passes, 1.5 s gives 1.65 and fades instead.
    if (m_success && !m_reduceMotion && (elapsed - 0.4) * 1.5 > pelko_loader_detail::kCheckAfterPhase) {
        // m_start stays as it is, so painting carries on with the same running time under the new
        // motion.
        m_motion = PelkoLoaderMotion::finishing(elapsed);
        wait = m_motion.duration() + pelko_loader_detail::kCheckTail;
    } else {
        m_goneAt = secondsNow();
        wait = kFadeSeconds;
    }
    // The wait is rounded to whole milliseconds. Keeping the handle in m_ending is what lets a
    // hide or a changed finish cancel the call.
    m_ending = Clock::shared().callAfter(Milliseconds(std::llround(wait * 1000)), this, [this] { endingPlayed(); });
}

void PelkoLoader::endingPlayed()
{
    m_ending.reset();
    m_done = true;
    updateTimeline();
    update();
    // Emitted last: a slot that calls setFinished(false) restarts the loader, and setting m_done
    // after that would blank it again.
    Q_EMIT onFinished();
}

void PelkoLoader::updateTimeline()
{
    const bool wanted = isVisible() && !m_done && m_size > 0;
    if (!wanted) {
        m_timeline.reset();
        return;
    }
    // An existing timeline is left alone, so repeated calls do not disturb the rhythm of the
    // frames.
    if (m_timeline)
        return;
    m_timeline = std::make_unique<AnimationTimeline>(m_reduceMotion ? kReducedFramesPerSecond : kFramesPerSecond);
    connect(m_timeline.get(), &AnimationTimeline::frame, this, [this] {
        ++m_frames;
        update();
    });
}

bool PelkoLoader::isTicking() const
{
    return m_timeline && m_timeline->isRunning();
}

double PelkoLoader::currentOpacity() const
{
    if (m_done)
        return 0;
    const double t = runningTime();
    double opacity;
    if (m_reduceMotion) {
        // Fades in over 0.4 s, then breathes between 0.35 and 1 every 2 s.
        opacity = PelkoLoaderMotion::smooth(PelkoLoaderMotion::clamp01(t / 0.4))
                  * (0.675 - 0.325 * std::cos(std::numbers::pi * t));
    } else {
        opacity = m_motion.opacity(t);
    }
    // The fade multiplies the present opacity, so it starts without a jump: a loader at 0.6 goes
    // from 0.6 to 0. The clamp keeps it at 0 if the closing call comes late.
    if (m_goneAt) {
        const double progress = PelkoLoaderMotion::clamp01((secondsNow() - *m_goneAt) / kFadeSeconds);
        opacity *= 1 - easeOutCurve().valueForProgress(progress);
    }
    return opacity;
}

void PelkoLoader::paintFrame(QPainter &painter, const QRectF &canvas, const PelkoLoaderMotion::Frame &frame,
                             const GlassTone &tone, const std::optional<QColor> &tint)
{
    // Pixels per design unit, from the shorter side: a canvas of 280 gives 280 / 1400 * 1.1 =
    // 0.22.
    const qreal kx = std::min(canvas.width(), canvas.height()) / pelko_loader_detail::kDesignSpan * 1.1;
    // Written as a negation so that a NaN scale is turned away along with zero and negative ones.
    if (!(kx > 0))
        return;
    QTransform T;
    // Qt applies the later scale to the points first, so the design's origin lands on the canvas
    // centre.
    T.translate(canvas.center().x(), canvas.center().y());
    T.scale(kx, kx);
    const qreal S = kx;
    QPainterPath ribbon = T.map(frame.path);
    ribbon.setFillRule(Qt::WindingFill);
    const bool small = std::min(canvas.width(), canvas.height()) < kSmallCanvas;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The track goes under the ribbon and is skipped when it has no length or is all but
    // transparent.
    if (frame.trail > 0 && frame.trailOpacity > 0.001)
        pelko_loader_detail::paintTrack(painter, canvas, ribbon, T, S, frame, tone, tint);
    if (tint)
        painter.fillPath(ribbon, *tint);
    else
        paintGlass(painter, ribbon, T, tone, S, small ? GlassFinish::flat : GlassFinish::full);
    painter.restore();
}

void PelkoLoader::paintEvent(QPaintEvent *)
{
    if (m_size <= 0)
        return;
    // An ending that has played gives 0, so the widget stays blank until a restart even if
    // something else causes a repaint.
    const double opacity = currentOpacity();
    if (opacity <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(opacity);
    const qreal side = m_size * pelko_loader_detail::kCanvasFactor;
    const QPointF centre = QRectF(rect()).center();
    // Centred on the widget and larger than the layout box: a size of 24 gives a canvas of 28,
    // which is 2 more on each side.
    const QRectF canvas(centre.x() - side / 2, centre.y() - side / 2, side, side);
    const double t = runningTime();
    PelkoLoaderMotion::Frame frame;
    if (m_reduceMotion) {
        // The still L with square ends and no track.
        frame = PelkoLoaderMotion().frame(0);
    } else {
        const double scale = m_motion.scale(t);
        if (scale < 1) {
            // Moving the origin to the centre and back makes the picture shrink about its middle
            // instead of the top left corner.
            painter.translate(centre);
            painter.scale(scale, scale);
            painter.translate(-centre);
        }
        frame = m_motion.frame(m_motion.position(t));
    }
    paintFrame(painter, canvas, frame, GlassTone::forScheme(Appearance::shared().colorScheme()), m_tint);
}

} // namespace pelko
