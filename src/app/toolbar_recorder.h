#pragma once
// What the toolbar reads of the recording and asks of it: the phase, the running clock, whether a project is being
// recorded, and the pause, resume, end and reset actions. The scene adapts its recording controller; tests script
// one. Main thread only.
#include <QObject>

namespace pelko {

class ToolbarRecorder : public QObject
{
    Q_OBJECT
public:
    enum class Phase { idle, starting, recording, paused, stopping, finished };

    using QObject::QObject;

    virtual Phase phase() const = 0;
    virtual bool holdsProject() const = 0;
    // The recording clock: the time carried over from earlier sessions plus this session's.
    virtual double timerOffset() const = 0;
    virtual double elapsed() const = 0;

    virtual void pause() = 0;
    // Resumes here, asking first when another device holds the live session.
    virtual void resumeHere() = 0;
    // Asks before ending the recording and ends it.
    virtual void endRecording() = 0;
    // Back to a clean idle state; does nothing while a recording is active.
    virtual void reset() = 0;

    // Starting, recording or paused.
    bool isActive() const
    {
        const Phase now = phase();
        return now == Phase::starting || now == Phase::recording || now == Phase::paused;
    }

Q_SIGNALS:
    // The phase or the project changed.
    void changed();
    // The recording clock moved on: several times a second while a recording runs. Only what shows the time
    // listens; the rest of the toolbar does not set its texts again on every tick.
    void clockChanged();
};

} // namespace pelko
