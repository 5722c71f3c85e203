#pragma once
// The one long-lived store that turns finished recordings and imported files into processed projects: which
// projects are being processed, fetched back after a restart or held before their summary, and the small
// operations the steps of a run call on it. The app makes it once; code without the app at hand reaches it through
// current(). Main thread only.
#include "core/async_result.h"
#include "core/cancel_token.h"
#include "core/date.h"
#include "import/document_parse_error.h"
#include "model/project_status.h"
#include "model/source_kind.h"
#include "model/transcription_engine.h"
#include "model/translation_engine.h"
#include "model/transcript_segment.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pelko {

class LibraryStore;
class LLMClient;
class MeetingProject;
class OpenAICompatibleClient;
class TranslationCenter;
class TranslationRunner;
struct MeetingSummary;
struct ProcessingRun;
struct ProcessingRunError;
struct SummaryStepResult;
class TranscriptionService;

class ProcessingCoordinator : public QObject
{
    Q_OBJECT
public:
    // Makes the new coordinator the process's current one.
    ProcessingCoordinator();
    ~ProcessingCoordinator() override;

    // The most recently made coordinator while it lives; nothing before the first.
    static ProcessingCoordinator *current();

    // --- Observed state ---

    // The projects this process is processing now.
    const QSet<QUuid> &tasks() const { return m_tasks; }
    // The projects whose interrupted summary is being fetched back after a restart.
    const QSet<QUuid> &fetching() const { return m_fetching; }
    void markFetching(const QUuid &id);
    // The projects held in the grace window after their recording ended, before the summary is asked for.
    const QSet<QUuid> &waiting() const { return m_waiting; }
    void endWaiting(const QUuid &id);

    // --- What the steps of a run call ---

    // Progress of the transcription (0.6 × fraction) and of the summary (0.62 + 0.38 × fraction). Safe to call
    // from any thread: each returns at once and applies the report later on the main thread, without a save, and
    // only while the project is alive and still in the reporting step, so a late report changes nothing.
    void reportTranscribingProgress(const QPointer<MeetingProject> &project, const QPointer<LibraryStore> &context,
                                    const QString &message, double fraction);
    void reportAnalyzingProgress(const QPointer<MeetingProject> &project, const QPointer<LibraryStore> &context,
                                 const QString &message, double fraction);
    // The two reports above as callbacks for `run`, safe to hand to other threads; a report that arrives after the
    // coordinator, the project or its store is gone changes nothing.
    using ProgressReport = std::function<void(const QString &message, double fraction)>;
    ProgressReport transcribingProgress(const ProcessingRun &run);
    ProgressReport analyzingProgress(const ProcessingRun &run);
    // The name of the course folder with that id; nothing when there is none or the store cannot be read.
    static std::optional<QString> categoryName(const QUuid &id, LibraryStore &context);
    // Neither in the bin nor filed in a folder.
    static bool isUnfiledLive(const MeetingProject &project);
    // Reads an imported document on a worker thread and hands its lines, or the reader's error, back to the
    // awaiting step. Cancelling the caller does not stop the reader. A PDF that is not read within `pdfTimeLimit`
    // (on the shared clock) fails as `timedOut`: a damaged one can keep QtPdf busy for minutes in a single call,
    // which nothing interrupts within a process, so the reading process is killed and the worker is free again.
    static QCoro::Task<AsyncResult<QList<TranscriptSegment>, DocumentParseError>>
    readDocumentText(const QString &filePath, SourceKind kind, std::chrono::milliseconds pdfTimeLimit = kPDFReadTimeLimit);
    // Far longer than a sound PDF of a thousand pages takes.
    static constexpr std::chrono::milliseconds kPDFReadTimeLimit{30'000};

    // --- Tasks (processing_coordinator_tasks.cpp) ---

    // The user-defaults list of the projects whose processing was started on this device, sorted, no duplicates.
    static constexpr auto kStartedHereKey = "processing.startedHere";
    // The longest a finished run waits for the sync that takes its result to the server.
    static constexpr std::chrono::milliseconds kFinalSyncTimeout{8000};
    // Starts processing `project` unless a task is registered for it (also one being cancelled): marks it as started
    // here and registers a task that runs the pipeline. `afterRecording` is set for a recording that has just ended
    // or was taken over.
    void start(MeetingProject &project, LibraryStore &context, bool afterRecording);
    // Asks the project's task, if there is one, to stop; the task stays registered until it has ended.
    void cancel(const MeetingProject &project);
    // A task is registered for the project, also while it is being cancelled.
    bool isProcessing(const MeetingProject &project) const;
    // Whether the processing of `id` was started on this device (its UUID text is in "processing.startedHere").
    static bool wasStartedHere(const QUuid &id);
    static void setStartedHere(const QUuid &id, bool startedHere);
    // Starts again the processing of this device's projects in `context` that failed only because nobody was
    // signed in (their note asks the user to sign in), now that someone is: not those in the bin or being
    // processed, nor those of other devices (nothing of their recording is here). Their processing had been asked
    // for (a recording ended with its summary, a file started), so it goes on as a Retry would.
    QCoro::Task<> retryFailedForSignIn(LibraryStore &context);
    // What a task runs; the pipeline unless replaced.
    using TaskRun = std::function<QCoro::Task<>(MeetingProject &project, LibraryStore &context, bool afterRecording,
                                                CancelToken cancel)>;
    void setTaskRun(TaskRun run) { m_taskRun = std::move(run); }

    // --- The bin (processing_coordinator_bin.cpp, processing_coordinator_reconcile.cpp) ---

    // Binned for longer than this on the server's clock, a recording is deleted for good once the server agrees.
    static constexpr double kBinWindowSeconds = 2592000.0;
    static constexpr qsizetype kReconcileBatchSize = 10;
    static constexpr double kBinToastSeconds = 6.0;
    // "recording/<UUID>": how the sync engine and its bookkeeping name a recording.
    static QString changeKey(const QUuid &id);
    // Bins the projects and shows one toast whose undo brings them back (and restarts the summary of those that
    // were waiting for it).
    void moveToBin(const QList<MeetingProject *> &projects, LibraryStore &context);
    void binRecording(MeetingProject &project, LibraryStore &context);
    void restoreFromBin(MeetingProject &project, LibraryStore &context);
    // Deletes the projects for good. One the server knows leaves a pending delete (unless `automatic`: the purge
    // recorded its own) and its audio in the hold; one it never saw is erased with its files at once.
    void deleteForever(const QList<MeetingProject *> &projects, LibraryStore &context, bool automatic);
    // Removes the project from the store (unsaved) after its audio went into the hold or, without `holdAudio`,
    // removes its recording folder and source file on a worker thread.
    static void removeRecordingData(MeetingProject &project, LibraryStore &context, bool holdAudio);
    // Removes a recording whose server copy was deleted: its processing here stopped, then as removeRecordingData
    // with `keepAudio` (a recording that was live here keeps its audio in the bin's hold).
    static void deleteRecordingLocally(MeetingProject &project, LibraryStore &context, bool keepAudio);
    // Now on the server's clock; nothing until a server reply has told the offset.
    static std::optional<Date> serverNow();
    // Deletes for good the recordings binned past the window whose server copy agrees, and those the server never
    // received. Asks the server in batches; a failed request ends the run quietly.
    QCoro::Task<> reconcileBin(LibraryStore &context);
    // The recordings binned longer than the window on the server's clock, in the store's order.
    static QList<MeetingProject *> binnedPastWindow(LibraryStore &context);

    // --- Ending a run (processing_coordinator_failure.cpp) ---

    // The run's one ending for an error: a cancellation puts the project back ("completed" when it keeps a
    // transcript and a summary, else "imported") at 0 with "已取消"; a failure marks it "failed" with the error's
    // text and keeps its progress. Then a save whose failure is ignored. A project that is gone is left alone.
    void handleRunError(const ProcessingRunError &error, const ProcessingRun &run);
    // The note of a project whose processing a quit cut off, marked failed at the next launch, in the in-app
    // language of the moment. It says what is still there: a run that had not stored a transcript leaves none
    // (a file transcription starts from its first part again), so only a project with a transcript is told that
    // its transcript was kept.
    static QString interruptedNote(const MeetingProject &project);

    // --- The summary step (processing_coordinator_summary.cpp) ---

    // The grace window after a recording that just ended here: 20 polls 0.5 s apart.
    static constexpr int kGraceWindowPolls = 20;
    static constexpr std::chrono::milliseconds kGraceWindowPoll{500};
    // Characters of rendered transcript summarised in one request, and the budget of one part of a longer one.
    static constexpr qsizetype kSummarySinglePassLimit = 150000;
    static constexpr qsizetype kSummaryChunkSize = 80000;
    using SummaryStepOutcome = AsyncResult<std::optional<SummaryStepResult>, ProcessingRunError>;
    // From a project that holds its transcript to the summary in hand. With `afterRecording` the project first
    // waits out the grace window in `waiting` ("Preparing summary…" at 0.6); a project deleted or moved to the bin
    // meanwhile ends the run with nothing (a binned one back to "imported"). Then the connecting state at 0.62, and
    // the summary service on the gateway's summary route, its progress moving the project's bar. Nothing: the run
    // ends normally without a summary. An error: the run hands it to handleRunError().
    QCoro::Task<SummaryStepOutcome> runSummaryStep(ProcessingRun &run);

    // --- Completing a run (processing_coordinator_completion.cpp, processing_coordinator_filing.cpp) ---

    // Stores the finished summary with its model, token counts and cost, may give the project the summary's title,
    // marks it "completed" at 1.0 and saves; then announces the summary, lets a timetable filing be confirmed and
    // files by AI, none of which touches the status again. `run` must outlive the call. A project gone before the
    // step or after the verification ends it with a cancellation.
    QCoro::Task<std::optional<ProcessingRunError>> completeRun(const ProcessingRun &run, MeetingSummary summary,
                                                               std::shared_ptr<OpenAICompatibleClient> client);
    // Whether the title is one nobody chose: empty, still the imported file's name, marked automatic, or a default
    // recording title.
    static bool isReplaceableTitle(const MeetingProject &project);
    // The summary's topic, else its first section's title, trimmed; nothing when both are empty.
    static std::optional<QString> summaryTitle(const MeetingSummary &summary);
    // Asks the model for a course folder for an unfiled, completed project: an existing folder (stored as the
    // suggested folder only after a strict second question) or, while no course name was suggested yet, the name
    // of a new one (stored as the suggested course). Never files the project and never fails.
    static QCoro::Task<> fileIntoFolderByAI(MeetingProject *project, LibraryStore *context, MeetingSummary summary,
                                            std::shared_ptr<LLMClient> client);

    // --- The run of one project (processing_coordinator_run.cpp, processing_steps.cpp) ---

    // What the run takes from outside this folder. The app hands in where a recording's part files live; tests
    // replace the transcribers.
    struct RunServices {
        // The folder of a recording's part files.
        std::function<QString(const QUuid &recordingID)> recordingFolder;
        // A new file transcriber of `engine` for one run, stopped by the run's token. Unset: the cloud transcriber
        // with the settings of the moment, or the on-device one.
        std::function<std::unique_ptr<TranscriptionService>(TranscriptionEngine engine, const CancelToken &cancel)>
            transcriber;
        // Gives a recording the lines of the audio its live transcript lost (a crash cut them off) before the run
        // reads its transcript; returns at once when nothing is missing. Unset: nothing is added.
        std::function<QCoro::Task<>(MeetingProject &project, LibraryStore &context)> completeTranscript;
    };
    void setRunServices(RunServices services) { m_runServices = std::move(services); }
    // A file transcriber of `engine` for one job, as the runs make theirs.
    std::unique_ptr<TranscriptionService> makeTranscriber(TranscriptionEngine engine, const CancelToken &cancel) const;
    // Takes the project from what it has (a stored file, a recording's part files or a transcript) to its summary,
    // keeping its status fields current and saving every result. Every ending, `cancel` among them, is recorded on
    // the project; the run itself never fails.
    QCoro::Task<> process(MeetingProject &project, LibraryStore &context, bool afterRecording,
                          CancelToken cancel = {});

private:
    QCoro::Task<std::optional<ProcessingRunError>> runSteps(ProcessingRun &run);
    QCoro::Task<std::optional<ProcessingRunError>> rebuildTranscriptFromParts(ProcessingRun &run);
    QCoro::Task<std::optional<ProcessingRunError>> extractDocument(ProcessingRun &run, QString filePath);
    QCoro::Task<std::optional<ProcessingRunError>> transcribeFile(ProcessingRun &run, QString filePath);
    std::optional<ProcessingRunError> storeSegments(const ProcessingRun &run, const QList<TranscriptSegment> &segments);
    RunServices m_runServices;

public:
    // --- Translation (processing_coordinator_translation.cpp) ---

    // The centre that translates; while there is none, no translation starts.
    void setTranslationCenter(TranslationCenter *center);
    TranslationCenter *translationCenter() const;
    // The translation step: the whole transcript into the project's target, with the engine the user chose.
    void translate(MeetingProject &project, LibraryStore &context);
    // The given lines again, as the translation step (the transcript view removed their old translations).
    void translateSegments(const QList<TranscriptSegment> &segments, MeetingProject &project, LibraryStore &context);
    // The lines that failed for want of the on-device language pack, again with the on-device engine: at once when
    // online; offline, one wait per project and a retry kOfflineFillDelay after the network is back.
    void fillOfflineTranslations(MeetingProject &project, LibraryStore &context);
    static constexpr std::chrono::milliseconds kOfflineFillDelay{3000};
    // The project's runner, made on first use; its results are merged into the project's translations and saved.
    // The runner leaves the table once it has no work left.
    TranslationRunner &translationRunner(MeetingProject &project, TranslationCenter &center, LibraryStore &context);
    TranslationRunner *existingTranslationRunner(const QUuid &id) const;
    // Resets the project's runner and drops it (the bin and permanent deletion).
    void removeTranslationRunner(const QUuid &id);
    // Resets and drops every runner, when the signed-in account changes. A batch in flight still delivers its
    // successful translations to its project.
    void resetTranslationRunners();
    // The projects waiting for the network before their "offline-wait" lines are retried.
    const QSet<QUuid> &offlineFillWaiting() const { return m_offlineFillWaiting; }

Q_SIGNALS:
    void tasksChanged();
    void fetchingChanged();
    void waitingChanged();

protected:
    void setTasks(QSet<QUuid> tasks);
    void beginWaiting(const QUuid &id);

private:
    // Applies a progress report later on the main thread, when the project is alive and still in `step`.
    void postProgress(const QPointer<MeetingProject> &project, const QPointer<LibraryStore> &context,
                      ProjectStatus step, const QString &message, double progress);

    // Ending a run.
    void markRunCancelled(MeetingProject &project);
    void markRunFailed(MeetingProject &project, const QString &description);

    // The summary step.
    enum class GraceWindowEnd { elapsed, projectGone, binned, cancelled };
    QCoro::Task<GraceWindowEnd> holdForGraceWindow(const ProcessingRun &run);

    QSet<QUuid> m_tasks;
    QSet<QUuid> m_fetching;
    QSet<QUuid> m_waiting;

    // Translation
    void enqueueTranslation(const QList<TranscriptSegment> &lines, MeetingProject &project, LibraryStore &context,
                            TranslationEngine engine);
    static QCoro::Task<> fillWhenOnline(QPointer<ProcessingCoordinator> coordinator, QPointer<MeetingProject> project,
                                        QPointer<LibraryStore> context);
    QPointer<TranslationCenter> m_translationCenter;
    std::map<QUuid, std::unique_ptr<TranslationRunner>> m_translationRunners;
    QSet<QUuid> m_offlineFillWaiting;

    // Tasks
    static QCoro::Task<> runTask(QPointer<ProcessingCoordinator> coordinator, QPointer<MeetingProject> project,
                                 QPointer<LibraryStore> context, bool afterRecording, QUuid id, CancelToken cancel);
    void endTask(const QUuid &id);
    TaskRun m_taskRun;
    std::map<QUuid, CancelToken> m_taskCancels;
    // The bin
    void stopProjectWork(MeetingProject &project);
};

} // namespace pelko
