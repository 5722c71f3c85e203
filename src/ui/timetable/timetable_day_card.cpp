/*
 * Builds and paints one day's card from a timetable, as two stacked layers: the day's contents and
 * a compact summary. The constructor reads the day's courses once and gives both layers the same
 * list, so a changed timetable needs a new card. Afterwards the owner drives the card: setOffset
 * picks the visible layer, setNow marks the running class and setFaceOpacity fades or hides the
 * card. On a new front card setOffset has to come before setNow, because the list uses up its
 * first scroll even while it is not in front. Row clicks travel up through the list as
 * classClicked.
 */
#include "ui/timetable/timetable_day_card.h"

#include "core/bilingual_text.h"
#include "core/date_formatters.h"
#include "model/color_theme.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/timetable/class_row.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_day_card_detail {

// White and #303136 under the default theme, the theme's card surface under the others.
AdaptiveColor dayCardFill()
{
    // The theme is read anew on each paint of a card, so nothing cached has to be cleared when the
    // theme changes.
    const ColorTheme &theme = ThemeStore::shared().current();
    if (theme.isDefault())
        return dynamicColor(0xFFFFFF, 0x303136);
    return dynamicColor(theme.surfaceColors());
}

// A fixed square that paints one symbol faintly. Its side is 1.3 times the symbol size, rounded
// up: size 22 gives 28.6 and so 29.
class SymbolLabel : public QWidget
{
public:
    SymbolLabel(const QString &symbol, qreal size, QWidget *parent) : QWidget(parent), m_symbol(symbol)
    {
        setFixedSize(qCeil(size * 1.3), qCeil(size * 1.3));
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved while painting, not stored, so the repaint after a colour change
        // picks up the new scheme. The alpha set next replaces the colour's own alpha and does not
        // scale it.
        QColor color = primaryTextColor().resolved(Appearance::currentColorScheme());
        color.setAlphaF(0.3f);
        paintSymbol(painter, QRectF(rect()), m_symbol, color);
    }

private:
    QString m_symbol;
};

} // namespace timetable_day_card_detail

QString timetableChipTitle(const QString &title)
{
    // Static, so the pattern is compiled once. It wants two to six letters, an optional space and
    // hyphen, three or four digits and an optional letter: "Introduction to Computing COMP 1021A"
    // gives "COMP 1021A".
    static const QRegularExpression code(u"[A-Za-z]{2,6}\\s?-?\\d{3,4}[A-Za-z]?"_s);
    // A title of exactly 16 UTF-16 units stays whole. A longer one yields its first code; without
    // a code it is returned in full, and the caller has to fit it.
    if (title.size() > 16) {
        const QRegularExpressionMatch match = code.match(title);
        if (match.hasMatch())
            return match.captured(0);
    }
    return title;
}

QString emptyDayText(Date date, const Timetable &timetable, const Calendar &calendar)
{
    // Both sides are cut to the start of their day, so a term that starts at 10:00 does not make
    // its own first day count as too early. This test has to come first: only then does a day
    // outside the term mean that the term is over.
    if (calendar.startOfDay(date) < calendar.startOfDay(timetable.termStart))
        return bilingualText(u"学期还没开始"_s, u"Term hasn’t started"_s);
    if (timetable.isInTerm(date))
        return bilingualText(u"这天没有课"_s, u"No classes this day"_s);
    return bilingualText(u"学期已结束"_s, u"Term has ended"_s);
}

std::optional<QUuid> currentClassID(const QList<TimetableCourse> &courses, Date now, Date date,
                                    const Calendar &calendar)
{
    // Course times are minutes of a day and carry no date. Without this check tomorrow's card
    // would mark a class by today's clock.
    if (!calendar.isDate(now, date))
        return std::nullopt;
    const int minute = calendar.minuteOfDay(now);
    for (const TimetableCourse &course : courses) {
        // The end is exclusive: a class from 540 to 590 runs at 589 but not at 590, so a class
        // starting at 590 takes over at once. When classes overlap, the earlier one in the list
        // wins.
        if (course.start <= minute && minute < course.end)
            return course.id;
    }
    return std::nullopt;
}

TimetablePeekSummary::TimetablePeekSummary(Date date, const QList<TimetableCourse> &courses,
                                           const Calendar &calendar, QWidget *parent)
    : QWidget(parent), m_date(date), m_courses(courses), m_calendar(calendar)
{
    setObjectName(u"timetablePeekSummary"_s);
    // Clicks pass through to the card below, which reports them as its own.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnColorChange(this);
}

QStringList TimetablePeekSummary::chipTitles() const
{
    QStringList titles;
    // The same slice as in chipTimes, so an index means the same class in both lists. A list
    // shorter than kMaxChips is taken whole.
    for (const TimetableCourse &course : m_courses.mid(0, kMaxChips))
        titles.append(timetableChipTitle(course.title));
    return titles;
}

QStringList TimetablePeekSummary::chipTimes() const
{
    QStringList times;
    for (const TimetableCourse &course : m_courses.mid(0, kMaxChips))
        times.append(classTimeText(course.start));
    return times;
}

QString TimetablePeekSummary::moreText() const
{
    // Nine courses give "+2"; seven or fewer give an empty text, which paintEvent takes as nothing
    // to draw.
    return m_courses.size() > kMaxChips ? u"+"_s + QString::number(m_courses.size() - kMaxChips) : QString();
}

void TimetablePeekSummary::paintEvent(QPaintEvent *)
{
    using namespace timetable_day_card_detail;
    const ColorScheme scheme = Appearance::currentColorScheme();
    const QColor primary = primaryTextColor().resolved(scheme);
    const QColor secondary = secondaryTextColor().resolved(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Padded 12 at the top, bottom and leading edge, 22 at the trailing edge.
    const QRectF area = QRectF(rect()).adjusted(12, 12, -22, -12);
    // Runs down the summary: each part draws at y and then moves it on, so the order of the parts
    // matters.
    qreal y = area.top();

    const QFont weekdayFont = appFont(14, FontWeight::bold);
    const QFont dayFont = appFont(14, FontWeight::semibold);
    const QFontMetricsF weekdayMetrics(weekdayFont);
    const QString weekday = weekdayText(m_date, m_calendar);
    painter.setFont(weekdayFont);
    painter.setPen(primary);
    // Drawing at a point places the baseline, hence the ascent. The day number below uses the
    // weekday's ascent too, which puts both fonts on one baseline.
    painter.drawText(QPointF(area.left(), y + weekdayMetrics.ascent()), weekday);
    painter.setFont(dayFont);
    painter.setPen(secondary);
    const qreal dayX = area.left() + weekdayMetrics.horizontalAdvance(weekday) + 6;
    // The number is read in the system's local zone, while the weekday is worked out with the
    // calendar, so the calendar has to use that same zone.
    const QDateTime local = m_date.toDateTime().toLocalTime();
    painter.drawText(QPointF(dayX, y + weekdayMetrics.ascent()), QString::number(local.date().day()));
    y += weekdayMetrics.height() + 8;

    if (m_courses.isEmpty()) {
        painter.setFont(appFont(12.5, FontWeight::regular));
        painter.drawText(QRectF(area.left(), y, area.width(), 20), Qt::AlignLeft | Qt::AlignTop,
                         bilingualText(u"没有课"_s, u"No classes"_s));
        return;
    }
    const QFont titleFont = appFont(12, FontWeight::semibold);
    const QFont timeFont = appFont(10.5, FontWeight::regular);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF timeMetrics(timeFont);
    // At least the height of the 14-high colour marker, so that the marker never reaches into the
    // next row.
    const qreal line = std::max<qreal>(14, titleMetrics.height());
    for (const TimetableCourse &course : m_courses.mid(0, kMaxChips)) {
        // The added 12 gives back the bottom padding, so a row is dropped only if it would cross
        // the widget's own edge. In a widget 200 high, a row of 15 may start at 185 at the latest.
        if (y + line > area.bottom() + 12)
            break;
        painter.fillPath(continuousRoundedRect(QRectF(area.left(), y + (line - 14) / 2, 3, 14), 1.5),
                         classColor(course));
        const QString time = classTimeText(course.start);
        const qreal timeWidth = timeMetrics.horizontalAdvance(time);
        const qreal titleX = area.left() + 9;
        // The time keeps its full width and the title gets what is left. In a widget 134 wide the
        // area runs from 12 to 112; a time 30 wide leaves 112 − 30 − 2 − 21 = 59. On a very narrow
        // card the room stops at 0 instead of going negative.
        const qreal titleRoom = std::max<qreal>(0, area.right() - timeWidth - 2 - titleX);
        painter.setFont(titleFont);
        painter.setPen(primary);
        PaintedText::drawLine(painter, QRectF(titleX, y, titleRoom, line),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, timetableChipTitle(course.title));
        painter.setFont(timeFont);
        painter.setPen(secondary);
        painter.drawText(QRectF(area.right() - timeWidth, y, timeWidth, line), Qt::AlignRight | Qt::AlignVCenter,
                         time);
        y += line + 8;
    }
    if (const QString more = moreText(); !more.isEmpty()) {
        painter.setFont(appFont(11.5, FontWeight::semibold));
        painter.setPen(secondary);
        painter.drawText(QRectF(area.left(), y, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter, more);
    }
}

TimetableDayList::TimetableDayList(Date date, const QList<TimetableCourse> &courses, const Calendar &calendar,
                                   QWidget *parent)
    : QWidget(parent), m_date(date), m_courses(courses), m_calendar(calendar), m_scroll(new QScrollArea(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the viewport's width. With the horizontal bar off, a wider row could not
    // be scrolled into view.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    for (const TimetableCourse &course : m_courses) {
        auto *row = new ClassRow(course, content);
        // Each connection holds its own copy of the course, as the loop variable is gone by then.
        // The front flag is read at click time, so it follows later calls of setFront.
        connect(row, &ClassRow::clicked, this, [this, course] {
            if (m_front)
                Q_EMIT classClicked(course);
        });
        column->addWidget(row);
        m_rows.append(row);
    }
    column->addStretch(1);
    // setWidget takes ownership of the content and turns its background fill on, so the fill has
    // to be switched off after this call, not only before it.
    m_scroll->setWidget(content);
    // The scroll area paints its content's background; the card's face shows through instead.
    content->setAutoFillBackground(false);
}

void TimetableDayList::setNow(Date now)
{
    const std::optional<QUuid> current = currentClassID(m_courses, now, m_date, m_calendar);
    // m_current starts empty, so m_scrolled is what lets the first call through. Later calls with
    // the same class stop here and leave the user's scroll position alone.
    if (current == m_current && m_scrolled)
        return;
    const bool changed = current != m_current;
    m_current = current;
    for (ClassRow *row : m_rows)
        row->setNow(m_current && row->course().id == *m_current);
    if (changed || !m_scrolled)
        scrollToCurrent();
}

void TimetableDayList::setFront(bool front)
{
    // Becoming the front card alone does not scroll: only a new current class does.
    m_front = front;
}

void TimetableDayList::scrollToCurrent()
{
    // Set before the checks, so a first call behind the front card counts as well. If that card
    // comes forward with the same class, setNow returns early and the list stays where it is.
    m_scrolled = true;
    if (!m_current || !m_front)
        return;
    // One turn later, once the rows have their places.
    QMetaObject::invokeMethod(
        this,
        [this, id = *m_current] {
            // Another setNow may have changed the class before this queued call ran; a stale call
            // must not scroll to the old one. If the list is destroyed first, Qt drops the call,
            // since the list is its context object.
            if (m_current != id)
                return;
            for (ClassRow *row : m_rows) {
                if (row->course().id != id)
                    continue;
                QScrollBar *bar = m_scroll->verticalScrollBar();
                // Puts the row's centre in the middle of the viewport, within the bar's range.
                // With a viewport 300 high, a centre at 500 gives 350, and one at 100 gives −50,
                // which becomes the minimum.
                const int target = std::clamp(row->geometry().center().y() - m_scroll->viewport()->height() / 2,
                                              bar->minimum(), bar->maximum());
                m_scrollTarget = target;
                // Owned by the scroll bar, so it cannot outlive the bar it moves; normally it
                // deletes itself on finishing.
                auto *motion = new SpringAnimation(bar);
                motion->setSpring(standardSpring());
                connect(motion, &QVariantAnimation::valueChanged, bar,
                        [bar](const QVariant &value) { bar->setValue(value.toInt()); });
                connect(motion, &QAbstractAnimation::finished, motion, &QObject::deleteLater);
                motion->animate(bar->value(), target);
                return;
            }
        },
        Qt::QueuedConnection);
}

TimetableDayCard::TimetableDayCard(Date date, const Timetable &timetable, const Calendar &calendar, QWidget *parent)
    : QWidget(parent), m_date(date), m_fade(new QGraphicsOpacityEffect(this)), m_layers(new QStackedLayout(this))
{
    using namespace timetable_day_card_detail;
    m_fade->setOpacity(1);
    m_fade->setEnabled(false);
    setGraphicsEffect(m_fade);
    m_layers->setStackingMode(QStackedLayout::StackOne);
    m_layers->setContentsMargins(0, 0, 0, 0);
    const QList<TimetableCourse> courses = timetable.coursesOn(date);
    m_peek = new TimetablePeekSummary(date, courses, calendar, this);
    m_contents = new QWidget(this);
    auto *column = new QVBoxLayout(m_contents);
    column->setContentsMargins(0, 0, 0, 0);
    // Either the list or the empty label is made, and the other pointer stays null. That is why
    // setOffset and setNow test m_list.
    if (!courses.isEmpty()) {
        m_list = new TimetableDayList(date, courses, calendar, m_contents);
        connect(m_list, &TimetableDayList::classClicked, this, &TimetableDayCard::classClicked);
        column->addWidget(m_list);
    } else {
        column->setSpacing(8);
        column->addStretch(1);
        auto *icon = new SymbolLabel(u"cup.and.saucer"_s, 22, m_contents);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        m_empty = makePlainTextLabel(emptyDayText(date, timetable, calendar), 13.5, FontWeight::regular,
                                     secondaryTextColor(), m_contents);
        m_empty->setAlignment(Qt::AlignCenter);
        column->addWidget(m_empty, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }
    // The first widget added becomes the current one, so a new card shows its contents, in line
    // with its starting offset of 0.
    m_layers->addWidget(m_contents);
    m_layers->addWidget(m_peek);
    repaintOnColorChange(this);
}

void TimetableDayCard::setOffset(int offset)
{
    // There is no early return for an unchanged offset: a new card already has offset 0, but its
    // list starts with the front flag off. Without setOffset(0) its rows would neither report
    // clicks nor scroll.
    m_offset = offset;
    m_layers->setCurrentWidget(offset == 1 ? static_cast<QWidget *>(m_peek) : m_contents);
    // Only the front card's list takes clicks; elsewhere a click anywhere is a click on the card.
    m_contents->setAttribute(Qt::WA_TransparentForMouseEvents, offset != 0);
    if (m_list)
        m_list->setFront(offset == 0);
    // The outline's strength in paintEvent depends on the offset.
    update();
}

void TimetableDayCard::setNow(Date now)
{
    if (m_list)
        m_list->setNow(now);
}

void TimetableDayCard::setFaceOpacity(qreal opacity)
{
    // Values out of range are clamped, so 1.04 becomes 1 and also turns the effect off.
    m_opacity = std::clamp<qreal>(opacity, 0, 1);
    m_fade->setOpacity(m_opacity);
    // The effect draws the card through an offscreen picture; a card at rest draws directly.
    m_fade->setEnabled(m_opacity < 1);
    // This overrides a show or hide made elsewhere: any opacity above 0 shows the card again, and
    // 0 hides it, so that it takes no clicks.
    setVisible(m_opacity > 0);
}

void TimetableDayCard::paintEvent(QPaintEvent *)
{
    using namespace timetable_day_card_detail;
    const ColorScheme scheme = Appearance::currentColorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    painter.fillPath(continuousRoundedRect(bounds, 16), dayCardFill().resolved(scheme));
    QColor stroke = primaryTextColor().resolved(scheme);
    stroke.setAlphaF(m_offset == 0 ? 0.1f : 0.07f);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 15.5));
}

void TimetableDayCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget where the press began, even if the pointer has left it.
    // Letting go outside therefore cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    // The card is still used after the signal, so a slot on clicked must not delete it directly;
    // deleteLater is fine.
    QWidget::mouseReleaseEvent(event);
}

} // namespace pelko
