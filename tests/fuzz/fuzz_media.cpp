// Audio and video files as the media module (FFmpeg) reads them for import, transcription and export.
#include "fuzz/fuzz_driver.h"
#include "transcription/media_audio_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko::fuzz::media_detail {

// A quarter second of a 440 Hz tone as a 16-bit mono WAV file.
QByteArray toneWav()
{
    constexpr int kRate = 8000;
    constexpr int kFrames = kRate / 4;
    QByteArray data;
    for (int n = 0; n < kFrames; ++n) {
        const auto sample = qint16(std::lround(8000.0 * std::sin(2.0 * M_PI * 440.0 * n / kRate)));
        data.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
    }
    const auto le32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    const auto le16 = [](quint16 value) {
        QByteArray bytes(2, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    return "RIFF" + le32(quint32(36 + data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(kRate)
           + le32(kRate * 2) + le16(2) + le16(16) + "data" + le32(quint32(data.size())) + data;
}

QString decode(const QByteArray &input)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"input.media"_s);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            return u"not written"_s;
    }
    auto reader = MediaAudioReader::open(path);
    if (!reader)
        return u"refused"_s;
    if (!(*reader)->setOutput(16000, 1))
        return u"no output"_s;
    qsizetype decoded = 0;
    for (int block = 0; block < 100000; ++block) {
        const auto samples = (*reader)->read();
        if (!samples)
            return u"failed after %1 samples"_s.arg(decoded);
        if (samples->empty())
            break;
        decoded += qsizetype(samples->size());
    }
    return u"%1 samples"_s.arg(decoded);
}

} // namespace pelko::fuzz::media_detail

PELKO_FUZZ_READER(media)
{
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {pelko::fuzz::media_detail::toneWav()};
    reader.tokens = {"RIFF", "WAVE", "fmt ", "data", "LIST", "caff", "desc", "lpcm", "chan", "info", "kuki",
                     "\xff\xff\xff\xff", QByteArray(8, '\x7f')};
    reader.read = &pelko::fuzz::media_detail::decode;
    reader.inputs = 300;
    // Streams that change their channels decode whole; a rate past any real one and a file FFmpeg would search for
    // long are refused.
    reader.expected = {
        {u"concat-stereo-then-mono.mp3"_s, u"33037 samples"_s},
        {u"corrupt-media-log-flood.bin.gz"_s, u"16000 samples"_s},
        {u"media-mp2-channel-change.bin.gz"_s, u"166972 samples"_s},
        {u"media-mp3-mono-frame-in-stereo-stream.mp3"_s, u"8794 samples"_s},
        {u"media-ogg-slow-probe.bin.gz"_s, u"refused"_s},
        {u"wav-rate-973mhz.wav.gz"_s, u"refused"_s},
    };
    // Opening a damaged file may take two seconds of the reading thread's processor time before it is given up (the
    // Ogg case: 2.0 s; it took 2.8 s to 2.9 s of it in a debug build before the open had that limit).
    reader.keptProcessorLimit = std::chrono::milliseconds(2400);
    return reader;
}
