#pragma once
// The search texts that a library from an older build kept none of, filled in after the start rather than on its
// way to the first painted pages: 10,000 of them take half a second and more, most of it the search index's writes.
// The start-up sweep (RecordingController::recoverInterruptedRecordings) names the projects that owe one; start()
// fills them in, a slice a turn of the event loop, a little after the pages have painted. Each slice is saved on its
// own, leaving its sync to the disk for later; once those saves have grown the library's log past what they may leave
// in it, the next slice waits for the log to be copied and started over (LibraryStore::wantsCheckpointPause). The
// pages that follow the store hear the whole backfill as one change, when it ends. A search of the
// projects' text that comes before the end finishes the backfill first (finish()), so it misses no project. Main
// thread.
#include "core/clock.h"
#include "library/library_store.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace pelko {

class MeetingProject;

class SearchTextBackfill : public QObject
{
    Q_OBJECT
public:
    // How long after start() the first slice comes: the first moments of the pages are left to the rest of the
    // start (the first sync run, the events' scan) and to the user.
    static constexpr Milliseconds kStartDelay{2000};
    // Projects a slice fills in and saves: some ten milliseconds of work on a desktop.
    static constexpr qsizetype kSliceSize = 100;

    // The projects of `store` whose search text is to be filled in; nothing is written before start() or finish().
    static void owe(LibraryStore &store, const QList<MeetingProject *> &projects);
    // Fills in what the store owes, from kStartDelay on, and what it is given to owe later.
    static void start(LibraryStore &store);
    // Fills in all that the store still owes, now, and saves it.
    static void finish(LibraryStore &store);
    // Whether the store still owes search texts.
    static bool isPending(const LibraryStore &store);
    // Whether the save the store makes now is the backfill's: it carries the filled-in texts and nothing else, no
    // edit of the user's (a save pending before a slice is made first, as autosave would have made it).
    static bool isSaving(const LibraryStore &store);

private:
    explicit SearchTextBackfill(LibraryStore &store);
    ~SearchTextBackfill() override;
    static SearchTextBackfill *of(const LibraryStore &store);
    static SearchTextBackfill &made(LibraryStore &store);

    void schedule(Milliseconds delay);
    void runSlice();
    // Fills in at most `count` of the owed texts and saves them.
    void fill(qsizetype count);
    // Once nothing is owed: the batch that kept the change announcements together ends on the next turn, so that
    // the pages do not fetch again inside the search that finished the backfill.
    void endSoon();

    LibraryStore &m_store;
    QList<QPointer<MeetingProject>> m_owed;
    bool m_started = false;
    // When start() came: texts owed after it still wait kStartDelay from it.
    Milliseconds m_startedAt{0};
    bool m_saving = false;
    std::optional<LibraryStore::ChangeBatch> m_batch;
    std::unique_ptr<ScheduledCall> m_call;
};

} // namespace pelko
