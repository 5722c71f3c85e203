/*
 * Draws a month as a grid of days and turns clicks, sideways drags and touchpad scrolls into a new
 * month or a new selection. Three springs drive one value apiece (the month slide, the drag offset
 * and the selection circle); every step writes its member and asks for a repaint, so painting only
 * reads the current numbers. Both kinds of swipe end in swipeEnded(), which changes the month
 * through shift() just as the two buttons do, and shift() must note the old month before
 * setMonth() replaces it. The cells, their places and the widget's height are derived from days().
 */
#include "ui/events/month_calendar.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/icu_text.h"
#include "platform/reduce_motion.h"
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

using namespace Qt::StringLiterals;

namespace pelko {
namespace month_calendar_detail {

// The month buttons: a brand-coloured chevron in a 34 × 30 frame that is all hit area.
class ChevronStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{14, FontWeight::semibold}; }
    std::optional<qreal> height() const override { return 30; }
    std::optional<qreal> fixedWidth() const override { return 34; }
    std::optional<QColor> foreground(const ButtonState &) const override { return themeBrandColor().color(); }
};

StyledButton *chevron(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new StyledButton(std::make_unique<ChevronStyle>(), QString(), parent);
    button->setSymbolName(symbol);
    button->setAccessibleName(name);
    button->setToolTip(name);
    // Clicking a month button leaves the keyboard focus where it was, and Tab passes over it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

AdaptiveColor tertiaryColor()
{
    return secondaryTextColor().withOpacity(0.7);
}

} // namespace month_calendar_detail

MonthCalendar::MonthCalendar(Date month, std::optional<Date> selected, QWidget *parent)
    : QWidget(parent), m_month(month), m_selected(selected), m_cal(Calendar::current()),
      m_push(new SpringAnimation(this)), m_dragReturn(new SpringAnimation(this)),
      m_selectMotion(new SpringAnimation(this))
{
    namespace d = month_calendar_detail;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_previous = d::chevron(u"chevron.backward"_s, bilingualText(u"上个月"_s, u"Previous Month"), this);
    m_next = d::chevron(u"chevron.forward"_s, bilingualText(u"下个月"_s, u"Next Month"), this);
    connect(m_previous, &StyledButton::clicked, this, [this] { shift(-1); });
    connect(m_next, &StyledButton::clicked, this, [this] { shift(1); });

    // Each motion moves one value and repaints; the month change and the selection let their leaving part go at
    // the end.
    const auto follow = [this](SpringAnimation *motion, const Spring &spring, qreal &value,
                               std::function<void()> settle) {
        motion->setSpring(spring);
        // `value` is a reference to a member of this calendar; with `this` as the context the
        // connection ends with the calendar, so the reference can't outlive what it points to.
        connect(motion, &QVariantAnimation::valueChanged, this, [this, &value](const QVariant &at) {
            value = at.toReal();
            update();
        });
        // The drag return passes no settle step: its value has to end at 0, and the `value = 1`
        // below would leave the grid one pixel to the side.
        if (settle)
            connect(motion, &QAbstractAnimation::finished, this, [this, &value, settle] {
                // The value is put on exactly 1 before the leaving part is dropped, so the resting
                // picture doesn't depend on the spring's last step.
                value = 1;
                settle();
                update();
            });
    };
    follow(m_push, Spring::fromResponse(0.42, 0.86), m_progress, [this] { m_leaving.reset(); });
    follow(m_dragReturn, Spring::fromResponse(0.3, 0.85), m_dragX, {});
    follow(m_selectMotion, standardSpring(), m_selectAmount, [this] { m_deselected.reset(); });
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    updateGeometryForMonth();
}

MonthCalendar::~MonthCalendar() = default;

// Setting the month that is already shown does nothing and emits nothing, so a caller may write
// back the month it was just told about without a loop. This changes the month without starting a
// slide; shift() prepares the slide before it calls here.
void MonthCalendar::setMonth(Date month)
{
    if (month == m_month)
        return;
    m_month = month;
    updateGeometryForMonth();
    update();
    Q_EMIT monthChanged(month);
}

// Like setMonth(), an unchanged value ends here without a signal. The circle's animation belongs
// to select(); a selection set from outside is drawn at whatever m_selectAmount holds, which is 1
// at rest.
void MonthCalendar::setSelected(const std::optional<Date> &selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
    Q_EMIT selectedChanged();
}

// The dates must be starts of days by this widget's calendar, because paintGrid() looks up
// startOfDay() of the cell and a later moment of the same day would not match.
void MonthCalendar::setMarked(std::set<Date> marked)
{
    m_marked = std::move(marked);
    update();
}

void MonthCalendar::setCell(qreal cell)
{
    m_cell = cell;
    updateGeometryForMonth();
    placeButtons();
    update();
}

void MonthCalendar::setCalendar(const Calendar &calendar)
{
    m_cal = calendar;
    updateGeometryForMonth();
    update();
}

QList<std::optional<Date>> MonthCalendar::days() const
{
    return days(m_month, m_cal, firstWeekday());
}

// Counts the days as the distance between the first moments of this month and the next, so month
// lengths and leap years come from the calendar. An empty list means the next month could not be
// reckoned; callers have to cope with no cells.
QList<std::optional<Date>> MonthCalendar::days(Date month, const Calendar &calendar, int firstWeekday)
{
    QList<std::optional<Date>> cells;
    const std::optional<Date> next = calendar.addingMonths(1, month);
    if (!next)
        return cells;
    const qint64 count = calendar.dayNumber(*next) - calendar.dayNumber(month);
    if (count <= 0)
        return cells;
    // Adding 7 keeps the remainder from going negative. March 2026 starts on a Sunday (1): with
    // weeks from Monday (2) that is (1 - 2 + 7) % 7 = 6 blanks, and 6 + 31 = 37 cells fill 6 rows;
    // with weeks from Sunday there are no blanks and 5 rows.
    const int blanks = (calendar.weekday(month) - firstWeekday + 7) % 7;
    for (int i = 0; i < blanks; ++i)
        cells.append(std::nullopt);
    for (qint64 n = 1; n <= count; ++n)
        cells.append(calendar.addingDays(int(n - 1), month));
    return cells;
}

int MonthCalendar::firstWeekday()
{
    // ICU numbers weekdays from Sunday = 1, the same as this class. Any failure, or a value
    // outside 1 to 7, falls back to Sunday.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(appLanguageLocale(), status));
    if (U_FAILURE(status) || !calendar)
        return 1;
    const int first = calendar->getFirstDayOfWeek(status);
    return U_SUCCESS(status) && first >= 1 && first <= 7 ? first : 1;
}

QStringList MonthCalendar::weekdaySymbols()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(appLanguageLocale(), status);
    int32_t count = 0;
    const icu::UnicodeString *names =
        U_SUCCESS(status)
            ? symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::NARROW)
            : nullptr;
    QStringList sundayFirst;
    // ICU leaves index 0 empty and runs Sunday (1) to Saturday (7).
    for (int32_t i = 1; names && i < count; ++i)
        sundayFirst.append(fromIcuText(names[i]));
    // Without seven names from ICU the English letters stand in, so the rotation below can index 0
    // to 6 freely.
    if (sundayFirst.size() != 7)
        sundayFirst = {u"S"_s, u"M"_s, u"T"_s, u"W"_s, u"T"_s, u"F"_s, u"S"_s};
    // From 1-based to an index into the Sunday-first list: a Monday start (2) gives 1, and the row
    // runs 1, 2, 3, 4, 5, 6, 0.
    const int first = firstWeekday() - 1;
    QStringList rotated;
    for (int i = 0; i < 7; ++i)
        rotated.append(sundayFirst.at((first + i) % 7));
    return rotated;
}

QString MonthCalendar::title() const
{
    return skeletonDateText(m_month, u"yMMMM"_s, m_cal);
}

qreal MonthCalendar::titleSize() const
{
    return m_cell < 30 ? 14 : m_cell < 40 ? 16 : 19;
}

qreal MonthCalendar::weekdaySize() const
{
    return m_cell >= 40 ? 14 : 12.5;
}

qreal MonthCalendar::numberSize() const
{
    return m_cell < 30 ? 15.5 : m_cell < 40 ? 18 : 21;
}

qreal MonthCalendar::rowSpacing() const
{
    return m_cell >= 30 && m_cell < 34 ? 6 : 2;
}

// Moves by whole months and starts the slide. The old month goes into m_leaving and the progress
// to 0 before setMonth(), since that call overwrites m_month and emits monthChanged, whose
// listeners then already see the change under way.
void MonthCalendar::shift(int months)
{
    const std::optional<Date> next = m_cal.addingMonths(months, m_month);
    if (!next)
        return;
    m_direction = months;
    m_leaving = m_month;
    m_progress = 0;
    setMonth(*next);
    // The year is compared too, or a jump of twelve months would keep a selection from the other
    // year.
    if (m_selected && (m_cal.year(*m_selected) != m_cal.year(*next) || m_cal.month(*m_selected) != m_cal.month(*next)))
        setSelected(std::nullopt);
    m_push->animate(0.0, 1.0);
}

// A click on the selected day clears it. The earlier selection is copied first because
// setSelected() overwrites it, and it becomes the circle that empties; on clearing, that is the
// clicked day itself.
void MonthCalendar::select(Date day)
{
    const std::optional<Date> before = m_selected;
    if (m_selected && m_cal.isDate(*m_selected, day))
        setSelected(std::nullopt);
    else
        setSelected(day);
    // Puts the circle in its finished state first, so a change cut short leaves nothing half drawn
    // and the early return below shows the new selection at once.
    m_selectMotion->stop();
    m_selectAmount = 1;
    m_deselected.reset();
    if (ReduceMotion::shared().isOn() || !isVisible())
        return;
    m_deselected = before;
    m_selectAmount = 0;
    m_selectMotion->animate(0.0, 1.0);
}

qreal MonthCalendar::selectionAmount(Date day) const
{
    // The spring may run past its ends, so the share is clamped. At 0.25 the new day is a quarter
    // filled and the one before it still three quarters.
    if (m_selected && m_cal.isDate(*m_selected, day))
        return std::clamp<qreal>(m_selectAmount, 0, 1);
    if (m_deselected && m_cal.isDate(*m_deselected, day))
        return std::clamp<qreal>(1 - m_selectAmount, 0, 1);
    return 0;
}

qreal MonthCalendar::weekdayRowHeight() const
{
    return std::ceil(QFontMetricsF(appFont(weekdaySize(), FontWeight::medium)).height());
}

// The 8 below the circle hold the mark: a gap of 2 and a dot of 5.
qreal MonthCalendar::rowHeight() const
{
    return m_cell + 8;
}

qreal MonthCalendar::gridTop() const
{
    return kHeaderHeight + kStackSpacing + weekdayRowHeight() + kStackSpacing;
}

// Cells run row by row, seven to a row: index 9 lies in row 1, column 2. The columns share the
// whole width, so they are wider than the circle whenever there is room. Painting and the click
// test both use this.
QRectF MonthCalendar::cellRect(int index) const
{
    const qreal share = width() / 7.0;
    const int row = index / 7;
    const int column = index % 7;
    return {column * share, gridTop() + row * (rowHeight() + rowSpacing()), share, rowHeight()};
}

// The height follows the number of week rows, so a change of month, calendar or cell size has the
// layout ask sizeHint() again.
void MonthCalendar::updateGeometryForMonth()
{
    updateGeometry();
}

QSize MonthCalendar::sizeHint() const
{
    // days() can be empty; one row is still reserved, so the height doesn't shrink by a row
    // spacing. With a cell of 32, five rows take 5 * 40 + 4 * 6 = 224 below the weekday letters.
    const int rows = std::max(rowCount(), 1);
    const qreal height = gridTop() + rows * rowHeight() + (rows - 1) * rowSpacing();
    return {int(std::ceil(7 * (m_cell + 14))), int(std::ceil(height))};
}

QSize MonthCalendar::minimumSizeHint() const
{
    return {int(std::ceil(7 * m_cell)), sizeHint().height()};
}

void MonthCalendar::placeButtons()
{
    m_next->setGeometry(width() - 34, 0, 34, 30);
    m_previous->setGeometry(width() - 68, 0, 34, 30);
}

void MonthCalendar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void MonthCalendar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_previous->setAccessibleName(bilingualText(u"上个月"_s, u"Previous Month"));
        m_next->setAccessibleName(bilingualText(u"下个月"_s, u"Next Month"));
        // Another language can start the week on another day, which changes the blanks and so
        // perhaps the number of rows.
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void MonthCalendar::paintTitle(QPainter &painter, Date month, qreal offset, qreal opacity) const
{
    // The two buttons take 68 at the right and 4 keep the title off them; the clip holds a sliding
    // title inside this box as well.
    const QRectF box(0, 0, std::max<qreal>(0, width() - 68 - 4), kHeaderHeight);
    painter.save();
    painter.setClipRect(box);
    painter.setOpacity(opacity);
    QFont font = appFont(titleSize(), FontWeight::semibold);
    const QString text = skeletonDateText(month, u"yMMMM"_s, m_cal);
    // One line, shrinking to 80 % before it is cut.
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    // A title 200 wide in a box of 180 is drawn at 0.9 of its size; one of 300 stops at 0.8.
    if (natural > box.width() && natural > 0)
        font.setPointSizeF(font.pointSizeF() * std::max(0.8, box.width() / natural));
    painter.setFont(font);
    painter.setPen(themeBrandColor().color());
    PaintedText::drawLine(painter, box.translated(offset, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

void MonthCalendar::paintGrid(QPainter &painter, Date month, qreal offset, qreal opacity) const
{
    const QList<std::optional<Date>> cells = days(month, m_cal, firstWeekday());
    const QColor brand = themeBrandColor().color();
    const QColor primary = primaryTextColor().color();
    const Date now = Clock::shared().now();
    const QFont regular = appFont(numberSize(), FontWeight::medium);
    const QFont strong = appFont(numberSize(), FontWeight::semibold);
    painter.save();
    // Set before the translation, so the clip stays where it is while the grid slides, and nothing
    // is painted over the weekday letters.
    painter.setClipRect(QRectF(0, gridTop(), width(), height() - gridTop()));
    painter.setOpacity(opacity);
    painter.translate(offset + m_dragX, 0);
    for (int index = 0; index < cells.size(); ++index) {
        if (!cells[index])
            continue;
        const Date day = *cells[index];
        const QRectF cell = cellRect(index);
        const QRectF circle(cell.center().x() - m_cell / 2, cell.top(), m_cell, m_cell);
        const bool today = m_cal.isDate(day, now);
        const bool selected = m_selected && m_cal.isDate(*m_selected, day);
        const qreal amount = selectionAmount(day);
        painter.setPen(Qt::NoPen);
        if (amount > 0) {
            QColor fill = brand;
            // The fill's own alpha is scaled here; the painter's opacity for the month slide
            // applies on top of it.
            fill.setAlphaF(fill.alphaF() * amount);
            painter.setBrush(fill);
            painter.drawEllipse(circle);
        }
        painter.setFont(today || selected ? strong : regular);
        const QColor plain = today ? brand : primary;
        painter.setPen(amount <= 0 ? plain : mixedColor(plain, QColor(Qt::white), amount));
        painter.drawText(circle, Qt::AlignCenter, QString::number(m_cal.dayOfMonth(day)));
        if (m_marked.contains(m_cal.startOfDay(day))) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(brand);
            painter.drawEllipse(QRectF(cell.center().x() - kDotSide / 2, circle.bottom() + 2, kDotSide, kDotSide));
        }
    }
    painter.restore();
}

void MonthCalendar::paintEvent(QPaintEvent *)
{
    namespace d = month_calendar_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal w = width();
    // The new month comes from the trailing edge going forward, from the leading edge going back.
    const qreal sign = m_direction >= 1 ? 1 : -1;
    // With direction 1, a width of 320 and progress 0.25, the old month sits at -80 with opacity
    // 0.75 and the new one at 240 with 0.25. Once the spring passes 1 the new month is drawn at
    // rest.
    if (m_leaving && m_progress < 1) {
        paintTitle(painter, *m_leaving, -sign * w * m_progress, std::clamp(1 - m_progress, 0.0, 1.0));
        paintTitle(painter, m_month, sign * w * (1 - m_progress), std::clamp(m_progress, 0.0, 1.0));
    } else {
        paintTitle(painter, m_month, 0, 1);
    }

    // The weekday letters are the same for both months, so they are drawn once and stay still
    // between the moving title and grid.
    const QStringList symbols = weekdaySymbols();
    painter.setFont(appFont(weekdaySize(), FontWeight::medium));
    painter.setPen(d::tertiaryColor().color());
    const qreal top = kHeaderHeight + kStackSpacing;
    for (int i = 0; i < symbols.size(); ++i)
        painter.drawText(QRectF(i * w / 7, top, w / 7, weekdayRowHeight()), Qt::AlignCenter, symbols.at(i));

    if (m_leaving && m_progress < 1) {
        paintGrid(painter, *m_leaving, -sign * w * m_progress, std::clamp(1 - m_progress, 0.0, 1.0));
        paintGrid(painter, m_month, sign * w * (1 - m_progress), std::clamp(m_progress, 0.0, 1.0));
    } else {
        paintGrid(painter, m_month, 0, 1);
    }
}

void MonthCalendar::swipeMoved(QPointF travel)
{
    // The return spring writes m_dragX as well and would pull against the fingers if it kept
    // running.
    m_dragReturn->stop();
    if (std::abs(travel.x()) > kSidewaysDominance * std::abs(travel.y())) {
        // A travel of (60, 20) passes, as 60 > 30, and moves the grid by 21; (60, 50) doesn't, and
        // the grid keeps its last offset.
        m_dragX = kDragFollow * travel.x();
        update();
    }
}

void MonthCalendar::swipeEnded(QPointF travel)
{
    // The grid springs back whatever the swipe decides, so a swipe that is too short or too steep
    // doesn't leave it displaced.
    m_dragReturn->animate(m_dragX, 0.0);
    if (!(std::abs(travel.x()) > kSidewaysDominance * std::abs(travel.y())))
        return;
    // Fingers moving left pull in the next month. The limit itself is not enough: 40 does nothing,
    // 41 changes the month.
    if (travel.x() < -kMonthSwipe)
        shift(1);
    else if (travel.x() > kMonthSwipe)
        shift(-1);
}

void MonthCalendar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressAt = event->position();
    m_dragging = false;
}

void MonthCalendar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt)
        return;
    const QPointF travel = event->position() - *m_pressAt;
    // Once set this stays set until the release, so a drag brought back to where it began ends as
    // a swipe and selects no day.
    if (!m_dragging && std::hypot(travel.x(), travel.y()) >= kMinimumSwipe)
        m_dragging = true;
    if (m_dragging)
        swipeMoved(travel);
}

void MonthCalendar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressAt || event->button() != Qt::LeftButton)
        return;
    const QPointF travel = event->position() - *m_pressAt;
    // Checked again here, because the release may lie farther off than the last move that was
    // reported.
    const bool dragging = m_dragging || std::hypot(travel.x(), travel.y()) >= kMinimumSwipe;
    const QPointF pressAt = *m_pressAt;
    // The drag is closed before swipeEnded() or select() run, as both can emit signals to outside
    // code.
    m_pressAt.reset();
    m_dragging = false;
    if (dragging) {
        swipeEnded(travel);
        return;
    }
    const QList<std::optional<Date>> cells = days();
    for (int index = 0; index < cells.size(); ++index) {
        // Press and release must fall in the same cell; blanks hold no date and ignore the click.
        if (cells[index] && cellRect(index).contains(pressAt) && cellRect(index).contains(event->position())) {
            select(*cells[index]);
            return;
        }
    }
}

void MonthCalendar::wheelEvent(QWheelEvent *event)
{
    // A touchpad reports its fingers in pixels and phases; a wheel's notches never swipe.
    if (event->phase() == Qt::NoScrollPhase || event->phase() == Qt::ScrollMomentum) {
        event->ignore();
        return;
    }
    if (event->phase() == Qt::ScrollBegin) {
        m_scrollTravel = QPointF();
        event->accept();
        return;
    }
    // Without a begin phase there is no travel to add to, so the scroll is left to the parent.
    if (!m_scrollTravel) {
        event->ignore();
        return;
    }
    // The content scrolls against the fingers unless the device is inverted (natural scrolling).
    const QPointF delta(event->pixelDelta());
    *m_scrollTravel += event->inverted() ? delta : -delta;
    const QPointF travel = *m_scrollTravel;
    const bool far = std::hypot(travel.x(), travel.y()) >= kMinimumSwipe;
    if (event->phase() == Qt::ScrollEnd) {
        // The travel was copied above, so the gesture can be closed before a month change goes
        // out. A scroll that ends close to its start still sends the grid back, since it may have
        // moved in between.
        m_scrollTravel.reset();
        if (far)
            swipeEnded(travel);
        else
            m_dragReturn->animate(m_dragX, 0.0);
    } else if (far) {
        swipeMoved(travel);
    }
    event->accept();
}

} // namespace pelko
