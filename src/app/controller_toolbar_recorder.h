#pragma once
// The toolbar's view of the scene's recording controller. Pausing goes straight to the controller, as the sidebar
// card's pause does; resuming here and ending a recording are flows of the recording workspace (a check of another
// device's session, the end-of-recording checks), which the scene hands in.
#include "app/toolbar_recorder.h"

#include <functional>

namespace pelko {

class RecordingController;

class ControllerToolbarRecorder final : public ToolbarRecorder
{
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> resumeHere;
        std::function<void()> endRecording;
    };

    explicit ControllerToolbarRecorder(RecordingController &controller, Actions actions = {},
                                       QObject *parent = nullptr);

    Phase phase() const override;
    bool holdsProject() const override;
    double timerOffset() const override;
    double elapsed() const override;
    void pause() override;
    void resumeHere() override;
    void endRecording() override;
    void reset() override;

private:
    RecordingController &m_controller;
    Actions m_actions;
};

} // namespace pelko
