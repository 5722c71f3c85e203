#include "ui/kit/island_frame.h"

#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cmath>

namespace pelko {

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
        QRegion region(m_frame->contentRect().toAlignedRect());
        for (const IslandShape &island : m_frame->islands()) {
            // Whole pixels inside the island's straight part are the content's own.
            const qreal reach = std::ceil(island.cornerRadius * 1.28) + 1;
            const QRectF r = island.rect;
            region -= QRegion(r.adjusted(reach, 0, -reach, 0).toRect());
            region -= QRegion(r.adjusted(0, reach, 0, -reach).toRect());
        }
        setMask(region);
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

void IslandFrame::paintSurroundings(QPainter &painter) const
{
    const ColorScheme scheme = Appearance::currentColorScheme();
    const qreal dpr = devicePixelRatioF();
    const QString key = islandLayerKey(*this) + QStringLiteral(":%1").arg(m_panel);
    if (key != m_surroundingsKey) {
        // Backdrop and shadows with the islands cut out, edges smoothed; painted over the content's corners and
        // the gap, so it is drawn once per size, split and look and then only copied.
        QImage image((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter layer(&image);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.fillRect(rect(), islandBackdropColor().resolved(scheme));
        for (const IslandShape &island : islands())
            paintShadowsAround(layer, island.rect, island.cornerRadius, islandShadow(), scheme);
        layer.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        layer.fillPath(islandPair().path(contentRect()), Qt::black);
        layer.end();
        m_surroundings = std::move(image);
        m_surroundingsKey = key;
    }
    painter.drawImage(QPointF(0, 0), m_surroundings);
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
