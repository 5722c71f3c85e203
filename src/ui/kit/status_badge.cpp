/*
 * Draws a project status as a mark, either a dot or a turning arc, followed by its title.
 * statusBadgeLook() turns the status into a mark kind and two colours, and the badge asks it again
 * at every sync and paint instead of storing the answer. A new status and a colour change both go
 * through sync(), which passes colour and visibility on to the child spinner. The spinner stores
 * no angle: a timeline frame only requests a repaint, and the paint reads the shared clock.
 */
#include "ui/kit/status_badge.h"

#include "core/clock.h"
#include "ui/kit/animation_timeline.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace pelko {

const AdaptiveColor &systemRedColor()
{
    static const AdaptiveColor color = AdaptiveColor::fromValues(0xFF3B30, 0xFF453A);
    return color;
}

const AdaptiveColor &systemGreenColor()
{
    static const AdaptiveColor color = AdaptiveColor::fromValues(0x34C759, 0x30D158);
    return color;
}

const AdaptiveColor &systemOrangeColor()
{
    static const AdaptiveColor color = AdaptiveColor::fromValues(0xFF9500, 0xFF9F0A);
    return color;
}

ActivitySpinner::ActivitySpinner(qreal size, QWidget *parent)
    : QWidget(parent), m_size(size), m_timeline(new AnimationTimeline(60, this))
{
    setFixedSize(sizeHint());
    connect(m_timeline, &AnimationTimeline::frame, this, qOverload<>(&QWidget::update));
}

QSize ActivitySpinner::sizeHint() const
{
    // Rounded up so a fractional size is not clipped: 12.5 gives a 13 pixel square.
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void ActivitySpinner::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

void ActivitySpinner::paintEvent(QPaintEvent *)
{
    const qint64 ms = Clock::shared().monotonicNow().count();
    // The angle comes from the clock alone, so spinners painted at the same moment agree and a
    // late frame causes no drift. At 2250 ms the remainder is 250 and the turn 0.25, which puts
    // the arc's start at 90 - 90 = 0 degrees, three o'clock.
    const qreal turn = qreal(ms % kTurnMs) / kTurnMs;
    // A seventh of the size, about 1.7 for a size of 12; below 10.5 the minimum of 1.5 takes over.
    const qreal line = std::max<qreal>(1.5, m_size / 7);
    // A pen is centred on its path, so the ring moves in by half the line to keep its outer edge
    // inside the widget.
    const QRectF ring = QRectF(0, 0, m_size, m_size).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.value_or(palette().color(QPalette::WindowText));
    QColor track = color;
    // Scaled from the colour's own alpha, so a half transparent colour gets a track of 0.1.
    track.setAlphaF(color.alphaF() * 0.2);
    painter.setPen(QPen(track, line));
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, line, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles run counter-clockwise in sixteenths of a degree; the arc turns clockwise.
    painter.drawArc(ring, int((90 - 360 * turn) * 16), -100 * 16);
}

StatusBadgeLook statusBadgeLook(ProjectStatus status)
{
    const AdaptiveColor brand = themeBrandColor();
    switch (status.value()) {
    case ProjectStatus::imported: return {false, secondaryTextColor(), secondaryTextColor()};
    case ProjectStatus::extracting:
    case ProjectStatus::transcribing:
    case ProjectStatus::analyzing: return {true, brand, brand};
    // The one case where dot and text differ: the green stays on the dot.
    case ProjectStatus::completed: return {false, systemGreenColor(), secondaryTextColor()};
    case ProjectStatus::failed: return {false, systemRedColor(), systemRedColor()};
    case ProjectStatus::recording: return {false, dangerColor(), dangerColor()};
    case ProjectStatus::paused:
    case ProjectStatus::interrupted: return {false, systemOrangeColor(), systemOrangeColor()};
    case ProjectStatus::handedOff: return {false, brand, brand};
    }
    // Each status needs a case above; reaching this point is undefined behaviour.
    Q_UNREACHABLE();
    return {};
}

StatusBadge::StatusBadge(ProjectStatus status, QWidget *parent)
    : QWidget(parent), m_status(status), m_spinner(new ActivitySpinner(kLoaderSize, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &StatusBadge::sync);
    sync();
}

void StatusBadge::setStatus(ProjectStatus status)
{
    if (m_status == status)
        return;
    m_status = status;
    sync();
}

QString StatusBadge::label() const
{
    return m_status.title();
}

void StatusBadge::sync()
{
    const StatusBadgeLook look = statusBadgeLook(m_status);
    // Read out as the status it shows: a label, nothing to press.
    setAccessibleName(label());
    m_spinner->setVisible(look.loader);
    m_spinner->setColor(look.textColor.color());
    updateGeometry();
    update();
}

qreal StatusBadge::markWidth() const
{
    // isProcessing() has to hold for the same statuses that get a loader in statusBadgeLook(), or
    // the text would start at the wrong distance from the mark.
    return m_status.isProcessing() ? kLoaderSize : kDotDiameter;
}

QSize StatusBadge::sizeHint() const
{
    const QFontMetricsF metrics(appFont(kTextSize, FontWeight::medium));
    // The spinner's size counts even when a dot is shown, so the height does not jump when work
    // starts or ends.
    const qreal height = std::max({metrics.height(), kLoaderSize, kDotDiameter});
    // A dot puts the text at 6 + 5 = 11 and a spinner at 12 + 5 = 17; a 40.2 wide title after a
    // dot makes 51.2, rounded up to 52 so its end is not cut.
    return QSize(int(std::ceil(markWidth() + kSpacing + metrics.horizontalAdvance(label()))), int(std::ceil(height)));
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    const StatusBadgeLook look = statusBadgeLook(m_status);
    const qreal centreY = height() / 2.0;
    if (look.loader) {
        // Placed from the actual height, which only the finished layout settles: at 15 the offset
        // 1.5 rounds to 2.
        m_spinner->move(0, int(std::round(centreY - kLoaderSize / 2)));
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!look.loader) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.dotColor.color());
        painter.drawEllipse(QRectF(0, centreY - kDotDiameter / 2, kDotDiameter, kDotDiameter));
    }
    const QFont font = appFont(kTextSize, FontWeight::medium);
    painter.setFont(font);
    painter.setPen(look.textColor.color());
    const qreal x = markWidth() + kSpacing;
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, label());
}

} // namespace pelko
