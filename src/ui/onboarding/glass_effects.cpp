#include "ui/onboarding/glass_effects.h"

#include "ui/kit/shadow.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <algorithm>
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

} // namespace glass_effects_detail

QTransform EffectLayer::layerWorld() const
{
    const qreal ratio = image.devicePixelRatio();
    return world * QTransform::fromTranslate(-area.x() / ratio, -area.y() / ratio);
}

EffectLayer makeEffectLayer(const QPainter &target, const QRectF &bounds, int pad)
{
    EffectLayer layer;
    layer.world = target.worldTransform();
    const QRect area = glass_effects_detail::toDevice(target).mapRect(bounds).toAlignedRect().adjusted(-pad, -pad,
                                                                                                       pad, pad);
    if (area.isEmpty())
        return layer;
    layer.area = area;
    layer.image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.image.setDevicePixelRatio(glass_effects_detail::pixelRatio(target));
    layer.image.fill(Qt::transparent);
    return layer;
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

EffectLayer shadowLayer(const QPainter &target, const QPainterPath &path, const QColor &color, qreal radius,
                        const QPointF &offset, ShadowSide side)
{
    const QTransform device = glass_effects_detail::toDevice(target);
    const qreal scale = std::sqrt(std::abs(device.determinant()));
    const qreal sigma = std::max<qreal>(radius, 0) / 2 * scale;
    const QPointF shift = device.map(offset) - device.map(QPointF());
    const int dx = int(std::lround(shift.x()));
    const int dy = int(std::lround(shift.y()));
    // Room for the blur's reach and the offset, so the layer's edges never show.
    const int pad = int(std::ceil(3 * sigma)) + std::max(std::abs(dx), std::abs(dy)) + 2;
    EffectLayer layer = makeEffectLayer(target, path.boundingRect(), pad);
    if (layer.isNull() || color.alpha() == 0)
        return layer;

    const QSize size = layer.area.size();
    QImage coverage(size, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setWorldTransform(device * QTransform::fromTranslate(-layer.area.x(), -layer.area.y()));
        QPainterPath filled = path;
        filled.setFillRule(Qt::WindingFill);
        painter.fillPath(filled, Qt::black);
    }
    QImage source = coverage.copy();
    const bool inside = side == ShadowSide::inside;
    if (inside) {
        for (int y = 0; y < size.height(); ++y) {
            uchar *line = source.scanLine(y);
            for (int x = 0; x < size.width(); ++x)
                line[x] = uchar(255 - line[x]);
        }
    }
    blurAlpha(source, sigma);

    const QRgb premultiplied = qPremultiply(color.rgba());
    const uint red = qRed(premultiplied);
    const uint green = qGreen(premultiplied);
    const uint blue = qBlue(premultiplied);
    const uint alpha = qAlpha(premultiplied);
    const uchar beyond = inside ? 255 : 0;
    for (int y = 0; y < size.height(); ++y) {
        const uchar *clip = coverage.constScanLine(y);
        const int sy = y - dy;
        const uchar *from = sy >= 0 && sy < size.height() ? source.constScanLine(sy) : nullptr;
        auto *out = reinterpret_cast<QRgb *>(layer.image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int sx = x - dx;
            const uint shadow = from && sx >= 0 && sx < size.width() ? from[sx] : beyond;
            const uint keep = inside ? clip[x] : 255u - clip[x];
            const uint strength = shadow * keep;
            if (strength == 0)
                continue;
            // strength is out of 255²; each channel is scaled by it once.
            const auto channel = [strength](uint value) { return (value * strength + 32512) / 65025; };
            out[x] = qRgba(int(channel(red)), int(channel(green)), int(channel(blue)), int(channel(alpha)));
        }
    }
    return layer;
}

} // namespace pelko
