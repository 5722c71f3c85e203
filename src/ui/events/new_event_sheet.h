#pragma once
// The window-modal sheet in which the user makes a manual event or edits one: the title, the day (or no date at
// all), all-day or a start and end time, the place, notes, the course and the reminder with its lead. It edits
// its own copy of every value and, on Add, builds one ManualEvent and hands it to the caller's save handler; it
// never writes to the events store itself. An end whose time of day lies before the start's (a class past
// midnight) is saved on the following day, so no saved event ends before it starts. Main thread only.
#include "core/date.h"
#include "events/event_records.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;

namespace pelko {

class ElasticSwitch;
class LibraryStore;
class StyledButton;
namespace new_event_sheet_detail {
class FormScroll;
}

class NewEventSheet : public QDialog
{
    Q_OBJECT
public:
    using SaveHandler = std::function<void(const ManualEvent &)>;

    // The reminder leads offered, in minutes.
    static const QList<qint64> &leadChoices();
    static constexpr qreal kWidth = 460;
    static constexpr qint64 kMinimumSpanSeconds = 900;

    // `initialDate`: the day to open on. `existing`: the manual event edited; `prefill`: the row it was opened
    // from (an event found in a recording when `existing` is none). `library` gives the course folders.
    NewEventSheet(Date initialDate, std::optional<ManualEvent> existing, std::optional<StudyEvent> prefill,
                  LibraryStore *library, SaveHandler onSave, QWidget *parent = nullptr);
    ~NewEventSheet() override;

    bool isEditing() const { return m_existing || m_prefill; }
    bool canSave() const;
    QString headerText() const;
    // The name of the chosen course, "All" when none is chosen or no folder has the chosen id.
    QString courseLabel() const;

    // The view state.
    QString title() const;
    QDate day() const { return m_day; }
    bool allDay() const { return m_allDay; }
    bool hasDate() const { return m_hasDate; }
    Date start() const { return m_start; }
    Date end() const { return m_end; }
    const std::optional<QUuid> &categoryID() const { return m_categoryID; }
    bool remind() const { return m_remind; }
    qint64 lead() const { return m_lead; }

    void setDay(QDate day);
    void setAllDay(bool allDay);
    void setHasDate(bool hasDate);
    // The hour and minute of `time` on the start's day; the end keeps its span, at least 15 minutes.
    void setStartTime(QTime time);
    // The hour and minute of `time`, after the start: on the start's day, or the next when that lies before it.
    void setEndTime(QTime time);
    void setCategoryID(const std::optional<QUuid> &id);
    void setRemind(bool remind);
    void setLead(qint64 minutes);

    // The Add action: builds the event, hands it to the save handler and closes; nothing with a blank title.
    void save();
    // The event Add would save now.
    ManualEvent buildEvent() const;

    QPlainTextEdit *titleField() const { return m_titleField; }
    QDateEdit *dateEdit() const { return m_dateEdit; }
    StyledButton *noDateButton() const { return m_noDate; }
    ElasticSwitch *allDaySwitch() const { return m_allDaySwitch; }
    QWidget *timeRow() const { return m_timeRow; }
    QTimeEdit *startEdit() const { return m_startEdit; }
    QTimeEdit *endEdit() const { return m_endEdit; }
    QLineEdit *locationField() const { return m_location; }
    QLineEdit *notesField() const { return m_notes; }
    QComboBox *courseMenu() const { return m_course; }
    ElasticSwitch *remindSwitch() const { return m_remindSwitch; }
    QWidget *leadRow() const { return m_leadRow; }
    QComboBox *leadMenu() const { return m_leadMenu; }
    QLabel *allDayNote() const { return m_allDayNote; }
    StyledButton *addButton() const { return m_add; }
    StyledButton *cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void prepare();
    void reloadCourses();
    void sync();
    // Puts the form's day and times into their fields, all but `typing` (the field the user is typing into, or
    // none): the form's reading of a half-typed value (an hour alone, a day before its second digit) put back
    // under the cursor would move it, and the next key would land in the wrong part. That field is given the
    // form's value once its editing ends.
    void showDateAndTimes(const QWidget *typing);
    // The hour and minute of `moment` on `day` (9:00 for a missing component), second 0; `day`'s start when
    // the calendar cannot form it.
    static Date timeOnDay(Date moment, QDate day);
    static Date nineOnDay(QDate day);

    Date m_initialDate;
    std::optional<ManualEvent> m_existing;
    std::optional<StudyEvent> m_prefill;
    QPointer<LibraryStore> m_library;
    SaveHandler m_onSave;
    bool m_prepared = false;
    bool m_syncing = false;

    QDate m_day;
    bool m_allDay = false;
    bool m_hasDate = true;
    Date m_start;
    Date m_end;
    std::optional<QUuid> m_categoryID;
    bool m_remind = false;
    qint64 m_lead = 15;
    bool m_titleFocused = false;
    // The folders, in their order.
    QList<QPair<QUuid, QString>> m_courses;

    QLabel *m_header = nullptr;
    new_event_sheet_detail::FormScroll *m_formScroll = nullptr;
    QPlainTextEdit *m_titleField = nullptr;
    QDateEdit *m_dateEdit = nullptr;
    StyledButton *m_noDate = nullptr;
    QWidget *m_allDayBox = nullptr;
    ElasticSwitch *m_allDaySwitch = nullptr;
    QWidget *m_timeDivider = nullptr;
    QWidget *m_timeRow = nullptr;
    QTimeEdit *m_startEdit = nullptr;
    QTimeEdit *m_endEdit = nullptr;
    QLineEdit *m_location = nullptr;
    QLineEdit *m_notes = nullptr;
    QWidget *m_courseDot = nullptr;
    QComboBox *m_course = nullptr;
    ElasticSwitch *m_remindSwitch = nullptr;
    QWidget *m_leadDivider = nullptr;
    QWidget *m_leadRow = nullptr;
    QComboBox *m_leadMenu = nullptr;
    QLabel *m_allDayNote = nullptr;
    StyledButton *m_cancel = nullptr;
    StyledButton *m_add = nullptr;
};

} // namespace pelko
