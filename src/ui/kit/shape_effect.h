#pragma once
// What a widget shows around and over its own painting: shadows under its rounded outline, a scale about its
// centre (the press and tap bounces), an offset from its place and an overall opacity. Shadows and a scale above 1 reach past the widget's
// rectangle; the effect paints them into the parent, which is why they live here and not in paintEvent().
#include "ui/kit/shadow.h"

#include <QGraphicsEffect>
#include <functional>

class QWidget;

namespace pelko {

class ShapeEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    // Shadows read anew at every paint, so a change of theme or look shows at the next repaint.
    using ShadowSource = std::function<QList<Shadow>()>;

    explicit ShapeEffect(QObject *parent = nullptr);
    // The widget's effect, installed on first use; a widget has one effect, shared by everything that needs it.
    static ShapeEffect *of(QWidget *widget);

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    // Draws the widget moved by `offset` from its place (a drop-in); clicks still land on its place.
    QPointF offset() const { return m_offset; }
    void setOffset(const QPointF &offset);
    // Shadows under the widget's rectangle with corners of `cornerRadius` (half the height or more: a capsule).
    void setShadows(ShadowSource shadows, qreal cornerRadius);
    QList<Shadow> shadows() const;

    QRectF boundingRectFor(const QRectF &rect) const override;
    // How many times the widget was drawn from a picture of itself instead of straight into its window.
    int picturesDrawn() const { return m_picturesDrawn; }

protected:
    void draw(QPainter *painter) override;

private:
    bool drawsStraightIntoItsWindow(const QPainter *painter) const;
    bool changesNothing() const;
    void followChanges();

    qreal m_scale = 1.0;
    qreal m_opacity = 1.0;
    QPointF m_offset;
    ShadowSource m_shadows;
    qreal m_cornerRadius = 0;
    int m_picturesDrawn = 0;
};

// Fades and offsets a container whose parts draw through effects of their own (an effect drawn inside another is not
// drawn): each direct child takes the opacity and offset on its own effect.
void setPartsLook(QWidget *container, qreal opacity, const QPointF &offset = {});

} // namespace pelko
