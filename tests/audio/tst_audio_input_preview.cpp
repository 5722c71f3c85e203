#include "audio/audio_input_device.h"
#include "audio/audio_input_preview.h"
#include "audio/capture_converter.h"
#include "core/clock.h"
#include "support/fake_audio_input.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_audio_input_preview_detail {

// What the preview's inputs did, shared between the worker thread that drives them and the test.
struct Inputs {
    QMutex lock;
    CaptureInputFormat format = FakeAudioInput::kCaptureFormat;
    int made = 0;
    int running = 0;
    std::optional<QString> runningDevice;
    AudioInput::BlockHandler handler;

    int runningCount()
    {
        const QMutexLocker locker(&lock);
        return running;
    }
    // Hands the running input's handler one block, as its capture thread would.
    void deliver(const QByteArray &block)
    {
        AudioInput::BlockHandler current;
        {
            const QMutexLocker locker(&lock);
            current = handler;
        }
        if (current)
            current(block.constData(), block.size() / 2);
    }
};

class CountingInput final : public AudioInput
{
public:
    explicit CountingInput(std::shared_ptr<Inputs> inputs) : m_inputs(std::move(inputs))
    {
        const QMutexLocker locker(&m_inputs->lock);
        ++m_inputs->made;
    }
    ~CountingInput() override { stop(); }

    CaptureInputFormat selectInput(const std::optional<QString> &deviceUID) override
    {
        m_device = deviceUID;
        const QMutexLocker locker(&m_inputs->lock);
        return m_inputs->format;
    }
    std::expected<void, QString> start(int, BlockHandler handler) override
    {
        const QMutexLocker locker(&m_inputs->lock);
        ++m_inputs->running;
        m_inputs->runningDevice = m_device;
        m_inputs->handler = std::move(handler);
        m_running = true;
        return {};
    }
    void stop() override
    {
        if (!std::exchange(m_running, false))
            return;
        const QMutexLocker locker(&m_inputs->lock);
        --m_inputs->running;
        m_inputs->handler = nullptr;
    }
    void watchConfiguration(std::function<void()>) override {}

private:
    std::shared_ptr<Inputs> m_inputs;
    std::optional<QString> m_device;
    bool m_running = false;
};

} // namespace tst_audio_input_preview_detail

class AudioInputPreviewTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<tst_audio_input_preview_detail::Inputs> m_inputs;
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<AudioInputPreview> m_preview;

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_inputs = std::make_shared<tst_audio_input_preview_detail::Inputs>();
        m_preview = std::make_unique<AudioInputPreview>([inputs = m_inputs] {
            return std::make_unique<tst_audio_input_preview_detail::CountingInput>(inputs);
        });
    }
    void cleanup()
    {
        m_preview.reset();
        QCOMPARE(m_inputs->runningCount(), 0);
        Clock::setShared(nullptr);
    }

    // Two starts in quick succession: one input runs, the second start's, and the preview turns active once.
    void quickStartsLeaveOneInput()
    {
        QSignalSpy active(m_preview.get(), &AudioInputPreview::isActiveChanged);
        m_preview->start(u"first"_s);
        m_preview->start(u"second"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_preview->isActive(), pelko::test::kHangLimitMs);
        QCOMPARE(active.size(), 1);
        QCOMPARE(m_inputs->runningCount(), 1);
        QCOMPARE(m_inputs->runningDevice, u"second"_s);
    }

    // A stop before the queued start ran: that start builds nothing, and the preview never turns active.
    void stopRightAfterStart()
    {
        QSignalSpy active(m_preview.get(), &AudioInputPreview::isActiveChanged);
        m_preview->start(std::nullopt);
        m_preview->stop();
        QCoro::waitFor(m_preview->stopAndWait());
        QCoreApplication::processEvents();
        QCOMPARE(active.size(), 0);
        QVERIFY(!m_preview->isActive());
        QCOMPARE(m_inputs->runningCount(), 0);
    }

    // stopAndWait() returns with the input already stopped, so a recording can take the microphone next.
    void stopAndWaitReleasesTheInput()
    {
        m_preview->start(u"mic"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_preview->isActive(), pelko::test::kHangLimitMs);
        QCoro::waitFor(m_preview->stopAndWait());
        QCOMPARE(m_inputs->runningCount(), 0);
        QVERIFY(!m_preview->isActive());
    }

    // Levels arriving every 0.05 s: each one appended comes at least 0.07 s after the one before, so every
    // second one is kept. The history never holds more than 12 values and is 12 zeros again after stop.
    void levelsKeepAShortHistory()
    {
        QCOMPARE(m_preview->levels(), QList<float>(12, 0.0f));
        m_preview->start(std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(m_preview->isActive(), pelko::test::kHangLimitMs);
        int changes = 0;
        connect(m_preview.get(), &AudioInputPreview::levelsChanged, this, [&] {
            ++changes;
            QCOMPARE(m_preview->levels().size(), 12);
        });
        // Every block a little louder, so each level tells which block it came from.
        QList<float> kept;
        for (int i = 0; i < 40; ++i) {
            const QByteArray block =
                FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, 2048, 440.0, 0.05 + 0.02 * i);
            if (i % 2 == 0)
                kept.append(*CaptureConverter::inputLevel(block.constData(), 2048, FakeAudioInput::kCaptureFormat));
            m_inputs->deliver(block);
            QCoreApplication::processEvents();
            m_clock->advance(std::chrono::milliseconds(50));
        }
        QCOMPARE(changes, 20);
        QCOMPARE(m_preview->levels(), kept.last(12));

        m_preview->stop();
        QCOMPARE(m_preview->levels(), QList<float>(12, 0.0f));
        QVERIFY(!m_preview->isActive());
    }

    // An input without a usable format leaves the preview idle, and nothing runs.
    void unusableInputStaysIdle()
    {
        m_inputs->format = {};
        m_preview->start(std::nullopt);
        QCoro::waitFor(m_preview->stopAndWait());
        QCoreApplication::processEvents();
        QVERIFY(!m_preview->isActive());
        QCOMPARE(m_inputs->runningCount(), 0);
        QCOMPARE(m_preview->levels(), QList<float>(12, 0.0f));
    }

    // Names are sorted ignoring letter case; names equal but for case keep the system's order.
    void devicesSortByNameIgnoringCase()
    {
        const QList<AudioInputDevice> sorted = AudioInputDevice::sortedByName({
            {u"1"_s, u"USB Mic"_s},
            {u"2"_s, u"built-in"_s},
            {u"3"_s, u"usb mic"_s},
            {u"4"_s, u"Aux"_s},
            {u"5"_s, u"Built-in"_s},
        });
        QStringList ids;
        for (const AudioInputDevice &device : sorted)
            ids.append(device.id);
        QCOMPARE(ids, (QStringList{u"4"_s, u"2"_s, u"5"_s, u"1"_s, u"3"_s}));
    }
};

PELKO_TEST(AudioInputPreviewTest)
#include "tst_audio_input_preview.moc"
