#pragma once
// What the live relay reads of the recorder on every cycle. The recorder knows nothing of the relay: the
// application hands the relay a way to reach the current recorder and forwards the recorder's phase changes.
#include "model/transcript_segment.h"
#include "model/translation_segment.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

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
    // Seconds shown on the recording clock.
    virtual double elapsed() const = 0;
    // Characters of all live lines, trimmed.
    virtual qint64 transcriptCharacterCount() const = 0;
    // Whatever takes a stopped recording on to its summary is there, so a stop can be asked for.
    virtual bool canStop() const = 0;
    // Stops the recording: handed off to `device` when one is named; else completed without a summary, keeping
    // `note` as the reason, when a note is given; else on to processing.
    virtual QCoro::Task<> stop(std::optional<QString> note, std::optional<QString> device) = 0;
    // Clears a finished recording and returns to idle.
    virtual void reset() = 0;
    // Pauses a recording that records, and resumes a paused one; another device may ask for either.
    virtual void pause() = 0;
    virtual void resume() = 0;

    static bool isActivePhase(Phase phase)
    {
        return phase == Phase::starting || phase == Phase::recording || phase == Phase::paused;
    }
    bool isActive() const { return isActivePhase(phase()); }
};

} // namespace pelko
