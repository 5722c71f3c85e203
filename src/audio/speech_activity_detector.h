#pragma once
// Decides from the recording's audio whether someone speaks or the room turned loud. The audio router feeds it
// every captured buffer; the recording controller reads its times and switches it on while the cloud connection
// may be closed for silence.
#include "core/date.h"

namespace pelko {

class AudioBuffer;

class SpeechActivityDetector
{
public:
    virtual ~SpeechActivityDetector() = default;

    // One buffer in the capture format, from any thread; does nothing while detection is off.
    virtual void feed(const AudioBuffer &buffer) = 0;
    // On resets the three times below to the distant past; switching to the current state does nothing.
    virtual void setActive(bool active) = 0;

    // When sound was last classified as speech.
    virtual Date lastSpeech() const = 0;
    // When the current or last loud stretch began.
    virtual Date loudOnset() const = 0;
    // Refreshed while a loud stretch has lasted 0.25 seconds or more.
    virtual Date lastLoud() const = 0;
};

} // namespace pelko
