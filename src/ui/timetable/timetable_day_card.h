#pragma once
// One card of the today's-classes deck: the day's classes on the front card and the card behind it, a compact
// summary on the card of the next day that peeks out beside them, or a line saying why a day has no classes.
// The deck places, scales and moves the card; the card draws its face and reports clicks.
#include "core/calendar.h"
#include "core/date.h"
#include "timetable/timetable.h"

#include <QUuid>
#include <QWidget>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QScrollArea;
class QStackedLayout;

namespace pelko {

class ClassRow;

// The chip text of a class: the course code alone when a long title (over 16 characters) holds one.
QString timetableChipTitle(const QString &title);
// Why a day without classes has none: the term has not started, has ended, or the day is free.
QString emptyDayText(Date date, const Timetable &timetable, const Calendar &calendar);
// The first course that runs at `now` when `now` lies on `date`'s day; none on any other day.
std::optional<QUuid> currentClassID(const QList<TimetableCourse> &courses, Date now, Date date,
                                    const Calendar &calendar);

// The compact list of the peeking card: the day, at most seven class chips and "+N" for the rest.
class TimetablePeekSummary : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxChips = 7;
    TimetablePeekSummary(Date date, const QList<TimetableCourse> &courses, const Calendar &calendar,
                         QWidget *parent = nullptr);
    QStringList chipTitles() const;
    QStringList chipTimes() const;
    // "+2" when classes were left out, else empty.
    QString moreText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Date m_date;
    QList<TimetableCourse> m_courses;
    Calendar m_calendar;
};

// The scrolling list of a day's classes, with the class under way marked.
class TimetableDayList : public QWidget
{
    Q_OBJECT
public:
    TimetableDayList(Date date, const QList<TimetableCourse> &courses, const Calendar &calendar,
                     QWidget *parent = nullptr);
    // The current time; marks the class under way and, on the front card, scrolls it to the middle when it
    // changes.
    void setNow(Date now);
    void setFront(bool front);
    const std::optional<QUuid> &currentClass() const { return m_current; }
    QList<ClassRow *> rows() const { return m_rows; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // Where the list last scrolled to centre the class under way; none while it never did.
    const std::optional<int> &scrollTarget() const { return m_scrollTarget; }

Q_SIGNALS:
    void classClicked(const pelko::TimetableCourse &course);

private:
    void scrollToCurrent();

    Date m_date;
    QList<TimetableCourse> m_courses;
    Calendar m_calendar;
    std::optional<QUuid> m_current;
    bool m_front = false;
    bool m_scrolled = false;
    std::optional<int> m_scrollTarget;
    QScrollArea *m_scroll;
    QList<ClassRow *> m_rows;
};

class TimetableDayCard : public QWidget
{
    Q_OBJECT
public:
    TimetableDayCard(Date date, const Timetable &timetable, const Calendar &calendar, QWidget *parent = nullptr);

    Date date() const { return m_date; }
    // Days from the front day: −1, 0 or +1 at rest. +1 shows the summary, the others the day's contents.
    int offset() const { return m_offset; }
    void setOffset(int offset);
    void setNow(Date now);
    // The face's opacity (the deck fades cards that enter or leave).
    void setFaceOpacity(qreal opacity);
    qreal faceOpacity() const { return m_opacity; }

    TimetablePeekSummary *peekSummary() const { return m_peek; }
    // Null on a day without classes.
    TimetableDayList *dayList() const { return m_list; }
    // Null on a day with classes.
    QLabel *emptyLabel() const { return m_empty; }

Q_SIGNALS:
    void clicked();
    void classClicked(const pelko::TimetableCourse &course);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Date m_date;
    int m_offset = 0;
    qreal m_opacity = 1;
    QGraphicsOpacityEffect *m_fade;
    QStackedLayout *m_layers;
    TimetablePeekSummary *m_peek;
    QWidget *m_contents;
    TimetableDayList *m_list = nullptr;
    QLabel *m_empty = nullptr;
};

} // namespace pelko
