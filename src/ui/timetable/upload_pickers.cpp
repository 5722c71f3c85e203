/*
 * Links the upload sheet to the dialogs it opens, in two flows. A chosen list of files or photos
 * goes from the picker to the sheet's openFiles or openPhotos. In the other direction, the sheet's
 * draft signals make a review sheet open on the new draft, or put away the one on screen. The
 * sheet owns the drafts; this side holds only weak pointers to the review widgets and reports a
 * closed one by clearing its draft.
 */
#include "ui/timetable/upload_pickers.h"

#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "timetable/import/reply_readers.h"
#include "timetable/timetable_store.h"
#include "ui/kit/file_dialog_choice.h"
#include "ui/timetable/exam_review_sheet.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_upload_sheet.h"

#include <QDir>
#include <QFileDialog>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace pelko {

void DialogFilePicker::pickFiles(QWidget *parent, const QStringList &nameFilters,
                                 std::function<void(QList<QUrl>)> done)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // Among the user's own files, not in the folder the program happened to start in.
    dialog->setDirectory(QDir::homePath());
    dialog->setNameFilters(nameFilters);
    onFileDialogClosed(*dialog, dialog, [done = std::move(done)](const QStringList &chosen) {
        QList<QUrl> files;
        for (const QString &path : chosen)
            files.append(QUrl::fromLocalFile(path));
        done(files);
    });
    // open() returns at once, so `done` was moved into the handler above: it runs long after this
    // call has ended. WA_DeleteOnClose then frees the dialog, which nobody else keeps.
    dialog->open();
}

namespace upload_pickers_detail {

std::shared_ptr<UploadFilePicker> &defaultPicker()
{
    static std::shared_ptr<UploadFilePicker> picker;
    return picker;
}

} // namespace upload_pickers_detail

void UploadPickers::setDefaultPicker(std::shared_ptr<UploadFilePicker> picker)
{
    upload_pickers_detail::defaultPicker() = std::move(picker);
}

std::shared_ptr<UploadFilePicker> UploadPickers::defaultPicker()
{
    std::shared_ptr<UploadFilePicker> &picker = upload_pickers_detail::defaultPicker();
    // With nothing set, each call makes a new dialog picker and does not store it, so setting null
    // later brings the desktop's dialog back.
    return picker ? picker : std::make_shared<DialogFilePicker>();
}

// The sheet is the QObject parent and also owns this through m_pickers. The unique_ptr goes first
// and the QObject destructor leaves the parent's child list, so it is deleted once.
UploadPickers::UploadPickers(TimetableUploadSheet &sheet, std::shared_ptr<UploadFilePicker> picker)
    : QObject(&sheet)
    , m_sheet(sheet)
    , m_picker(std::move(picker))
{
    connect(&sheet, &TimetableUploadSheet::classDraftChanged, this, &UploadPickers::presentClassDraft);
    connect(&sheet, &TimetableUploadSheet::examDraftChanged, this, &UploadPickers::presentExamDraft);
}

UploadPickers::~UploadPickers()
{
    // Both are children of the upload sheet and may already be gone; the QPointer is then null and
    // the delete does nothing. m_pickers is the sheet's last member, so its drafts still exist at
    // this point.
    delete m_editor.data();
    delete m_examReview.data();
}

TimetableEditorSheet *UploadPickers::editor() const
{
    return m_editor;
}

ExamReviewSheet *UploadPickers::examReview() const
{
    return m_examReview;
}

QStringList UploadPickers::fileFilters()
{
    QStringList all;
    QStringList each;
    for (const TimetableImporter::ContentType &type : TimetableImporter::allowedContentTypes()) {
        if (type.patterns.isEmpty())
            continue;
        all.append(type.patterns);
        // Qt reads the patterns from the parentheses, separated by spaces: patterns *.a and *.b
        // under type x/y give "x/y (*.a *.b)".
        each.append(u"%1 (%2)"_s.arg(type.mimeTypes.value(0), type.nameFilter()));
    }
    // Two types may share a pattern; only the combined filter drops the repeat, the single ones
    // keep theirs.
    all.removeDuplicates();
    return QStringList{bilingualText(u"图片、PDF 和日历文件"_s, u"Images, PDFs and calendar files"_s) + u" ("_s
                       + all.join(u' ') + u')'}
           + each;
}

QStringList UploadPickers::photoFilters()
{
    const QList<TimetableImporter::ContentType> types = TimetableImporter::allowedContentTypes();
    // Relies on the images being the first entry of allowedContentTypes(); reordering that list
    // would change what the photo dialog shows.
    return {bilingualText(u"图片"_s, u"Images"_s) + u" ("_s + types.value(0).nameFilter() + u')'};
}

void UploadPickers::pickFile()
{
    // The answer comes later, when the sheet may have been destroyed, so the handler holds a
    // guarded pointer and not `this`.
    QPointer<TimetableUploadSheet> sheet(&m_sheet);
    m_picker->pickFiles(&m_sheet, fileFilters(), [sheet](QList<QUrl> files) {
        if (!sheet || files.isEmpty())
            return;
        // Nine files show the toast and all nine are still passed on; cutting the list to seven is
        // left to openFiles.
        if (files.size() > TimetableUploadSheet::kMaxFiles) {
            const QString limit = QString::number(TimetableUploadSheet::kMaxFiles);
            SnackbarCenter::shared().show(bilingualText(u"只用了前 "_s + limit + u" 个"_s,
                                                        LocalizedText(u"Only the first %@ were used"_s, {limit})),
                                          {}, TimetableUploadSheet::kToastSeconds);
        }
        sheet->openFiles(files);
    });
}

void UploadPickers::pickPhoto()
{
    QPointer<TimetableUploadSheet> sheet(&m_sheet);
    m_picker->pickFiles(&m_sheet, photoFilters(), [sheet](QList<QUrl> photos) {
        // The picker takes seven pictures at most.
        if (sheet && !photos.isEmpty())
            sheet->openPhotos(photos.mid(0, TimetableUploadSheet::kMaxFiles));
    });
}

void UploadPickers::presentClassDraft()
{
    // This can run from inside the editor's own finished signal, so the widget is released with
    // deleteLater and not deleted on the spot. m_editor is cleared first, so code reached through
    // hide() no longer finds the old editor.
    if (m_editor) {
        TimetableEditorSheet *closing = m_editor;
        m_editor = nullptr;
        closing->deleteLater();
        closing->hide();
    }
    const std::optional<TimetableUploadSheet::ClassDraft> &draft = m_sheet.classDraft();
    if (!draft)
        return;
    // Opened as a new timetable: saving it replaces the stored one.
    m_editor = new TimetableEditorSheet(draft->timetable, draft->usedAI, true, std::nullopt,
                                        m_sheet.editorServices(), &m_sheet);
    const QUuid id = draft->id;
    connect(m_editor, &QDialog::finished, this, [this, id] {
        // The id ties the handler to its own draft: if draft A's editor finishes after draft B has
        // been set, the ids differ and B stays.
        if (m_sheet.classDraft() && m_sheet.classDraft()->id == id)
            m_sheet.setClassDraft(std::nullopt);
    });
    m_editor->open();
}

void UploadPickers::presentExamDraft()
{
    if (m_examReview) {
        ExamReviewSheet *closing = m_examReview;
        m_examReview = nullptr;
        closing->deleteLater();
        closing->hide();
    }
    const std::optional<TimetableUploadSheet::ExamDraft> &draft = m_sheet.examDraft();
    if (!draft)
        return;
    m_examReview = new ExamReviewSheet(draft->kind, draft->usedAI, draft->items, &m_sheet.center(), &m_sheet);
    // Copied by value, because `draft` refers to the sheet's own optional, which may be emptied or
    // replaced before the review ends.
    const QUuid id = draft->id;
    connect(m_examReview, &QDialog::finished, this, [this, id] {
        if (m_sheet.examDraft() && m_sheet.examDraft()->id == id)
            m_sheet.setExamDraft(std::nullopt);
    });
    m_examReview->open();
}

} // namespace pelko
