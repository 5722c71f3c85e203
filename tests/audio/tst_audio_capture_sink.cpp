#include "audio/audio_buffer.h"
#include "audio/audio_capture_sink.h"
#include "audio/capture_converter.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "support/fake_capture_source.h"
#include "support/file_size_limit.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>
#include <cmath>
#include <numbers>
#include <sndfile.h>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_audio_capture_sink_detail {

using Format = CaptureInputFormat::SampleFormat;

// The frames of a finished part file, or nothing when it does not open.
std::optional<std::vector<qint16>> readPart(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    std::vector<qint16> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    const bool capture = info.samplerate == 16000 && info.channels == 1
                         && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_CAF
                         && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    sf_close(file);
    return capture ? std::optional(samples) : std::nullopt;
}

// Crossings of zero going up: twice the number of whole cycles of a pure tone, give or take one.
int upwardCrossings(const std::vector<qint16> &samples)
{
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
    return crossings;
}

} // namespace tst_audio_capture_sink_detail

class AudioCaptureSinkTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    FakeCaptureSource *m_source = nullptr;
    std::unique_ptr<AudioCaptureSink> m_sink;
    std::vector<AudioBuffer> m_buffers;
    std::vector<float> m_levels;
    std::vector<AudioCaptureSink::CaptureEvent> m_events;

    void makeSink(CaptureInputFormat format = FakeCaptureSource::kCaptureFormat)
    {
        auto source = std::make_unique<FakeCaptureSource>(format);
        m_source = source.get();
        m_sink = std::make_unique<AudioCaptureSink>(std::move(source));
        m_sink->onBuffer = [this](const AudioBuffer &buffer) { m_buffers.push_back(buffer); };
        m_sink->onLevel = [this](float level) { m_levels.push_back(level); };
        m_sink->onEvent = [this](AudioCaptureSink::CaptureEvent event) { m_events.push_back(event); };
    }
    void startCapture()
    {
        QVERIFY(m_sink->startEngine());
        m_sink->setCapturing(true);
        m_sink->observeConfigurationChanges();
    }
    QString partPath() const { return QDir::tempPath() + u"/part-1.caf"_s; }

private Q_SLOTS:
    void init()
    {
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
        m_sink.reset();
        Clock::setShared(nullptr);
    }

    void writesPartsInTheCaptureFormat()
    {
        QVERIFY(m_sink->openFile(partPath()));
        startCapture();
        const QByteArray tone = FakeCaptureSource::sine(FakeCaptureSource::kCaptureFormat, 10000, 440.0, 0.5);
        QCOMPARE(m_source->deliver(tone), 2); // two whole blocks; the rest waits
        QCOMPARE(m_sink->framesWritten(), qint64(8192));
        QCOMPARE(m_buffers.size(), size_t(2));
        m_sink->closeFile();
        QVERIFY(!m_sink->hasFile());
        const auto written = tst_audio_capture_sink_detail::readPart(partPath());
        QVERIFY(written);
        QCOMPARE(written->size(), size_t(8192));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(written->data()), 8192 * 2), tone.first(8192 * 2));
    }

    void existingPartIsNeverOverwritten()
    {
        QFile existing(partPath());
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
        existing.close();
        AppLanguage::applyLive(AppLanguage::zhHans);
        const auto opened = m_sink->openFile(partPath());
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
        QVERIFY(m_sink->openFile(partPath()));
        startCapture();
        const QByteArray block = FakeCaptureSource::sine(FakeCaptureSource::kCaptureFormat, 4096, 440.0, 0.5);
        m_source->deliver(block);
        QCOMPARE(m_sink->failedWrites(), 0);
        {
            const FileSizeLimit full(QFileInfo(partPath()).size());
            m_source->deliver(block);
            m_source->deliver(block);
        }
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
        startCapture();
        m_source->deliver(FakeCaptureSource::sine(FakeCaptureSource::kCaptureFormat, 4096, 440.0, 0.5));
        QCOMPARE(m_buffers.size(), size_t(1));
        QCOMPARE(m_sink->framesWritten(), qint64(0));
    }

    // A 48 kHz stereo float microphone becomes 16 kHz mono: a third of the frames, the same pitch, and blocks
    // that join without a gap.
    void convertsTheInputFormat()
    {
        const CaptureInputFormat microphone{48000, 2, tst_audio_capture_sink_detail::Format::float32};
        makeSink(microphone);
        QVERIFY(m_sink->openFile(partPath()));
        startCapture();
        const qint64 frames = 48000 * 2;
        m_source->deliver(FakeCaptureSource::sine(microphone, frames, 500.0, 0.5));
        qint64 converted = 0;
        for (const AudioBuffer &buffer : m_buffers) {
            QCOMPARE(buffer.sampleRate(), 16000);
            QCOMPARE(buffer.channelCount(), 1);
            converted += buffer.frameLength();
        }
        const qint64 delivered = frames / 4096 * 4096;
        QVERIFY(std::abs(converted - delivered / 3) < 64);
        QCOMPARE(m_sink->framesWritten(), converted);
        m_sink->closeFile();
        const auto written = tst_audio_capture_sink_detail::readPart(partPath());
        QVERIFY(written);
        // 500 Hz for about 1.96 s: about 980 cycles.
        const int cycles = tst_audio_capture_sink_detail::upwardCrossings(*written);
        QVERIFY2(std::abs(cycles - int(500.0 * double(converted) / 16000.0)) <= 2, qPrintable(QString::number(cycles)));
    }

    void noUsableInputIsAnError_data()
    {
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
        m_sink->inputDeviceUID = u"usb-mic"_s;
        startCapture();
        QCOMPARE(m_source->lastDeviceUID(), u"usb-mic"_s);
    }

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
        const QByteArray block = FakeCaptureSource::generate(format, 4096, [amplitude](qint64 frame) {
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
        startCapture();
        const QByteArray block = FakeCaptureSource::sine(FakeCaptureSource::kCaptureFormat, 4096, 440.0, 0.5);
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
        QVERIFY(!m_sink->restart(true));

        // Not capturing: nothing at all.
        m_sink->setClosing(false);
        m_sink->stop();
        m_source->raiseConfigurationChange();
        QCOMPARE(m_events.size(), size_t(3));
    }

    void restartOnANewEngine()
    {
        startCapture();
        QVERIFY(m_sink->restart(true));
        QCOMPARE(m_source->renewCount(), 1);
        QVERIFY(m_sink->restart(false));
        QCOMPARE(m_source->renewCount(), 1);
    }

    void audioFromAWavFile()
    {
        const QString wav = QDir::tempPath() + u"/speech.wav"_s;
        SF_INFO info{};
        info.samplerate = 22050;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *file = sf_open(QFile::encodeName(wav).constData(), SFM_WRITE, &info);
        QVERIFY(file);
        std::vector<short> samples(22050);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = short(8000.0 * std::sin(2.0 * std::numbers::pi * 300.0 * double(i) / 22050.0));
        sf_writef_short(file, samples.data(), sf_count_t(samples.size()));
        sf_close(file);

        const auto audio = FakeCaptureSource::readWav(wav);
        QVERIFY(audio);
        makeSink(audio->format);
        startCapture();
        QVERIFY(m_source->deliverWav(wav));
        QCOMPARE(m_buffers.size(), size_t(22050 / 4096));
    }

    // Where this machine has no microphone, the real capture reports it as an error the user can read.
    void missingMicrophoneIsAnError()
    {
        if (!QMediaDevices::audioInputs().isEmpty())
            QSKIP("this machine has an audio input");
        AudioCaptureSink microphone;
        const auto started = microphone.startEngine();
        QVERIFY(!started);
        QCOMPARE(started.error().recordingError, RecordingError::noInputDevice());
    }
};

PELKO_TEST(AudioCaptureSinkTest)
#include "tst_audio_capture_sink.moc"
