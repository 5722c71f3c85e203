#pragma once
// The notice of two classes that may be one: what they have in common, and Keep Both or Merge. Titles came from a
// photo or a file and are shown as plain text.
#include "ui/timetable/timetable_editor_model.h"
#include "ui/timetable/timetable_editor_widgets.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace pelko {

class StyledButton;

class TimetableDuplicateNotice : public TimetablePanel
{
    Q_OBJECT
public:
    TimetableDuplicateNotice(TimetableEditorModel &model, const TimetableEditorModel::DuplicatePair &pair,
                             QWidget *parent = nullptr);

    const TimetableEditorModel::DuplicatePair &pair() const { return m_pair; }
    QLabel *message() const { return m_message; }
    StyledButton *keepBoth() const { return m_keepBoth; }
    StyledButton *merge() const { return m_merge; }

    // The one-title text when the titles are exactly equal, else the two-title text.
    static QString messageText(const QString &keptTitle, const QString &droppedTitle);

private:
    TimetableEditorModel::DuplicatePair m_pair;
    QLabel *m_message;
    StyledButton *m_keepBoth;
    StyledButton *m_merge;
};

} // namespace pelko
