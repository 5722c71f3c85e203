/*
 * Adapts the recording controller to what the toolbar asks of it. Queries read the controller
 * afresh and nothing is cached, so a listener that hears a signal must ask again for the values.
 */
#include "app/controller_toolbar_recorder.h"

#include "recording/recording_controller.h"

namespace pelko {

ControllerToolbarRecorder::ControllerToolbarRecorder(RecordingController &controller, Actions actions,
                                                     QObject *parent)
    : ToolbarRecorder(parent)
    , m_controller(controller)
    , m_actions(std::move(actions))
{
    // Project and phase share one signal because holdsProject() and phase() derive from them.
    connect(&m_controller, &RecordingController::projectChanged, this, &ToolbarRecorder::changed);
    connect(&m_controller, &RecordingController::phaseChanged, this, &ToolbarRecorder::changed);
    // Clock ticks stay apart from state changes, so a listener can update the time alone. The
    // braced list needs signals of one identical pointer type.
    for (auto signal : {&RecordingController::elapsedChanged, &RecordingController::timerOffsetChanged})
        connect(&m_controller, signal, this, &ToolbarRecorder::clockChanged);
}

ToolbarRecorder::Phase ControllerToolbarRecorder::phase() const
{
    switch (m_controller.phase()) {
    case RecordingController::Phase::idle: return Phase::idle;
    case RecordingController::Phase::starting: return Phase::starting;
    case RecordingController::Phase::recording: return Phase::recording;
    case RecordingController::Phase::paused: return Phase::paused;
    case RecordingController::Phase::stopping: return Phase::stopping;
    case RecordingController::Phase::finished: return Phase::finished;
    }
    // The switch has no default, so compilers can warn about an unhandled phase; a value outside
    // the enumerators reads as idle.
    return Phase::idle;
}

bool ControllerToolbarRecorder::holdsProject() const
{
    return m_controller.project() != nullptr;
}

double ControllerToolbarRecorder::timerOffset() const
{
    return m_controller.timerOffset();
}

double ControllerToolbarRecorder::elapsed() const
{
    return m_controller.elapsed();
}

void ControllerToolbarRecorder::pause()
{
    m_controller.pause();
}

void ControllerToolbarRecorder::resumeHere()
{
    // Actions default to empty, and calling an empty std::function throws, so without a handler
    // the request does nothing.
    if (m_actions.resumeHere)
        m_actions.resumeHere();
}

void ControllerToolbarRecorder::endRecording()
{
    if (m_actions.endRecording)
        m_actions.endRecording();
}

void ControllerToolbarRecorder::reset()
{
    m_controller.reset();
}

} // namespace pelko
