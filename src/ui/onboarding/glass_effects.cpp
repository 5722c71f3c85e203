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

// The pixels a blur of deviation `sigma` moved by `shift` reaches beyond what it blurs.
int padInPixels(qreal sigma, const QPointF &shift)
{
    return int(std::ceil(3 * sigma + std::max(std::abs(shift.x()), std::abs(shift.y())))) + 2;
}

// The average of each `factor` × `factor` block; blocks over the edge count the missing pixels as clear. The rows
// of a block are summed column by column first, a loop the compiler vectorises, then folded into blocks.
QImage shrink(const QImage &alpha, int factor)
{
    const int width = (alpha.width() + factor - 1) / factor;
    const int height = (alpha.height() + factor - 1) / factor;
    QImage reduced(width, height, QImage::Format_Alpha8);
    const int fullWidth = alpha.width();
    const int fullHeight = alpha.height();
    // Room for the last block's missing pixels, which stay 0.
    std::vector<quint16> columns(static_cast<size_t>(width * factor));
    const uint area = uint(factor * factor);
    for (int y = 0; y < height; ++y) {
        std::fill(columns.begin(), columns.end(), quint16(0));
        quint16 *sums = columns.data();
        for (int row = y * factor; row < std::min(fullHeight, (y + 1) * factor); ++row) {
            const uchar *line = alpha.constScanLine(row);
            for (int x = 0; x < fullWidth; ++x)
                sums[x] = quint16(sums[x] + line[x]);
        }
        uchar *out = reduced.scanLine(y);
        for (int x = 0; x < width; ++x) {
            uint sum = 0;
            for (int i = 0; i < factor; ++i)
                sum += sums[x * factor + i];
            out[x] = uchar((sum + area / 2) / area);
        }
    }
    return reduced;
}

// The coverage blurred with `sigma`, made when first asked for. A wide blur is computed on the block averages and
// read back by linear interpolation between the blocks' centres, which together spread the picture by about
// factor / 2 themselves.
const BlurredCoverage &blurredCoverage(const PathCoverage &coverage, qreal sigma)
{
    for (const BlurredCoverage &made : coverage.blurred) {
        if (made.sigma == sigma)
            return made;
    }
    BlurredCoverage made{sigma, 1, {}, {}};
    const QImage &alpha = coverage.alpha;
    if (sigma <= kFullResolutionSigma || alpha.width() < 8 || alpha.height() < 8) {
        const int reach = padInPixels(sigma, QPointF());
        const QRect reached = coverage.shape.adjusted(-reach, -reach, reach, reach) & coverage.area;
        made.origin = reached.topLeft() - coverage.area.topLeft();
        made.image = alpha.copy(QRect(made.origin, reached.size()));
        blurAlpha(made.image, sigma);
    } else {
        made.factor = std::clamp(int(sigma / 2.5), 2, kMaximumReduction);
        made.image = shrink(alpha, made.factor);
        const qreal spread = made.factor / 2.0;
        blurAlpha(made.image, std::sqrt(std::max(sigma * sigma - spread * spread, sigma * sigma / 4)) / made.factor);
    }
    coverage.blurred.push_back(std::move(made));
    return coverage.blurred.back();
}

// Reads a blurred coverage at full resolution over the columns first..first + count - 1 (coverage pixels, which
// may lie beyond it: there the coverage is clear), a row at a time. A wide blur's pixels are interpolated only where
// they are read.
class BlurredRows
{
public:
    BlurredRows(const BlurredCoverage &blurred, int first, int count)
        : m_blurred(blurred)
        , m_first(first)
    {
        if (blurred.factor == 1) {
            m_values.resize(size_t(count));
            return;
        }
        m_columns.resize(size_t(count));
        m_weights.resize(size_t(count));
        const int smallWidth = blurred.image.width();
        for (int i = 0; i < count; ++i) {
            const qreal along = (first + i + 0.5) / blurred.factor - 0.5;
            const int left = int(std::floor(along));
            // Blocks beyond the picture are clear: they read the zeros at either end of the blended row.
            m_columns[size_t(i)] = left < -1 || left > smallWidth ? smallWidth + 1 : left + 1;
            m_weights[size_t(i)] = int(std::lround((along - left) * 256));
        }
        m_blended.resize(size_t(smallWidth + 3));
    }

    // Moves to row `y` of the coverage.
    void moveTo(int y)
    {
        const QImage &image = m_blurred.image;
        if (m_blurred.factor == 1) {
            std::fill(m_values.begin(), m_values.end(), uchar(0));
            const int count = int(m_values.size());
            const int row = y - m_blurred.origin.y();
            if (row < 0 || row >= image.height())
                return;
            const int first = m_first - m_blurred.origin.x();
            const int from = std::max(0, first);
            const int to = std::min(image.width(), first + count);
            if (from < to)
                std::memcpy(m_values.data() + (from - first), image.constScanLine(row) + from, size_t(to - from));
            return;
        }
        const int factor = m_blurred.factor;
        const int smallWidth = image.width();
        const int smallHeight = image.height();
        const qreal along = (y + 0.5) / factor - 0.5;
        const int upper = int(std::floor(along));
        const int lowerWeight = int(std::lround((along - upper) * 256));
        const uchar *above = upper >= 0 && upper < smallHeight ? image.constScanLine(upper) : nullptr;
        const uchar *below = upper + 1 >= 0 && upper + 1 < smallHeight ? image.constScanLine(upper + 1) : nullptr;
        int *blended = m_blended.data() + 1;
        for (int i = 0; i < smallWidth; ++i)
            blended[i] = (above ? above[i] : 0) * (256 - lowerWeight) + (below ? below[i] : 0) * lowerWeight;
    }

    // The value in column first + i of the current row.
    uint at(int i) const
    {
        if (m_blurred.factor == 1)
            return m_values[size_t(i)];
        const int left = m_columns[size_t(i)];
        const int w = m_weights[size_t(i)];
        return uint((m_blended[size_t(left)] * (256 - w) + m_blended[size_t(left + 1)] * w + 32768) >> 16);
    }

private:
    const BlurredCoverage &m_blurred;
    int m_first = 0;
    std::vector<uchar> m_values;
    std::vector<int> m_columns;
    std::vector<int> m_weights;
    // The current row blended between its two rows of blocks, with a clear block at either end.
    std::vector<int> m_blended;
};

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
    // The blurred coverage, shared with the path's other shadows of this deviation; an inside shadow's source is
    // its complement. The coverage reaches far enough that its edge never shows in the region.
    glass_effects_detail::BlurredRows blurred(glass_effects_detail::blurredCoverage(coverage, sigma),
                                              region.left() - dx - coverage.area.x(), region.width());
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
    // Below this strength the colour rounds to nothing and the pixel stays as it is.
    const uint faint = (32513 + channels[3] - 1) / channels[3];
    for (int y = region.top(); y <= region.bottom(); ++y) {
        const uchar *clip = coverage.alpha.constScanLine(y - coverage.area.y()) - coverage.area.x();
        blurred.moveTo(y - dy - coverage.area.y());
        auto *out = reinterpret_cast<QRgb *>(layer.image.scanLine(y - layer.area.y())) - layer.area.x();
        for (int x = region.left(); x <= region.right(); ++x) {
            const uint keep = inside ? clip[x] : 255u - clip[x];
            if (keep == 0)
                continue;
            const uint value = blurred.at(x - region.left());
            const uint shadow = inside ? 255u - value : value;
            uint strength = shadow * keep; // out of 255²
            if (strength < faint)
                continue;
            if (mask) {
                const qreal along = std::hypot(x + 0.5 - maskCentre.x(), y + 0.5 - maskCentre.y()) / maskRadius;
                const qreal open = along < 0.5 ? 1 - 0.5 * along : std::max<qreal>(0, 1.5 * (1 - along));
                strength = uint(strength * open);
                if (strength < faint)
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
