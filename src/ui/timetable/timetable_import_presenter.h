#pragma once
// Turns a page's TimetableImportState into the two timetable sheets over the page: the upload sheet while
// `showImport` holds (built afresh each time, so its term dates are read again) and the timetable editor while
// `draft` holds a timetable (a new timetable unless the stored one has its id, opened at the class of `focus` as it
// is when the sheet is built). Closing a sheet writes false or none back. A presenter that is not enabled shows
// nothing: another presenter of the same state does.
#include "ui/timetable/timetable_upload_sheet.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace pelko {

class TimetableEditorSheet;
class TimetableImportState;

class TimetableImportPresenter : public QObject
{
    Q_OBJECT
public:
    // The sheets open over `host`'s window.
    TimetableImportPresenter(TimetableImportState &importer, bool enabled, QWidget *host,
                             TimetableUploadSheet::Services services = {});
    ~TimetableImportPresenter() override;

    bool enabled() const { return m_enabled; }
    TimetableUploadSheet *uploadSheet() const { return m_upload; }
    TimetableEditorSheet *editor() const;

private:
    void syncUpload();
    void syncEditor();

    TimetableImportState &m_importer;
    bool m_enabled;
    QPointer<QWidget> m_host;
    TimetableUploadSheet::Services m_services;
    QPointer<TimetableUploadSheet> m_upload;
    QPointer<TimetableEditorSheet> m_editor;
    QUuid m_editorID;
};

} // namespace pelko
