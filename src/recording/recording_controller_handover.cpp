// Continuing a recording another device of the user was making: this device records from the first moment, while
// the lines the other device already has (the seed) are fetched. New lines are held until the seed is in, so that
// they are numbered after it; a seed that comes after the wait is kept and merged at stop. A seed joins the lines
// the recording holds here and never replaces them: it may know only the other device's lines, or none at all. A
// generation number and the seeded project's identity make an answer for an earlier takeover or another recording
// harmless.
#include "recording/recording_controller.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "library/library_store.h"
#include "live/relay/handoff_pending.h"
#include "live/live_catch_up.h"
#include "live/notes_body_format.h"
#include "model/caught_up_lines.h"
#include "model/meeting_project.h"
#include "model/stable_hash.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_line_files.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_controller_handover_detail {

QCoro::Task<TakeoverSeed> fetchSeed(std::function<QCoro::Task<TakeoverSeed>(LiveTakeoverPlan)> fetch,
                                    LiveTakeoverPlan plan)
{
    if (fetch)
        co_return co_await fetch(std::move(plan));
    co_return co_await fetchTakeoverSeed(std::move(plan));
}

// Whether every line held here kept its number.
bool keptTheirNumbers(const QHash<qint64, qint64> &kept)
{
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        if (it.key() != it.value())
            return false;
    }
    return true;
}

} // namespace recording_controller_handover_detail

void RecordingController::beginTakeoverLaunch()
{
    if (m_phase != Phase::idle && m_phase != Phase::finished)
        return;
    if (m_phase == Phase::finished)
        reset();
    m_launchingTakeover = true;
    setPhase(Phase::starting);
}

void RecordingController::endTakeoverLaunch()
{
    if (!m_launchingTakeover)
        return;
    m_launchingTakeover = false;
    if (m_phase == Phase::starting)
        setPhase(Phase::idle);
}

void RecordingController::beginSeed(const LiveTakeoverPlan &plan, MeetingProject *project)
{
    if (!project)
        return;
    m_heldCommits.clear();
    m_lateSeed.reset();
    m_seedRetry.reset();
    m_seedRetryTold = false;
    m_seedBaseCount = project->transcript().size();
    setSeedPending(true);
    m_seedProject = project;
    setSeededCount(m_seedBaseCount);
    // Notes edited here from now on are not overwritten by the other device's.
    const qint64 notesFingerprint = HandoffPending::notesDigest(project->notesDocData());
    // Any earlier fetch or timeout still under way sees the generation changed and gives up.
    const quint64 generation = ++m_seedGen;
    m_seedFetchRunning = true;
    (void)runSeedFetch(plan, project->id(), generation, notesFingerprint);
    m_seedTimeout = Clock::shared().callAfter(std::chrono::milliseconds(qRound64(kSeedWaitSeconds * 1000.0)), this,
                                              [this, generation] { seedTimeout(generation); });
}

QCoro::Task<> RecordingController::runSeedFetch(LiveTakeoverPlan plan, QUuid projectID, quint64 generation,
                                                qint64 notesFingerprint)
{
    const QPointer<RecordingController> guard(this);
    QCoro::Task<TakeoverSeed> fetch =
        recording_controller_handover_detail::fetchSeed(m_services.fetchTakeoverSeed, plan);
    const TakeoverSeed seed = co_await fetch;
    if (!guard || m_seedGen != generation)
        co_return;
    m_seedFetchRunning = false;
    applySeed(seed, projectID, generation, notesFingerprint);
    if (!seed.complete)
        retryIncompleteSeed(plan, projectID, generation, notesFingerprint);
}

void RecordingController::retryIncompleteSeed(const LiveTakeoverPlan &plan, const QUuid &projectID,
                                              quint64 generation, qint64 notesFingerprint)
{
    // Once the recording ended here, what it holds goes on as it is; the other device keeps its own lines.
    if (generation != m_seedGen || !isActive() || !m_project || m_project != m_seedProject
        || m_project->id() != projectID)
        return;
    // What came is joined in, never taken for the whole: the user learns that the other device's part is still
    // missing here, and it is asked for again.
    if (!std::exchange(m_seedRetryTold, true))
        SnackbarCenter::shared().show(
            bilingualText(u"还没能取回另一台设备已录的内容，稍后会再试。"_s,
                          u"Couldn’t get what the other device recorded yet. Trying again."_s),
            {}, kSeedRetryNoticeSeconds, SnackbarCenter::Kind::refusal);
    m_seedRetry = Clock::shared().callAfter(kSeedRetryDelay, this,
                                            [this, plan, projectID, generation, notesFingerprint] {
                                                seedRetryDue(plan, projectID, generation, notesFingerprint);
                                            });
}

void RecordingController::seedRetryDue(LiveTakeoverPlan plan, QUuid projectID, quint64 generation,
                                       qint64 notesFingerprint)
{
    m_seedRetry.reset();
    if (generation != m_seedGen || !isActive() || m_seedFetchRunning)
        return;
    m_seedFetchRunning = true;
    (void)runSeedFetch(std::move(plan), projectID, generation, notesFingerprint);
}

void RecordingController::setSeededCount(qint64 count)
{
    m_seededCount = count;
    if (m_services.seeded)
        m_services.seeded(count);
}

QCoro::Task<> RecordingController::awaitSeedFetch()
{
    const QPointer<RecordingController> guard(this);
    while (guard && m_seedFetchRunning) {
        const quint64 generation = m_seedGen;
        co_await Clock::shared().sleep(kSeedPollInterval);
        if (!guard || m_seedGen != generation)
            break;
    }
}

void RecordingController::seedTimeout(quint64 generation)
{
    m_seedTimeout.reset();
    if (generation != m_seedGen || !m_seedPending || !isActive())
        return;
    // The fetch goes on; what it brings later is a late seed.
    if ((!m_project && !m_seedProject) || (m_project && m_project == m_seedProject))
        releaseHeldCommits();
}

void RecordingController::applySeed(const TakeoverSeed &seed, const QUuid &projectID, quint64 generation,
                                    qint64 notesFingerprint)
{
    if (generation != m_seedGen || !m_seedProject || m_seedProject->id() != projectID)
        return;
    MeetingProject *project = m_seedProject;
    if (project->deletedAt()) {
        releaseHeldCommits();
        return;
    }
    const bool current = project == m_project;
    adoptSeedNotes(*project, seed.notes, notesFingerprint);

    if (!m_seedPending) {
        // The wait ended first: the seed is merged at stop. Once the recording went on to processing it is dropped.
        if (current && (isActive() || m_phase == Phase::stopping)) {
            m_lateSeed = seed;
            return;
        }
        mergeSeedIntoWaitingProject(*project, seed);
        return;
    }

    const QString target = targetLanguage(project).code();
    const SeedLines seeded = seedLines(seed.segments, target);
    // A partial answer that knows fewer lines than this device already had is not taken.
    if (!seed.complete && seeded.lines.size() < m_seedBaseCount) {
        releaseHeldCommits();
        return;
    }
    if (current)
        flushPendingTranslations();
    const QList<TranscriptSegment> held = current ? m_segments : project->transcript();
    const QList<TranslationSegment> heldTranslations = project->translations();
    QHash<qint64, qint64> kept;
    const SeedLines joined = joinSeed(seeded, held, heldTranslations, &kept);
    project->setTranscript(joined.lines);
    project->setTranslations(joined.translations);
    if (current) {
        setSegments(joined.lines);
        setTranslations(TranslationSegment::byID(joined.translations, target));
        followRenumberedLines(kept);
    }
    journalSeed(joined, kept, held.size(), heldTranslations, project->id());

    setSeededCount(joined.lines.size());
    if (translationOn())
        setTranslationStartID(m_seededCount);
    if (m_context)
        (void)m_context->save();
    releaseHeldCommits();
}

void RecordingController::followRenumberedLines(const QHash<qint64, qint64> &kept)
{
    const auto moved = [&kept](qint64 id) { return kept.value(id, id); };
    for (TranslationSegment &translation : m_pendingTranslations)
        translation.segmentID = moved(translation.segmentID);
    QHash<qint64, Date> awaiting;
    for (auto it = m_awaitingSoniox.cbegin(); it != m_awaitingSoniox.cend(); ++it)
        awaiting.insert(moved(it.key()), it.value());
    m_awaitingSoniox = std::move(awaiting);
    QHash<qint64, QString> gathered;
    for (auto it = m_sonioxText.cbegin(); it != m_sonioxText.cend(); ++it)
        gathered.insert(moved(it.key()), it.value());
    m_sonioxText = std::move(gathered);
}

void RecordingController::journalSeed(const SeedLines &joined, const QHash<qint64, qint64> &kept, qsizetype heldCount,
                                      const QList<TranslationSegment> &heldTranslations, const QUuid &id)
{
    if (recording_controller_handover_detail::keptTheirNumbers(kept)) {
        // The seed's lines all follow the ones held here; what it adds is appended.
        QSet<QString> journalled;
        for (const TranslationSegment &translation : heldTranslations)
            journalled.insert(translation.id());
        QList<TranslationSegment> added;
        for (const TranslationSegment &translation : joined.translations) {
            if (!journalled.contains(translation.id()))
                added.append(translation);
        }
        appendTranscriptLines(joined.lines.mid(heldCount), kTranscriptLinesFile, id);
        appendTranslatideVives(added, kTranslationLinesFile, id);
        return;
    }
    // Lines came in among the ones held here: the journals are read by number, so both are written anew.
    (void)rewriteTranscriptFile(joined.lines, u"transcript"_s, id);
    (void)rewriteTranslationFile(joined.translations, u"translations"_s, id);
}

void RecordingController::adoptSeedNotes(MeetingProject &project, const std::optional<LiveNotes> &notes,
                                         qint64 notesFingerprint)
{
    if (!notes || !notes->notes)
        return;
    const std::optional<SummaryDocument> theirs = decodeNotesBody(notes->notes->format, notes->notes->body);
    // Notes written here while the seed was on its way win over the other device's.
    if (!theirs || HandoffPending::notesDigest(project.notesDocData()) != notesFingerprint)
        return;
    project.setNotesDocument(*theirs);
}

void RecordingController::mergeSeedIntoWaitingProject(MeetingProject &project, const TakeoverSeed &seed)
{
    // Only a recording still waiting for its summary can take the lines; one being summarised is left alone.
    const ProcessingCoordinator *coordinator = ProcessingCoordinator::current();
    if (project.statusRaw() != u"analyzing"_s || !coordinator || !coordinator->tasks().contains(project.id()))
        return;
    const QString target = targetLanguage(&project).code();
    const SeedLines seeded = seedLines(seed.segments, target);
    if (!seed.complete && seeded.lines.size() < m_seedBaseCount)
        return;
    const QList<TranscriptSegment> held = project.transcript();
    const QList<TranslationSegment> heldTranslations = project.translations();
    QHash<qint64, qint64> kept;
    const SeedLines joined = joinSeed(seeded, held, heldTranslations, &kept);
    project.setTranscript(joined.lines);
    project.setTranslations(joined.translations);
    journalSeed(joined, kept, held.size(), heldTranslations, project.id());
    project.refreshSearchText();
    if (m_context)
        (void)m_context->save();
}

void RecordingController::applyLateSeed()
{
    if (!m_lateSeed || !m_project)
        return;
    const TakeoverSeed seed = *std::exchange(m_lateSeed, std::nullopt);
    const QString target = targetLanguage(m_project).code();
    const SeedLines seeded = seedLines(seed.segments, target);
    if (!seed.complete && seeded.lines.size() < m_seedBaseCount)
        return;
    flushPendingTranslations();
    const qsizetype heldCount = m_segments.size();
    const QList<TranslationSegment> heldTranslations = m_project->translations();
    QHash<qint64, qint64> kept;
    const SeedLines joined = joinSeed(seeded, m_segments, heldTranslations, &kept);
    m_project->setTranslations(joined.translations);
    setSegments(joined.lines);
    setTranslations(TranslationSegment::byID(joined.translations, target));
    followRenumberedLines(kept);
    journalSeed(joined, kept, heldCount, heldTranslations, m_project->id());
    setTranscriptNeedsWrite(true);
}

RecordingController::SeedLines RecordingController::seedLines(const QList<LiveSegment> &segments,
                                                              const QString &language)
{
    SeedLines result;
    const Date now = Clock::shared().now();
    const auto seconds = [](std::optional<double> ms) { return ms ? std::optional(*ms / 1000.0) : std::nullopt; };
    for (const LiveSegment &segment : segments) {
        const QString text = segment.text.trimmed();
        if (text.isEmpty())
            continue;
        const qint64 id = result.lines.size();
        result.lines.append(TranscriptSegment{id, seconds(segment.startMs), seconds(segment.endMs), segment.speaker,
                                              text, std::nullopt, false});
        const QString translation = segment.translation.value_or(QString()).trimmed();
        if (!translation.isEmpty())
            result.translations.append(TranslationSegment{id, language, translation, TranslationSegment::State::done,
                                                          fnv1aHash(text), u"live"_s, now});
    }
    return result;
}

RecordingController::SeedLines RecordingController::joinSeed(const SeedLines &seed,
                                                             const QList<TranscriptSegment> &localLines,
                                                             const QList<TranslationSegment> &localTranslations,
                                                             QHash<qint64, qint64> *kept)
{
    JoinedTranscript joined = joinCaughtUpTranscript(localLines, localTranslations, seed.lines, seed.translations);
    if (kept)
        *kept = joined.kept;
    return SeedLines{std::move(joined.lines), std::move(joined.translations)};
}

} // namespace pelko
