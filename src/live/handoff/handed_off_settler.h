#pragma once
// A recording of this computer that another device took over stays "continued on another device" until that
// device's version comes back through sync. When that device ends the recording without saving what it recorded
// (its own part only), no version ever comes: the live session of the recording is gone from the server and sync
// brings nothing. Then what this computer recorded becomes an ordinary saved recording here: its lines and audio
// kept, synced like any ended recording, with a summary to be made on request.
#include "core/date.h"

#include <QHash>
#include <QObject>
#include <QUuid>
#include <functional>
#include <optional>

namespace pelko {

class LibraryStore;
class LiveWatcher;
class MeetingProject;

class HandedOffSettler : public QObject
{
    Q_OBJECT
public:
    // How long sync must have gone on bringing nothing after the other device's session was last seen, so that a
    // version that device saved as it ended would have arrived.
    static constexpr double kQuietSyncSeconds = 60.0;

    // `context` is the library whose handed-off recordings are watched; `lastSynced` tells when sync last ran
    // through.
    HandedOffSettler(LiveWatcher &watcher, std::function<LibraryStore *()> context,
                     std::function<std::optional<Date>()> lastSynced, QObject *parent = nullptr);

    // Looks at every handed-off recording now; run after each answer of the watcher.
    void check();

    // Ends the wait for the other device: the recording is kept as this computer recorded it, ended without a
    // summary, and saved (which syncs it).
    static void keepAsRecordedHere(MeetingProject &project, LibraryStore &context);

private:
    LiveWatcher &m_watcher;
    std::function<LibraryStore *()> m_context;
    std::function<std::optional<Date>()> m_lastSynced;
    // Since when the server has told, answer after answer, that no device records each recording live.
    QHash<QUuid, Date> m_goneSince;
};

} // namespace pelko
