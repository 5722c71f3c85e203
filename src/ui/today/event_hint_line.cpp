/*
 * Paints one line for the current event hint and turns a click on it into a call to open the
 * events page. The wording is fetched from the hint through currentDisplay each time it is needed;
 * m_shownText keeps the last text to notice changes and to measure the size hint. New items and
 * changes in the hint's stored data pass through displayChanged, while a request for fresh wording
 * goes through refresh. Two separate opacities, one for hiding the line and one for a changed
 * text, are animated on their own and multiplied when painting.
 */
#include "ui/today/event_hint_line.h"

#include "ui/kit/app_font.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/first_frame.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace pelko {

namespace event_hint_line_detail {

constexpr qreal kSpacing = 5;
constexpr qreal kIconExtraPoints = 2.5;
constexpr int kHideMs = 200;
constexpr int kTextMs = 260;

} // namespace event_hint_line_detail

EventHintLine::EventHintLine(EventHint &hint, QWidget *parent)
    : QWidget(parent), m_hint(hint), m_fade(new SpringAnimation(this)), m_textFade(new SpringAnimation(this))
{
    namespace d = event_hint_line_detail;
    m_fade->setTimingCurve(QEasingCurve::InOutQuad, Milliseconds(d::kHideMs));
    m_textFade->setTimingCurve(QEasingCurve::InOutQuad, Milliseconds(d::kTextMs));
    // Each animation writes its own opacity, so a text change during a hide cannot overwrite the
    // hide's progress.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
    connect(m_textFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_textOpacity = value.toReal();
        update();
    });
    connect(&m_hint, &EventHint::storedChanged, this, &EventHintLine::displayChanged);
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    displayChanged();
}

EventHintLine::~EventHintLine() = default;

QStringList EventHintLine::itemIDs() const
{
    QStringList ids;
    for (const EventHint::Item &item : m_items)
        ids.append(item.event.id);
    return ids;
}

void EventHintLine::setItems(const QList<EventHint::Item> &items)
{
    // The ids are read before m_items is replaced, since itemIDs works on m_items. The lists
    // compare in order, so a new order of the same ids also counts as a change. While the line is
    // not visible nothing is asked; showEvent does it later.
    const QStringList before = itemIDs();
    m_items = items;
    displayChanged();
    if (itemIDs() != before && isVisible())
        refresh();
}

void EventHintLine::setLineHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    setAttribute(Qt::WA_TransparentForMouseEvents, hidden);
    // Starting from the opacity reached so far lets a reversal halfway continue from there without
    // a jump.
    m_fade->animate(m_opacity, hidden ? 0.0 : 1.0);
}

void EventHintLine::setFontSize(qreal points)
{
    m_fontSize = points;
    updateGeometry();
    update();
}

void EventHintLine::refresh()
{
    // Asking writes the model's prompt (the locale's names, the events' context) and makes the gateway's client:
    // milliseconds that the page's first frame would wait for, though no reply could reach that frame. The line asks
    // once it has painted, with what it shows then.
    afterFirstFrame(this, [this] {
        // The call runs later, so visibility is tested again, and the items and sign-in state are
        // those of that moment, not of the request.
        if (isVisible())
            m_hint.refresh(m_items, m_signedIn);
    });
}

void EventHintLine::displayChanged()
{
    const EventHint::Display display = currentDisplay();
    setToolTip(plainToolTip(display.text));
    setAccessibleName(display.text);
    setCursor(display.isEvent ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (display.text != m_shownText) {
        // m_shownText is null until the first text arrives, so that text appears at once and later
        // ones fade in from 0.
        const bool first = m_shownText.isNull();
        m_shownText = display.text;
        if (!first)
            m_textFade->animate(qreal(0), qreal(1));
    }
    update();
}

QSize EventHintLine::sizeHint() const
{
    const QFontMetricsF metrics(appFont(m_fontSize, FontWeight::regular));
    const QFontMetricsF iconMetrics(
        appFont(m_fontSize + event_hint_line_detail::kIconExtraPoints, FontWeight::semibold));
    const qreal height = std::max(metrics.height(), iconMetrics.height());
    // The symbol's room is always counted, also for a line painted without a symbol. At 12.5
    // points the symbol's font is 15 points, so it can set the height.
    return QSize(
        qCeil(iconMetrics.height() + event_hint_line_detail::kSpacing + metrics.horizontalAdvance(m_shownText)),
        qCeil(height));
}

void EventHintLine::paintEvent(QPaintEvent *)
{
    namespace d = event_hint_line_detail;
    if (m_opacity <= 0)
        return;
    const EventHint::Display display = currentDisplay();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both fades apply together: half hidden and half faded in gives 0.5 × 0.5 = 0.25.
    painter.setOpacity(m_opacity * m_textOpacity);
    qreal x = 0;
    if (display.isEvent) {
        const QFontMetricsF iconMetrics(appFont(m_fontSize + d::kIconExtraPoints, FontWeight::semibold));
        const qreal side = iconMetrics.ascent();
        const QColor color = display.urgent ? dangerColor().color() : themeBrandColor().color();
        paintSymbol(painter, QRectF(0, (height() - side) / 2, side, side), u"calendar"_s, color);
        x = side + d::kSpacing;
    }
    const QFont font = appFont(m_fontSize, FontWeight::regular);
    painter.setFont(font);
    painter.setPen(secondaryTextColor().color());
    // On a line narrower than the symbol and its gap, width() - x would be negative; the text then
    // gets an empty rectangle.
    PaintedText::drawLine(painter, QRectF(x, 0, std::max<qreal>(0, width() - x), height()),
                          Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, display.text);
}

void EventHintLine::mouseReleaseEvent(QMouseEvent *event)
{
    // The click counts on release and inside the line, so dragging out before letting go cancels
    // it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_hidden
        && currentDisplay().isEvent && m_onOpenEvents)
        m_onOpenEvents();
    QWidget::mouseReleaseEvent(event);
}

void EventHintLine::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

} // namespace pelko
