#pragma once
// A class's meeting times in the editor's card: per meeting time the seven weekday chips (Monday first), start
// and end in 24-hour form and, when the class has more than one, a remove button; then "Another Time". Rows are
// built anew when meeting times come or go, and otherwise follow the editor's state in place, so a time being
// typed keeps its focus.
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QTime;
class QTimeEdit;
class QVBoxLayout;

namespace pelko {

class StyledButton;
class TimetableDayChip;
class TimetableEditorModel;

class TimetableMeetingTimes : public QWidget
{
    Q_OBJECT
public:
    struct Row {
        QWidget *widget = nullptr;
        QList<TimetableDayChip *> chips;
        QTimeEdit *start = nullptr;
        QTimeEdit *end = nullptr;
        StyledButton *remove = nullptr;
    };

    TimetableMeetingTimes(TimetableEditorModel &model, const QUuid &classID, QWidget *parent = nullptr);

    const QList<Row> &rows() const { return m_rows; }
    StyledButton *anotherTime() const { return m_another; }
    // Follows the editor's state.
    void sync();

private:
    void rebuild();
    Row makeRow(int position);
    void writeTime(int position, bool start, const QTime &time);

    QPointer<TimetableEditorModel> m_model;
    QUuid m_classID;
    QVBoxLayout *m_rowsLayout;
    StyledButton *m_another;
    QList<Row> m_rows;
    QList<QUuid> m_shownIDs;
};

} // namespace pelko
