#pragma once
// What the upload sheet presents over itself: the file dialog (images, PDF documents and calendar files, several at
// once), the photo dialog (the same dialog showing images only, as the desktop has no photo library), and the two
// review sheets of its drafts: the timetable editor for a class draft, the exam review sheet for an exam draft.
// Closing a review sheet clears its draft. The dialogs sit behind UploadFilePicker, so tests hand in file lists.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

namespace pelko {

class ExamReviewSheet;
class TimetableEditorSheet;
class TimetableUploadSheet;

// Asks the user for files. `done` gets the picked files, or nothing when the dialog was cancelled.
class UploadFilePicker
{
public:
    virtual ~UploadFilePicker() = default;
    virtual void pickFiles(QWidget *parent, const QStringList &nameFilters, std::function<void(QList<QUrl>)> done) = 0;
};

// The desktop's file dialog (the portal's where the desktop offers one), several files at a time.
class DialogFilePicker final : public UploadFilePicker
{
public:
    void pickFiles(QWidget *parent, const QStringList &nameFilters, std::function<void(QList<QUrl>)> done) override;
};

class UploadPickers : public QObject
{
    Q_OBJECT
public:
    UploadPickers(TimetableUploadSheet &sheet, std::shared_ptr<UploadFilePicker> picker);
    ~UploadPickers() override;

    // The picker every sheet made afterwards gets when its services name none; null: the desktop's dialog.
    static void setDefaultPicker(std::shared_ptr<UploadFilePicker> picker);
    static std::shared_ptr<UploadFilePicker> defaultPicker();

    // The file dialog's filters: every allowed type together, then each type alone.
    static QStringList fileFilters();
    static QStringList photoFilters();

    // The file importer: more than seven files are told with a toast, then all go to the sheet's file handler.
    void pickFile();
    // The photo picker: the first seven pictures go to the sheet's photo handler.
    void pickPhoto();

    TimetableEditorSheet *editor() const;
    ExamReviewSheet *examReview() const;

private:
    void presentClassDraft();
    void presentExamDraft();

    TimetableUploadSheet &m_sheet;
    std::shared_ptr<UploadFilePicker> m_picker;
    QPointer<TimetableEditorSheet> m_editor;
    QPointer<ExamReviewSheet> m_examReview;
};

} // namespace pelko
