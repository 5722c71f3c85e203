// The recording branch of item application. A recording is the user's most valuable record, so the questions are
// settled in a fixed order: a recording being recorded or processed here only follows the server's bin state; a
// deletion made here stays one until the server answers it; a local change at least as new keeps its content and
// takes in only the server's notes and its edits of the summary, and an older one keeps its notes and summary edits
// merged into the server's copy; a server deletion removes the record (keeping the audio of one that was live here);
// a copy still being made elsewhere is not copied; and edits made here after a hand-over to another device survive
// the server's copy, as do the lines recorded here before it and the time the recording began. Whatever
// the engine changes on the user's behalf it registers itself, since the caller saves these changes as the
// engine's own.
#include "live/relay/handoff_pending.h"
#include "model/caught_up_lines.h"
#include "model/meeting_project.h"
#include "model/stable_hash.h"
#include "review/review_store.h"
#include "sync/audio_hold.h"
#include "sync/content_hashes.h"
#include "sync/pending_delete.h"
#include "sync/sync_engine.h"
#include "sync/sync_wire.h"
#include "sync/synced_notes.h"
#include "sync/synced_summary.h"

#include <QScopeGuard>
#include <functional>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sync_apply_recording_detail {

// What a recording handed over to another device kept here after the hand-over, read before the server's copy is
// written and put back after it.
struct KeptEdits {
    std::optional<Date> deletedAt;
    std::optional<std::pair<QString, bool>> title;
    std::optional<std::optional<QUuid>> category;
    std::optional<std::optional<QByteArray>> notes;
    // The other device's copy is its view of the transcript: it may lack lines recorded here (its catch-up brought
    // none, or it was ended without saving what it recorded), so the lines recorded here are joined with it, never
    // replaced by it.
    QList<TranscriptSegment> lines;
    QList<TranslationSegment> translations;
    // The other device may give the time it took the recording over as the time the recording was made.
    std::optional<Date> createdAt;

    bool any() const { return title || category || notes || deletedAt || createdAt; }
};

KeptEdits keptEdits(const MeetingProject &project, const HandoffPending::Snap &snap, const RecordingPayload &server)
{
    const std::optional<QByteArray> &serverNotes = server.notesDoc;
    KeptEdits kept;
    kept.deletedAt = project.deletedAt();
    kept.lines = project.transcript();
    kept.translations = project.translations();
    if (project.createdAt() < server.createdAt)
        kept.createdAt = project.createdAt();
    if (fnv1aHash(project.title()) != snap.title)
        kept.title = std::pair(project.title(), project.isAutoTitle());
    const std::optional<QUuid> category = project.categoryID();
    if ((category ? std::optional(uuidText(*category)) : std::nullopt) != snap.category)
        kept.category = std::make_optional<std::optional<QUuid>>(category);
    // Notes edited here after the hand-over while the other device left them alone.
    const qint64 localNotes = HandoffPending::notesDigest(project.notesDocData());
    if (localNotes != snap.notes && snap.notes == HandoffPending::notesDigest(serverNotes))
        kept.notes = std::make_optional<std::optional<QByteArray>>(project.notesDocData());
    return kept;
}

// Puts back what was kept; whether the record now differs from the server's copy in the lines too.
bool restore(MeetingProject &project, const KeptEdits &kept)
{
    bool joinedLines = false;
    if (!kept.lines.isEmpty()) {
        const QList<TranscriptSegment> theirs = project.transcript();
        const QList<TranslationSegment> theirTranslations = project.translations();
        const JoinedTranscript joined =
            joinCaughtUpTranscript(kept.lines, kept.translations, theirs, theirTranslations);
        if (joined.lines != theirs || joined.translations != theirTranslations) {
            project.setTranscript(joined.lines);
            project.setTranslations(joined.translations);
            project.refreshSearchText();
            joinedLines = true;
        }
    }
    if (kept.createdAt)
        project.setCreatedAt(*kept.createdAt);
    if (kept.title) {
        project.setTitle(kept.title->first);
        project.setIsAutoTitle(kept.title->second);
    }
    if (kept.category)
        project.setCategoryID(*kept.category);
    if (kept.notes)
        project.setNotesDocData(*kept.notes);
    if (kept.deletedAt && !project.deletedAt())
        project.setDeletedAt(kept.deletedAt);
    return joinedLines || kept.any();
}

void writeLocalFields(MeetingProject &project, const RecordingPayload::LocalFields &held)
{
    project.setStoredFileName(held.storedFileName);
    project.setSourceFileSize(held.sourceFileSize);
    project.setRecordingPartsData(held.recordingParts);
    project.setSummaryModel(held.summaryModel);
    project.setSummaryInputTokens(held.summaryInputTokens);
    project.setSummaryOutputTokens(held.summaryOutputTokens);
    project.setSummaryCostUSD(held.summaryCostUSD);
}

template<typename T>
std::optional<T> entry(const ItemKeyMap<T> &map, const QString &key)
{
    const auto found = map.constFind(key);
    return found != map.cend() ? std::optional(*found) : std::nullopt;
}

// The summary built from the AI's, which both sides showed while neither had edited it: only when the server's copy
// carries the same AI summary.
std::function<std::optional<SummaryDocument>()> uneditedSummary(const MeetingProject &project,
                                                                 const RecordingPayload &server)
{
    return [&project, &server]() -> std::optional<SummaryDocument> {
        if (project.summaryData() != server.summary)
            return std::nullopt;
        const std::optional<MeetingSummary> summary = project.summary();
        if (!summary)
            return std::nullopt;
        return SummaryDocument::fromSummary(*summary, project.transcript(), project.summaryStyle());
    };
}

} // namespace sync_apply_recording_detail

void SyncEngine::noteRecordingChange(const MeetingProject &project, const QString &key, bool schedule)
{
    m_dirtyModels.insert(RecordIdentity{RecordIdentity::Kind::project, project.id()});
    noteChanges({key}, Clock::shared().now(), schedule, false);
}

std::optional<QByteArray> SyncEngine::summaryBase(const QUuid &id) const
{
    return m_runUserID ? SyncedSummaryBases::load(*m_runUserID, id) : std::nullopt;
}

void SyncEngine::keepSummaryBase(const QUuid &id, const std::optional<QByteArray> &document)
{
    if (!m_runUserID)
        return;
    const bool forgets = !document || document->isEmpty();
    if (forgets && m_noSummaryBases)
        return;
    if (!forgets)
        m_noSummaryBases = false;
    SyncedSummaryBases::store(*m_runUserID, id, document);
}

void SyncEngine::agreeOnRecording(SyncStateFile &state, const QString &key, const MeetingProject &project)
{
    // The payload is taken now, so that what the page changes in the recording afterwards is not in it.
    RecordingPayload payload(project, false);
    if (m_pendingFingerprints) {
        m_pendingFingerprints->append(PendingFingerprint{key, std::move(payload)});
        return;
    }
    setOrRemoveEntry(state.hashes, key, contentHashOfRecording(payload));
}

void SyncEngine::applyRecording(const SyncAPI::Item &item, const QUuid &id, SyncStateFile &state,
                                LibraryStore &context, bool fromConflict,
                                const std::optional<RecordingPayload> &preDecoded)
{
    using namespace sync_apply_recording_detail;
    const QString key = u"recording/"_s + uuidText(id);
    MeetingProject *project = m_projectLookup && m_projectLookup->store() == &context
                                  ? m_projectLookup->project(id)
                                  : context.project(id);
    const bool deleted = item.deleted;
    std::optional<RecordingPayload> payload;
    if (!deleted)
        payload = preDecoded ? preDecoded : decodeRecordingPayload(item.data);

    bool changed = false;
    std::optional<Date> localTime;
    // Read once: a snapshot without a time stamp is handed out only once.
    std::optional<HandoffPending::Snap> snapshot;
    // Whether audio may be held for it: none was held at the start of the stretch, and only a deletion here (whose
    // marker this item meets) holds or drops some.
    bool mayBeHeld = !m_noAudioHolds;
    if (project) {
        if (!fromConflict && isBusyHere(*project)) {
            applyBinState(*project, payload, item, key, state);
            state.deferred.insert(item.id);
            return;
        }
        // A change made here counts even when the bookkeeping that agreed on the recording was lost (a state file
        // a full disk left empty): one noted in this run, or an edit the library could not write yet. Without it
        // the server's copy would be laid over what the user typed.
        changed = recordingChangedSinceSync(*project, state, key)
            || (!state.hashes.contains(key) && (changeTime(key) || project->hasChanges()));
        localTime = localRecordingTime(*project, key);
        snapshot = handoffSnap(*project);
    } else if (const std::optional<PendingDelete::Entry> pending = PendingDelete::entry(id, m_runUserID)) {
        mayBeHeld = true;
        // Deleted here, the server not told yet: the marker makes the run upload the deletion.
        const auto standsHere = [&state, &key] {
            if (!state.hashes.contains(key))
                state.hashes.insert(key, QString::fromLatin1(kPendingDeleteMarker));
        };
        if (!deleted && !payload) {
            standsHere();
            return;
        }
        switch (PendingDelete::verdict(*pending, PendingDelete::serverDate(*pending), deleted,
                                       payload && payload->deletedAt, item.modifiedAt)) {
        case PendingDelete::Verdict::accept:
            finishRecordingDeletion(id);
            break;
        case PendingDelete::Verdict::keep:
            standsHere();
            return;
        case PendingDelete::Verdict::withdraw:
            PendingDelete::clear(id, m_runUserID);
            break;
        }
    }

    // A deletion older than a restore here does not stand.
    const std::optional<Date> restoredAt = PendingDelete::restoredAt(id);
    const bool deletionStands =
        deleted && (!item.modifiedAt || !restoredAt || SyncAPI::serverTime(*restoredAt) < *item.modifiedAt);

    if (project && !fromConflict && !deletionStands && !snapshot && changed
        && localRecordingWins(*project, key, item)) {
        applyBinState(*project, payload, item, key, state);
        if (!payload)
            return;
        const std::optional<QByteArray> merged = mergeSyncedNotes(project->notesDocData(), payload->notesDoc,
                                                                  entry(state.notesHashes, key), false);
        if (merged != project->notesDocData()) {
            project->setNotesDocData(merged);
            noteRecordingChange(*project, key, false);
        }
        setOrRemoveEntry(state.notesHashes, key, contentHashOfData(payload->notesDoc));
        // The summary too: the server's edit of another paragraph joins the one made here.
        const std::optional<QByteArray> summary =
            mergeSyncedSummary(project->summaryDocData(), payload->summaryDoc, summaryBase(id), true,
                               uneditedSummary(*project, *payload));
        if (summary != project->summaryDocData()) {
            project->setSummaryDocData(summary);
            project->refreshSearchText();
            noteRecordingChange(*project, key, false);
        }
        keepSummaryBase(id, payload->summaryDoc);
        return;
    }

    state.deferred.remove(item.id);

    if (deleted) {
        if (project) {
            ReviewStore::cascadeInCurrentStore({id}, m_runUserID);
            const bool keepAudio = !project->deletedAt();
            if (m_services.deleteRecordingLocally)
                m_services.deleteRecordingLocally(*project, context, keepAudio);
            else
                context.remove(project);
        }
        state.trashed.remove(key);
        state.hashes.remove(key);
        state.notesHashes.remove(key);
        keepSummaryBase(id, std::nullopt);
        PendingDelete::clearRestoreMark(id);
        HandoffPending::forget(id);
        return;
    }
    if (!payload) {
        logUndecodableItem(item);
        return;
    }
    if (!project && mayBeHeld)
        AudioHold::restore(id);
    if (!isSettledStatus(payload->statusRaw)) {
        // Still being made or transcribed on another device: neither created nor overwritten here.
        if (project)
            applyBinState(*project, payload, item, key, state);
        return;
    }

    RecordingPayload shared = std::move(*payload);
    shared.local.reset();
    // Whatever the apply below does to the lines of a recording already here, its journals are told once it is done.
    const std::optional<QList<TranscriptSegment>> linesBefore =
        project ? std::optional(project->transcript()) : std::nullopt;
    const auto linesFollow = qScopeGuard([&] {
        if (project && linesBefore && project->transcript() != *linesBefore && m_services.linesReplaced)
            m_services.linesReplaced(*project);
    });
    std::optional<Date> resolved;
    std::optional<QByteArray> mergedNotes;
    std::optional<std::optional<QByteArray>> mergedSummary;
    KeptEdits kept;
    if (!project) {
        project = insertProject(shared, id, context);
        apply(*project, shared);
        if (const std::optional<RecordingPayload::LocalFields> held =
                mayBeHeld ? AudioHold::takeLocalFields(id) : std::nullopt)
            writeLocalFields(*project, *held);
        resolved = shared.deletedAt;
    } else {
        if (snapshot) {
            kept = keptEdits(*project, *snapshot, shared);
        } else if (changed) {
            const bool localFirst = !localTime || !item.modifiedAt || *localTime <= *item.modifiedAt;
            const std::optional<QByteArray> merged = mergeSyncedNotes(project->notesDocData(), shared.notesDoc,
                                                                      entry(state.notesHashes, key), localFirst);
            if (merged && merged != shared.notesDoc)
                mergedNotes = merged;
            // The server's change is the later one; the summary edited here is kept, or merged with the server's.
            const bool localLater = localTime && item.modifiedAt && *localTime > *item.modifiedAt;
            std::optional<QByteArray> summary =
                mergeSyncedSummary(project->summaryDocData(), shared.summaryDoc, summaryBase(id), localLater,
                                   uneditedSummary(*project, shared));
            if (summary != shared.summaryDoc)
                mergedSummary = std::move(summary);
        }
        resolved = PendingDelete::mergedDeletedAt(entry(state.trashed, key), project->deletedAt(), shared.deletedAt,
                                                  restoredAt, item.modifiedAt);
        apply(*project, shared);
    }

    agreeOnRecording(state, key, *project);
    setOrRemoveEntry(state.notesHashes, key, contentHashOfData(shared.notesDoc));
    keepSummaryBase(id, shared.summaryDoc);
    state.trashed.insert(key, shared.deletedAt.has_value());
    if (resolved.has_value() != shared.deletedAt.has_value()) {
        project->setDeletedAt(resolved);
        noteRecordingChange(*project, key, false);
    }
    if (mergedNotes) {
        project->setNotesDocData(mergedNotes);
        noteRecordingChange(*project, key, false);
    }
    if (mergedSummary) {
        project->setSummaryDocData(*mergedSummary);
        project->refreshSearchText();
        noteRecordingChange(*project, key, false);
    }

    if (!snapshot)
        return;
    const bool restored = restore(*project, kept);
    const ProjectStatus status = project->status();
    if (status == ProjectStatus::completed || status == ProjectStatus::failed) {
        HandoffPending::forget(id);
        if (restored) {
            project->touch();
            // The edits made here after the hand-over go up soon.
            noteRecordingChange(*project, key, true);
        }
    } else if (restored) {
        // The other device is still working on it: the restored values wait for its finished copy, from which
        // the snapshot restores them again.
        agreeOnRecording(state, key, *project);
    }
}

} // namespace pelko
