#pragma once
// The events page's month grid: a title with the month and year and buttons to the neighbouring months, a row of
// weekday letters and the days of the month, with today in the brand colour, the selected day on a filled circle
// and a dot under every marked day. The shown month and the selected day belong to the caller: the calendar only
// changes them through its own actions (the buttons, a sideways swipe, a click on a day) and reports each change.
// A new month slides in from the side it comes from while the old one fades out the other way. A swipe is a mouse
// drag or a two-finger sideways scroll of a touchpad, read the same way. Main thread only.
#include "core/calendar.h"
#include "core/date.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <set>

namespace pelko {

class SpringAnimation;
class StyledButton;

class MonthCalendar : public QWidget
{
    Q_OBJECT
public:
    // A drag shorter than this is a click.
    static constexpr qreal kMinimumSwipe = 16;
    // Sideways travel must be this much more than vertical travel to count.
    static constexpr qreal kSidewaysDominance = 1.5;
    // Travel past this changes the month when the swipe ends.
    static constexpr qreal kMonthSwipe = 40;
    // The grid follows the finger by this share of the sideways travel.
    static constexpr qreal kDragFollow = 0.35;
    static constexpr qreal kHeaderHeight = 30;
    static constexpr qreal kStackSpacing = 10;
    static constexpr qreal kDotSide = 5;

    // `month`: the first moment of a month.
    explicit MonthCalendar(Date month, std::optional<Date> selected = std::nullopt, QWidget *parent = nullptr);
    ~MonthCalendar() override;

    Date month() const { return m_month; }
    void setMonth(Date month);
    const std::optional<Date> &selected() const { return m_selected; }
    void setSelected(const std::optional<Date> &selected);
    // The starts of the days that carry a dot.
    const std::set<Date> &marked() const { return m_marked; }
    void setMarked(std::set<Date> marked);
    qreal cell() const { return m_cell; }
    void setCell(qreal cell);
    const Calendar &calendar() const { return m_cal; }
    void setCalendar(const Calendar &calendar);

    // The cells of the month: leading blanks up to the first day, then each day's first moment.
    QList<std::optional<Date>> days() const;
    static QList<std::optional<Date>> days(Date month, const Calendar &calendar, int firstWeekday);
    int rowCount() const { return rowCount(int(days().size())); }
    static int rowCount(int cells) { return (cells + 6) / 7; }
    // 1 = Sunday ... 7 = Saturday: the first day of the week in the in-app language's locale.
    static int firstWeekday();
    // The very short stand-alone weekday symbols of that locale, from the first weekday on.
    static QStringList weekdaySymbols();
    // "March 2026", "2026年3月".
    QString title() const;

    // Sizes that follow the cell.
    qreal titleSize() const;
    qreal weekdaySize() const;
    qreal numberSize() const;
    qreal rowSpacing() const;

    // The month `months` after the shown one, sliding in; a selection outside it is cleared.
    void shift(int months);
    // Selects the day, or clears the selection when it is the selected day; the circle fills in (and the one left
    // empties) along the toggle spring, at once with reduce motion on or unseen.
    void select(Date day);
    // How far `day` is drawn selected now: 0 not at all ... 1 on its full circle.
    qreal selectionAmount(Date day) const;

    // +1 when the last change went forward in time, -1 when back.
    int direction() const { return m_direction; }
    qreal dragX() const { return m_dragX; }
    // 1 once the last month change has finished sliding.
    qreal transitionProgress() const { return m_progress; }
    // Where the cell of index `index` of days() is drawn at rest.
    QRectF cellRect(int index) const;
    StyledButton *previousButton() const { return m_previous; }
    StyledButton *nextButton() const { return m_next; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void monthChanged(pelko::Date month);
    void selectedChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeButtons();
    qreal weekdayRowHeight() const;
    qreal rowHeight() const;
    qreal gridTop() const;
    void paintTitle(QPainter &painter, Date month, qreal offset, qreal opacity) const;
    void paintGrid(QPainter &painter, Date month, qreal offset, qreal opacity) const;
    // A swipe: the travel so far, and its end.
    void swipeMoved(QPointF travel);
    void swipeEnded(QPointF travel);
    void updateGeometryForMonth();

    Date m_month;
    std::optional<Date> m_selected;
    std::set<Date> m_marked;
    qreal m_cell = 32;
    Calendar m_cal;
    int m_direction = 1;
    qreal m_dragX = 0;

    // The month sliding out, while a change runs.
    std::optional<Date> m_leaving;
    qreal m_progress = 1;
    SpringAnimation *m_push;
    SpringAnimation *m_dragReturn;
    // The day whose circle empties while the new selection fills in, and how far that change has come.
    std::optional<Date> m_deselected;
    qreal m_selectAmount = 1;
    SpringAnimation *m_selectMotion;

    StyledButton *m_previous;
    StyledButton *m_next;

    // The mouse drag under way: where it went down, and whether it has gone far enough to be a swipe.
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
    // The touchpad scroll under way: the fingers' travel so far.
    std::optional<QPointF> m_scrollTravel;
};

} // namespace pelko
