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

// The kept Ogg case at six times its length (8 MB): its valid first pages, then the four bytes of a page's capture
// pattern over and over, each read as the header of a page of 9 kB that fails its checksum.
QByteArray longerOggPageFlood()
{
    for (const auto &[name, input] : keptCases(u"media"_s)) {
        if (name == u"media-ogg-slow-probe.bin.gz")
            return input.left(input.indexOf("OggSOggS")) + QByteArray("OggS").repeated(2'000'000);
    }
    return {};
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
    reader.generatedCases = {{u"Ogg page headers over 8 MB"_s, &pelko::fuzz::media_detail::longerOggPageFlood}};
    // Streams that change their channels decode whole; a rate past any real one and a file FFmpeg would search for
    // long are refused.
    reader.expected = {
        {u"concat-stereo-then-mono.mp3"_s, u"33037 samples"_s},
        {u"corrupt-media-log-flood.bin.gz"_s, u"16000 samples"_s},
        {u"media-mp2-channel-change.bin.gz"_s, u"166972 samples"_s},
        {u"media-mp3-mono-frame-in-stereo-stream.mp3"_s, u"8794 samples"_s},
        {u"media-ogg-slow-probe.bin.gz"_s, u"refused"_s},
        {u"Ogg page headers over 8 MB"_s, u"refused"_s},
        {u"wav-rate-973mhz.wav.gz"_s, u"refused"_s},
    };
    // What each kept case costs is FFmpeg's work on it. The Core Audio file that warns for every chunk it skips takes
    // 0.4 s to 0.55 s of processor time (2.0 s to 2.5 s while each warning was printed to standard error); the Ogg
    // files of pages failing their checksums are given up after 0.05 s (3.1 s to 3.3 s to open before the demuxer's
    // calls were bounded, 19 s for the one of 8 MB, and 2 s under a limit of processor time) and the WAV file of
    // 973 MHz is refused at once (15 s of resampling before). A second lies a factor of two or more from each of
    // them, both ways.
    reader.keptProcessorLimit = std::chrono::milliseconds(1000);
    // The Ogg files are held to the work of their read as well, which no machine's speed changes: given up, each
    // reads 33 kB of its file; read on through every page, 5.1 MB of the one of 1.3 MB (the demuxer goes back over
    // what it resynchronises through) and 24 MB of the one of 8 MB.
    reader.keptBytesRead = {
        {u"media-ogg-slow-probe.bin.gz"_s, 256 * 1024},
        {u"Ogg page headers over 8 MB"_s, 256 * 1024},
    };
    return reader;
}
