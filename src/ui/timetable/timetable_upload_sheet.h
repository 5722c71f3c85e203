#pragma once
// "Add Timetable or Exams": the sheet through which a class timetable, an exam schedule or a list of final exams
// comes in, from photos, files, typed text or by hand. It recognises nothing itself: it keeps the term dates, hands
// sources to the shared import centre, follows the centre's progress and failures per kind, and, while it is on
// screen, receives each finished import to open it for review (classes in the timetable editor, exams in the exam
// review sheet). It also takes the calendar files opened with the application. Closing it never stops an import.
#include "core/date.h"
#include "timetable/import/timetable_import_center.h"
#include "timetable/timetable.h"
#include "ui/timetable/timetable_editor_model.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class QDateEdit;
class QLabel;
class QMenu;

namespace pelko {

class IncomingFiles;
class PelkoLoader;
class SheetIconButton;
class StyledButton;
class TimetableStore;
class TimetableTipsCard;
class TimetableTypingSheet;
class UploadFilePicker;
class UploadPickers;

// Where the upload sheet's work goes. Empty members take the process's own.
struct TimetableUploadServices {
    TimetableImportCenter *center = nullptr;
    TimetableStore *store = nullptr;
    IncomingFiles *incoming = nullptr;
    // Presents the file dialogs; none: UploadPickers::defaultPicker().
    std::shared_ptr<UploadFilePicker> picker;
    TimetableEditorServices editor;
};

class TimetableUploadSheet : public QDialog
{
    Q_OBJECT
public:
    using Kind = TimetableImporter::Kind;
    using ExamItem = TimetableImporter::ExamItem;

    static constexpr int kWidth = 560;
    static constexpr int kHeight = 700;
    // At most this many picked or incoming files are read for one import.
    static constexpr int kMaxFiles = 7;
    static constexpr double kToastSeconds = 6;
    // Controls that would start another import while one runs.
    static constexpr qreal kBlockedOpacity = 0.45;

    // A class timetable waiting for review; a fresh id for every draft, so each opens a sheet of its own.
    struct ClassDraft {
        QUuid id = QUuid::createUuid();
        Timetable timetable;
        bool usedAI = false;
    };
    // Exams waiting for review.
    struct ExamDraft {
        QUuid id = QUuid::createUuid();
        Kind kind = Kind::exams;
        QList<ExamItem> items;
        bool usedAI = false;
    };

    using Services = TimetableUploadServices;

    // The widgets of one kind's row.
    struct Row {
        Kind kind = Kind::classes;
        // The class row's pills, or an exam row's Upload menu button: dimmed and inert while another kind runs.
        QWidget *sources = nullptr;
        StyledButton *photos = nullptr;
        StyledButton *files = nullptr;
        StyledButton *type = nullptr;
        StyledButton *upload = nullptr;
        QMenu *menu = nullptr;
        PelkoLoader *loader = nullptr;
        QWidget *progress = nullptr;
        QLabel *stage = nullptr;
        StyledButton *cancel = nullptr;
        QWidget *failure = nullptr;
        QLabel *failureText = nullptr;
    };

    explicit TimetableUploadSheet(Services services = {}, QWidget *parent = nullptr);
    ~TimetableUploadSheet() override;

    TimetableImportCenter &center() const { return *m_center; }
    const TimetableEditorServices &editorServices() const { return m_editorServices; }
    Date termStart() const { return m_termStart; }
    Date termEnd() const { return m_termEnd; }
    bool datesTouched() const { return m_datesTouched; }
    Kind pickKind() const { return m_pickKind; }
    const std::optional<ClassDraft> &classDraft() const { return m_classDraft; }
    void setClassDraft(const std::optional<ClassDraft> &draft);
    const std::optional<ExamDraft> &examDraft() const { return m_examDraft; }
    void setExamDraft(const std::optional<ExamDraft> &draft);
    bool tipsOpen() const { return m_tipsOpen; }
    void setTipsOpen(bool open);
    const std::optional<Kind> &typingKind() const { return m_typingKind; }
    void setTypingKind(const std::optional<Kind> &kind);
    const QString &typedText() const { return m_typedText; }
    void setTypedText(const QString &text) { m_typedText = text; }

    // The centre's review handler while the sheet is on screen: a finished import becomes a draft to review.
    void receiveImportResult(Kind kind, const TimetableImporter::Result &result, const TimetableImportCenter::Pending &job);
    // Imports the calendar files opened with the application, unless an import runs.
    void takeIncomingCalendarFiles();
    // Manual entry: the timetable editor on the stored timetable (or a new one), or one blank exam.
    void startManualEntry(Kind kind);
    // The sources of a row: they remember the kind and open the photo dialog, the file dialog or the typing sheet.
    void pickPhotos(Kind kind);
    void pickFiles(Kind kind);
    void typeText(Kind kind);
    // The file handler: reads the first kMaxFiles files off the main thread and starts the import of pickKind().
    // `then` runs once the import has started or failed.
    void openFiles(const QList<QUrl> &files, std::function<void()> then = {});
    // The photo handler: the same for pictures, named "photo 1", "photo 2", ... by their place in the list.
    void openPhotos(const QList<QUrl> &photos);
    // Hands the typed text to the centre as an import of `kind` and closes the typing sheet.
    void organizeTypedText(Kind kind);
    // The Cancel of a running import: the task is cancelled, then the job discarded; no failure is left.
    void cancelImport();

    SheetIconButton *closeButton() const { return m_close; }
    QDateEdit *firstDay() const { return m_firstDay; }
    QDateEdit *lastDay() const { return m_lastDay; }
    QLabel *replaceWarning() const { return m_warning; }
    StyledButton *addClassesManuallyButton() const { return m_manual; }
    const Row &row(Kind kind) const;
    TimetableTipsCard *tipsCard() const { return m_tips; }
    TimetableTypingSheet *typingSheet() const;
    UploadPickers &pickers() const { return *m_pickers; }

    void done(int result) override;

Q_SIGNALS:
    void classDraftChanged();
    void examDraftChanged();
    void tipsOpenChanged();
    // Picked files or photos have been read and handed to the centre (or failed).
    void sourcesHandled();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct LoadedSources;
    QWidget *makeClassCard(QWidget *parent);
    QWidget *makeExamCard(QWidget *parent);
    StyledButton *makeManualButton(QWidget *parent);
    void makeProgress(Row &row, QWidget *parent);
    void makeFailure(Row &row, QWidget *parent);
    void sync();
    void syncTerm();
    void loadSources(Kind kind, const QList<QUrl> &urls, bool photos, std::function<void()> then);
    void removeReviewHandler();

    TimetableImportCenter *m_center;
    TimetableStore *m_store;
    IncomingFiles *m_incoming;
    TimetableEditorServices m_editorServices;
    Date m_termStart;
    Date m_termEnd;
    bool m_datesTouched = false;
    Kind m_pickKind = Kind::classes;
    std::optional<ClassDraft> m_classDraft;
    std::optional<ExamDraft> m_examDraft;
    bool m_tipsOpen = false;
    std::optional<Kind> m_typingKind;
    QString m_typedText;
    bool m_handlerInstalled = false;

    SheetIconButton *m_close;
    QDateEdit *m_firstDay = nullptr;
    QDateEdit *m_lastDay = nullptr;
    QLabel *m_warning = nullptr;
    StyledButton *m_manual = nullptr;
    QList<Row> m_rows;
    TimetableTipsCard *m_tips = nullptr;
    QPointer<TimetableTypingSheet> m_typing;
    std::unique_ptr<UploadPickers> m_pickers;
};

// The hint of a row's failure line: "You can also add them manually." under classes, Fill In under exams.
QString timetableFailureHint(TimetableImporter::Kind kind);

} // namespace pelko
