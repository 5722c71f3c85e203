#pragma once
// The run of a local wipe: held back while the application records or processes, then the user's stores are
// switched away and the account's container retired before any file goes; the account's own files are removed on
// the main thread and its recordings on a worker; a run that leaves something keeps its plan for the next resume.
#include "account/local_wipe.h"

#include <QSet>
#include <QString>

namespace pelko {

class RecordingController;
class Settings;

namespace LocalWipe {

// A recording of `recorder` that is starting, running, paused or stopping, or any task of `coordinator`; either
// may be null.
bool isBusy(const RecordingController *recorder, const ProcessingCoordinator *coordinator);
// The same for the application's recorder.
bool isBusy(const ProcessingCoordinator *coordinator);
// Removes the user's per-user settings keys (never "library.legacyClaimedBy", "events.legacyClaimedBy" or the
// pending list) and the user's recordings' entries of "files.exportedParts".
void clearDefaults(const Plan &plan, Settings &settings);
// The users whose run is under way in this process. Main thread.
QSet<QString> &inProgress();
// Runs the plan; the outcome is a toast or the dialog of what is left. Main thread; returns before the worker ends.
void run(const Plan &plan, AccountStore &store, ProcessingCoordinator *coordinator);
// Starts a run for every pending plan whose user is not signed in and not being wiped already; drops the plans of
// the signed-in user.
void resumePending(AccountStore &store, ProcessingCoordinator *coordinator);

inline constexpr double kToastSeconds = 6.0;

// The runner the account store uses once content on this device can be removed.
class RemovingRunner final : public Runner
{
public:
    void run(const Plan &plan, AccountStore &store, ProcessingCoordinator *coordinator) override;
    void reportLibraryUnreadable() override;
};

} // namespace LocalWipe

} // namespace pelko
