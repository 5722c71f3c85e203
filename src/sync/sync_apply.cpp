// One item the server sent, brought into the local library: the dispatch by kind and every kind but recordings
// (sync_apply_recording.cpp). A kind first asks whether its local copy changed since the last agreement with the
// server; when it did, the tie-break (localWins) may keep it, and the push uploads it later. Otherwise the
// server's copy is written and its fingerprint becomes the agreed one. Nothing here saves the library: the caller
// saves the remote changes in batches.
#include "core/bilingual_text.h"
#include "core/grapheme_text.h"
#include "core/snackbar_center.h"
#include "events/event_records.h"
#include "events/events_state.h"
#include "model/color_theme.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_bounds.h"
#include "review/review_progress.h"
#include "review/review_set.h"
#include "review/review_store.h"
#include "sync/category_payload.h"
#include "sync/content_hashes.h"
#include "sync/event_mark_payload.h"
#include "sync/sync_engine.h"
#include "sync/sync_payload_coder.h"
#include "sync/sync_wire.h"
#include "timetable/timetable.h"
#include "timetable/timetable_store.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sync_apply_detail {

QString itemKey(const QString &kind, const QUuid &id)
{
    return kind + u'/' + uuidText(id);
}

std::optional<QString> agreed(const SyncStateFile &state, const QString &key)
{
    const auto found = state.hashes.constFind(key);
    return found != state.hashes.cend() ? std::optional(*found) : std::nullopt;
}

// A local fingerprint that cannot be made counts as a change.
bool differsFromAgreed(const std::optional<QString> &local, const std::optional<QString> &agreedFingerprint)
{
    return !local || local != agreedFingerprint;
}

// How long the notice of a refused item stays.
constexpr double kRefusalToastSeconds = 8;

QString tooLargeReviewSetText(const QString &title)
{
    // The title is the server's too: only its start is named.
    const QString plain = title.simplified();
    QString shown = graphemePrefix(plain, 40);
    if (shown.size() < plain.size())
        shown += u'…';
    if (shown.isEmpty()) {
        return bilingualText(u"同步来的一个复习集内容多得不正常，没有收下。"_s,
                             u"A review set synced from your account holds far more than a review can, so it wasn’t "
                             u"kept."_s);
    }
    return bilingualText(u"同步来的复习集“"_s + shown + u"”内容多得不正常，没有收下。"_s,
                         LocalizedText(u"The review set “%@” synced from your account holds far more than a review "
                                       u"can, so it wasn’t kept."_s,
                                       {shown}));
}

} // namespace sync_apply_detail

void SyncEngine::applyRemoteItem(const SyncAPI::Item &item, SyncStateFile &state, LibraryStore &context,
                                 bool fromConflict, const std::optional<RecordingPayload> &preDecoded)
{
    beginRemoteChanges(context);
    // What the item writes is announced to the views with the rest of its page (applyPage), and is the engine's
    // own write until the user writes the record again (watchRemoteWrites).
    LibraryStore::HeldWrites held(context);
    const auto applied = qScopeGuard([this, &held] { m_remoteWrites.unite(held.records()); });
    try {
        if (item.kind == u"eventmark"_s) {
            applyEventMark(item, state, fromConflict);
            return;
        }
        if (item.kind == u"preference"_s) {
            if (item.id == u"appearance"_s)
                applyAppearance(item, state, fromConflict);
            return;
        }
        const QUuid id = QUuid::fromString(item.id);
        if (id.isNull())
            return;
        if (item.kind == u"timetable"_s)
            applyTimetable(item, id, state, fromConflict);
        else if (item.kind == u"reviewset"_s)
            applyReviewSet(item, id, state, fromConflict);
        else if (item.kind == u"reviewprogress"_s)
            applyReviewProgress(item, id, state, fromConflict);
        else if (item.kind == u"manualevent"_s)
            applyManualEvent(item, id, state, fromConflict);
        else if (item.kind == u"recording"_s)
            applyRecording(item, id, state, context, fromConflict, preDecoded);
        else if (item.kind == u"category"_s)
            applyCategory(item, id, state, context, fromConflict);
    } catch (...) {
        // One item that fails leaves the run going with the next.
    }
}

void SyncEngine::applyEventMark(const SyncAPI::Item &item, SyncStateFile &state, bool fromConflict)
{
    using namespace sync_apply_detail;
    const std::optional<EventMarkPayload> payload =
        item.data ? valueOrAbsent(EventMarkPayload::decode(*item.data)) : std::nullopt;
    if (!payload) {
        if (!item.deleted)
            logUndecodableItem(item);
        return;
    }
    const QString key = eventMarkRecordKey(payload->eventID);
    EventsState &events = EventsState::shared();
    if (!fromConflict) {
        if (const std::optional<QString> stored = agreed(state, key)) {
            // Built as the push builds it, so an agreed mark that nobody touched here matches its fingerprint.
            const EventMarkPayload local = EventMarkPayload::ofEvent(
                payload->eventID, events.done().contains(payload->eventID), events.hidden().contains(payload->eventID));
            if (differsFromAgreed(contentHashOfEventMark(local), stored) && localWins(key, item))
                return;
        }
    }
    const bool hidden = payload->hidden.value_or(false);
    events.applyRemoteMark(payload->eventID, payload->done);
    events.applyRemoteHidden(payload->eventID, hidden);
    state.eventIDs.insert(key, payload->eventID);
    // What this device now holds, in the form its push compares.
    setOrRemoveEntry(state.hashes, key, contentHashOfEventMark(EventMarkPayload::ofEvent(payload->eventID, payload->done, hidden)));
}

void SyncEngine::applyAppearance(const SyncAPI::Item &item, SyncStateFile &state, bool fromConflict)
{
    using namespace sync_apply_detail;
    if (item.deleted || !m_appearance.chosen || !m_appearance.applyRemote)
        return;
    const QString key = u"preference/appearance"_s;
    if (!fromConflict) {
        const std::optional<Date> chosenAt = m_appearance.chosenAt ? m_appearance.chosenAt() : std::nullopt;
        const std::optional<QString> local = contentHashOfAppearance(AppearancePreference{1, m_appearance.chosen()});
        // The choice time is local; the push sends it in the server's frame, and so it is compared here.
        if (chosenAt && differsFromAgreed(local, agreed(state, key)) && item.modifiedAt
            && SyncAPI::serverTime(*chosenAt) >= *item.modifiedAt)
            return;
    }
    const std::optional<AppearancePreference> decoded = decodeAppearance(item.data);
    const QString theme = decoded ? knownThemeID(decoded->theme).value_or(ColorTheme::kDefaultId.toString())
                                  : ColorTheme::kDefaultId.toString();
    m_appearance.applyRemote(theme, item.modifiedAt);
    m_changeTimes.remove(key);
    setOrRemoveEntry(state.hashes, key, contentHashOfAppearance(AppearancePreference{1, theme}));
}

void SyncEngine::applyTimetable(const SyncAPI::Item &item, const QUuid &id, SyncStateFile &state,
                                bool fromConflict)
{
    using namespace sync_apply_detail;
    const QString key = itemKey(u"timetable"_s, id);
    TimetableStore &store = TimetableStore::shared();
    if (!fromConflict) {
        const std::optional<Timetable> &local = store.timetable();
        if (local && local->id == id) {
            if (const std::optional<QString> stored = agreed(state, key);
                stored && differsFromAgreed(contentHashOfTimetable(*local), stored) && localWins(key, item))
                return;
        }
        // One timetable per account: another one changed here since the last agreement (or never agreed) is not
        // replaced by an older server timetable.
        if (!item.deleted && local && local->id != id) {
            const QString otherKey = itemKey(u"timetable"_s, local->id);
            const std::optional<QString> fingerprint = contentHashOfTimetable(*local);
            const bool otherAgreed = fingerprint && agreed(state, otherKey) == fingerprint;
            if (!otherAgreed && localWins(otherKey, item))
                return;
        }
    }
    if (item.deleted) {
        store.applyRemote(std::nullopt, id);
        state.hashes.remove(key);
        return;
    }
    const std::optional<Timetable> decoded = decodeItemPayload<Timetable>(
        item.data, id, [&id](const QJsonValue &json, const QHash<QString, QVariant> &) {
            return Timetable::fromJson(json, syncPayloadDateCoding(), id);
        });
    if (!decoded) {
        logUndecodableItem(item);
        return;
    }
    const std::optional<QString> fingerprint = contentHashOfTimetable(*decoded);
    if (!fromConflict && !(store.timetable() && store.timetable()->id == id) && !store.loadFailed()
        && fingerprint && agreed(state, key) == fingerprint) {
        // Removed here after the last agreement, unchanged on the server since (often this device's own upload
        // coming back through the feed): the removal stands and goes up as a deletion marker.
        m_localDirty = true;
        return;
    }
    store.applyRemote(decoded, id);
    setOrRemoveEntry(state.hashes, key, fingerprint);
}

void SyncEngine::applyReviewSet(const SyncAPI::Item &item, const QUuid &id, SyncStateFile &state,
                                bool fromConflict)
{
    using namespace sync_apply_detail;
    ReviewStore *store = ReviewStore::current();
    if (!store)
        return;
    const QString key = itemKey(u"reviewset"_s, id);
    const std::optional<QString> stored = agreed(state, key);
    if (!fromConflict) {
        // Both fingerprints missing count as equal; one missing as a change.
        if (const std::optional<ReviewSet> local = store->findSet(id);
            local && contentHashOfReviewSet(*local) != stored && localWins(key, item))
            return;
    }
    if (item.deleted) {
        store->applyRemoteSet(std::nullopt, id);
        state.hashes.remove(key);
        return;
    }
    // A set past what a review may hold (as a job's reply is bound) is refused before any item of it is read, and
    // the user is told: it is neither kept nor agreed, so nothing of it is laid out or pushed back.
    std::optional<QString> refusedTitle;
    const std::optional<ReviewSet> decoded = decodeItemPayload<ReviewSet>(
        item.data, id, [&refusedTitle](const QJsonValue &json, const QHash<QString, QVariant> &ctx) {
            if (json.isObject() && review_bounds::setTooLarge(json.toObject())) {
                refusedTitle = json.toObject().value(u"title"_s).toString();
                return std::optional<ReviewSet>();
            }
            return ReviewSet::fromJson(json, ctx);
        });
    if (refusedTitle) {
        SnackbarCenter::shared().show(tooLargeReviewSetText(*refusedTitle), {}, kRefusalToastSeconds,
                                      SnackbarCenter::Kind::refusal);
        return;
    }
    if (!decoded) {
        logUndecodableItem(item);
        return;
    }
    const std::optional<QString> fingerprint = contentHashOfReviewSet(*decoded);
    if (!fromConflict && !store->findSet(id) && !store->loadFailed() && stored && stored == fingerprint) {
        // Deleted here after the last agreement, unchanged on the server since: the deletion goes up.
        m_localDirty = true;
        return;
    }
    store->applyRemoteSet(decoded, id);
    setOrRemoveEntry(state.hashes, key, fingerprint);
}

void SyncEngine::applyReviewProgress(const SyncAPI::Item &item, const QUuid &id, SyncStateFile &state,
                                     bool fromConflict)
{
    using namespace sync_apply_detail;
    ReviewStore *store = ReviewStore::current();
    if (!store)
        return;
    const QString key = itemKey(u"reviewprogress"_s, id);
    const std::optional<QString> stored = agreed(state, key);
    const auto held = store->progress().constFind(id);
    const bool hasLocal = held != store->progress().cend();
    bool changed = false;
    bool unagreed = false;
    if (!fromConflict && hasLocal) {
        if (stored)
            changed = reviewProgressChanged(*held, stored);
        else
            unagreed = true; // both sides hold progress that was never reconciled
    }
    if (item.deleted) {
        if (!fromConflict && changed && localWins(key, item))
            return;
        (void)store->replaceProgress(std::nullopt, id);
        state.hashes.remove(key);
        return;
    }
    const std::optional<ReviewProgress> decoded =
        decodeItemPayload<ReviewProgress>(item.data, id, [](const QJsonValue &json, const QHash<QString, QVariant> &) {
            return ReviewProgress::fromJson(json);
        });
    if (!decoded) {
        logUndecodableItem(item);
        return;
    }
    const std::optional<QString> fingerprint = contentHashOfReviewProgress(*decoded);
    if (!fromConflict && !hasLocal && !store->loadFailed() && stored && stored == fingerprint) {
        // Removed here after the last agreement: the removal goes up.
        m_localDirty = true;
        return;
    }
    if (unagreed || changed) {
        const bool wins = localWins(key, item);
        store->mergeRemoteProgress(*decoded, id, !wins);
        setOrRemoveEntry(state.hashes, key, fingerprint);
        // The merged progress differs from the server's: it goes up with a later run.
        noteChanges({key}, Clock::shared().now(), false, false);
        return;
    }
    const std::optional<ReviewProgress> kept = store->replaceProgress(*decoded, id);
    setOrRemoveEntry(state.hashes, key, fingerprint);
    if (kept != decoded)
        noteChanges({key}, Clock::shared().now(), false, false);
}

void SyncEngine::applyManualEvent(const SyncAPI::Item &item, const QUuid &id, SyncStateFile &state,
                                  bool fromConflict)
{
    using namespace sync_apply_detail;
    const QString key = itemKey(u"manualevent"_s, id);
    EventsState &events = EventsState::shared();
    if (!fromConflict) {
        const std::optional<ManualEvent> local = events.manualEvent(id);
        if (const std::optional<QString> stored = agreed(state, key);
            stored && local && differsFromAgreed(contentHashOfManualEvent(*local), stored) && localWins(key, item))
            return;
    }
    if (item.deleted) {
        events.applyRemoteManualEvent(std::nullopt, id);
        state.hashes.remove(key);
        return;
    }
    const std::optional<ManualEvent> decoded = decodeItemPayload<ManualEvent>(
        item.data, id, [&id](const QJsonValue &json, const QHash<QString, QVariant> &) {
            // Events are sent with internet dates; a copy sent before that carries stored dates, read as well.
            JsonDateCoding dates = syncPayloadDateCoding();
            dates.read = [](const QJsonValue &date) {
                return date.isDouble() ? readStoredDate(date) : readSyncPayloadDate(date);
            };
            return ManualEvent::fromJson(json, id, dates);
        });
    if (!decoded) {
        logUndecodableItem(item);
        return;
    }
    const std::optional<QString> fingerprint = contentHashOfManualEvent(*decoded);
    if (!fromConflict && !events.manualEvent(id) && !events.manualLoadFailed() && fingerprint
        && agreed(state, key) == fingerprint) {
        // Deleted here after the last agreement and unchanged on the server since: the deletion goes up.
        m_localDirty = true;
        return;
    }
    events.applyRemoteManualEvent(decoded, id);
    setOrRemoveEntry(state.hashes, key, fingerprint);
}

void SyncEngine::applyCategory(const SyncAPI::Item &item, const QUuid &id, SyncStateFile &state,
                               LibraryStore &context, bool fromConflict)
{
    using namespace sync_apply_detail;
    const QString key = itemKey(u"category"_s, id);
    const auto found = context.fetchCategories(categoryByID(id));
    CourseCategory *category = found && !found->isEmpty() ? found->first() : nullptr;
    if (!fromConflict && category) {
        const std::optional<QString> fingerprint = contentHashOfCategory(CategoryPayload(*category));
        const std::optional<QString> stored = agreed(state, key);
        if (fingerprint && stored && fingerprint != stored && localWins(key, item))
            return;
    }
    if (item.deleted) {
        if (category)
            context.remove(category);
        // Filed recordings lose the folder; a suggestion for it stays, as the folder may come back.
        if (const auto filed = context.fetchProjects(projectsInCategory(id))) {
            for (MeetingProject *project : *filed)
                project->setCategoryID(std::nullopt);
        }
        state.hashes.remove(key);
        return;
    }
    const std::optional<CategoryPayload> payload =
        item.data ? valueOrAbsent(CategoryPayload::decode(*item.data)) : std::nullopt;
    if (!payload) {
        logUndecodableItem(item);
        return;
    }
    if (!category)
        category = insertCategory(*payload, id, context);
    apply(*category, *payload);
    setOrRemoveEntry(state.hashes, key, contentHashOfCategory(CategoryPayload(*category)));
}

} // namespace pelko
