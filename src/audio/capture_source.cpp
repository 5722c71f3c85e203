/*
 * Gives the width in bytes of one sample of one channel, and 0 for an unknown format.
 */
#include "audio/capture_source.h"

namespace pelko {

int CaptureInputFormat::bytesPerSample() const
{
    switch (sampleFormat) {
    case SampleFormat::uint8: return 1;
    case SampleFormat::int16: return 2;
    case SampleFormat::int32:
    case SampleFormat::float32: return 4;
    case SampleFormat::unknown: return 0;
    }
    return 0;
}

} // namespace pelko
