#pragma once
// The two views above and instead of the deck of the today's-classes card. The header names the card with the
// clock, or shows the date the deck has moved to, with the teaching week, a way back to today and a menu to edit
// the timetable or add one. The no-timetable contents explain the card and offer the upload, or show that a class
// import is running. Both only report what the user asked for; the card acts on it.
#include "core/calendar.h"
#include "core/date.h"
#include "timetable/timetable.h"

#include <QWidget>
#include <optional>

class QLabel;
class QMenu;

namespace pelko {

class FadeTransition;
class FittedText;
class StyledButton;

// The shown day in the in-app language: weekday (wide), month (abbreviated) and day.
QString timetableHeaderDateText(Date day, const Calendar &calendar);
// The header's clock: weekday and month abbreviated, day, hour and minute.
QString timetableClockText(Date now, const Calendar &calendar);
// "Week 3" / "第 3 周"; none outside the term.
std::optional<QString> timetableWeekBadgeText(const Timetable &timetable, Date day);

class TimetableCardHeader : public QWidget
{
    Q_OBJECT
public:
    explicit TimetableCardHeader(QWidget *parent = nullptr);

    void refresh(Date day, bool isToday, const Timetable &timetable, Date now, const Calendar &calendar);

    FittedText *titleLabel() const { return m_title; }
    FittedText *clockLabel() const { return m_clock; }
    // Hidden outside the term.
    QLabel *weekBadge() const { return m_week; }
    StyledButton *backToToday() const { return m_back; }
    // Fades the way back in and out; shown() tells where it is going.
    FadeTransition *backToTodayFade() const { return m_backFade; }
    StyledButton *moreButton() const { return m_more; }
    QMenu *moreMenu() const { return m_menu; }

Q_SIGNALS:
    void backToTodayClicked();
    void editTimetableChosen();
    void addChosen();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Today's clock shows whole or not at all.
    void fitClock();

    bool m_clockWanted = false;
    FittedText *m_title;
    FittedText *m_clock;
    QLabel *m_week;
    StyledButton *m_back;
    FadeTransition *m_backFade;
    StyledButton *m_more;
    QMenu *m_menu;
};

class TimetableNoTimetableContents : public QWidget
{
    Q_OBJECT
public:
    explicit TimetableNoTimetableContents(QWidget *parent = nullptr);

    // Whether a class import runs: the importing button replaces the add button.
    void setImportingClasses(bool importing);
    bool importingClasses() const { return m_importing; }

    StyledButton *addButton() const { return m_add; }
    StyledButton *importingButton() const { return m_importingButton; }
    QLabel *message() const { return m_message; }

Q_SIGNALS:
    void uploadClicked();

private:
    bool m_importing = false;
    QLabel *m_message;
    StyledButton *m_add;
    StyledButton *m_importingButton;
};

} // namespace pelko
