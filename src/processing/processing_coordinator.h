#pragma once
// The queue that turns recordings and imported files into transcripts and summaries. The scene creates it once.
// Main thread only.
#include <QObject>
#include <QSet>
#include <QUuid>

namespace pelko {

class ProcessingCoordinator : public QObject
{
    Q_OBJECT
public:
    ProcessingCoordinator() = default;

    // The user-defaults list of the projects whose processing was started on this device.
    static constexpr auto kStartedHereKey = "processing.startedHere";

    // The projects this process is processing now; empty when nothing runs.
    const QSet<QUuid> &tasks() const { return m_tasks; }

    // Whether the processing of `id` was started on this device (its UUID text is in "processing.startedHere").
    static bool wasStartedHere(const QUuid &id);

    // Empties every translation runner's queue and cancels its work, when the library's account is left. There are
    // no runners before the translation pipeline lands, so nothing is queued yet.
    void resetTranslationRunners() {}

Q_SIGNALS:
    void tasksChanged();

protected:
    void setTasks(QSet<QUuid> tasks);

private:
    QSet<QUuid> m_tasks;
};

} // namespace pelko
