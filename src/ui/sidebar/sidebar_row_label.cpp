/*
 * Paints a sidebar row's icon, title and optional count by hand, and supplies the short keyframed
 * kicks that make an icon hop or wiggle. The label's setters store a value and ask for a repaint,
 * and also for a new layout where the size hint depends on it. IconKickAnimation runs separate
 * tracks for offset, scale and angle in parallel, gathers them in one IconKick and emits it on
 * each step. That value has the form setKick() takes, and paintEvent applies it as a transform
 * around the icon's centre, so a kick moves neither title nor count.
 */
#include "ui/sidebar/sidebar_row_label.h"

#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/tabular_text.h"
#include "ui/kit/theme_colors.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace pelko {

namespace sidebar_row_label_detail {

QFont countFont()
{
    return appFont(13, FontWeight::regular);
}

} // namespace sidebar_row_label_detail

SidebarRowLabel::SidebarRowLabel(QWidget *parent) : QWidget(parent), m_foreground(primaryTextColor())
{
    // Mouse events pass through to the widget underneath, so the label does not swallow clicks
    // meant for the row that holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(m_height));
}

void SidebarRowLabel::setSymbol(const QString &name, qreal size)
{
    m_symbol = name;
    m_symbolSize = size;
    update();
}

void SidebarRowLabel::setIconColor(const AdaptiveColor &color)
{
    m_iconColor = color;
    update();
}

void SidebarRowLabel::setIconGradient(const std::optional<std::pair<AdaptiveColor, AdaptiveColor>> &gradient)
{
    m_gradient = gradient;
    update();
}

void SidebarRowLabel::setIconRotation(qreal degrees)
{
    m_rotation = degrees;
    update();
}

void SidebarRowLabel::setKick(const IconKick &kick)
{
    m_kick = kick;
    update();
}

void SidebarRowLabel::setTitle(const QString &title, qreal size, FontWeight weight)
{
    m_title = title;
    m_titleSize = size;
    m_weight = weight;
    // The size hint is measured from the title in this size and weight, so layouts have to ask for
    // it again.
    updateGeometry();
    update();
}

void SidebarRowLabel::setForeground(const AdaptiveColor &color)
{
    m_foreground = color;
    update();
}

// An empty optional removes the count and gives its room to the title. The size hint does not
// include the count, so a repaint is enough.
void SidebarRowLabel::setCount(const std::optional<QString> &count)
{
    m_count = count;
    update();
}

void SidebarRowLabel::setPadding(qreal leading, qreal trailing)
{
    m_leading = leading;
    m_trailing = trailing;
    updateGeometry();
    update();
}

void SidebarRowLabel::setRowHeight(qreal height)
{
    m_height = height;
    // Rounded up so that a fractional height is not cut short: 30.5 becomes 31.
    setFixedHeight(int(std::ceil(height)));
}

// With no icon column, paddings of 10 and 10 and a title 63.2 wide add up to 83.2, reported as 84.
QSize SidebarRowLabel::sizeHint() const
{
    const qreal icon = m_iconColumn > 0 ? m_iconColumn + kSpacing : 0;
    return QSize(int(std::ceil(m_leading + icon + m_titleLine.width(m_title, appFont(m_titleSize, m_weight)) + m_trailing)),
                 int(std::ceil(m_height)));
}

// Leaves the title out, so a layout may squeeze the row below the title's width; paintEvent then
// elides the text.
QSize SidebarRowLabel::minimumSizeHint() const
{
    return QSize(int(m_leading + m_trailing + m_iconColumn), int(std::ceil(m_height)));
}

void SidebarRowLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor foreground = m_foreground.color();
    qreal x = m_leading;
    const qreal centreY = height() / 2.0;
    if (m_iconColumn > 0) {
        if (!m_symbol.isEmpty()) {
            // Centres the symbol in its column: with a leading padding of 10, a column of 24 and a
            // symbol of 16, the box starts at 14.
            const QRectF box(x + (m_iconColumn - m_symbolSize) / 2, centreY - m_symbolSize / 2, m_symbolSize,
                             m_symbolSize);
            painter.save();
            // Painter transforms reach the drawing in reverse order: the symbol is moved to the
            // origin, scaled, rotated, lifted and put back. The lift is therefore neither turned
            // nor scaled, and a y of -3 is three units straight up.
            painter.translate(box.center());
            painter.translate(0, m_kick.y);
            painter.rotate(m_rotation + m_kick.angle);
            painter.scale(m_kick.scale, m_kick.scale);
            painter.translate(-box.center());
            if (m_gradient) {
                // The symbol as a mask over the gradient: drawn white into a layer, then filled where it lies.
                QImage layer(box.size().toSize() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
                layer.setDevicePixelRatio(devicePixelRatioF());
                layer.fill(Qt::transparent);
                QPainter mask(&layer);
                mask.setRenderHint(QPainter::Antialiasing);
                paintSymbol(mask, QRectF(QPointF(0, 0), box.size()), m_symbol, Qt::white);
                // SourceIn keeps the alpha already in the layer and takes the colour from the
                // fill, so the gradient shows only where the symbol was drawn.
                mask.setCompositionMode(QPainter::CompositionMode_SourceIn);
                QLinearGradient gradient(QPointF(0, 0), QPointF(box.width(), box.height()));
                gradient.setColorAt(0, m_gradient->first.color());
                gradient.setColorAt(1, m_gradient->second.color());
                mask.fillRect(QRectF(QPointF(0, 0), box.size()), gradient);
                mask.end();
                painter.drawImage(box.topLeft(), layer);
            } else {
                paintSymbol(painter, box, m_symbol, m_iconColor ? m_iconColor->color() : foreground);
            }
            painter.restore();
        }
        // The column is reserved even when the symbol is empty, which keeps such a title in line
        // with those of rows that have an icon.
        x += m_iconColumn + kSpacing;
    }
    qreal right = width() - m_trailing;
    if (m_count) {
        const QFont font = sidebar_row_label_detail::countFont();
        const QFontMetricsF metrics(font);
        // The count is measured first and takes its full width; the title gets what remains. In a
        // row 200 wide with 10 trailing, a count of 20 fills 170 to 190.
        const qreal w = tabularTextWidth(metrics, *m_count);
        painter.setFont(font);
        painter.setPen(secondaryTextColor().color());
        drawTabularText(painter, QRectF(right - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, *m_count);
        right -= w + kMinimumSpacer;
    } else {
        right -= kMinimumSpacer;
    }
    const QFont font = appFont(m_titleSize, m_weight);
    // In a very narrow row the right edge can fall left of x, so the room is held at zero or more.
    const qreal room = std::max<qreal>(0, right - x);
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(QRectF(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     m_titleLine.elided(m_title, font, room));
}

// The tracks are offset, scale and angle, each keyframe a target and its seconds. The offset takes
// 0.58 s and the scale 0.55 s, and both end at rest, 0 and 1, so the icon is left undisplaced.
IconKickAnimation::Tracks IconKickAnimation::trayBounce()
{
    return {{{-3, 0.12}, {3, 0.16}, {0, 0.3}}, {{1.12, 0.15}, {1.0, 0.4}}, {}};
}

IconKickAnimation::Tracks IconKickAnimation::calendarWiggle()
{
    return {{}, {{1.14, 0.15}, {1.0, 0.45}}, {{-12, 0.1}, {10, 0.12}, {-5, 0.12}, {0, 0.25}}};
}

IconKickAnimation::IconKickAnimation(Tracks tracks, QObject *parent)
    : QObject(parent), m_tracks(std::move(tracks)), m_group(new QParallelAnimationGroup(this))
{
    // An empty track adds no animation, so its field keeps the resting value from IconKick. The
    // start values 0, 1 and 0 have to match that rest, or the first step would jump.
    if (!m_tracks.y.isEmpty())
        m_group->addAnimation(track(m_tracks.y, 0, &IconKick::y));
    if (!m_tracks.scale.isEmpty())
        m_group->addAnimation(track(m_tracks.scale, 1, &IconKick::scale));
    if (!m_tracks.angle.isEmpty())
        m_group->addAnimation(track(m_tracks.angle, 0, &IconKick::angle));
}

QSequentialAnimationGroup *IconKickAnimation::track(const QList<KickKeyframe> &frames, qreal start,
                                                    qreal IconKick::*field)
{
    auto *group = new QSequentialAnimationGroup(this);
    qreal from = start;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const KickKeyframe frame = frames[i];
        // Every keyframe rides a 0.5-second spring without bounce; the last settles with a visible one.
        const Spring spring = Spring::fromDuration(0.5, i + 1 == frames.size() ? 0.3 : 0.0);
        auto *step = new QVariantAnimation(group);
        step->setStartValue(0.0);
        step->setEndValue(1.0);
        step->setDuration(int(std::lround(frame.seconds * 1000)));
        // The step's value is linear progress, turned back into seconds for the spring: halfway
        // through a 0.16 s frame it passes 0.08. The start value is captured by copy because the
        // loop moves it on, and the whole m_value is emitted so the parallel tracks combine.
        connect(step, &QVariantAnimation::valueChanged, this, [this, spring, from, frame, field](const QVariant &v) {
            m_value.*field = springSegment(spring, from, frame.value, v.toReal() * frame.seconds, frame.seconds);
            Q_EMIT valueChanged(m_value);
        });
        group->addAnimation(step);
        // The next frame starts at this one's target, which keeps the motion continuous: in
        // trayBounce the second offset step runs from -3 to 3.
        from = frame.value;
    }
    return group;
}

void IconKickAnimation::play()
{
    // Starting a running animation does nothing in Qt, so a replay in mid-kick needs the stop
    // first. The value is reset before the start so that nothing of the interrupted kick carries
    // over.
    m_group->stop();
    m_value = IconKick{};
    m_group->start();
    Q_EMIT valueChanged(m_value);
}

bool IconKickAnimation::isRunning() const
{
    return m_group->state() == QAbstractAnimation::Running;
}

} // namespace pelko
