#pragma once
// The recorder of the recording fixture with the steps the workspace views only read opened up, so a test can put
// it in the state a picture or a rule needs.
#include "recording/recording_fixture.h"

namespace pelko::test {

class ShownRecorder : public RecordingUnderTest
{
public:
    using RecordingUnderTest::RecordingUnderTest;
    using RecordingController::setAutoPauseReason;
    using RecordingController::setElapsed;
    using RecordingController::setErrorMessage;
    using RecordingController::setPhase;
    using RecordingController::setSegments;
    using RecordingController::setTimerOffset;
    using RecordingController::setTranscriptionWarning;
    using RecordingController::setTranslations;
};

} // namespace pelko::test
