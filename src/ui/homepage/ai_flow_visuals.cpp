/*
 * Makes the colour lists for the ask card's decorations and draws the focus band. The palette
 * functions turn a theme into light/dark pairs, and their overloads without an argument pass in
 * the shared store's current theme. The band takes two stages: renderBand() makes a blurred image
 * for one size and scale, and paint() puts that image at the place and opacity that `sweep` gives.
 * Both take their geometry from bandRect() and blurMargin(), so an image has to be painted with
 * the size and `pad` it was rendered for, or it comes out stretched.
 */
#include "ui/homepage/ai_flow_visuals.h"

#include "ui/kit/dynamic_color.h"
#include "ui/kit/shadow.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/rainbow_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pelko {

namespace ai_flow_visuals_detail {

// Mesh entry `index` of a theme as a light/dark pair; the brand pair stands in for an entry the theme lacks.
AdaptiveColor meshColor(const ColorTheme &theme, qsizetype index)
{
    // The two looks are checked apart: with two light and four dark mesh colours, index 3 pairs
    // the brand's light colour with the mesh's own dark one.
    const ColorValue light = index < theme.meshL.size() ? theme.meshL.at(index) : theme.brandL;
    const ColorValue dark = index < theme.meshD.size() ? theme.meshD.at(index) : theme.brandD;
    return dynamicColor(light, dark);
}

AdaptiveColor fixedColor(qreal red, qreal green, qreal blue)
{
    return AdaptiveColor::fixed(QColor::fromRgbF(float(red), float(green), float(blue)));
}

} // namespace ai_flow_visuals_detail

QList<AdaptiveColor> askCardGradientColors(const ColorTheme &theme)
{
    if (theme.isDefault()) {
        return {dynamicColor(0xDDEBFF, 0x1B2638), dynamicColor(0xDDF4FA, 0x182B30), dynamicColor(0xEAE4FF, 0x231F35),
                dynamicColor(0xDDEBFF, 0x1B2638)};
    }
    QList<AdaptiveColor> colors;
    for (const qsizetype index : {0, 1, 3, 0})
        colors.append(ai_flow_visuals_detail::meshColor(theme, index));
    return colors;
}

QList<AdaptiveColor> askCardGradientColors()
{
    return askCardGradientColors(ThemeStore::shared().current());
}

QList<AdaptiveColor> aiRingColors(const ColorTheme &theme)
{
    using ai_flow_visuals_detail::fixedColor;
    if (theme.isDefault()) {
        return {fixedColor(0.24, 0.48, 0.98), fixedColor(0.25, 0.80, 0.90), fixedColor(0.58, 0.45, 0.98),
                fixedColor(0.96, 0.45, 0.70), fixedColor(1.00, 0.62, 0.30), fixedColor(0.24, 0.48, 0.98)};
    }
    // The same mixes as the theme's lightened and deepened brand tones.
    const AdaptiveColor brand = dynamicColor(theme.brandL, theme.brandD);
    const AdaptiveColor light = dynamicColor(mixColor(theme.brandL, 0xFFFFFF, 0.25), mixColor(theme.brandD, 0xFFFFFF, 0.15));
    // In the dark look both tones are mixed with white, 0.15 for the light one and 0.12 here; the
    // light look alone mixes in black.
    const AdaptiveColor deep = dynamicColor(mixColor(theme.brandL, 0x000000, 0.10), mixColor(theme.brandD, 0xFFFFFF, 0.12));
    return {brand, light, light, deep, brand};
}

QList<AdaptiveColor> aiRingColors()
{
    return aiRingColors(ThemeStore::shared().current());
}

QList<AdaptiveColor> aiFlowColors()
{
    // Built on the first call and kept, which works because these colours do not depend on the
    // theme.
    static const QList<AdaptiveColor> colors = [] {
        QList<AdaptiveColor> list;
        for (const QColor &color : aiFlowPalette())
            list.append(AdaptiveColor::fixed(color));
        return list;
    }();
    return colors;
}

qreal AIFlowSweep::centerX(qreal width) const
{
    const qreal b = bandWidth(width);
    // For a padded view 200 wide the band is 100 wide: sweep 0 centres it at 250, so it spans 200
    // to 300, and sweep 1 at -50, so it spans -100 to 0.
    return (width + b) * (1 - sweep) - b / 2;
}

qreal AIFlowSweep::opacity() const
{
    if (sweep <= 0.8)
        return 0.9;
    // At 0.9 this gives 0.5; the floor keeps a sweep beyond 1 from turning negative.
    return std::max<qreal>(0, (1 - sweep) / 0.2);
}

QRectF AIFlowSweep::bandRect(const QSizeF &size) const
{
    const qreal b = bandWidth(size.width());
    const qreal h = kHeightFactor * size.height();
    // A view 40 high gets a band 64 high whose top lies at -12, so it overhangs by 12 above and
    // below.
    return QRectF(centerX(size.width()) - b / 2, size.height() / 2 - h / 2, b, h);
}

QImage AIFlowSweep::renderBand(const QSizeF &size, qreal pixelsPerPoint) const
{
    const QRectF band = bandRect(size);
    const qreal margin = blurMargin();
    const QSize pixels(int(std::ceil((band.width() + 2 * margin) * pixelsPerPoint)),
                       int(std::ceil((band.height() + 2 * margin) * pixelsPerPoint)));
    // The margins keep the size above zero even for an empty view, so a ratio of zero is what ends
    // here.
    if (pixels.isEmpty())
        return {};
    // The band's shape blurred, then coloured: the colours change slowly across it, so blurring the shape alone
    // looks the same as blurring the coloured band.
    QImage alpha(pixels, QImage::Format_Alpha8);
    // A new QImage holds undefined pixels, and the blur would spread them.
    alpha.fill(0);
    const QRectF inside(margin * pixelsPerPoint, margin * pixelsPerPoint, band.width() * pixelsPerPoint,
                        band.height() * pixelsPerPoint);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // blur works on it.
        QPainter shape(&alpha);
        shape.fillRect(inside, Qt::black);
    }
    blurAlpha(alpha, blurRadius() * pixelsPerPoint);
    QImage image = alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QLinearGradient gradient(inside.left(), 0, inside.right(), 0);
    const QList<AdaptiveColor> colors = aiFlowColors();
    for (qsizetype i = 0; i < colors.size(); ++i)
        gradient.setColorAt(double(i) / double(colors.size() - 1), colors.at(i).light());
    QPainter paint(&image);
    // SourceIn replaces the colour but keeps the alpha already there, which is the blurred shape.
    paint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    paint.fillRect(image.rect(), gradient);
    return image;
}

void AIFlowSweep::paint(QPainter &painter, const QSizeF &size, const QImage &band) const
{
    if (band.isNull())
        return;
    const QRectF shape = bandRect(size);
    const qreal margin = blurMargin();
    painter.save();
    // Multiplied rather than set, so an opacity the caller already put on the painter still
    // counts.
    painter.setOpacity(painter.opacity() * opacity());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shape.adjusted(-margin, -margin, margin, margin), band);
    painter.restore();
}

} // namespace pelko
