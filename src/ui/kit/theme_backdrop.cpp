/*
 * Paints a theme's backdrop from a cached pixmap. At each paint paintEvent() reads the current
 * theme and scheme, calls backdropPixmap() when the cache key no longer matches, and copies the
 * exposed part; the default theme gets a flat fill and leaves the cache alone. backdropPixmap()
 * keeps no state, so it can also draw a theme that is not in effect.
 */
#include "ui/kit/theme_backdrop.h"

#include "ui/kit/appearance.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

namespace pelko {

ThemeBackdrop::ThemeBackdrop(QWidget *parent)
    : QWidget(parent)
{
    // Qt no longer clears the area before a paint, so both branches of paintEvent() have to cover
    // all of event->rect().
    setAttribute(Qt::WA_OpaquePaintEvent);
    repaintOnColorChange(this);
}

QPixmap ThemeBackdrop::backdropPixmap(const ColorTheme &theme, ColorScheme scheme, QSize size, qreal devicePixelRatio)
{
    // The glows change over hundreds of points, so they are drawn on a small picture and scaled up smoothly: the
    // gradients over every device pixel of a large window cost several times as much and look the same.
    const QSize pixels = size * devicePixelRatio;
    // Rounds up: 1001 points give (1001 + 3) / 4 = 251 pixels. qMax keeps at least one pixel on
    // each side.
    const QSize small(qMax(1, (size.width() + kDetail - 1) / kDetail), qMax(1, (size.height() + kDetail - 1) / kDetail));
    QImage sketch(small, QImage::Format_RGB32);
    const bool dark = scheme == ColorScheme::dark;
    const ColorPair base = theme.backdropColors();
    sketch.fill(QColor::fromRgb(QRgb(dark ? base.dark : base.light)));
    {
        QPainter painter(&sketch);
        // Lets the glows be placed in points. The factor comes from the rounded size, 251 / 1001
        // rather than 1 / 4, so the area fills the sketch exactly.
        painter.scale(qreal(small.width()) / size.width(), qreal(small.height()) / size.height());
        const QRectF area(QPointF(0, 0), QSizeF(size));
        const qreal reach = kGlowReach * qMax(area.width(), area.height());
        const QPointF corners[] = {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()};
        const QList<ColorPair> colours = theme.backdropCorners();
        // A fifth colour and later ones are ignored; with fewer than four, the remaining corners
        // get no glow.
        for (qsizetype i = 0; i < qMin<qsizetype>(colours.size(), 4); ++i) {
            QColor colour = QColor::fromRgb(QRgb(dark ? colours[i].dark : colours[i].light));
            QRadialGradient glow(corners[i], reach);
            glow.setColorAt(0, colour);
            colour.setAlpha(0);
            glow.setColorAt(1, colour);
            painter.fillRect(area, glow);
        }
    }
    QPixmap pixmap(pixels);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), pixels), sketch);
    painter.end();
    // Set after painting, because the target rectangle above is in device pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

void ThemeBackdrop::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const ColorTheme &theme = ThemeStore::shared().current();
    const ColorScheme scheme = Appearance::currentColorScheme();
    // The default theme shows the window colour, which follows the palette the shell applied.
    if (theme.isDefault()) {
        painter.fillRect(event->rect(), themeWindowBackground().resolved(scheme));
        return;
    }
    const CacheKey key{theme.id, scheme, size(), devicePixelRatioF()};
    if (m_cache.isNull() || !(key == m_cacheKey)) {
        m_cache = backdropPixmap(theme, scheme, key.size, key.devicePixelRatio);
        m_cacheKey = key;
    }
    const QRect exposed = event->rect();
    // The source rectangle is in device pixels: at ratio 2, an exposed left edge of 10 reads from
    // 20.
    painter.drawPixmap(exposed, m_cache, QRectF(QPointF(exposed.topLeft()) * key.devicePixelRatio,
                                                 QSizeF(exposed.size()) * key.devicePixelRatio));
}

} // namespace pelko
