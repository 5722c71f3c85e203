/*
 * Answers two questions for study input: whether a typing widget holds the keyboard focus, and
 * whether a drag counts as a sideways swipe.
 */
#include "ui/study/study_input.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cmath>

namespace pelko {

bool studyTextFieldHasFocus()
{
    const QWidget *focus = QApplication::focusWidget();
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus)
           || qobject_cast<const QPlainTextEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus);
}

bool isStudySwipe(QPointF translation)
{
    const qreal sideways = std::abs(translation.x());
    // A drag of 60 across and 50 down fails, as 1.4 × 50 is 70; 80 across passes.
    return sideways > kStudySwipeDistance && sideways > kStudySwipeRatio * std::abs(translation.y());
}

} // namespace pelko
