#pragma once
// What the live relay reads of the recorder on every cycle. The recorder knows nothing of the relay: the
// application hands the relay a way to reach the current recorder and forwards the recorder's phase changes.
#include "model/transcript_segment.h"
#include "model/translation_segment.h"

#include <QHash>
#include <QList>
#include <QString>

namespace pelko {

class MeetingProject;

class LiveRecorder
{
public:
    enum class Phase { idle, starting, recording, paused, stopping, finished };

    virtual ~LiveRecorder() = default;

    virtual Phase phase() const = 0;
    // The recording being made, if any.
    virtual MeetingProject *project() const = 0;
    // The final transcript lines of the current recording, in order.
    virtual QList<TranscriptSegment> segments() const = 0;
    // Segment id → its live translation.
    virtual QHash<qint64, TranslationSegment> translations() const = 0;
    // The newest interim text of the live engine.
    virtual QString latestVolatile() const = 0;
    // Live translation is offered for the recording, or the recording has it on.
    virtual bool translationOn() const = 0;
    virtual bool translationOffered() const = 0;
    // Seconds recorded so far.
    virtual double recordedSeconds() const = 0;
    // Segments of an earlier part taken over from another device are still being seeded.
    virtual bool seedPending() const = 0;
    // Gives up the resume a paused recording waits for, because another device continues it.
    virtual void dropPendingResume() = 0;

    static bool isActivePhase(Phase phase)
    {
        return phase == Phase::starting || phase == Phase::recording || phase == Phase::paused;
    }
    bool isActive() const { return isActivePhase(phase()); }
};

} // namespace pelko
