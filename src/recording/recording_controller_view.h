#pragma once
// What the rest of the application reads of the recording controller: whether a recording is under way and of
// which project. The controller makes itself the process's current one when it is created and stops being it
// when it goes away, so a process without a controller reads as recording nothing. Main thread only.
#include <QtGlobal>

namespace pelko {

class MeetingProject;

class RecordingControllerView
{
public:
    // The controller created last and still alive, or nothing.
    static RecordingControllerView *current();

    // True while the controller is starting, recording or paused; false when idle, stopping or finished.
    virtual bool isActive() const = 0;
    // The project being recorded, if any.
    virtual MeetingProject *project() const = 0;

protected:
    RecordingControllerView();
    virtual ~RecordingControllerView();

private:
    Q_DISABLE_COPY_MOVE(RecordingControllerView)
};

} // namespace pelko
