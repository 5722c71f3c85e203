#pragma once
// The month calendar behind the library's day filter: one month as six weeks of seven days, Sunday first, with
// the days that have recordings dotted, today tinted and the chosen day filled. It keeps only the shown month;
// the chosen day and the days with recordings are given, and a tap reports its day through the pick action (the
// caller decides what the pick does). Main thread only.
#include "core/calendar.h"
#include "core/date.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>

class QLabel;

namespace pelko {

class SpringAnimation;
class StyledButton;

// The first instant of the month `date` lies in; nothing when the calendar has no such day.
std::optional<Date> startOfMonth(Date date, const Calendar &calendar);
// The date of the cell in `row` (0...5) and `column` (0...6) of the grid of `month` (a month's first instant): the
// grid starts on the Sunday on or before the first of the month and covers 42 days.
Date calendarGridDate(Date month, int row, int column, const Calendar &calendar);

class CalendarPopover : public QWidget
{
    Q_OBJECT
public:
    using PickAction = std::function<void(std::optional<Date>)>;

    static constexpr int kCell = 40;
    static constexpr int kWidth = 7 * kCell + 24 + 36;
    static constexpr int kRows = 6;

    // `recordingDays` holds the starts of the days (in the current calendar) that have recordings.
    CalendarPopover(std::optional<Date> selected, std::set<Date> recordingDays, PickAction onPick,
                    QWidget *parent = nullptr);
    ~CalendarPopover() override;

    // The weekday headings of the in-app language, Sunday first.
    static QStringList weekdaySymbols();
    static Date startOfCurrentMonth(const Calendar &calendar);

    Date month() const { return m_month; }
    const QStringList &weekdays() const { return m_weekdays; }
    Date date(int row, int column) const { return calendarGridDate(m_month, row, column, m_cal); }
    // The month moved by `months`, animated; unchanged when the calendar has no such month.
    void stepMonth(int months);
    // Shows the current month and picks the current instant.
    void selectToday();

    QString monthTitle() const;
    StyledButton *dayButton(int row, int column) const { return m_days.value(row * 7 + column); }
    StyledButton *todayButton() const { return m_today; }
    StyledButton *previousButton() const { return m_previous; }
    StyledButton *nextButton() const { return m_next; }

    // How a day cell is drawn, for the cell and for tests.
    struct CellLook {
        bool inMonth = true;
        bool chosen = false;
        bool today = false;
        bool hasRecordings = false;
    };
    CellLook cellLook(int row, int column) const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void refresh();
    void setGridFade(qreal fade);

    std::optional<Date> m_selected;
    std::set<Date> m_recordingDays;
    PickAction m_onPick;
    Calendar m_cal;
    Date m_month;
    QStringList m_weekdays;

    QLabel *m_title = nullptr;
    StyledButton *m_today = nullptr;
    StyledButton *m_previous = nullptr;
    StyledButton *m_next = nullptr;
    QList<QLabel *> m_weekdayLabels;
    QList<StyledButton *> m_days;
    QWidget *m_grid = nullptr;
    SpringAnimation *m_monthAnimation = nullptr;
};

} // namespace pelko
