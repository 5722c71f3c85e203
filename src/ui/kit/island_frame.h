#pragma once
// The main window's floating islands: the content drawn on rounded islands a few points off a slightly darker
// backdrop, with soft shadows, and split into a page island and a side island when a panel is open. Also the plain
// backdrop and HeroReveal, the surface behind the project page.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/island_pair.h"
#include "ui/kit/shadow.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <vector>

namespace pelko {

// The backdrop around the islands, from the current theme's backdrop colours.
AdaptiveColor islandBackdropColor();
// The islands' two shadows.
QList<Shadow> islandShadow();
// Gives `widget`, a filled rounded rectangle of `cornerRadius` such as the sidebar's panel, the islands' shadows.
void islandShadow(QWidget *widget, qreal cornerRadius);
// What a picture of the backdrop and shadows painted for `widget` depends on: the look, the theme, the widget's
// size and its device pixel ratio. A layer kept under this key is drawn anew only when it changes.
QString islandLayerKey(const QWidget &widget);

// A layer kept only where it shows: one picture for each piece of a band of the widget (device pixels), filled
// with `fill` and painted by `paint` in the widget's own coordinates. A widget-sized picture costs more to fill,
// draw and copy than all that is painted into its band.
struct LayerPiece {
    QRect rect; // device pixels
    QImage image;
};
std::vector<LayerPiece> paintLayerPieces(const QRegion &band, qreal dpr, const QColor &fill,
                                         const std::function<void(QPainter &)> &paint);
void drawLayerPieces(QPainter &painter, const std::vector<LayerPiece> &pieces, qreal dpr);

class IslandBackdrop : public QWidget
{
    Q_OBJECT
public:
    explicit IslandBackdrop(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class IslandFrame : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal panel READ panel WRITE setPanel)
public:
    static constexpr qreal kRadius = 18;
    static constexpr qreal kGap = 8;
    static constexpr qreal kPadding = 8;

    explicit IslandFrame(QWidget *parent = nullptr);

    // Off: the content fills the frame, with nothing around it.
    bool isOn() const { return m_on; }
    void setOn(bool on);
    // The side panel's width at the trailing edge, gap included; animate this property to animate the split.
    qreal panel() const { return m_panel; }
    void setPanel(qreal panel);
    // The view drawn behind the content, inside the islands.
    void setFill(QWidget *fill);
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    IslandPair islandPair() const { return IslandPair{kRadius, m_panel, kGap, 0}; }
    // Where content and fill lie: the frame, less the padding while on.
    QRectF contentRect() const;
    QList<IslandShape> islands() const { return islandPair().islands(contentRect()); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Overlay;
    void relayout();
    void paintSurroundings(QPainter &painter) const;
    // The pixels, at `scale` pixels a point, that lie wholly inside the islands, their edges' smoothing included.
    QRegion islandInsides(qreal scale) const;

    bool m_on = true;
    qreal m_panel = 0;
    QPointer<QWidget> m_fill;
    QPointer<QWidget> m_content;
    Overlay *m_overlay;
    mutable std::vector<LayerPiece> m_surroundings;
    mutable QString m_surroundingsKey;
};

// The surface behind a project's page: the theme's surface colour, the content clipped to the page's bounds.
class HeroReveal : public QWidget
{
    Q_OBJECT
public:
    explicit HeroReveal(const QUuid &projectID, QWidget *parent = nullptr);
    QUuid projectID() const { return m_projectID; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUuid m_projectID;
};

} // namespace pelko
