#include "ui/sidebar/support/sidebar_row_button.h"

#include "ui/kit/appearance.h"
#include "ui/kit/island_frame.h"
#include "ui/kit/shadow.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>
#include <cmath>

namespace pelko {

namespace sidebar_row_button_detail {

// Rounded to a whole point, halves away from zero, and stored only when that moves it by a point or more.
bool storeRounded(qreal &stored, qreal measured)
{
    const qreal rounded = std::round(measured);
    if (std::abs(rounded - stored) < 1)
        return false;
    stored = rounded;
    return true;
}

// The backdrop and the islands' shadows around `shape`, and with `surface` the island's own fill.
void paintIsland(QPainter &painter, const QRectF &area, const QRectF &shape, bool surface)
{
    const ColorScheme scheme = Appearance::currentColorScheme();
    painter.fillRect(area, islandBackdropColor().resolved(scheme));
    paintShadowsAround(painter, shape, SidebarIsland::kRadius, islandShadow(), scheme);
    if (surface) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(shape, SidebarIsland::kRadius), themeSurfaceColor().resolved(scheme));
    }
}

} // namespace sidebar_row_button_detail

QColor SidebarRowStyle::backgroundColor(const ButtonState &state) const
{
    if (m_selected)
        return themeSelectedTint().color();
    if (state.pressed)
        return primaryTextColor().withOpacity(0.09).color();
    // The hover fades with its animation; the press shows at once.
    return primaryTextColor().withOpacity(0.05 * state.hoverAmount).color();
}

void paintRowFill(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill)
{
    if (fill.alpha() == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect, radius), fill);
    painter.restore();
}

void SidebarRowStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const
{
    paintRowFill(painter, rect, kRadius, backgroundColor(state));
}

SidebarRowButton::SidebarRowButton(QWidget *parent)
    : SidebarRowButton(new SidebarRowStyle, parent)
{
}

SidebarRowButton::SidebarRowButton(SidebarRowStyle *style, QWidget *parent)
    : StyledButton(std::unique_ptr<ButtonStyle>(style), {}, parent)
    , m_style(style)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool SidebarRowButton::isSelected() const
{
    return m_style->selected();
}

void SidebarRowButton::setSelected(bool selected)
{
    if (selected == isSelected())
        return;
    // Only the background changes; a press under way goes on.
    m_style->setSelected(selected);
    update();
}

QColor SidebarRowButton::backgroundColor() const
{
    return m_style->backgroundColor(buttonState());
}

// The backdrop, shadows and surface where they show over the content: the strip above the island and its
// rounded corners. Drawn with the island's shape cut out smoothly, so the content shows through inside it.
class SidebarIsland::Corners : public QWidget
{
public:
    explicit Corners(SidebarIsland *island) : QWidget(island), m_island(island)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void refresh()
    {
        setGeometry(m_island->rect());
        setVisible(m_island->isOn() && m_island->content());
        const QRectF shape = m_island->islandRect();
        const qreal reach = std::ceil(kRadius * 1.28) + 1;
        QRegion region(rect());
        region -= QRegion(shape.adjusted(reach, 0, -reach, 0).toRect());
        region -= QRegion(shape.adjusted(0, reach, 0, -reach).toRect());
        setMask(region);
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The layer spans the island, and every paint of the island's content under the corners repaints it: it
        // is drawn once for each size and look and then only copied, and only where the mask lets it show.
        const qreal dpr = devicePixelRatioF();
        const QString key = islandLayerKey(*this);
        if (key != m_layerKey) {
            const QRegion band = QTransform::fromScale(dpr, dpr).map(mask().isEmpty() ? QRegion(rect()) : mask());
            const QRectF shape = m_island->islandRect();
            m_layer = paintLayerPieces(band, dpr, Qt::transparent, [this, shape](QPainter &painter) {
                sidebar_row_button_detail::paintIsland(painter, QRectF(rect()), shape, false);
                painter.setCompositionMode(QPainter::CompositionMode_Clear);
                painter.fillPath(continuousRoundedRect(shape, kRadius), Qt::black);
            });
            m_layerKey = key;
        }
        QPainter painter(this);
        drawLayerPieces(painter, m_layer, dpr);
    }

private:
    SidebarIsland *m_island;
    std::vector<LayerPiece> m_layer;
    QString m_layerKey;
};

SidebarIsland::SidebarIsland(QWidget *parent)
    : QWidget(parent)
    , m_corners(new Corners(this))
{
    // On, it paints every pixel opaque, so what lies under it is not painted first (off, the content fills it).
    setAttribute(Qt::WA_OpaquePaintEvent, m_on);
    repaintOnColorChange(this);
    repaintOnColorChange(m_corners);
    m_corners->refresh();
}

void SidebarIsland::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    setAttribute(Qt::WA_OpaquePaintEvent, on);
    relayout();
    update();
}

void SidebarIsland::setContent(QWidget *content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content)
        content->setParent(this);
    relayout();
    if (content)
        content->show();
}

QRectF SidebarIsland::islandRect() const
{
    return QRectF(rect()).adjusted(kInset, kInset, 0.5, -kInset);
}

void SidebarIsland::relayout()
{
    if (m_content)
        m_content->setGeometry(m_on ? rect().adjusted(int(kInset), 0, 0, -int(kInset)) : rect());
    m_corners->refresh();
}

void SidebarIsland::resizeEvent(QResizeEvent *)
{
    relayout();
}

void SidebarIsland::paintEvent(QPaintEvent *)
{
    if (!m_on)
        return;
    QPainter painter(this);
    // The backdrop reaches a point past the trailing edge, so no seam shows against the next column.
    sidebar_row_button_detail::paintIsland(painter, QRectF(rect()).adjusted(0, 0, 1, 0), islandRect(), true);
}

qreal TitlebarClearance::topPadding() const
{
    return std::max(minimum, chrome - safeTop);
}

bool TitlebarClearance::reportChrome(qreal band)
{
    return sidebar_row_button_detail::storeRounded(chrome, std::max<qreal>(0, band));
}

bool TitlebarClearance::reportSafeTop(qreal inset)
{
    return sidebar_row_button_detail::storeRounded(safeTop, inset);
}

bool TitlebarClearance::read(const WindowChromeReader &reader, const QWidget *widget)
{
    const bool chromeMoved = reportChrome(reader.titleBand(widget));
    const bool safeTopMoved = reportSafeTop(reader.safeTop(widget));
    return chromeMoved || safeTopMoved;
}

} // namespace pelko
