#include "ui/onboarding/glass_tone.h"

#include "ui/kit/theme_store.h"
#include "ui/onboarding/glass_effects.h"

#include <QLinearGradient>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace pelko {
namespace glass_tone_detail {

constexpr std::array<qreal, 5> kBodyLocations{0, 0.28, 0.52, 0.78, 1};

const GlassTone &find(const std::array<GlassTone, 8> &tones, QStringView id)
{
    for (const GlassTone &tone : tones) {
        if (tone.id == id)
            return tone;
    }
    return tones.front();
}

void fillWith(QPainter &painter, const QPainterPath &path, const QBrush &brush)
{
    QPainterPath filled = path;
    filled.setFillRule(Qt::WindingFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(filled, brush);
    painter.restore();
}

// One blurred shadow of the path, on one side of it.
struct ShadowStep {
    QColor color;
    qreal radius = 0;
    QPointF offset;
    ShadowSide side = ShadowSide::inside;
    std::optional<RoundMask> mask;
};

ShadowStep dropShadow(const GlassTone &tone, qreal D, qreal S)
{
    return {glassShadowColor(tone, D), 34 * S, QPointF(0, 34 * S), ShadowSide::outside, std::nullopt};
}

ShadowStep glow(const GlassTone &tone, qreal D, qreal S)
{
    return {glassGlowColor(tone, D), 9 * S, QPointF(0, 8 * S), ShadowSide::outside, std::nullopt};
}

ShadowStep caustic(const QTransform &T, quint32 glowColor, qreal S)
{
    return {glassColor(glowColor, 0.95), 9 * S, QPointF(0, -19 * S), ShadowSide::inside,
            RoundMask{T.map(QPointF(99, 390)), 250 * S}};
}

// The highlight layers, each at opacity D.
std::vector<ShadowStep> highlights(const QTransform &T, const GlassTone &tone, qreal D, qreal S)
{
    std::vector<ShadowStep> steps;
    for (const GlassHighlight &layer : glassHighlightLayers(tone, S)) {
        ShadowStep step = layer.caustic ? caustic(T, tone.glow, S)
                                        : ShadowStep{layer.color, layer.radius, layer.offset, ShadowSide::inside,
                                                     std::nullopt};
        step.color.setAlphaF(float(step.color.alphaF() * std::clamp<qreal>(D, 0, 1)));
        steps.push_back(step);
    }
    return steps;
}

int padFor(const QPainter &painter, const std::vector<ShadowStep> &steps)
{
    int pad = 0;
    for (const ShadowStep &step : steps)
        pad = std::max(pad, shadowPad(painter, step.radius, step.offset));
    return pad;
}

bool sameSteps(const std::vector<ShadowStep> &a, const std::vector<ShadowStep> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const ShadowStep &x, const ShadowStep &y) {
        return x.color == y.color && x.radius == y.radius && x.offset == y.offset && x.side == y.side
               && x.mask.has_value() == y.mask.has_value()
               && (!x.mask || (x.mask->centre == y.mask->centre && x.mask->radius == y.mask->radius));
    });
}

// The composed steps of the last few pictures. A glass picture that is drawn again unchanged (a held frame, a
// repaint of the window around it) skips its blurs.
struct KeptSteps {
    QPainterPath path;
    QTransform device;
    std::vector<ShadowStep> steps;
    EffectLayer layer;
};
constexpr qsizetype kKeptSteps = 4;

QList<KeptSteps> &keptSteps()
{
    static QList<KeptSteps> kept;
    return kept;
}

QTransform deviceTransform(const QPainter &painter)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return painter.worldTransform() * QTransform::fromScale(ratio, ratio);
}

// Each step in a layer of its own: drawn one over the other in one offscreen picture, which is the same, since
// source-over composition is associative; the picture is drawn once. Steps that only shade the inside need a
// picture no larger than the shape. `coverage` is made when first needed.
EffectLayer renderedSteps(const QPainter &painter, const QPainterPath &path, const std::vector<ShadowStep> &steps,
                          std::optional<PathCoverage> &coverage, int pad)
{
    if (!coverage)
        coverage = pathCoverage(painter, path, pad);
    const bool onlyInside = std::all_of(steps.cbegin(), steps.cend(),
                                        [](const ShadowStep &step) { return step.side == ShadowSide::inside; });
    EffectLayer layer = onlyInside ? layerOver(painter, *coverage, coverage->shape) : layerOver(painter, *coverage);
    for (const ShadowStep &step : steps)
        addShadow(layer, *coverage, step.color, step.radius, step.offset, step.side, step.mask);
    return layer;
}

// renderedSteps, kept for the next few pictures.
EffectLayer composedSteps(QPainter &painter, const QPainterPath &path, const std::vector<ShadowStep> &steps,
                          std::optional<PathCoverage> &coverage, int pad)
{
    QList<KeptSteps> &kept = keptSteps();
    const QTransform device = deviceTransform(painter);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept[i].device == device && sameSteps(kept[i].steps, steps) && kept[i].path == path) {
            kept.move(i, 0);
            return kept.first().layer;
        }
    }
    EffectLayer layer = renderedSteps(painter, path, steps, coverage, pad);
    kept.prepend(KeptSteps{path, device, steps, layer});
    if (kept.size() > kKeptSteps)
        kept.removeLast();
    return layer;
}

// Most of a shadow picture is clear: the inside of the shape under the body, the middle of the shape above it.
// Drawing only the tiles near something painted makes a frame cost what its edges cost.
constexpr int kTile = 32;
struct TileRun {
    int row = 0;
    int first = 0;
    int last = 0;
};

QList<TileRun> paintedTiles(const QImage &image)
{
    const int columns = (image.width() + kTile - 1) / kTile;
    const int rows = (image.height() + kTile - 1) / kTile;
    std::vector<uchar> painted(size_t(columns * rows), 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *tiles = painted.data() + size_t((y / kTile) * columns);
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != 0)
                tiles[x / kTile] = 1;
        }
    }
    // A tile next to a painted one is drawn too: a scaled drawing reads a pixel or so across its edge.
    QList<TileRun> runs;
    for (int row = 0; row < rows; ++row) {
        int start = -1;
        for (int column = 0; column <= columns; ++column) {
            bool near = false;
            for (int r = std::max(0, row - 1); column < columns && r <= std::min(rows - 1, row + 1) && !near; ++r)
                for (int c = std::max(0, column - 1); c <= std::min(columns - 1, column + 1) && !near; ++c)
                    near = painted[size_t(r * columns + c)] != 0;
            if (near && start < 0)
                start = column;
            if (!near && start >= 0) {
                runs.append({row, start, column});
                start = -1;
            }
        }
    }
    return runs;
}

// A glass picture's shadows and highlights are one picture at every zoom: its outline, radii, offsets and the
// caustic's mask are all multiples of the design unit. They are made once in design units, at the resolution of
// the frame that first needs them, and drawn again scaled while later frames stay near that resolution (a blurred
// shape scaled is the scaled shape blurred with a scaled radius), and fainter while the strength falls a little.
// A frame further off makes them anew, so an outline that changes costs what it did.
struct KeptGlass {
    QString tone;
    bool dark = false;
    qreal strength = 0;
    // Line scale per design unit.
    qreal lineScale = 0;
    // In design units, on a fine grid.
    QPainterPath outline;
    // Device pixels per design unit, and where the design origin fell within its device pixel.
    qreal resolution = 0;
    QPointF origin;
    EffectLayer below;
    EffectLayer above;
    // Per layer, the runs of tiles (kTile pixels square, as first and past-last column in a row) worth drawing;
    // found when the picture is first drawn again, so a picture drawn once costs nothing more.
    std::optional<QList<TileRun>> belowTiles;
    std::optional<QList<TileRun>> aboveTiles;
};
constexpr qsizetype kKeptGlass = 3;
// How far a kept picture is scaled: within these a blur of a pixel or two looks the same.
constexpr qreal kSmallestZoom = 0.8;
constexpr qreal kLargestZoom = 1.15;
constexpr qreal kLowestStrengthShare = 0.8;

QList<KeptGlass> &keptGlass()
{
    static QList<KeptGlass> kept;
    return kept;
}

// A picture of `glass` placed where `place` (design units to device pixels) puts it, at `opacity`.
struct ZoomedGlass {
    KeptGlass glass;
    QTransform place;
    qreal opacity = 1;
};

// On a grid of 1/1024 design unit: frames that differ only in their zoom give one outline, round-off aside.
QPainterPath onDesignGrid(const QPainterPath &path)
{
    QPainterPath grid = path;
    for (int i = 0; i < grid.elementCount(); ++i) {
        const QPainterPath::Element element = grid.elementAt(i);
        grid.setElementPositionAt(i, std::round(element.x * 1024) / 1024, std::round(element.y * 1024) / 1024);
    }
    return grid;
}

bool isUniformScale(const QTransform &transform)
{
    return transform.type() <= QTransform::TxScale && transform.m11() > 0
           && qFuzzyCompare(transform.m11(), transform.m22());
}

// The shadows (below the body) and highlights (above it) of a full glass picture, kept or made; none when the
// picture is turned or sheared.
std::optional<ZoomedGlass> zoomedGlass(const QPainter &painter, const QPainterPath &path, const QTransform &T,
                                       const GlassTone &tone, qreal D, qreal S)
{
    const QTransform place = T * deviceTransform(painter);
    if (!isUniformScale(T) || !isUniformScale(place))
        return std::nullopt;
    const qreal lineScale = std::round(S / T.m11() * 65536) / 65536;
    const QPainterPath outline = onDesignGrid(T.inverted().map(path));
    QList<KeptGlass> &kept = keptGlass();
    qsizetype best = -1;
    qreal bestDistance = 0;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const KeptGlass &glass = kept[i];
        const qreal zoom = place.m11() / glass.resolution;
        if (glass.tone != tone.id || glass.dark != tone.dark || glass.lineScale != lineScale || D > glass.strength
            || D < glass.strength * kLowestStrengthShare || zoom < kSmallestZoom || zoom > kLargestZoom
            || glass.outline != outline)
            continue;
        const qreal distance = std::abs(std::log(zoom));
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best >= 0) {
        kept.move(best, 0);
        KeptGlass &glass = kept.first();
        if (!glass.belowTiles) {
            glass.belowTiles = paintedTiles(glass.below.image);
            glass.aboveTiles = paintedTiles(glass.above.image);
        }
        return ZoomedGlass{glass, place, D / glass.strength};
    }
    KeptGlass made{tone.id, tone.dark, D, lineScale, outline, place.m11(),
                   QPointF(place.dx() - std::floor(place.dx()), place.dy() - std::floor(place.dy())), {}, {}};
    // Painted as the frame itself would be, in its pixel grid.
    QImage canvas(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter frame(&canvas);
    frame.setWorldTransform(QTransform::fromScale(made.resolution, made.resolution)
                            * QTransform::fromTranslate(made.origin.x(), made.origin.y()));
    const std::vector<ShadowStep> below{dropShadow(tone, D, lineScale), glow(tone, D, lineScale)};
    const std::vector<ShadowStep> above = highlights(QTransform(), tone, D, lineScale);
    const int pad = std::max(padFor(frame, below), padFor(frame, above));
    std::optional<PathCoverage> coverage;
    made.below = renderedSteps(frame, outline, below, coverage, pad);
    made.above = renderedSteps(frame, outline, above, coverage, pad);
    kept.prepend(made);
    if (kept.size() > kKeptGlass)
        kept.removeLast();
    return ZoomedGlass{made, place, 1};
}

void drawZoomed(QPainter &painter, const ZoomedGlass &zoomed, const EffectLayer &layer,
                const std::optional<QList<TileRun>> &tiles)
{
    if (layer.isNull() || !(zoomed.opacity > 0))
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal zoom = zoomed.place.m11() / zoomed.glass.resolution;
    // The layer's top left pixel in the target's device pixels: on the grid when the zoom is the one it was made at.
    QPointF at = QPointF(zoomed.place.dx(), zoomed.place.dy())
                 + (QPointF(layer.area.topLeft()) - zoomed.glass.origin) * zoom;
    const bool unscaled = std::abs(zoom - 1) < 1e-9;
    if (unscaled)
        at = QPointF(std::round(at.x()), std::round(at.y()));
    // Tile edges in device pixels, rounded, so that neighbouring tiles share their edge and no pixel is drawn twice.
    const auto edgeX = [&](int column) { return int(std::lround(at.x() + column * kTile * zoom)); };
    const auto edgeY = [&](int row) { return int(std::lround(at.y() + row * kTile * zoom)); };
    QImage image = layer.image;
    image.setDevicePixelRatio(1);
    const QTransform world = QTransform::fromScale(zoom / ratio, zoom / ratio)
                             * QTransform::fromTranslate(at.x() / ratio, at.y() / ratio);
    painter.save();
    painter.setOpacity(painter.opacity() * std::min<qreal>(zoomed.opacity, 1));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !unscaled);
    // A picture just made is drawn where it was made, whole.
    if (!tiles) {
        painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        painter.drawImage(at, image);
        painter.restore();
        return;
    }
    for (const TileRun &run : *tiles) {
        const QRect device(QPoint(edgeX(run.first), edgeY(run.row)),
                           QPoint(edgeX(run.last) - 1, edgeY(run.row + 1) - 1));
        if (device.isEmpty())
            continue;
        painter.save();
        painter.setWorldTransform(QTransform());
        painter.setClipRect(QRectF(device.x() / ratio, device.y() / ratio, device.width() / ratio,
                                   device.height() / ratio),
                            Qt::IntersectClip);
        if (unscaled) {
            painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
            painter.drawImage(at, image);
        } else {
            painter.setWorldTransform(world);
            painter.drawImage(QPointF(), image);
        }
        painter.restore();
    }
    painter.restore();
}

void paintSteps(QPainter &painter, const QPainterPath &path, const std::vector<ShadowStep> &steps)
{
    std::optional<PathCoverage> coverage;
    drawEffectLayer(painter, composedSteps(painter, path, steps, coverage, padFor(painter, steps)));
}

} // namespace glass_tone_detail

const std::array<GlassTone, 8> &GlassTone::lightTones()
{
    static const std::array<GlassTone, 8> tones{{
        {u"PelkoBlue"_s, {0x8AB0FA, 0x76A2F9, 0x6698F8, 0x588DF8, 0x4E83F8}, 0xDCEAFF, false},
        {u"Porcelain"_s, {0xBCCEFA, 0x9BB5F8, 0x80A0F4, 0x678DEE, 0x5D84EB}, 0xC7D8FF, false},
        {u"DeepOcean"_s, {0x82B7D3, 0x6FAECE, 0x5EA0C4, 0x5091BA, 0x4984B1}, 0xC8E0EC, false},
        {u"Sage"_s, {0xA9C7B2, 0x9ABEA6, 0x8DB59B, 0x80AC91, 0x74A388}, 0xE6F0E6, false},
        {u"Dusk"_s, {0xDEA9B5, 0xDB9BA9, 0xD18BA2, 0xC37C9D, 0xB5729D}, 0xF7DDDE, false},
        {u"ObsidianGold"_s, {0xD5B97D, 0xD0AF70, 0xC29E5B, 0xB38E49, 0xA7823E}, 0xE6D9C1, false},
        {u"Titanium"_s, {0xC6C9CE, 0x9DA2AA, 0x79808A, 0x626974, 0x575E69}, 0xCACCCF, false},
        {u"AuroraNight"_s, {0x89CFCA, 0x75CCC2, 0x62BBB9, 0x5BA1B0, 0x568CA5}, 0xC5ECE8, false},
    }};
    return tones;
}

const std::array<GlassTone, 8> &GlassTone::darkTones()
{
    static const std::array<GlassTone, 8> tones{{
        {u"PelkoBlue"_s, {0xA1B9E6, 0x7A9AD7, 0x6685C4, 0x5A78B8, 0x5771AE}, 0xBAC8E2, true},
        {u"Porcelain"_s, {0xC2CBE0, 0xA7B3D1, 0x939FBE, 0x8491B1, 0x7E8AA8}, 0xCAD0DF, true},
        {u"DeepOcean"_s, {0xA6CADC, 0x82B1CA, 0x6D99B8, 0x5F8AAC, 0x5B81A4}, 0xBCD1DD, true},
        {u"Sage"_s, {0xC4CBB8, 0xADB69F, 0x9AA68E, 0x8D9E86, 0x879A82}, 0xCFD6CC, true},
        {u"Dusk"_s, {0xD8B4B5, 0xC6989E, 0xB28595, 0xA57A8F, 0x9A748D}, 0xDCC6CE, true},
        {u"ObsidianGold"_s, {0xDBC796, 0xC1A76E, 0xAD8F50, 0xA18140, 0x9C7B3A}, 0xDBCCB0, true},
        {u"Titanium"_s, {0xC8CBD0, 0xB0B4BB, 0x9EA2AA, 0x93979F, 0x8C919A}, 0xD2D4D6, true},
        {u"AuroraNight"_s, {0xA8E7D6, 0x83D3C2, 0x6CB1B1, 0x6698AA, 0x6384A2}, 0xBEE0DC, true},
    }};
    return tones;
}

const GlassTone &GlassTone::forTheme(QStringView themeId, bool dark)
{
    return glass_tone_detail::find(dark ? darkTones() : lightTones(), themeId);
}

const GlassTone &GlassTone::forScheme(ColorScheme scheme)
{
    return forTheme(ThemeStore::shared().current().id, scheme == ColorScheme::dark);
}

QColor GlassTone::color(int n, qreal opacity) const
{
    return glassColor(stops.at(size_t(std::clamp(n, 1, 5) - 1)), opacity);
}

QColor glassColor(quint32 rgb, qreal opacity)
{
    QColor color = QColor::fromRgb(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    color.setAlphaF(float(std::clamp<qreal>(opacity, 0, 1)));
    return color;
}

QGradientStops glassGradientStops(std::span<const quint32> colors, std::span<const qreal> locations, qreal opacity)
{
    QGradientStops stops;
    const size_t count = std::min(colors.size(), locations.size());
    stops.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        stops.append({locations[i], glassColor(colors[i], opacity)});
    return stops;
}

const QGradientStops &glassSheenGradient()
{
    static const QGradientStops stops = [] {
        QGradientStops made;
        for (int i = 0; i <= 16; ++i) {
            const qreal along = (i - 8) * 0.1875;
            const qreal opacity = i == 0 || i == 16 ? 0.0 : 0.34 * std::exp(-3.2 * along * along);
            made.append({i / 16.0, glassColor(0xFFFFFF, opacity)});
        }
        return made;
    }();
    return stops;
}

std::vector<GlassHighlight> glassHighlightLayers(const GlassTone &tone, qreal S)
{
    std::vector<GlassHighlight> layers;
    layers.reserve(5);
    layers.push_back({true, glassColor(tone.glow, 0.95), 9 * S, QPointF(0, -19 * S)});
    layers.push_back({false, tone.color(5, 0.35), 3 * S, QPointF()});
    layers.push_back({false, glassColor(0xFFFFFF, tone.dark ? 0.75 : 0.95), 0.8 * S, QPointF(3.4 * S, 4.2 * S)});
    layers.push_back({false, glassColor(0xFFFFFF, 0.45), 0.8 * S, QPointF(-2.8 * S, -3.2 * S)});
    if (!tone.dark)
        layers.push_back({false, tone.color(4, 0.55), 0.8 * S, QPointF()});
    return layers;
}

QColor glassShadowColor(const GlassTone &tone, qreal D)
{
    return tone.dark ? glassColor(0x000000, 0.45 * D) : tone.color(5, 0.2 * D);
}

QColor glassGlowColor(const GlassTone &tone, qreal D)
{
    return tone.color(5, D * (tone.dark ? 0.22 : 0.16));
}

qreal glassRimWidth(qreal S)
{
    return std::clamp<qreal>(8 * S, 0.8, 3);
}

void glassBodyFill(QPainter &painter, const QPainterPath &path, const QTransform &T, const GlassTone &tone)
{
    QLinearGradient gradient(T.map(QPointF(-194, -384)), T.map(QPointF(168, 333)));
    gradient.setStops(glassGradientStops(tone.stops, glass_tone_detail::kBodyLocations, 0.93));
    glass_tone_detail::fillWith(painter, path, gradient);
}

void glassSheenFill(QPainter &painter, const QPainterPath &path, const QTransform &T)
{
    QLinearGradient gradient(T.map(QPointF(-253.85, 166.225)), T.map(QPointF(171.85, -86.225)));
    gradient.setStops(glassSheenGradient());
    glass_tone_detail::fillWith(painter, path, gradient);
}

void drawGlassShadow(QPainter &painter, const QPainterPath &path, const GlassTone &tone, qreal D, qreal S)
{
    glass_tone_detail::paintSteps(painter, path, {glass_tone_detail::dropShadow(tone, D, S)});
}

void drawGlassGlow(QPainter &painter, const QPainterPath &path, const GlassTone &tone, qreal D, qreal S)
{
    glass_tone_detail::paintSteps(painter, path, {glass_tone_detail::glow(tone, D, S)});
}

void drawInnerShadow(QPainter &painter, const QPainterPath &path, const QColor &color, qreal radius,
                     const QPointF &offset)
{
    glass_tone_detail::paintSteps(painter, path, {{color, radius, offset, ShadowSide::inside, std::nullopt}});
}

void drawGlassCaustic(QPainter &painter, const QPainterPath &path, const QTransform &T, quint32 glow, qreal S)
{
    glass_tone_detail::paintSteps(painter, path, {glass_tone_detail::caustic(T, glow, S)});
}

void drawGlassHighlights(QPainter &painter, const QPainterPath &path, const QTransform &T, const GlassTone &tone,
                         qreal D, qreal S)
{
    glass_tone_detail::paintSteps(painter, path, glass_tone_detail::highlights(T, tone, D, S));
}

void glassRim(QPainter &painter, const QPainterPath &path, const QTransform &T, const GlassTone &tone, qreal S,
              qreal factor)
{
    QLinearGradient gradient(T.map(QPointF(-300, -400)), T.map(QPointF(300, 400)));
    gradient.setStops({{0.0, glassColor(0xFFFFFF, (tone.dark ? 0.6 : 0.8) * factor)},
                       {1.0, glassColor(0xFFFFFF, 0.3 * factor)}});
    QPainterPath outline = path;
    outline.setFillRule(Qt::WindingFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the inner half of the line shows.
    painter.setClipPath(outline, Qt::IntersectClip);
    painter.strokePath(outline, QPen(QBrush(gradient), glassRimWidth(S)));
    painter.restore();
}

void paintGlass(QPainter &painter, const QPainterPath &path, const QTransform &T, const GlassTone &tone, qreal S,
                GlassFinish finish)
{
    paintGlass(painter, path, T, tone, S, finish == GlassFinish::full ? 1.0 : 0.0);
}

void paintGlass(QPainter &painter, const QPainterPath &path, const QTransform &T, const GlassTone &tone, qreal S,
                qreal detail)
{
    const qreal shown = std::isnan(detail) ? 0 : std::max<qreal>(detail, 0);
    const qreal D = std::min<qreal>(shown, 1);
    std::vector<glass_tone_detail::ShadowStep> above;
    EffectLayer aboveLayer;
    std::optional<glass_tone_detail::ZoomedGlass> zoomed;
    if (D > 0)
        zoomed = glass_tone_detail::zoomedGlass(painter, path, T, tone, D, S);
    if (zoomed) {
        glass_tone_detail::drawZoomed(painter, *zoomed, zoomed->glass.below, zoomed->glass.belowTiles);
    } else if (D > 0) {
        // One coverage of the path serves the shadows and the highlights.
        const std::vector<glass_tone_detail::ShadowStep> below{glass_tone_detail::dropShadow(tone, D, S),
                                                               glass_tone_detail::glow(tone, D, S)};
        above = glass_tone_detail::highlights(T, tone, D, S);
        const int pad = std::max(glass_tone_detail::padFor(painter, below), glass_tone_detail::padFor(painter, above));
        std::optional<PathCoverage> coverage;
        drawEffectLayer(painter, glass_tone_detail::composedSteps(painter, path, below, coverage, pad));
        aboveLayer = glass_tone_detail::composedSteps(painter, path, above, coverage, pad);
    }
    glassBodyFill(painter, path, T, tone);
    glassSheenFill(painter, path, T);
    if (zoomed)
        glass_tone_detail::drawZoomed(painter, *zoomed, zoomed->glass.above, zoomed->glass.aboveTiles);
    else
        drawEffectLayer(painter, aboveLayer);
    if (shown < 1)
        glassRim(painter, path, T, tone, S, 1 - shown);
}

} // namespace pelko
