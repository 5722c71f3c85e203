#pragma once
// The live relay reads the recorder through its own small view and hears of the recorder's phase changes from
// here, so that the recorder never calls the relay.
#include "live/relay/live_recorder.h"
#include "live/wire/live_wire.h"

#include <QPointer>
#include <optional>
#include <memory>

namespace pelko {

class AppRouter;
class LiveRelay;
class LiveWatcher;
class ProcessingCoordinator;
class RecordingController;

class RecordingLiveRecorder final : public LiveRecorder
{
public:
    // `coordinator` takes the recordings that a hand-off stop ends without a hand-off on to their summary.
    RecordingLiveRecorder(RecordingController &controller, ProcessingCoordinator *coordinator);

    Phase phase() const override;
    MeetingProject *project() const override;
    QList<TranscriptSegment> segments() const override;
    QHash<qint64, TranslationSegment> translations() const override;
    QString latestVolatile() const override;
    bool translationOn() const override;
    bool translationOffered() const override;
    double recordedSeconds() const override;
    bool seedPending() const override;
    void dropPendingResume() override;
    double elapsed() const override;
    qint64 transcriptCharacterCount() const override;
    bool canStop() const override;
    QCoro::Task<> stop(std::optional<QString> note, std::optional<QString> device) override;
    void reset() override;
    void pause() override;
    void resume() override;

private:
    QPointer<RecordingController> m_controller;
    QPointer<ProcessingCoordinator> m_coordinator;
};

// After a hand-off stop: the window leaves the recording page for home, and the other device's session, when
// known, is shown.
void showHandoffInApp(AppRouter *router, const std::optional<LiveSession> &session);

// Accepting the live viewer's record-here question opens the recording page on the app's router, when one exists.
void installLiveWorkspaceOpener();

// Hands the relay the recorder and its phase changes, then starts it (again: only the first start counts).
void startLiveRelay(LiveRelay &relay, RecordingController &controller, const std::shared_ptr<RecordingLiveRecorder> &view,
                    AppRouter *router = nullptr);

// Starts the watcher as at launch; the live prompts read what it sees of another device.
void startLiveWatcher(LiveWatcher &watcher);

} // namespace pelko
