#pragma once
// The repair that runs when the first main window of a process appears: projects whose processing was cut off
// when the application was last closed are marked failed with a note that offers a retry and says what was kept
// (ProcessingCoordinator::interruptedNote), so they do not sit in "transcribing" for ever. Projects being
// processed now, projects with nothing on this device to process, and projects handed over to another device are
// left alone. Main thread only.
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>

namespace pelko {

class LibraryStore;

class InterruptedProcessingRepair
{
public:
    // What the repair asks of the services around it; an empty member counts as "no" (or does nothing).
    struct Services {
        // Restores the recordings cut off by a quit or a crash and resumes the processing it can; runs first, so
        // the repair only sees what it left.
        std::function<void(LibraryStore &)> recoverInterruptedRecordings;
        // The projects this process is processing now.
        std::function<QSet<QUuid>()> runningTasks;
        // Whether the processing of the project was started on this device.
        std::function<bool(const QUuid &)> wasStartedHere;
        // Whether the recording was handed over to another device (a hand-over snapshot is pending for it).
        std::function<bool(const QUuid &)> handedOver;
    };

    InterruptedProcessingRepair() = delete;

    // Once per process: the first call marks the flag before doing anything, so a failing repair is not retried
    // and a second window (or the same window reopened) does not repeat it. Absorbs every failure.
    static void markInterruptedProcessingFailed(LibraryStore &context, const Services &services);

    static bool checked();
    // Tests: as in a new process.
    static void resetForTesting();
};

} // namespace pelko
