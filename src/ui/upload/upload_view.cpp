// The upload page's state and operations: taking a file, the defaults, the start of a file import and of a pasted
// text. The widgets are built in upload_view_layout.cpp.
#include "ui/upload/upload_view.h"

#include "account/account_session.h"
#include "account/account_store.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/file_type.h"
#include "core/grapheme_text.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "core/space_trim.h"
#include "import/document_importer.h"
#include "import/document_parse_error.h"
#include "import/incoming_files.h"
#include "import/source_copy.h"
#include "library/file_store.h"
#include "library/library_store.h"
#include "library/upload_policy.h"
#include "model/meeting_project.h"
#include "model/output_language.h"
#include "platform/keychain_store.h"
#include "processing/processing_coordinator.h"
#include "ui/import/file_drop_zone.h"
#include "ui/kit/file_dialog_choice.h"
#include "ui/upload/upload_page_router.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace pelko {

namespace upload_view_detail {

// The undo of a replaced text: the old text back, followed by what the user typed since, if anything.
QString restoredPastedText(const QString &old, const QString &replacing, const QString &current)
{
    // The whole current text is kept, the replacement included. With old "a", replacing "b" and
    // current "bc", the result is "a", a line break and "bc". If current is still "b", or has been
    // emptied, it is "a" alone.
    if (current != replacing && !current.isEmpty())
        return old + u'\n' + current;
    return old;
}

} // namespace upload_view_detail

QString UploadView::modeTitle(Mode mode)
{
    return appLocalized(mode == Mode::file ? u"上传文件"_s : u"粘贴文字"_s);
}

UploadView::UploadView(Environment environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
    , m_copy(new SourceCopy(this))
{
    setObjectName(u"UploadView"_s);
    // From here on the inbox pointer is set, which is why takeIncomingMediaFile uses it without a
    // null check. Router, account, coordinator, context and settings may stay null and are checked
    // or replaced at each use.
    if (!m_environment.incoming)
        m_environment.incoming = &IncomingFiles::shared();
    connect(m_copy, &SourceCopy::progressed, this, [this](double fraction) { setCopyProgress(fraction); });
    connect(m_environment.incoming, &IncomingFiles::mediaFileChanged, this, &UploadView::takeIncomingMediaFile);
    if (m_environment.router) {
        // The router's flag is a one-time request: it is taken back once the mode is set. If
        // taking it back signals a change again, the second call finds it false and returns.
        connect(m_environment.router, &UploadPageRouter::startsWithPasteChanged, this, [this] {
            if (!m_environment.router->startsWithPaste())
                return;
            setMode(Mode::paste);
            m_environment.router->setStartsWithPaste(false);
        });
        connect(m_environment.router, &UploadPageRouter::modeRequested, this,
                [this](bool paste) { setMode(paste ? Mode::paste : Mode::file); });
    }
    if (m_environment.account)
        connect(m_environment.account, &AccountStore::userChanged, this, &UploadView::rebuildBody);
    buildPage();
}

UploadView::~UploadView() = default;

// Asked anew at each call and may be null, so both start paths check the result before they insert
// a project.
LibraryStore *UploadView::context() const
{
    return m_environment.context ? m_environment.context() : nullptr;
}

Settings &UploadView::settings() const
{
    return m_environment.settings ? *m_environment.settings : Settings::standard();
}

bool UploadView::isSignedIn() const
{
    return m_environment.account && m_environment.account->isSignedIn();
}

// --- State ---

void UploadView::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    refresh();
}

void UploadView::setPastedText(const QString &text)
{
    // An unchanged text ends here without a refresh, so a control that answers a refresh by
    // sending the same text back cannot start a loop.
    if (m_pastedText == text)
        return;
    m_pastedText = text;
    refresh();
}

void UploadView::setTitle(const QString &title)
{
    if (m_title != title)
        m_title = title;
    // Set even when the text is the same, because the call itself counts as an edit. fillTitle
    // goes through here as well and clears the mark afterwards.
    m_titleEdited = true;
    refresh();
}

void UploadView::fillTitle(const QString &title)
{
    setTitle(title);
    // Queued on the page itself, so Qt drops the call if the page is destroyed first. Until it
    // runs, titleEdited() still answers true.
    QMetaObject::invokeMethod(this, [this] { m_titleEdited = false; }, Qt::QueuedConnection);
}

void UploadView::setStyle(SummaryStyle style)
{
    m_style = style;
    refresh();
}

void UploadView::setTargetCode(const QString &code)
{
    // The choice is stored as picked, even if it matches the recording's language. resolvedTarget
    // settles that conflict on each read, so a later change of the recording language needs no
    // correction here.
    m_target = TranslationLanguage::fromRaw(code).value_or(
        m_speechLanguage == SpeechLanguage::zhCN ? TranslationLanguage::english : TranslationLanguage::zhHans);
    refresh();
}

void UploadView::setSummarySource(SummaryLanguageSource source)
{
    m_summarySource = source;
    refresh();
}

void UploadView::setSpeechLanguageCode(const QString &code)
{
    m_speechLanguage = SpeechLanguage::fromRaw(code).value_or(SpeechLanguage::enUS);
    refresh();
}

void UploadView::setEngine(TranscriptionEngine engine)
{
    m_engine = engine;
    refresh();
}

void UploadView::setTranslate(bool translate)
{
    m_translate = translate;
    refresh();
}

void UploadView::setErrorMessage(const std::optional<QString> &message)
{
    m_errorMessage = message;
    refresh();
}

// The optional doubles as the busy mark: a value, even 0.0, means an import is running, and
// canStart and takeIncomingMediaFile then refuse. Every way out of startFileImport has to set it
// back to nullopt, or the page stays locked.
void UploadView::setCopyProgress(std::optional<double> progress)
{
    m_copyProgress = progress;
    refresh();
    Q_EMIT copyProgressChanged();
}

TranslationLanguage UploadView::resolvedTarget() const
{
    return m_target.effectiveTarget(m_speechLanguage);
}

// --- Defaults and incoming files ---

void UploadView::loadDefaults()
{
    // Runs each time the page is shown by the program, so the options read here go back to their
    // stored values. The translation switch is not among them and keeps its state. Of these
    // options, start() stores only the style.
    const Settings &stored = settings();
    m_style = SummaryStyle::fromRaw(stored.stringValue(SummaryStyle::kDefaultsKey).value_or(u"standard"_s))
                  .value_or(SummaryStyle::standard);
    // Read before the target, since both the target's fallback and its effectiveTarget call depend
    // on the recording language.
    m_speechLanguage = SpeechLanguage::fromRaw(stored.stringValue(SpeechLanguage::kDefaultsKey).value_or(u"en-US"_s))
                           .value_or(SpeechLanguage::enUS);
    const TranslationLanguage fallback =
        m_speechLanguage == SpeechLanguage::zhCN ? TranslationLanguage::english : TranslationLanguage::zhHans;
    // Two different fallbacks: with nothing stored the code is "zh-Hans", while a stored code that
    // is no language gives English for a Chinese recording and Simplified Chinese otherwise.
    // Either result still passes through effectiveTarget.
    m_target = TranslationLanguage::fromRaw(stored.stringValue(TranslationLanguage::kDefaultsKey).value_or(u"zh-Hans"_s))
                   .value_or(fallback)
                   .effectiveTarget(m_speechLanguage);
    m_summarySource = SummaryLanguageSource::current();
    // Only the exact value "cloud" selects the cloud engine; a missing or unknown value gives the
    // on-device one.
    m_engine = stored.stringValue(TranscriptionEngine::kDefaultsKey) == u"cloud"_s ? TranscriptionEngine::cloud
                                                                                    : TranscriptionEngine::onDevice;
    // A stored account token is enough, and the keychain is then not read. An empty key counts as
    // no key.
    m_hasAPIKey = AccountSession::storedToken().has_value()
               || !KeychainStore::read(KeychainStore::Key::llmAPIKey).value_or(QString()).isEmpty();
    if (m_environment.router && m_environment.router->startsWithPaste()) {
        m_mode = Mode::paste;
        m_environment.router->setStartsWithPaste(false);
    }
    refresh();
    // Comes last so that a waiting file wins: it switches the page to file mode even if the router
    // has just asked for paste mode.
    takeIncomingMediaFile();
}

void UploadView::takeIncomingMediaFile()
{
    // While a file is being imported the inbox keeps its file; the page takes it when it comes into view again.
    if (m_copyProgress)
        return;
    // The file is copied out and the inbox emptied before it is accepted. If emptying it signals
    // mediaFileChanged, the nested call finds no file and returns, so the same file is not taken
    // twice.
    const std::optional<QUrl> file = m_environment.incoming->mediaFile();
    m_environment.incoming->setMediaFile(std::nullopt);
    if (!file)
        return;
    m_mode = Mode::file;
    // Passed as temporary, which makes the page its owner: it is deleted when it is refused,
    // replaced by another file or removed by the user.
    acceptFile(*file, true);
}

void UploadView::deleteTemporary(const QUrl &file)
{
    removeCopyFolder(file);
    // Covers a temporary file that did not lie in a private folder. If the folder went with the
    // file in it, this fails without effect.
    QFile::remove(file.toLocalFile());
}

void UploadView::removeCopyFolder(const QUrl &file)
{
    // The page's own drops lie one to a folder in the temporary folder, the inbox's in its Incoming folder; the
    // Incoming folder itself is never taken for a copy's folder.
    const QString parent = QFileInfo(file.toLocalFile()).absolutePath();
    // canonicalFilePath resolves symbolic links, so two spellings of the same folder compare
    // equal. For a folder that does not exist it is empty.
    if (QFileInfo(parent).canonicalFilePath() != QFileInfo(IncomingFiles::folder()).canonicalFilePath())
        IncomingFiles::discardCopyIn(FileStore::tempFolder(), file);
    IncomingFiles::discardCopy(file);
}

void UploadView::acceptFile(const QUrl &url, bool isTemporary)
{
    m_errorMessage.reset();
    const QString path = url.toLocalFile();
    // Checked before m_pending is touched: a refused file leaves the earlier pending file and the
    // title as they were, and only the message changes.
    const std::expected<SourceKind, UploadPolicy::Rejection> kind = UploadPolicy::validate(path);
    if (!kind) {
        m_errorMessage = kind.error().description();
        if (isTemporary)
            deleteTemporary(url);
        refresh();
        return;
    }
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : 0;
    // The page owns the temporary file being replaced, so it goes now. The same URL taken again is
    // spared, since deleting it would remove the file just accepted.
    if (m_pending && m_pending->isTemporary && m_pending->url != url)
        deleteTemporary(m_pending->url);
    m_pending = PendingFile{url, info.fileName(), size, *kind, isTemporary};
    // A title the user typed survives a change of file. Otherwise the name without its last suffix
    // is used: "talk.final.mp3" gives "talk.final".
    if (m_title.isEmpty() || !m_titleEdited)
        fillTitle(info.completeBaseName());
    refresh();
}

void UploadView::openPanelFinished(const QList<QUrl> &urls)
{
    if (!urls.isEmpty())
        acceptFile(urls.first(), false);
}

QStringList UploadView::nameFilters()
{
    QStringList all;
    QStringList perKind;
    for (const SourceKind kind : SourceKind::allCases()) {
        QStringList patterns;
        for (const SourceKind::ContentType &type : SourceKind::importableTypes()) {
            for (const QString &extension : type.extensions) {
                // Each extension goes to the kind that fromFileExtension gives it, once per kind
                // even if several content types list it. A kind left without patterns gets no
                // filter.
                if (SourceKind::fromFileExtension(extension) == kind && !patterns.contains(u"*."_s + extension))
                    patterns.append(u"*."_s + extension);
            }
        }
        if (patterns.isEmpty())
            continue;
        all.append(patterns);
        // Both values are passed to one arg call, so a percent sign in the title would not be
        // taken for a placeholder.
        perKind.append(u"%1 (%2)"_s.arg(kind.title(), patterns.join(u' ')));
    }
    return QStringList{u"%1 (%2)"_s.arg(appLocalized(u"全部支持的文件"_s), all.join(u' '))} + perKind;
}

void UploadView::showOpenPanel()
{
    auto *dialog = new QFileDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Among the user's own files, as Export's dialog, not in the folder the program happened to start in.
    dialog->setDirectory(QDir::homePath());
    dialog->setNameFilters(nameFilters());
    onFileDialogClosed(*dialog, this, [this](const QStringList &chosen) {
        if (!chosen.isEmpty())
            openPanelFinished({QUrl::fromLocalFile(chosen.first())});
    });
    // Returns at once. The answer arrives through the callback above, and the dialog deletes
    // itself on closing.
    dialog->open();
}

bool UploadView::handleDrop(const QMimeData &data)
{
    const QList<QUrl> urls = data.urls();
    if (urls.isEmpty())
        return false;
    const QUrl first = urls.first();
    if (!first.isLocalFile()) {
        setErrorMessage(appLocalized(u"无法读取拖入的文件。"_s));
        // True means the drop was dealt with, not that a file was taken: a refused drop has
        // already been answered with a message.
        return true;
    }
    // Told before the copy, which would never open a pipe, a device or a socket.
    if (fileTypeOf(first.toLocalFile()) == FileType::special) {
        setErrorMessage(UploadPolicy::Rejection::notRegularFile().description());
        return true;
    }
    std::optional<QString> suggested;
    const QByteArray name = data.data(QString::fromLatin1(FileDropZone::kSuggestedNameFormat));
    if (!name.isEmpty())
        suggested = QString::fromUtf8(name);
    copyDroppedFile(first, suggested);
    return true;
}

void UploadView::copyDroppedFile(const QUrl &file, const std::optional<QString> &suggestedName)
{
    // The dragged file may belong to a program that removes it later: the page works on a copy of its own, made
    // off the main thread.
    const QString name = FileDropZone::copyName(suggestedName, file.toLocalFile());
    QPointer<UploadView> self(this);
    // The worker only passes the pointer along and does not look into it. The page is a widget and
    // may be touched on the main thread alone, so the check waits for the queued call below.
    QThreadPool::globalInstance()->start([self, file, name] {
        const std::optional<QUrl> copy = IncomingFiles::copyIntoNewFolder(FileStore::tempFolder(), file, name);
        // Posted to the application object and not to the page: a call queued on a destroyed page
        // would be dropped, and the finished copy would stay in the temporary folder with no one
        // to remove it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, copy] {
                if (!self) {
                    if (copy)
                        removeCopyFolder(*copy);
                    return;
                }
                if (!copy) {
                    self->setErrorMessage(appLocalized(u"无法读取拖入的文件。"_s));
                    return;
                }
                // Set directly, without a refresh of its own, because acceptFile refreshes whether
                // it takes or refuses the file.
                self->m_mode = Mode::file;
                self->acceptFile(*copy, true);
            },
            Qt::QueuedConnection);
    });
}

void UploadView::removePending()
{
    if (m_pending && m_pending->isTemporary)
        deleteTemporary(m_pending->url);
    m_pending.reset();
    // Also does the refresh, through setTitle. The title goes even if the user typed it, so the
    // next file fills in its own name.
    fillTitle(QString());
}

// --- Starting ---

bool UploadView::canStart() const
{
    if (m_copyProgress)
        return false;
    // Counted after trimming and by user-perceived characters: 19 letters followed by five spaces
    // are refused, 20 letters are enough.
    if (m_mode == Mode::paste)
        return graphemeCount(m_pastedText.trimmed()) >= kMinimumPastedCharacters;
    return m_pending.has_value();
}

bool UploadView::needsTranscription() const
{
    // A pending file is kept while the page is in paste mode, so the mode has to be checked too.
    return m_mode == Mode::file && m_pending && m_pending->kind.isMedia();
}

void UploadView::applyOptions(MeetingProject &project) const
{
    optionsSnapshot()(project);
}

std::function<void(MeetingProject &)> UploadView::optionsSnapshot() const
{
    const TranslationLanguage target = resolvedTarget();
    // With translation off there is no translated text for the summary to follow, so the picked
    // source is passed over for the recording's language. The target code is still written to the
    // project.
    const SummaryLanguageSource source = m_translate ? m_summarySource : SummaryLanguageSource::recording;
    // Captures values and not the page, so the function can run after the page is gone, and later
    // changes to the controls do not reach it.
    return [style = m_style, speech = m_speechLanguage, translate = m_translate, target,
            output = OutputLanguage::resolved(m_speechLanguage, target, source)](MeetingProject &project) {
        project.setSummaryStyle(style);
        project.setSpeechLanguage(speech);
        project.setTranslationEnabled(translate);
        project.setTranslationLanguageRaw(target.code());
        project.setOutputLanguageRaw(output.toRaw());
    };
}

void UploadView::start()
{
    // Checked here as well as by whatever draws the button, because the Return key calls start()
    // directly.
    if (!isSignedIn() || !canStart())
        return;
    m_errorMessage.reset();
    settings().setString(SummaryStyle::kDefaultsKey, m_style.toRaw());
    const QString title = trimmingCharacters(m_title, u" \t");
    if (m_mode == Mode::paste) {
        startPasted(title);
        return;
    }
    if (!m_pending) {
        refresh();
        return;
    }
    // Set before the coroutine begins, so canStart is already false and a second Return cannot
    // start the same import again.
    setCopyProgress(0.0);
    // The title counts as automatic if it is empty or was filled in from the file name, and as the
    // user's only if it was edited and holds more than spaces and tabs.
    runDetached(startFileImport(*m_pending, title, title.isEmpty() || !m_titleEdited, m_engine));
}

// The parameters are taken by value because the coroutine goes on after start() has returned;
// references to m_pending or the title could be dangling by then.
QCoro::Task<> UploadView::startFileImport(PendingFile file, QString title, bool isAutoTitle,
                                          TranscriptionEngine engine)
{
    // What the start needs once the copy is back, held apart from the page, which the user may leave meanwhile.
    QPointer<UploadView> self(this);
    QPointer<ProcessingCoordinator> coordinator(m_environment.coordinator);
    QPointer<UploadPageRouter> router(m_environment.router);
    QPointer<LibraryStore> store(context());
    // Taken before the first suspension, so the project gets the options as they stood at the
    // start, even if the user changes them during the copy.
    const std::function<void(MeetingProject &)> applyChosenOptions = optionsSnapshot();

    QCoro::Task<SourceCopy::Result> copying = m_copy->run(file.url.toLocalFile());
    SourceCopy::Result copied = co_await std::move(copying);
    if (!copied.value) {
        if (self) {
            // The message is set first so that the refresh in setCopyProgress shows it together
            // with the unlocked page. The pending file stays, and the user can try again.
            self->m_errorMessage = copied.value.error().description();
            self->setCopyProgress(std::nullopt);
        }
        co_return;
    }
    if (file.isTemporary)
        removeCopyFolder(file.url);
    if (!store) {
        if (self)
            self->setCopyProgress(std::nullopt);
        co_return;
    }
    auto made = std::make_unique<MeetingProject>(title.isEmpty() ? file.name : title, file.kind);
    made->setIsAutoTitle(isAutoTitle);
    made->setSourceFileName(file.name);
    made->setSourceFileSize(copied.value->size);
    made->setStoredFileName(copied.value->storedName);
    applyChosenOptions(*made);
    made->setTranscriptionEngineRaw(engine.toRaw());
    made->refreshSearchText();
    // The store takes ownership; the plain pointer is only borrowed for the calls that follow.
    MeetingProject *project = store->insert(std::move(made));
    (void)store->save();
    if (coordinator)
        coordinator->start(*project, *store, false);
    const QUuid id = project->id();
    if (self) {
        // No deletion is needed here: a temporary file's folder was already removed after the
        // copy. Both fields are cleared before setCopyProgress, whose refresh then draws the empty
        // page once.
        self->m_pending.reset();
        self->m_title.clear();
        self->setCopyProgress(std::nullopt);
    }
    // The id is a value taken earlier, and nothing of the page is used after this, so opening the
    // project may destroy the page.
    if (router)
        router->openDetail(id);
}

void UploadView::startPasted(const QString &trimmedTitle)
{
    // Parsed before anything is created or cleared, so on an error the user's text stays in the
    // editor.
    const DocumentImporter::Segments segments = DocumentImporter::segments(m_pastedText);
    if (!segments) {
        setErrorMessage(description(segments.error()));
        return;
    }
    LibraryStore *store = context();
    if (!store) {
        refresh();
        return;
    }
    auto made = std::make_unique<MeetingProject>(
        trimmedTitle.isEmpty() ? appLocalized(u"粘贴的文字"_s) : trimmedTitle, SourceKind::pasted);
    made->setIsAutoTitle(trimmedTitle.isEmpty());
    applyOptions(*made);
    made->setTranscript(*segments);
    // The size in UTF-8 bytes, not characters: 20 common Chinese characters count as 60.
    made->setSourceFileSize(m_pastedText.toUtf8().size());
    made->refreshSearchText();
    MeetingProject *project = store->insert(std::move(made));
    (void)store->save();
    if (m_environment.coordinator) {
        m_environment.coordinator->start(*project, *store, false);
        // A pasted project has its transcript from the start, so translation can be asked for
        // right away. The file import only starts the coordinator.
        if (m_translate)
            m_environment.coordinator->translate(*project, *store);
    }
    m_pastedText.clear();
    m_title.clear();
    refresh();
    if (m_environment.router)
        m_environment.router->openDetail(project->id());
}

// --- Paste mode ---

void UploadView::pasteFromClipboard()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText() || data->text().isEmpty()) {
        SnackbarCenter::shared().show(bilingualText(u"剪贴板里没有文字"_s, u"The clipboard holds no text"_s), {},
                                      kEmptyClipboardSeconds);
        return;
    }
    replacePastedText(data->text(),
                      bilingualText(u"已换成剪贴板的文字"_s, LocalizedText(u"Replaced with the clipboard text"_s)));
}

void UploadView::clearPastedText()
{
    replacePastedText(QString(), bilingualText(u"已清空"_s, LocalizedText(u"Cleared"_s)));
}

void UploadView::replacePastedText(const QString &text, const QString &message)
{
    const QString old = m_pastedText;
    setPastedText(text);
    // With no earlier text, or the same one, nothing was lost, so neither message nor undo is
    // offered.
    if (old.isEmpty() || old == text)
        return;
    QPointer<UploadView> self(this);
    SnackbarCenter::shared().show(
        message,
        [self, text, old] {
            // Reads the text at the moment of the undo, not of the replacement, so anything typed
            // in between is kept. If the page is gone, the undo does nothing.
            if (self)
                self->setPastedText(upload_view_detail::restoredPastedText(old, text, self->m_pastedText));
        },
        kUndoSeconds);
}

// --- Events ---

void UploadView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as when a minimized window is
    // restored. Loading the defaults then would overwrite the options the user has already chosen.
    if (!event->spontaneous())
        loadDefaults();
}

void UploadView::keyPressEvent(QKeyEvent *event)
{
    // Return is the page's default action: the start button's.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        start();
        // Accepted even when start() refused, so the key press does not travel on to a parent
        // widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pelko
