/*
 * Presents the recording controller to the live relay as a LiveRecorder and ties the relay to the
 * notes relay, the live UI, the router and the sync engine. RecordingLiveRecorder forwards its
 * calls through weak pointers; with the controller gone it reports idle, zero, empty or false and
 * its commands do nothing. Phases travel by a wake signal: its handler reads the current phase
 * from the view and passes it to both relays. startLiveRelay lays these connections before it
 * starts either relay.
 */
#include "app/live_relay_wiring.h"

#include "app/app_router.h"
#include "core/detached_task.h"
#include "live/handoff/live_ui.h"
#include "live/notes/live_presence_model.h"
#include "live/notes/recording_notes_relay.h"
#include "live/relay/live_relay.h"
#include "live/watcher/live_watcher.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "sync/sync_engine.h"

namespace pelko {

namespace live_relay_wiring_detail {

// Without a default case, a compiler that checks enum switches can point out a phase missing here.
// A value outside the enumerators ends up as idle.
LiveRecorder::Phase livePhase(RecordingController::Phase phase)
{
    switch (phase) {
    case RecordingController::Phase::idle: return LiveRecorder::Phase::idle;
    case RecordingController::Phase::starting: return LiveRecorder::Phase::starting;
    case RecordingController::Phase::recording: return LiveRecorder::Phase::recording;
    case RecordingController::Phase::paused: return LiveRecorder::Phase::paused;
    case RecordingController::Phase::stopping: return LiveRecorder::Phase::stopping;
    case RecordingController::Phase::finished: return LiveRecorder::Phase::finished;
    }
    return LiveRecorder::Phase::idle;
}

} // namespace live_relay_wiring_detail

RecordingLiveRecorder::RecordingLiveRecorder(RecordingController &controller, ProcessingCoordinator *coordinator)
    : m_controller(&controller)
    , m_coordinator(coordinator)
{
}

double RecordingLiveRecorder::elapsed() const
{
    return m_controller ? m_controller->elapsed() : 0.0;
}

qint64 RecordingLiveRecorder::transcriptCharacterCount() const
{
    return m_controller ? m_controller->transcriptCharacterCount() : 0;
}

// A stop needs the controller to carry it out and the coordinator as its argument, so losing
// either makes this false.
bool RecordingLiveRecorder::canStop() const
{
    return m_controller && m_coordinator;
}

// The strings come by value so that the coroutine owns them, whatever the caller does with its own
// after the call.
QCoro::Task<> RecordingLiveRecorder::stop(std::optional<QString> note, std::optional<QString> device)
{
    if (m_controller)
        co_await m_controller->stop(m_coordinator.data(), std::move(note), std::move(device));
}

void RecordingLiveRecorder::reset()
{
    if (m_controller)
        m_controller->reset();
}

void RecordingLiveRecorder::pause()
{
    if (m_controller)
        m_controller->pause();
}

void RecordingLiveRecorder::resume()
{
    if (m_controller)
        m_controller->resume();
}

LiveRecorder::Phase RecordingLiveRecorder::phase() const
{
    return m_controller ? live_relay_wiring_detail::livePhase(m_controller->phase()) : Phase::idle;
}

MeetingProject *RecordingLiveRecorder::project() const
{
    return m_controller ? m_controller->project() : nullptr;
}

QList<TranscriptSegment> RecordingLiveRecorder::segments() const
{
    return m_controller ? m_controller->segments() : QList<TranscriptSegment>();
}

QHash<qint64, TranslationSegment> RecordingLiveRecorder::translations() const
{
    return m_controller ? m_controller->translations() : QHash<qint64, TranslationSegment>();
}

QString RecordingLiveRecorder::latestVolatile() const
{
    return m_controller ? m_controller->latestVolatile() : QString();
}

bool RecordingLiveRecorder::seedPending() const
{
    return m_controller && m_controller->seedPending();
}

void RecordingLiveRecorder::dropPendingResume()
{
    if (m_controller)
        m_controller->dropPendingResume();
}

bool RecordingLiveRecorder::translationOn() const
{
    return m_controller && m_controller->translationOn();
}

bool RecordingLiveRecorder::translationOffered() const
{
    return m_controller && m_controller->translationOffered();
}

double RecordingLiveRecorder::recordedSeconds() const
{
    return m_controller ? m_controller->recordedSeconds() : 0.0;
}

// Only the workspace page is left: from another page, or with a null router, nothing navigates and
// just the session is shown.
void showHandoffInApp(AppRouter *router, const std::optional<LiveSession> &session)
{
    if (router && router->currentRoute() == Route::workspace())
        router->navigate(Route::home());
    if (session)
        LiveUI::shared().present(*session);
}

void installLiveWorkspaceOpener()
{
    // The router is looked up when the opener runs, so one created after this call is found and a
    // null one is passed over.
    LiveUI::shared().setWorkspaceOpener([] {
        if (AppRouter *shown = AppRouter::shared())
            shown->navigate(Route::workspace());
    });
}

void startLiveRelay(LiveRelay &relay, RecordingController &controller, const std::shared_ptr<RecordingLiveRecorder> &view,
                    AppRouter *router)
{
    const QPointer<AppRouter> guardedRouter(router);
    QObject::connect(&relay, &LiveRelay::presentRequested, &LiveUI::shared(),
                     [](const LiveSession &session) { LiveUI::shared().present(session); });
    relay.setHandoffShown([guardedRouter](const std::optional<LiveSession> &session) {
        showHandoffInApp(guardedRouter.data(), session);
    });
    installLiveWorkspaceOpener();
    // The relay outlives the scene: it holds the view weakly and reads no recorder once the scene is gone.
    const std::weak_ptr<RecordingLiveRecorder> weak = view;
    relay.setRecorderSource([weak]() -> LiveRecorder * {
        const std::shared_ptr<RecordingLiveRecorder> held = weak.lock();
        // The pointer returned carries no ownership: it lasts as long as another holder keeps the
        // view. A null shared controller also means no recorder, even with the view alive.
        return held && RecordingController::shared() ? held.get() : nullptr;
    });
    RecordingNotesRelay &notes = RecordingNotesRelay::shared();
    // The relay is the context object, so the connection ends with it and the reference captured
    // here is not used afterwards.
    QObject::connect(&controller, &RecordingController::relayLoopsWakeRequested, &relay, [&relay, &notes, weak] {
        if (const std::shared_ptr<RecordingLiveRecorder> held = weak.lock()) {
            relay.recorderPhaseChanged(held->phase());
            notes.recorderPhaseChanged(held->phase());
        }
    });
    QObject::connect(&relay, &LiveRelay::notesPushRequested, &notes, [&notes] { runDetached(notes.pushLocalNow()); });
    LivePresenceModel::scheduleSync = [] { SyncEngine::shared().scheduleSoon(); };
    LivePresenceModel::syncNowAndWait = [](double seconds) -> QCoro::Task<> {
        // Whole milliseconds, the rest cut off: 2.5 s gives 2500 and 0.0125 s gives 12.
        co_await SyncEngine::shared().syncNowAndWait(Milliseconds(static_cast<qint64>(seconds * 1000.0)));
    };
    // Last, so that a signal or callback raised during the start already finds its receiver.
    relay.start();
    notes.start();
}

void startLiveWatcher(LiveWatcher &watcher)
{
    watcher.launch();
}

} // namespace pelko
