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
#include <vector>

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

// Blurs up to this deviation (device pixels) at full resolution. A wider blur keeps no detail finer than a
// pixel or two, so it is computed on a picture two to eight times smaller (block averages) and brought back by
// linear interpolation; the result is then cut by the shape's sharp coverage, which keeps its edges crisp. The
// logo's shadows stay within a frame's time even while every frame is new.
constexpr qreal kFullResolutionSigma = 2;
constexpr int kMaximumReduction = 8;

// The average of each `factor` × `factor` block; blocks over the edge count the missing pixels as clear.
QImage shrink(const QImage &alpha, int factor)
{
    const int width = (alpha.width() + factor - 1) / factor;
    const int height = (alpha.height() + factor - 1) / factor;
    QImage reduced(width, height, QImage::Format_Alpha8);
    std::vector<uint> sums(static_cast<size_t>(width));
    const uint area = uint(factor * factor);
    const int fullWidth = alpha.width();
    const int fullHeight = alpha.height();
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int row = y * factor; row < std::min(fullHeight, (y + 1) * factor); ++row) {
            const uchar *line = alpha.constScanLine(row);
            for (int x = 0, block = 0; x < fullWidth; x += factor, ++block) {
                uint sum = 0;
                for (int i = x; i < std::min(fullWidth, x + factor); ++i)
                    sum += line[i];
                sums[size_t(block)] += sum;
            }
        }
        uchar *out = reduced.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x] = uchar((sums[size_t(x)] + area / 2) / area);
    }
    return reduced;
}

// Fills `alpha` from `reduced` (made by shrink with the same factor) by linear interpolation between the blocks'
// centres.
void enlarge(const QImage &reduced, QImage &alpha, int factor)
{
    const int width = alpha.width();
    const int smallWidth = reduced.width();
    const int smallHeight = reduced.height();
    // Per column: the left block and the right one's weight out of 256.
    std::vector<int> columns(static_cast<size_t>(width));
    std::vector<int> weights(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        const qreal along = (x + 0.5) / factor - 0.5;
        const int left = int(std::floor(along));
        columns[size_t(x)] = left;
        weights[size_t(x)] = int(std::lround((along - left) * 256));
    }
    std::vector<int> blended(static_cast<size_t>(smallWidth));
    const int height = alpha.height();
    for (int y = 0; y < height; ++y) {
        const qreal along = (y + 0.5) / factor - 0.5;
        const int upper = int(std::floor(along));
        const int lowerWeight = int(std::lround((along - upper) * 256));
        const uchar *above = upper >= 0 && upper < smallHeight ? reduced.constScanLine(upper) : nullptr;
        const uchar *below = upper + 1 >= 0 && upper + 1 < smallHeight ? reduced.constScanLine(upper + 1) : nullptr;
        for (int i = 0; i < smallWidth; ++i)
            blended[size_t(i)] = (above ? above[i] : 0) * (256 - lowerWeight) + (below ? below[i] : 0) * lowerWeight;
        uchar *out = alpha.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int left = columns[size_t(x)];
            const int w = weights[size_t(x)];
            const int l = left >= 0 && left < smallWidth ? blended[size_t(left)] : 0;
            const int r = left + 1 >= 0 && left + 1 < smallWidth ? blended[size_t(left + 1)] : 0;
            out[x] = uchar((l * (256 - w) + r * w + 32768) >> 16);
        }
    }
}

void blur(QImage &alpha, qreal sigma)
{
    if (sigma <= kFullResolutionSigma || alpha.width() < 8 || alpha.height() < 8) {
        blurAlpha(alpha, sigma);
        return;
    }
    const int factor = std::clamp(int(sigma / 2.5), 2, kMaximumReduction);
    QImage reduced = shrink(alpha, factor);
    // Averaging the blocks and interpolating back spread the picture by about factor / 2 themselves.
    const qreal spread = factor / 2.0;
    blurAlpha(reduced, std::sqrt(std::max(sigma * sigma - spread * spread, sigma * sigma / 4)) / factor);
    enlarge(reduced, alpha, factor);
}

// The pixels a blur of deviation `sigma` moved by `shift` reaches beyond what it blurs.
int padInPixels(qreal sigma, const QPointF &shift)
{
    return int(std::ceil(3 * sigma + std::max(std::abs(shift.x()), std::abs(shift.y())))) + 2;
}

// The device pixels a path touches, a pixel of antialiasing included.
QRect shapeArea(const QTransform &device, const QPainterPath &path)
{
    return device.mapRect(path.boundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
}

EffectLayer clearLayer(const QPainter &target, const QRect &area)
{
    EffectLayer layer;
    layer.world = target.worldTransform();
    if (area.isEmpty())
        return layer;
    layer.area = area;
    layer.image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.image.setDevicePixelRatio(pixelRatio(target));
    std::memset(layer.image.bits(), 0, size_t(layer.image.sizeInBytes()));
    return layer;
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
    return glass_effects_detail::padInPixels(std::max<qreal>(radius, 0) / 2 * std::sqrt(std::abs(device.determinant())),
                                             device.map(offset) - device.map(QPointF()));
}

PathCoverage pathCoverage(const QPainter &target, const QPainterPath &path, int pad)
{
    PathCoverage coverage;
    coverage.device = glass_effects_detail::toDevice(target);
    coverage.shape = glass_effects_detail::shapeArea(coverage.device, path);
    coverage.area = coverage.shape.adjusted(-pad, -pad, pad, pad);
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
    return layerOver(target, coverage, coverage.area);
}

EffectLayer layerOver(const QPainter &target, const PathCoverage &coverage, const QRect &area)
{
    return glass_effects_detail::clearLayer(target, area & coverage.area);
}

EffectLayer layerAround(const QPainter &target, const QPainterPath &path, int pad)
{
    const QRect shape = glass_effects_detail::shapeArea(glass_effects_detail::toDevice(target), path);
    return glass_effects_detail::clearLayer(target, shape.adjusted(-pad, -pad, pad, pad));
}

void addShadow(EffectLayer &layer, const PathCoverage &coverage, const QColor &color, qreal radius,
               const QPointF &offset, ShadowSide side, const std::optional<RoundMask> &mask)
{
    if (layer.isNull() || color.alpha() == 0 || !coverage.area.contains(layer.area))
        return;
    const qreal scale = std::sqrt(std::abs(coverage.device.determinant()));
    const qreal sigma = std::max<qreal>(radius, 0) / 2 * scale;
    const QPointF shift = coverage.device.map(offset) - coverage.device.map(QPointF());
    const int dx = int(std::lround(shift.x()));
    const int dy = int(std::lround(shift.y()));
    const bool inside = side == ShadowSide::inside;
    const int reach = glass_effects_detail::padInPixels(sigma, shift);

    // Where this shadow can show: inside the shape's box for an inner shadow, within its own reach of the shape
    // for an outer one. All coordinates below are the target's device pixels.
    const QRect region = layer.area
                         & (inside ? coverage.shape : coverage.shape.adjusted(-reach, -reach, reach, reach));
    if (region.isEmpty())
        return;
    // What the blur reads to fill the region. Beyond the coverage an outer shadow's source is clear and an inner
    // one's full; the coverage reaches far enough that the blur never sees its edge from the region.
    const QRect from = region.adjusted(-reach, -reach, reach, reach) & coverage.area;
    QImage source = coverage.alpha.copy(from.translated(-coverage.area.topLeft()));
    if (inside) {
        const int width = source.width();
        for (int y = 0; y < source.height(); ++y) {
            uchar *line = source.scanLine(y);
            for (int x = 0; x < width; ++x)
                line[x] = uchar(255 - line[x]);
        }
    }
    glass_effects_detail::blur(source, sigma);

    // The mask in device pixels.
    QPointF maskCentre;
    qreal maskRadius = 0;
    if (mask) {
        maskCentre = coverage.device.map(mask->centre);
        maskRadius = mask->radius * scale;
    }
    const QRgb premultiplied = qPremultiply(color.rgba());
    const std::array<uint, 4> channels{uint(qRed(premultiplied)), uint(qGreen(premultiplied)),
                                       uint(qBlue(premultiplied)), uint(qAlpha(premultiplied))};
    const uchar beyond = inside ? 255 : 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        const uchar *clip = coverage.alpha.constScanLine(y - coverage.area.y()) - coverage.area.x();
        const int sy = y - dy;
        const uchar *read = from.top() <= sy && sy <= from.bottom() ? source.constScanLine(sy - from.y()) - from.x()
                                                                    : nullptr;
        auto *out = reinterpret_cast<QRgb *>(layer.image.scanLine(y - layer.area.y())) - layer.area.x();
        for (int x = region.left(); x <= region.right(); ++x) {
            const int sx = x - dx;
            const uint shadow = read && from.left() <= sx && sx <= from.right() ? read[sx] : beyond;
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
