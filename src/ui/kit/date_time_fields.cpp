#include "ui/kit/date_time_fields.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QValidator>

namespace pelko {

namespace date_time_fields_detail {

// Selects the part of the field that holds text position `position` (the first part when none does).
void selectSectionAt(QDateTimeEdit *edit, QLineEdit *line, int position)
{
    // The field follows its editor's cursor to the part it stands in.
    line->setCursorPosition(position);
    QDateTimeEdit::Section section = edit->currentSection();
    if (section == QDateTimeEdit::NoSection && edit->sectionCount() > 0)
        section = edit->sectionAt(0);
    edit->setSelectedSection(section);
}

// A plain left press (or double click) on the field's editor selects the part under the pointer instead of placing
// a cursor there. Returns whether the press was taken.
bool pressSelectsSection(QDateTimeEdit *edit, QLineEdit *line, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || (mouse->modifiers() & Qt::ShiftModifier) || edit->isReadOnly()
        || !edit->isEnabled())
        return false;
    selectSectionAt(edit, line, line->cursorPositionAt(mouse->position().toPoint()));
    return true;
}

// Before a typed character reaches the field: when the field would refuse it where it stands (a cursor inside a
// full part, a selection over more than one part), the part where the selection or cursor begins is selected
// instead, so the character replaces that part as it does after Tab.
void prepareTyping(QDateTimeEdit *edit, QLineEdit *line, const QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.front().isPrint() || edit->isReadOnly()
        || (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return;
    const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    QString text = line->text();
    text.replace(start, line->selectedText().size(), typed);
    int position = start + int(typed.size());
    if (static_cast<const QAbstractSpinBox *>(edit)->validate(text, position) != QValidator::Invalid)
        return;
    selectSectionAt(edit, line, start);
}

// Whether `event` types a character of the separator that stands before the selected part, just after the field
// moved on to that part by itself: the user types the date or time as it reads, separator included, and the
// separator is already there.
bool typesShownSeparator(QDateTimeEdit *edit, QLineEdit *line, const QKeyEvent *event, bool movedOn)
{
    const QString typed = event->text();
    const int index = edit->currentSectionIndex();
    if (!movedOn || typed.size() != 1 || typed.front().isDigit() || index <= 0 || !line->hasSelectedText()
        || (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return false;
    const QString before = line->text().left(line->selectionStart());
    const QString previous = edit->sectionText(edit->sectionAt(index - 1));
    const qsizetype end = previous.isEmpty() ? -1 : before.lastIndexOf(previous);
    if (end < 0)
        return false;
    return before.mid(end + previous.size()).contains(typed);
}

// Whether the key just typed (`typed`) filled a part and the field moved on from `section` to the next by itself.
bool movedOnByItself(const QDateTimeEdit *edit, const QString &typed, int section)
{
    return typed.size() == 1 && typed.front().isLetterOrNumber() && edit->currentSectionIndex() != section;
}

} // namespace date_time_fields_detail

TimeField::TimeField(QWidget *parent)
    : QTimeEdit(parent)
{
    lineEdit()->installEventFilter(this);
}

bool TimeField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && date_time_fields_detail::pressSelectsSection(this, lineEdit(), event)) {
        m_movedOn = false;
        return true;
    }
    return QTimeEdit::eventFilter(watched, event);
}

void TimeField::keyPressEvent(QKeyEvent *event)
{
    namespace d = date_time_fields_detail;
    if (d::typesShownSeparator(this, lineEdit(), event, m_movedOn)) {
        event->accept();
        return;
    }
    const int section = currentSectionIndex();
    d::prepareTyping(this, lineEdit(), event);
    QTimeEdit::keyPressEvent(event);
    m_movedOn = d::movedOnByItself(this, event->text(), section);
}

DateField::DateField(QWidget *parent)
    : QDateEdit(parent)
{
    lineEdit()->installEventFilter(this);
}

bool DateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && date_time_fields_detail::pressSelectsSection(this, lineEdit(), event)) {
        m_movedOn = false;
        return true;
    }
    return QDateEdit::eventFilter(watched, event);
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    namespace d = date_time_fields_detail;
    if (d::typesShownSeparator(this, lineEdit(), event, m_movedOn)) {
        event->accept();
        return;
    }
    const int section = currentSectionIndex();
    d::prepareTyping(this, lineEdit(), event);
    QDateEdit::keyPressEvent(event);
    m_movedOn = d::movedOnByItself(this, event->text(), section);
}

} // namespace pelko
