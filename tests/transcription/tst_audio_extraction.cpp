/*
 * Exports audio from real media through AudioExtraction and checks the result by decoding it again
 * or by asking libavformat about it. Pure tones stand in for content: the sample count gives a
 * file's length, and the pitch, worked out from sign changes, shows which stretch of the source it
 * holds. initTestCase makes the two-tone WAV that several tests share through m_steps. Failed and
 * cancelled exports are also checked for leftovers in FileStore's temp folder, which is why
 * cleanup empties that folder after each test.
 */
#include "library/file_store.h"
#include "core/cancel_token.h"
#include "support/hang_limit.h"
#include "support/media_fixtures.h"
#include "support/private_disk.h"
#include "support/test_registry.h"
#include "transcription/audio_extraction.h"
#include "core/app_language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QCoroTask>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace pelko::audio_extraction_test {

// Both values stay 0 when the file does not open, a length that no check in these tests accepts.
struct Decoded {
    double seconds = 0;
    // Sign changes a second: twice the frequency of a pure tone.
    double crossingsPerSecond = 0;
};

// Everything is decoded to 16 kHz mono whatever the source, so one fixed rate turns counts into
// seconds. A failed read ends the loop just as the end of the file does, so a file that breaks off
// shows up as too short; decodeAll tells the two cases apart.
Decoded decode(const QString &path)
{
    auto reader = MediaAudioReader::open(path);
    if (!reader || !(*reader)->setOutput(16000, 1))
        return {};
    qint64 count = 0;
    qint64 crossings = 0;
    // Kept outside the block loop, so a sign change between the last sample of one block and the
    // first of the next is counted too.
    float previous = 0;
    while (true) {
        const auto block = (*reader)->read();
        if (!block || block->empty())
            break;
        for (const float sample : *block) {
            // Zero counts as positive, so a sample of exactly 0 on the way from plus to minus
            // gives one crossing, not two.
            if ((sample >= 0) != (previous >= 0))
                ++crossings;
            previous = sample;
        }
        count += qint64(block->size());
    }
    // For 55 s of an 880 Hz tone: 880,000 samples / 16000 = 55 s, and about 96,800 crossings *
    // 16000 / 880,000 = 1760 a second. Without samples the rate is 0, which avoids dividing by
    // zero.
    return {double(count) / 16000, count ? double(crossings) * 16000 / double(count) : 0};
}

// The samples of a file decoded to 16 kHz mono; nothing when it does not open or a read fails.
std::optional<std::vector<float>> decodeAll(const QString &path)
{
    auto reader = MediaAudioReader::open(path);
    if (!reader || !(*reader)->setOutput(16000, 1))
        return std::nullopt;
    std::vector<float> samples;
    while (true) {
        const auto block = (*reader)->read();
        // A failed read throws away what was collected so far, while an empty block is the normal
        // end and hands the samples back.
        if (!block)
            return std::nullopt;
        if (block->empty())
            return samples;
        samples.insert(samples.end(), block->begin(), block->end());
    }
}

// The pitch of a pure tone between two times of 16 kHz samples: half its sign changes a second; 0 when the stretch
// is not there.
double toneBetween(const std::vector<float> &samples, double from, double to)
{
    // From 0.2 to 0.8 s this covers samples 3200 to 12800. A 440 Hz tone changes sign about 528
    // times there, and 528 / 0.6 / 2 = 440.
    const auto first = size_t(from * 16000);
    const auto last = size_t(to * 16000);
    // A stretch past the end gives 0 rather than a pitch from fewer samples, so the caller's
    // comparison fails instead of passing on half a stretch.
    if (last > samples.size() || last <= first)
        return 0;
    qint64 crossings = 0;
    for (size_t i = first + 1; i < last; ++i)
        crossings += (samples[i] >= 0) != (samples[i - 1] >= 0) ? 1 : 0;
    return double(crossings) / (to - from) / 2;
}

// A second of a sine tone as an MP3 file of the given rate and channel count, made by the ffmpeg program.
bool writeMp3Tone(const QString &path, int frequency, int rate, int channels)
{
    // The -y matters: the data rows of joinedPartsDecodeWhole write to the same file names again,
    // and ffmpeg has to overwrite them without asking.
    return test::runTool(u"ffmpeg"_s, {u"-y"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                       u"sine=frequency=%1:sample_rate=%2:duration=1"_s.arg(frequency).arg(rate),
                                       u"-ac"_s, QString::number(channels), u"-c:a"_s, u"libmp3lame"_s, path});
}

// The streams of a written file as "audio:aac"-style names, and its container's name.
QStringList streamsOf(const QString &path, QString *container = nullptr)
{
    // Has to start as null: avformat_open_input then allocates the context itself. It also frees
    // it on failure, so the early return below has nothing to close.
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return {};
    avformat_find_stream_info(format, nullptr);
    QStringList streams;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters *p = format->streams[i]->codecpar;
        streams.append(QString::fromLatin1(av_get_media_type_string(p->codec_type)) + u':'
                       + QString::fromLatin1(avcodec_get_name(p->codec_id)));
    }
    // Must come before the close, which frees the context and sets the pointer to null.
    if (container)
        *container = QString::fromLatin1(format->iformat->name);
    avformat_close_input(&format);
    return streams;
}

// The header of a 16-bit mono WAV file of `dataBytes` bytes of samples at `rate`.
QByteArray wavHeader(quint32 rate, quint32 dataBytes)
{
    // WAV numbers are stored with the lowest byte first: le(16, 4) gives the bytes 10 00 00 00 in
    // hex.
    const auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
        return out;
    };
    // The RIFF size counts what follows its own 8 bytes: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data chunk's head, so 36 plus the samples. For 4000 bytes of samples that is 4036.
    // The caller adds the samples itself.
    return "RIFF" + le(36 + dataBytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(rate, 4)
           + le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(dataBytes, 4);
}

// A WAV file of a 440 Hz tone, 16-bit at `rate` with `channels` channels, written here in blocks (no tool needed,
// and a few minutes of it take a fraction of a second).
bool writeToneWav(const QString &path, quint32 rate, quint16 channels, double seconds)
{
    const auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
        return out;
    };
    // A frame is one sample for each channel. 300 s at 48000 Hz in stereo make 14,400,000 frames
    // of 4 bytes, 57,600,000 bytes in all. The header's size fields hold 32 bits, so a file
    // written here has to stay below 4 GiB.
    const auto frames = quint32(seconds * rate);
    const quint32 frameBytes = 2u * channels;
    const quint32 dataBytes = frames * frameBytes;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("RIFF" + le(36 + dataBytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(channels, 2) + le(rate, 4)
               + le(rate * frameBytes, 4) + le(frameBytes, 2) + le(16, 2) + "data" + le(dataBytes, 4));
    // One second of the tone, repeated: 440 whole periods fit in any whole second.
    QByteArray second;
    second.reserve(qsizetype(rate * frameBytes));
    for (quint32 i = 0; i < rate; ++i) {
        // The peak of 8000 is well inside the 16-bit range. Each channel gets the same value, so
        // mixing down to mono keeps the tone as it is.
        const auto value = qint16(std::lround(8000 * std::sin(2 * M_PI * 440 * double(i) / rate)));
        for (quint16 c = 0; c < channels; ++c)
            second.append(le(quint16(value), 2));
    }
    for (quint32 written = 0; written < frames; written += rate) {
        // The last piece is shorter when the length is not a whole number of seconds: 2.5 s at
        // 48000 Hz go out as 48000, 48000 and 24000 frames. The loop condition keeps written below
        // frames, so the unsigned subtraction cannot wrap.
        const quint32 take = std::min(rate, frames - written);
        if (file.write(second.constData(), qint64(take) * frameBytes) != qint64(take) * frameBytes)
            return false;
    }
    return true;
}

// The first stream's sample rate and channel count of a written file; zeros when it does not open.
std::pair<int, int> audioFormatOf(const QString &path)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return {0, 0};
    avformat_find_stream_info(format, nullptr);
    std::pair<int, int> found{0, 0};
    if (format->nb_streams > 0)
        found = {format->streams[0]->codecpar->sample_rate, format->streams[0]->codecpar->ch_layout.nb_channels};
    avformat_close_input(&format);
    return found;
}

// Gives bare file names, not paths, and leaves subfolders out. The result is sorted out by QDir,
// so an empty list is what the tests compare with when nothing may be left behind.
QStringList tempFiles()
{
    return QDir(FileStore::tempFolder()).entryList(QDir::Files);
}

} // namespace pelko::audio_extraction_test

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the rows for the slot of the same name. Because the Q_OBJECT class is declared in a .cpp file,
// its moc output has to be included at the end.
class AudioExtractionTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // 55 s at 440 Hz followed by 55 s at 880 Hz, 110 s in all. It is kept in m_dir and not in
    // FileStore's temp folder, because later tests still need it after cleanup has run.
    QString m_steps;

private Q_SLOTS:
    // Runs after each data row as well, and also after a failed check, so a file left by one
    // failing test does not upset the next test's look at the folder.
    void cleanup() { FileStore::clearTempFolder(); }

    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so the tests below need no check of their
        // own for the tools.
        if (!test::mediaToolsAvailable())
            QSKIP("sox, espeak-ng and ffmpeg make the media of these tests");
        m_steps = m_dir.filePath(u"steps.wav"_s);
        QVERIFY(test::writeToneSteps(m_steps, {440, 880}, 55));
    }

    void rangeExportsThatPartOnly()
    {
        namespace t = pelko::audio_extraction_test;
        // The arguments are start and length, not start and end: this asks for the stretch from 55
        // to 110 s.
        const auto exported = QCoro::waitFor(AudioExtraction::exportAudio(m_steps, MediaTimeRange::fromSeconds(55, 55)));
        QVERIFY(exported.value.has_value());
        const QString path = *exported.value;
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(FileStore::tempFolder()).absoluteFilePath());
        // QUuid::fromString gives a null id for text that is not a UUID, so this checks that the
        // file is named by one.
        QVERIFY(!QUuid::fromString(QFileInfo(path).completeBaseName()).isNull());
        QCOMPARE(QFileInfo(path).suffix(), u"m4a"_s);
        // The pitch shows which part was taken: the first half would give 880 crossings a second
        // and the whole file 1320, against the 1760 expected.
        const t::Decoded second = t::decode(path);
        QVERIFY2(std::abs(second.seconds - 55) < 0.05, qPrintable(QString::number(second.seconds)));
        // The second half of the source is the 880 Hz tone.
        QVERIFY2(std::abs(second.crossingsPerSecond - 1760) < 20, qPrintable(QString::number(second.crossingsPerSecond)));
        // The length that AudioExtraction reports for the file has to agree with the length
        // counted from its samples.
        const auto duration = QCoro::waitFor(AudioExtraction::assetDuration(path));
        QVERIFY(duration.has_value());
        QVERIFY2(std::abs(*duration - 55) < 0.05, qPrintable(QString::number(*duration)));
        AudioExtraction::removeTemporaryFile(path);
        QVERIFY(!QFile::exists(path));
        AudioExtraction::removeTemporaryFile(path); // already gone: nothing happens
    }

    void wholeFileWithoutRange()
    {
        namespace t = pelko::audio_extraction_test;
        const auto exported = QCoro::waitFor(AudioExtraction::exportAudio(m_steps, std::nullopt));
        QVERIFY(exported.value.has_value());
        const t::Decoded whole = t::decode(*exported.value);
        QVERIFY2(std::abs(whole.seconds - 110) < 0.05, qPrintable(QString::number(whole.seconds)));
        AudioExtraction::removeTemporaryFile(*exported.value);
    }

    void videoGivesItsSoundOnly()
    {
        namespace t = pelko::audio_extraction_test;
        const QString video = m_dir.filePath(u"talk.mp4"_s);
        // The sound of the video comes from m_steps; without that argument, as in the "silent"
        // case further down, the video has no sound.
        QVERIFY(test::writeVideo(video, 3, m_steps));
        const auto exported = QCoro::waitFor(AudioExtraction::exportAudio(video, std::nullopt));
        QVERIFY(exported.value.has_value());
        QString container;
        // The whole list is compared, so a video stream carried over from the source would add an
        // entry and fail the test.
        QCOMPARE(t::streamsOf(*exported.value, &container), QStringList{u"audio:aac"_s});
        // libavformat names this container by a list of names that share one reader, so the check
        // looks for mp4 within it.
        QVERIFY(container.contains(u"mp4"_s));
        const auto sourceLength = QCoro::waitFor(AudioExtraction::assetDuration(video));
        QVERIFY(sourceLength.has_value());
        QVERIFY(std::abs(t::decode(*exported.value).seconds - *sourceLength) < 0.05);
        AudioExtraction::removeTemporaryFile(*exported.value);
    }

    void badSourcesHandBackNoFile_data()
    {
        // Picks the failure to expect: a video without sound has an error of its own, while the
        // other sources have to fail as a platform error with a description.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("noAudioTrack");
        QTest::newRow("video without sound") << u"silent"_s << true;
        QTest::newRow("not media") << u"garbage"_s << false;
        QTest::newRow("truncated mp4") << u"truncated"_s << false;
        QTest::newRow("missing") << u"missing"_s << false;
        // Converting from the rate it claims once took minutes.
        QTest::newRow("wav claiming 973 MHz") << u"rate"_s << false;
    }

    void badSourcesHandBackNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, noAudioTrack);
        // The name ends in .mp4 for each kind, even for the WAV bytes of the "rate" row. For
        // "missing" no branch below creates the file.
        const QString path = m_dir.filePath(kind + u".mp4"_s);
        if (kind == u"silent") {
            QVERIFY(test::writeVideo(path, 2));
        } else if (kind == u"garbage") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'z'));
        } else if (kind == u"truncated") {
            const QString whole = m_dir.filePath(u"whole.mp4"_s);
            QVERIFY(test::writeVideo(whole, 3, m_steps));
            QFile in(whole);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // An MP4 whose index sits at its end cannot be opened from its first half. Both files
            // close as they leave this block, so the bytes are on disk before the export reads
            // them.
            out.write(in.read(in.size() / 2));
        } else if (kind == u"rate") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4000 bytes are 2000 samples, about two microseconds of sound at the claimed rate.
            // The file is tiny, so any long run would come from the rate alone.
            file.write(pelko::audio_extraction_test::wavHeader(973'086'528, 4000) + QByteArray(4000, '\x11'));
        }
        const auto exported = QCoro::waitFor(AudioExtraction::exportAudio(path, std::nullopt));
        QVERIFY(!exported.value.has_value());
        const TranscriptionFailure failure = exported.value.error();
        if (noAudioTrack) {
            QCOMPARE(failure, TranscriptionFailure::of(TranscriptionError::noAudioTrack()));
        } else {
            QCOMPARE(failure.kind, TranscriptionFailure::Kind::platform);
            QVERIFY(!failure.description().isEmpty());
        }
        // Checked for each kind: a failed export has to clear away whatever it had begun to write.
        QCOMPARE(pelko::audio_extraction_test::tempFiles(), QStringList{});
        // The other three kinds have no readable length either. The silent video and the odd WAV
        // are complete containers, so nothing is claimed about theirs.
        if (kind != u"silent" && kind != u"rate")
            QVERIFY(!QCoro::waitFor(AudioExtraction::assetDuration(path)).has_value());
    }

    // Lecture parts joined byte for byte (`cat part1.mp3 part2.mp3`): the channels, and even the rate, change
    // where the second part begins, inside one stream.
    void joinedPartsDecodeWhole_data()
    {
        QTest::addColumn<int>("firstRate");
        QTest::addColumn<int>("firstChannels");
        QTest::addColumn<int>("secondRate");
        QTest::addColumn<int>("secondChannels");
        QTest::newRow("stereo, then mono") << 44100 << 2 << 44100 << 1;
        QTest::newRow("mono, then stereo") << 44100 << 1 << 44100 << 2;
        // Reading the second part at the first part's rate would squeeze its 22,050 samples into
        // 0.5 s. The total would then be 1.5 s instead of 2, which the length check catches.
        QTest::newRow("stereo at 44.1 kHz, then mono at 22.05 kHz") << 44100 << 2 << 22050 << 1;
    }

    void joinedPartsDecodeWhole()
    {
        namespace t = pelko::audio_extraction_test;
        QFETCH(int, firstRate);
        QFETCH(int, firstChannels);
        QFETCH(int, secondRate);
        QFETCH(int, secondChannels);
        const QString first = m_dir.filePath(u"first.mp3"_s);
        const QString second = m_dir.filePath(u"second.mp3"_s);
        QVERIFY(t::writeMp3Tone(first, 440, firstRate, firstChannels));
        QVERIFY(t::writeMp3Tone(second, 880, secondRate, secondChannels));
        const QString joined = m_dir.filePath(u"joined.mp3"_s);
        QFile a(first);
        QFile b(second);
        QFile out(joined);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        out.write(a.readAll() + b.readAll());
        // Writes out what QFile still buffers; decodeAll opens the file by name and would
        // otherwise see a shorter one.
        out.close();

        // Each part's encoder adds a few milliseconds of padding.
        const std::optional<std::vector<float>> samples = t::decodeAll(joined);
        QVERIFY(samples.has_value());
        const double seconds = double(samples->size()) / 16000;
        QVERIFY2(std::abs(seconds - 2) < 0.1, qPrintable(QString::number(seconds)));
        // Both stretches stay clear of the join near 1 s, which the padding shifts a little, and
        // of the ends of the file.
        const double firstTone = t::toneBetween(*samples, 0.2, 0.8);
        const double secondTone = t::toneBetween(*samples, 1.3, 1.9);
        QVERIFY2(std::abs(firstTone - 440) < 10, qPrintable(QString::number(firstTone)));
        QVERIFY2(std::abs(secondTone - 880) < 10, qPrintable(QString::number(secondTone)));

        // The export keeps both parts too.
        const auto exported = AudioExtraction::exportAudioNow(joined, std::nullopt);
        // error() may be called only when there is no value, so the message has to be chosen by a
        // test.
        QVERIFY2(exported.has_value(), exported ? "" : qPrintable(exported.error().description()));
        const double exportedSeconds = t::decode(*exported).seconds;
        QVERIFY2(std::abs(exportedSeconds - 2) < 0.1, qPrintable(QString::number(exportedSeconds)));
        AudioExtraction::removeTemporaryFile(*exported);
    }

    // What a transcription uploads is mono at 16 kHz whatever the source, and still the range asked for.
    void speechExportIsMonoAtTheSpeechRate()
    {
        namespace t = pelko::audio_extraction_test;
        const QString stereo = m_dir.filePath(u"stereo48k.wav"_s);
        // The source differs from the speech format in both rate and channel count, so leaving out
        // either conversion would show.
        QVERIFY(t::writeToneWav(stereo, 48000, 2, 30));
        // The empty braces take the place of the cancel token, which comes before the format. The
        // range runs from 10 to 22 s.
        const auto exported = QCoro::waitFor(AudioExtraction::exportAudio(
            stereo, MediaTimeRange::fromSeconds(10, 12), {}, AudioExtraction::Format::speech));
        QVERIFY(exported.value.has_value());
        QCOMPARE(t::audioFormatOf(*exported.value), std::make_pair(AudioExtraction::kSpeechSampleRate, 1));
        const t::Decoded decoded = t::decode(*exported.value);
        QVERIFY2(std::abs(decoded.seconds - 12) < 0.05, qPrintable(QString::number(decoded.seconds)));
        QVERIFY2(std::abs(decoded.crossingsPerSecond - 880) < 10, qPrintable(QString::number(decoded.crossingsPerSecond)));
        AudioExtraction::removeTemporaryFile(*exported.value);
        // The source's own format otherwise.
        const auto kept = QCoro::waitFor(AudioExtraction::exportAudio(stereo, MediaTimeRange::fromSeconds(0, 1)));
        QVERIFY(kept.value.has_value());
        QCOMPARE(t::audioFormatOf(*kept.value), std::make_pair(48000, 2));
        AudioExtraction::removeTemporaryFile(*kept.value);
    }

    // Stop on a job that is extracting a long file: the export ends within a block of audio, fails as cancelled and
    // leaves no file, whether its token was cancelled before it began or while it was writing.
    void aCancelledExportStopsAndLeavesNoFile_data()
    {
        QTest::addColumn<bool>("whileWriting");
        QTest::newRow("cancelled before it begins") << false;
        QTest::newRow("cancelled while it writes") << true;
    }
    void aCancelledExportStopsAndLeavesNoFile()
    {
        namespace t = pelko::audio_extraction_test;
        QFETCH(bool, whileWriting);
        // Five minutes of 48 kHz stereo (55 MB): seconds of encoding, far longer than the test takes to cancel.
        const QString longFile = m_dir.filePath(u"long.wav"_s);
        // Removes the large file after each row, also when a failed check returns early, rather
        // than keeping it until m_dir goes away.
        const auto removeLongFile = qScopeGuard([&longFile] { QFile::remove(longFile); });
        QVERIFY(t::writeToneWav(longFile, 48000, 2, 300));
        const CancelToken cancel;
        if (!whileWriting)
            cancel.cancel();
        // A QCoro task starts running when it is called, not when it is awaited, so the export is
        // already under way while the test polls below.
        QCoro::Task<AudioExtraction::ExportResult> exporting =
            AudioExtraction::exportAudio(longFile, std::nullopt, cancel);
        // The wait also ends when the task is ready, so an export that fails before making its
        // file does not hold the test up to the hang limit. The check after the wait then tells
        // the two cases apart.
        if (whileWriting) {
            // The export's file is made before the first block is read.
            QTRY_VERIFY_WITH_TIMEOUT(!t::tempFiles().isEmpty() || exporting.isReady(), test::kHangLimitMs);
            QVERIFY2(!exporting.isReady(), "the export ended before it could be cancelled");
            cancel.cancel();
        }
        const AudioExtraction::ExportResult exported = QCoro::waitFor(std::move(exporting));
        QVERIFY2(!exported.value.has_value(), "the export ran to its end");
        // Any other failure would not do: a cancel has to be told apart from a broken source.
        QCOMPARE(exported.value.error(), TranscriptionFailure::cancelled());
        QCOMPARE(t::tempFiles(), QStringList{});
    }

    // A cache folder that takes no files: the failure says which folder, beside the system's words.
    void anUnwritableCacheFolderIsNamed()
    {
        if (!test::onPrivateDisk(64))
            return;
        // The message is compared word for word, so the language is fixed to English. The guard
        // resets it on each way out, including a failed check.
        AppLanguage::applyLive(AppLanguage::en);
        const auto language = qScopeGuard([] { AppLanguage::resetForTesting(); });
        const QString folder = QDir::toNativeSeparators(FileStore::tempFolder());
        QVERIFY(QFileInfo(folder).isDir());
        // The folder is looked up and checked before the remount. That way the failure comes from
        // writing a file, not from a folder that does not exist.
        QVERIFY(test::remountPrivateDiskReadOnly());
        const auto exported = QCoro::waitFor(AudioExtraction::exportAudio(m_steps, MediaTimeRange::fromSeconds(0, 5)));
        QVERIFY(!exported.value.has_value());
        QCOMPARE(exported.value.error().description(),
                 u"Couldn't prepare the audio: cannot write in the folder “%1”: Read-only file system"_s.arg(folder));
    }

    void twoExportsAtOnceWriteTwoFiles()
    {
        // Both exports are started before either is waited for, and they share source and range,
        // so nothing in the request itself tells their files apart.
        auto first = AudioExtraction::exportAudio(m_steps, MediaTimeRange::fromSeconds(0, 5));
        auto second = AudioExtraction::exportAudio(m_steps, MediaTimeRange::fromSeconds(0, 5));
        const auto a = QCoro::waitFor(std::move(first));
        const auto b = QCoro::waitFor(std::move(second));
        QVERIFY(a.value && b.value);
        QVERIFY(*a.value != *b.value);
        QVERIFY(QFile::exists(*a.value) && QFile::exists(*b.value));
        // Exactly two: neither export may leave a working file beside its result.
        QCOMPARE(pelko::audio_extraction_test::tempFiles().size(), 2);
        AudioExtraction::removeTemporaryFile(*a.value);
        AudioExtraction::removeTemporaryFile(*b.value);
    }
};

PELKO_TEST(AudioExtractionTest)
#include "tst_audio_extraction.moc"
