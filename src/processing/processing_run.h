#pragma once
// One processing run of one project, as every step of it sees it: the project and the store it lives in (either
// may go away while the run waits), the run's cancellation, and the status updates and error that end it.
#include "core/cancel_token.h"
#include "model/meeting_summary.h"
#include "model/project_status.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace pelko {

class LibraryStore;
class MeetingProject;
class OpenAICompatibleClient;

// What ends a run early. A cancellation (of the run, or of its network request) ends it quietly; a failure carries
// the text the project shows, rendered when the error arose.
struct ProcessingRunError {
    enum class Kind { cancelled, failed };
    Kind kind = Kind::failed;
    QString description;

    static ProcessingRunError cancellation() { return {Kind::cancelled, {}}; }
    static ProcessingRunError failure(const QString &description) { return {Kind::failed, description}; }
    bool isCancellation() const { return kind == Kind::cancelled; }
    bool operator==(const ProcessingRunError &) const = default;
};

struct ProcessingRun {
    ProcessingRun(MeetingProject &project, LibraryStore &context, bool afterRecording);

    QUuid id;
    QPointer<MeetingProject> project;
    QPointer<LibraryStore> context;
    // The recording has just ended on this device: its summary waits out the grace window first.
    bool afterRecording = false;
    CancelToken cancel;

    // The project still exists in its store: not destroyed, not removed, still attached to a store.
    bool isAlive() const;
    static bool isAlive(const MeetingProject *project, const LibraryStore *context);

    // Writes the status, progress, message and change time in that order, then saves. A save that fails leaves the
    // values in memory for the next save and never stops the run. Nothing is written to a project that is gone.
    void updateStatus(ProjectStatus status, double progress, const std::optional<QString> &message) const;
    // Saves the store, ignoring a failure.
    void save() const;
};

// What the summary step hands to the completion: the summary, and the client that wrote it, whose model name and
// token totals are stored with it and which files the recording afterwards.
struct SummaryStepResult {
    MeetingSummary summary;
    std::shared_ptr<OpenAICompatibleClient> client;
};

} // namespace pelko
