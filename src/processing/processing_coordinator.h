#pragma once
// The queue that turns recordings and imported files into transcripts and summaries. The scene creates it once.
// Main thread only.
#include <QObject>
#include <QSet>
#include <QUuid>

namespace pelko {

class LibraryStore;
class MeetingProject;

class ProcessingCoordinator : public QObject
{
    Q_OBJECT
public:
    // Makes the new coordinator the process's shared one.
    ProcessingCoordinator();
    ~ProcessingCoordinator() override;

    // The newest coordinator while it lives; nothing before the first is made.
    static ProcessingCoordinator *shared();

    // The user-defaults list of the projects whose processing was started on this device.
    static constexpr auto kStartedHereKey = "processing.startedHere";

    // The projects this process is processing now; empty when nothing runs.
    const QSet<QUuid> &tasks() const { return m_tasks; }
    // The projects whose summary is being fetched from the server.
    const QSet<QUuid> &fetching() const { return m_fetching; }
    void addFetching(const QUuid &id);
    // Recordings waiting to be processed.
    const QSet<QUuid> &waiting() const { return m_waiting; }

    // Starts processing `project` unless it is being processed: its id is remembered in "processing.startedHere"
    // and a task is registered for it. `justEnded` is set for a recording that has just ended or was taken over.
    void start(MeetingProject &project, LibraryStore &context, bool justEnded);
    // Re-translates lines left waiting for an on-device language pack. This platform has no on-device translation,
    // so no line ever waits for a pack and there is nothing to fill.
    void fillOfflineTranslations(MeetingProject &project, LibraryStore &context);

    // Whether the processing of `id` was started on this device (its UUID text is in "processing.startedHere").
    static bool wasStartedHere(const QUuid &id);

    // Empties every translation runner's queue and cancels its work, when the library's account is left. There are
    // no runners before the translation pipeline lands, so nothing is queued yet.
    void resetTranslationRunners() {}

Q_SIGNALS:
    void tasksChanged();
    void fetchingChanged();

protected:
    void setTasks(QSet<QUuid> tasks);

private:
    QSet<QUuid> m_tasks;
    QSet<QUuid> m_fetching;
    QSet<QUuid> m_waiting;
};

} // namespace pelko
