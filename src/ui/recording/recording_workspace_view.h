#pragma once
// The recording page: the setup pane before a recording, the live pane (the live transcript under a floating
// header with the title, the recording's toggles and the find bar) while a recording starts, runs, is paused or
// stops and after it finished, and beside either the side panel of the recorder's project. Every start of a
// recording from the page ends in startRecording(); the page has no pause, resume or stop of its own.
#include "audio/audio_input_device.h"
#include "audio/audio_input_preview.h"
#include "model/translation_language.h"

#include <QCoroTask>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>

namespace pelko {

class AccountStore;
class ChatPanel;
class LiveRecordingMeter;
class NoticeStack;
class RecordingSetupPane;
class FadeTransition;
class HeaderToggle;
class LibraryStore;
class LiveScrollView;
class OneLineText;
class PageSearchBar;
class ProcessingCoordinator;
class RecordingController;
class StyledButton;
class TranscriptionEngineBadge;
class TranslationCenter;

// What the page reads and writes of the app's router: the find-in-page query and the next-match counter.
class RecordingPageRouter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString pageQuery() const = 0;
    virtual void setPageQuery(const QString &query) = 0;
    virtual int pageSearchAdvance() const = 0;
    // Where the result row goes on: a recording's detail page, or home.
    virtual void openDetail(const QUuid &recordingID) { Q_UNUSED(recordingID); }
    virtual void openHome() {}

Q_SIGNALS:
    void pageQueryChanged();
    void pageSearchAdvanceChanged();
};

class RecordingWorkspaceView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kHeaderRowHeight = 64;
    static constexpr double kTakeoverNoticeSeconds = 5;
    static inline const QString kSpeechLanguageKey = QStringLiteral("transcription.language");
    static inline const QString kTargetKey = QStringLiteral("translation.target");
    static inline const QString kSummarySourceKey = QStringLiteral("summary.languageSource");
    static inline const QString kInputDeviceKey = QStringLiteral("recording.audioInputDeviceUID");
    static inline const QString kTranslateBeforeStartKey = QStringLiteral("phone.translateBeforeStart");

    struct Environment {
        RecordingController *recorder = nullptr;
        ProcessingCoordinator *coordinator = nullptr;
        TranslationCenter *translationCenter = nullptr;
        std::function<LibraryStore *()> context;
        RecordingPageRouter *router = nullptr;
        // Signed out (or none): the setup pane offers signing in in place of the start button.
        AccountStore *account = nullptr;
        // The level preview's input; the microphone when empty.
        AudioInputPreview::InputMaker previewInput;
        // The connected inputs; AudioInputDevice::available when empty.
        std::function<QList<AudioInputDevice>()> availableDevices;
        // Where the content starts under the window's toolbar.
        double topInset = 0;
    };

    explicit RecordingWorkspaceView(Environment environment, QWidget *parent = nullptr);
    ~RecordingWorkspaceView() override;

    // The start flow: the preview stops, the device is resolved, then a take-over or a normal start.
    QCoro::Task<> startRecording();
    // The start request of the setup pane's button and of a quick record: consent, then the record-here check.
    void startRequest(bool consentGiven = false);

    bool translationOn() const;
    TranslationLanguage targetLanguage() const;
    QList<qint64> searchMatches() const;

    // State and parts the tests look at.
    bool showsSetupPane() const;
    bool startingRecording() const { return m_startingRecording; }
    bool showRecordConsent() const { return m_showRecordConsent; }
    LiveScrollView *liveScroll() const { return m_live; }
    PageSearchBar *searchBar() const { return m_searchBar; }
    ChatPanel *chatPanel() const { return m_chat; }
    StyledButton *newRecordingButton() const { return m_newRecording; }
    StyledButton *startButton() const { return m_start; }
    RecordingSetupPane *setupPane() const { return m_setupPane; }
    LiveRecordingMeter *meter() const { return m_meter; }
    NoticeStack *notices() const { return m_notices; }
    QString titleText() const;
    AudioInputPreview &audioPreview() const { return *m_preview; }
    FadeTransition *engineBadgeFade() const { return m_badgeFade; }
    FadeTransition *searchBarFade() const { return m_searchFade; }
    HeaderToggle *translationToggle() const { return m_translateToggle; }
    HeaderToggle *captionsToggle() const { return m_captionsToggle; }

    // With reduce motion on, the header's parts and "回到最新" come, go and switch at once.
    void setReduceMotion(bool reduceMotion);
    // Ends running fades at their targets.
    void settleFades();
    // The window's toolbar changed height.
    void setTopInset(double topInset);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSetupPane();
    void buildLivePane();
    void refresh();
    void refreshHeader();
    void refreshSearch();
    void layOutMain();
    void watchProject();
    void setStartingRecording(bool starting);
    void quickRecordWatch();
    void handleRecordHere();
    void updatePreview();
    QString setting(const QString &key, const QString &fallback) const;
    bool translateBeforeStart() const;
    LibraryStore *context() const;

    Environment m_env;
    QPointer<RecordingController> m_recorder;
    std::shared_ptr<AudioInputPreview> m_preview;
    bool m_startingRecording = false;
    // Start had the keyboard when the start began: Start is disabled meanwhile, and the keyboard goes on to the
    // recording's controls once they show (or back to Start when the start failed).
    bool m_keyboardAtStart = false;
    bool m_showRecordConsent = false;
    std::optional<QString> m_handledRecordHere;

    QWidget *m_main;
    RecordingSetupPane *m_setupPane;
    StyledButton *m_start;
    QWidget *m_livePane;
    LiveScrollView *m_live;
    QWidget *m_header;
    OneLineText *m_title;
    LiveRecordingMeter *m_meter;
    NoticeStack *m_notices;
    HeaderToggle *m_translateToggle;
    HeaderToggle *m_captionsToggle;
    StyledButton *m_translate;
    StyledButton *m_captions;
    TranscriptionEngineBadge *m_badge;
    FadeTransition *m_badgeFade;
    FadeTransition *m_searchFade;
    StyledButton *m_newRecording;
    QWidget *m_searchRow;
    PageSearchBar *m_searchBar;
    ChatPanel *m_chat;
    QMetaObject::Connection m_projectWatch;
};

} // namespace pelko
