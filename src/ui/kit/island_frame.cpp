#include "ui/kit/island_frame.h"

#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <vector>

namespace pelko {

namespace island_frame_detail {

// The region's rectangles cut across into pieces short enough to be drawn on the spot (kRowsDrawnInPlace).
std::vector<QRect> rowSlices(const QRegion &region)
{
    std::vector<QRect> slices;
    for (const QRect &rect : region) {
        for (int top = rect.top(); top <= rect.bottom(); top += kRowsDrawnInPlace)
            slices.emplace_back(rect.left(), top, rect.width(), std::min(kRowsDrawnInPlace, rect.bottom() - top + 1));
    }
    return slices;
}

} // namespace island_frame_detail

AdaptiveColor islandBackdropColor()
{
    const ColorPair backdrop = ThemeStore::shared().current().backdropColors();
    return dynamicColor(mixColor(backdrop.light, 0x1A2538, 0.09), mixColor(backdrop.dark, 0x000000, 0.45));
}

QList<Shadow> islandShadow()
{
    const AdaptiveColor color = themeShadowColor();
    return {{color.withOpacity(0.10), 3, {0, 2}}, {color.withOpacity(0.08), 8, {0, 8}}};
}

void islandShadow(QWidget *widget, qreal cornerRadius)
{
    ShapeEffect::of(widget)->setShadows([] { return islandShadow(); }, cornerRadius);
    repaintOnColorChange(widget);
}

std::vector<LayerPiece> paintLayerPieces(const QRegion &band, qreal dpr, const QColor &fill,
                                         const std::function<void(QPainter &)> &paint)
{
    std::vector<LayerPiece> pieces;
    for (const QRect &piece : island_frame_detail::rowSlices(band)) {
        QImage image(piece.size(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(fill);
        QPainter layer(&image);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.translate(-QPointF(piece.topLeft()) / dpr);
        paint(layer);
        layer.end();
        pieces.push_back({piece, std::move(image)});
    }
    return pieces;
}

void drawLayerPieces(QPainter &painter, const std::vector<LayerPiece> &pieces, qreal dpr)
{
    for (const LayerPiece &piece : pieces)
        painter.drawImage(QRectF(QPointF(piece.rect.topLeft()) / dpr, QSizeF(piece.rect.size()) / dpr), piece.image);
}

QString islandLayerKey(const QWidget &widget)
{
    return QStringLiteral("%1:%2:%3x%4:%5")
        .arg(int(Appearance::currentColorScheme()))
        .arg(ThemeStore::shared().current().id)
        .arg(widget.width())
        .arg(widget.height())
        .arg(widget.devicePixelRatioF());
}

IslandBackdrop::IslandBackdrop(QWidget *parent)
    : QWidget(parent)
{
    repaintOnColorChange(this);
}

void IslandBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), islandBackdropColor().color());
}

// The backdrop and shadows where they show over the content: the islands' rounded corners and the gap between them.
// A mask keeps it to those places, so the content repaints without it everywhere else.
class IslandFrame::Overlay : public QWidget
{
public:
    explicit Overlay(IslandFrame *frame) : QWidget(frame), m_frame(frame)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void refresh()
    {
        setGeometry(m_frame->rect());
        setVisible(m_frame->isOn());
        // Whole points inside the islands are the content's own; a point an island's edge crosses (a split
        // between whole points) is not.
        setMask(QRegion(m_frame->contentRect().toAlignedRect()) - m_frame->islandInsides(1));
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_frame->paintSurroundings(painter);
    }

private:
    IslandFrame *m_frame;
};

IslandFrame::IslandFrame(QWidget *parent)
    : QWidget(parent)
    , m_overlay(new Overlay(this))
{
    repaintOnColorChange(this);
    repaintOnColorChange(m_overlay);
    relayout();
}

void IslandFrame::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    relayout();
}

void IslandFrame::setPanel(qreal panel)
{
    if (panel == m_panel)
        return;
    m_panel = panel;
    relayout();
}

void IslandFrame::setFill(QWidget *fill)
{
    if (m_fill && m_fill != fill)
        m_fill->deleteLater();
    m_fill = fill;
    if (fill) {
        fill->setParent(this);
        fill->show();
    }
    relayout();
}

void IslandFrame::setContent(QWidget *content)
{
    if (m_content && m_content != content)
        m_content->deleteLater();
    m_content = content;
    if (content) {
        content->setParent(this);
        content->show();
    }
    relayout();
}

QRectF IslandFrame::contentRect() const
{
    const QRectF all = rect();
    return m_on ? all.adjusted(kPadding, kPadding, -kPadding, -kPadding) : all;
}

void IslandFrame::relayout()
{
    const QRect area = contentRect().toAlignedRect();
    if (m_fill) {
        m_fill->setGeometry(area);
        m_fill->lower();
    }
    if (m_content) {
        m_content->setGeometry(area);
        m_content->raise();
    }
    m_overlay->refresh();
    update();
}

void IslandFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void IslandFrame::paintEvent(QPaintEvent *)
{
    if (!m_on)
        return;
    QPainter painter(this);
    paintSurroundings(painter);
}

QRegion IslandFrame::islandInsides(qreal scale) const
{
    // Each island's inner cross: the whole pixels well inside it (its corners' curve reaches about 1.28 radii in),
    // less one for the smoothed edge.
    QRegion insides;
    const auto whole = [scale](const QRectF &logical) {
        const QRectF r(logical.topLeft() * scale, logical.size() * scale);
        const int left = int(std::ceil(r.left())) + 1, top = int(std::ceil(r.top())) + 1;
        const int right = int(std::floor(r.right())) - 1, bottom = int(std::floor(r.bottom())) - 1;
        return right > left && bottom > top ? QRegion(left, top, right - left, bottom - top) : QRegion();
    };
    for (const IslandShape &island : islands()) {
        const qreal reach = std::ceil(island.cornerRadius * 1.28) + 1;
        const QRectF r = island.rect;
        insides += whole(r.adjusted(reach, 0, -reach, 0));
        insides += whole(r.adjusted(0, reach, 0, -reach));
    }
    return insides;
}

void IslandFrame::paintSurroundings(QPainter &painter) const
{
    const ColorScheme scheme = Appearance::currentColorScheme();
    const qreal dpr = devicePixelRatioF();
    const QString key = islandLayerKey(*this) + QStringLiteral(":%1").arg(m_panel);
    if (key != m_surroundingsKey) {
        // Backdrop and shadows with the islands cut out, edges smoothed; painted over the content's corners and
        // the gap, so it is drawn once per size, split and look and then only copied. Only the band around the
        // islands and their corners is drawn (in a few pictures, one per rectangle of that band): inside them
        // the layer is clear, and a window-sized picture cost more to fill, draw and copy than all the rest.
        const QList<Shadow> shadows = islandShadow();
        const QList<IslandShape> shapes = islands();
        const QPainterPath cut = islandPair().path(contentRect());
        const QRegion band = QRegion(QRect(QPoint(0, 0), (QSizeF(size()) * dpr).toSize())) - islandInsides(dpr);
        m_surroundings = paintLayerPieces(band, dpr, islandBackdropColor().resolved(scheme), [&](QPainter &layer) {
            for (const IslandShape &island : shapes)
                paintShadowsAround(layer, island.rect, island.cornerRadius, shadows, scheme);
            layer.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            layer.fillPath(cut, Qt::black);
        });
        m_surroundingsKey = key;
    }
    drawLayerPieces(painter, m_surroundings, dpr);
}

HeroReveal::HeroReveal(const QUuid &projectID, QWidget *parent)
    : QWidget(parent)
    , m_projectID(projectID)
{
    repaintOnColorChange(this);
}

void HeroReveal::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeSurfaceColor().color());
}

} // namespace pelko
