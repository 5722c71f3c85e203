#include "ui/kit/shadow.h"

#include "ui/kit/shape_paths.h"
#include "ui/kit/symbol_icon.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>

namespace pelko {

using namespace Qt::StringLiterals;
namespace shadow_detail {

// A Gaussian reaches about nothing three deviations out.
constexpr qreal kReachInDeviations = 3.0;

int padFor(qreal radius)
{
    return int(std::ceil(kReachInDeviations * radius));
}

// Three box blurs in a row come within a few percent of a Gaussian of deviation `sigma`.
std::array<int, 3> boxRadii(qreal sigma)
{
    constexpr int passes = 3;
    const qreal ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal wanted = (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes)
                         / (-4.0 * lower - 4.0);
    const int lowerCount = int(std::lround(wanted));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i)
        radii[size_t(i)] = ((i < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

// Division by a divisor fixed for a whole blur, as a multiplication: exact for every n with n × divisor below 2³²,
// which rounded sums of 8-bit values hold for any box narrower than 4096.
class Divider
{
public:
    explicit Divider(uint divisor)
        : m_multiplier((quint64(1) << 32) / divisor + 1)
    {
    }
    uint operator()(uint n) const { return uint((n * m_multiplier) >> 32); }

private:
    quint64 m_multiplier;
};

// A running-sum box blur of one row or column of `count` values `stride` apart.
void boxBlurLine(uchar *line, int count, int stride, int radius, std::vector<uchar> &scratch)
{
    if (radius <= 0 || count <= 0)
        return;
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[i * stride];
    const uchar *in = scratch.data();
    const int width = 2 * radius + 1;
    const Divider divide{uint(width)};
    const uint half = uint(width / 2);
    uint sum = 0;
    for (int i = 0; i <= radius && i < count; ++i)
        sum += in[i];
    // Where both the value leaving and the one entering the box lie on the line, neither needs a check.
    const int steadyFrom = std::min(radius, count);
    const int steadyTo = std::max(steadyFrom, count - radius - 1);
    int i = 0;
    for (; i < steadyFrom; ++i) {
        line[i * stride] = uchar(divide(sum + half));
        if (i + radius + 1 < count)
            sum += in[i + radius + 1];
    }
    for (; i < steadyTo; ++i) {
        line[i * stride] = uchar(divide(sum + half));
        sum += uint(in[i + radius + 1]) - uint(in[i - radius]);
    }
    for (; i < count; ++i) {
        line[i * stride] = uchar(divide(sum + half));
        if (i - radius >= 0)
            sum -= in[i - radius];
        if (i + radius + 1 < count)
            sum += in[i + radius + 1];
    }
}

// The same box blur down every column at once, a row at a time, so memory is read in order: one running sum per
// column over a copy of the rows.
void boxBlurColumns(QImage &alpha, int radius, std::vector<int> &sums, QImage &rows)
{
    const int width = alpha.width();
    const int height = alpha.height();
    if (radius <= 0 || width <= 0 || height <= 0)
        return;
    rows = alpha.copy();
    sums.assign(size_t(width), 0);
    const int span = 2 * radius + 1;
    for (int i = 0; i <= radius && i < height; ++i) {
        const uchar *line = rows.constScanLine(i);
        for (int x = 0; x < width; ++x)
            sums[size_t(x)] += line[x];
    }
    const Divider divide{uint(span)};
    for (int y = 0; y < height; ++y) {
        uchar *out = alpha.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x] = uchar(divide(uint(sums[size_t(x)] + span / 2)));
        const int leaving = y - radius;
        const int entering = y + radius + 1;
        if (leaving >= 0) {
            const uchar *line = rows.constScanLine(leaving);
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] -= line[x];
        }
        if (entering < height) {
            const uchar *line = rows.constScanLine(entering);
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] += line[x];
        }
    }
}

void gaussianBlur(QImage &alpha, qreal sigma)
{
    std::vector<uchar> scratch;
    std::vector<int> sums;
    QImage rows;
    const int width = alpha.width();
    const int height = alpha.height();
    for (const int radius : boxRadii(sigma)) {
        for (int y = 0; y < height; ++y)
            boxBlurLine(alpha.scanLine(y), width, 1, radius, scratch);
        boxBlurColumns(alpha, radius, sums, rows);
    }
}

// The blurred, coloured shadow of a shape of `size`, which is small enough to be a stand-in for larger shapes:
// its middle row and column are stretched to make them. Made once per process, and kept for the next start.
QPixmap blurredShape(const QSizeF &size, qreal cornerRadius, qreal radius, const QColor &color, qreal dpr)
{
    // Looked up for every shadow painted: the numbers themselves make the key, as formatting them costs more
    // than the rest of the lookup.
    const std::array<double, 6> parts{size.width(), size.height(), cornerRadius, radius, dpr, double(color.rgba())};
    const QString key = u"pelko-shadow-made:"_s +
                        QStringView(reinterpret_cast<const char16_t *>(parts.data()), qsizetype(sizeof(parts) / 2));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const QString keptKey = u"pelko-shadow:%1x%2:%3:%4:%5:%6"_s.arg(size.width())
                                .arg(size.height())
                                .arg(cornerRadius)
                                .arg(radius)
                                .arg(dpr)
                                .arg(qulonglong(color.rgba()), 8, 16, QLatin1Char('0'));
    const int pad = padFor(radius);
    const QSize pixels((QSizeF(size.width() + 2 * pad, size.height() + 2 * pad) * dpr).toSize());
    QImage colored = keptPicture(keptKey);
    if (colored.size() != pixels) {
        QImage mask(pixels, QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(dpr, dpr);
            painter.fillPath(continuousRoundedRect(QRectF(QPointF(pad, pad), size), cornerRadius), Qt::black);
        }
        gaussianBlur(mask, radius * dpr);
        colored = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        colored.fill(color);
        {
            QPainter painter(&colored);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(0, 0, mask);
        }
        keepPicture(keptKey, colored);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(colored));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// Whether a piece of the stand-in drawn into `target` looks the same without smoothing. The middle row and column
// of the stand-in do not change along the way they are stretched (they are one point long that way), so only the
// other way matters: there the piece must lie on whole device pixels, unscaled. The smoothed draw of a piece as
// long as an island's side resamples every pixel of it; the plain one copies them.
bool stretchesAlike(const QTransform &device, qreal dpr, const QRectF &target, bool middleRow, bool middleColumn)
{
    if (!middleRow && !middleColumn)
        return false;
    // The stand-in was drawn at `dpr` pixels a point: any other scale resamples it the other way too.
    if (device.type() > QTransform::TxScale || !qFuzzyCompare(device.m11(), dpr) || !qFuzzyCompare(device.m22(), dpr))
        return false;
    const QRectF placed = device.mapRect(target);
    const auto whole = [](qreal value) { return std::abs(value - std::round(value)) < 1e-6; };
    const bool acrossWhole = whole(placed.left()) && whole(placed.right());
    const bool downWhole = whole(placed.top()) && whole(placed.bottom());
    // Stretched across (the middle column), it must sit on whole pixels down, and the other way round.
    return (middleColumn || acrossWhole) && (middleRow || downWhole);
}

// Where `painter` can still leave pixels, in device pixels: its raster device, within the region being painted and
// its clip. Anything else (a picture, a printer) reports the whole plane, as anything drawn there may count.
QRectF paintableArea(QPainter &painter)
{
    constexpr qreal kEverywhere = 1e9;
    const QRectF everywhere(-kEverywhere, -kEverywhere, 2 * kEverywhere, 2 * kEverywhere);
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *target = engine ? engine->paintDevice() : nullptr;
    if (!engine || engine->type() != QPaintEngine::Raster || !target || target->devType() != QInternal::Image)
        return everywhere;
    QRectF area(0, 0, target->width(), target->height());
    if (const QRegion system = engine->systemClip(); !system.isEmpty())
        area &= QRectF(system.boundingRect());
    if (painter.hasClipping())
        area &= painter.deviceTransform().mapRect(painter.clipBoundingRect());
    return area;
}

// One shadow; `covered`: the shape is then painted opaque over it or cut out of it, so its inside is left out.
void paintShadow(QPainter &painter, const QRectF &shape, qreal cornerRadius, const QColor &color, qreal radius,
                 const QPointF &offset, bool covered);

} // namespace shadow_detail

QMarginsF shadowMargins(const QList<Shadow> &shadows)
{
    QMarginsF margins;
    for (const Shadow &shadow : shadows) {
        const qreal pad = shadow_detail::padFor(shadow.radius);
        margins.setLeft(std::max(margins.left(), pad - shadow.offset.x()));
        margins.setRight(std::max(margins.right(), pad + shadow.offset.x()));
        margins.setTop(std::max(margins.top(), pad - shadow.offset.y()));
        margins.setBottom(std::max(margins.bottom(), pad + shadow.offset.y()));
    }
    return margins;
}

void paintShadow(QPainter &painter, const QRectF &shape, qreal cornerRadius, const QColor &color, qreal radius,
                 const QPointF &offset)
{
    shadow_detail::paintShadow(painter, shape, cornerRadius, color, radius, offset, false);
}

namespace shadow_detail {

void paintShadow(QPainter &painter, const QRectF &shape, qreal cornerRadius, const QColor &color, qreal radius,
                 const QPointF &offset, bool covered)
{
    if (color.alpha() == 0 || shape.isEmpty())
        return;
    const QRectF placed = shape.translated(offset);
    if (radius <= 0) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(placed, cornerRadius), color);
        painter.restore();
        return;
    }
    const int pad = shadow_detail::padFor(radius);
    // The stand-in keeps the corners and a straight stretch at least as long as the blur reaches.
    const qreal corner = std::min(cornerRadius * 1.28, std::min(shape.width(), shape.height()) / 2);
    const qreal span = std::ceil(corner + pad) + 1;
    const QSizeF standIn(std::min(shape.width(), 2 * span + 1), std::min(shape.height(), 2 * span + 1));
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = shadow_detail::blurredShape(standIn, cornerRadius, radius, color, dpr);

    // Three columns and rows: fixed outer ones from the stand-in, the middle ones stretched.
    const qreal outerX = std::min(span + pad, (standIn.width() + 2 * pad) / 2);
    const qreal outerY = std::min(span + pad, (standIn.height() + 2 * pad) / 2);
    const std::array<qreal, 4> sourceX{0, outerX, standIn.width() + 2 * pad - outerX, standIn.width() + 2 * pad};
    const std::array<qreal, 4> sourceY{0, outerY, standIn.height() + 2 * pad - outerY, standIn.height() + 2 * pad};
    const qreal left = placed.left() - pad;
    const qreal top = placed.top() - pad;
    const std::array<qreal, 4> targetX{left, left + outerX, placed.right() + pad - outerX, placed.right() + pad};
    const std::array<qreal, 4> targetY{top, top + outerY, placed.bottom() + pad - outerY, placed.bottom() + pad};
    // Whole pixels of the shape clear of its corners, which a covering fill paints over in full.
    const qreal reach = std::ceil(cornerRadius * 1.28) + 1;
    const QRectF inside = shape.adjusted(reach, reach, -reach, -reach);
    painter.save();
    const QTransform device = painter.deviceTransform();
    // A window-tall shadow painted for a small part of the window (a layer piece, a changed row) draws only the
    // pieces that reach that part: each draw costs its setting up even where nothing of it lands.
    const QRectF paintable = paintableArea(painter).adjusted(-1, -1, 1, 1);
    for (size_t row = 0; row < 3; ++row) {
        for (size_t column = 0; column < 3; ++column) {
            const QRectF target(QPointF(targetX[column], targetY[row]), QPointF(targetX[column + 1], targetY[row + 1]));
            if (covered && row == 1 && column == 1 && inside.contains(target))
                continue;
            const QRectF source(QPointF(sourceX[column], sourceY[row]) * dpr,
                                QPointF(sourceX[column + 1], sourceY[row + 1]) * dpr);
            if (target.width() > 0 && target.height() > 0 && source.width() > 0 && source.height() > 0) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform,
                                      !shadow_detail::stretchesAlike(device, dpr, target, row == 1, column == 1));
                // The middle row is one point of the stand-in stretched down a whole side: drawn in pieces of the
                // same source, which look the same, none tall enough to be handed to Qt's worker threads. The
                // pieces meet on whole device pixels, so no row is drawn twice or left out.
                const qreal top = target.top() * device.m22() + device.dy();
                const qreal bottom = target.bottom() * device.m22() + device.dy();
                const int pieces = row == 1 && device.type() <= QTransform::TxScale && device.m22() > 0
                                       ? int(std::ceil((bottom - top) / kRowsDrawnInPlace))
                                       : 1;
                const auto edge = [&](int piece) {
                    if (piece == 0)
                        return target.top();
                    if (piece == pieces)
                        return target.bottom();
                    return (std::round(top + (bottom - top) * piece / pieces) - device.dy()) / device.m22();
                };
                for (int piece = 0; piece < pieces; ++piece) {
                    const qreal from = edge(piece);
                    const QRectF placedPiece(target.left(), from, target.width(), edge(piece + 1) - from);
                    if (device.mapRect(placedPiece).intersects(paintable))
                        painter.drawPixmap(placedPiece, pixmap, source);
                }
            }
        }
    }
    painter.restore();
}

} // namespace shadow_detail

void paintShadows(QPainter &painter, const QRectF &shape, qreal cornerRadius, const QList<Shadow> &shadows,
                  ColorScheme scheme)
{
    for (const Shadow &shadow : shadows)
        paintShadow(painter, shape, cornerRadius, shadow.color.resolved(scheme), shadow.radius, shadow.offset);
}

void paintShadowsAround(QPainter &painter, const QRectF &shape, qreal cornerRadius, const QList<Shadow> &shadows,
                        ColorScheme scheme)
{
    for (const Shadow &shadow : shadows)
        shadow_detail::paintShadow(painter, shape, cornerRadius, shadow.color.resolved(scheme), shadow.radius,
                                   shadow.offset, true);
}

void blurAlpha(QImage &alpha, qreal sigma)
{
    if (sigma > 0 && alpha.format() == QImage::Format_Alpha8)
        shadow_detail::gaussianBlur(alpha, sigma);
}

} // namespace pelko
