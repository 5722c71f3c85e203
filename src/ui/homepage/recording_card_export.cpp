/*
 * Fills the export menu of a library card and carries out its entries. A file export prepares its
 * content first, then opens a save dialog that returns at once; the chosen path, or an empty one
 * after a cancel, comes back through a callback that writes the file. The copies skip the dialog
 * and go straight to the clipboard. The shared state is the one current dialog and the transcript
 * waiting for it, so a new export replaces a dialog that is still open.
 */
#include "ui/homepage/recording_card_export.h"

#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/translation_language.h"
#include "model/translation_segment.h"
#include "processing/minutes_markdown.h"
#include "processing/transcript_plain_text.h"
#include "ui/kit/file_dialog_choice.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_card_export_detail {

void putOnClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void showFailure(const DocumentExporter::ExportError &error)
{
    SnackbarCenter::shared().show(appLocalized(CatalogueKey(u"导出失败：%@"_s, {error.description()})), {},
                                  RecordingCardExport::kFailureToastSeconds, SnackbarCenter::Kind::refusal);
}

} // namespace recording_card_export_detail

RecordingCardExport::RecordingCardExport(MeetingProject &project, QWidget *host, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_host(host)
{
}

RecordingCardExport::~RecordingCardExport()
{
    // The dialog belongs to the host's window or to nobody, so destroying this object would not
    // take it along. The pointer is already null if the dialog deleted itself on closing.
    if (m_dialog)
        m_dialog->deleteLater();
}

bool RecordingCardExport::hasSummary() const
{
    return m_project.summary().has_value();
}

bool RecordingCardExport::hasTranscript() const
{
    return !m_project.transcript().isEmpty();
}

QString RecordingCardExport::summaryEntryTitle(DocumentExporter::Format format)
{
    return appLocalized(CatalogueKey(u"导出总结为 %@…"_s, {DocumentExporter::formatTitle(format)}));
}

void RecordingCardExport::addEntries(QMenu *menu)
{
    // Both answers are read once, while the menu is filled: the entries do not follow a recording
    // that changes afterwards.
    const bool summary = hasSummary();
    const bool transcript = hasTranscript();
    for (const DocumentExporter::Format format : DocumentExporter::kFormats) {
        // The format is captured by value because the loop variable is gone when the entry is
        // triggered. Passing `this` as the receiver ends the connection if the exporter is
        // destroyed before the menu.
        QAction *entry = menu->addAction(summaryEntryTitle(format), this, [this, format] { exportSummary(format); });
        entry->setObjectName(u"exportSummary."_s + DocumentExporter::fileExtension(format));
        entry->setEnabled(summary);
    }
    QAction *transcriptFile = menu->addAction(appLocalized(u"导出转录（文本文件）…"_s), this, [this] { exportTranscript(); });
    transcriptFile->setObjectName(u"exportTranscript"_s);
    transcriptFile->setEnabled(transcript);
    menu->addSeparator();
    QAction *copySummaryEntry = menu->addAction(appLocalized(u"复制总结"_s), this, [this] { copySummary(); });
    copySummaryEntry->setObjectName(u"copySummary"_s);
    copySummaryEntry->setEnabled(summary);
    QAction *copyTranscriptEntry = menu->addAction(appLocalized(u"复制转录"_s), this, [this] { copyTranscript(); });
    copyTranscriptEntry->setObjectName(u"copyTranscript"_s);
    copyTranscriptEntry->setEnabled(transcript);
}

QMenu *RecordingCardExport::makeMenu(QWidget *parent)
{
    auto *menu = new QMenu(appLocalized(u"导出"_s), parent);
    menu->setObjectName(u"cardExportMenu"_s);
    addEntries(menu);
    return menu;
}

QString RecordingCardExport::suggestedSummaryName(DocumentExporter::Format format) const
{
    // The extension comes without its dot: a title cleaned to "Weekly" and the extension "pdf"
    // give "Weekly.pdf".
    return DocumentExporter::fileName(m_project.displayTitle()) + u'.' + DocumentExporter::fileExtension(format);
}

QString RecordingCardExport::suggestedTranscriptName() const
{
    // The cleaned title, as for the summary: a "/" in the raw title would name a folder in the dialog.
    return DocumentExporter::fileName(m_project.displayTitle()) + u".txt"_s;
}

QString RecordingCardExport::transcriptExportText() const
{
    // A stored language that is not recognised falls back to zhHans, so the lookup below has a
    // language code in every case.
    const TranslationLanguage language =
        TranslationLanguage::fromRaw(m_project.translationLanguageRaw()).value_or(TranslationLanguage::zhHans);
    return transcriptPlainText(m_project.transcript(),
                               TranslationSegment::byID(m_project.translations(), language.code()));
}

void RecordingCardExport::askSaveLocation(const QString &filter, const QString &suffix, const QString &proposed,
                                          std::function<void(const QString &path)> done)
{
    // The previous dialog goes before m_dialog is pointed at the new one; afterwards nothing here
    // could reach it.
    if (m_dialog)
        m_dialog->deleteLater();
    auto *dialog = new QFileDialog(m_host ? m_host->window() : nullptr);
    m_dialog = dialog;
    // Closing deletes the dialog, which also empties m_dialog, so saveDialog() turns null without
    // a reset here.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    // Added when the typed name has no suffix: "notes" becomes "notes.pdf" for the suffix "pdf".
    dialog->setDefaultSuffix(suffix);
    dialog->setDirectory(QDir::homePath());
    dialog->selectFile(proposed);
    // value(0) gives an empty string for an empty list, where indexing would be out of range. A
    // cancel therefore reaches `done` as an empty path.
    onFileDialogClosed(*dialog, this, [done = std::move(done)](const QStringList &chosen) {
        done(chosen.value(0));
    });
    // Returns immediately, so `done` must own what it needs: the caller's local variables are gone
    // when it runs.
    dialog->open();
}

void RecordingCardExport::exportSummary(DocumentExporter::Format format)
{
    const std::optional<MeetingSummary> summary = m_project.summary();
    if (!summary)
        return;
    // Built before the dialog opens, so the file holds the summary as it was when the entry was
    // chosen, even if the project changes while the dialog is up.
    const QString markdown = DocumentExporter::summaryMarkdown(m_project, summary, m_project.transcript());
    const QString extension = DocumentExporter::fileExtension(format);
    askSaveLocation(u"(*."_s + extension + u')', extension, suggestedSummaryName(format),
                    [format, markdown](const QString &path) {
                        if (path.isEmpty())
                            return;
                        const auto written = DocumentExporter::write(format, markdown, path);
                        if (!written) {
                            recording_card_export_detail::showFailure(written.error());
                            return;
                        }
                        SnackbarCenter::shared().show(
                            appLocalized(CatalogueKey(u"已导出 %@"_s, {QFileInfo(path).fileName()})), {},
                            kSuccessToastSeconds);
                    });
}

void RecordingCardExport::exportTranscript()
{
    // Stored before the dialog opens, because the callback takes the document from this member and
    // writes nothing when it is empty.
    m_exportDocument = TextFileDocument{transcriptExportText()};
    askSaveLocation(u"(*.txt)"_s, u"txt"_s, suggestedTranscriptName(), [this](const QString &path) {
        // Taken out before the path is checked, so a cancel, a failed write and a successful one
        // all leave the member empty.
        const std::optional<TextFileDocument> document = std::exchange(m_exportDocument, std::nullopt);
        if (path.isEmpty() || !document)
            return;
        // Only a failure is reported: there is no other place the user would learn of it.
        if (const auto written = document->write(path); !written)
            recording_card_export_detail::showFailure(written.error());
    });
}

void RecordingCardExport::copySummary()
{
    const std::optional<MeetingSummary> summary = m_project.summary();
    if (!summary)
        return;
    recording_card_export_detail::putOnClipboard(minutesMarkdown(m_project, *summary, m_project.transcript()));
}

void RecordingCardExport::copyTranscript()
{
    // The empty second argument leaves the translations out, unlike transcriptExportText(), which
    // feeds the file export.
    recording_card_export_detail::putOnClipboard(transcriptPlainText(m_project.transcript(), {}));
}

QFileDialog *RecordingCardExport::saveDialog() const
{
    return m_dialog;
}

} // namespace pelko
