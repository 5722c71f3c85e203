#pragma once
// The tinted glass of the logo and the loading mark: one small palette per colour theme and look (five gradient
// colours from the lightest to the deepest, and one glow colour), and the painting steps that make a filled
// outline look like glass. Every step takes the outline in canvas points; T maps the caller's design units to
// canvas points and S is the line scale in canvas points per design unit, which scales radii, offsets and widths.
// Which steps a picture uses, in which order and at what strength D (0...1), is the caller's choice.
#include "ui/kit/adaptive_color.h"

#include <QColor>
#include <QGradientStops>
#include <QPointF>
#include <QString>
#include <array>
#include <span>
#include <vector>

class QPainter;
class QPainterPath;
class QTransform;

namespace pelko {

struct GlassTone {
    // The colour theme the tone belongs to.
    QString id;
    // Five 0xRRGGBB colours, lightest first.
    std::array<quint32, 5> stops{};
    // The colour of the caustic highlight.
    quint32 glow = 0;
    bool dark = false;

    // The eight tones of each look, built once, in the theme catalogue's order; the first is the fallback.
    static const std::array<GlassTone, 8> &lightTones();
    static const std::array<GlassTone, 8> &darkTones();
    // The tone of the theme in effect (ThemeStore) in `scheme`; the first tone when no tone has its id.
    static const GlassTone &forScheme(ColorScheme scheme);
    static const GlassTone &forTheme(QStringView themeId, bool dark);

    // Colour n of `stops`, counted from 1, at `opacity`.
    QColor color(int n, qreal opacity = 1) const;
};

// An opaque 0xRRGGBB value as an sRGB colour at `opacity`.
QColor glassColor(quint32 rgb, qreal opacity);
// One stop for each pair of colour and location, as many as the shorter list has, at `opacity`.
QGradientStops glassGradientStops(std::span<const quint32> colors, std::span<const qreal> locations, qreal opacity);
// The soft white band of the sheen: 17 stops, built once.
const QGradientStops &glassSheenGradient();

// One highlight layer: an inner shadow, or the caustic (an inner shadow under a round mask).
struct GlassHighlight {
    bool caustic = false;
    QColor color;
    qreal radius = 0;
    QPointF offset;
};
// The layers drawGlassHighlights draws, in order: five for a light tone, four for a dark one.
std::vector<GlassHighlight> glassHighlightLayers(const GlassTone &tone, qreal S);
QColor glassShadowColor(const GlassTone &tone, qreal D);
QColor glassGlowColor(const GlassTone &tone, qreal D);
// The rim's line width in points: 8S, kept within 0.8...3.
qreal glassRimWidth(qreal S);

void glassBodyFill(QPainter &painter, const QPainterPath &path, const QTransform &T, const GlassTone &tone);
void glassSheenFill(QPainter &painter, const QPainterPath &path, const QTransform &T);
// A drop shadow outside the shape only, in its own layer.
void drawGlassShadow(QPainter &painter, const QPainterPath &path, const GlassTone &tone, qreal D, qreal S);
// A tighter, coloured shadow outside the shape only, in its own layer.
void drawGlassGlow(QPainter &painter, const QPainterPath &path, const GlassTone &tone, qreal D, qreal S);
// A shadow inside the shape along the edges that face away from `offset`, in its own layer.
void drawInnerShadow(QPainter &painter, const QPainterPath &path, const QColor &color, qreal radius,
                     const QPointF &offset);
void drawGlassCaustic(QPainter &painter, const QPainterPath &path, const QTransform &T, quint32 glow, qreal S);
// The caustic and the edge highlights, each in its own layer, at strength D.
void drawGlassHighlights(QPainter &painter, const QPainterPath &path, const QTransform &T, const GlassTone &tone,
                         qreal D, qreal S);
// A thin light line along the inside of the edge: the glass of pictures too small for shadows and highlights.
void glassRim(QPainter &painter, const QPainterPath &path, const QTransform &T, const GlassTone &tone, qreal S,
              qreal factor);

// The two usual sets of steps: the full glass (shadow, glow, body, sheen, highlights, at full strength) and the
// flat glass of small pictures (body, sheen, rim).
enum class GlassFinish : quint8 { full, flat };
void paintGlass(QPainter &painter, const QPainterPath &path, const QTransform &T, const GlassTone &tone, qreal S,
                GlassFinish finish);
// Between the two: shadow, glow and highlights at strength `detail` (kept within 0...1; NaN counts as 0), drawn
// only above 0, and the rim faded in by 1 - detail while detail is below 1. 1 is the full glass, 0 the flat one.
void paintGlass(QPainter &painter, const QPainterPath &path, const QTransform &T, const GlassTone &tone, qreal S,
                qreal detail);

} // namespace pelko
