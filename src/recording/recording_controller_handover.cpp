// Continuing a recording another device of the user was making: this device records from the first moment, while
// the lines the other device already has (the seed) are fetched. New lines are held until the seed is in, so that
// they are numbered after it; a seed that comes after the wait is kept and merged at stop. A generation number
// and the seeded project's identity make an answer for an earlier takeover or another recording harmless.
#include "recording/recording_controller.h"

#include "core/clock.h"
#include "library/library_store.h"
#include "live/relay/handoff_pending.h"
#include "live/live_catch_up.h"
#include "live/notes_body_format.h"
#include "model/meeting_project.h"
#include "model/stable_hash.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_line_files.h"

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
    m_seedBaseCount = project->transcript().size();
    setSeedPending(true);
    m_seedProject = project;
    m_seededCount = m_seedBaseCount;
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
        recording_controller_handover_detail::fetchSeed(m_services.fetchTakeoverSeed, std::move(plan));
    const TakeoverSeed seed = co_await fetch;
    if (!guard || m_seedGen != generation)
        co_return;
    m_seedFetchRunning = false;
    applySeed(seed, projectID, generation, notesFingerprint);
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
    const qsizetype count = seeded.lines.size();
    // A partial answer that knows less than this device already had would lose lines.
    if (!seed.complete && count < m_seedBaseCount) {
        releaseHeldCommits();
        return;
    }
    project->setTranscript(seeded.lines);
    QList<TranslationSegment> translations;
    for (const TranslationSegment &stored : project->translations()) {
        if (stored.language != target)
            translations.append(stored);
    }
    translations.append(seeded.translations);
    project->setTranslations(translations);

    if (current) {
        setSegments(seeded.lines);
        setTranslations(TranslationSegment::byID(seeded.translations, target));
        m_pendingTranslations.removeIf(
            [this](const TranslationSegment &t) { return t.segmentID < m_seedBaseCount; });
        m_awaitingSoniox.removeIf([this](const auto &entry) { return entry.key() < m_seedBaseCount; });
    }

    if (count < m_seedBaseCount && count > 0) {
        // Fewer lines than the files hold: appending would leave the higher numbers of the old lines standing.
        QList<TranslationSegment> journal = project->translations();
        if (current)
            journal.append(m_pendingTranslations);
        (void)rewriteTranscriptFile(seeded.lines, u"transcript"_s, project->id());
        (void)rewriteTranslationFile(journal, u"translations"_s, project->id());
    } else {
        // Readers keep the last line per number, so these supersede what the files hold for the same numbers.
        appendTranscriptLines(seeded.lines, kTranscriptLinesFile, project->id());
        appendTranslatideVives(seeded.translations, kTranslationLinesFile, project->id());
    }

    m_seededCount = count;
    if (translationOn())
        setTranslationStartID(count);
    if (m_context)
        (void)m_context->save();
    releaseHeldCommits();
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
    const SeedLines merged =
        mergeLateSeed(seeded, project.transcript(), project.translations(), m_seedBaseCount, target);
    project.setTranscript(merged.lines);
    project.setTranslations(merged.translations);
    appendTranscriptLines(merged.lines, kTranscriptLinesFile, project.id());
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
    const SeedLines merged = mergeLateSeed(seeded, m_segments, m_project->translations(), m_seedBaseCount, target);
    m_project->setTranslations(merged.translations);
    setSegments(merged.lines);
    setTranslations(TranslationSegment::byID(merged.translations, target));
    appendTranscriptLines(merged.lines, kTranscriptLinesFile, m_project->id());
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

RecordingController::SeedLines RecordingController::mergeLateSeed(const SeedLines &seed,
                                                                  const QList<TranscriptSegment> &localLines,
                                                                  const QList<TranslationSegment> &localTranslations,
                                                                  qint64 baseCount, const QString &language)
{
    SeedLines result{seed.lines, {}};
    QHash<qint64, qint64> renumbered;
    for (TranscriptSegment line : localLines) {
        if (line.id < baseCount)
            continue;
        const qint64 id = result.lines.size();
        renumbered.insert(line.id, id);
        line.id = id;
        result.lines.append(line);
    }
    for (const TranslationSegment &translation : localTranslations) {
        if (translation.language != language)
            result.translations.append(translation);
    }
    result.translations.append(seed.translations);
    // This device's translations of its own lines follow them; those of lines the seed replaced go.
    for (TranslationSegment translation : localTranslations) {
        const auto to = renumbered.constFind(translation.segmentID);
        if (translation.language != language || to == renumbered.cend())
            continue;
        translation.segmentID = *to;
        result.translations.append(translation);
    }
    return result;
}

} // namespace pelko
