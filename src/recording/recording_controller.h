#pragma once
// The one live recording of the process, from the press of the record button until the recording is handed to
// processing: the project being recorded, the capture sink writing its audio parts, the audio router feeding the
// live engine, the transcript lines and their live translations, and the phase that every view reads to decide
// what to show. The scene creates one at start-up; code without a reference to it reaches the newest one through
// shared() (or RecordingControllerView::current()).
//
// Main thread only. The capture thread touches only the audio router, the level gate and the sink's counters,
// each under its own lock. Observed properties notify only when an assigned value differs from the stored one.
#include "audio/audio_capture_sink.h"
#include "audio/audio_router.h"
#include "audio/live_engine_error.h"
#include "audio/realtime_grants.h"
#include "core/cancel_token.h"
#include "core/date.h"
#include "live/live_takeover.h"
#include "model/recording_part.h"
#include "model/speech_language.h"
#include "model/summary_language_source.h"
#include "model/transcript_segment.h"
#include "model/translation_segment.h"
#include "recording/locked_box.h"
#include "recording/recording_controller_view.h"
#include "recording/recording_store.h"
#include "recording/sentence_joiner.h"
#include "transcription/live_transcription_engine.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QCoroTask>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class AudioCaptureSink;
class AudioInput;
class LibraryStore;
class LiveEngineFactory;
class LiveTranscriber;
class MeetingProject;
class OutputLanguage;
class ProcessingCoordinator;
class ScheduledCall;
class SpeechActivityDetector;
class TranslationCenter;
class TranslationRunner;

class RecordingController : public QObject, public RecordingControllerView
{
    Q_OBJECT
public:
    enum class Phase { idle, starting, recording, paused, stopping, finished };
    Q_ENUM(Phase)
    // Why live transcription runs on the device while a cloud engine was wanted.
    enum class OnDeviceReason { notSignedIn, reconnecting, cloudUnavailable };
    Q_ENUM(OnDeviceReason)

    static constexpr qsizetype kLevelBarCount = 48;
    // The level meter is redrawn at most this often; the loudest level in between is kept.
    static constexpr double kLevelRedrawInterval = 0.12;
    static inline const QString kActivityReason = QStringLiteral("Pelko is recording and showing live transcription");
    // Punctuated final text that ends no sentence is committed this long after the last text arrived, once nobody
    // is still mid-sentence.
    static constexpr std::chrono::milliseconds kJoinerFlushDelay{6000};
    // Ticks while the window is on screen or the silence handling needs a fast clock, and otherwise.
    static constexpr std::chrono::milliseconds kTickPeriod{250};
    static constexpr std::chrono::milliseconds kHiddenTickPeriod{1000};
    // "session.json" is rewritten once more than this many seconds went by since the last write.
    static constexpr double kSessionWriteInterval = 5.0;
    // A hidden window's recording time moves only by steps of at least this many seconds.
    static constexpr double kHiddenElapsedStep = 5.0;
    // Audio that stops growing for longer than this many seconds gets the capture restarted.
    static constexpr double kStallSeconds = 4.0;
    // This many failed writes to the part file in a row pause the recording: the storage is full.
    static constexpr int kFailedWritesBeforePause = 20;

    // What the controller works with besides its own state; every member may be left empty.
    struct Services {
        // Makes the capture source of each new sink; the microphone when empty.
        std::function<std::unique_ptr<AudioInput>()> makeCaptureSource;
        // Fed every captured buffer by the audio router; none means no detector is fed.
        std::shared_ptr<SpeechActivityDetector> speechDetector;
        // Whether the application is on screen (the shell hands in its window visibility); on screen when empty.
        std::function<bool()> isAppVisible;
        // Builds the live engines; without one no engine is ever installed and the recording runs without text.
        std::shared_ptr<LiveEngineFactory> engineFactory;
        // Asks for the microphone (the shell shows its primer first); granted when empty, as the desktop has no
        // per-application microphone permission.
        std::function<QCoro::Task<bool>()> requestMicrophoneAccess;
        // Fetches a realtime grant ahead of a reconnection after silence; the maker's server when empty.
        std::function<QCoro::Task<RealtimeGrants::Result>(LiveTranscriptionEngine)> fetchRealtimeGrant;
        // Told when a new recording starts capturing (not on resume): the offline packs may switch themselves on.
        std::function<void(SpeechLanguage)> recordingDidStart;
        // Fetches the lines and notes another device recorded so far for a takeover; the live-session server's
        // catch-up when empty.
        std::function<QCoro::Task<TakeoverSeed>(LiveTakeoverPlan)> fetchTakeoverSeed;
        // The live relay's hooks. Told after a pause; told the recording's id after a stop that hands nothing
        // off, so that a live session left over from it is ended; asked at a stop without a device name for the
        // device that continued the recording meanwhile (the answer is taken out of the relay's keeping).
        std::function<void()> recordingPaused;
        std::function<void(QUuid)> stoppedWithoutHandoff;
        std::function<std::optional<QString>(QUuid)> takePendingHandoff;
        // Told how many lines of the recording came from another device's session in a takeover (with the lines
        // held here when they came): the relay does not upload those again.
        std::function<void(qint64)> seeded;
    };

    // The user's choices for a new recording, made in the recording workspace.
    struct Choices {
        SpeechLanguage language;
        TranslationLanguage target;
        SummaryLanguageSource summarySource;
    };

    // Makes the new controller the process's current one.
    explicit RecordingController(Services services = {});
    ~RecordingController() override;

    // The newest controller while it lives, else nothing.
    static RecordingController *shared();
    // Whether the process holds the activity that keeps it from being throttled: while starting, recording or
    // stopping.
    static bool holdsSystemActivity();

    // The recording and its phase.
    Phase phase() const { return m_phase; }
    // Starting, recording or paused; not idle, stopping or finished.
    bool isActive() const override;
    // The project being recorded, kept after the recording finished until reset().
    MeetingProject *project() const override;
    // The library store the project lives in; every save of the recording goes through it.
    LibraryStore *context() const;
    SummaryLanguageSource summarySource() const { return m_summarySource; }

    // Audio recorded so far: from the capture while a sink exists, else elapsed().
    double recordedSeconds() const;
    // Characters of all live lines, each trimmed of white space and line breaks.
    qint64 transcriptCharacterCount() const;
    // The same count for any lines.
    static qint64 characterCount(const QList<TranscriptSegment> &lines);
    // What the user sees on screen: the live lines' characters and those of the live text under them, which an
    // engine may hold back from its lines until its request ends.
    qint64 shownCharacterCount() const;
    // Live translation was asked for in this recording, or the project has translation on.
    bool translationOn() const;
    // Back to a clean idle state from finished or idle; any other phase is left alone.
    void reset();

    // Interrupting and continuing. None of them waits for the engine work it starts.
    // While recording: capture stops, everything recorded is saved with the status "paused", a cloud engine is let
    // go. The sink and its part file stay for resume().
    void pause();
    // A paused recording records on into the same part file and gets a live engine again; a recording prepared by
    // prepareResume() starts capture into a new part. A failure shows in errorMessage() and leaves it paused.
    void resume();
    // The application is quitting: an active recording is closed and saved as "interrupted", so that it can be
    // continued or ended after the next launch. The shell calls this on window close, quit and SIGTERM.
    void pauseForQuit();
    // Loads a stored interrupted or paused recording as a paused one without capture; resume() starts it. Does
    // nothing while a recording is active or stopping.
    void prepareResume(MeetingProject *project, LibraryStore *context, TranslationCenter *center);
    // Forgets a recording loaded by prepareResume() that never started capture.
    void dropPendingResume();
    bool hasPendingResume() const { return m_pendingResume.has_value(); }
    // The shell calls this when the application comes back on screen: the live text and time catch up at once.
    void appBecameVisible();

    // Transcript shown live.
    const QList<TranscriptSegment> &segments() const { return m_segments; }
    // For each line that starts a new speaker turn, the speaker text shown above it.
    const QHash<qint64, QString> &speakerLabels() const { return m_speakerLabels; }
    const QString &volatileText() const { return m_volatileText; }
    // The newest live text, also while a hidden window holds volatileText() back; read by pollers.
    const QString &latestVolatile() const { return m_latestVolatile; }
    const SentenceJoiner &joiner() const { return m_joiner; }
    bool transcriptNeedsWrite() const { return m_transcriptNeedsWrite; }

    // Time, levels and audio.
    double elapsed() const { return m_elapsed; }
    double timerOffset() const { return m_timerOffset; }
    // The meter's bars, always kLevelBarCount long, newest last.
    const QList<float> &levels() const { return m_levels; }
    // Read by the capture thread: whether non-zero level updates are wanted.
    FlagBox &levelGate() const { return *m_levelGate; }
    AudioCaptureSink *sink() const { return m_sink.get(); }
    const QList<RecordingPart> &parts() const { return m_parts; }
    // Audio held in the parts before the current one.
    double partOffset() const { return m_partOffset; }
    AudioRouter &audioRouter() const { return *m_audioRouter; }

    // Live engine.
    LiveTranscriber *transcriber() const { return m_transcriber.get(); }
    LiveTranscriptionEngine activeEngine() const { return m_activeEngine; }
    std::optional<OnDeviceReason> onDeviceReason() const { return m_onDeviceReason; }
    bool engineReady() const { return m_engineReady; }
    bool cloudOffForThisRecording() const { return m_cloudOffForThisRecording; }
    bool cloudFallbackWarned() const { return m_cloudFallbackWarned; }
    // The one notice line about live transcription.
    const std::optional<QString> &transcriptionWarning() const { return m_transcriptionWarning; }
    // Audio of this capture that no live engine heard, because live transcription could not run for a while: its
    // lines are made from the audio after the end, so the live lines are not all the recording holds.
    bool hasUnheardAudio() const { return m_hasUnheardAudio; }
    // Raised whenever the live connection is torn down or rebuilt; asynchronous work gives up on a change.
    quint64 connectionGeneration() const { return m_connectionGeneration; }

    // Live translation and hand-over.
    const QHash<qint64, TranslationSegment> &translations() const { return m_translations; }
    bool translationOffered() const { return m_translationOffered; }
    qint64 translationStartID() const { return m_translationStartID; }
    bool seedPending() const { return m_seedPending; }

    // Messages.
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<QString> &autoPauseReason() const { return m_autoPauseReason; }
    // The user closed the error notice.
    void clearErrorMessage() { setErrorMessage(std::nullopt); }

    // Starting and continuing. Failures show in errorMessage() and phase(), never to the caller.
    // Starts a new recording into a new project inserted into `context`. Does nothing while a recording is active.
    QCoro::Task<> start(LibraryStore *context, TranslationCenter *center, bool translate,
                        std::optional<Choices> choices = std::nullopt,
                        std::optional<QString> inputDeviceUID = std::nullopt,
                        std::optional<LiveTakeoverPlan> takeover = std::nullopt);
    // Records on into an existing project: resumes it when it is the paused one, else starts capture anew.
    QCoro::Task<> continueRecording(MeetingProject *project, LibraryStore *context, TranslationCenter *center);

    // Live engine. Chooses, builds, starts and installs an engine for the recording: `engine` none for the
    // default, `grant` a grant fetched ahead of time.
    QCoro::Task<> connectLiveEngine(SpeechLanguage language, std::optional<LiveTranscriptionEngine> engine = {},
                                    std::optional<RealtimeGrants::Grant> grant = {});
    double transcriberOffset() const { return m_transcriberOffset; }
    const std::optional<RealtimeGrants::Grant> &usedGrant() const { return m_usedGrant; }
    TranslationCenter *translationCenter() const;

    // The title of a new recording started at `date`: "录音 " and the date in the in-app language.
    static QString defaultRecordingTitle(Date date);

    // A level from the capture thread, on the main thread. Non-zero levels are drawn only while recording and
    // on screen, at most every kLevelRedrawInterval, carrying the loudest level in between; 0 is drawn at once.
    void pushLevel(float level);
    // Sets the sink's buffer and level callbacks: buffers go to the audio router, levels through the level gate
    // to pushLevel(). Neither keeps the controller alive; once it is gone they do nothing.
    void installCaptureCallbacks(AudioCaptureSink &sink);

Q_SIGNALS:
    void phaseChanged(pelko::RecordingController::Phase phase);
    void projectChanged();
    void segmentsChanged();
    void speakerLabelsChanged();
    void volatileTextChanged();
    void transcriptNeedsWriteChanged();
    void elapsedChanged();
    void timerOffsetChanged();
    void levelsChanged();
    void activeEngineChanged();
    void onDeviceReasonChanged();
    void engineReadyChanged();
    void cloudOffForThisRecordingChanged();
    void cloudFallbackWarnedChanged();
    void transcriptionWarningChanged();
    void translationsChanged();
    void translationOfferedChanged();
    void translationStartIDChanged();
    void seedPendingChanged();
    void errorMessageChanged();
    void autoPauseReasonChanged();
    // A final text of an engine bound to the recording now open, on the recording's time line; `installed` tells
    // whether the engine is still the one listening (only that one may clear the live line), `punctuated` whether
    // the engine's text marks where sentences end (LiveTranscriber::punctuates()).
    void finalTextArrived(const QString &text, std::optional<double> start, std::optional<double> end,
                          const std::optional<QString> &speaker, bool installed, bool punctuated);
    // The volatile text of the installed engine.
    void volatileTextArrived(const QString &text);
    // The installed engine failed, or could not be built or started.
    void liveEngineFailed(const pelko::LiveEngineError &error);
    // The phase turned into starting, recording or paused from another phase: the live relay and the recording
    // notes relay wake their loops at once.
    void relayLoopsWakeRequested();

protected:
    // Every assignment, even of the phase already held, also takes or releases the system activity.
    void setPhase(Phase phase);
    void setProject(MeetingProject *project);
    void setContext(LibraryStore *context);
    void setSummarySource(SummaryLanguageSource source) { m_summarySource = source; }
    // Every change of the lines also brings the speaker labels up to date.
    void setSegments(const QList<TranscriptSegment> &segments);
    void setSpeakerLabels(const QHash<qint64, QString> &labels)
    {
        assign(m_speakerLabels, labels, &RecordingController::speakerLabelsChanged);
    }
    void setVolatileText(const QString &text)
    {
        assign(m_volatileText, text, &RecordingController::volatileTextChanged);
    }
    void setTranscriptNeedsWrite(bool needs)
    {
        assign(m_transcriptNeedsWrite, needs, &RecordingController::transcriptNeedsWriteChanged);
    }
    void setElapsed(double seconds) { assign(m_elapsed, seconds, &RecordingController::elapsedChanged); }
    void setTimerOffset(double seconds) { assign(m_timerOffset, seconds, &RecordingController::timerOffsetChanged); }
    void setSink(std::shared_ptr<AudioCaptureSink> sink);
    void setParts(const QList<RecordingPart> &parts) { m_parts = parts; }
    void setPartOffset(double seconds) { m_partOffset = seconds; }
    void setActiveEngine(LiveTranscriptionEngine engine)
    {
        assign(m_activeEngine, engine, &RecordingController::activeEngineChanged);
    }
    void setOnDeviceReason(std::optional<OnDeviceReason> reason)
    {
        assign(m_onDeviceReason, reason, &RecordingController::onDeviceReasonChanged);
    }
    void setEngineReady(bool ready) { assign(m_engineReady, ready, &RecordingController::engineReadyChanged); }
    void setCloudOffForThisRecording(bool off)
    {
        assign(m_cloudOffForThisRecording, off, &RecordingController::cloudOffForThisRecordingChanged);
    }
    void setCloudFallbackWarned(bool warned)
    {
        assign(m_cloudFallbackWarned, warned, &RecordingController::cloudFallbackWarnedChanged);
    }
    void setTranscriptionWarning(const std::optional<QString> &text)
    {
        assign(m_transcriptionWarning, text, &RecordingController::transcriptionWarningChanged);
    }
    void setTranslations(const QHash<qint64, TranslationSegment> &translations)
    {
        assign(m_translations, translations, &RecordingController::translationsChanged);
    }
    void setTranslationOffered(bool offered)
    {
        assign(m_translationOffered, offered, &RecordingController::translationOfferedChanged);
    }
    void setTranslationStartID(qint64 id)
    {
        assign(m_translationStartID, id, &RecordingController::translationStartIDChanged);
    }
    void setSeedPending(bool pending) { assign(m_seedPending, pending, &RecordingController::seedPendingChanged); }
    void setErrorMessage(const std::optional<QString> &text)
    {
        assign(m_errorMessage, text, &RecordingController::errorMessageChanged);
    }
    void setAutoPauseReason(const std::optional<QString> &text)
    {
        assign(m_autoPauseReason, text, &RecordingController::autoPauseReasonChanged);
    }

    // A new capture sink on the source the services make.
    std::shared_ptr<AudioCaptureSink> makeSink() const;
    // Stops bringing a cloud engine back.
    void cancelReconnect();
    // Silence handling back to its start, the speech detector off and the connection generation raised.
    void resetQuietState();
    // No error or notice, no engine ready, the cloud allowed again, no reconnection and no quiet pause.
    void clearMessagesAndLiveConnection();

    // Steps of starting and of the engine connection.
    QCoro::Task<> beginCapture(MeetingProject *project, std::unique_ptr<MeetingProject> newProject,
                               LibraryStore *context, TranslationCenter *center, std::optional<QString> inputDeviceUID,
                               std::optional<double> startOffset);
    void loadSummarySource(const MeetingProject &project);
    void discardFailedStart(MeetingProject *project, bool isNew, LibraryStore *context);
    void dropStartingPhase(bool wasStarting);
    // The stored translations of the project's target language, by line.
    static QHash<qint64, TranslationSegment> storedTranslations(const MeetingProject &project);

    // Transcript intake. Finals and volatile text arrive through finalTextArrived and volatileTextArrived.
    void receiveFinal(const QString &text, std::optional<double> start, std::optional<double> end,
                      const std::optional<QString> &speaker, bool installed, bool punctuated);
    void receiveVolatile(const QString &text);
    // Shows the joiner's held words followed by the words still being spoken.
    void refreshVolatile();
    // The newest live text; a hidden window is not redrawn for it (except to clear it).
    void publishVolatile(const QString &text);
    void scheduleJoinerFlush();
    // One numbered line: into the transcript, its journal and the speaker labels (held while a seed is awaited).
    void commitSegment(const QString &text, std::optional<double> start, std::optional<double> end,
                       const std::optional<QString> &speaker);
    // The line list changed from `previousCount` lines.
    void updateSpeakerLabels(qsizetype previousCount);
    // Writes the live state into the project and "session.json" and saves the store.
    void saveProgress();
    // The last part's duration from the sink, and the project's parts from the controller's.
    void updateLastPartDuration();
    // Starts the engine for the paused recording once the engine let go by the pause has finished.
    QCoro::Task<> connectAfterClosing(SpeechLanguage language);

    // Ticker and automatic pauses.
    void startTicker();
    void cancelTicker();
    void tick();
    void checkCaptureHealth();
    void handleCaptureEvent(AudioCaptureSink::CaptureEvent event);
    // Capture events of `sink` reach handleCaptureEvent() on the main thread while the controller lives.
    void installCaptureEvents(AudioCaptureSink &sink);
    // Moves elapsed() forward to the audio recorded; never back.
    void refreshElapsed();
    // Rewrites "session.json" with the recording's status, parts and summary source.
    void writeSessionFile();
    Date lastSessionWrite() const { return m_lastSessionWrite; }
    std::shared_ptr<OffsetBox> bindTranscriberCallbacks(LiveTranscriber &engine);
    void installTranscriber(const std::shared_ptr<LiveTranscriber> &engine, LiveTranscriptionEngine kind,
                            OffsetBox &box);

private:
    template<typename T>
    void assign(T &field, const T &value, void (RecordingController::*changed)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }
    void updateSystemActivity(Phase previous);
    bool isAppVisible() const { return !m_services.isAppVisible || m_services.isAppVisible(); }
    void joinerFlushDue();
    void scheduleTick();
    std::chrono::milliseconds tickPeriod() const;
    // Audio written so far: the parts before the current one plus the current part's frames.
    double writtenSeconds() const;
    void pauseAutomatically(const QString &reason);

    const Services m_services;

    // The recording and its phase.
    Phase m_phase = Phase::idle;
    QPointer<MeetingProject> m_project;
    QPointer<LibraryStore> m_context;
    SummaryLanguageSource m_summarySource = SummaryLanguageSource::recording;
    // The end the user asked for, written into "session.json" from the moment the stop begins.
    std::optional<RecordingStore::Session::Ending> m_ending;

    // Transcript shown live.
    QList<TranscriptSegment> m_segments;
    QHash<qint64, QString> m_speakerLabels;
    QString m_volatileText;
    QString m_latestVolatile;
    QString m_rawVolatile;
    SentenceJoiner m_joiner;
    std::unique_ptr<ScheduledCall> m_joinerFlush;
    bool m_transcriptNeedsWrite = false;
    QSet<QString> m_labelSpeakers;
    std::optional<QString> m_labelPrevious;
    QList<SentenceJoiner::Sentence> m_heldCommits;

    // Time, levels and audio.
    double m_elapsed = 0.0;
    double m_timerOffset = 0.0;
    QList<float> m_levels = QList<float>(kLevelBarCount, 0.0f);
    Date m_lastLevelPush = Date::distantPast();
    float m_heldPeak = 0.0f;
    const std::shared_ptr<FlagBox> m_levelGate = std::make_shared<FlagBox>(true);
    std::shared_ptr<AudioCaptureSink> m_sink;
    QList<RecordingPart> m_parts;
    double m_partOffset = 0.0;
    const std::shared_ptr<AudioRouter> m_audioRouter;
    // The ticker: its pending tick, and a number that a cancelled ticker's last tick sees changed.
    std::unique_ptr<ScheduledCall> m_ticker;
    quint64 m_tickerGeneration = 0;
    Date m_lastSessionWrite = Date::distantPast();
    // Seconds written at the last health check (-1 while not watching), and when they last changed.
    double m_lastWrittenSeconds = -1.0;
    Date m_lastWrittenChange;

    // A stored recording prepared for continuation whose capture has not started.
    struct PendingResume {
        QPointer<MeetingProject> project;
        QPointer<LibraryStore> context;
        QPointer<TranslationCenter> center;
    };
    std::optional<PendingResume> m_pendingResume;
    // Finishes the cloud engine a pause let go; resume and stop wait for it.
    std::optional<QCoro::Task<>> m_closingTask;

    // Live engine.
    std::shared_ptr<LiveTranscriber> m_transcriber;
    LiveTranscriptionEngine m_activeEngine = LiveTranscriptionEngine::onDevice;
    std::optional<OnDeviceReason> m_onDeviceReason;
    bool m_engineReady = false;
    bool m_hasUnheardAudio = false;
    bool m_cloudOffForThisRecording = false;
    bool m_cloudFallbackWarned = false;
    std::optional<QString> m_transcriptionWarning;
    quint64 m_connectionGeneration = 0;
    std::optional<LiveTranscriptionEngine> m_reconnectEngine;
    double m_transcriberOffset = 0.0;
    std::optional<RealtimeGrants::Grant> m_usedGrant;
    QPointer<TranslationCenter> m_translationCenter;
    bool m_launchingTakeover = false;

    // Silence handling.
    bool m_quietPaused = false;
    std::optional<LiveTranscriptionEngine> m_quietEngine;
    Date m_quietSince = Date::distantPast();
    bool m_quietReconnecting = false;
    Date m_lastCloudTextAt;
    std::optional<Date> m_prewarmTrigger;
    std::optional<Date> m_prewarmConnected;
    Date m_ignoreLoudUntil = Date::distantPast();
    double m_loudBackoff = 20.0;

    // Live translation and hand-over.
    QHash<qint64, TranslationSegment> m_translations;
    bool m_translationOffered = false;
    qint64 m_translationStartID = 0;
    bool m_seedPending = false;

    // Messages and automatic pauses.
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_autoPauseReason;
    bool m_resumeWhenInterruptionEnds = false;

    // ---- Engine failures, reconnection and silence handling ------------------------------------------------------
    // recording_controller_failure.cpp: a live engine that cannot start or stops is replaced by the device engine
    // while the cloud is brought back, first in a quick window, then by a background loop that waits for the
    // network. recording_controller_quiet.cpp: the cloud connection is closed during long silence and reopened
    // when the speech detector hears speech or a loud stretch.
public:
    enum class ReconnectResult { connected, retry, giveUp };

    // The account can no longer be used for cloud transcription: the rest of the recording runs on the device and
    // `notice` (by default the text about a sign-in on another device) says why. Only while a recording is active.
    void turnOffCloudTranscription(const std::optional<QString> &notice = std::nullopt);
    // Someone signed in: a recording that runs on the device for want of an account goes back to the cloud, by the
    // background loop's attempts. Nothing otherwise.
    void turnOnCloudTranscription();
    // The cloud engine the background loop tries to bring back, and whether that loop runs.
    std::optional<LiveTranscriptionEngine> reconnectEngine() const { return m_reconnectEngine; }
    bool isReconnectLoopRunning() const { return m_reconnectLoop.has_value(); }
    // The cloud connection is closed for silence, or being reopened after it.
    bool quietPaused() const { return m_quietPaused; }
    bool quietReconnecting() const { return m_quietReconnecting; }
    // Until then loudness alone does not reopen the connection; the next such interval after a wasted reopen.
    Date ignoreLoudUntil() const { return m_ignoreLoudUntil; }
    double loudBackoff() const { return m_loudBackoff; }

    // Silence: the cloud connection closes after this long without speech or text, keeping this much audio; a
    // reopen woken by loudness alone must bring speech or text within the probation.
    static constexpr double kQuietAfterSeconds = 45.0;
    static constexpr double kQuietRingSeconds = 3.0;
    static constexpr double kProbationSeconds = 5.0;
    static constexpr double kFirstLoudBackoff = 20.0;
    static constexpr double kMaxLoudBackoff = 300.0;

protected:
    // The tail of connectLiveEngine() when the factory or the engine's start() failed.
    QCoro::Task<> handleStartFailure(LiveEngineError error, SpeechLanguage language, LiveTranscriptionEngine kind);
    // A running engine reported a failure; only the installed cloud engine counts.
    QCoro::Task<> handleEngineFailure(LiveEngineError error, std::shared_ptr<LiveTranscriber> from);
    // Up to two attempts within a few seconds; true when a cloud engine is installed at the end.
    QCoro::Task<bool> tryQuickReconnect(LiveTranscriptionEngine engine);
    // One attempt to build, start and install `engine`.
    QCoro::Task<ReconnectResult> reconnectOnce(LiveTranscriptionEngine engine);
    // Remembers the engine to bring back and starts the background loop unless it runs.
    void scheduleReconnect(LiveTranscriptionEngine engine);
    static QString fallbackNotice(const QString &description);
    static bool isPermanentCloudError(const LiveEngineError &error);
    static std::optional<OnDeviceReason> onDeviceReasonFor(const LiveEngineError &error);
    void applyCloudOffNotice(const QString &text);

    // Silence handling, driven by the ticker.
    void quietTick();
    void goQuiet();
    void wakeFromQuiet(bool speech);
    // Text arrived: the first one after a reopen closes its timing trace.
    void traceFirstText();

private:
    QCoro::Task<> runReconnectLoop(CancelToken token);
    QCoro::Task<> connectOnDeviceWhenOnline(SpeechLanguage language);
    QCoro::Task<> reconnectAfterQuiet(quint64 generation, std::optional<QCoro::Task<RealtimeGrants::Result>> grant,
                                      SpeechLanguage language, LiveTranscriptionEngine engine, bool speech,
                                      Date trigger);
    QCoro::Task<> switchToDeviceForCloudOff(QString notice, std::shared_ptr<LiveTranscriber> failed);
    void startQuickAttempt(LiveTranscriptionEngine engine);
    // The project's speech language, English when it names none.
    SpeechLanguage projectLanguage() const;
    bool cloudInstalled() const;

    // The background loop's token while it runs; cancelling it ends the loop at its next wait.
    std::optional<CancelToken> m_reconnectLoop;
    // The attempt of a quick window still in flight; cleared only by its own watcher.
    std::shared_ptr<QCoro::Task<ReconnectResult>> m_quickReconnect;
    // Timing of a reopen after silence, from the first sound to the first text.
    struct ReconnectTrace {
        Date onset;
        Date trigger;
        QString kind;
        std::optional<Date> connected;
    };
    std::optional<ReconnectTrace> m_reconnectTrace;

    // ---- Live translation --------------------------------------------------------------------------------------
    // recording_controller_translation.cpp: each committed line is translated by the recording's runner, or by the
    // Soniox connection when it translates into the current target; results are checked against the line's
    // current text, journalled, shown and folded into the project at its next save.
public:
    // Seconds a line waits for Soniox's translation before the runner takes it.
    static constexpr double kSonioxWaitSeconds = 10.0;
    // Failed translations tagged for the network are retried this long after it is back.
    static constexpr double kTranslationRetryDelay = 5.0;

    // Switches live translation on or off, optionally into a new target. Switching off keeps a recording in which
    // translation was asked for translating its new lines.
    void setLiveTranslation(bool on, std::optional<TranslationLanguage> target = std::nullopt);
    // Translates `lines` again (all live lines when none).
    void retranslate(std::optional<QList<qint64>> lines = std::nullopt);
    bool isTranslationQueued(qint64 line) const;
    bool isTranslationSkipped(qint64 line) const;
    TranslationRunner *translationRunner() const { return m_translationRunner.get(); }
    const QList<TranslationSegment> &pendingTranslations() const { return m_pendingTranslations; }
    const QHash<qint64, Date> &awaitingSoniox() const { return m_awaitingSoniox; }
    const QHash<qint64, QString> &sonioxText() const { return m_sonioxText; }
    bool hasTranslationRetry() const { return m_translationRetry.has_value(); }

    // The project's target, Simplified Chinese when it names none; its recording language, American English when
    // it names none; a recording language seen as a translation target (English when unknown).
    static TranslationLanguage targetLanguage(const MeetingProject *project);
    static SpeechLanguage sourceLanguage(const MeetingProject *project);
    static TranslationLanguage ownTranslationLanguage(std::optional<SpeechLanguage> language);

protected:
    void makeTranslationRunner();
    void enqueueLiveTranslations();
    // Gives a new Soniox transcriber the target when it should translate on its connection.
    void applySonioxTranslationTarget(LiveTranscriber &engine);
    void restartSonioxForTranslation();
    bool sonioxTranslatesCurrentTarget() const;
    // Checks results against the lines' current text, journals, shows and keeps them for the project.
    void receiveTranslations(const QList<TranslationSegment> &results);
    void flushPendingTranslations();
    void releaseOverdueSonioxLines(double olderThan);
    void scheduleTranslationRetry(const QList<qint64> &failed);
    void retryFailedTranslations();
    // A committed line goes to Soniox's translation or the runner.
    void sendLineForTranslation(const TranscriptSegment &line);
    // A translated chunk of the Soniox connection, its times already on the recording's time line.
    void receiveSonioxTranslation(const QString &text, std::optional<double> start, std::optional<double> end,
                                  TranslationLanguage language);
    // Places waiting Soniox chunks on the lines whose time they fall in; at stop (`final`) a chunk without a line
    // goes to the last line.
    void mergeSonioxChunks(bool final);
    // The recording's runner results for the project `projectID`, delivered on the main thread.
    static void deliverTranslations(const QList<TranslationSegment> &results,
                                    const QPointer<RecordingController> &controller, const QUuid &projectID);
    // A paused runner takes no new work; unpausing restarts its worker.
    void setTranslationRunnerPaused(bool paused);
    // Queues lines on the recording's runner in the current languages, when a runner exists.
    void queueOnRunner(const QList<TranscriptSegment> &lines);
    // Lets the runner go: queue emptied and work in flight dropped.
    void dropTranslationRunner();

private:
    struct SonioxChunk {
        QString text;
        std::optional<double> start;
        std::optional<double> end;
        TranslationLanguage language;
    };
    std::unique_ptr<TranslationRunner> m_translationRunner;
    QList<TranslationSegment> m_pendingTranslations;
    QHash<qint64, Date> m_awaitingSoniox;
    QHash<qint64, QString> m_sonioxText;
    QList<SonioxChunk> m_pendingSonioxChunks;
    std::optional<CancelToken> m_translationRetry;

    // ---- Continuing a recording handed over from another device ------------------------------------------------
    // recording_controller_handover.cpp: the lines the other device recorded (the seed) arrive while this device
    // already records; its own new lines are held until the seed is in, or merged after it at stop when the seed
    // came too late.
public:
    // How long new lines are held for the seed, and how long a stop waits for a seed still awaited.
    static constexpr double kSeedWaitSeconds = 10.0;
    static constexpr double kSeedStopWait = 8.0;
    // A catch-up that could not read the other device's whole session is tried again after this pause, for as
    // long as the recording runs.
    static constexpr std::chrono::milliseconds kSeedRetryDelay{15000};
    static constexpr double kSeedRetryNoticeSeconds = 6.0;

    // The workspace announces a takeover before its start runs; the end undoes a launch that led to no start.
    void beginTakeoverLaunch();
    void endTakeoverLaunch();
    bool launchingTakeover() const { return m_launchingTakeover; }
    // Starts fetching the seed of `plan` into `project`, holding new lines meanwhile.
    void beginSeed(const LiveTakeoverPlan &plan, MeetingProject *project);
    // The lines received from the other device, for the relay's uploads.
    qint64 seededCount() const { return m_seededCount; }
    qint64 seedBaseCount() const { return m_seedBaseCount; }
    bool hasLateSeed() const { return m_lateSeed.has_value(); }
    bool isSeedFetchRunning() const { return m_seedFetchRunning; }
    // Whether the recording in hand was continued here from another device.
    bool tookOver() const;
    // After the stop of a recording continued here from another device: lets go of what this device recorded
    // since (its audio and lines, and the other device's lines fetched for it), leaving the recording as this
    // device held it before, or gone from here when it was made here for the takeover. Nothing goes to the bin
    // and nothing is deleted on the server: the other device holds the recording. False, with nothing done, for
    // any other recording.
    bool discardTakenOverRun();

    // Segments as numbered lines (blank ones skipped) and their translations into `language`.
    struct SeedLines {
        QList<TranscriptSegment> lines;
        QList<TranslationSegment> translations;
    };
    static SeedLines seedLines(const QList<LiveSegment> &segments, const QString &language);
    // The language a session names, exactly or as a prefix ("en" gives en-US).
    static std::optional<SpeechLanguage> sessionSpeechLanguage(const std::optional<QString> &raw);
    static std::optional<TranslationLanguage> sessionTranslationLanguage(const std::optional<QString> &raw);
    // The seed's lines joined with the lines held here, none of which a seed drops (joinCaughtUpLines): the
    // seed's come in by time unless they are lines held here coming back. Every translation follows its line:
    // those held here in every language, and the seed's where the line has none in that language held here.
    // `kept` receives the new number of each line held here.
    static SeedLines joinSeed(const SeedLines &seed, const QList<TranscriptSegment> &localLines,
                              const QList<TranslationSegment> &localTranslations,
                              QHash<qint64, qint64> *kept = nullptr);

protected:
    // `notesFingerprint` is the digest of the project's notes when the seed began.
    void applySeed(const TakeoverSeed &seed, const QUuid &projectID, quint64 generation, qint64 notesFingerprint);
    // The other device's notes replace the project's unless they were edited here since the seed began.
    static void adoptSeedNotes(MeetingProject &project, const std::optional<LiveNotes> &notes,
                               qint64 notesFingerprint);
    // Returns once the running seed fetch delivered, or a newer seed replaced it.
    QCoro::Task<> awaitSeedFetch();
    void seedTimeout(quint64 generation);
    // At stop: a seed that came after the wait joins the lines recorded here.
    void applyLateSeed();
    // The live lines' translations and Soniox bookkeeping follow the lines to their new numbers.
    void followRenumberedLines(const QHash<qint64, qint64> &kept);
    // The journals of recording `id` after a seed joined the `heldCount` lines and the translations held here.
    static void journalSeed(const SeedLines &joined, const QHash<qint64, qint64> &kept, qsizetype heldCount,
                            const QList<TranslationSegment> &heldTranslations, const QUuid &id);
    // A seed that came after the recording went to processing, while it still waits there.
    void mergeSeedIntoWaitingProject(MeetingProject &project, const TakeoverSeed &seed);

    // The start of a taken-over recording: the project of the plan's recording (made here when the library has
    // none), its title and languages from the live session, the seed, and the capture continuing its timeline.
    QCoro::Task<> startTakeover(LiveTakeoverPlan plan, LibraryStore *context, TranslationCenter *center,
                                std::optional<Choices> choices, std::optional<QString> inputDeviceUID);

private:
    QCoro::Task<> runSeedFetch(LiveTakeoverPlan plan, QUuid projectID, quint64 generation, qint64 notesFingerprint);
    // After a catch-up that did not read the whole session: the user is told once, and it is tried again later.
    void retryIncompleteSeed(const LiveTakeoverPlan &plan, const QUuid &projectID, quint64 generation,
                             qint64 notesFingerprint);
    void seedRetryDue(LiveTakeoverPlan plan, QUuid projectID, quint64 generation, qint64 notesFingerprint);
    void setSeededCount(qint64 count);
    static constexpr std::chrono::milliseconds kSeedPollInterval{100};
    // What this device held of a taken-over recording before the takeover (made in
    // recording_controller_takeover.cpp).
    struct TakenOver;
    std::shared_ptr<const TakenOver> m_takenOver;
    std::unique_ptr<ScheduledCall> m_seedRetry;
    bool m_seedRetryTold = false;

    qint64 m_seedBaseCount = 0;
    quint64 m_seedGen = 0;
    QPointer<MeetingProject> m_seedProject;
    std::optional<TakeoverSeed> m_lateSeed;
    bool m_seedFetchRunning = false;
    std::unique_ptr<ScheduledCall> m_seedTimeout;
    qint64 m_seededCount = 0;

    // Stopping and handing the recording to processing; the recovery at launch and the resumption of processing
    // cut off by a quit.
public:
    // The live engine's time to deliver its last words at a normal stop, and with a skip reason or a hand-over.
    static constexpr double kFinishBudget = 8.0;
    static constexpr double kShortFinishBudget = 1.0;
    // Ends the active recording: capture stops, the engine gets its budget to finish, every pending word becomes a
    // line, the project is saved and, unless a skip reason or a hand-over note says otherwise, handed to
    // `coordinator` for its summary. Does nothing while not active; never fails to the caller.
    QCoro::Task<> stop(ProcessingCoordinator *coordinator, std::optional<QString> skipReason = std::nullopt,
                       std::optional<QString> handOffNote = std::nullopt);
    // Returns when `operation` finishes or `seconds` have passed, whichever comes first; the loser is neither
    // cancelled nor awaited. A timeout is written to the stop trace.
    static QCoro::Task<> waitAtMost(double seconds, QCoro::Task<> operation);
    // Once per store and process: rebuilds the recordings a crash or a quit cut off from their folders, resumes
    // interrupted processing, and starts the restoration notice and the counter backfill. The projects that kept no
    // search text are handed to SearchTextBackfill, which fills them in once started (after the pages have painted).
    static void recoverInterruptedRecordings(LibraryStore &context);
    // Rebuilds one project's lines, translations, parts and duration from its folder; neither saves nor changes the
    // status.
    static void recoverRecording(MeetingProject &project);
    // The project the shared controller is starting, recording, pausing or stopping.
    static std::optional<QUuid> activeRecordingID();
    // Restarts the summary of interrupted "analyzing" projects that have a transcript; marks the other interrupted
    // local processing "failed".
    static void resumeInterruptedProcessing(LibraryStore &context);
    // The stretch at the end of each part after the last line heard in it, when longer than a second: the audio a
    // crash can have cut the live lines off from (the words in progress and those not yet written).
    static QList<PartRange> untranscribedTails(const QList<RecordingPart> &parts,
                                               const QList<TranscriptSegment> &lines);
    // `lines` with `added` placed among them by their start, every line numbered by its position; `renumbered`
    // receives each old id of `lines` that changed.
    static QList<TranscriptSegment> insertedByTime(const QList<TranscriptSegment> &lines,
                                                   const QList<TranscriptSegment> &added,
                                                   QHash<qint64, qint64> &renumbered);
    // Transcribes the ranges "untranscribed.json" still owes and puts their lines into the project and its
    // journal. The processing run awaits it before it reads the transcript; after the recovery it runs on its own
    // and leaves a project alone that is being recorded or processed by then. One at a time per project: a second
    // call waits for the first, then transcribes what is still owed.
    static QCoro::Task<> completeTranscript(MeetingProject &project, LibraryStore &context);
    // The language a recording's summary is written in: that of the translation when the summary follows it,
    // else that of the recording.
    static OutputLanguage summaryOutputLanguage(const MeetingProject &project, SummaryLanguageSource source);

protected:
    // Lines committed after the stop (an engine that missed its budget) reach the project and the store.
    void keepLateLines();
    // A final of the engine of the recording last handed off to another device, arriving after the hand-off stop
    // let the engine go (its budget is short): it becomes the recording's next line, in the project and its
    // journal. False when the recording is not that one.
    bool keepHandedOffFinal(const QUuid &recording, const QString &text, std::optional<double> start,
                            std::optional<double> end, const std::optional<QString> &speaker);
    // The same, after the words the joiner still holds became a line; before the recording is let go.
    void keepLateWords();
    // The lines held while another device's lines were awaited are committed now, in order.
    void releaseHeldCommits();

private:
    static QCoro::Task<> catchUp(QPointer<MeetingProject> project, QPointer<LibraryStore> context, bool forRun);
    // The owed ranges of every interrupted or completed project, one project after another.
    static QCoro::Task<> catchUpAll(QList<QPointer<MeetingProject>> projects, QPointer<LibraryStore> context);
    QCoro::Task<> finishEngine(bool shortBudget);
    // The recording the last hand-off stop ended here, while it is in the library.
    QPointer<MeetingProject> m_handedOff;
    QPointer<LibraryStore> m_handedOffContext;
    void handOver(ProcessingCoordinator *coordinator, const std::optional<QString> &skipReason,
                  const std::optional<QString> &handOffNote);
    // Tells the live relay that this recording stopped without a hand-off.
    void endLiveSession(const QUuid &recording) const;
};

} // namespace pelko
