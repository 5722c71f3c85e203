#pragma once
// The upload page: one audio, video, PDF, Word, text or subtitle file, picked, dropped or handed over by the inbox,
// or text pasted from elsewhere, with the options the import should get, and the start that turns it into a new
// project for the processing coordinator. The page's state lives here; its pieces (the drop area and pending
// row, the paste panel, the options section) draw it and call back into it. Signed out, the page offers signing
// in instead of its body. Main thread only.
#include "import/pending_file.h"
#include "model/speech_language.h"
#include "model/summary_language_source.h"
#include "model/summary_style.h"
#include "model/transcription_engine.h"
#include "model/translation_language.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QMimeData;
class QScrollArea;
class QVBoxLayout;

namespace pelko {

class AccountStore;
class IncomingFiles;
class LibraryStore;
class MeetingProject;
class ProcessingCoordinator;
class Settings;
class SourceCopy;
class StyledButton;
class UploadPageRouter;

class UploadView : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { file, paste };
    static QString modeTitle(Mode mode);

    // Audio and video above this many bytes (decimal) get the notice that transcribing takes a while.
    static constexpr qint64 kLargeMediaBytes = 300'000'000;
    // User-perceived characters a pasted text needs, once trimmed, before it can be started.
    static constexpr qsizetype kMinimumPastedCharacters = 20;
    static constexpr double kUndoSeconds = 6;
    // How long the note that the clipboard held no text stays.
    static constexpr double kEmptyClipboardSeconds = 4;
    static constexpr int kContentWidth = 520;

    struct Environment {
        ProcessingCoordinator *coordinator = nullptr;
        std::function<LibraryStore *()> context;
        UploadPageRouter *router = nullptr;
        // Signed out (or none): the sign-in placeholder.
        AccountStore *account = nullptr;
        // The shared inbox when none.
        IncomingFiles *incoming = nullptr;
        // The standard settings when none.
        Settings *settings = nullptr;
        // Where the content starts under the window's toolbar.
        double topInset = 0;
    };

    explicit UploadView(Environment environment, QWidget *parent = nullptr);
    ~UploadView() override;

    // --- State ---
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    const std::optional<PendingFile> &pending() const { return m_pending; }
    QString pastedText() const { return m_pastedText; }
    // As the editor sets it.
    void setPastedText(const QString &text);
    QString title() const { return m_title; }
    // As the title field sets it: every change counts as the user's.
    void setTitle(const QString &title);
    bool titleEdited() const { return m_titleEdited; }
    SummaryStyle style() const { return m_style; }
    void setStyle(SummaryStyle style);
    TranslationLanguage target() const { return m_target; }
    // A code that is no language gives English for a Chinese recording, else Simplified Chinese.
    void setTargetCode(const QString &code);
    SummaryLanguageSource summarySource() const { return m_summarySource; }
    void setSummarySource(SummaryLanguageSource source);
    SpeechLanguage speechLanguage() const { return m_speechLanguage; }
    // A code that is no language gives American English.
    void setSpeechLanguageCode(const QString &code);
    TranscriptionEngine engine() const { return m_engine; }
    void setEngine(TranscriptionEngine engine);
    bool translate() const { return m_translate; }
    void setTranslate(bool translate);
    std::optional<double> copyProgress() const { return m_copyProgress; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    bool hasAPIKey() const { return m_hasAPIKey; }
    bool isSignedIn() const;
    // The target the project gets: never the recording's own language.
    TranslationLanguage resolvedTarget() const;

    // --- Operations ---
    void loadDefaults();
    void takeIncomingMediaFile();
    void acceptFile(const QUrl &url, bool isTemporary);
    // The open panel's answer: the first file is taken, not as a temporary one.
    void openPanelFinished(const QList<QUrl> &urls);
    void showOpenPanel();
    // A drop on the drop area or the pending row: the first URL only. False when there is none.
    bool handleDrop(const QMimeData &data);
    void removePending();
    bool canStart() const;
    bool needsTranscription() const;
    void start();
    void applyOptions(MeetingProject &project) const;
    // The options as they are now, to be applied to a project later.
    std::function<void(MeetingProject &)> optionsSnapshot() const;
    QCoro::Task<> startFileImport(PendingFile file, QString title, bool isAutoTitle, TranscriptionEngine engine);
    // The clipboard's text in place of the pasted text; a clipboard without text says so in the toast, so the
    // click is not left without an answer.
    void pasteFromClipboard();
    void clearPastedText();
    void replacePastedText(const QString &text, const QString &message);

    // The open panel's name filters: one for every importable file, then one per kind.
    static QStringList nameFilters();

    StyledButton *startButton() const { return m_startButton; }

Q_SIGNALS:
    // Any of the state above changed.
    void stateChanged();
    void copyProgressChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setErrorMessage(const std::optional<QString> &message);
    void setCopyProgress(std::optional<double> progress);
    // The page's own change of the title: the title field's reaction marks it edited, so the mark is taken back
    // one event-loop turn later.
    void fillTitle(const QString &title);
    void startPasted(const QString &trimmedTitle);
    void copyDroppedFile(const QUrl &file, const std::optional<QString> &suggestedName);
    static void deleteTemporary(const QUrl &file);
    // Removes the private folder a temporary copy lies in; anything else is left alone.
    static void removeCopyFolder(const QUrl &file);
    LibraryStore *context() const;
    Settings &settings() const;

    // upload_view_layout.cpp
    void buildPage();
    void rebuildBody();
    void refresh();
    QWidget *buildModeContent();

    Environment m_environment;
    SourceCopy *m_copy;
    Mode m_mode = Mode::file;
    std::optional<PendingFile> m_pending;
    QString m_pastedText;
    QString m_title;
    bool m_titleEdited = false;
    SummaryStyle m_style = SummaryStyle::standard;
    TranslationLanguage m_target = TranslationLanguage::zhHans;
    SummaryLanguageSource m_summarySource = SummaryLanguageSource::recording;
    SpeechLanguage m_speechLanguage = SpeechLanguage::enUS;
    TranscriptionEngine m_engine = TranscriptionEngine::onDevice;
    bool m_translate = false;
    std::optional<double> m_copyProgress;
    std::optional<QString> m_errorMessage;
    bool m_hasAPIKey = true;

    // Widgets (upload_view_layout.cpp).
    QVBoxLayout *m_pageLayout = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_modeControl = nullptr;
    QWidget *m_modeContent = nullptr;
    QWidget *m_options = nullptr;
    QWidget *m_errorLine = nullptr;
    QWidget *m_notes = nullptr;
    QPointer<StyledButton> m_startButton;
    // What the mode content was built for: rebuilt only when this changes.
    QString m_modeContentKey;
};

} // namespace pelko
