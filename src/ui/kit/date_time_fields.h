#pragma once
// The time and date fields of the forms, fields the user clicks and types into. A click selects the part of the
// time or date under the pointer (the hours, the minutes, the day, ...); digits typed over a selected part replace it
// and move on to the next part once it is full; typing over a selection of more than one part (Ctrl+A, a drag) starts
// again at the first part it covers. A separator typed just after the field moved on by itself ("May" then a space,
// "18" then ", ") is the one already shown: it is passed over instead of skipping the part it leads to, so a date or
// time is typed as it reads. Up and Down step the selected part, and Return takes what was typed and is left to the
// form, as in any spin box. A stock date-time edit selects nothing on a click and drops digits typed at a
// cursor inside a full part or over a whole selection, so only Up and Down changed it unless it was reached by Tab.
#include <QDateEdit>
#include <QTimeEdit>

class QEvent;
class QKeyEvent;

namespace pelko {

class TimeField : public QTimeEdit
{
    Q_OBJECT
public:
    explicit TimeField(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Whether the last key filled a part and the field moved on to the next by itself.
    bool m_movedOn = false;
};

class DateField : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Whether the last key filled a part and the field moved on to the next by itself.
    bool m_movedOn = false;
};

} // namespace pelko
