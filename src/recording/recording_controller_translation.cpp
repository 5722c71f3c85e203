// Live translation while recording: every committed line is translated into the recording's target, by the
// recording's translation runner or, when the Soniox connection translates into that target, by Soniox with the
// runner as the fall-back. Results are checked against the line's current text before anything shows them, are
// journalled in "translations.jsonl" at once, and reach the project at its next save.
#include "recording/recording_controller.h"

#include "audio/cloud/realtime_text.h"
#include "audio/cloud/soniox_realtime_transcriber.h"
#include "core/clock.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/stable_hash.h"
#include "platform/network_watch.h"
#include "processing/translation_center.h"
#include "processing/translation_runner.h"
#include "recording/recording_line_files.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_controller_translation_detail {

// Failures that go away by themselves once the network is back.
bool isRetriable(const TranslationSegment &result)
{
    // The failure state alone is not enough: a failure from another engine stays as it is until
    // someone asks for that line again.
    return result.state == TranslationSegment::State::failed
        && (result.engine == u"ai"_s || result.engine == u"offline-wait"_s);
}

bool sonioxTranslationUnsupported()
{
    // A setting that was never stored counts as supported.
    return Settings::standard().boolValue(QString::fromLatin1(kSonioxTranslationUnsupportedKey)).value_or(false);
}

// A chunk with times belongs to the newest line starting no later than it (with a tenth of a second to spare),
// and only when the chunk does not lie past that line's end.
std::optional<qsizetype> lineAt(const QList<TranscriptSegment> &candidates, double t)
{
    constexpr double slack = 0.1;
    // Searches from the newest line back. With lines at 0–4 and 5–8 seconds, 4.95 falls within the
    // slack and gives the second line, while 4.5 lies past the end of the first and gives none.
    for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
        const TranscriptSegment &line = candidates.at(i);
        // A line without a start counts as starting at 0, so it can take an early chunk.
        if (line.start.value_or(0.0) > t + slack)
            continue;
        // A line without an end takes whatever comes after its start.
        if (!line.end || t <= *line.end + slack)
            return i;
        // Older lines are not tried: the chunk lies in a gap or after the last line, and the line
        // it belongs to may still be on its way. mergeSonioxChunks() keeps it waiting.
        return std::nullopt;
    }
    return std::nullopt;
}

// The arguments are taken by value, because the coroutine goes on after its caller has returned
// and must own its guard, token and function.
QCoro::Task<> retryWhenOnline(QPointer<RecordingController> controller, CancelToken token,
                              std::function<void(RecordingController &)> run)
{
    co_await NetworkWatch::shared().waitUntilDevive();
    // The wait for the network has no limit of its own, so the controller and the token are
    // checked before the delay is even started.
    if (!controller || token.isCancelled())
        co_return;
    // The constant is in seconds and is rounded to whole milliseconds; 2.5 would give 2500.
    const bool slept = co_await Clock::shared().sleep(
        std::chrono::milliseconds(qRound64(RecordingController::kTranslationRetryDelay * 1000.0)), token);
    if (controller && slept && !token.isCancelled())
        run(*controller);
}

} // namespace recording_controller_translation_detail

TranslationLanguage RecordingController::targetLanguage(const MeetingProject *project)
{
    if (project) {
        if (const auto target = TranslationLanguage::fromRaw(project->translationLanguageRaw()))
            return *target;
    }
    // Without a project, or with a stored code that is not recognised, the target is zhHans.
    // Callers can therefore compare targets without handling a missing one.
    return TranslationLanguage::zhHans;
}

SpeechLanguage RecordingController::sourceLanguage(const MeetingProject *project)
{
    if (project) {
        if (const auto source = SpeechLanguage::fromRaw(project->speechLanguageRaw()))
            return *source;
    }
    return SpeechLanguage::enUS;
}

TranslationLanguage RecordingController::ownTranslationLanguage(std::optional<SpeechLanguage> language)
{
    // An unknown speech language counts as English, so Soniox is not asked to translate such a
    // recording into English.
    return language ? language->translationLanguage() : TranslationLanguage(TranslationLanguage::english);
}

void RecordingController::makeTranslationRunner()
{
    if (!m_translationCenter || !m_project)
        return;
    // The old runner is reset first, so that its queued work does not go on beside the new one.
    dropTranslationRunner();
    // The callback holds a guard and the project's id instead of the bare controller. Results may
    // arrive after the controller is gone or has opened another recording, and
    // deliverTranslations() drops those.
    m_translationRunner = std::make_unique<TranslationRunner>(
        *m_translationCenter, [guard = QPointer<RecordingController>(this),
                               projectID = m_project->id()](const QList<TranslationSegment> &results) {
            deliverTranslations(results, guard, projectID);
        });
}

void RecordingController::setTranslationRunnerPaused(bool paused)
{
    if (!m_translationRunner)
        return;
    // The pause is lifted before the worker is started, so the worker does not begin in the paused
    // state.
    m_translationRunner->setPaused(paused);
    if (!paused)
        m_translationRunner->startWorker();
}

void RecordingController::dropTranslationRunner()
{
    if (!m_translationRunner)
        return;
    // The runner's own reset() comes first and the pointer's reset() after it: the one clears the
    // work, the other destroys the object.
    m_translationRunner->reset();
    m_translationRunner.reset();
}

void RecordingController::deliverTranslations(const QList<TranslationSegment> &results,
                                              const QPointer<RecordingController> &controller, const QUuid &projectID)
{
    // A result for a recording that is no longer the one open here, or was deleted, has nowhere to go.
    if (!controller || !controller->m_project || controller->m_project->id() != projectID
        || controller->m_project->deletedAt() || !controller->m_context)
        return;
    controller->receiveTranslations(results);
}

void RecordingController::setLiveTranslation(bool on, std::optional<TranslationLanguage> target)
{
    if (!m_project)
        return;
    // The new code is stored before the translations are read again, so that the lines shown are
    // those saved for the new target.
    if (target && *target != targetLanguage(m_project)) {
        m_project->setTranslationLanguageRaw(target->code());
        setTranslations(storedTranslations(*m_project));
    }
    // Read before the switch is changed, because the difference between already on and just turned
    // on decides below which lines are translated.
    const bool wasOn = translationOn();
    m_project->setTranslationEnabled(on);
    // Turning off ends here: translations already made stay shown and stored.
    if (!on)
        return;
    if (m_translationCenter)
        m_translationCenter->resetErrors();
    if (wasOn) {
        // Translation was already on, so the lines from the start id onwards are queued again, for
        // instance after a change of target.
        enqueueLiveTranslations();
    } else {
        setTranslationOffered(true);
        // The lines already recorded stay untranslated unless they are retried.
        setTranslationStartID(m_segments.size());
    }
    // Changes nothing unless a Soniox connection is recording with a target other than the wanted
    // one.
    restartSonioxForTranslation();
}

void RecordingController::enqueueLiveTranslations()
{
    if (!m_project || !m_translationRunner)
        return;
    QList<TranscriptSegment> lines;
    for (const TranscriptSegment &line : std::as_const(m_segments)) {
        // Lines below the start id were recorded with translation off or seeded by a takeover, and
        // are left for the user to retry.
        if (line.id >= m_translationStartID)
            lines.append(line);
    }
    queueOnRunner(lines);
}

void RecordingController::queueOnRunner(const QList<TranscriptSegment> &lines)
{
    // Always the on-device engine: the runner chooses nothing for a recording.
    if (m_translationRunner && m_project)
        m_translationRunner->enqueue(lines, sourceLanguage(m_project), targetLanguage(m_project),
                                     TranslationEngine::system, m_translations);
}

void RecordingController::sendLineForTranslation(const TranscriptSegment &line)
{
    if (!translationOn())
        return;
    if (sonioxTranslatesCurrentTarget()) {
        // The time is kept so that releaseOverdueSonioxLines() can give the line to the runner if
        // Soniox stays silent.
        m_awaitingSoniox.insert(line.id, Clock::shared().now());
        // Chunks may arrive before their line is committed; now that the line exists, waiting
        // chunks may find their place.
        mergeSonioxChunks(false);
        return;
    }
    if (m_translationRunner)
        queueOnRunner({line});
}

void RecordingController::receiveTranslations(const QList<TranslationSegment> &results)
{
    namespace detail = recording_controller_translation_detail;
    // Hashes of the lines as they read now, computed once for the whole batch and compared with
    // the hash that a result carries of the text it was made from.
    QHash<qint64, qint64> currentHash;
    for (const TranscriptSegment &line : std::as_const(m_segments))
        currentHash.insert(line.id, fnv1aHash(line.text));
    QList<TranslationSegment> kept;
    for (const TranslationSegment &result : results) {
        // The line changed after it was sent: this translation is of a text nobody sees any more.
        const auto hash = currentHash.constFind(result.segmentID);
        // A result whose line is not among the segments passes, since there is no current text to
        // compare it with.
        if (hash != currentHash.cend() && *hash != result.sourceHash)
            continue;
        kept.append(result);
    }
    if (!m_project || kept.isEmpty())
        return;
    // The journal is written before the results are shown and apart from the project, so that they
    // are on disk even if the recording ends without a save.
    appendTranslatideVives(kept, kTranslationLinesFile, m_project->id());
    m_pendingTranslations.append(kept);

    const QString target = targetLanguage(m_project).code();
    QHash<qint64, TranslationSegment> shown = m_translations;
    QList<qint64> failed;
    for (const TranslationSegment &result : std::as_const(kept)) {
        // A result for an earlier target is still journalled and saved with the project, but it
        // must not replace what is shown for the current one.
        if (result.language == target)
            shown.insert(result.segmentID, result);
        if (detail::isRetriable(result))
            failed.append(result.segmentID);
    }
    setTranslations(shown);
    // A retry is worthwhile while the recording is active; retryFailedTranslations() makes the
    // same check again when it runs.
    if (!failed.isEmpty() && isActive())
        scheduleTranslationRetry(failed);
    if (m_phase == Phase::idle || m_phase == Phase::finished) {
        // The recording ended before these arrived: nothing else will save them.
        flushPendingTranslations();
        if (m_context)
            (void)m_context->save();
    }
}

void RecordingController::flushPendingTranslations()
{
    if (!m_project || m_pendingTranslations.isEmpty())
        return;
    // The results are merged into what the project already holds, so lines that are not in this
    // batch keep their translations.
    m_project->setTranslations(TranslationSegment::merge(m_pendingTranslations, m_project->translations()));
    m_pendingTranslations.clear();
}

void RecordingController::scheduleTranslationRetry(const QList<qint64> &failed)
{
    Q_UNUSED(failed); // the retry collects every retriable failure when it runs
    // One waiting retry is enough. Failures that come in during the wait are found by it, because
    // it looks through the shown translations at the end.
    if (m_translationRetry)
        return;
    const CancelToken token;
    m_translationRetry = token;
    (void)recording_controller_translation_detail::retryWhenOnline(
        QPointer<RecordingController>(this), token,
        [](RecordingController &controller) { controller.retryFailedTranslations(); });
}

void RecordingController::retryFailedTranslations()
{
    namespace detail = recording_controller_translation_detail;
    // Cleared before the lines are queued again, so that a new failure can schedule the next
    // retry.
    m_translationRetry.reset();
    // The recording may have ended or translation been turned off during the wait; the failed
    // results then stay as they are.
    if (!isActive() || !m_project || !translationOn())
        return;
    const QString target = targetLanguage(m_project).code();
    QList<qint64> lines;
    for (const TranslationSegment &translation : std::as_const(m_translations)) {
        // Collected afresh, so a line that was translated in the meantime or failed for an earlier
        // target is not sent again.
        if (translation.language == target && detail::isRetriable(translation))
            lines.append(translation.segmentID);
    }
    if (!lines.isEmpty())
        retranslate(lines);
}

// Discards the current target's translations of the chosen lines and queues the lines again. No
// list means every line, while an empty list chooses none. Lines before the start id are accepted
// too, which is how skipped lines get translated.
void RecordingController::retranslate(std::optional<QList<qint64>> lines)
{
    if (!m_project)
        return;
    QSet<qint64> chosen;
    if (lines) {
        chosen = QSet<qint64>(lines->cbegin(), lines->cend());
    } else {
        for (const TranscriptSegment &line : std::as_const(m_segments))
            chosen.insert(line.id);
    }
    const QString target = targetLanguage(m_project).code();
    QList<TranslationSegment> stored = m_project->translations();
    // Rows in other languages stay, so going back to an earlier target still finds its
    // translations.
    stored.removeIf([&](const TranslationSegment &t) { return t.language == target && chosen.contains(t.segmentID); });
    m_project->setTranslations(stored);
    QHash<qint64, TranslationSegment> shown = m_translations;
    for (const qint64 id : std::as_const(chosen)) {
        shown.remove(id);
        // The text gathered from Soniox is dropped as well; otherwise a late chunk would be added
        // to the old text and bring it back.
        m_sonioxText.remove(id);
        // The line goes to the runner now, so it must not be released a second time as overdue.
        m_awaitingSoniox.remove(id);
    }
    setTranslations(shown);
    if (m_translationCenter)
        m_translationCenter->resetErrors();
    if (!m_translationRunner)
        return;
    QList<TranscriptSegment> queued;
    // Walking the segments instead of the set queues the lines in recording order and passes over
    // ids that have no line.
    for (const TranscriptSegment &line : std::as_const(m_segments)) {
        if (chosen.contains(line.id))
            queued.append(line);
    }
    queueOnRunner(queued);
}

bool RecordingController::isTranslationQueued(qint64 line) const
{
    if (!m_project || !m_translationRunner)
        return false;
    return m_translationRunner->queuedKeys().contains(QString::number(line) + u'|' + targetLanguage(m_project).code());
}

bool RecordingController::isTranslationSkipped(qint64 line) const
{
    return line < m_translationStartID && !m_translations.contains(line) && !isTranslationQueued(line);
}

void RecordingController::applySonioxTranslationTarget(LiveTranscriber &engine)
{
    auto *soniox = dynamic_cast<SonioxRealtimeTranscriber *>(&engine);
    if (!soniox || !m_project)
        return;
    const TranslationLanguage target = targetLanguage(m_project);
    // Translating into the language being spoken would yield the same text again, so the target is
    // cleared in that case, as it is when translation is off.
    const bool translate =
        translationOn() && ownTranslationLanguage(SpeechLanguage::fromRaw(m_project->speechLanguageRaw())) != target;
    soniox->setTranslationTarget(translate ? std::optional(target) : std::nullopt);
}

bool RecordingController::sonioxTranslatesCurrentTarget() const
{
    const auto *soniox = dynamic_cast<const SonioxRealtimeTranscriber *>(m_transcriber.get());
    if (!soniox || !m_project || !soniox->translationTarget()
        || recording_controller_translation_detail::sonioxTranslationUnsupported())
        return false;
    // The connection's own target is compared, not just the setting. After a change of target this
    // is false until a new connection has taken it, and new lines go to the runner meanwhile.
    return *soniox->translationTarget() == targetLanguage(m_project);
}

void RecordingController::restartSonioxForTranslation()
{
    namespace detail = recording_controller_translation_detail;
    const auto *soniox = dynamic_cast<const SonioxRealtimeTranscriber *>(m_transcriber.get());
    if (m_phase != Phase::recording || !m_project || !translationOn() || !soniox)
        return;
    const TranslationLanguage target = targetLanguage(m_project);
    // A new connection is pointless when the target is already set, equals the spoken language, or
    // Soniox is marked as unable to translate.
    if (soniox->translationTarget() == target
        || ownTranslationLanguage(SpeechLanguage::fromRaw(m_project->speechLanguageRaw())) == target
        || detail::sonioxTranslationUnsupported())
        return;
    setTranslationOffered(true);
    // A new connection is the only way to give Soniox a target; it gets it through applySonioxTranslationTarget().
    const QPointer<RecordingController> guard(this);
    // Queued so that the reconnection starts after the current call has finished. The phase is
    // checked again then, because the recording may have been paused or ended in between.
    QMetaObject::invokeMethod(
        this,
        [guard] {
            if (!guard || guard->m_phase != Phase::recording)
                return;
            // Holding the old transcriber keeps it alive until its finish() has run, even after
            // the controller has replaced it.
            std::shared_ptr<LiveTranscriber> previous = guard->m_transcriber;
            // The guard and the transcriber are parameters, not captures: parameters are copied
            // into the coroutine, while captures would vanish with the temporary lambda at the
            // first suspension.
            [](QPointer<RecordingController> guard, std::shared_ptr<LiveTranscriber> previous) -> QCoro::Task<> {
                co_await guard->connectLiveEngine(guard->projectLanguage(), guard->m_activeEngine);
                // The old connection is finished once it has been replaced or the controller is
                // gone. If reconnecting left it in place, it is still in use and must stay open.
                if (previous && (!guard || guard->m_transcriber != previous))
                    co_await previous->finish();
            }(guard, std::move(previous));
        },
        Qt::QueuedConnection);
}

// Gives the runner those lines for which Soniox has sent nothing in time. A limit of 0 releases
// every line that is waiting.
void RecordingController::releaseOverdueSonioxLines(double olderThan)
{
    if (!m_project)
        return;
    const Date now = Clock::shared().now();
    QSet<qint64> overdue;
    for (auto it = m_awaitingSoniox.begin(); it != m_awaitingSoniox.end();) {
        // A line that began waiting at second 10 with a limit of 4 is released from second 14 on.
        if (now.timeIntervalSince(it.value()) >= olderThan) {
            overdue.insert(it.key());
            // erase() returns the next entry; advancing the iterator here as well would pass over
            // one.
            it = m_awaitingSoniox.erase(it);
        } else {
            ++it;
        }
    }
    if (overdue.isEmpty() || !translationOn() || !m_translationRunner)
        return;
    QList<TranscriptSegment> lines;
    for (const TranscriptSegment &line : std::as_const(m_segments)) {
        // A line that received a translation some other way meanwhile is not translated twice.
        if (overdue.contains(line.id) && !m_translations.contains(line.id))
            lines.append(line);
    }
    if (!lines.isEmpty())
        queueOnRunner(lines);
}

void RecordingController::receiveSonioxTranslation(const QString &text, std::optional<double> start,
                                                   std::optional<double> end, TranslationLanguage language)
{
    // After a change of target, the old connection may still send chunks in the former language;
    // these are dropped.
    if (!m_project || !translationOn() || language != targetLanguage(m_project))
        return;
    m_pendingSonioxChunks.append(SonioxChunk{text, start, end, language});
    // Tried at once, but a chunk whose line is not committed yet stays in the list for a later
    // merge.
    mergeSonioxChunks(false);
}

// Assigns the waiting chunks to lines and passes on one result for each line that gained text.
// With `final` set nothing is left waiting: chunks without a place go to the newest line, or are
// dropped when there is none.
void RecordingController::mergeSonioxChunks(bool final)
{
    namespace detail = recording_controller_translation_detail;
    if (!m_project || m_pendingSonioxChunks.isEmpty())
        return;
    const TranslationLanguage target = targetLanguage(m_project);
    QList<TranscriptSegment> candidates;
    for (const TranscriptSegment &line : std::as_const(m_segments)) {
        if (line.id >= m_translationStartID)
            candidates.append(line);
    }
    // Words in the joiner belong to a line that does not exist yet, so an untimed chunk may be
    // meant for it and not for the newest committed line.
    const bool joinerHolds = !m_joiner.text().trimmed().isEmpty();
    QList<SonioxChunk> waiting;
    QMap<qint64, TranslationSegment> produced;
    for (const SonioxChunk &chunk : std::as_const(m_pendingSonioxChunks)) {
        // A chunk in a former target language is not put back into the waiting list, so it is gone
        // after this merge.
        if (chunk.language != target)
            continue;
        std::optional<qsizetype> index;
        if (!chunk.start && !chunk.end) {
            // Untimed: the newest line, unless the joiner still holds words the chunk may belong to.
            if (!joinerHolds && !candidates.isEmpty())
                index = candidates.size() - 1;
        } else {
            // The start decides where there is one; a chunk with an end alone is placed by its
            // end.
            index = detail::lineAt(candidates, chunk.start ? *chunk.start : *chunk.end);
        }
        if (!index && final && !candidates.isEmpty())
            index = candidates.size() - 1;
        if (!index) {
            waiting.append(chunk);
            continue;
        }
        const TranscriptSegment &line = candidates.at(*index);
        // Soniox sends a line's translation in pieces, and the whole text so far is kept for each
        // line. After "A" and then "B", the second result reads "AB" and replaces the first.
        const QString gathered = m_sonioxText.value(line.id) + chunk.text;
        m_sonioxText.insert(line.id, gathered);
        // One chunk is enough to end the wait: the line no longer becomes overdue, so the runner
        // does not translate it as well.
        m_awaitingSoniox.remove(line.id);
        // Keyed by line id, so several chunks for one line in this pass leave one result with the
        // fullest text. The hash is taken from the line as it reads now, which lets the result
        // pass the check in receiveTranslations().
        produced.insert(line.id, TranslationSegment{line.id, target.code(),
                                                    removingCJKSpacing(gathered.trimmed()),
                                                    TranslationSegment::State::done, fnv1aHash(line.text),
                                                    u"soniox"_s, Clock::shared().now()});
    }
    // The list is replaced before the results are delivered, so a merge started from there would
    // not add the same chunks twice.
    m_pendingSonioxChunks = final ? QList<SonioxChunk>() : waiting;
    if (!produced.isEmpty())
        receiveTranslations(produced.values());
}

} // namespace pelko
