#pragma once
// Keeps the desktop's search in step with the open library: whenever the signed-in user or a recording's
// updatedAt or bin state changes, a run starts: signed out at once (everything of the library leaves the
// index), signed in after 2 seconds, so that a burst of changes (a sync pulling many recordings) makes one run.
// A newer change during the wait cancels it; a run that has begun goes to its end. It also runs once when
// started, so every launch brings the index up to date. Invisible; lives on the main thread.
//
// The entries' sources are read on the main thread (the recordings live there), a few milliseconds of them between
// two turns of the event loop, and the settings store is read and written there too; the index work itself (the index calls, the comparison with the stamps) runs on a worker
// thread of its own, so a library of thousands of recordings never holds up a frame. One piece of index work at a
// time: what is asked for meanwhile waits, and the sync runs asked for fold into one, made from the recordings as
// they are when it starts. Signing out drops a sync that has not started and empties the index after the one
// going, so nothing of the signed-out library is put back.
#include "core/clock.h"
#include "integrations/search/spotlight_index.h"

#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class LibraryStore;
class SearchIndex;
class Settings;

class SpotlightSync : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kWait{2000};

    struct Services {
        // The signed-in user's id; none when signed out.
        std::function<std::optional<QString>()> userID;
        // The open library; none while there is none.
        std::function<LibraryStore *()> store;
        std::shared_ptr<SearchIndex> index;
        Settings *settings = nullptr; // none: Settings::standard()
        Clock *clock = nullptr;       // none: Clock::shared()
    };

    explicit SpotlightSync(Services services, QObject *parent = nullptr);
    ~SpotlightSync() override;

    // The first run, and the watch of the open library from then on.
    void start();
    // The signed-in user changed (and with it, possibly, the open library).
    void userChanged();

    // The user's id or "-", "#", and a hash over each recording's id, updatedAt and whether it is out of the
    // bin, in store order. Seeded per process: compared within one run of the application only.
    QString signature() const;
    bool isWaiting() const { return bool(m_wait); }
    // Index work is going or waiting for its turn.
    bool isBusy() const { return m_busy || m_syncWanted || m_removalWanted; }

private:
    void watchStore();
    void changed();
    // Starts the next piece of index work when none is going.
    void next();
    void workDone();
    // Reads the next stretch of the recordings of the sync under way; the index work starts once all are read.
    void gatherSources();
    Settings &settings() const;

    Services m_services;
    LibraryStore *m_watched = nullptr;
    QMetaObject::Connection m_contents;
    QMetaObject::Connection m_edits;
    std::optional<QString> m_signature;
    std::unique_ptr<ScheduledCall> m_wait;
    bool m_syncWanted = false;
    bool m_removalWanted = false;
    bool m_busy = false;
    struct Gathering;
    std::unique_ptr<Gathering> m_gathering;
    // One thread, kept for the object's life: the index's connection to its file belongs to the thread that
    // opened it.
    QThreadPool m_worker;
    QFutureWatcher<SpotlightIndex::Bookkeeping> m_work;
};

} // namespace pelko
