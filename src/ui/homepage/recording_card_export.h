#pragma once
// The "导出" submenu of a library card and what its entries do, without opening the recording: the summary saved as
// Markdown, PDF, Word or plain text through a save dialog limited to that format (the result reported in a toast),
// the transcript saved as a UTF-8 text file with the recording's translations, and the summary or the transcript
// copied as text. Summary entries need a summary that decodes; transcript entries need transcript lines.
#include "export/document_exporter.h"
#include "export/text_file_document.h"

#include <QObject>
#include <QPointer>
#include <optional>

class QFileDialog;
class QMenu;
class QWidget;

namespace pelko {

class MeetingProject;

class RecordingCardExport : public QObject
{
    Q_OBJECT
public:
    static constexpr double kSuccessToastSeconds = 3;
    static constexpr double kFailureToastSeconds = 4;

    // `host` is the card: the save dialogs open over its window.
    RecordingCardExport(MeetingProject &project, QWidget *host, QObject *parent = nullptr);
    ~RecordingCardExport() override;

    // Fills `menu` (the "导出" submenu) with the four summary formats, the transcript file, a divider and the two
    // copies, each enabled as the recording allows.
    void addEntries(QMenu *menu);
    // A new "导出" submenu of `parent` holding those entries.
    QMenu *makeMenu(QWidget *parent);

    static QString summaryEntryTitle(DocumentExporter::Format format);
    // The names the save dialogs propose: the cleaned display title and the format's extension.
    QString suggestedSummaryName(DocumentExporter::Format format) const;
    QString suggestedTranscriptName() const;
    // The transcript with the translations of the recording's translation language.
    QString transcriptExportText() const;

    void exportSummary(DocumentExporter::Format format);
    void exportTranscript();
    void copySummary();
    void copyTranscript();

    // The save dialog while one is open, else null.
    QFileDialog *saveDialog() const;
    // The transcript document waiting for its dialog; none once the dialog closed.
    const std::optional<TextFileDocument> &exportDocument() const { return m_exportDocument; }

private:
    bool hasSummary() const;
    bool hasTranscript() const;
    // Opens the save dialog for one file type; `done` gets the chosen path, or nothing when the user cancelled.
    void askSaveLocation(const QString &filter, const QString &suffix, const QString &proposed,
                         std::function<void(const QString &path)> done);

    MeetingProject &m_project;
    QPointer<QWidget> m_host;
    QPointer<QFileDialog> m_dialog;
    std::optional<TextFileDocument> m_exportDocument;
};

} // namespace pelko
