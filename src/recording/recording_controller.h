#pragma once
// The one recording session of the process. The scene creates it once; creating it makes it the process's
// current controller (RecordingController::shared, RecordingControllerView::current). Main thread only.
#include "recording/recording_controller_view.h"

#include <QObject>
#include <QPointer>

namespace pelko {

class RecordingController : public QObject, public RecordingControllerView
{
    Q_OBJECT
public:
    enum class Phase { idle, starting, recording, paused, stopping, finished };
    Q_ENUM(Phase)

    RecordingController();
    ~RecordingController() override;

    // The controller the application created, while it lives.
    static RecordingController *shared();

    Phase phase() const { return m_phase; }
    bool isActive() const override;
    MeetingProject *project() const override { return m_project; }

    // Back to idle from idle or finished, forgetting the last recording; any other phase is left alone.
    void reset();

Q_SIGNALS:
    void phaseChanged(pelko::RecordingController::Phase phase);
    void projectChanged();

protected:
    void setPhase(Phase phase);

private:
    Phase m_phase = Phase::idle;
    MeetingProject *m_project = nullptr;
};

} // namespace pelko
