/*
 * Draws the miniature with fractions of the target rectangle's width and height, so it scales to
 * any size. The widget keeps only its mode: paintEvent passes it with the current brand color to
 * the static paint, which sets the rounded clip, has paintWindow fill it once or twice, and
 * strokes the edge last. paintWindow sets no clip and leaves its pen and brush changed, so it
 * relies on the save and restore around it in paint.
 */
#include "ui/settings/mac_window_preview.h"

#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace pelko {

namespace mac_window_preview_detail {

QColor grey(qreal level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

} // namespace mac_window_preview_detail

MacWindowPreview::MacWindowPreview(AppearanceMode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
{
    // The brand and edge colors are looked up during each paint and not stored, so new colors need
    // a repaint to show.
    repaintOnColorChange(this);
}

void MacWindowPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_mode, themeBrandColor().color());
}

void MacWindowPreview::paint(QPainter &painter, const QRectF &rect, AppearanceMode mode, const QColor &brand)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = continuousRoundedRect(rect, kCornerRadius);
    painter.setClipPath(outline);
    // System mode takes the light palette here, and the dark pass below then covers half of it.
    paintWindow(painter, rect, mode == AppearanceMode::dark ? kDark : kLight, brand);
    if (mode == AppearanceMode::system) {
        painter.save();
        QPainterPath right;
        right.addRect(QRectF(rect.center().x(), rect.top(), rect.width() / 2, rect.height()));
        // A new clip path replaces the current one, so the half is intersected with the outline;
        // alone it would square off the right corners.
        painter.setClipPath(outline.intersected(right));
        // The full rect is passed, not the half, so both passes lay out alike and the title bar,
        // from 0.37 to 0.59 of the width, continues across the seam at 0.5.
        paintWindow(painter, rect, kDark, brand);
        painter.restore();
    }
    painter.setClipping(false);
    // The outline lies inside the shape: half a point in from its edge.
    QColor edge = primaryTextColor().resolved(Appearance::currentColorScheme());
    edge.setAlphaF(0.14f);
    painter.setPen(QPen(edge, 0.5));
    painter.setBrush(Qt::NoBrush);
    // A 0.5 pen centered 0.25 inside the edge covers 0 to 0.5. The radius shrinks by the same
    // 0.25, to 7.75, to keep the corners parallel.
    painter.drawPath(continuousRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), kCornerRadius - 0.25));
    painter.restore();
}

void MacWindowPreview::paintWindow(QPainter &painter, const QRectF &rect, const Palette &palette, const QColor &brand)
{
    using mac_window_preview_detail::grey;
    const qreal w = rect.width();
    const qreal h = rect.height();
    const qreal x0 = rect.left();
    const qreal y0 = rect.top();
    painter.fillRect(rect, grey(palette.base));
    const QRectF sidebar(x0, y0, 0.32 * w, h);
    painter.fillRect(sidebar, grey(palette.sidebar));
    const QRectF content(sidebar.right(), y0, w - sidebar.width(), h);
    painter.fillRect(content, grey(palette.content));
    painter.setPen(Qt::NoPen);
    const auto capsule = [&painter](const QRectF &r, const QColor &color) {
        painter.fillPath(capsulePath(r), color);
    };

    // The sidebar: window buttons, the brand row and three grey rows.
    const qreal left = sidebar.left() + 0.04 * w;
    qreal y = y0 + 0.07 * h;
    const qreal dot = 0.045 * w;
    const QColor dots[] = {QColor::fromRgbF(1.0f, 0.37f, 0.34f), QColor::fromRgbF(1.0f, 0.74f, 0.18f),
                           QColor::fromRgbF(0.16f, 0.79f, 0.25f)};
    qreal x = left;
    for (const QColor &color : dots) {
        painter.setBrush(color);
        painter.drawEllipse(QRectF(x, y, dot, dot));
        x += dot + 0.022 * w;
    }
    y += dot + 0.02 * h + 0.07 * h;
    capsule(QRectF(left, y, 0.2 * w, 0.06 * h), brand);
    y += 0.06 * h + 0.07 * h;
    for (const qreal width : {0.19, 0.15, 0.19}) {
        capsule(QRectF(left, y, width * w, 0.05 * h), grey(palette.bars));
        y += 0.05 * h + 0.07 * h;
    }

    // The content: a title in its strip, then two cards of two rows.
    const qreal inner = content.left() + 0.05 * w;
    const qreal innerWidth = content.width() - 0.1 * w;
    y = y0;
    capsule(QRectF(inner, y + (0.15 * h - 0.06 * h) / 2, 0.22 * w, 0.06 * h), grey(palette.bars));
    y += 0.15 * h + 0.07 * h;
    const qreal pad = 0.03 * h;
    const qreal row = 0.045 * h;
    // At 160 x 100 this is 6 + 9 + 8 = 23, so the cards start at 22 and 52 and end at 75.
    const qreal cardHeight = 2 * pad + 2 * row + 0.05 * w;
    QColor faded = grey(palette.bars);
    faded.setAlphaF(0.7f);
    for (int card = 0; card < 2; ++card) {
        const QRectF frame(inner, y, innerWidth, cardHeight);
        painter.fillPath(continuousRoundedRect(frame, 0.03 * h), grey(palette.cards));
        capsule(QRectF(inner + pad, y + pad, 0.34 * w, row), grey(palette.bars));
        capsule(QRectF(inner + pad, y + pad + row + 0.05 * w, 0.24 * w, row), faded);
        y += cardHeight + 0.07 * h;
    }
}

} // namespace pelko
