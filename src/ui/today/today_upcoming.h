#pragma once
// The Next 7 Days column of the Today page: the open events due before the end of the coming week (overdue ones
// of any age included), earliest first, three rows and a button to the events page for the rest. A row shows when
// the event is due, what is due and where it came from; its box marks the event done, its arrow opens the
// recording at the words that produced the event.
#include "events/event_records.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace pelko {

class StyledButton;
class TodayView;

// Sorts by due date, earliest first; an event without a date counts as the distant future. Stable: events due at
// the same moment keep the order they came in.
void upcomingEventOrder(QList<StudyEvent> &events);

// One event's row.
class UpcomingRow : public QWidget
{
    Q_OBJECT
public:
    UpcomingRow(TodayView &page, const StudyEvent &event, QWidget *parent = nullptr);

    const StudyEvent &event() const { return m_event; }
    StyledButton *doneBox() const { return m_doneBox; }
    // Null for an event without a recording.
    StyledButton *openButton() const { return m_openButton; }
    QLabel *dueLabel() const { return m_due; }
    bool overdue() const { return m_overdue; }
    // Null without a recording title.
    QLabel *sourceLine() const { return m_source; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StudyEvent m_event;
    StyledButton *m_doneBox;
    StyledButton *m_openButton = nullptr;
    QLabel *m_due;
    bool m_overdue;
    QLabel *m_source = nullptr;
};

// The column as it stands now; made again whenever what it shows may have changed.
class UpcomingColumn : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr qsizetype kShownRows = 3;

    UpcomingColumn(TodayView &page, const QList<StudyEvent> &openEvents, QWidget *parent = nullptr);

    QList<UpcomingRow *> rows() const;
    StyledButton *eventsLink() const { return m_eventsLink; }
    // Null while rows are shown.
    QLabel *emptyText() const { return m_empty; }
    // Null with three events or fewer.
    StyledButton *moreButton() const { return m_more; }
    QString moreText() const { return m_moreText; }

private:
    StyledButton *m_eventsLink;
    QLabel *m_empty = nullptr;
    StyledButton *m_more = nullptr;
    QString m_moreText;
};

} // namespace pelko
