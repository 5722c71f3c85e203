#include "ui/live/live_segmented.h"

#include "ui/kit/app_font.h"
#include "ui/kit/theme_colors.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace pelko {

namespace live_segmented_detail {

constexpr qreal kInnerPad = 3;

QFont labelFont() { return appFont(13, FontWeight::semibold); }

} // namespace live_segmented_detail

LiveSegmented::LiveSegmented(const QStringList &items, qreal hPad, qreal minScale, QWidget *parent)
    : QWidget(parent), m_items(items), m_hPad(hPad), m_minScale(minScale), m_slide(new QVariantAnimation(this))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Near the kit's standard spring (stiffness 320, damping 44): settles in about a quarter second.
    m_slide->setDuration(260);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_highlight = value.toRectF();
        update();
    });
}

void LiveSegmented::setSelection(int index)
{
    if (index == m_selection)
        return;
    const bool was = m_selection >= 0 && m_selection < m_items.size();
    m_selection = index;
    const bool is = index >= 0 && index < m_items.size();
    m_slide->stop();
    if (was && is && isVisible()) {
        m_slide->setStartValue(m_highlight);
        m_slide->setEndValue(segmentRect(index));
        m_slide->start();
    } else {
        m_highlight = is ? segmentRect(index) : QRectF();
    }
    update();
}

QList<qreal> LiveSegmented::labelWidths() const
{
    const QFontMetricsF metrics(live_segmented_detail::labelFont());
    QList<qreal> widths;
    for (const QString &item : m_items)
        widths.append(metrics.horizontalAdvance(item) + 2 * m_hPad);
    return widths;
}

int LiveSegmented::naturalWidth() const
{
    qreal total = 2 * live_segmented_detail::kInnerPad;
    for (qreal width : labelWidths())
        total += width;
    return int(std::ceil(total));
}

QSize LiveSegmented::minimumSizeHint() const
{
    return QSize(int(std::ceil(naturalWidth() * m_minScale)), kHeight);
}

qreal LiveSegmented::labelScale() const
{
    const int natural = naturalWidth();
    if (width() >= natural || natural <= 0)
        return 1;
    return std::max(m_minScale, qreal(width()) / natural);
}

QRectF LiveSegmented::segmentRect(int index) const
{
    const QList<qreal> widths = labelWidths();
    qreal natural = 0;
    for (qreal w : widths)
        natural += w;
    const qreal inner = width() - 2 * live_segmented_detail::kInnerPad;
    // Spare room is shared out in proportion; a narrow capsule squeezes every segment alike.
    const qreal factor = natural > 0 ? inner / natural : 1;
    qreal x = live_segmented_detail::kInnerPad;
    for (int i = 0; i < widths.size(); ++i) {
        const qreal w = widths.at(i) * factor;
        if (i == index)
            return QRectF(x, live_segmented_detail::kInnerPad, w, height() - 2 * live_segmented_detail::kInnerPad);
        x += w;
    }
    return {};
}

void LiveSegmented::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, themePanelFill().color());
    const bool chosen = m_selection >= 0 && m_selection < m_items.size();
    if (chosen) {
        const QRectF highlight = m_slide->state() == QAbstractAnimation::Running ? m_highlight : segmentRect(m_selection);
        QPainterPath pill;
        pill.addRoundedRect(highlight, highlight.height() / 2, highlight.height() / 2);
        painter.fillPath(pill, themeBrandColor().color());
    }
    QFont font = live_segmented_detail::labelFont();
    font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * labelScale()))));
    painter.setFont(font);
    for (int i = 0; i < m_items.size(); ++i) {
        painter.setPen(i == m_selection ? themeOnBrandColor().color() : secondaryTextColor().color());
        painter.drawText(segmentRect(i), Qt::AlignCenter, m_items.at(i));
    }
}

void LiveSegmented::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    for (int i = 0; i < m_items.size(); ++i)
        if (segmentRect(i).contains(event->position()))
            return Q_EMIT activated(i);
}

} // namespace pelko
