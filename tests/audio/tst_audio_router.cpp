#include "audio/audio_router.h"
#include "core/settings.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"

#include <QTest>
#include <cmath>
#include <numbers>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_audio_router_detail {

// A sine of the given RMS (as a full-scale value) in the capture format.
AudioBuffer tone(qint64 frames, double rms, qint64 firstFrame = 0)
{
    std::vector<qint16> samples(static_cast<size_t>(frames));
    const double amplitude = rms * std::numbers::sqrt2;
    for (qint64 i = 0; i < frames; ++i)
        samples[size_t(i)] = qint16(std::lround(amplitude * 32767.0
                                                * std::sin(2.0 * std::numbers::pi * 440.0 * double(firstFrame + i)
                                                           / 16000.0)));
    return AudioBuffer(std::move(samples));
}

AudioBuffer counting(qint64 frames, qint16 first)
{
    std::vector<qint16> samples(static_cast<size_t>(frames));
    for (qint64 i = 0; i < frames; ++i)
        samples[size_t(i)] = qint16(first + i);
    return AudioBuffer(std::move(samples));
}

} // namespace tst_audio_router_detail

class AudioRouterTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<Settings> m_settings;
    std::shared_ptr<ScriptedSpeechDetector> m_speech;
    std::unique_ptr<AudioRouter> m_router;

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_shared<Settings>();
        Settings::setStandard(m_settings);
        m_speech = std::make_shared<ScriptedSpeechDetector>();
        m_router = std::make_unique<AudioRouter>(m_speech);
    }
    void cleanup() { Settings::setStandard(nullptr); }

    void withoutEngineOrHoldBuffersOnlyReachTheDetector()
    {
        m_router->route(tst_audio_router_detail::tone(4096, 0.1));
        QCOMPARE(m_speech->fedBuffers(), 1);
        const AudioRouter::Snapshot state = m_router->snapshot();
        QCOMPARE(state.heldBuffers, 0);
        // Nothing used the buffer, so the gain did no arithmetic either.
        QCOMPARE(state.gain, 1.0f);
    }

    // With 4,096-frame buffers a hold takes 118 (the 118th arrives while 479,232 frames are held) and then drops
    // every later one; the detector still sees them all.
    void holdStopsAfterAboutThirtySeconds()
    {
        m_router->beginHolding(12.5);
        for (int i = 0; i < 130; ++i)
            m_router->route(tst_audio_router_detail::tone(4096, 0.05, i * 4096));
        const AudioRouter::Snapshot state = m_router->snapshot();
        QCOMPARE(state.heldBuffers, 118);
        QCOMPARE(state.heldFrames, quint64(483328));
        QCOMPARE(state.heldOffset, 12.5);
        QCOMPARE(m_speech->fedBuffers(), 130);
    }

    void beginHoldingContinuesAHold()
    {
        m_router->holdKeepingLast(3.0, 3.0);
        m_router->route(tst_audio_router_detail::tone(4096, 0.1));
        m_router->beginHolding(9.0);
        AudioRouter::Snapshot state = m_router->snapshot();
        QCOMPARE(state.heldBuffers, 1);
        QCOMPARE(state.heldOffset, 3.0);
        QVERIFY(!state.ringFrames); // the ring is lifted

        m_router->holdFreshKeepingLast(20.0, 3.0);
        state = m_router->snapshot();
        QCOMPARE(state.heldBuffers, 0);
        QCOMPARE(state.heldOffset, 20.0);
        QCOMPARE(state.ringFrames, quint64(48000));
    }

    // A 3-second ring keeps between 48,000 frames and one buffer more; its start moves by every buffer dropped,
    // and an engine attached afterwards begins there.
    void ringKeepsTheLastThreeSeconds()
    {
        m_router->holdFreshKeepingLast(100.0, 3.0);
        for (int i = 0; i < 40; ++i) {
            m_router->route(tst_audio_router_detail::tone(4096, 0.1, i * 4096));
            const AudioRouter::Snapshot state = m_router->snapshot();
            QVERIFY(state.heldFrames <= 48000 + 4096);
            if (i > 12)
                QVERIFY(state.heldFrames >= 48000);
        }
        const AudioRouter::Snapshot state = m_router->snapshot();
        const double dropped = 40 - state.heldBuffers;
        QCOMPARE(state.heldOffset, 100.0 + dropped * 4096.0 / 16000.0);

        const auto engine = std::make_shared<ScriptedEngine>();
        QCOMPARE(m_router->attach(engine, 250.0), state.heldOffset);
        QCOMPARE(engine->appendedFrames(), qint64(state.heldFrames));
    }

    void ringNeverDropsTheNewestBuffer()
    {
        m_router->holdFreshKeepingLast(0.0, 0.1);
        m_router->route(tst_audio_router_detail::tone(4096, 0.1));
        m_router->route(tst_audio_router_detail::tone(4096, 0.1));
        QCOMPARE(m_router->snapshot().heldBuffers, 1);
    }

    // Ring sizes a frame count cannot hold are clamped (and logged) instead of ending the process.
    void ringOutOfRangeIsClamped_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<quint64>("frames");
        QTest::newRow("negative") << -2.0 << quint64(0);
        QTest::newRow("not a number") << std::nan("") << quint64(0);
        QTest::newRow("too long") << 1.0e9 << quint64(4294967295u);
    }
    void ringOutOfRangeIsClamped()
    {
        QFETCH(double, seconds);
        QFETCH(quint64, frames);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"out of range"_s));
        m_router->holdKeepingLast(0.0, seconds);
        QCOMPARE(m_router->snapshot().ringFrames, frames);
        m_router->route(tst_audio_router_detail::tone(4096, 0.1));
        QCOMPARE(m_router->snapshot().heldBuffers, 1);
    }

    void attachHandsOverHeldAudio_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<int>("appends");
        QTest::newRow("cloud engine: one joined buffer") << true << 1;
        QTest::newRow("device engine: one by one") << false << 5;
    }
    void attachHandsOverHeldAudio()
    {
        QFETCH(bool, cloud);
        QFETCH(int, appends);
        m_settings->setBool(QString::fromLatin1(kVoiceBoostKey), false);
        m_router->beginHolding(7.0);
        for (int i = 0; i < 5; ++i)
            m_router->route(tst_audio_router_detail::counting(1000, qint16(i * 1000)));
        const std::shared_ptr<LiveTranscriber> engine = cloud ? std::shared_ptr<LiveTranscriber>(
                                                                    std::make_shared<ScriptedCloudEngine>())
                                                              : std::make_shared<ScriptedEngine>();
        auto &script = dynamic_cast<EngineScript &>(*engine);
        QCOMPARE(m_router->attach(engine, 42.0), 7.0);
        QCOMPARE(script.appendCalls(), appends);
        // Live audio follows the held audio in order.
        m_router->route(tst_audio_router_detail::counting(1000, 5000));
        std::vector<qint16> heard;
        for (const AudioBuffer &buffer : script.appended())
            heard.insert(heard.end(), buffer.samples().begin(), buffer.samples().end());
        QCOMPARE(heard.size(), size_t(6000));
        for (size_t i = 0; i < heard.size(); ++i)
            QCOMPARE(heard[i], qint16(i));
        const AudioRouter::Snapshot state = m_router->snapshot();
        QVERIFY(state.hasTarget && !state.holding && state.heldBuffers == 0);

        // Without a hold, the engine begins at the position given.
        m_router->detach();
        QCOMPARE(m_router->attach(engine, 42.0), 42.0);
    }

    void voiceBoostOffPassesBuffersUnchanged()
    {
        m_settings->setBool(QString::fromLatin1(kVoiceBoostKey), false);
        const AudioBuffer quiet = tst_audio_router_detail::tone(4096, 0.015);
        m_router->beginHolding(0.0);
        m_router->route(quiet);
        const auto engine = std::make_shared<ScriptedEngine>();
        m_router->attach(engine, 0.0);
        m_router->route(quiet);
        QCOMPARE(engine->appended(), (std::vector<AudioBuffer>{quiet, quiet}));
        QCOMPARE(m_router->snapshot().gain, 1.0f);
    }

    // Any stored value but a Boolean false counts as on: quiet speech is lifted for the engine.
    void voiceBoostOnLiftsQuietSpeech_data()
    {
        QTest::addColumn<int>("stored"); // 0 absent, 1 true, 2 a text
        QTest::newRow("never set") << 0;
        QTest::newRow("true") << 1;
        QTest::newRow("not a Boolean") << 2;
    }
    void voiceBoostOnLiftsQuietSpeech()
    {
        QFETCH(int, stored);
        const QString key = QString::fromLatin1(kVoiceBoostKey);
        if (stored == 1)
            m_settings->setBool(key, true);
        else if (stored == 2)
            m_settings->setString(key, u"false"_s);
        const auto engine = std::make_shared<ScriptedEngine>();
        m_router->attach(engine, 0.0);
        const AudioBuffer quiet = tst_audio_router_detail::tone(4096, 0.015);
        m_router->route(quiet);
        QCOMPARE(engine->appendCalls(), 1);
        QVERIFY(engine->appended().front() != quiet);
        QVERIFY(m_router->snapshot().gain > 1.0f);
    }

    void gainQuietInputIsLeftAlone()
    {
        AutoGain gain{2.5f};
        AudioBuffer nearSilence = tst_audio_router_detail::tone(4096, 0.003);
        const AudioBuffer before = nearSilence;
        gain.apply(nearSilence);
        QCOMPARE(gain.gain, 2.5f);
        // The gain held from before still lifts the samples.
        QVERIFY(nearSilence != before);
    }

    // Constant input at RMS 0.015 wants a gain of 8: it rises by 6 % of the gap per buffer, while the applied
    // factor keeps the peak at or below 95 % of full scale.
    void gainRisesSlowlyForQuietSpeech()
    {
        AutoGain gain;
        float expected = 1.0f;
        for (int i = 0; i < 60; ++i) {
            AudioBuffer buffer = tst_audio_router_detail::tone(4096, 0.015, i * 4096);
            gain.apply(buffer);
            expected += (8.0f - expected) * 0.06f;
            QVERIFY(std::abs(gain.gain - expected) < 0.01f);
            const auto [low, high] = std::minmax_element(buffer.samples().begin(), buffer.samples().end());
            QVERIFY(std::max(-int(*low), int(*high)) <= int(0.95 * 32768.0) + 1);
        }
        QVERIFY(gain.gain > 7.5f);
    }

    // Loud input pulls the gain towards 1 by 40 % of the gap per buffer; at a factor of 1.01 or less the samples
    // are untouched.
    void gainFallsFastForLoudInput()
    {
        AutoGain gain{5.0f};
        AudioBuffer loud = tst_audio_router_detail::tone(4096, 0.5);
        const AudioBuffer before = loud;
        gain.apply(loud);
        QVERIFY(std::abs(gain.gain - (5.0f + (1.0f - 5.0f) * 0.4f)) < 0.001f);
        // Peak 0.707: the factor is capped at 0.95 / 0.707 = 1.34, so the samples still grow.
        QVERIFY(loud != before);

        AutoGain settled{1.005f};
        AudioBuffer full = tst_audio_router_detail::tone(4096, 0.6);
        const AudioBuffer fullBefore = full;
        settled.apply(full);
        QVERIFY(settled.gain < 1.005f);
        QCOMPARE(full, fullBefore);
    }

    void concatenationNeedsOneFormat()
    {
        const std::vector<AudioBuffer> same{tst_audio_router_detail::counting(3, 0),
                                            tst_audio_router_detail::counting(2, 3)};
        const std::optional<AudioBuffer> joined = AudioBuffer::concatenated(same);
        QVERIFY(joined);
        QCOMPARE(joined->samples(), (std::vector<qint16>{0, 1, 2, 3, 4}));
        const std::vector<AudioBuffer> mixed{tst_audio_router_detail::counting(3, 0),
                                             AudioBuffer({1, 2}, 48000)};
        QVERIFY(!AudioBuffer::concatenated(mixed));
        QVERIFY(!AudioBuffer::concatenated(std::vector<AudioBuffer>{AudioBuffer()}));
    }
};

PELKO_TEST(AudioRouterTest)
#include "tst_audio_router.moc"
