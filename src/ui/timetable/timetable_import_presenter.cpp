/*
 * Keeps the upload and editor sheets in step with the import state in both directions. A change of
 * `showImport` or `draft` runs the matching sync method, which opens or closes a sheet, and a
 * sheet that finishes by itself writes the closed state back. Both ways clear the sheet's pointer
 * first, which stops the two directions from setting each other off.
 */
#include "ui/timetable/timetable_import_presenter.h"

#include "timetable/timetable_store.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_import_state.h"

#include <QWidget>

namespace pelko {

TimetableImportPresenter::TimetableImportPresenter(TimetableImportState &importer, bool enabled, QWidget *host,
                                                   TimetableUploadSheet::Services services)
    : QObject(host)
    , m_importer(importer)
    , m_enabled(enabled)
    , m_host(host)
    , m_services(std::move(services))
{
    if (!m_enabled)
        return;
    connect(&importer, &TimetableImportState::showImportChanged, this, &TimetableImportPresenter::syncUpload);
    connect(&importer, &TimetableImportState::draftChanged, this, &TimetableImportPresenter::syncEditor);
    // State set before this presenter existed sends no signal to it, so it is read once here.
    syncUpload();
    syncEditor();
}

TimetableImportPresenter::~TimetableImportPresenter()
{
    // The sheets are built on the host's window, not on the presenter, so they are deleted here. A
    // QPointer whose sheet has already gone is null, and deleting null does nothing.
    delete m_editor.data();
    delete m_upload.data();
}

TimetableEditorSheet *TimetableImportPresenter::editor() const
{
    return m_editor;
}

void TimetableImportPresenter::syncUpload()
{
    if (!m_importer.showImport()) {
        if (m_upload) {
            TimetableUploadSheet *closing = m_upload;
            // With the pointer cleared, the `finished` handler that reject() sets off finds a
            // different value and returns early.
            m_upload = nullptr;
            closing->reject();
            closing->deleteLater();
        }
        return;
    }
    if (m_upload || !m_host)
        return;
    // A new sheet every time: its dates, drafts and typed text start afresh.
    m_upload = new TimetableUploadSheet(m_services, m_host->window());
    connect(m_upload, &QDialog::finished, this, [this, sheet = m_upload] {
        if (m_upload != sheet)
            return;
        m_upload = nullptr;
        sheet->deleteLater();
        m_importer.setShowImport(false);
    });
    m_upload->open();
}

void TimetableImportPresenter::syncEditor()
{
    const std::optional<Timetable> &draft = m_importer.draft();
    // A draft with the id already shown leaves the open editor alone; another id closes it and
    // goes on to open a new one below.
    if (m_editor && (!draft || draft->id != m_editorID)) {
        TimetableEditorSheet *closing = m_editor;
        m_editor = nullptr;
        closing->reject();
        closing->deleteLater();
    }
    if (!draft || m_editor || !m_host)
        return;
    TimetableEditorServices services = m_services.editor;
    TimetableStore &store = services.store ? *services.store
                                           : (m_services.store ? *m_services.store : TimetableStore::shared());
    // The editor gets the same store that `isNew` is judged by.
    services.store = &store;
    const bool isNew = !(store.timetable() && store.timetable()->id == draft->id);
    m_editorID = draft->id;
    m_editor = new TimetableEditorSheet(*draft, false, isNew, m_importer.focus(), services, m_host->window());
    connect(m_editor, &QDialog::finished, this, [this, sheet = m_editor] {
        if (m_editor != sheet)
            return;
        m_editor = nullptr;
        sheet->deleteLater();
        m_importer.setDraft(std::nullopt);
    });
    m_editor->open();
}

} // namespace pelko
