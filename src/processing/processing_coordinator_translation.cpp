// The coordinator's translation bookkeeping: one runner per project, fed by the translation step, by the lines
// the transcript view asks for again and by the retry of lines that waited for an on-device language pack; the
// runner's results are merged into the project and saved.
#include "processing/processing_coordinator.h"

#include "core/clock.h"
#include "core/detached_task.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "platform/network_watch.h"
#include "processing/processing_run.h"
#include "processing/translation_center.h"
#include "processing/translation_runner.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace processing_coordinator_translation_detail {

// An unknown or missing raw value means the defaults.
TranslationLanguage targetLanguage(const MeetingProject &project)
{
    return TranslationLanguage::fromRaw(project.translationLanguageRaw()).value_or(TranslationLanguage::zhHans);
}

SpeechLanguage recordingLanguage(const MeetingProject &project)
{
    return SpeechLanguage::fromRaw(project.speechLanguageRaw()).value_or(SpeechLanguage::enUS);
}

// The target language is part of the test, so after a change of target the lines that failed for
// the earlier language are not picked up. The marker in the engine field sets a line that waits
// apart from one that failed for another reason.
bool waitsForPack(const TranslationSegment &translation, const QString &language)
{
    return translation.language == language && translation.state == TranslationSegment::State::failed
        && translation.engine == TranslationCenter::kOfflineWaitMarker;
}

} // namespace processing_coordinator_translation_detail

void ProcessingCoordinator::setTranslationCenter(TranslationCenter *center)
{
    // Runners already in the table keep the center they were made with; a new one reaches only
    // runners made later. With a null center, translate, translateSegments and
    // fillOfflineTranslations return without doing anything.
    m_translationCenter = center;
}

TranslationCenter *ProcessingCoordinator::translationCenter() const
{
    return m_translationCenter;
}

TranslationRunner *ProcessingCoordinator::existingTranslationRunner(const QUuid &id) const
{
    const auto found = m_translationRunners.find(id);
    return found == m_translationRunners.end() ? nullptr : found->second.get();
}

// Gets the project's runner, or makes one and puts it in the table. When one exists, the center
// and store passed in are not used: it goes on with those from its making. The callback holds
// QPointers and a copy of the id, so it can tell that the project, store or coordinator has gone.
TranslationRunner &ProcessingCoordinator::translationRunner(MeetingProject &project, TranslationCenter &center,
                                                            LibraryStore &context)
{
    const QUuid id = project.id();
    if (TranslationRunner *existing = existingTranslationRunner(id))
        return *existing;
    // The callback learns its own runner right after the runner is made.
    auto self = std::make_shared<QPointer<TranslationRunner>>();
    auto runner = std::make_unique<TranslationRunner>(
        center, [coordinator = QPointer<ProcessingCoordinator>(this), project = QPointer<MeetingProject>(&project),
                 context = QPointer<LibraryStore>(&context), id, self](const QList<TranslationSegment> &results) {
            if (!ProcessingRun::isAlive(project.data(), context.data()))
                return;
            // Merged into the translations the project holds at delivery, not those it held when
            // the lines were queued, so changes made in between are the base of the merge.
            project->setTranslations(TranslationSegment::merge(results, project->translations()));
            project->setUpdatedAt(Clock::shared().now());
            // A failed save keeps the merged list in memory for the next save.
            (void)context->save();
            // Results are merged and saved before this test, so they are kept whether or not more
            // lines are pending. The runner leaves the table only once its pending count is 0.
            if (!coordinator || !*self || (*self)->pendingCount() != 0)
                return;
            // The id alone is not enough: after removeTranslationRunner a new runner may stand
            // under the same id, and only the entry that holds this very runner may be erased.
            const auto entry = coordinator->m_translationRunners.find(id);
            if (entry != coordinator->m_translationRunners.end() && entry->second.get() == *self)
                coordinator->m_translationRunners.erase(entry);
        });
    *self = runner.get();
    // The table owns the runner. Moving the unique_ptr leaves the object where it is, so the
    // pointer stored in self and the returned reference both stay valid until the entry is erased.
    return *m_translationRunners.emplace(id, std::move(runner)).first->second;
}

// Needs a center: it is dereferenced unchecked, so each caller tests it first. The runner also
// gets the translations the project already has in the target language, keyed by line id.
void ProcessingCoordinator::enqueueTranslation(const QList<TranscriptSegment> &lines, MeetingProject &project,
                                               LibraryStore &context, TranslationEngine engine)
{
    namespace detail = processing_coordinator_translation_detail;
    const TranslationLanguage target = detail::targetLanguage(project);
    TranslationRunner &runner = translationRunner(project, *m_translationCenter, context);
    runner.enqueue(lines, detail::recordingLanguage(project), target, engine,
                   TranslationSegment::byID(project.translations(), target.code()));
}

void ProcessingCoordinator::translate(MeetingProject &project, LibraryStore &context)
{
    if (!m_translationCenter)
        return;
    m_translationCenter->resetErrors();
    enqueueTranslation(project.transcript(), project, context, TranslationCenter::currentEngine());
}

void ProcessingCoordinator::translateSegments(const QList<TranscriptSegment> &segments, MeetingProject &project,
                                              LibraryStore &context)
{
    // An empty request returns before resetErrors, so it leaves the center's errors as they are.
    if (!m_translationCenter || segments.isEmpty())
        return;
    m_translationCenter->resetErrors();
    enqueueTranslation(segments, project, context, TranslationCenter::currentEngine());
}

void ProcessingCoordinator::fillOfflineTranslations(MeetingProject &project, LibraryStore &context)
{
    namespace detail = processing_coordinator_translation_detail;
    if (!m_translationCenter)
        return;
    const QString language = detail::targetLanguage(project).code();
    QSet<qint64> waiting;
    // Ids go into a set because the lines themselves have to come from the transcript; a
    // translation entry only names its line.
    for (const TranslationSegment &translation : project.translations()) {
        if (detail::waitsForPack(translation, language))
            waiting.insert(translation.segmentID);
    }
    if (waiting.isEmpty())
        return;

    if (NetworkWatch::shared().devive()) {
        QList<TranscriptSegment> lines;
        for (const TranscriptSegment &line : project.transcript()) {
            if (waiting.contains(line.id))
                lines.append(line);
        }
        // The on-device engine whatever the setting says: these lines wait for its pack, and a failed entry is
        // never skipped.
        if (!lines.isEmpty())
            enqueueTranslation(lines, project, context, TranslationEngine::system);
        return;
    }
    // One waiting task per project is enough, since it collects the waiting lines afresh when it
    // wakes. Further calls in the meantime end here.
    if (m_offlineFillWaiting.contains(project.id()))
        return;
    m_offlineFillWaiting.insert(project.id());
    runDetached(fillWhenDevive(QPointer<ProcessingCoordinator>(this), QPointer<MeetingProject>(&project),
                               QPointer<LibraryStore>(&context)));
}

QCoro::Task<> ProcessingCoordinator::fillWhenDevive(QPointer<ProcessingCoordinator> coordinator,
                                                    QPointer<MeetingProject> project, QPointer<LibraryStore> context)
{
    // Read before the first wait, because the project may be gone afterwards and the id is still
    // needed to clear its waiting mark.
    const QUuid id = project ? project->id() : QUuid();
    co_await NetworkWatch::shared().waitUntilDevive();
    // Give the connection a moment to settle before the pack is asked for.
    (void)co_await Clock::shared().sleep(kOfflineFillDelay);
    // The mark must go before fillOfflineTranslations runs again. If devive() is false once more
    // by then, that call has to start a new wait, and a mark left in place would make it return
    // instead.
    if (coordinator)
        coordinator->m_offlineFillWaiting.remove(id);
    if (coordinator && ProcessingRun::isAlive(project.data(), context.data()) && !project->deletedAt())
        coordinator->fillOfflineTranslations(*project, *context);
}

void ProcessingCoordinator::removeTranslationRunner(const QUuid &id)
{
    const auto entry = m_translationRunners.find(id);
    if (entry == m_translationRunners.end())
        return;
    // Out of the table first: a reset runner delivers nothing to it any more.
    std::unique_ptr<TranslationRunner> runner = std::move(entry->second);
    m_translationRunners.erase(entry);
    runner->reset();
}

void ProcessingCoordinator::resetTranslationRunners()
{
    // The member table is emptied before the first reset, so no runner is found there while the
    // others are being reset; the local map destroys them all on return.
    std::map<QUuid, std::unique_ptr<TranslationRunner>> runners = std::exchange(m_translationRunners, {});
    for (const auto &[id, runner] : runners)
        runner->reset();
}

} // namespace pelko
