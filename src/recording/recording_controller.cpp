#include "recording/recording_controller.h"

namespace pelko {

namespace recording_controller_detail {

QPointer<RecordingController> &sharedController()
{
    static QPointer<RecordingController> controller;
    return controller;
}

} // namespace recording_controller_detail

RecordingController::RecordingController()
{
    recording_controller_detail::sharedController() = this;
}

RecordingController::~RecordingController() = default;

RecordingController *RecordingController::shared()
{
    return recording_controller_detail::sharedController().data();
}

bool RecordingController::isActive() const
{
    return m_phase == Phase::starting || m_phase == Phase::recording || m_phase == Phase::paused;
}

void RecordingController::reset()
{
    if (m_phase != Phase::idle && m_phase != Phase::finished)
        return;
    if (m_project) {
        m_project = nullptr;
        Q_EMIT projectChanged();
    }
    setPhase(Phase::idle);
}

void RecordingController::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

} // namespace pelko
