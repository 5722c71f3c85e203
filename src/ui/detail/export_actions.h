#pragma once
// The detail page's Export control and what its menu does: for each kind of content a Copy item and one Save
// item per format, the hand-off of summary and notes to another application, and the drag of them out of the
// page. Every copy and saved file is confirmed in the page toast.
#include "export/document_exporter.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QMenu;
class QMimeData;
class QWidget;

namespace pelko {

class ProjectDetailView;
class StyledButton;

enum class ExportContent : quint8 { summary, transcript, glossary, notes, summaryAndNotes };

class ExportActions : public QObject
{
    Q_OBJECT
public:
    // The marker type by which the application recognises its own drags.
    static constexpr auto kDragMarkerType = DocumentExporter::kExportDragMimeType;

    explicit ExportActions(ProjectDetailView &page, QObject *parent = nullptr);

    // Asks where to save: the proposed file name and the dialog's filter in, the chosen path out (empty when the
    // user cancels). A save dialog by default.
    std::function<QString(const QString &proposedName, const QString &filter)> askSaveLocation;
    // Hands a written file to the desktop's application chooser; the portal's OpenFile by default, the desktop's
    // default opener where no portal answers.
    std::function<void(const QString &path)> openWithChooser;

    bool hasExportableContent() const;
    // The menu as it stands now; built anew each time it opens.
    QMenu *buildMenu(QWidget *parent);

    void copyContent(ExportContent content);
    void copyNotes();
    void exportContent(ExportContent content, DocumentExporter::Format format);
    void shareToOtherApps();
    // The drag payload: the text, a Markdown file in a new temporary folder and the marker type.
    QMimeData *dragData() const;

    // The text and base file name a save of `content` writes.
    QString exportText(ExportContent content) const;
    QString baseName(ExportContent content) const;

    // The control at the end of the meta line: opens the menu on click, drags the content out when held.
    StyledButton *makeButton(bool iconOnly, QWidget *parent = nullptr);

private:
    bool hasSummaryContent() const;
    QString summaryAndNotesOrNotes() const;
    void copyText(const QString &text, const QString &toast);
    // A new folder in the temporary directory holding `markdown` as "<name>.md"; empty when it cannot be made.
    static QString writeTemporaryMarkdown(const QString &prefix, const QString &name, const QString &markdown);

    ProjectDetailView &m_page;
};

} // namespace pelko
