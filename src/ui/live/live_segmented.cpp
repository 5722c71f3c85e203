/*
 * Draws a row of segments on glass and lets mouse, keyboard and assistive technology read or
 * change the chosen one. The geometry comes from segmentRect, worked out from the label widths and
 * the present width on each call, so painting, hit testing and the accessible rectangles agree
 * without a cached layout. Each choice goes through setSelection, which starts the slide and
 * reports the change; clicks and arrow keys then emit activated on top. The slide writes m_pill,
 * which counts only while the animation runs.
 */
#include "ui/live/live_segmented.h"

#include "platform/reduce_motion.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/key_alone.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/live/live_glass.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

namespace pelko {

namespace live_segmented_detail {

// The margin between the glass's edge and the segments on all four sides: at a height of 30 the
// segments are 24 high.
constexpr qreal kInnerPad = 3;
constexpr qreal kSpacing = 2;

QFont labelFont()
{
    return appFont(13, FontWeight::semibold);
}

// Rounded down, so a shrunk label never asks more than its share.
int scaledPixels(const QFont &font, qreal scale)
{
    // The small addend keeps a product that lands a hair under a whole number from losing a pixel.
    // A 13-pixel font at 0.8 gives 10.4 and so 10. The lower bound of 1 is there because a font's
    // pixel size must be above zero.
    return std::max(1, int(std::floor(font.pixelSize() * scale + 1e-6)));
}

// One segment as assistive technology sees it: a tab of the switch, selected while it is the chosen one.
class SegmentAccessible : public QAccessibleInterface
{
public:
    SegmentAccessible(LiveSegmented *owner, int index) : m_owner(owner), m_index(index) {}

    // The owner pointer empties itself when the switch is destroyed, so an interface still held by
    // a client turns invalid instead of reaching a dead widget.
    bool isValid() const override { return m_owner && m_index < m_owner->items().size(); }
    // A segment is only painted, so no QObject stands behind it. Qt can't tie the interface's life
    // to an object, which is why SwitchAccessible registers and deletes it by id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_owner.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && isValid() ? m_owner->items().at(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Widened to whole pixels so the fractional segment is covered entirely, then moved to
        // screen coordinates, which assistive technology expects.
        const QRect local = m_owner->segmentRect(m_index).toAlignedRect();
        return QRect(m_owner->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.selected = isValid() && m_owner->selection() == m_index;
        return state;
    }

private:
    QPointer<LiveSegmented> m_owner;
    int m_index;
};

// The switch: a list of tabs, one per segment.
class SwitchAccessible : public QAccessibleWidget
{
public:
    explicit SwitchAccessible(LiveSegmented *owner) : QAccessibleWidget(owner, QAccessible::PageTabList) {}
    ~SwitchAccessible() override
    {
        // Interfaces without an object stay registered until they are deleted by id.
        for (QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(owner()->items().size()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Segments are registered on demand and in order, so the id at position i belongs to
        // segment i. Asking for child 2 first registers 0, 1 and 2; later calls return the same
        // interfaces.
        while (m_ids.size() <= index) {
            auto *segment = new SegmentAccessible(owner(), int(m_ids.size()));
            m_ids.append(QAccessible::registerAccessibleInterface(segment));
        }
        return QAccessible::accessibleInterface(m_ids.at(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Looks only among the segments registered so far; one that child never handed out can't
        // be passed in here.
        for (int i = 0; i < m_ids.size(); ++i)
            if (QAccessible::accessibleInterface(m_ids.at(i)) == child)
                return i;
        return -1;
    }

private:
    LiveSegmented *owner() const { return static_cast<LiveSegmented *>(widget()); }
    // Mutable because child is const in Qt's interface yet fills the list.
    mutable QList<QAccessible::Id> m_ids;
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    // For another class the answer is null, which leaves the object to other factories.
    if (className == QLatin1String(LiveSegmented::staticMetaObject.className()) && object && object->isWidgetType())
        return new SwitchAccessible(static_cast<LiveSegmented *>(object));
    return nullptr;
}

void installAccessibility()
{
    // The static's initialiser runs once, so the factory is installed with the first switch and
    // not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace live_segmented_detail

// The smallest scale is held between 0.01 and 1: a zero or negative one can't make the labels
// vanish, and one above 1 can't enlarge them.
LiveSegmented::LiveSegmented(const QStringList &items, qreal hPad, qreal minScale, QWidget *parent)
    : QWidget(parent), m_items(items), m_hPad(hPad), m_minScale(std::clamp<qreal>(minScale, 0.01, 1)),
      m_slide(new SpringAnimation(this)),
      // Bounces no widget of its own: the switch scales the pressed segment as it paints.
      m_bounce(new PressBounce(nullptr, 0.96, 1.03))
{
    m_bounce->setParent(this);
    connect(m_bounce, &PressBounce::scaleChanged, this, qOverload<>(&QWidget::update));
    ReduceMotion::follow(this, [this](bool on) { m_reduceMotion = on; });
    live_segmented_detail::installAccessibility();
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // A choice the keyboard can make too: Tab reaches the switch and the arrows move the choice.
    setFocusPolicy(Qt::StrongFocus);
    m_slide->setSpring(pressSpring());
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pill = value.toRectF();
        update();
    });
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

void LiveSegmented::setSelection(int index)
{
    if (index == m_selection)
        return;
    // Read before the selection changes and the slide stops, as pillRect depends on both. Read
    // later, it would give the new segment's place, and the pill would jump instead of sliding.
    const QRectF from = pillRect();
    m_selection = index;
    m_slide->stop();
    // A first choice has no pill to start from, so the pill simply appears. An index outside the
    // segments is accepted too and leaves no pill.
    if (!from.isEmpty() && isChosen(index) && isVisible() && !m_reduceMotion) {
        // One animation per switch: a new choice mid-slide starts from where the pill is now.
        m_slide->animate(from, segmentRect(index));
    }
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&event);
    }
    // Sent last, so a handler already finds the new selection and the slide under way.
    Q_EMIT selectionChanged(index);
}

bool LiveSegmented::isSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

QRectF LiveSegmented::pillRect() const
{
    if (!isChosen(m_selection))
        return {};
    return isSliding() ? m_pill : segmentRect(m_selection);
}

// Measured at full scale with the padding on both sides; segmentRect uses these widths as
// proportions.
QList<qreal> LiveSegmented::labelWidths() const
{
    const QFontMetricsF metrics(live_segmented_detail::labelFont());
    QList<qreal> widths;
    for (const QString &item : m_items)
        widths.append(metrics.horizontalAdvance(item) + 2 * m_hPad);
    return widths;
}

// Labels of 40 and 60 with a padding of 10 ask 60 and 80; with 6 for the inner margins and 2 for
// the gap that makes 148. Rounded up, so a fraction of a pixel never counts as room the labels
// lack.
int LiveSegmented::naturalWidth() const
{
    qreal total = 2 * live_segmented_detail::kInnerPad;
    if (!m_items.isEmpty())
        total += live_segmented_detail::kSpacing * (m_items.size() - 1);
    for (qreal width : labelWidths())
        total += width;
    return int(std::ceil(total));
}

QSize LiveSegmented::minimumSizeHint() const
{
    // With a smallest scale of 1 the labels never shrink, so the switch is never narrower than they ask.
    return QSize(int(std::ceil(naturalWidth() * m_minScale)), kHeight);
}

// With a natural width of 148 and a smallest scale of 0.8, a width of 120 gives about 0.81. A
// width of 100 would give 0.68 and is held at 0.8, where the titles start to be cut short.
qreal LiveSegmented::labelScale() const
{
    const int natural = naturalWidth();
    if (width() >= natural || natural <= 0)
        return 1;
    return std::max(m_minScale, qreal(width()) / natural);
}

// Segments asking 60 and 80 in a width of 208 share 208 - 6 - 2 = 200, a factor of about 1.43. The
// first starts at 3 and is 85.7 wide, the second starts at 90.7 and ends at 205, leaving the
// margin of 3. An index that is no segment's gives an empty rectangle.
QRectF LiveSegmented::segmentRect(int index) const
{
    const QList<qreal> widths = labelWidths();
    qreal natural = 0;
    for (qreal w : widths)
        natural += w;
    const qreal gaps = widths.isEmpty() ? 0 : live_segmented_detail::kSpacing * (widths.size() - 1);
    const qreal inner = std::max<qreal>(0, width() - 2 * live_segmented_detail::kInnerPad - gaps);
    // Spare room is shared out in proportion; a narrow capsule squeezes every segment alike.
    const qreal factor = natural > 0 ? inner / natural : 1;
    qreal x = live_segmented_detail::kInnerPad;
    for (int i = 0; i < widths.size(); ++i) {
        const qreal w = widths.at(i) * factor;
        if (i == index)
            return QRectF(x, live_segmented_detail::kInnerPad, w, height() - 2 * live_segmented_detail::kInnerPad);
        x += w + live_segmented_detail::kSpacing;
    }
    return {};
}

QString LiveSegmented::shownTitle(int index) const
{
    if (!isChosen(index))
        return {};
    QFont font = live_segmented_detail::labelFont();
    const qreal scale = labelScale();
    font.setPixelSize(live_segmented_detail::scaledPixels(font, scale));
    const QFontMetricsF metrics(font);
    // The padding shrinks with the label. The half pixel of slack below keeps a title that just
    // fits from being cut by rounding.
    const qreal room = segmentRect(index).width() - 2 * m_hPad * scale;
    return metrics.elidedText(m_items.at(index), Qt::ElideRight, std::max<qreal>(room, 0) + 0.5);
}

void LiveSegmented::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintLiveGlass(painter, QRectF(rect()), LiveGlassShape::capsule());
    const QRectF pill = pillRect();
    // A sliding pill may lie across several segments, so it is drawn once, before the labels, and
    // covers none of them.
    if (!pill.isEmpty() && isSliding())
        painter.fillPath(capsulePath(pill), themeBrandColor().color());
    QFont font = live_segmented_detail::labelFont();
    font.setPixelSize(live_segmented_detail::scaledPixels(font, labelScale()));
    painter.setFont(font);
    for (int i = 0; i < m_items.size(); ++i) {
        const QRectF segment = segmentRect(i);
        const qreal scale = segmentScale(i);
        painter.save();
        // Moves the origin to the segment's centre and back, so the scaling leaves the centre in
        // place.
        if (scale != 1) {
            painter.translate(segment.center());
            painter.scale(scale, scale);
            painter.translate(-segment.center());
        }
        // The pill resting under the pressed segment is part of its label and bounces with it.
        if (i == m_selection && !pill.isEmpty() && !isSliding())
            painter.fillPath(capsulePath(pill), themeBrandColor().color());
        painter.setPen(i == m_selection ? themeOnBrandColor().color() : primaryTextColor().color());
        const QString shown = shownTitle(i);
        painter.drawText(segment, Qt::AlignCenter | Qt::TextSingleLine, shown);
        // The same room shownTitle fits the title into, centred on the segment as the text is.
        const qreal room = std::max<qreal>(segment.width() - 2 * m_hPad * labelScale(), 0) + 0.5;
        PaintedText::noteLine(painter, QRectF(segment.center().x() - room / 2, segment.top(), room, segment.height()),
                              font, m_items.at(i), shown);
        painter.restore();
    }
}

qreal LiveSegmented::segmentScale(int index) const
{
    // The index stays set after the release, so the segment is still drawn scaled while it springs
    // back.
    return index == m_bounced ? m_bounce->scale() : 1.0;
}

// The margins, the gaps and the corners outside a segment's capsule belong to no segment and give
// -1.
int LiveSegmented::segmentAt(const QPointF &point) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        // The capsule of each segment is where it takes a click.
        if (capsulePath(segmentRect(i)).contains(point))
            return i;
    }
    return -1;
}

void LiveSegmented::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int index = segmentAt(event->position());
    // A press only starts the bounce; the choice is made on release. Returning here under reduce
    // motion therefore still lets the click choose.
    if (index < 0 || m_reduceMotion)
        return;
    if (index != m_bounced) {
        // A bounce still settling on another segment gives way to the new one.
        m_bounce->setPressed(false);
        m_bounced = index;
    }
    m_bounce->setPressed(true);
}

void LiveSegmented::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A pill on its way keeps going to where its segment lies now.
    if (isSliding() && isChosen(m_selection))
        m_slide->setEndValue(segmentRect(m_selection));
}

void LiveSegmented::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Let go before the hit test, so the segment springs back even when the button is released off
    // the switch.
    m_bounce->setPressed(false);
    const int index = segmentAt(event->position());
    if (index < 0)
        return;
    // The segment under the release counts, not the one pressed. Clicking the chosen segment
    // changes nothing in setSelection, but activated is still sent.
    setSelection(index);
    Q_EMIT activated(index);
}

void LiveSegmented::keyPressEvent(QKeyEvent *event)
{
    const bool left = event->key() == Qt::Key_Left;
    if ((!left && event->key() != Qt::Key_Right) || !pressedAlone(event) || m_items.isEmpty())
        return QWidget::keyPressEvent(event);
    // The segment on that side as the switch is drawn.
    const bool ascendsRight = segmentRect(0).center().x() <= segmentRect(int(m_items.size()) - 1).center().x();
    const int step = left == ascendsRight ? -1 : 1;
    // With nothing chosen, either arrow takes the first segment. At either end the index is held
    // rather than wrapped, so left on segment 0 stays at 0 and sends no signal.
    const int index = isChosen(m_selection) ? std::clamp(m_selection + step, 0, int(m_items.size()) - 1) : 0;
    if (index == m_selection)
        return;
    setSelection(index);
    Q_EMIT activated(index);
}

} // namespace pelko
