// Capture through the real audio device module. scripts/run-tests.sh starts a user-mode PulseAudio whose default
// source is a null source (QtMultimedia does not list the monitor of a null sink as an input); without an audio
// server these tests are skipped.
#include "audio/audio_buffer.h"
#include "audio/audio_device_module.h"
#include "audio/audio_capture_sink.h"
#include "audio/audio_input_device.h"
#include "audio/audio_input_preview.h"
#include "audio/playback/playback_output.h"
#include "core/module_loader.h"
#include "support/hang_limit.h"
#include "support/required_tools.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTest>
#include <sndfile.h>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_microphone_capture_detail {

inline constexpr char kExitChildVariable[] = "PELKO_CAPTURE_EXIT_CHILD";

} // namespace tst_microphone_capture_detail

class MicrophoneCaptureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (AudioInputDevice::available().isEmpty())
            PELKO_NEEDS_TOOL("no audio input: PulseAudio is not running (scripts/run-tests.sh starts one with a null source)");
    }

    // The inputs are the sound server's sources, without the monitors of its outputs.
    void devicesAreListed()
    {
        QProcess list;
        list.start(u"pactl"_s, {u"list"_s, u"short"_s, u"sources"_s});
        if (!list.waitForFinished(10000) || list.exitCode() != 0)
            PELKO_NEEDS_TOOL("pactl cannot list the sources here");
        QStringList sources;
        for (const QString &line : QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            const QString name = line.section(u'\t', 1, 1);
            if (!name.endsWith(u".monitor"_s))
                sources << name;
        }
        QStringList listed;
        for (const AudioInputDevice &device : AudioInputDevice::available())
            listed << device.id;
        sources.sort();
        listed.sort();
        QCOMPARE(listed, sources);
    }

    // "System Default Microphone" is the sound server's default source, wherever it stands in the list: a source
    // loaded after the others and made the default is the one chosen, and so is the first one once it is the
    // default again.
    void systemDefaultIsTheServersDefaultSource()
    {
        AudioDeviceModule *module = loadModule<AudioDeviceModule>();
        QVERIFY(module);
        QProcess load;
        load.start(u"pactl"_s, {u"load-module"_s, u"module-null-source"_s, u"source_name=pelko_second"_s});
        if (!load.waitForFinished(10000) || load.exitCode() != 0)
            PELKO_NEEDS_TOOL("pactl cannot load a module here");
        const QString loaded = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
        QProcess before;
        before.start(u"pactl"_s, {u"get-default-source"_s});
        QVERIFY(before.waitForFinished(10000));
        const QString previous = QString::fromUtf8(before.readAllStandardOutput()).trimmed();
        const auto restore = qScopeGuard([&] {
            QProcess::execute(u"pactl"_s, {u"set-default-source"_s, previous});
            QProcess::execute(u"pactl"_s, {u"unload-module"_s, loaded});
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            [module] {
                for (const AudioDeviceModule::Device &device : module->audioInputs()) {
                    if (device.id == "pelko_second")
                        return true;
                }
                return false;
            }(), pelko::test::kHangLimitMs);
        for (const QString &name : {u"pelko_second"_s, previous}) {
            QCOMPARE(QProcess::execute(u"pactl"_s, {u"set-default-source"_s, name}), 0);
            const std::unique_ptr<AudioDeviceModule::Input> input = module->chooseInput({});
            QVERIFY(input);
            QCOMPARE(QString::fromUtf8(input->id()), name);
        }
    }

    // A few seconds from the default input (the id matches nothing) become a readable part in the capture format.
    void recordsFromTheDefaultInput()
    {
        const QString part = QDir::temp().filePath(u"smoke.caf"_s);
        QFile::remove(part);
        AudioCaptureSink sink;
        sink.inputDeviceUID = u"no-such-device"_s;
        qint64 handedOn = 0;
        std::atomic<int> levels = 0;
        sink.onBuffer = [&handedOn](const AudioBuffer &buffer) { handedOn += buffer.frameLength(); };
        sink.onLevel = [&levels](float) { ++levels; };
        QVERIFY(sink.openPart(part));
        const auto started = sink.startEngine();
        QVERIFY2(started, started ? "" : qPrintable(started.error().description()));
        sink.setCapturing(true);
        sink.observeConfigurationChanges();
        QTRY_VERIFY_WITH_TIMEOUT(sink.framesWritten() >= 3 * 16000, pelko::test::kHangLimitMs);
        sink.stop();
        QVERIFY(levels > 0);
        const qint64 written = sink.framesWritten();
        QCOMPARE(handedOn, written);
        sink.closeFile();

        SF_INFO info{};
        SNDFILE *file = sf_open(QFile::encodeName(part).constData(), SFM_READ, &info);
        QVERIFY(file);
        sf_close(file);
        QCOMPARE(info.format, SF_FORMAT_CAF | SF_FORMAT_PCM_16);
        QCOMPARE(info.samplerate, 16000);
        QCOMPARE(info.channels, 1);
        QCOMPARE(qint64(info.frames), written);
    }

    // The level preview runs the real input on its worker thread and lets go of it before a recording starts.
    void previewThenRecord()
    {
        AudioInputPreview preview;
        preview.start(std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(preview.isActive(), pelko::test::kHangLimitMs);
        QCoro::waitFor(preview.stopAndWait());
        QVERIFY(!preview.isActive());

        AudioCaptureSink sink;
        std::atomic<qint64> frames = 0;
        sink.onBuffer = [&frames](const AudioBuffer &buffer) { frames += buffer.frameLength(); };
        QVERIFY(sink.startEngine());
        sink.setCapturing(true);
        QTRY_VERIFY_WITH_TIMEOUT(frames > 0, pelko::test::kHangLimitMs);
        sink.stop();
    }

    // The chosen input goes away while blocks flow: capture restarts on the default input and names both, the one
    // lost and the one recording now, or, once the recording is closing, reports that it did not, without a crash
    // either way.
    void vanishingInputRestartsCapture_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::addColumn<AudioCaptureSink::CaptureEventKind>("event");
        QTest::newRow("recording") << false << AudioCaptureSink::CaptureEventKind::restarted;
        QTest::newRow("closing") << true << AudioCaptureSink::CaptureEventKind::restartFailed;
    }
    void vanishingInputRestartsCapture()
    {
        QFETCH(bool, closing);
        QFETCH(AudioCaptureSink::CaptureEventKind, event);
        QProcess load;
        load.start(u"pactl"_s, {u"load-module"_s, u"module-null-source"_s, u"source_name=pelko_vanishing"_s});
        if (!load.waitForFinished(10000) || load.exitCode() != 0)
            PELKO_NEEDS_TOOL("pactl cannot load a module here");
        const QString module = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
        QByteArray id;
        QString lostName;
        QTRY_VERIFY_WITH_TIMEOUT(
            ([&id, &lostName] {
                for (const AudioInputDevice &device : AudioInputDevice::available()) {
                    if (device.id.contains(u"pelko_vanishing"_s)) {
                        id = device.id.toUtf8();
                        lostName = device.name;
                    }
                }
                return !id.isEmpty();
            }()), pelko::test::kHangLimitMs);
        QProcess fallback;
        fallback.start(u"pactl"_s, {u"get-default-source"_s});
        QVERIFY(fallback.waitForFinished(10000));
        const QString fallbackID = QString::fromUtf8(fallback.readAllStandardOutput()).trimmed();
        QString nowName;
        for (const AudioInputDevice &device : AudioInputDevice::available())
            if (device.id == fallbackID)
                nowName = device.name;
        QVERIFY2(!nowName.isEmpty() && fallbackID != QString::fromUtf8(id), qPrintable(fallbackID));

        AudioCaptureSink sink;
        sink.inputDeviceUID = QString::fromUtf8(id);
        std::vector<AudioCaptureSink::CaptureEvent> events;
        sink.onEvent = [&events](AudioCaptureSink::CaptureEvent event) { events.push_back(event); };
        std::atomic<qint64> frames = 0;
        sink.onBuffer = [&frames](const AudioBuffer &buffer) { frames += buffer.frameLength(); };
        QVERIFY(sink.startEngine());
        sink.setCapturing(true);
        sink.observeConfigurationChanges();
        QTRY_VERIFY_WITH_TIMEOUT(frames > 0, pelko::test::kHangLimitMs);
        sink.setClosing(closing);
        QCOMPARE(QProcess::execute(u"pactl"_s, {u"unload-module"_s, module}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!events.empty(), pelko::test::kHangLimitMs);
        QCOMPARE(events.front().kind, event);
        if (!closing) {
            QVERIFY(events.front().switched);
            QCOMPARE(events.front().switched->lost, lostName);
            QCOMPARE(events.front().switched->now, nowName);
            const qint64 before = frames;
            QTRY_VERIFY_WITH_TIMEOUT(frames > before + 16000, pelko::test::kHangLimitMs);
        }
        sink.stop();
    }

    // The child's part: plays a moment of silence on the default output and records a moment from the default
    // input, stops both and leaves the process at once, as a program that quits right after playing or recording
    // does. Skipped when run on its own.
    void childCapturesThenExits()
    {
        if (qEnvironmentVariableIsEmpty(tst_microphone_capture_detail::kExitChildVariable))
            QSKIP("runs as the child of exitRightAfterCaptureIsClean");
        AudioDeviceModule *module = loadModule<AudioDeviceModule>();
        QVERIFY(module);
        const std::unique_ptr<PlaybackOutput> output = module->defaultOutput(48000);
        QBuffer silence;
        silence.setData(QByteArray(48000 * 2, 0));
        QVERIFY(silence.open(QIODevice::ReadOnly));
        if (output)
            output->play(&silence);
        AudioCaptureSink sink;
        std::atomic<qint64> frames = 0;
        sink.onBuffer = [&frames](const AudioBuffer &buffer) { frames += buffer.frameLength(); };
        QVERIFY(sink.startEngine());
        sink.setCapturing(true);
        QTRY_VERIFY_WITH_TIMEOUT(frames > 0 && (!output || silence.pos() > 0), pelko::test::kHangLimitMs);
        if (output)
            output->flush();
        sink.stop();
    }

    // A process that stops playback and capture and ends straight after exits cleanly: nothing of the sound
    // server's client is still at work while the process takes itself down. The fault this guards against was a
    // race that hit about one process in twenty, so the child runs a number of times.
    void exitRightAfterCaptureIsClean()
    {
        if (!qEnvironmentVariableIsEmpty(tst_microphone_capture_detail::kExitChildVariable))
            QSKIP("the child does not run the parent's part");
        for (int run = 0; run < 48; ++run) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(tst_microphone_capture_detail::kExitChildVariable), u"1"_s);
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(),
                        {u"-class"_s, u"MicrophoneCaptureTest"_s, u"childCapturesThenExits"_s});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForFinished(pelko::test::kHangLimitMs));
            const QByteArray errors = child.readAllStandardError();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit,
                     qPrintable(u"run %1 crashed: %2"_s.arg(run).arg(QString::fromLocal8Bit(errors))));
            QVERIFY2(child.exitCode() == 0, qPrintable(QString::fromLocal8Bit(child.readAllStandardOutput())));
        }
    }
};

PELKO_TEST(MicrophoneCaptureTest)
#include "tst_microphone_capture.moc"
