#include "ui/kit/shape_effect.h"

#include "ui/kit/appearance.h"

#include <QBackingStore>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace pelko {

ShapeEffect::ShapeEffect(QObject *parent)
    : QGraphicsEffect(parent)
{
    followChanges();
}

ShapeEffect *ShapeEffect::of(QWidget *widget)
{
    if (auto *existing = qobject_cast<ShapeEffect *>(widget->graphicsEffect()))
        return existing;
    auto *effect = new ShapeEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

void ShapeEffect::setScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    updateBoundingRect();
    update();
    followChanges();
}

void ShapeEffect::setOpacity(qreal opacity)
{
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
    followChanges();
}

void ShapeEffect::setOffset(const QPointF &offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    updateBoundingRect();
    update();
    followChanges();
}

void ShapeEffect::setShadows(ShadowSource shadows, qreal cornerRadius)
{
    m_shadows = std::move(shadows);
    m_cornerRadius = cornerRadius;
    updateBoundingRect();
    update();
    followChanges();
}

bool ShapeEffect::changesNothing() const
{
    return !m_shadows && qFuzzyCompare(m_scale, 1.0) && qFuzzyCompare(m_opacity, 1.0) && m_offset.isNull();
}

void ShapeEffect::followChanges()
{
    // An effect that changes nothing (a fade or bounce at rest) is switched off, so that its widget paints as any
    // other: a widget with an effect switched on below a shadowed one makes that one draw from a picture of itself
    // (see draw()), and Qt then renders the whole shape offscreen before it reaches the window.
    setEnabled(!changesNothing());
}

QList<Shadow> ShapeEffect::shadows() const
{
    return m_shadows ? m_shadows() : QList<Shadow>{};
}

QRectF ShapeEffect::boundingRectFor(const QRectF &rect) const
{
    QRectF bounds = rect + shadowMargins(shadows());
    if (m_scale > 1.0) {
        const QPointF centre = rect.center();
        bounds = bounds.united(QRectF(centre - QPointF(rect.width(), rect.height()) * m_scale / 2,
                                      rect.size() * m_scale));
    }
    if (!m_offset.isNull())
        bounds = bounds.united(bounds.translated(m_offset));
    // Whole points, so the parent repaints every pixel a blurred edge touches.
    return bounds.toAlignedRect();
}

void ShapeEffect::draw(QPainter *painter)
{
    if (m_opacity <= 0)
        return;
    const QRectF shape = sourceBoundingRect(Qt::LogicalCoordinates);
    // A widget without an area draws nothing, and a picture of it has no pixels to paint on.
    if (shape.isEmpty())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->translate(m_offset);
    const bool scaled = !qFuzzyCompare(m_scale, 1.0);
    if (scaled) {
        const QPointF centre = shape.center();
        painter->translate(centre);
        painter->scale(m_scale, m_scale);
        painter->translate(-centre);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
    }
    paintShadows(*painter, shape, m_cornerRadius, shadows(), Appearance::currentColorScheme());
    // A widget shown as it is, straight into the window, with no effect anywhere below it, is drawn in place with
    // drawSource(): the common case (every shadowed button at rest). Anything else is drawn from a picture of
    // itself. drawSource() paints onto the window's device while this effect's painter is still open on it, so a
    // child with an effect of its own (a button on a card) would open a second painter on that device: Qt refuses
    // it ("A paint device can only be painted by one painter at a time") and the child goes unpainted; inside
    // another effect's picture or a grab, drawSource() puts the child in the wrong place. The picture is rendered
    // through one shared painter, in which children with effects paint correctly, and a scaled or faded widget must
    // be drawn that way anyway. The picture costs a walk of the whole window (Qt's render() sends every pending move
    // and resize first), an image and a blend: at start-up about a tenth of the first frame's painting.
    if (!scaled && m_opacity >= 1.0 && m_offset.isNull() && drawsStraightIntoItsWindow(painter)) {
        drawSource(painter);
    } else {
        ++m_picturesDrawn;
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->drawPixmap(offset, pixmap);
    }
    painter->restore();
}

bool ShapeEffect::drawsStraightIntoItsWindow(const QPainter *painter) const
{
    auto *widget = qobject_cast<QWidget *>(parent());
    if (!widget || widget->graphicsEffect() != this)
        return false;
    // The window's own backing store, not a picture that another effect or a grab paints. Qt's pictures of widgets
    // are pixmaps and a window paints into an image, so only an image is compared with the backing store's device.
    // That device is valid only while the window paints: a window that has not painted yet (one whose content a grab
    // lays out before its first frame) may have none, and under a scale other than 1 Qt's own wrapper of it then
    // reads through a null device (X11's backing store makes its image at its first size).
    const QPaintDevice *device = painter->device();
    if (!device || device->devType() != QInternal::Image)
        return false;
    QBackingStore *store = widget->window()->backingStore();
    if (!store || store->size().isEmpty() || device != store->paintDevice())
        return false;
    // Only what will be painted counts: a hidden part (a badge not shown now) paints no effect of its own.
    const QList<QWidget *> below = widget->findChildren<QWidget *>();
    return std::none_of(below.cbegin(), below.cend(), [widget](const QWidget *child) {
        const QGraphicsEffect *effect = child->graphicsEffect();
        return effect && effect->isEnabled() && child->isVisibleTo(widget);
    });
}

void setPartsLook(QWidget *container, qreal opacity, const QPointF &offset)
{
    for (QWidget *part : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        ShapeEffect *effect = ShapeEffect::of(part);
        effect->setOpacity(opacity);
        effect->setOffset(offset);
    }
}

} // namespace pelko
