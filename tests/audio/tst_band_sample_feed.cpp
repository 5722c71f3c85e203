#include "audio/audio_input.h"
#include "audio/bands/band_sample_feed.h"
#include "support/fake_audio_input.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace pelko::test;

namespace tst_band_sample_feed_detail {

using Format = CaptureInputFormat::SampleFormat;

// Frames numbered 0, 1, 2, ... in every channel (scaled to stay within full scale), so a kept sample tells
// which frame it came from.
QByteArray numbered(const CaptureInputFormat &format, qint64 frames, qint64 firstFrame = 0)
{
    return FakeAudioInput::generate(format, frames, [](qint64 frame) { return double(frame) / 65536.0; },
                                    firstFrame);
}

} // namespace tst_band_sample_feed_detail

class LiveSpectrumFeedTest : public QObject
{
    Q_OBJECT

    static constexpr CaptureInputFormat kMono{48000, 1, tst_band_sample_feed_detail::Format::float32};

private Q_SLOTS:
    void disabledFeedTakesNothing()
    {
        LiveSpectrumFeed feed;
        feed.push(tst_band_sample_feed_detail::numbered(kMono, 512).constData(), 512, kMono);
        std::vector<float> samples{1.0f};
        QCOMPARE(feed.drain(samples), 0.0);
        QVERIFY(samples.empty());

        // Disabling drops what was pending and forgets the rate.
        feed.setEnabled(true);
        feed.push(tst_band_sample_feed_detail::numbered(kMono, 512).constData(), 512, kMono);
        feed.setEnabled(false);
        feed.setEnabled(true);
        QCOMPARE(feed.drain(samples), 0.0);
        QVERIFY(samples.empty());
    }

    // 10,000 samples between two drains: the newest 8,192 stay, oldest first; the drain empties the feed.
    void keepsTheNewest8192()
    {
        LiveSpectrumFeed feed;
        feed.setEnabled(true);
        const QByteArray first = tst_band_sample_feed_detail::numbered(kMono, 4096);
        const QByteArray second = tst_band_sample_feed_detail::numbered(kMono, 5904, 4096);
        feed.push(first.constData(), 4096, kMono);
        feed.push(second.constData(), 5904, kMono);
        std::vector<float> samples;
        QCOMPARE(feed.drain(samples), 48000.0);
        QCOMPARE(samples.size(), size_t(8192));
        QCOMPARE(samples.front(), float(10000 - 8192) / 65536.0f);
        QCOMPARE(samples.back(), 9999.0f / 65536.0f);
        QCOMPARE(feed.drain(samples), 48000.0);
        QVERIFY(samples.empty());

        // One block larger than the feed keeps its own newest samples.
        const QByteArray large = tst_band_sample_feed_detail::numbered(kMono, 10000);
        feed.push(large.constData(), 10000, kMono);
        feed.drain(samples);
        QCOMPARE(samples.size(), size_t(8192));
        QCOMPARE(samples.front(), float(10000 - 8192) / 65536.0f);
    }

    // Interleaved stereo gives one value per frame, the first channel's; 16-bit input is read as full scale.
    void takesTheFirstChannel_data()
    {
        QTest::addColumn<CaptureInputFormat>("format");
        QTest::newRow("float stereo") << CaptureInputFormat{48000, 2, tst_band_sample_feed_detail::Format::float32};
        QTest::newRow("int16 stereo") << CaptureInputFormat{44100, 2, tst_band_sample_feed_detail::Format::int16};
    }
    void takesTheFirstChannel()
    {
        QFETCH(CaptureInputFormat, format);
        // Left carries the frame number, right a constant that must never show.
        QByteArray block = tst_band_sample_feed_detail::numbered(format, 100);
        const QByteArray right = FakeAudioInput::generate(format, 100, [](qint64) { return -0.5; });
        for (qint64 frame = 0; frame < 100; ++frame) {
            const int size = format.bytesPerSample();
            std::memcpy(block.data() + frame * 2 * size + size, right.constData() + frame * 2 * size, size);
        }
        LiveSpectrumFeed feed;
        feed.setEnabled(true);
        feed.push(block.constData(), 100, format);
        std::vector<float> samples;
        QCOMPARE(feed.drain(samples), double(format.sampleRate));
        QCOMPARE(samples.size(), size_t(100));
        for (qint64 frame = 0; frame < 100; ++frame)
            QVERIFY(std::abs(samples[size_t(frame)] - float(frame) / 65536.0f) < 1.0f / 32768.0f);
    }

    // Another input at another rate: what was pending from the old rate is dropped at its first block.
    void rateChangeDropsPendingSamples()
    {
        LiveSpectrumFeed feed;
        feed.setEnabled(true);
        feed.push(tst_band_sample_feed_detail::numbered(kMono, 300).constData(), 300, kMono);
        const CaptureInputFormat other{44100, 1, tst_band_sample_feed_detail::Format::float32};
        feed.push(tst_band_sample_feed_detail::numbered(other, 200, 1000).constData(), 200, other);
        std::vector<float> samples;
        QCOMPARE(feed.drain(samples), 44100.0);
        QCOMPARE(samples.size(), size_t(200));
        QCOMPARE(samples.front(), 1000.0f / 65536.0f);
    }
};

PELKO_TEST(LiveSpectrumFeedTest)
#include "tst_band_sample_feed.moc"
