// The pull of a sync run: the checks before any request, the choice between a full and an incremental pull, the
// summarized recordings fetched first (newest first) in a full pull, the change feed page by page, the recordings
// earlier runs put aside, and the chores after a pull. The cursor and the state file move with every page, so a
// run cut short resumes after the last saved page. The optional steps (the priority fetches and the deferred
// fetches) fall back quietly: their failure never costs the user the rest of the run.
#include "core/shared_blocks.h"
#include "events/events_state.h"
#include "live/relay/handoff_pending.h"
#include "model/meeting_project.h"
#include "platform/api_base_url.h"
#include "review/review_store.h"
#include "sync/audio_hold.h"
#include "sync/content_hashes.h"
#include "sync/sync_engine.h"
#include "sync/sync_run.h"
#include "sync/synced_summary.h"
#include "sync/sync_wire.h"
#include "timetable/timetable_store.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QFuture>
#include <QScopeGuard>
#include <QLoggingCategory>
#include <QSet>
#include <QtConcurrent/qtconcurrenttask.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sync_pull_detail {

// Lets what a page held go on the thread pool: its items still hold their texts once their payloads went in, a
// hundred thousand of them after a large first page, and freeing them all held the main thread for tens of
// milliseconds.
template<typename T>
void releaseOnPool(std::shared_ptr<T> held)
{
    if (held)
        QtConcurrent::task([held = std::move(held)]() mutable { held.reset(); })
            .spawn(QtConcurrent::FutureResult::Ignore);
}

// The value of a wire call, or its failure thrown into the run's failure handling.
template<typename T>
T valueOrThrow(SyncAPI::Result<T> &&reply)
{
    if (reply.value)
        return std::move(*reply.value);
    if (const AccountError *error = std::get_if<AccountError>(&reply.value.error()))
        throw *error;
    throw AccountError(AccountError::unexpected);
}

// The ids of the recordings among `count` items from `from`, deleted ones too.
QList<QUuid> recordingIDs(const QList<SyncAPI::Item> &items, qsizetype from, qsizetype count)
{
    QList<QUuid> ids;
    const qsizetype end = std::min(items.size(), from + count);
    for (qsizetype at = from; at < end; ++at) {
        if (items.at(at).kind == u"recording"_s)
            ids.append(QUuid::fromString(items.at(at).id));
    }
    return ids;
}

} // namespace sync_pull_detail

bool SyncRun::hasCurrentHandoff(const QUuid &id)
{
    const QMap<QString, HandoffPending::Snap> snaps = HandoffPending::load();
    const auto found = snaps.constFind(uuidText(id));
    if (found == snaps.cend())
        return false;
    return !found->at || Clock::shared().now().timeIntervalSince(*found->at) < HandoffPending::kMaxAge;
}

QList<SyncAPI::Item> SyncEngine::latestVersions(QList<SyncAPI::Item> items)
{
    // From the end: the first version met of each item is its latest, and keeps its place among the others.
    // One item however its id is written: an id that is a UUID counts as the UUID. A key is the item's kind (a
    // text shared by the page's items) with its UUID, or with its id when it has none: a text made for each key
    // of a large page was kept by malloc in the pool thread's arena after the page.
    QSet<std::pair<std::pair<QString, QUuid>, QString>> seen;
    QList<SyncAPI::Item> latest;
    latest.reserve(SharedBlocks::mappedRoom(items.size(), sizeof(SyncAPI::Item)));
    for (qsizetype at = items.size() - 1; at >= 0; --at) {
        const QUuid uuid = QUuid::fromString(items.at(at).id);
        const auto key = std::pair(std::pair(items.at(at).kind, uuid), uuid.isNull() ? items.at(at).id : QString());
        if (seen.contains(key))
            continue;
        seen.insert(key);
        latest.append(std::move(items[at]));
    }
    std::reverse(latest.begin(), latest.end());
    return latest;
}

QCoro::Task<> SyncEngine::applyPage(QList<SyncAPI::Item> page, SyncStateFile &state, LibraryStore &context,
                                    std::function<void(qsizetype handled)> progress)
{
    using namespace sync_pull_detail;
    // The views hear of the page once, when all of it is applied.
    const LibraryStore::ChangeBatch batch(context);
    QPointer self(this);
    QPointer library(&context);
    // Only plain data goes to the pool: the page in; the version of each item that counts, with the payloads
    // decoded and fingerprinted, out.
    auto preparing = preparePage(std::move(page));
    std::shared_ptr<PreparedPage> prepared = co_await std::move(preparing);
    if (!self || !library)
        throw SyncRunError::cancelled();
    QList<SyncAPI::Item> &items = prepared->items;
    ensureRunValid();
    // Room made at once for what the page keeps of each recording (its fingerprint, its notes', its bin state and
    // its row in the library): a table growing by itself copies all it holds each time it doubles, which at 65,000
    // recordings took longer than a frame in the middle of an item or of its save.
    state.hashes.reserve(state.hashes.size() + items.size());
    state.notesHashes.reserve(state.notesHashes.size() + items.size());
    state.trashed.reserve(state.trashed.size() + items.size());
    context.reserveProjects(items.size());
    // The recordings are decoded a window at a time, the next window on the pool while this one is applied: the
    // decoded payloads of a whole page of 100,000 held several times what the page's text takes.
    QList<std::optional<FingerprintedRecording>> window = std::move(prepared->decoded);
    qsizetype windowStart = 0;
    std::optional<QCoro::Task<QList<std::optional<FingerprintedRecording>>>> ahead;
    const auto decodeAhead = [&items, &ahead](qsizetype from) {
        if (from < items.size())
            ahead.emplace(fingerprintRecordingPayloads(recordingPayloads(items, from, kDecodeWindow)));
    };
    decodeAhead(window.size());

    // The page goes in stretches: a few items, or fewer large ones, then a save and a turn of the event loop.
    QList<PendingFingerprint> pending;
    qsizetype stretchItems = 0;
    qsizetype stretchBytes = 0;
    // The records of the recordings ahead, looked up in one read at the start of a stretch (or of a window inside
    // one) for its items, and let go before every wait: a page of new recordings otherwise spent a third of its
    // time asking the library for each record, finding none.
    std::optional<LibraryStore::ProjectLookup> lookup;
    qsizetype lookupEnd = 0;
    const auto endLookup = [this, &lookup] {
        lookup.reset();
        m_noSummaryBases = false;
        m_noAudioHolds = false;
    };
    const auto leaving = qScopeGuard([self] {
        if (self) {
            self->m_noSummaryBases = false;
            self->m_noAudioHolds = false;
        }
    });
    for (qsizetype at = 0; at < items.size(); ++at) {
        if (at == windowStart + window.size()) {
            endLookup();
            window = co_await std::move(*ahead);
            ahead.reset();
            if (!self || !library)
                throw SyncRunError::cancelled();
            windowStart = at;
            decodeAhead(at + window.size());
        }
        if (!lookup || at >= lookupEnd) {
            lookupEnd = std::min(at + kStretchItems, windowStart + window.size());
            lookup.emplace(context, recordingIDs(items, at, lookupEnd - at));
            m_noSummaryBases = m_runUserID && !SyncedSummaryBases::anyKept(*m_runUserID);
            m_noAudioHolds = !AudioHold::anyHeld();
        }
        const SyncAPI::Item &item = items.at(at);
        std::optional<FingerprintedRecording> &pre = window[at - windowStart];
        bool unchanged = false;
        if (pre && pre->fingerprint) {
            const QUuid id = QUuid::fromString(item.id);
            const QString key = u"recording/"_s + uuidText(id);
            unchanged = !id.isNull() && state.hashes.holds(key, *pre->fingerprint)
                        && !state.deferred.contains(item.id) && !SyncRun::hasCurrentHandoff(id) && lookup->project(id);
        }
        if (!unchanged) {
            m_pendingFingerprints.emplace();
            m_projectLookup = &*lookup;
            applyRemoteItem(item, state, context, false,
                            pre ? std::optional<RecordingPayload>(std::move(pre->payload)) : std::nullopt);
            m_projectLookup = nullptr;
            pending.append(std::move(*std::exchange(m_pendingFingerprints, std::nullopt)));
            stretchBytes += item.data ? item.data->size() : 0;
        }
        // What the item carried (its payload, its kind and id) is let go as the page goes, not all of it at the end,
        // in one stretch.
        pre.reset();
        items[at] = {};
        ++stretchItems;
        if (stretchItems < kStretchItems && stretchBytes < kStretchBytes && at + 1 < items.size())
            continue;
        stretchItems = 0;
        stretchBytes = 0;
        endLookup();
        saveRemoteChanges(context, LibraryStore::DiskSync::deferred);
        if (progress)
            progress(at + 1);
        // The page's saves have grown the log past what they may leave in it: the next stretch waits for it to be
        // copied and started over, which, with no save coming meanwhile, holds up none.
        std::optional<QFuture<bool>> checkpointing;
        if (context.wantsCheckpointPause())
            checkpointing = context.checkpointLog();
        // Whether the event loop turned while the stretch waited: a wait whose answer was there before it began
        // goes on at once, and the next stretch would run in the same turn as this one.
        bool turned = false;
        if (!pending.isEmpty()) {
            // Hashing a recording's payload takes longer than the rest of its item: the stretch's are made on the
            // pool while the event loop turns. No later item of the page reads them: each item is in it once.
            auto hashing = hashRecordingPayloads(std::exchange(pending, {}));
            turned = !hashing.isReady();
            const QList<std::pair<QString, std::optional<QString>>> fingerprints = co_await std::move(hashing);
            if (self && library) {
                for (const auto &[key, fingerprint] : fingerprints)
                    setOrRemoveEntry(state.hashes, key, fingerprint);
            }
        }
        // One that could not start the log over (another program reading it) is asked for again once the log has
        // grown some more; the page goes on either way.
        if (checkpointing) {
            turned = turned || !checkpointing->isFinished();
            (void)co_await std::move(*checkpointing);
        }
        if (!turned) {
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(pause);
        }
        if (!self || !library)
            throw SyncRunError::cancelled();
        ensureRunValid();
    }
    if (context.hasUnsyncedSaves()) {
        // The page's saves left the log to grow: it is copied and started over now, while nothing here saves.
        QFuture<bool> checkpointing = context.checkpointLog();
        QFuture<bool> syncing = context.syncSavesToDisk();
        const bool synced = co_await syncing;
        if (!self || !library)
            throw SyncRunError::cancelled();
        // SyncRun::saveState tries once more before it records the page, and records nothing if that fails too.
        if (!synced)
            qCWarning(lcSync) << "a page of server items could not be synced to the disk";
        // Not copied (another program reading the log): the library's next quiet second tries again.
        const bool checkpointed = co_await checkpointing;
        if (!self || !library)
            throw SyncRunError::cancelled();
        (void)checkpointed;
        ensureRunValid();
    }
    releaseOnPool(std::move(prepared));
}

QCoro::Task<> SyncRun::pullAndPush(SyncRun &run)
{
    if (!run.prepare())
        co_return;
    auto pulling = run.pull();
    const bool push = co_await std::move(pulling);
    if (!push)
        co_return;
    auto pushing = run.push();
    co_await std::move(pushing);
}

bool SyncRun::prepare()
{
    if (EventsState::shared().userID() != m_userID || TimetableStore::shared().userID() != m_userID)
        return false;
    m_full = m_state.since == 0;
    if (m_state.kindsVersion < kKindsVersion) {
        m_state.since = 0;
        m_state.kindsVersion = kKindsVersion;
        m_full = true;
    }
    ReviewStore *review = ReviewStore::current();
    if (!review)
        return false;
    if (review->userID() != m_userID)
        review->load(m_userID);
    if (review->fileLocked()) {
        review->retryLockedLoad();
        if (review->fileLocked())
            return false;
    }
    if (m_engine.services().retryPractice)
        m_engine.services().retryPractice();
    else
        review->retryPractice();
    m_reviewRecovery = review->loadFailed() && review->userID() == m_userID;
    if (m_reviewRecovery) {
        m_state.since = 0;
        m_full = true;
    }
    return true;
}

SyncAPI SyncRun::api() const
{
    // An address the network policy refuses stays refused: the client then sends nothing.
    const auto base = apiBaseURL();
    return SyncAPI(base ? base->toString() : QString());
}

void SyncRun::afterWait() const
{
    if (!m_engineAlive || !m_contextAlive)
        throw SyncRunError::cancelled();
    m_engine.ensureRunValid();
}

QCoro::Task<bool> SyncRun::pull()
{
    FeedStart start;
    if (m_full) {
        auto indexing = readIndex();
        start = co_await std::move(indexing);
    }
    auto feeding = readFeed(std::move(start));
    co_await std::move(feeding);
    auto deferring = fetchDeferred();
    co_await std::move(deferring);

    if (m_reviewRecovery) {
        if (ReviewStore *review = ReviewStore::current(); review && review->userID() == m_userID)
            review->clearLoadFailure();
    }
    if (m_engine.services().resumeInterruptedProcessing)
        m_engine.services().resumeInterruptedProcessing(m_context);
    if (!m_engine.isLocalDirty()) {
        completeWithoutPush();
        co_return false;
    }
    // Cleared before the push: a change reported meanwhile marks it again for the next run.
    m_engine.setLocalDirty(false);
    co_return true;
}

QCoro::Task<SyncRun::FeedStart> SyncRun::readIndex()
{
    using namespace sync_pull_detail;
    FeedStart start;
    const SyncAPI client = api();
    auto indexing = client.index(m_token);
    SyncAPI::Result<QList<SyncAPI::IndexItem>> index = co_await std::move(indexing);
    // Without the index the feed from the cursor still brings everything, only later.
    if (!index.value) {
        afterWait();
        co_return start;
    }
    afterWait();
    const QList<SyncAPI::IndexItem> &rows = *index.value;
    QList<SyncAPI::IndexItem> live = summarizedRecordingRows(rows);
    QSet<QUuid> summarized;
    for (const SyncAPI::IndexItem &row : live) {
        if (const QUuid id = QUuid::fromString(row.id); !id.isNull())
            summarized.insert(id);
    }
    m_engine.setSummarizedOnServer(summarized);
    const qint64 indexCount = rows.size();
    start.total = indexCount;
    if (indexCount > 0)
        m_engine.setPullProgress(PullProgress{0, indexCount});
    sortNewestFirst(live);
    QStringList queue;
    for (const SyncAPI::IndexItem &row : live)
        queue.append(row.id);

    int batches = 0;
    while (!queue.isEmpty() && batches < kMaxPriorityBatches) {
        const QStringList batch = queue.mid(0, kPriorityBatchSize);
        queue.remove(0, batch.size());
        ++batches;
        auto fetching = client.fetch(m_token, u"recording"_s, batch);
        SyncAPI::Result<SyncAPI::FetchPage> reply = co_await std::move(fetching);
        afterWait();
        // The rest of the priority phase is dropped: the feed brings those recordings too.
        if (!reply.value)
            break;
        auto applying = m_engine.applyPage(reply.value->items, m_state, m_context);
        co_await std::move(applying);
        for (const SyncAPI::Item &item : reply.value->items)
            start.revs.insert(item.id, item.rev);
        QStringList missingIDs;
        for (const SyncAPI::FetchRef &ref : reply.value->missing)
            missingIDs.append(ref.id);
        const QStringList missing = commonIDs(batch, missingIDs);
        // A batch that came back wholly missing is not asked again: nothing would stop the asking.
        if (!missing.isEmpty() && missing.size() < batch.size())
            queue.append(missing);
        m_engine.saveRemoteChanges(m_context);
        m_engine.setPullProgress(PullProgress{start.revs.size(), indexCount});
    }
    co_return start;
}

QCoro::Task<> SyncRun::readFeed(FeedStart start)
{
    using namespace sync_pull_detail;
    const SyncAPI client = api();
    std::optional<qint64> total = m_full ? start.total : std::nullopt;
    qint64 done = 0;
    bool firstPage = true;
    for (;;) {
        const qint64 asked = m_state.since;
        auto asking = client.changes(m_token, asked);
        SyncAPI::Result<SyncAPI::Page> reply = co_await std::move(asking);
        SyncAPI::Page page = valueOrThrow(std::move(reply));
        afterWait();
        if (page.items.size() > kMaxPageItems)
            throw SyncRunError::unusableFeed(u"a page of the change feed holds %1 items, more than the %2 a page may "
                                             u"hold"_s.arg(page.items.size())
                                                 .arg(kMaxPageItems));
        if (m_full && firstPage && page.total)
            total = page.total;
        // A full pull shows how far it got, during the page too.
        const auto showPulled = [this, &total, &start](qint64 pulled) {
            if (!m_full)
                return;
            const qint64 shown = std::max<qint64>(pulled, start.revs.size());
            m_engine.setPullProgress(PullProgress{shown, total ? std::optional(std::max(*total, shown)) : std::nullopt});
        };
        QList<SyncAPI::Item> items;
        for (const SyncAPI::Item &item : std::as_const(page.items)) {
            if (revisionDiffers(item, start.revs))
                items.append(item);
        }
        // The page keeps no copy while it is applied: the apply lets each item's payload go once the item is in,
        // and a copy held here kept all of them (100,000 recordings of a first page) until the page was done and
        // then let them go in one stretch of the main thread.
        const qsizetype pageItems = page.items.size();
        page.items.clear();
        auto applying = m_engine.applyPage(std::move(items), m_state, m_context,
                                           [&showPulled, done](qsizetype handled) { showPulled(done + handled); });
        co_await std::move(applying);

        done += pageItems;
        if (pageItems > 0)
            m_engine.setLastActivity(Clock::shared().now());
        showPulled(done);
        m_state.since = page.next;
        m_engine.saveRemoteChanges(m_context);
        saveState();
        // An empty page ends the feed even when it says there is more: a misbehaving feed cannot loop.
        if (!page.more || pageItems == 0)
            co_return;
        // Nor can one whose cursor stays put: asked again, it would give this page again, and again.
        if (page.next <= asked)
            throw SyncRunError::unusableFeed(
                u"the change feed says there is more after %1 but its cursor does not move on"_s.arg(asked));
        firstPage = false;
    }
}

QCoro::Task<> SyncRun::fetchDeferred()
{
    if (m_state.deferred.isEmpty())
        co_return;
    QStringList picked;
    for (const QString &id : std::as_const(m_state.deferred)) {
        const QUuid uuid = QUuid::fromString(id);
        const MeetingProject *project = uuid.isNull() ? nullptr : m_context.project(uuid);
        // A recording still being made or processed here waits for a later run.
        if (!project || !m_engine.isBusyHere(*project))
            picked.append(id);
    }
    const SyncAPI client = api();
    for (const QStringList &group : SyncEngine::idChunks(picked)) {
        auto fetching = client.fetch(m_token, u"recording"_s, group);
        SyncAPI::Result<SyncAPI::FetchPage> reply = co_await std::move(fetching);
        afterWait();
        // Not shown and not counted: the ids stay deferred for a later run.
        if (!reply.value)
            break;
        QSet<QString> answered;
        {
            const LibraryStore::ChangeBatch batch(m_context);
            for (const SyncAPI::Item &item : reply.value->items) {
                m_engine.applyRemoteItem(item, m_state, m_context, false);
                answered.insert(item.id);
            }
        }
        m_engine.saveRemoteChanges(m_context);
        for (const SyncAPI::FetchRef &ref : reply.value->missing)
            answered.insert(ref.id);
        // The server no longer knows an id it answers neither way.
        for (const QString &id : group) {
            if (!answered.contains(id))
                m_state.deferred.remove(id);
        }
    }
    m_engine.saveRemoteChanges(m_context);
    saveState();
}

} // namespace pelko
