#pragma once
// The open class in the editor: its name, meeting times, place, teacher, teaching weeks (kept as typed), alert and
// colour, the warning of a meeting time that does not end after its start, and Delete Class. Every edit goes
// straight into the editor's working copy; the card follows the working copy in place, so typing keeps focus.
#include "timetable/timetable_course.h"
#include "ui/timetable/timetable_editor_widgets.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;

namespace pelko {

class StyledButton;
class TimetableEditorModel;
class TimetableMeetingTimes;

class TimetableClassCard : public TimetablePanel
{
    Q_OBJECT
public:
    TimetableClassCard(TimetableEditorModel &model, const QUuid &classID, QWidget *parent = nullptr);

    QUuid classID() const { return m_classID; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *locationField() const { return m_location; }
    QLineEdit *teacherField() const { return m_teacher; }
    QLineEdit *weeksField() const { return m_weeks; }
    TimetableMeetingTimes *meetingTimes() const { return m_times; }
    StyledButton *alertButton() const { return m_alert; }
    QMenu *alertMenu() const { return m_alertMenu; }
    QList<StyledButton *> swatches() const { return m_swatches; }
    // The palette position whose swatch is ringed.
    int ringedSwatch() const;
    QLabel *invalidTimeLine() const { return m_invalid; }
    StyledButton *collapseButton() const { return m_collapse; }
    StyledButton *deleteButton() const { return m_delete; }

    // Follows the editor's state.
    void sync();

private:
    void edit(const std::function<void(TimetableCourse &)> &change);

    QPointer<TimetableEditorModel> m_model;
    QUuid m_classID;
    QWidget *m_dot;
    QLineEdit *m_name;
    TimetableMeetingTimes *m_times;
    QLineEdit *m_location;
    QLineEdit *m_teacher;
    QLineEdit *m_weeks;
    StyledButton *m_alert;
    QMenu *m_alertMenu;
    QList<StyledButton *> m_swatches;
    QLabel *m_invalid;
    StyledButton *m_collapse;
    StyledButton *m_delete;
};

} // namespace pelko
