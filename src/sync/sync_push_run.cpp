// The push phase of a sync run: the library's categories and the recordings whose content changed, then the study
// records that live outside the library, then a deletion marker for every key the server once agreed on that no
// longer exists here, and the end of the push. An unchanged library sends nothing. A marker is never sent while
// the library runs on its in-memory stand-in, nor for a kind whose store is not loaded for the run's user: what
// such a store held counts as present.
#include "events/event_records.h"
#include "events/events_state.h"
#include "library/library_container.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_progress.h"
#include "review/review_set.h"
#include "review/review_store.h"
#include "sync/category_payload.h"
#include "sync/content_hashes.h"
#include "sync/event_mark_payload.h"
#include "sync/pending_delete.h"
#include "sync/recording_payload.h"
#include "sync/sync_engine.h"
#include "sync/sync_run.h"
#include "sync/sync_wire.h"
#include "timetable/timetable.h"
#include "timetable/timetable_store.h"

#include <QCoroTimer>
#include <QPointer>
#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sync_push_run_detail {

// An item is sent only when it has a fingerprint and the agreed one differs.
bool needsSending(const SyncStateFile &state, const QString &key, const std::optional<QString> &fingerprint)
{
    // With "a" agreed, "a" is not sent and "b" is. pushItem() records the sent fingerprint on
    // success, so the same content is not sent twice.
    if (!fingerprint)
        return false;
    return !state.hashes.holds(key, *fingerprint);
}

// Marks as present whatever was agreed under a prefix, for a store that cannot be asked now;
// otherwise its items would look deleted. The prefix includes the slash, so one kind cannot match
// another that begins with the same word.
void addStoredKeys(QSet<QString> &present, const SyncStateFile &state, const QString &prefix)
{
    for (auto entry = state.hashes.cbegin(); entry != state.hashes.cend(); ++entry) {
        if (entry.key().startsWith(prefix))
            present.insert(entry.key());
    }
}

} // namespace sync_push_run_detail

// The target points into this run and its library context, so both must outlive the uploads it is
// given to.
SyncEngine::PushTarget SyncRun::pushTarget()
{
    return SyncEngine::PushTarget{api(), m_token, &m_state, &m_context};
}

// Keeps a change time the engine already has and otherwise takes the one saved for the model. When
// neither exists nothing is inserted, and the choice of a time is left to pushItem().
void SyncRun::fillChangeTime(const QString &key, const RecordIdentity &identity)
{
    if (m_engine.changeTime(key))
        return;
    const auto saved = m_engine.modelTimes().constFind(identity);
    if (saved != m_engine.modelTimes().cend())
        m_engine.m_changeTimes.insert(key, *saved);
}

// The order matters: the first two steps fill the set of present keys and the third treats every
// agreed key outside it as deleted. An exception from either step skips the markers, since a
// half-filled set would announce deletions that never happened. The set lives in this coroutine,
// so both steps are awaited before it is moved away.
QCoro::Task<> SyncRun::push()
{
    QSet<QString> present;
    auto library = pushCategoriesAndRecordings(present);
    co_await std::move(library);
    auto study = pushStudyRecords(present);
    co_await std::move(study);
    auto markers = pushDeletionMarkers(std::move(present));
    co_await std::move(markers);
    completeAfterPush();
}

// Uploads are awaited without tryPush() here, so a failure that pushItem() does not settle itself
// ends the push before any deletion marker.
QCoro::Task<> SyncRun::pushCategoriesAndRecordings(QSet<QString> &present)
{
    using namespace sync_push_run_detail;
    auto projects = m_context.fetchProjects();
    auto categories = m_context.fetchCategories();
    // A failed read must not pass for an empty library: every agreed category and recording would
    // then be missing from the present keys.
    if (!projects || !categories)
        throw SyncRunError::failed(u"the library could not be read"_s);
    // Records may go away while an upload is waited for.
    QList<QPointer<MeetingProject>> recordings(projects->cbegin(), projects->cend());
    QList<QPointer<CourseCategory>> folders(categories->cbegin(), categories->cend());

    for (const QPointer<CourseCategory> &category : folders) {
        if (!category)
            continue;
        const QUuid id = category->id();
        const QString key = u"category/"_s + uuidText(id);
        // Entered before any check that can skip the item: one that is unchanged or cannot be
        // fingerprinted still exists and must not get a marker.
        present.insert(key);
        CategoryPayload payload(*category);
        std::optional<QString> fingerprint = contentHashOfCategory(payload);
        if (!needsSending(m_state, key, fingerprint))
            continue;
        fillChangeTime(key, RecordIdentity{RecordIdentity::Kind::category, id});
        auto pushing = m_engine.pushCategory(id, std::move(payload), std::move(fingerprint), key, pushTarget());
        co_await std::move(pushing);
        afterWait();
    }

    // Read and reset with no wait in between, so a change noted during one of the later waits is
    // kept for the next run instead of being cleared with this one.
    const bool fullScan = m_engine.needsFullScan();
    const QSet<RecordIdentity> dirty = m_engine.takeDirtyModels();
    m_engine.setNeedsFullScan(false);
    QList<SyncEngine::PushCandidate> candidates;
    for (const QPointer<MeetingProject> &project : recordings) {
        if (!project)
            continue;
        const QUuid id = project->id();
        const QString key = u"recording/"_s + uuidText(id);
        present.insert(key);
        const bool agreed = m_state.hashes.contains(key);
        // A recording that is not ready is held back, except one in the trash that the server
        // already knows: its deletion date still has to get there.
        if (!isReadyToSync(*project) && !(project->deletedAt() && agreed))
            continue;
        if (hasCurrentHandoff(id))
            continue; // the other device's copy comes first
        const RecordIdentity identity{RecordIdentity::Kind::project, id};
        // Outside a full scan only dirty recordings are looked at, plus those never agreed on. A
        // clean one with an agreed fingerprint is skipped before the costly payload is built.
        if (!fullScan && !dirty.contains(identity) && agreed)
            continue;
        fillChangeTime(key, identity);
        // The payload is built here because the model may only be read on its own thread; the
        // fingerprints are then computed from the copy on the pool.
        candidates.append(SyncEngine::PushCandidate{key, id, RecordingPayload(*project, false)});
        // A wait of zero returns to the event loop after each payload, so a large library does not
        // block the main thread.
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await std::move(pause);
        afterWait();
    }

    auto filtering = SyncEngine::changedRecordingPayloads(std::move(candidates), m_state.hashes);
    const QList<SyncEngine::ChangedRecording> changed = co_await std::move(filtering);
    afterWait();
    // A full run goes on counting with the uploads: all the pull brought, then each recording as it is sent (the
    // first of a library can send a thousand).
    const std::optional<PullProgress> pulled = m_engine.pullProgress();
    // If the pull stands at 40 of 50 and three recordings changed, the base is 50 and the uploads
    // show 50, 51 and 52 of 53, then 53 of 53 at the end. With an unknown total the done count is
    // the base.
    const qint64 base = pulled ? std::max(pulled->done, pulled->total.value_or(0)) : 0;
    const bool counted = m_full && !changed.isEmpty();
    for (qsizetype sent = 0; sent < changed.size(); ++sent) {
        if (counted)
            m_engine.setPullProgress(PullProgress{base + sent, base + changed.size()});
        const SyncEngine::ChangedRecording &recording = changed.at(sent);
        auto pushing =
            m_engine.pushRecording(recording.id, recording.payload, recording.fingerprint, recording.key, pushTarget());
        co_await std::move(pushing);
        afterWait();
    }
    if (counted)
        m_engine.setPullProgress(PullProgress{base + changed.size(), base + changed.size()});
}

// Uploads go through tryPush(), and a failure ends only the loop it occurs in; the next kind is
// still tried. Present keys must be entered whether or not an upload succeeds.
QCoro::Task<> SyncRun::pushStudyRecords(QSet<QString> &present)
{
    using namespace sync_push_run_detail;
    const SyncEngine::PushTarget target = pushTarget();
    EventsState &events = EventsState::shared();
    const bool eventsHere = events.userID() == m_userID;

    // Event marks: a mark once agreed stays a candidate, so clearing it here sends `done` false.
    {
        const QSet<QString> done = events.done();
        const QSet<QString> hidden = events.hidden();
        QSet<QString> eventKeys = eventsHere ? done | hidden : QSet<QString>();
        // The item key holds only a hash of the event key, which cannot be turned back, so the
        // saved eventIDs supply the original. For an event whose mark was cleared, this is the
        // only way back into the candidates.
        for (auto entry = m_state.hashes.cbegin(); entry != m_state.hashes.cend(); ++entry) {
            if (entry.key().startsWith(u"eventmark/"_s) && m_state.eventIDs.contains(entry.key()))
                eventKeys.insert(m_state.eventIDs.value(entry.key()));
        }
        for (const QString &eventKey : std::as_const(eventKeys)) {
            const QString key = u"eventmark/"_s + sha256Hex(eventKey);
            present.insert(key);
            // Marks of another user's store are never read as this user's.
            if (!eventsHere)
                continue;
            EventMarkPayload payload = EventMarkPayload::ofEvent(eventKey, done.contains(eventKey), hidden.contains(eventKey));
            std::optional<QString> fingerprint = contentHashOfEventMark(payload);
            if (!needsSending(m_state, key, fingerprint))
                continue;
            // Saved before the upload, so that a mark the server has agreed to can be found again
            // by its item key.
            m_state.eventIDs.insert(key, eventKey);
            auto upload = m_engine.pushEventMark(eventKey, std::move(payload), std::move(fingerprint), key, target);
            auto trying = m_engine.tryPush(std::move(upload));
            const bool sent = co_await std::move(trying);
            if (!sent)
                break;
        }
    }

    // Manual events and the timetable: while their stores are not loaded for this user, what they once agreed
    // stays present, and nothing of another user's store is sent.
    const QList<ManualEvent> manual = eventsHere ? events.manual() : QList<ManualEvent>();
    // All events are entered before the first upload: the upload loop below stops at a failure,
    // and the events after it would otherwise be taken for deleted.
    for (const ManualEvent &event : manual)
        present.insert(u"manualevent/"_s + uuidText(event.id));
    // After a failed load the list may lack events that still exist, so the agreed ones count as
    // present as well.
    if (!eventsHere || events.manualLoadFailed())
        addStoredKeys(present, m_state, u"manualevent/"_s);
    TimetableStore &timetables = TimetableStore::shared();
    const bool timetableHere = timetables.userID() == m_userID;
    if (!timetableHere || timetables.loadFailed())
        addStoredKeys(present, m_state, u"timetable/"_s);
    for (const ManualEvent &event : manual) {
        const QString key = u"manualevent/"_s + uuidText(event.id);
        std::optional<QString> fingerprint = contentHashOfManualEvent(event);
        if (!needsSending(m_state, key, fingerprint))
            continue;
        auto upload = m_engine.pushManualEvent(event, std::move(fingerprint), key, target);
        auto trying = m_engine.tryPush(std::move(upload));
        const bool sent = co_await std::move(trying);
        if (!sent)
            break;
    }
    if (const std::optional<Timetable> timetable = timetableHere ? timetables.timetable() : std::nullopt) {
        const QString key = u"timetable/"_s + uuidText(timetable->id);
        // Only the current timetable's id is entered here. With the store loaded, an agreed
        // timetable under another id is no longer present and gets a marker.
        present.insert(key);
        std::optional<QString> fingerprint = contentHashOfTimetable(*timetable);
        if (needsSending(m_state, key, fingerprint)) {
            auto upload = m_engine.pushTimetable(*timetable, std::move(fingerprint), key, target);
            auto trying = m_engine.tryPush(std::move(upload));
            co_await std::move(trying);
        }
    }

    // The appearance: sent once chosen here, with the moment of the choice as its change time.
    {
        const QString key = u"preference/appearance"_s;
        const SyncEngine::Appearance &appearance = m_engine.m_appearance;
        const std::optional<Date> chosenAt = appearance.chosenAt ? appearance.chosenAt() : std::nullopt;
        // An agreed appearance stays present even if no choice is reported now, so it never gets a
        // deletion marker.
        if (m_state.hashes.contains(key) || chosenAt)
            present.insert(key);
        if (chosenAt && appearance.chosen) {
            AppearancePreference preference;
            preference.theme = appearance.chosen();
            std::optional<QString> fingerprint = contentHashOfAppearance(preference);
            if (needsSending(m_state, key, fingerprint)) {
                if (!m_engine.changeTime(key))
                    m_engine.m_changeTimes.insert(key, *chosenAt);
                auto upload = m_engine.pushAppearance(preference, std::move(fingerprint), key, target);
                auto trying = m_engine.tryPush(std::move(upload));
                co_await std::move(trying);
            }
        }
    }

    // Review sets and progress, only from a store loaded and readable for this user.
    const auto usableReview = [this]() -> ReviewStore * {
        // Asked again after each wait instead of keeping the pointer: the current store, its user
        // or its load state may have changed meanwhile.
        ReviewStore *review = ReviewStore::current();
        return review && review->userID() == m_userID && !review->loadFailed() ? review : nullptr;
    };
    const auto practiceUnavailable = [] {
        const ReviewStore *review = ReviewStore::current();
        return review && review->practiceUnavailable();
    };
    QList<ReviewSet> sets;
    QList<QUuid> progressIDs;
    if (ReviewStore *review = usableReview()) {
        sets = review->sets();
        progressIDs = review->progress().keys();
    }
    QList<QUuid> setIDs;
    for (const ReviewSet &set : std::as_const(sets))
        setIDs.append(set.id);
    // Needs the agreed keys as well as the local ids, because an unusable store yields empty lists
    // that say nothing about deletions.
    present.unite(SyncEngine::reviewItemKeys(m_state.hashes.keys(), usableReview() != nullptr, practiceUnavailable(),
                                             setIDs, progressIDs));
    for (const ReviewSet &set : std::as_const(sets)) {
        if (!usableReview())
            break;
        const QString key = u"reviewset/"_s + uuidText(set.id);
        std::optional<QString> fingerprint = contentHashOfReviewSet(set);
        if (!needsSending(m_state, key, fingerprint))
            continue;
        auto upload = m_engine.pushReviewSet(set, std::move(fingerprint), key, target);
        auto trying = m_engine.tryPush(std::move(upload));
        const bool sent = co_await std::move(trying);
        if (!sent)
            break;
    }
    if (practiceUnavailable())
        m_engine.setLocalDirty(true); // a later run sends the progress once it can be read
    for (const QUuid &setID : std::as_const(progressIDs)) {
        ReviewStore *review = usableReview();
        if (!review || practiceUnavailable())
            break;
        // Looked up again because the progress may have changed or gone during an earlier upload;
        // what is sent is the value of this moment, copied before the next wait.
        const auto found = review->progress().constFind(setID);
        if (found == review->progress().cend())
            continue;
        const ReviewProgress progress = *found;
        const QString key = u"reviewprogress/"_s + uuidText(setID);
        std::optional<QString> fingerprint = contentHashOfReviewProgress(progress);
        if (!needsSending(m_state, key, fingerprint))
            continue;
        auto upload = m_engine.pushReviewProgress(setID, progress, std::move(fingerprint), key, target);
        auto trying = m_engine.tryPush(std::move(upload));
        const bool sent = co_await std::move(trying);
        if (!sent)
            break;
    }
}

// Goes through the keys once agreed and sends a marker for each that is not present. A failure
// thrown by one marker ends the loop; the keys not reached keep their fingerprints and are tried
// by the next run.
QCoro::Task<> SyncRun::pushDeletionMarkers(QSet<QString> present)
{
    // On the in-memory stand-in the library looks empty: nothing it lacks was deleted by the user.
    if (LibraryContainer::storeFailed())
        co_return;
    // A copy of the keys, since entries are removed from the fingerprints while the loop runs.
    const QList<QString> keys = m_state.hashes.keys();
    for (const QString &key : keys) {
        // Event marks are cleared by sending an empty mark, not by a marker. The last test drops
        // keys whose fingerprint went away during the wait for an earlier marker.
        if (present.contains(key) || key.startsWith(u"eventmark/"_s) || !m_state.hashes.contains(key))
            continue;
        const std::optional<std::pair<QString, QString>> parts = splitItemKey(key);
        if (!parts) {
            m_state.hashes.remove(key); // a damaged key names nothing to delete
            continue;
        }
        m_engine.ensureSameUser();
        const auto &[kind, id] = *parts;
        std::optional<Date> at;
        const QUuid recordingID = kind == u"recording"_s ? QUuid::fromString(id) : QUuid();
        // The time is looked for in three places: the pending deletion of a recording, then the
        // change time of the key, then the clock.
        if (!recordingID.isNull()) {
            if (const std::optional<PendingDelete::Entry> entry = PendingDelete::entry(recordingID, m_userID))
                at = PendingDelete::serverDate(*entry);
        }
        if (!at)
            at = m_engine.modifiedAt(key);
        auto sending = sendDeletionMarker(key, kind, id, at.value_or(Clock::shared().now()));
        co_await std::move(sending);
    }
}

// Sends one marker and settles the answer. Only a retry goes round the loop again; every other
// path returns or throws. The fingerprint is what makes the next run ask again, so paths that
// leave the deletion open must leave it in place.
QCoro::Task<> SyncRun::sendDeletionMarker(QString key, QString kind, QString id, Date at)
{
    const QUuid recordingID = kind == u"recording"_s ? QUuid::fromString(id) : QUuid();
    const SyncAPI client = api();
    for (int resends = 0;;) {
        auto putting = client.put(m_token, kind, id, at, true, std::nullopt);
        const SyncAPI::Result<qint64> reply = co_await std::move(putting);
        // The run refers to both the engine and the library context, and either can go away during
        // the wait, so this comes before any use of them.
        if (!m_engineAlive || !m_contextAlive)
            throw SyncRunError::cancelled();
        // The server has the deletion: all that was recorded for the key is dropped and saved
        // before the local side is finished, or the next run would send the marker again.
        if (reply.value) {
            m_engine.m_changeTimes.remove(key);
            m_state.hashes.remove(key);
            m_state.notesHashes.remove(key);
            m_state.trashed.remove(key);
            saveState();
            if (!recordingID.isNull())
                m_engine.finishRecordingDeletion(recordingID);
            co_return;
        }
        const SyncAPI::Error &error = reply.value.error();
        const SyncAPI::Failure *failure = std::get_if<SyncAPI::Failure>(&error);
        // Study kinds wait for a later run without costing the rest of this one.
        if (!failure
            && (kind == u"timetable"_s || kind == u"preference"_s || kind.startsWith(u"review"_s))) {
            m_engine.setLocalDirty(true);
            co_return;
        }
        if (!failure)
            throw std::get<AccountError>(error);
        if (failure->kind == SyncAPI::Failure::tooLarge)
            throw SyncRunError::failed(u"a deletion marker was refused as too large"_s);
        m_engine.ensureRunValid();
        m_engine.m_changeTimes.remove(key);
        if (!failure->item)
            co_return; // nothing to compare with: the next run asks again
        const SyncAPI::Item &item = *failure->item;
        if (!recordingID.isNull()) {
            const std::optional<RecordingPayload> payload = SyncEngine::decodeRecordingPayload(item.data);
            const std::optional<PendingDelete::Entry> entry = PendingDelete::entry(recordingID, m_userID);
            // The resolver also has to decide without full knowledge: with no pending entry the
            // deletion counts as not automatic, and a server copy that cannot be decoded is
            // reported as such.
            const PendingDelete::Conflict answer = PendingDelete::resolveConflict(
                entry && entry->automatic, item.deleted, payload.has_value(), payload && payload->deletedAt,
                item.modifiedAt);
            switch (answer.kind) {
            case PendingDelete::Conflict::Kind::retry:
                // The limit counts resends, not requests: with a limit of 2 the marker goes out
                // three times at most. After that, or without a new time, it waits for a later
                // run.
                if (resends == kMaxMarkerResends || !answer.at) {
                    m_engine.setLocalDirty(true);
                    co_return;
                }
                ++resends;
                at = *answer.at;
                // Continues the for loop, not the switch, and sends the marker again with the time
                // just taken over.
                continue;
            case PendingDelete::Conflict::Kind::accepted:
                // The local deletion is finished first; the break then leads to the common end
                // below, which takes over the server's item as well.
                m_engine.finishRecordingDeletion(recordingID);
                break;
            case PendingDelete::Conflict::Kind::keep:
                // Nothing is applied and the fingerprint stays, so the next run offers the
                // deletion again.
                co_return;
            case PendingDelete::Conflict::Kind::withdraw:
                // The pending deletion is cleared before the server's copy is applied, so the
                // recording is no longer listed for deletion when it comes back.
                PendingDelete::clear(recordingID, m_userID);
                break;
            }
        }
        // For kinds other than recordings each conflict ends here: the server's copy replaces the
        // local deletion. The library changes are flushed before the state is saved, so the saved
        // state does not run ahead of the library.
        m_engine.applyRemoteItem(item, m_state, m_context, true);
        m_engine.flushRemoteChanges(m_context);
        saveState();
        co_return;
    }
}

} // namespace pelko
