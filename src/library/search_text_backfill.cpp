#include "library/search_text_backfill.h"

#include "model/meeting_project.h"

#include <QFuture>
#include <QHash>
#include <QMetaObject>
#include <algorithm>

namespace pelko {

namespace search_text_backfill_detail {

// Each store's backfill. Found by the store rather than among its children, which are its thousands of records:
// every search and every save asks.
QHash<const LibraryStore *, SearchTextBackfill *> &backfills()
{
    static QHash<const LibraryStore *, SearchTextBackfill *> made;
    return made;
}

} // namespace search_text_backfill_detail

SearchTextBackfill::SearchTextBackfill(LibraryStore &store) : QObject(&store), m_store(store)
{
    search_text_backfill_detail::backfills().insert(&store, this);
}

SearchTextBackfill::~SearchTextBackfill()
{
    search_text_backfill_detail::backfills().remove(&m_store);
}

SearchTextBackfill *SearchTextBackfill::of(const LibraryStore &store)
{
    return search_text_backfill_detail::backfills().value(&store, nullptr);
}

SearchTextBackfill &SearchTextBackfill::made(LibraryStore &store)
{
    if (SearchTextBackfill *existing = of(store))
        return *existing;
    return *new SearchTextBackfill(store);
}

void SearchTextBackfill::owe(LibraryStore &store, const QList<MeetingProject *> &projects)
{
    if (projects.isEmpty())
        return;
    SearchTextBackfill &backfill = made(store);
    for (MeetingProject *project : projects)
        backfill.m_owed.append(project);
    if (backfill.m_started && !backfill.m_call) {
        // The sweep that names them comes a turn or two after the start: the first slice still waits out the delay.
        const Milliseconds since = Clock::shared().monotonicNow() - backfill.m_startedAt;
        backfill.schedule(std::max(Milliseconds(0), kStartDelay - since));
    }
}

void SearchTextBackfill::start(LibraryStore &store)
{
    SearchTextBackfill &backfill = made(store);
    if (std::exchange(backfill.m_started, true))
        return;
    backfill.m_startedAt = Clock::shared().monotonicNow();
    if (!backfill.m_owed.isEmpty())
        backfill.schedule(kStartDelay);
}

void SearchTextBackfill::finish(LibraryStore &store)
{
    SearchTextBackfill *backfill = of(store);
    if (!backfill || backfill->m_owed.isEmpty())
        return;
    backfill->m_call.reset();
    backfill->fill(backfill->m_owed.size());
    backfill->endSoon();
}

bool SearchTextBackfill::isPending(const LibraryStore &store)
{
    const SearchTextBackfill *backfill = of(store);
    return backfill && !backfill->m_owed.isEmpty();
}

bool SearchTextBackfill::isSaving(const LibraryStore &store)
{
    const SearchTextBackfill *backfill = of(store);
    return backfill && backfill->m_saving;
}

void SearchTextBackfill::schedule(Milliseconds delay)
{
    m_call = Clock::shared().callAfter(delay, this, [this] { runSlice(); });
}

void SearchTextBackfill::runSlice()
{
    fill(kSliceSize);
    if (m_owed.isEmpty()) {
        endSoon();
        return;
    }
    if (!m_store.wantsCheckpointPause()) {
        schedule(Milliseconds(0));
        return;
    }
    // The slices' saves have grown the log past what they may leave in it: the next slice waits for the log to be
    // copied and started over, so that none of its saves waits for the copy.
    m_store.checkpointLog().then(this, [this](bool) {
        if (!m_owed.isEmpty())
            schedule(Milliseconds(0));
    });
}

void SearchTextBackfill::fill(qsizetype count)
{
    if (m_store.isRetired()) {
        m_owed.clear();
        return;
    }
    // What others left unsaved is saved first, as autosave would save it, so that the backfill's own saves carry
    // nothing but its texts.
    if (m_store.hasChanges())
        (void)m_store.save();
    if (!m_batch)
        m_batch.emplace(m_store);
    {
        // Each record's write is not announced: thousands of them would have every list fetch the library again.
        LibraryStore::HeldWrites held(m_store);
        qsizetype filled = 0;
        while (!m_owed.isEmpty() && filled < count) {
            const QPointer<MeetingProject> project = m_owed.takeFirst();
            if (!project || LibraryStore::holding(*project) != &m_store)
                continue;
            project->refreshSearchText();
            ++filled;
        }
    }
    // The texts can be made again from the records: a power cut that loses the last of them costs a backfill at the
    // next start, so the save does not wait for the disk.
    m_saving = true;
    (void)m_store.save(LibraryStore::DiskSync::deferred);
    m_saving = false;
}

void SearchTextBackfill::endSoon()
{
    m_call.reset();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_owed.isEmpty())
                return;
            m_batch.reset();
            // Back-to-back deferred saves leave the log to grow: it is copied into the database now that they pause.
            if (m_store.hasUnsyncedSaves())
                (void)m_store.checkpointLog();
        },
        Qt::QueuedConnection);
}

} // namespace pelko
