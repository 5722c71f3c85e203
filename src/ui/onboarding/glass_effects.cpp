#include "ui/onboarding/glass_effects.h"

#include "ui/kit/shadow.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>

namespace pelko {
namespace glass_effects_detail {

qreal pixelRatio(const QPainter &painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// World coordinates to the target's device pixels.
QTransform toDevice(const QPainter &painter)
{
    const qreal ratio = pixelRatio(painter);
    return painter.worldTransform() * QTransform::fromScale(ratio, ratio);
}

// Blurs up to this deviation (device pixels) at full resolution. A wider blur keeps no detail finer than a few
// pixels, so it is computed on a picture a few times smaller and scaled back up: a big logo's shadows stay within
// a frame's time.
constexpr qreal kFullResolutionSigma = 6;

void blur(QImage &alpha, qreal sigma)
{
    if (sigma <= kFullResolutionSigma || alpha.width() < 8 || alpha.height() < 8) {
        blurAlpha(alpha, sigma);
        return;
    }
    const int factor = std::clamp(int(sigma / 3), 2, 4);
    const QSize full = alpha.size();
    QImage reduced = alpha.scaled((full + QSize(factor - 1, factor - 1)) / factor, Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_Alpha8);
    blurAlpha(reduced, sigma / factor);
    alpha = reduced.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_Alpha8);
}

} // namespace glass_effects_detail

QTransform EffectLayer::layerWorld() const
{
    const qreal ratio = image.devicePixelRatio();
    return world * QTransform::fromTranslate(-area.x() / ratio, -area.y() / ratio);
}

void beginLayerPainting(QPainter &painter, EffectLayer &layer)
{
    painter.begin(&layer.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setWorldTransform(layer.layerWorld());
}

void drawEffectLayer(QPainter &target, const EffectLayer &layer)
{
    if (layer.isNull())
        return;
    const qreal ratio = layer.image.devicePixelRatio();
    target.save();
    target.setWorldTransform(QTransform());
    target.drawImage(QPointF(layer.area.x() / ratio, layer.area.y() / ratio), layer.image);
    target.restore();
}

int shadowPad(const QPainter &target, qreal radius, const QPointF &offset)
{
    const QTransform device = glass_effects_detail::toDevice(target);
    const qreal sigma = std::max<qreal>(radius, 0) / 2 * std::sqrt(std::abs(device.determinant()));
    const QPointF shift = device.map(offset) - device.map(QPointF());
    return int(std::ceil(3 * sigma + std::max(std::abs(shift.x()), std::abs(shift.y())))) + 2;
}

PathCoverage pathCoverage(const QPainter &target, const QPainterPath &path, int pad)
{
    PathCoverage coverage;
    coverage.device = glass_effects_detail::toDevice(target);
    coverage.area = coverage.device.mapRect(path.boundingRect()).toAlignedRect().adjusted(-pad, -pad, pad, pad);
    if (coverage.area.isEmpty())
        return coverage;
    coverage.alpha = QImage(coverage.area.size(), QImage::Format_Alpha8);
    coverage.alpha.fill(0);
    QPainter painter(&coverage.alpha);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setWorldTransform(coverage.device * QTransform::fromTranslate(-coverage.area.x(), -coverage.area.y()));
    QPainterPath filled = path;
    filled.setFillRule(Qt::WindingFill);
    painter.fillPath(filled, Qt::black);
    return coverage;
}

EffectLayer layerOver(const QPainter &target, const PathCoverage &coverage)
{
    EffectLayer layer;
    layer.world = target.worldTransform();
    if (coverage.area.isEmpty())
        return layer;
    layer.area = coverage.area;
    layer.image = QImage(coverage.area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.image.setDevicePixelRatio(glass_effects_detail::pixelRatio(target));
    std::memset(layer.image.bits(), 0, size_t(layer.image.sizeInBytes()));
    return layer;
}

void addShadow(EffectLayer &layer, const PathCoverage &coverage, const QColor &color, qreal radius,
               const QPointF &offset, ShadowSide side, const std::optional<RoundMask> &mask)
{
    if (layer.isNull() || color.alpha() == 0 || layer.area != coverage.area)
        return;
    const qreal scale = std::sqrt(std::abs(coverage.device.determinant()));
    const QPointF shift = coverage.device.map(offset) - coverage.device.map(QPointF());
    const int dx = int(std::lround(shift.x()));
    const int dy = int(std::lround(shift.y()));
    const QSize size = coverage.area.size();
    const bool inside = side == ShadowSide::inside;

    QImage source = coverage.alpha.copy();
    if (inside) {
        for (int y = 0; y < size.height(); ++y) {
            uchar *line = source.scanLine(y);
            for (int x = 0; x < size.width(); ++x)
                line[x] = uchar(255 - line[x]);
        }
    }
    glass_effects_detail::blur(source, std::max<qreal>(radius, 0) / 2 * scale);

    // The mask in the layer's pixels.
    QPointF maskCentre;
    qreal maskRadius = 0;
    if (mask) {
        maskCentre = coverage.device.map(mask->centre) - QPointF(coverage.area.topLeft());
        maskRadius = mask->radius * scale;
    }
    const QRgb premultiplied = qPremultiply(color.rgba());
    const std::array<uint, 4> channels{uint(qRed(premultiplied)), uint(qGreen(premultiplied)),
                                       uint(qBlue(premultiplied)), uint(qAlpha(premultiplied))};
    const uchar beyond = inside ? 255 : 0;
    for (int y = 0; y < size.height(); ++y) {
        const uchar *clip = coverage.alpha.constScanLine(y);
        const int sy = y - dy;
        const uchar *from = sy >= 0 && sy < size.height() ? source.constScanLine(sy) : nullptr;
        auto *out = reinterpret_cast<QRgb *>(layer.image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int sx = x - dx;
            const uint shadow = from && sx >= 0 && sx < size.width() ? from[sx] : beyond;
            const uint keep = inside ? clip[x] : 255u - clip[x];
            uint strength = shadow * keep; // out of 255²
            if (strength == 0)
                continue;
            if (mask) {
                const qreal along = std::hypot(x + 0.5 - maskCentre.x(), y + 0.5 - maskCentre.y()) / maskRadius;
                const qreal open = along < 0.5 ? 1 - 0.5 * along : std::max<qreal>(0, 1.5 * (1 - along));
                strength = uint(strength * open);
                if (strength == 0)
                    continue;
            }
            // Source over what the layer holds.
            const uint a = (channels[3] * strength + 32512) / 65025;
            const QRgb below = out[x];
            const uint rest = 255 - a;
            const auto blend = [&](uint value, uint under) {
                return (value * strength + 32512) / 65025 + (under * rest + 127) / 255;
            };
            out[x] = qRgba(int(blend(channels[0], uint(qRed(below)))), int(blend(channels[1], uint(qGreen(below)))),
                           int(blend(channels[2], uint(qBlue(below)))), int(a + (uint(qAlpha(below)) * rest + 127) / 255));
        }
    }
}

} // namespace pelko
