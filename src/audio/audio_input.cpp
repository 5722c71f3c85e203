/*
 * Decodes raw interleaved capture bytes into full-scale floats; the byte widths given here also
 * decide frame sizes and whether a format is usable.
 */
#include "audio/audio_input.h"

#include <QtEndian>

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

// `index` counts samples, not frames: in stereo, the right channel of frame 3 is index 7.
float CaptureInputFormat::sampleAt(const char *data, qint64 index) const
{
    switch (sampleFormat) {
    case SampleFormat::uint8:
        // Unsigned silence sits at 128, so 0 gives -1.0 and 128 gives 0.0.
        return (float(quint8(data[index])) - 128.0f) / 128.0f;
    case SampleFormat::int16:
        return float(qFromUnaligned<qint16>(data + index * 2)) / 32768.0f;
    case SampleFormat::int32:
        return float(double(qFromUnaligned<qint32>(data + index * 4)) / 2147483648.0);
    case SampleFormat::float32:
        return qFromUnaligned<float>(data + index * 4);
    case SampleFormat::unknown: break;
    }
    return 0.0f;
}

} // namespace pelko
