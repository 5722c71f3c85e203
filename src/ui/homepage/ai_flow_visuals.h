#pragma once
// The colours of the ask card's decorations and the band of light that sweeps across the ask input when it gains
// focus. The colour lists read the current theme at each call, so a view that asks for them when it paints follows
// a theme switch at its next paint.
#include "model/color_theme.h"
#include "ui/kit/adaptive_color.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace pelko {

// The turning background: four colours whose last equals the first, so the turn closes without a seam. The
// default theme has its own pale pairs; other themes take mesh entries 0, 1, 3 and 0. A theme with fewer mesh
// colours takes the missing ones from its brand pair, so the list is always whole.
QList<AdaptiveColor> askCardGradientColors(const ColorTheme &theme);
QList<AdaptiveColor> askCardGradientColors();
// The ring around the card: six fixed colours for the default theme; for others the brand colour, its lightened
// tone twice, its deepened tone and the brand colour again.
QList<AdaptiveColor> aiRingColors(const ColorTheme &theme);
QList<AdaptiveColor> aiRingColors();
// The seven colours of the focus light, pink to pink; the same in every theme and look.
QList<AdaptiveColor> aiFlowColors();

// The band of the seven flow colours, blurred, at `sweep` (0: just past the right edge, 1: just past the left).
struct AIFlowSweep {
    static constexpr qreal kPaddedBlur = 16;
    static constexpr qreal kPlainBlur = 12;
    static constexpr qreal kHeightFactor = 1.6;

    qreal sweep = 0;
    bool pad = true;

    qreal bandWidth(qreal width) const { return (pad ? 0.5 : 0.65) * width; }
    qreal blurRadius() const { return pad ? kPaddedBlur : kPlainBlur; }
    // The band's centre across a view `width` wide.
    qreal centerX(qreal width) const;
    qreal opacity() const;
    // The band before blurring, in the coordinates of a view of `size`: taller than the view, centred on it.
    QRectF bandRect(const QSizeF &size) const;

    // The blurred band for a view of `size` at `pixelsPerPoint`; its own margins hold the blur. It depends on the
    // size and `pad` only, so a view keeps it while the band moves.
    QImage renderBand(const QSizeF &size, qreal pixelsPerPoint) const;
    // How far the blurred band reaches beyond bandRect() on every side.
    qreal blurMargin() const { return 3 * blurRadius(); }
    // Draws `band` (from renderBand) at the current position and opacity.
    void paint(QPainter &painter, const QSizeF &size, const QImage &band) const;
};

} // namespace pelko
