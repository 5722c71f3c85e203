/*
 * Drives an AudioCaptureSink with a scripted audio source and checks what comes out of it: part
 * files, buffers, levels, events and errors. A test pushes sample blocks or device changes through
 * the fake source; the sink's callbacks append to vectors in the test object, and part files are
 * read back with libsndfile. The shared clock is manual, so time passes for the sink only when a
 * test advances it. Fixture state is rebuilt before each test and each data row, and a test opens
 * its part before starting capture when it wants one on disk.
 */
#include "audio/audio_buffer.h"
#include "audio/audio_capture_sink.h"
#include "audio/audio_input_device.h"
#include "audio/capture_converter.h"
#include "audio/bands/band_sample_feed.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "support/fake_audio_input.h"
#include "support/file_size_limit.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <cmath>
#include <sndfile.h>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_audio_capture_sink_detail {

using Format = CaptureInputFormat::SampleFormat;

// The frames of a finished part file, or nothing when it does not open.
std::optional<std::vector<qint16>> readPart(const QString &path)
{
    // libsndfile wants the format field zeroed before a file is opened for reading, hence the
    // braces.
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    // Sized by frames times channels, since sf_readf_short counts frames but stores one item per
    // channel; a file with an unexpected channel count still fits.
    std::vector<qint16> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    // A file that opens but is not 16 kHz mono 16-bit PCM in a CAF container also yields nothing,
    // so a caller's check on the result covers the format as well.
    const bool capture = info.samplerate == 16000 && info.channels == 1
                         && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_CAF
                         && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    sf_close(file);
    return capture ? std::optional(samples) : std::nullopt;
}

// Crossings of zero going up: twice the number of whole cycles of a pure tone, give or take one.
int upwardCrossings(const std::vector<qint16> &samples)
{
    // Each cycle of a tone rises through zero once, so one second at 500 Hz counts about 500. A
    // cycle cut off at either end can shift the count by one; fewer than two samples give 0.
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
    return crossings;
}

} // namespace tst_audio_capture_sink_detail

// Qt Test calls init() and cleanup() around each test function, and around each row of a
// data-driven one, so no sink or recorded callback carries over.
class AudioCaptureSinkTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    // Borrowed: the sink owns the source, so this pointer is good only while the m_sink built with
    // it lives.
    FakeAudioInput *m_source = nullptr;
    std::unique_ptr<AudioCaptureSink> m_sink;
    // What the sink's callbacks delivered, in order. init() empties these three vectors;
    // makeSink() does not, so a test that builds a second sink keeps what came before.
    std::vector<AudioBuffer> m_buffers;
    std::vector<float> m_levels;
    std::vector<AudioCaptureSink::CaptureEvent> m_events;

    // Builds a sink around a fake source of the given format, replacing the present one. The raw
    // pointer is taken before the move, because afterwards only the sink holds the source. The
    // callbacks capture this test object.
    void makeSink(CaptureInputFormat format = FakeAudioInput::kCaptureFormat)
    {
        auto source = std::make_unique<FakeAudioInput>(format);
        m_source = source.get();
        m_sink = std::make_unique<AudioCaptureSink>(std::move(source));
        m_sink->onBuffer = [this](const AudioBuffer &buffer) { m_buffers.push_back(buffer); };
        m_sink->onLevel = [this](float level) { m_levels.push_back(level); };
        m_sink->onEvent = [this](AudioCaptureSink::CaptureEvent event) { m_events.push_back(event); };
    }
    // Brings the sink to the state of a running recording: engine started, capturing on,
    // configuration changes watched. A part is not opened here; tests call openPart() first if
    // they need one.
    void startCapture()
    {
        QVERIFY(m_sink->startEngine());
        m_sink->setCapturing(true);
        m_sink->observeConfigurationChanges();
    }
    // One fixed path shared by the tests, which is why init() deletes the file: openPart() refuses
    // a path that already exists.
    QString partPath() const { return QDir::tempPath() + u"/part-1.caf"_s; }

private Q_SLOTS:
    void init()
    {
        // The manual clock is installed before the sink is built, so the sink never runs on
        // another one here.
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        QFile::remove(partPath());
        m_buffers.clear();
        m_levels.clear();
        m_events.clear();
        makeSink();
    }
    void cleanup()
    {
        // The sink goes first, while the shared clock it ran with is still in place.
        m_sink.reset();
        Clock::setShared(nullptr);
    }

    void writesPartsInTheCaptureFormat()
    {
        QVERIFY(m_sink->openPart(partPath()));
        startCapture();
        // 10,000 frames are two blocks of 4,096 with 1,808 left over, so 8,192 frames reach the
        // part and the callback.
        const QByteArray tone = FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, 10000, 440.0, 0.5);
        QCOMPARE(m_source->deliver(tone), 2); // two whole blocks; the rest waits
        QCOMPARE(m_sink->framesWritten(), qint64(8192));
        QCOMPARE(m_buffers.size(), size_t(2));
        m_sink->closeFile();
        QVERIFY(!m_sink->hasFile());
        const auto written = tst_audio_capture_sink_detail::readPart(partPath());
        QVERIFY(written);
        QCOMPARE(written->size(), size_t(8192));
        // The tone is already in the capture format, so the part must hold it unchanged: 8,192
        // samples of 2 bytes, compared byte for byte.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(written->data()), 8192 * 2), tone.first(8192 * 2));
    }

    void existingPartIsNeverOverwritten()
    {
        QFile existing(partPath());
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
        existing.close();
        // The language is switched after the error was made as well as before: the same error
        // object must read in Chinese now and in English below, so its description follows the
        // current language while the detail stays the same.
        AppLanguage::applyLive(AppLanguage::zhHans);
        const auto opened = m_sink->openPart(partPath());
        QVERIFY(!opened);
        QCOMPARE(opened.error().kind(), RecordingError::Kind::cannotCreateFile);
        QVERIFY(opened.error().description().startsWith(u"无法创建录音文件："_s + opened.error().detail()));
        QVERIFY(!opened.error().detail().isEmpty());
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(opened.error().description(), u"Couldn't create the recording file: "_s + opened.error().detail());
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("keep me"));
    }

    // A block that cannot be written (a full disk) is counted and goes nowhere else; the next block written
    // resets the count.
    void failedWritesAreCounted()
    {
        QVERIFY(m_sink->openPart(partPath()));
        startCapture();
        const QByteArray block = FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, 4096, 440.0, 0.5);
        m_source->deliver(block);
        QCOMPARE(m_sink->failedWrites(), 0);
        {
            // The limit equals the part's present size, so any write that would grow the file
            // fails. It lasts for this scope only, and the delivery after it succeeds again.
            const FileSizeLimit full(QFileInfo(partPath()).size());
            m_source->deliver(block);
            m_source->deliver(block);
        }
        // Only the first of three blocks got through: one buffer handed on and 4,096 frames
        // counted, with two failures in a row.
        QCOMPARE(m_sink->failedWrites(), 2);
        QCOMPARE(m_buffers.size(), size_t(1));
        QCOMPARE(m_sink->framesWritten(), qint64(4096));
        m_source->deliver(block);
        QCOMPARE(m_sink->failedWrites(), 0);
        QCOMPARE(m_buffers.size(), size_t(2));
        QCOMPARE(m_sink->framesWritten(), qint64(8192));
    }

    void withoutAPartAudioStillFlows()
    {
        // No part is opened: buffers still reach onBuffer, while framesWritten() stays at 0
        // because it counts frames in a file, not frames captured.
        startCapture();
        m_source->deliver(FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, 4096, 440.0, 0.5));
        QCOMPARE(m_buffers.size(), size_t(1));
        QCOMPARE(m_sink->framesWritten(), qint64(0));
    }

    // One second of a tone from the microphone's own format becomes one second in the capture format: the part
    // holds 16,000 frames give or take what the resampler keeps back, at the tone's pitch, and the counter agrees.
    void soxToneBecomesAPart_data()
    {
        // Each row holds sox output options, placed between the null input and the output file
        // name, where sox applies them to the file it writes.
        QTest::addColumn<QStringList>("format");
        QTest::newRow("48 kHz float stereo") << QStringList{u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, u"-e"_s,
                                                           u"floating-point"_s, u"-b"_s, u"32"_s};
        QTest::newRow("44.1 kHz 16-bit mono") << QStringList{u"-r"_s, u"44100"_s, u"-c"_s, u"1"_s, u"-e"_s,
                                                             u"signed-integer"_s, u"-b"_s, u"16"_s};
    }
    void soxToneBecomesAPart()
    {
        QFETCH(QStringList, format);
        const QString wav = QDir::temp().filePath(u"tone.wav"_s);
        QFile::remove(wav);
        // Synthesizes one second of a 500 Hz sine at half amplitude. sox must be on the PATH:
        // execute() returns a negative value when the program cannot be started, which fails the
        // comparison with 0.
        QCOMPARE(QProcess::execute(u"sox"_s, QStringList{u"-n"_s} + format + QStringList{wav, u"synth"_s, u"1"_s,
                                                                                            u"sine"_s, u"500"_s,
                                                                                            u"vol"_s, u"0.5"_s}),
                 0);
        const auto audio = FakeAudioInput::readWav(wav);
        QVERIFY(audio);
        // Replaces the sink from init(), whose source has the capture format, with one whose
        // source has the WAV file's format, so that conversion takes place.
        makeSink(audio->format);
        QVERIFY(m_sink->openPart(partPath()));
        startCapture();
        QVERIFY(m_source->deliverWav(wav));
        // Read before closing and compared with the file's length below, so closing must not add
        // frames that the counter missed.
        const qint64 written = m_sink->framesWritten();
        m_sink->closeFile();

        SF_INFO info{};
        SNDFILE *file = sf_open(QFile::encodeName(partPath()).constData(), SFM_READ, &info);
        QVERIFY(file);
        std::vector<qint16> samples(size_t(info.frames));
        sf_readf_short(file, samples.data(), info.frames);
        sf_close(file);
        QCOMPARE(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_CAF);
        QCOMPARE(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
        QCOMPARE(info.samplerate, 16000);
        QCOMPARE(info.channels, 1);
        // 32 frames at 16 kHz are 2 ms.
        QVERIFY2(std::abs(info.frames - 16000) <= 32, qPrintable(QString::number(info.frames)));
        QCOMPARE(written, qint64(info.frames));
        // The buffers handed to onBuffer must add up to the frames written, so listeners and the
        // file see the same amount of audio.
        qint64 handedOn = 0;
        for (const AudioBuffer &buffer : m_buffers)
            handedOn += buffer.frameLength();
        QCOMPARE(handedOn, written);
        // 500 cycles in the second, with no gap or repeat where blocks meet.
        const int cycles = tst_audio_capture_sink_detail::upwardCrossings(samples);
        QVERIFY2(std::abs(cycles - 500) <= 2, qPrintable(QString::number(cycles)));
    }

    void noUsableInputIsAnError_data()
    {
        // A zero rate or a zero channel count alone is enough to make the input unusable.
        QTest::addColumn<CaptureInputFormat>("format");
        QTest::newRow("no rate") << CaptureInputFormat{0, 1, tst_audio_capture_sink_detail::Format::int16};
        QTest::newRow("no channels") << CaptureInputFormat{48000, 0, tst_audio_capture_sink_detail::Format::float32};
    }
    void noUsableInputIsAnError()
    {
        QFETCH(CaptureInputFormat, format);
        makeSink(format);
        AppLanguage::applyLive(AppLanguage::zhHans);
        const auto started = m_sink->startEngine();
        QVERIFY(!started);
        // The start is refused with a recordingError, and the source is left stopped. A failure of
        // the engine itself, tested next, leaves recordingError empty and carries the source's own
        // text as its description.
        QCOMPARE(started.error().recordingError, RecordingError::noInputDevice());
        QCOMPARE(started.error().description(), u"没有找到可用的麦克风。"_s);
        QVERIFY(!m_source->isRunning());
    }

    void engineFailureIsReported()
    {
        m_source->failNextStart(u"device busy"_s);
        const auto started = m_sink->startEngine();
        QVERIFY(!started);
        QVERIFY(!started.error().recordingError);
        QCOMPARE(started.error().description(), u"device busy"_s);
    }

    void inputDeviceIsHandedToTheSource()
    {
        // Set before the start, because starting is what passes the device on to the source.
        m_sink->inputDeviceUID = u"usb-mic"_s;
        startCapture();
        QCOMPARE(m_source->lastDeviceUID(), u"usb-mic"_s);
    }

    // The level is (dB + 50) / 50, held to the range 0 to 1. Amplitude 0.1 is -20 dB, giving 30 /
    // 50 = 0.6; amplitude 0.001 is -60 dB, which would give -0.2 and is held at 0.
    void levelsRunFromMinus50ToZeroDecibels_data()
    {
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<float>("level");
        QTest::newRow("silence") << 0.0 << 0.0f;
        QTest::newRow("-20 dBFS") << 0.1 << 0.6f;
        QTest::newRow("full scale") << 1.0 << 1.0f;
        QTest::newRow("below the floor") << 0.001 << 0.0f;
    }
    void levelsRunFromMinus50ToZeroDecibels()
    {
        QFETCH(double, amplitude);
        QFETCH(float, level);
        // A square wave: every sample has the same magnitude, so the RMS is the amplitude.
        const CaptureInputFormat format{16000, 1, tst_audio_capture_sink_detail::Format::float32};
        const QByteArray block = FakeAudioInput::generate(format, 4096, [amplitude](qint64 frame) {
            return frame % 4 < 2 ? amplitude : -amplitude;
        });
        const std::optional<float> measured = CaptureConverter::inputLevel(block.constData(), 4096, format);
        QVERIFY(measured);
        QVERIFY2(std::abs(*measured - level) < 0.001f, qPrintable(QString::number(*measured)));
    }

    // Levels go out at most every 0.08 s (strictly more must have passed); the first block of a start always
    // reports, and stop() reports 0 once.
    void levelsAreThrottled()
    {
        // The blocks arrive at 0, 80 and 81 ms. The first reports, the second is exactly at the
        // limit and is dropped, and the third is past it, which makes two levels. The first stop()
        // adds a closing 0 and the second adds nothing.
        startCapture();
        const QByteArray block = FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, 4096, 440.0, 0.5);
        m_source->deliver(block);
        m_clock->advance(std::chrono::milliseconds(80));
        m_source->deliver(block);
        m_clock->advance(std::chrono::milliseconds(1));
        m_source->deliver(block);
        QCOMPARE(m_levels.size(), size_t(2));
        QVERIFY(m_levels[0] > 0.5f);

        m_sink->stop();
        m_sink->stop();
        QCOMPARE(m_levels.size(), size_t(3));
        QCOMPARE(m_levels.back(), 0.0f);
        QVERIFY(!m_sink->isCapturing());
        QVERIFY(!m_source->isRunning());
    }

    void configurationChangeRestartsCapture()
    {
        startCapture();
        m_source->raiseConfigurationChange();
        using Event = AudioCaptureSink::CaptureEvent;
        QCOMPARE(m_events, (std::vector<Event>{{AudioCaptureSink::CaptureEventKind::restarted}}));
        // startCount() includes the first start, so one restart makes 2. The failed attempt below
        // counts too and makes 3.
        QCOMPARE(m_source->startCount(), 2);
        QVERIFY(m_source->isRunning());

        // A failed restart is reported; capture still counts as running, and the owner decides.
        m_source->failNextStart(u"gone"_s);
        m_source->raiseConfigurationChange();
        QCOMPARE(m_events.back().kind, AudioCaptureSink::CaptureEventKind::restartFailed);
        QVERIFY(m_sink->isCapturing());

        // While closing nothing restarts.
        m_sink->setClosing(true);
        m_source->raiseConfigurationChange();
        QCOMPARE(m_events.back().kind, AudioCaptureSink::CaptureEventKind::restartFailed);
        QCOMPARE(m_source->startCount(), 3);
        // A direct call is refused as well while closing, even when it asks for a new engine.
        QVERIFY(!m_sink->restart(true));

        // Not capturing: nothing at all.
        m_sink->setClosing(false);
        // Closing is switched off first, so that only the stopped capture can explain why the next
        // change has no effect.
        m_sink->stop();
        m_source->raiseConfigurationChange();
        // Three events: the restart, the failed restart, and one more from the closing phase, in
        // which the source was not started. The change after stop() adds none.
        QCOMPARE(m_events.size(), size_t(3));
    }

    void restartOnANewEngine()
    {
        startCapture();
        // The argument chooses whether the source's engine is renewed: true raises renewCount() to
        // 1, while false restarts on the same engine and leaves it there.
        QVERIFY(m_sink->restart(true));
        QCOMPARE(m_source->renewCount(), 1);
        QVERIFY(m_sink->restart(false));
        QCOMPARE(m_source->renewCount(), 1);
    }

    // While held, blocks go nowhere: not to the spectrum, the meter, the part or onBuffer. stop() lets go.
    void heldBlocksAreDiscarded()
    {
        // The feed is a shared object that outlives the sink, so it is switched off again at the
        // end of its use here.
        LiveSpectrumFeed &feed = LiveSpectrumFeed::shared();
        feed.setEnabled(true);
        QVERIFY(m_sink->openPart(partPath()));
        startCapture();
        const QByteArray block = FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, 4096, 440.0, 0.5);
        m_sink->setHeld(true);
        m_source->deliver(block);
        std::vector<float> samples;
        // drain() returns the sample rate of what it hands over, or 0 when nothing was queued;
        // after release the same block comes out as 4,096 samples at 16,000 Hz.
        QCOMPARE(feed.drain(samples), 0.0);
        QVERIFY(samples.empty());
        QVERIFY(m_levels.empty());
        QVERIFY(m_buffers.empty());
        QCOMPARE(m_sink->framesWritten(), qint64(0));

        m_sink->setHeld(false);
        m_source->deliver(block);
        QCOMPARE(feed.drain(samples), 16000.0);
        QCOMPARE(samples.size(), size_t(4096));
        QCOMPARE(m_buffers.size(), size_t(1));
        feed.setEnabled(false);

        // Held once more so that stop() has something to clear; otherwise a later start would
        // begin by discarding audio.
        m_sink->setHeld(true);
        m_sink->stop();
        QVERIFY(!m_sink->isHeld());
    }

    // While the system has interrupted capture, a configuration change restarts nothing.
    void noRestartWhileInterruptedBySystem()
    {
        startCapture();
        // Capture is still on, so the flag alone blocks the restart. No event is reported, a
        // direct restart() returns false, and the source keeps its single start.
        m_sink->interruptedBySystem = true;
        m_source->raiseConfigurationChange();
        QVERIFY(m_events.empty());
        QVERIFY(!m_sink->restart(false));
        QCOMPARE(m_source->startCount(), 1);
    }

    // The input goes away while blocks flow: the restart finds nothing to record from and says so.
    void vanishedInputEndsInRestartFailed()
    {
        startCapture();
        const QByteArray block = FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, 4096, 440.0, 0.5);
        // Replaces the recording callback, so the input vanishes inside the delivery of a block,
        // not between two deliveries.
        m_sink->onBuffer = [this](const AudioBuffer &) {
            m_source->setFormat({});
            m_source->raiseConfigurationChange();
        };
        // Two blocks are offered but only one restartFailed is expected: the second must not reach
        // onBuffer once the source has stopped.
        m_source->deliver(block + block);
        QCOMPARE(m_events, (std::vector<AudioCaptureSink::CaptureEvent>{
                               {AudioCaptureSink::CaptureEventKind::restartFailed}}));
        // As with any failed restart, the sink still counts as capturing although its source is
        // not running; it is up to the owner to call stop().
        QVERIFY(m_sink->isCapturing());
        QVERIFY(!m_source->isRunning());
        m_sink->stop();
    }

    // Where this machine has no microphone, the real capture reports it as an error the user can read.
    void missingMicrophoneIsAnError()
    {
        if (!AudioInputDevice::available().isEmpty())
            QSKIP("this machine has an audio input");
        // Built without a source of its own, so it uses the machine's real capture instead of the
        // fake one in m_sink.
        AudioCaptureSink microphone;
        const auto started = microphone.startEngine();
        QVERIFY(!started);
        QCOMPARE(started.error().recordingError, RecordingError::noInputDevice());
    }
};

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included
// below, after the class.
PELKO_TEST(AudioCaptureSinkTest)
#include "tst_audio_capture_sink.moc"
