#pragma once
// The small sheet in which a timetable or a list of exams is typed or pasted: a hint for the kind, a plain text
// editor in which Return starts a new line, Cancel (Escape) and Organize. It keeps nothing itself: the text and
// whether it is open belong to the upload sheet, which hands the text to the import centre.
#include "timetable/import/timetable_importer.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace pelko {

class StyledButton;
class TimetableUploadSheet;

class TimetableTypingSheet : public QDialog
{
    Q_OBJECT
public:
    using Kind = TimetableImporter::Kind;

    static constexpr int kWidth = 480;
    static constexpr int kHeight = 420;
    // Organize needs at least this many characters besides surrounding blanks.
    static constexpr qsizetype kMinimumText = 4;

    TimetableTypingSheet(TimetableUploadSheet &sheet, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *hint() const { return m_hint; }
    QPlainTextEdit *editor() const { return m_editor; }
    StyledButton *cancelButton() const { return m_cancel; }
    StyledButton *organizeButton() const { return m_organize; }
    // The hint shown for a kind.
    static QString hintText(Kind kind);

    // Closes the sheet without asking the upload sheet (which has closed it).
    void dismiss();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void syncOrganize();

    TimetableUploadSheet &m_sheet;
    Kind m_kind;
    QLabel *m_title;
    QLabel *m_hint;
    QPlainTextEdit *m_editor;
    StyledButton *m_cancel;
    StyledButton *m_organize;
    bool m_dismissing = false;
};

} // namespace pelko
