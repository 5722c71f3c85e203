// Starting a recording: the checks before anything is made, the new project with its defaults, continuing a
// stored recording, and the capture start that every start ends in.
#include "recording/recording_controller.h"

#include "account/account_session.h"
#include "audio/audio_capture_sink.h"
#include "audio/recording_error.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/stored_settings.h"
#include "courses/course_auto_file.h"
#include "library/library_store.h"
#include "model/default_recording_title.h"
#include "model/meeting_project.h"
#include "model/output_language.h"
#include "model/summary_style.h"
#include "processing/translation_center.h"
#include "recording/recording_start_choices.h"
#include "recording/recording_store.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_controller_start_detail {

// The input to record from: the one asked for, else the stored choice when it is not empty, else the default.
std::optional<QString> inputDevice(const std::optional<QString> &given)
{
    if (given)
        return given;
    const QString stored = StoredSettings::audioInputDeviceUID();
    if (!stored.isEmpty())
        return stored;
    return std::nullopt;
}

} // namespace recording_controller_start_detail

QString RecordingController::defaultRecordingTitle(Date date)
{
    // The leading `::pelko::` picks the free function; the bare name would find this member first
    // and call itself without end.
    return ::pelko::defaultRecordingTitle(date);
}

TranslationCenter *RecordingController::translationCenter() const
{
    return m_translationCenter;
}

QCoro::Task<> RecordingController::start(LibraryStore *context, TranslationCenter *center, bool translate,
                                         std::optional<Choices> choices, std::optional<QString> inputDeviceUID,
                                         std::optional<LiveTakeoverPlan> takeover)
{
    namespace detail = recording_controller_start_detail;
    // A second press while starting or recording does nothing.
    if (isActive() && !m_launchingTakeover)
        co_return;
    // Read before the flag is cleared on the next line. It records that this call carries on a
    // launch already under way, which the stopping check and dropStartingPhase() below depend on.
    const bool wasStarting = isActive() || m_launchingTakeover;
    m_launchingTakeover = false;
    // A new recording is not seeded; an answer for an earlier takeover sees the generation changed.
    ++m_seedGen;
    setSeedPending(false);
    // Dropped, not committed as releaseHeldCommits() would do: these sentences belong to an
    // earlier recording and must not become lines of the new one.
    m_heldCommits.clear();
    m_lateSeed.reset();
    m_seedTimeout.reset();
    m_seedProject = nullptr;
    m_seedFetchRunning = false;
    m_seedRetry.reset();
    m_takenOver.reset();
    // stop() works on m_project, m_segments and m_sink across several suspensions, so a new
    // recording must not replace them before it has finished.
    if (m_phase == Phase::stopping && !wasStarting) {
        setErrorMessage(bilingualText(u"上一条录音还在保存，请稍等几秒再开始。"_s,
                                      u"The last recording is still saving. Try again in a few seconds."_s));
        co_return;
    }
    if (!AccountSession::storedToken()) {
        setErrorMessage(
            bilingualText(u"请先登录 Pelko 账户再录音。"_s, u"Please sign in to Pelko before recording."_s));
        dropStartingPhase(wasStarting);
        co_return;
    }
    setTranslationOffered(translate);
    setTimerOffset(0.0);
    setSeedPending(false);
    // A takeover leaves here with the choices and the input device passed along; the project built
    // below is for plain starts.
    if (takeover) {
        co_await startTakeover(std::move(*takeover), context, center, choices, inputDeviceUID);
        co_return;
    }

    // One reading of the clock serves the title, the creation time and the update time, so the
    // three agree.
    const Date now = Clock::shared().now();
    auto project = std::make_unique<MeetingProject>(defaultRecordingTitle(now), SourceKind::recording);
    project->setCreatedAt(now);
    project->setUpdatedAt(now);
    project->setIsAutoTitle(true);
    const SpeechLanguage language =
        choices ? choices->language
                : recording_start_choices::storedChoice<SpeechLanguage>(SpeechLanguage::kDefaultsKey).value_or(SpeechLanguage::enUS);
    project->setSpeechLanguageRaw(language.toRaw());
    project->setSummaryStyleRaw(
        recording_start_choices::storedChoice<SummaryStyle>(SummaryStyle::kDefaultsKey).value_or(SummaryStyle::standard).toRaw());
    // A first value taken from the speech language alone. A stop that goes on to a summary
    // replaces it in handOver(), where the translation language and the summary source count too.
    project->setOutputLanguageRaw(recording_start_choices::outputLanguageFor(language).toRaw());
    const TranslationLanguage target =
        choices ? choices->target
                : recording_start_choices::storedChoice<TranslationLanguage>(TranslationLanguage::kDefaultsKey)
                      .value_or(TranslationLanguage::zhHans);
    project->setTranslationLanguageRaw(target.code());
    // Stays off whatever `translate` says. The request was kept by setTranslationOffered() above,
    // and beginCapture() leaves that untouched for a new project.
    project->setTranslationEnabled(false);
    project->setStatusRaw(u"recording"_s);
    project->setStatusMessage(std::nullopt);
    setSummarySource(choices ? choices->summarySource : SummaryLanguageSource::current());

    co_await beginCapture(nullptr, std::move(project), context, center, inputDeviceUID, std::nullopt);
}

QCoro::Task<> RecordingController::continueRecording(MeetingProject *project, LibraryStore *context,
                                                     TranslationCenter *center)
{
    if (!project)
        co_return;
    // The same recording, merely paused, goes on through resume() without a new part. Ids are
    // compared, so another object for the same project also matches.
    if (m_project && m_project->id() == project->id() && m_phase == Phase::paused) {
        resume();
        co_return;
    }
    if (isActive() || m_phase == Phase::stopping)
        co_return;
    setTimerOffset(0.0);
    // Must come before beginCapture(), which writes the session file this reads.
    loadSummarySource(*project);
    co_await beginCapture(project, nullptr, context, center, std::nullopt, std::nullopt);
}

void RecordingController::loadSummarySource(const MeetingProject &project)
{
    // The recording's own session wins. A missing session, a missing source or a raw value that
    // names no source falls through to the setting below.
    if (const auto session = RecordingStore::readSession(project.id()); session && session->summarySource) {
        if (const auto source = SummaryLanguageSource::fromRaw(*session->summarySource)) {
            setSummarySource(*source);
            return;
        }
    }
    // The workspace's own default for this setting is the translation.
    const std::optional<QString> stored =
        Settings::standard().stringValue(QString(SummaryLanguageSource::kDefaultsKey));
    // An unset setting is an empty optional, which never equals the text, so it ends as
    // translation too.
    setSummarySource(stored == u"recording"_s ? SummaryLanguageSource::recording : SummaryLanguageSource::translation);
}

// Callers pass either `existing` or `fresh`, and the other is null. A fresh project is owned here
// until the library takes it, so an early return simply destroys it. `startOffset` can move the
// new part later on the timeline, never back over recorded audio.
QCoro::Task<> RecordingController::beginCapture(MeetingProject *existing, std::unique_ptr<MeetingProject> fresh,
                                                LibraryStore *context, TranslationCenter *center,
                                                std::optional<QString> inputDeviceUID,
                                                std::optional<double> startOffset)
{
    const bool isNew = fresh != nullptr;
    const QPointer<RecordingController> guard(this);
    // Set before the microphone question suspends this coroutine. A stop() called meanwhile sees
    // this phase and waits for it to pass, up to 100 naps of 50 ms, or 5 seconds.
    setPhase(Phase::starting);
    clearMessagesAndLiveConnection();
    setContext(context);
    m_translationCenter = center;

    const QPointer<LibraryStore> store(context);
    const QPointer<MeetingProject> existingGuard(existing);
    // Without a service that asks for access, access counts as granted.
    bool granted = true;
    if (m_services.requestMicrophoneAccess)
        granted = co_await m_services.requestMicrophoneAccess();
    // The controller may have been destroyed during the wait, so this check precedes any use of a
    // member.
    if (!guard)
        co_return;
    if (!granted) {
        setErrorMessage(RecordingError::microphoneDenied().description());
        // A new project was never inserted and goes with `fresh`.
        setPhase(isNew ? Phase::idle : Phase::finished);
        co_return;
    }
    if (!store || (!isNew && !existingGuard)) {
        // The library went away while the user was asked; there is nothing to record into.
        setPhase(isNew ? Phase::idle : Phase::finished);
        co_return;
    }
    // `fresh` is empty after the move, which is why `isNew` was worked out at the top.
    MeetingProject *project = isNew ? store->insert(std::move(fresh)) : existing;
    // Into the folder of the class running now; the save below keeps it.
    if (isNew)
        CourseAutoFile::fileAtStart(*project, *store);

    setProject(project);
    setSegments(project->transcript());
    setTranslations(storedTranslations(*project));
    if (!isNew)
        setTranslationOffered(project->translationEnabled() || !m_translations.isEmpty());
    setTranslationStartID(translationOn() ? 0 : m_segments.size());

    setParts(project->recordingParts());
    double recorded = 0.0;
    for (const RecordingPart &part : m_parts)
        recorded = std::max(recorded, part.startOffset + part.duration);
    // The new part begins where the furthest one ends. Parts at 0 lasting 60 and at 60 lasting 30
    // give 90; a start offset of 120 gives 120, one of 50 still gives 90. With no parts and no
    // offset it is 0.
    setPartOffset(std::max(recorded, startOffset.value_or(0.0)));

    // Text left over from the recording before must not run into the first sentence of this one.
    m_joiner = SentenceJoiner();
    m_rawVolatile.clear();
    m_latestVolatile.clear();
    m_pendingSonioxChunks.clear();
    m_sonioxText.clear();
    m_awaitingSoniox.clear();
    setVolatileText(QString());
    setElapsed(m_partOffset);

    auto sink = makeSink();
    sink->inputDeviceUID = recording_controller_start_detail::inputDevice(inputDeviceUID);
    const QString partName = RecordingStore::nextPartFileName(project->id(), m_parts);
    const QString partPath = QDir(RecordingStore::directory(project->id())).filePath(partName);
    // The file is opened before the part is listed and the project saved, so a failure here leaves
    // no entry for a part that does not exist.
    if (const auto opened = sink->openPart(partPath); !opened) {
        setErrorMessage(opened.error().description());
        discardFailedStart(project, isNew, store);
        co_return;
    }

    // The length is 0 for now; stop() fills it in through updateLastPartDuration(). The part is
    // saved before the audio starts, so the project already knows of it if the process ends early.
    m_parts.append(RecordingPart{partName, m_partOffset, 0.0});
    project->setRecordingParts(m_parts);
    project->setStatusRaw(u"recording"_s);
    project->setErrorMessage(std::nullopt);
    project->setUpdatedAt(Clock::shared().now());
    (void)store->save();

    setSink(sink);
    m_levelGate->setValue(true);
    // The callbacks are in place before startEngine(), so the first audio already finds them.
    installCaptureCallbacks(*sink);
    installCaptureEvents(*sink);
    setAutoPauseReason(std::nullopt);
    // The position in seconds on the whole recording's timeline. With the part at 90 and frames
    // for two seconds already written, it is 92. The casts keep the division from dropping
    // fractions.
    m_audioRouter->beginHolding(m_partOffset + double(sink->framesWritten()) / double(AudioBuffer::kCaptureSampleRate));

    // Starting the audio system is quick on this platform, so it runs here rather than on a worker.
    std::expected<void, AudioEngineError> started;
    // A default std::expected<void> holds success, so a sink that is already capturing skips this
    // block and passes the check below.
    if (!sink->isCapturing()) {
        started = sink->startEngine();
        if (started) {
            sink->setCapturing(true);
            sink->observeConfigurationChanges();
        }
    }
    if (!started) {
        m_audioRouter->detach();
        setErrorMessage(appLocalized(CatalogueKey(u"无法打开麦克风：%@"_s, {started.error().description()})));
        // Closed before discardFailedStart() can remove the folder that holds the file.
        sink->closeFile();
        setSink(nullptr);
        // A continued recording, or one that already has lines, is kept and marked interrupted; a
        // new one without lines is removed entirely.
        if (!isNew || !m_segments.isEmpty()) {
            project->setStatusRaw(u"interrupted"_s);
            (void)store->save();
            setPhase(Phase::finished);
        } else {
            discardFailedStart(project, true, store);
        }
        co_return;
    }

    setPhase(Phase::recording);
    writeSessionFile();
    startTicker();
    makeTranslationRunner();
    enqueueLiveTranslations();
    const SpeechLanguage language =
        SpeechLanguage::fromRaw(project->speechLanguageRaw()).value_or(SpeechLanguage::enUS);
    if (isNew && m_services.recordingDidStart)
        m_services.recordingDidStart(language);
    // Comes last: the phase is already recording and the sink is capturing, so a slow connection
    // does not delay the audio file.
    co_await connectLiveEngine(language);
}

QHash<qint64, TranslationSegment> RecordingController::storedTranslations(const MeetingProject &project)
{
    // A project without a translation language is read as Simplified Chinese, so its stored
    // translations are still looked up under a valid code.
    const QString code =
        project.translationLanguageRaw().isEmpty() ? u"zh-Hans"_s : project.translationLanguageRaw();
    return TranslationSegment::byID(project.translations(), code);
}

void RecordingController::discardFailedStart(MeetingProject *project, bool isNew, LibraryStore *context)
{
    // A stored recording stays in the library with its folder and earlier parts; just the phase
    // changes.
    if (!isNew) {
        setPhase(Phase::finished);
        return;
    }
    // Copied first, because the project must not be read after remove(), and the folder is deleted
    // by this id.
    const QUuid id = project->id();
    // Null when the library went away in the meantime; the folder and the controller's state are
    // still cleared.
    if (context) {
        context->remove(project);
        (void)context->save();
    }
    RecordingStore::removeFolder(id);
    setProject(nullptr);
    setSegments({});
    setTranslations({});
    setParts({});
    setPartOffset(0.0);
    setElapsed(0.0);
    setPhase(Phase::idle);
}

void RecordingController::dropStartingPhase(bool wasStarting)
{
    // A plain start that was refused leaves the phase alone, so a finished recording stays
    // finished. Just a launch that had already set the starting phase goes back to idle.
    if (wasStarting && m_phase == Phase::starting)
        setPhase(Phase::idle);
}

} // namespace pelko
