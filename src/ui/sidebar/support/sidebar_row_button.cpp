#include "ui/sidebar/support/sidebar_row_button.h"

#include "ui/kit/appearance.h"
#include "ui/kit/island_frame.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/shadow.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVariantAnimation>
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
    paintShadows(painter, shape, SidebarIsland::kRadius, islandShadow(), scheme);
    if (surface) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(shape, SidebarIsland::kRadius), themeSurfaceColor().resolved(scheme));
    }
}

} // namespace sidebar_row_button_detail

SidebarRowButton::SidebarRowButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_bounce(new PressBounce(this, kPressedScale, kOvershoot))
    , m_hoverAnimation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_hoverAnimation->setDuration(kHoverMilliseconds);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hover = value.toReal();
        update();
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    repaintOnColorChange(this);
}

void SidebarRowButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void SidebarRowButton::setContent(QWidget *content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content) {
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout()->addWidget(content);
    }
    updateGeometry();
}

QColor SidebarRowButton::backgroundColor() const
{
    if (m_selected)
        return themeSelectedTint().color();
    if (isDown())
        return primaryTextColor().withOpacity(0.09).color();
    if (m_hovering)
        return primaryTextColor().withOpacity(0.05).color();
    return Qt::transparent;
}

QSize SidebarRowButton::sizeHint() const
{
    return m_content ? m_content->sizeHint() : QSize(200, 32);
}

void SidebarRowButton::paintEvent(QPaintEvent *)
{
    QColor fill = backgroundColor();
    // Only the hover fades; selection and press show at once.
    if (!m_selected && !isDown())
        fill = primaryTextColor().withOpacity(0.05 * m_hover).color();
    if (fill.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kRadius), fill);
}

bool SidebarRowButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void SidebarRowButton::fireQueued()
{
    QMetaObject::invokeMethod(this, [this] { Q_EMIT clicked(false); }, Qt::QueuedConnection);
}

void SidebarRowButton::setHeld(bool held)
{
    if (held == isDown())
        return;
    setDown(held);
    m_bounce->setPressed(held);
    update();
}

void SidebarRowButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (isDown())
        return;
    setHeld(true);
    fireQueued();
}

void SidebarRowButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    setHeld(false);
}

void SidebarRowButton::mouseMoveEvent(QMouseEvent *event)
{
    // The press already acted; moving off the row takes nothing back.
    event->accept();
}

void SidebarRowButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        event->accept();
        fireQueued();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SidebarRowButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void SidebarRowButton::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void SidebarRowButton::leaveEvent(QEvent *event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void SidebarRowButton::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hover);
    m_hoverAnimation->setEndValue(hovering ? 1.0 : 0.0);
    m_hoverAnimation->start();
    update();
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
        const qreal dpr = devicePixelRatioF();
        QImage layer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        {
            QPainter painter(&layer);
            const QRectF shape = m_island->islandRect();
            sidebar_row_button_detail::paintIsland(painter, QRectF(rect()), shape, false);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.fillPath(continuousRoundedRect(shape, kRadius), Qt::black);
        }
        QPainter painter(this);
        painter.drawImage(0, 0, layer);
    }

private:
    SidebarIsland *m_island;
};

SidebarIsland::SidebarIsland(QWidget *parent)
    : QWidget(parent)
    , m_corners(new Corners(this))
{
    repaintOnColorChange(this);
    repaintOnColorChange(m_corners);
    m_corners->refresh();
}

void SidebarIsland::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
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
