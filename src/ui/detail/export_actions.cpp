/*
 * Turns the page's project, summary and segments into text and sends it to the clipboard, a chosen
 * file, another application or a drag. No content is cached: the methods read the page again when
 * they run, so a menu action works on what is there at the click. The menu from buildMenu leads to
 * the copy, save and share methods, while the button asks for dragData once a held press has moved
 * far enough. Sharing and dragging both pass through writeTemporaryMarkdown, which gives the
 * receiving program a file to open. The page must hold a project before these methods run.
 */
#include "ui/detail/export_actions.h"

#include "core/bilingual_text.h"
#include "core/private_files.h"
#include "library/file_store.h"
#include "model/meeting_project.h"
#include "processing/minutes_markdown.h"
#include "ui/detail/project_detail_view.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace pelko {

namespace export_actions_detail {

QString formatSymbol(DocumentExporter::Format format)
{
    switch (format) {
    case DocumentExporter::Format::markdown: return u"doc.plaintext"_s;
    case DocumentExporter::Format::pdf: return u"doc.richtext"_s;
    case DocumentExporter::Format::word: return u"doc.text"_s;
    case DocumentExporter::Format::plainText: return u"text.alignleft"_s;
    }
    return {};
}

// Hands the file to the desktop portal with the application chooser asked for; false when no portal answers.
bool openThroughPortal(const QString &path)
{
    // The portal is handed an open descriptor, not the path, so the file has to be opened here
    // first. QDBusUnixFileDescriptor duplicates the handle, which leaves QFile free to close its
    // own on return.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.portal.Desktop"_s,
                                                       u"/org/freedesktop/portal/desktop"_s,
                                                       u"org.freedesktop.portal.OpenURI"_s, u"OpenFile"_s);
    call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(file.handle()))
         << QVariantMap{{u"ask"_s, true}};
    // Waits at most 5000 ms on the calling thread. An error or a timeout arrives as another
    // message type and so gives false, which sends the caller to its fallback. A reply says that
    // the portal took the request, not that the user picked an application.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The Export control: a click opens the menu just below it; a press held and moved drags the content out.
class ExportButton : public StyledButton
{
public:
    // Keeps a reference to `actions`, which must therefore outlive the button.
    ExportButton(ExportActions &actions, bool iconOnly, QWidget *parent)
        : StyledButton(std::make_unique<ToolbarPillStyle>(ToolbarPillStyle::Kind::secondary, iconOnly),
                       iconOnly ? QString() : appLocalized(u"导出"_s), parent)
        , m_actions(actions)
    {
        setObjectName(u"exportButton"_s);
        setSymbolName(u"square.and.arrow.up"_s);
        // popup returns at once, so the menu cannot be a local object; it deletes itself on
        // closing, and the next click builds a new one with fresh enabled states. With a button 30
        // high the menu opens at y = 34.
        connect(this, &QAbstractButton::clicked, this, [this] {
            QMenu *menu = m_actions.buildMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(mapToGlobal(QPoint(0, height() + 4)));
        });
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressAt = event->position().toPoint();
        StyledButton::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // The distance is the sum of both axes: with a start distance of 10, a move of 6 across
        // and 4 down begins the drag. A shorter move, or a page with nothing to export, stays an
        // ordinary button press.
        if ((event->buttons() & Qt::LeftButton) && m_actions.hasExportableContent()
            && (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            // A button emits clicked on release only while it is down. Raising it before the drag
            // keeps the gesture from also opening the menu and from leaving the button drawn as
            // pressed.
            setDown(false);
            auto *drag = new QDrag(this);
            // QDrag takes ownership of the payload. exec below returns only when the drag has
            // ended, and offering the copy action alone keeps a drop target from treating it as a
            // move.
            drag->setMimeData(m_actions.dragData());
            drag->setPixmap(grab());
            drag->exec(Qt::CopyAction);
            return;
        }
        StyledButton::mouseMoveEvent(event);
    }

private:
    ExportActions &m_actions;
    QPoint m_pressAt;
};

} // namespace export_actions_detail

ExportActions::ExportActions(ProjectDetailView &page, QObject *parent)
    : QObject(parent)
    , m_page(page)
{
    // Both hooks are plain function members, so a caller can replace the dialog or the opener
    // after construction.
    askSaveLocation = [](const QString &proposed, const QString &filter) {
        QFileDialog dialog(nullptr, QString(), QDir::homePath() + u'/' + proposed, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(proposed);
        // An empty string stands for a cancelled dialog; exportContent stops on it without a
        // toast.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    openWithChooser = [](const QString &path) {
        if (!export_actions_detail::openThroughPortal(path))
            private_files::openWithDesktop(QUrl::fromLocalFile(path));
    };
}

bool ExportActions::hasSummaryContent() const
{
    // Either source is enough: the generated summary, or the summary document stored in the
    // project.
    return m_page.summary() || m_page.project()->summaryDocument();
}

bool ExportActions::hasExportableContent() const
{
    return hasSummaryContent() || m_page.project()->hasNotes();
}

QString ExportActions::summaryAndNotesOrNotes() const
{
    const MeetingProject &project = *m_page.project();
    return hasSummaryContent() ? DocumentExporter::summaryAndNotesMarkdown(project, m_page.summary(), m_page.segments())
                               : DocumentExporter::notesMarkdown(project);
}

// Enabled states and sections are settled while the menu is built, but the actions read the page
// when triggered. The caller decides when the menu is deleted; until then `parent` owns it.
QMenu *ExportActions::buildMenu(QWidget *parent)
{
    namespace d = export_actions_detail;
    using Format = DocumentExporter::Format;
    const MeetingProject &project = *m_page.project();
    const std::optional<MeetingSummary> &summary = m_page.summary();
    auto *menu = new QMenu(parent);
    menu->setObjectName(u"exportMenu"_s);
    const auto copyItem = [&](bool enabled, std::function<void()> action) {
        // `this` is the context object, so the connection ends if ExportActions is destroyed
        // before the menu.
        QAction *item = menu->addAction(symbolIcon(u"doc.on.doc"_s), appLocalized(u"复制"_s), this, std::move(action));
        item->setEnabled(enabled);
    };
    const auto formats = [&](ExportContent content, bool enabled) {
        for (const Format format : DocumentExporter::kFormats) {
            // The click handler takes `content` and `format` by value because it outlives this
            // loop and the whole function; the references held by the outer lambda would be gone
            // by then.
            QAction *item = menu->addAction(symbolIcon(d::formatSymbol(format)), DocumentExporter::formatTitle(format), this,
                                            [this, content, format] { exportContent(content, format); });
            item->setEnabled(enabled);
        }
    };

    menu->addSection(appLocalized(u"总结"_s));
    // Enabled by the same test with which copyContent returns early.
    copyItem(summary.has_value(), [this] { copyContent(ExportContent::summary); });
    formats(ExportContent::summary, true);
    if (project.hasNotes()) {
        menu->addSection(bilingualText(u"笔记"_s, u"Notes"));
        copyItem(true, [this] { copyNotes(); });
        formats(ExportContent::notes, true);
        // The combined section needs both parts. A project with notes but no summary gets the
        // Notes section alone.
        if (hasSummaryContent()) {
            menu->addSection(bilingualText(u"总结和笔记"_s, u"Summary & Notes"));
            formats(ExportContent::summaryAndNotes, true);
        }
    }
    menu->addSeparator();
    QAction *share = menu->addAction(symbolIcon(u"square.and.arrow.up"_s),
                                     bilingualText(u"分享到其他 App…"_s, u"Share to Other Apps…"), this,
                                     [this] { shareToOtherApps(); });
    share->setObjectName(u"shareToOtherApps"_s);
    share->setEnabled(hasExportableContent());
    menu->addSection(appLocalized(u"转录原文"_s));
    copyItem(true, [this] { copyContent(ExportContent::transcript); });
    formats(ExportContent::transcript, !m_page.segments().isEmpty());
    menu->addSection(appLocalized(u"术语"_s));
    copyItem(true, [this] { copyContent(ExportContent::glossary); });
    // The optional is tested first, as reading the terms of an absent summary is undefined.
    formats(ExportContent::glossary, summary && !summary->terms.isEmpty());
    return menu;
}

void ExportActions::copyText(const QString &text, const QString &toast)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    m_page.showToast(toast);
}

void ExportActions::copyContent(ExportContent content)
{
    const MeetingProject &project = *m_page.project();
    switch (content) {
    case ExportContent::summary: {
        const std::optional<MeetingSummary> &summary = m_page.summary();
        // Returning before copyText leaves the clipboard as it was and shows no toast.
        if (!summary)
            return;
        // The edited document is what the user sees; the minutes stand in only while there is none.
        const std::optional<SummaryDocument> document = project.summaryDocument();
        // The document gets its heading here: the title "Weekly" gives "# Weekly", a blank line,
        // then the document's Markdown. The minutes are passed on as minutesMarkdown returns them.
        copyText(document ? u"# "_s + project.displayTitle() + u"\n\n"_s + document->markdown()
                          : minutesMarkdown(project, *summary, m_page.segments()),
                 appLocalized(u"已复制总结"_s));
        return;
    }
    case ExportContent::transcript:
        copyText(exportText(content), bilingualText(u"已复制转录"_s, u"Transcript copied"));
        return;
    case ExportContent::glossary:
        copyText(exportText(content), bilingualText(u"已复制术语"_s, u"Terms copied"));
        return;
    // The menu has no Copy item for the combined kind; a direct call with it copies the notes.
    case ExportContent::notes:
    case ExportContent::summaryAndNotes:
        copyNotes();
        return;
    }
}

void ExportActions::copyNotes()
{
    copyText(DocumentExporter::notesMarkdown(*m_page.project()), bilingualText(u"已复制笔记"_s, u"Notes copied"));
}

QString ExportActions::exportText(ExportContent content) const
{
    const MeetingProject &project = *m_page.project();
    const std::optional<MeetingSummary> &summary = m_page.summary();
    switch (content) {
    case ExportContent::summary: return DocumentExporter::summaryMarkdown(project, summary, m_page.segments());
    case ExportContent::transcript:
        return DocumentExporter::transcriptText(project, m_page.segments(), m_page.transcriptTranslations());
    case ExportContent::glossary:
        // Without a summary the exporter gets an empty term list, so the glossary text can still
        // be asked for.
        return DocumentExporter::glossaryMarkdown(project, summary ? summary->terms : QList<GlossaryTerm>());
    case ExportContent::notes: return DocumentExporter::notesMarkdown(project);
    case ExportContent::summaryAndNotes:
        return DocumentExporter::summaryAndNotesMarkdown(project, summary, m_page.segments());
    }
    return {};
}

// The transcript and glossary suffixes carry their leading space inside the catalogue key, while
// the other two add it in code; moving the space would change the key being looked up. The result
// is not yet a file name: exportContent passes it through DocumentExporter::fileName.
QString ExportActions::baseName(ExportContent content) const
{
    const QString title = m_page.project()->displayTitle();
    switch (content) {
    case ExportContent::summary: return title;
    case ExportContent::transcript: return title + appLocalized(u" 转录"_s);
    case ExportContent::glossary: return title + appLocalized(u" 术语"_s);
    case ExportContent::notes: return title + u' ' + appLocalized(u"笔记"_s);
    case ExportContent::summaryAndNotes: return title + u' ' + bilingualText(u"总结和笔记"_s, u"Summary & Notes");
    }
    return title;
}

void ExportActions::exportContent(ExportContent content, DocumentExporter::Format format)
{
    // The text is taken before the dialog runs its own event loop, so a change made to the project
    // meanwhile does not reach the file.
    const QString text = exportText(content);
    const QString extension = DocumentExporter::fileExtension(format);
    const QString proposed = DocumentExporter::fileName(baseName(content)) + u'.' + extension;
    // For the extension "pdf" the filter is "(*.pdf)". An unset hook acts like a cancelled dialog.
    const QString path = askSaveLocation ? askSaveLocation(proposed, u"(*."_s + extension + u')') : QString();
    if (path.isEmpty())
        return;
    const auto written = DocumentExporter::write(format, text, path);
    if (!written) {
        m_page.showToast(appLocalized(CatalogueKey(u"导出失败：%@"_s, {written.error().description()})));
        return;
    }
    m_page.showToast(appLocalized(CatalogueKey(u"已导出 %@"_s, {QFileInfo(path).fileName()})));
}

// The UUID gives each call its own folder, so two files of the same title cannot collide and the
// name can stay readable: "Share-" and "Weekly" end as Share-<UUID>/Weekly.md. `name` must be a
// single path component, since no folder below this one is made.
QString ExportActions::writeTemporaryMarkdown(const QString &prefix, const QString &name, const QString &markdown)
{
    // The application's own temporary folder (emptied at launch), not the shared /tmp every user can read.
    const QString folder = FileStore::tempFolder() + u'/' + prefix
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + u'/' + name + u".md"_s;
    // QSaveFile puts the file under its final name only at commit. If opening, writing or
    // committing fails, the caller gets an empty path and no half-written file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(markdown.toUtf8()) < 0 || !file.commit())
        return {};
    return path;
}

void ExportActions::shareToOtherApps()
{
    if (!hasExportableContent())
        return;
    // The file must be complete before the opener gets its path; if it could not be written,
    // nothing is opened.
    const QString path = writeTemporaryMarkdown(u"Share-"_s, DocumentExporter::fileName(m_page.project()->displayTitle()),
                                                summaryAndNotesOrNotes());
    if (!path.isEmpty() && openWithChooser)
        openWithChooser(path);
}

// The caller owns the result. The file is written as the payload is built, that is when the drag
// starts, whether or not anything is dropped later.
QMimeData *ExportActions::dragData() const
{
    const QString markdown = summaryAndNotesOrNotes();
    auto *data = new QMimeData;
    data->setText(DocumentExporter::plainText(markdown));
    data->setData(QString::fromLatin1(kDragMarkerType), QByteArray(1, '\x01'));
    QString name = m_page.project()->displayTitle();
    // A title such as "Q1/Q2" becomes "Q1-Q2" before the exporter makes a file name of it.
    name.replace(u'/', u'-');
    // Without a file the drag still carries its text and marker, so dropping into a text field
    // keeps working.
    const QString path = writeTemporaryMarkdown(u"DragOut-"_s, DocumentExporter::fileName(name), markdown);
    if (!path.isEmpty())
        data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

StyledButton *ExportActions::makeButton(bool iconOnly, QWidget *parent)
{
    auto *button = new export_actions_detail::ExportButton(*this, iconOnly, parent);
    // The tooltip is chosen once, here; content that appears later does not change it on an
    // existing button.
    button->setToolTip(hasExportableContent()
                           ? bilingualText(u"导出；也可以按住拖到文件夹或其他程序里"_s,
                                           u"Export, or drag into a folder or another program")
                           : bilingualText(u"导出"_s, u"Export"));
    return button;
}

} // namespace pelko
