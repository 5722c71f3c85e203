#include "ui/homepage/mac_layer_decor.h"

#include "ui/kit/appearance.h"
#include "ui/kit/shadow.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"

#include <QBrush>
#include <QConicalGradient>
#include <QEvent>
#include <QLineF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pelko {

using namespace Qt::StringLiterals;

namespace mac_layer_decor_detail {

// The side of the gradient's square: large enough that the circle of the view's height stays covered while it
// turns.
qreal gradientSide(qreal height)
{
    return std::sqrt(2.0) * height + 2;
}

// How far the blurred glow reaches on either side of the outline.
qreal glowReach()
{
    return MacSpinningRing::kGlowWidth / 2 + 3 * MacSpinningRing::kGlowBlur;
}

// The band along the edges of `rect` that the glow can reach; the inside of a wide card stays untouched.
QRegion glowBand(const QRect &rect)
{
    const int reach = int(std::ceil(glowReach()));
    QRegion band(rect);
    const QRect inner = rect.adjusted(reach, reach, -reach, -reach);
    if (inner.isValid())
        band -= QRegion(inner);
    return band;
}

} // namespace mac_layer_decor_detail

void SpinPhase::run(Milliseconds now)
{
    if (m_turning)
        return;
    m_origin = now - m_turned;
    m_turning = true;
}

void SpinPhase::freeze(Milliseconds now)
{
    if (!m_turning)
        return;
    m_turned = now - m_origin;
    m_turning = false;
}

double SpinPhase::angle(Milliseconds now) const
{
    if (!(m_period > 0))
        return 0;
    const Milliseconds turned = m_turning ? now - m_origin : m_turned;
    const double turns = double(turned.count()) / 1000.0 / m_period;
    return 360.0 * (turns - std::floor(turns));
}

SpinningDecor::SpinningDecor(const QList<AdaptiveColor> &colors, double period, QWidget *parent)
    : QWidget(parent), m_colors(colors), m_phase(period)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // The cached gradient is keyed by the resolved colours, so the next paint picks the new look without a fade.
    repaintOnColorChange(this);
}

SpinningDecor::~SpinningDecor() = default;

void SpinningDecor::setColors(const QList<AdaptiveColor> &colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    update();
}

void SpinningDecor::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    syncMotion();
}

double SpinningDecor::angle() const
{
    return m_phase.angle(Clock::shared().monotonicNow());
}

int SpinningDecor::colourStepsPerTurn(const QList<QRgb> &stops)
{
    const qsizetype stretches = stops.size() - 1;
    int steepest = 0;
    for (qsizetype i = 0; i < stretches; ++i) {
        const QRgb from = stops.at(i);
        const QRgb to = stops.at(i + 1);
        steepest = std::max({steepest, std::abs(qRed(from) - qRed(to)), std::abs(qGreen(from) - qGreen(to)),
                             std::abs(qBlue(from) - qBlue(to)), std::abs(qAlpha(from) - qAlpha(to))});
    }
    // Every stretch spans the same angle, so the steepest one sets the pace all the way round.
    return int(stretches) * steepest;
}

QList<QRgb> SpinningDecor::resolvedColors() const
{
    QList<QRgb> resolved;
    resolved.reserve(m_colors.size());
    for (const AdaptiveColor &color : m_colors)
        resolved.append(color.color().rgba());
    return resolved;
}

Milliseconds SpinningDecor::frameInterval() const
{
    const Milliseconds shortest(1000 / framesPerSecond());
    const int steps = colourStepsPerTurn(resolvedColors());
    if (isAnimating() || steps <= 0)
        return shortest;
    return std::max(shortest, Milliseconds(qint64(std::floor(period() * 1000.0 / steps))));
}

void SpinningDecor::syncMotion()
{
    Clock &clock = Clock::shared();
    // Without a size nothing is laid out and nothing turns; the first real size starts what should run.
    if (hasArea()) {
        if (wantsTurn())
            m_phase.run(clock.monotonicNow());
        else
            m_phase.freeze(clock.monotonicNow());
    }
    if (!wantsFrames()) {
        m_frames.reset();
        return;
    }
    // A change of pace (a progress that starts to move) takes effect at once.
    scheduleFrame();
}

bool SpinningDecor::wantsFrames() const
{
    // A turn through colours that are all alike changes no pixel.
    const bool turnShows = m_phase.isTurning() && colourStepsPerTurn(resolvedColors()) > 0;
    return (turnShows || isAnimating()) && hasArea() && isVisible();
}

bool SpinningDecor::hasFrameTimer() const
{
    return m_frames != nullptr;
}

void SpinningDecor::scheduleFrame()
{
    m_frames = Clock::shared().callAfter(frameInterval(), this, [this] { frame(); });
}

void SpinningDecor::frame()
{
    // The call that runs now is done with; the next one is made below when frames are still wanted.
    m_frames.reset();
    if (!wantsFrames())
        return;
    // Nothing of the view is on screen (an opaque layer lies over all of it): no frames until it is painted again.
    if (visibleRegion().isEmpty())
        return;
    update();
    scheduleFrame();
}

bool SpinningDecor::event(QEvent *event)
{
    // The paint that follows an uncovering brings back the frames that stopped under the cover (a picture taken
    // of the window meanwhile paints it too, and shows nothing of it on screen).
    if (event->type() == QEvent::Paint && !hasFrameTimer() && wantsFrames() && !visibleRegion().isEmpty())
        scheduleFrame();
    return QWidget::event(event);
}

void SpinningDecor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    syncMotion();
}

void SpinningDecor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncMotion();
}

void SpinningDecor::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    syncMotion();
}

const QImage &SpinningDecor::conicImage(qreal ratio)
{
    const QList<QRgb> resolved = resolvedColors();
    const int side = int(std::ceil(mac_layer_decor_detail::gradientSide(height()) * ratio));
    if (m_conic.width() == side && resolved == m_conicColors)
        return m_conic;
    m_conicColors = resolved;
    // The same colours at the same size make the same picture on every start: the last run's is taken from the kept
    // pictures, as each pixel's angle took the first frame more than half a millisecond.
    QString key = u"pelko-conic:%1"_s.arg(side);
    for (const QRgb stop : resolved)
        key += u':' + QString::number(qulonglong(stop), 16).rightJustified(8, u'0');
    if (QImage kept = keptPicture(key); kept.size() == QSize(side, side)) {
        m_conic = std::move(kept);
        return m_conic;
    }
    m_conic = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    m_conic.fill(Qt::transparent);
    // Starting at twelve o'clock and running clockwise; the list closes its own loop.
    QConicalGradient conic(side / 2.0, side / 2.0, 90);
    const qsizetype last = resolved.size() - 1;
    for (qsizetype i = 0; i <= last; ++i)
        conic.setColorAt(last > 0 ? 1.0 - double(i) / double(last) : 0.0, QColor::fromRgba(resolved.at(i)));
    if (last == 0)
        conic.setColorAt(1.0, QColor::fromRgba(resolved.first()));
    QPainter painter(&m_conic);
    painter.fillRect(m_conic.rect(), conic);
    painter.end();
    keepPicture(key, m_conic);
    return m_conic;
}

QBrush SpinningDecor::gradientBrush(const QPainter &painter)
{
    if (m_colors.isEmpty() || !hasArea())
        return QBrush();
    const QImage &image = conicImage(painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    const qreal h = height();
    const qreal side = mac_layer_decor_detail::gradientSide(h);
    const qreal scale = image.width() / side;
    QTransform transform;
    transform.translate(width() / 2.0, h / 2.0);
    transform.scale(width() / h, 1);
    transform.rotate(angle());
    transform.translate(-side / 2, -side / 2);
    transform.scale(1 / scale, 1 / scale);
    QBrush brush(image);
    brush.setTransform(transform);
    return brush;
}

MacSpinningGradient::MacSpinningGradient(const QList<AdaptiveColor> &colors, double period, QWidget *parent)
    : SpinningDecor(colors, period, parent)
{
}

void MacSpinningGradient::setCornerRadius(qreal radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    update();
}

void MacSpinningGradient::paintFrame(QPainter &painter)
{
    const QBrush brush = gradientBrush(painter);
    if (brush.style() == Qt::NoBrush)
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_cornerRadius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), m_cornerRadius), brush);
    } else {
        painter.fillRect(rect(), brush);
    }
}

void MacSpinningGradient::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFrame(painter);
}

MacSpinningRing::MacSpinningRing(const QList<AdaptiveColor> &colors, qreal cornerRadius, qreal progress,
                                 double period, QWidget *parent)
    : SpinningDecor(colors, period, parent)
    , m_cornerRadius(cornerRadius)
    , m_progress(std::isnan(progress) ? 0 : std::clamp<qreal>(progress, 0, 1))
{
    m_drawn.from = m_drawn.to = m_progress;
    m_opacity.from = m_opacity.to = m_progress > 0 ? kShownOpacity : 0;
}

MacSpinningRing::~MacSpinningRing() = default;

void MacSpinningRing::setCornerRadius(qreal radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    buildGeometry();
    update();
}

void MacSpinningRing::setProgress(qreal progress, bool animated)
{
    const qreal p = std::isnan(progress) ? 0 : std::clamp<qreal>(progress, 0, 1);
    if (p == m_progress)
        return;
    const bool growing = p > m_progress;
    m_progress = p;
    const Milliseconds now = Clock::shared().monotonicNow();
    const double seconds = animated ? (growing ? kGrowSeconds : kShrinkSeconds) : 0;
    // From where the outline is drawn now, so a change in mid-flight does not jump.
    m_drawn = Ease{m_drawn.at(now), p, now, seconds};
    m_opacity = Ease{m_opacity.at(now), p > 0 ? kShownOpacity : 0, now, seconds};
    update();
    syncMotion();
}

qreal MacSpinningRing::Ease::at(Milliseconds now) const
{
    if (!isRunning(now))
        return to;
    const double t = double((now - start).count()) / 1000.0 / seconds;
    return from + (to - from) * easeOutCurve().valueForProgress(std::max(0.0, t));
}

bool MacSpinningRing::Ease::isRunning(Milliseconds now) const
{
    return seconds > 0 && double((now - start).count()) / 1000.0 < seconds;
}

qreal MacSpinningRing::presentedProgress() const
{
    return m_drawn.at(Clock::shared().monotonicNow());
}

qreal MacSpinningRing::presentedOpacity() const
{
    return m_opacity.at(Clock::shared().monotonicNow());
}

bool MacSpinningRing::isProgressAnimating() const
{
    const Milliseconds now = Clock::shared().monotonicNow();
    return m_drawn.isRunning(now) || m_opacity.isRunning(now);
}

bool MacSpinningRing::isAnimating() const
{
    return isProgressAnimating();
}

void MacSpinningRing::setOuterOpacity(qreal opacity)
{
    if (opacity == m_outerOpacity)
        return;
    m_outerOpacity = opacity;
    update();
}

bool MacSpinningRing::wantsTurn() const
{
    return isRunning() && m_progress > 0;
}

qreal MacSpinningRing::clampedRadius(const QSizeF &outlineSize, qreal cornerRadius)
{
    if (std::isnan(cornerRadius))
        return 0;
    return std::max<qreal>(0, std::min({cornerRadius, outlineSize.width() / 2, outlineSize.height() / 2}));
}

QPainterPath MacSpinningRing::outline(const QSizeF &size, qreal cornerRadius)
{
    const QRectF o(kInset, kInset, size.width() - 2 * kInset, size.height() - 2 * kInset);
    QPainterPath path;
    if (!(o.width() > 0) || !(o.height() > 0))
        return path;
    const qreal r = clampedRadius(o.size(), cornerRadius);
    const qreal d = 2 * r;
    path.moveTo(o.center().x(), o.top());
    path.lineTo(o.right() - r, o.top());
    if (r > 0)
        path.arcTo(QRectF(o.right() - d, o.top(), d, d), 90, -90);
    path.lineTo(o.right(), o.bottom() - r);
    if (r > 0)
        path.arcTo(QRectF(o.right() - d, o.bottom() - d, d, d), 0, -90);
    path.lineTo(o.left() + r, o.bottom());
    if (r > 0)
        path.arcTo(QRectF(o.left(), o.bottom() - d, d, d), 270, -90);
    path.lineTo(o.left(), o.top() + r);
    if (r > 0)
        path.arcTo(QRectF(o.left(), o.top(), d, d), 180, -90);
    path.closeSubpath();
    return path;
}

QPolygonF MacSpinningRing::trimmed(const QPolygonF &closed, qreal fraction)
{
    if (closed.size() < 2 || !(fraction > 0))
        return {};
    if (fraction >= 1)
        return closed;
    qreal total = 0;
    for (qsizetype i = 1; i < closed.size(); ++i)
        total += QLineF(closed.at(i - 1), closed.at(i)).length();
    qreal left = total * fraction;
    QPolygonF line{closed.first()};
    for (qsizetype i = 1; i < closed.size() && left > 0; ++i) {
        const QLineF segment(closed.at(i - 1), closed.at(i));
        const qreal length = segment.length();
        if (length >= left) {
            line.append(segment.pointAt(left / length));
            break;
        }
        line.append(closed.at(i));
        left -= length;
    }
    return line;
}

void MacSpinningRing::resizeEvent(QResizeEvent *event)
{
    buildGeometry();
    SpinningDecor::resizeEvent(event);
}

void MacSpinningRing::buildGeometry()
{
    m_outline.clear();
    m_glow = QImage();
    m_outlineFor = size();
    if (!hasArea())
        return;
    const QPainterPath path = outline(QSizeF(size()), m_cornerRadius);
    if (path.isEmpty())
        return;
    m_outline = path.toSubpathPolygons().value(0);
    if (!m_outline.isEmpty() && m_outline.first() != m_outline.last())
        m_outline.append(m_outline.first());
}

const QImage &MacSpinningRing::glowMask(qreal ratio)
{
    // A blur of six points loses nothing at one pixel a point, whatever the screen's density.
    const qreal scale = std::min<qreal>(ratio, 1);
    const QSize pixels(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)));
    if (!m_glow.isNull() && m_glowFor == pixels)
        return m_glow;
    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        QPen pen(Qt::black, kGlowWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawPolygon(m_outline);
    }
    blurAlpha(alpha, kGlowBlur * scale);
    m_glow = alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_glowFor = pixels;
    m_glowScale = scale;
    return m_glow;
}

void MacSpinningRing::paintFrame(QPainter &painter)
{
    // A view that was resized while hidden has had no resize event yet.
    if (m_outlineFor != size())
        buildGeometry();
    const qreal opacity = presentedOpacity() * m_outerOpacity;
    const qreal drawn = presentedProgress();
    if (!(opacity > 0) || !(drawn > 0) || m_outline.size() < 2)
        return;
    const QBrush brush = gradientBrush(painter);
    if (brush.style() == Qt::NoBrush)
        return;
    const QPolygonF line = trimmed(m_outline, drawn);
    const QRegion band = mac_layer_decor_detail::glowBand(rect());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The glow: the turning colours kept where the blurred outline is, dimmed, cut to the drawn part.
    QImage glow = glowMask(painter.device()->devicePixelRatioF());
    {
        QPainter tint(&glow);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.setRenderHint(QPainter::SmoothPixmapTransform);
        tint.scale(m_glowScale, m_glowScale);
        tint.setClipRegion(band);
        tint.fillRect(rect(), brush);
    }
    painter.save();
    painter.setOpacity(opacity * kGlowOpacity);
    // The part of the glow that falls outside the outline would be cut square by the view's edges; it is kept
    // inside the rounded shape the outline runs along.
    const QSizeF inside(width() - 2 * kInset, height() - 2 * kInset);
    const qreal shapeRadius = clampedRadius(inside, m_cornerRadius) + kInset;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), shapeRadius, shapeRadius);
    painter.setClipRegion(band);
    painter.setClipPath(shape, Qt::IntersectClip);
    if (drawn < 1) {
        QPainterPathStroker stroker;
        stroker.setWidth(2 * mac_layer_decor_detail::glowReach());
        stroker.setCapStyle(Qt::FlatCap);
        QPainterPath along;
        along.addPolygon(line);
        painter.setClipPath(stroker.createStroke(along), Qt::IntersectClip);
    }
    painter.drawImage(QRectF(rect()), glow);
    painter.restore();

    // The crisp ring over it.
    painter.save();
    painter.setOpacity(opacity);
    QPen pen(brush, kLineWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (drawn >= 1)
        painter.drawPolygon(m_outline);
    else
        painter.drawPolyline(line);
    painter.restore();
}

void MacSpinningRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFrame(painter);
}

} // namespace pelko
