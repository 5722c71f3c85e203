// Starting a recording that another device of the user was making: the same project record continues here,
// with the live session's title, languages, start time and position, while the other device's lines are seeded.
// A capture that fails to start leaves no empty project behind and hands a seeded one to processing.
#include "recording/recording_controller.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/stored_json.h"
#include "library/library_store.h"
#include "live/relay/handoff_pending.h"
#include "model/meeting_project.h"
#include "model/source_kind.h"
#include "model/summary_style.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_line_files.h"
#include "recording/recording_start_choices.h"
#include "recording/recording_store.h"
#include "sync/recording_payload.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_controller_takeover_detail {

// The exact raw value, else the first language in `order` whose raw value starts with the text (case ignored).
template<typename Language, std::size_t N>
std::optional<Language> matching(const std::optional<QString> &raw, const std::array<Language, N> &order)
{
    // Missing and empty texts stop here, because an empty prefix would match the first language in
    // the order.
    if (!raw || raw->toLower().isEmpty())
        return std::nullopt;
    // The exact value is tried first, so a full raw value is not decided by its place in the
    // order.
    if (const auto exact = Language::fromRaw(*raw))
        return exact;
    const QString prefix = raw->toLower();
    // When the text begins several raw values, the earlier language wins: a prefix shared by
    // S::enUS and S::enGB gives S::enUS, which sessionSpeechLanguage() lists first.
    for (const Language &language : order) {
        if (language.toRaw().toLower().startsWith(prefix))
            return language;
    }
    return std::nullopt;
}

// Reads the live session's start time, first with milliseconds and then without. Text that neither
// format reads gives nullopt, and startTakeover() then keeps the creation time it has already set.
std::optional<Date> parsedStart(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return Date::fromDateTime(parsed);
}

} // namespace recording_controller_takeover_detail

// What startTakeover() found before it changed anything, so that discardTakenOverRun() can put it
// back. An empty `before` also serves as the mark that the whole project may be removed.
struct RecordingController::TakenOver {
    QUuid id;
    // The project as it was here, with its device-only fields; none when the takeover made it.
    std::optional<RecordingPayload> before;
    // Its folder's session file and its hand-off snapshot then, when it had them.
    std::optional<RecordingStore::Session> session;
    std::optional<HandoffPending::Snap> handoff;
};

bool RecordingController::tookOver() const
{
    // The ids are compared because the snapshot may outlive its project in this controller; a
    // snapshot of one recording must not be applied to another.
    return m_takenOver && m_project && m_project->id() == m_takenOver->id;
}

// Undoes a finished takeover: a project the takeover made is removed with its folder, while one
// that was here before gets its earlier fields, files and hand-off entry back. Returns false, with
// nothing touched, when there is no finished takeover to undo.
bool RecordingController::discardTakenOverRun()
{
    if (!tookOver() || m_phase != Phase::finished || !m_context)
        return false;
    // Emptying the member makes a second call return false, while the local pointer keeps the
    // snapshot alive for the rest of the method.
    const std::shared_ptr<const TakenOver> taken = std::exchange(m_takenOver, nullptr);
    // The project and the id are copied because setProject(nullptr) below clears the member they
    // would otherwise be read from.
    const QPointer<MeetingProject> project = m_project;
    LibraryStore *context = m_context;
    const QUuid id = taken->id;
    // Lines and words still on their way belong to what is let go.
    setSegments({});
    setTranscriptNeedsWrite(false);
    m_joiner = SentenceJoiner();
    setProject(nullptr);
    if (!taken->before) {
        // The record goes and the library is saved before the folder is deleted, so an
        // interruption in between leaves a stray folder, not a project without its files.
        context->remove(project);
        (void)context->save();
        RecordingStore::removeFolder(id);
        return true;
    }
    // The part list is read before apply(), which puts the earlier list in its place; afterwards
    // the names of the parts added by this run would be lost.
    const QList<RecordingPart> recorded = project->recordingParts();
    apply(*project, *taken->before);
    QSet<QString> kept;
    for (const RecordingPart &part : project->recordingParts())
        kept.insert(part.fileName);
    const QDir folder(RecordingStore::folderPath(id));
    for (const RecordingPart &part : recorded) {
        // Files that the restored project still lists stay. If the run ended with parts a, b and c
        // and the project had a before, b and c are deleted.
        if (!kept.contains(part.fileName))
            QFile::remove(folder.filePath(part.fileName));
    }
    (void)rewriteTranscriptFile(project->transcript(), u"transcript"_s, id);
    (void)rewriteTranslationFile(project->translations(), u"translations"_s, id);
    // Without an earlier session file the one written during this run has to go, since the
    // recovery at launch would read it as a recording to recover.
    if (taken->session)
        RecordingStore::writeSession(id, *taken->session);
    else
        QFile::remove(folder.filePath(u"session.json"_s));
    if (taken->handoff) {
        // The whole map is loaded and saved again with one entry set, so the snapshots of other
        // recordings stay. The entry is needed because startTakeover() made HandoffPending forget
        // it.
        QMap<QString, HandoffPending::Snap> snaps = HandoffPending::load();
        snaps.insert(uuidText(id), *taken->handoff);
        HandoffPending::save(snaps);
    }
    (void)context->save();
    return true;
}

std::optional<SpeechLanguage> RecordingController::sessionSpeechLanguage(const std::optional<QString> &raw)
{
    using S = SpeechLanguage;
    // The order matters for shortened values alone, where the first language with a fitting raw
    // value is taken.
    static const std::array<S, 9> order{S::enUS, S::enGB, S::zhCN, S::jaJP, S::koKR,
                                        S::frFR, S::nlNL, S::esES, S::ruRU};
    return recording_controller_takeover_detail::matching(raw, order);
}

std::optional<TranslationLanguage> RecordingController::sessionTranslationLanguage(const std::optional<QString> &raw)
{
    // A shortened value takes the first fitting language in the order of allCases().
    return recording_controller_takeover_detail::matching(raw, TranslationLanguage::allCases());
}

QCoro::Task<> RecordingController::startTakeover(LiveTakeoverPlan plan, LibraryStore *context,
                                                 TranslationCenter *center, std::optional<Choices> choices,
                                                 std::optional<QString> inputDeviceUID)
{
    namespace detail = recording_controller_takeover_detail;
    namespace choice = recording_start_choices;
    // The controller may be destroyed while this coroutine is suspended, so the guard is checked
    // after both waits before a member is touched.
    const QPointer<RecordingController> guard(this);
    if (!context || plan.recordingID.isNull()) {
        setPhase(Phase::idle);
        co_return;
    }
    const Date now = Clock::shared().now();
    MeetingProject *project = context->project(plan.recordingID);
    // Remembered for the whole method: a project made here gets defaults for what the session
    // leaves out and may be removed again if the capture fails, while an existing one keeps its
    // own values and stays.
    const bool createdHere = project == nullptr;
    {
        // Kept so that ending without saving lets go of this run alone.
        auto taken = std::make_shared<TakenOver>();
        taken->id = plan.recordingID;
        if (project) {
            // The snapshot has to be taken before the title, languages, deletion mark and status
            // are changed below.
            taken->before = RecordingPayload(*project, true);
            taken->session = RecordingStore::readSession(plan.recordingID);
            const QMap<QString, HandoffPending::Snap> snaps = HandoffPending::load();
            if (const auto found = snaps.constFind(uuidText(plan.recordingID)); found != snaps.cend())
                taken->handoff = *found;
        }
        m_takenOver = std::move(taken);
    }
    if (createdHere) {
        auto made = std::make_unique<MeetingProject>(defaultRecordingTitle(now), SourceKind::recording);
        // The new project takes the id of the other device's recording, so both devices go on with
        // one and the same record.
        made->setId(plan.recordingID);
        made->setCreatedAt(now);
        made->setUpdatedAt(now);
        made->setIsAutoTitle(true);
        // The library takes over ownership; from here on the project is reached through the
        // returned pointer.
        project = context->insert(std::move(made));
    }
    const LiveSession &session = plan.session;
    // A title that is missing or blank after trimming leaves the project's title as it is. A real
    // one also ends the automatic title.
    if (const QString title = session.title.value_or(QString()).trimmed(); !title.isEmpty()) {
        project->setTitle(title);
        project->setIsAutoTitle(false);
    }
    // A project that was deleted here comes back. Left deleted, it would have its translations
    // refused by deliverTranslations().
    project->setDeletedAt(std::nullopt);

    if (const auto language = sessionSpeechLanguage(session.sourceLanguage)) {
        project->setSpeechLanguageRaw(language->toRaw());
    } else if (createdHere) {
        // For a new project the user's choice for this start comes first, then the stored choice,
        // then S::enUS. An existing project keeps its own language when the session's is not
        // recognised.
        const SpeechLanguage fallback =
            choices ? choices->language
                    : choice::storedChoice<SpeechLanguage>(SpeechLanguage::kDefaultsKey).value_or(SpeechLanguage::enUS);
        project->setSpeechLanguageRaw(fallback.toRaw());
    }
    if (createdHere)
        project->setSummaryStyleRaw(
            choice::storedChoice<SummaryStyle>(SummaryStyle::kDefaultsKey).value_or(SummaryStyle::standard).toRaw());
    // Read back from the project, because the language may come from the session, the fallback or
    // the project's earlier state. The output language and the translation target both depend on
    // it.
    const SpeechLanguage recordingLanguage =
        SpeechLanguage::fromRaw(project->speechLanguageRaw()).value_or(SpeechLanguage::enUS);
    project->setOutputLanguageRaw(choice::outputLanguageFor(recordingLanguage).toRaw());

    const std::optional<TranslationLanguage> target = sessionTranslationLanguage(session.targetLanguage);
    if (target) {
        project->setTranslationLanguageRaw(target->effectiveTarget(recordingLanguage).code());
        project->setTranslationEnabled(true);
    } else {
        // Without a target from the session translation is turned off, but an existing project
        // keeps the target language it had.
        if (createdHere)
            project->setTranslationLanguageRaw(
                choices ? choices->target.code() : TranslationLanguage(TranslationLanguage::zhHans).code());
        project->setTranslationEnabled(false);
    }
    setTranslationOffered(target.has_value());
    setSummarySource(choices ? choices->summarySource : SummaryLanguageSource::current());

    beginSeed(plan, project);

    // The session's start replaces the local time for a project made here; an existing project
    // already has its own creation time.
    if (createdHere && session.startedAt) {
        if (const auto started = detail::parsedStart(*session.startedAt))
            project->setCreatedAt(*started);
    }
    // Milliseconds become seconds: 90500 gives 90.5, and a missing offset gives 0.
    const double offset = session.offsetMs.value_or(0.0) / 1000.0;
    // The duration may grow but not shrink: with an offset of 90.5, a project of 120 seconds stays
    // at 120.
    project->setDurationSeconds(std::max(project->durationSeconds(), offset));
    // The recording continues here, so it is no longer one that another device took from this one.
    HandoffPending::forget(project->id());
    project->setStatusRaw(u"recording"_s);
    project->setStatusMessage(std::nullopt);

    // The project may be removed while the capture starts, so it is watched through a guard and
    // its id is copied for the folder clean-up.
    const QPointer<MeetingProject> projectGuard(project);
    const QUuid id = project->id();
    co_await beginCapture(project, nullptr, context, center, inputDeviceUID, offset);
    if (!guard)
        co_return;

    // The target is read back from the project, since effectiveTarget() may have stored another
    // language than the session named.
    if (target && (m_phase == Phase::recording || m_phase == Phase::paused) && projectGuard)
        setLiveTranslation(true, TranslationLanguage::fromRaw(projectGuard->translationLanguageRaw())
                                     .value_or(TranslationLanguage::zhHans));
    if (isActive()) {
        // Lines seeded from the other device are left out of live translation. With 40 seeded
        // lines and a start id of 0, the start id becomes 40; a higher one already set stays.
        setTranslationStartID(std::max(m_translationStartID, m_seededCount));
        co_return;
    }

    // The capture did not start: whatever the seed brings decides what becomes of the project.
    co_await awaitSeedFetch();
    // The second wait is over, and the controller may have gone meanwhile.
    if (!guard)
        co_return;
    setSeedPending(false);
    m_heldCommits.clear();
    m_seedTimeout.reset();
    // A project removed or deleted during the wait is left alone.
    if (!projectGuard || projectGuard->deletedAt())
        co_return;
    // No line arrived and the takeover made the project, so there is nothing worth keeping. It is
    // let go here first, then removed from the library, then from disk.
    if (createdHere && projectGuard->transcript().isEmpty()) {
        if (m_project == projectGuard)
            setProject(nullptr);
        context->remove(projectGuard);
        (void)context->save();
        RecordingStore::removeFolder(id);
        co_return;
    }
    // An existing project without lines is kept as it is, and a status other than "recording"
    // means that something else has already moved the project on.
    if (projectGuard->transcript().isEmpty() || projectGuard->statusRaw() != u"recording"_s)
        co_return;
    if (m_project == projectGuard)
        setProject(nullptr);
    // The status and message are saved before processing starts, so the stored project says
    // "analyzing" even when no coordinator is there to take it.
    projectGuard->setStatusRaw(u"analyzing"_s);
    projectGuard->setStatusMessage(bilingualText(u"准备总结…"_s, u"Preparing summary…"_s));
    projectGuard->setUpdatedAt(Clock::shared().now());
    (void)context->save();
    if (ProcessingCoordinator *coordinator = ProcessingCoordinator::current())
        coordinator->start(*projectGuard, *context, true);
}

} // namespace pelko
