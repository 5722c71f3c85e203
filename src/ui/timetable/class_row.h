#pragma once
// One class meeting in a day's list: a bar in the course's colour, the start and end times, the title and a line
// of place and teacher. While the class is under way the row shows an "In Class" badge, a stronger fill, a border
// and a glow. Titles, places and teachers come from photos, files and other devices, so everything is drawn as
// plain text on one line, cut at the end. The row only draws; the list decides `now` and takes the clicks. To
// assistive technology the row is a button named by what it shows, whose press does what a click does.
#include "timetable/timetable_course.h"

#include <QColor>
#include <QWidget>

class QGraphicsDropShadowEffect;

namespace pelko {

// Minutes after midnight on the desktop's clock (timeOfDayText): "09:05" or "9:05 AM"; a 24-hour clock is not
// wrapped past a day (1500 gives "25:00").
QString classTimeText(qint64 minutes);
// The stored palette colour, else the colour of the title's match key.
QColor classColor(const TimetableCourse &course);
// Place and teacher, each only when not empty, joined by " · ".
QString classDetailsText(const TimetableCourse &course);

class ClassRow : public QWidget
{
    Q_OBJECT
public:
    explicit ClassRow(const TimetableCourse &course, QWidget *parent = nullptr);

    const TimetableCourse &course() const { return m_course; }
    bool now() const { return m_now; }
    void setNow(bool now);
    bool hasDetailsLine() const { return !classDetailsText(m_course).isEmpty(); }
    // What the row shows, in reading order: the times, the title, "In Class" while under way, the details.
    QString spokenText() const;
    // The title as the row draws it at its width now: whole, or cut at the end with "…".
    QString shownTitle() const;
    // What a click does: tells the list.
    void press() { Q_EMIT clicked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The width the title line leaves the title, beside the badge while the class is under way.
    qreal titleRoom() const;

    TimetableCourse m_course;
    bool m_now = false;
    QGraphicsDropShadowEffect *m_glow;
};

} // namespace pelko
