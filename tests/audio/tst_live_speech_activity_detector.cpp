/*
 * Checks a detector that takes audio buffers and keeps the dates of the last speech, the last
 * loudness and the start of a loud run, beside a floor level in dB. A ManualClock is the shared
 * time, so dates can be compared exactly. Speech comes from a scripted classifier that reports
 * whatever the test put in the shared Script, except in the last test; loudness is measured from
 * generated samples. Classification runs off the test's thread, so a test waits for a count to
 * settle before it reads a speech result, while loudness and floor can be read right after feed().
 */
#include "audio/live_speech_activity_detector.h"
#include "audio/audio_buffer.h"
#include "core/clock.h"
#include "support/hang_limit.h"
#include "support/speech_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

#include <atomic>
#include <semaphore>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;


namespace tst_live_speech_activity_detector_detail {

// What scripted classifiers were asked to do; shared by all the classifiers one maker makes.
struct Script {
    // The counters are atomic because analyze() and complete() raise them off the test's thread
    // while the test polls them.
    std::atomic<int> made{0};
    std::atomic<int> analyzed{0};
    std::atomic<int> completed{0};
    // Plain, like the result and the gate below: a test sets these before the call that makes the
    // classifier read them.
    bool startSucceeds = true;
    // Every analyze() reports this, when set.
    std::vector<SoundClassification> result;
    // When set, analyze() waits for the test to release it.
    std::counting_semaphore<1000> *gate = nullptr;
};

class ScriptedClassifier final : public SpeechClassifier
{
public:
    explicit ScriptedClassifier(std::shared_ptr<Script> script) : m_script(std::move(script)) {}
    WindowDurationConstraint windowDurationConstraint() const override
    {
        // One duration of 0.5 s makes the detector choose a 0.5 s window without overlap, as the
        // windowChoice rows show.
        return WindowDurationConstraint::list({0.5});
    }
    bool start(AnalysisWindow, ResultCallback onResult) override
    {
        // The callback is kept even when start() then reports failure. analyze() calls it
        // unchecked, so a scripted result needs start() to have come first.
        m_onResult = std::move(onResult);
        return m_script->startSucceeds;
    }
    void analyze(std::span<const float>, qint64) override
    {
        // Blocks the classifying thread, not the test, which goes on feeding and so builds up a
        // backlog.
        if (m_script->gate)
            m_script->gate->acquire();
        if (!m_script->result.empty())
            m_onResult(m_script->result);
        // Counted after the callback has returned: a test that sees the count rise can read the
        // result's effect at once. Counting first would let it look too early.
        ++m_script->analyzed;
    }
    void complete() override { ++m_script->completed; }

private:
    std::shared_ptr<Script> m_script;
    ResultCallback m_onResult;
};

SpeechClassifierMaker scriptedMaker(const std::shared_ptr<Script> &script)
{
    // The lambda holds its own reference to the script, so the script lives as long as the maker
    // does, and each classifier made adds one to the same counters.
    return [script]() -> std::unique_ptr<SpeechClassifier> {
        ++script->made;
        return std::make_unique<ScriptedClassifier>(script);
    };
}

std::vector<qint16> samples(std::optional<std::vector<qint16>> made)
{
    // qFatal() ends the process, so the dereference below is reached only with samples present.
    if (!made)
        qFatal("sox and espeak-ng are needed to make the test audio");
    return std::move(*made);
}

std::vector<qint16> silence(double seconds)
{
    return samples(soxSamples({u"trim"_s, u"0"_s, QString::number(seconds)}));
}

} // namespace tst_live_speech_activity_detector_detail

class LiveSpeechActivityDetectorTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;

    // Feeds the audio in 0.1 s buffers, the clock moving on with each.
    void feedTimed(LiveSpeechActivityDetector &detector, const std::vector<qint16> &audio)
    {
        // 1600 samples are 0.1 s at 16 kHz. The clock moves after feed(), so a buffer is dated by
        // the moment it starts: the first at the current time, the second 100 ms later.
        for (const AudioBuffer &buffer : inBuffers(audio, 1600)) {
            detector.feed(buffer);
            m_clock->advance(Milliseconds(100));
        }
    }

private Q_SLOTS:
    // QTest calls this before each test function and each data row, so every case starts on a
    // clock of its own, in place before the detector is made.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
    }
    void cleanup() { Clock::setShared(nullptr); }

    void windowChoice_data()
    {
        QTest::addColumn<WindowDurationConstraint>("constraint");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("overlap");
        // The shortest duration of at least 0.5 s wins, whatever the order of the list. Windows
        // start 0.5 s apart, so the overlap is 1 - 0.5 / duration, here 0.
        QTest::newRow("list") << WindowDurationConstraint::list({1.5, 0.5, 1.0}) << 0.5 << 0.0;
        QTest::newRow("list, all short") << WindowDurationConstraint::list({0.25}) << 0.25 << 0.0;
        // 0.3 is too short and 0.8 is shorter than 2.0. The overlap is 1 - 0.5 / 0.8 = 0.375.
        QTest::newRow("list, first long enough") << WindowDurationConstraint::list({2.0, 0.3, 0.8}) << 0.8 << 0.375;
        // Zero, negative, infinite and NaN durations are passed over. With none left the window
        // falls back to 0.975 s, with an overlap of about 0.487.
        QTest::newRow("list, nothing usable")
            << WindowDurationConstraint::list({0.0, -1.0, qInf(), qQNaN()}) << 0.975 << 1.0 - 0.5 / 0.975;
        QTest::newRow("range") << WindowDurationConstraint::range(1.0, 2.0) << 1.0 << 0.5;
        // The second argument of range() is a length, not an end: this one runs from 0.1 to 2.0
        // and so contains 0.5.
        QTest::newRow("range around") << WindowDurationConstraint::range(0.1, 1.9) << 0.5 << 0.0;
        // The range ends at 0.1 + 0.2 = 0.3, short of 0.5, so its upper end is taken.
        QTest::newRow("range below") << WindowDurationConstraint::range(0.1, 0.2) << 0.3 << 0.0;
        // The usual formula would give 1 - 0.5 / 10 = 0.95; the overlap stops at 0.9.
        QTest::newRow("range, long windows only") << WindowDurationConstraint::range(10.0, 10.0) << 10.0 << 0.9;
        QTest::newRow("range, lower not finite") << WindowDurationConstraint::range(qQNaN(), 1.0) << 0.975
                                                 << 1.0 - 0.5 / 0.975;
        // The end is -2.0 + 1.0 = -1.0, so no positive duration lies in the range and the fallback
        // applies.
        QTest::newRow("range, no positive upper end") << WindowDurationConstraint::range(-2.0, 1.0) << 0.975
                                                      << 1.0 - 0.5 / 0.975;
        QTest::newRow("other") << WindowDurationConstraint{} << 0.975 << 1.0 - 0.5 / 0.975;
    }
    void windowChoice()
    {
        QFETCH(WindowDurationConstraint, constraint);
        QFETCH(double, duration);
        QFETCH(double, overlap);
        const AnalysisWindow window = chooseAnalysisWindow(constraint);
        QCOMPARE(window.duration, duration);
        // An absolute tolerance, because QCOMPARE compares doubles relative to their size and
        // would reject a tiny rounding error against an expected 0.
        QVERIFY2(std::abs(window.overlap - overlap) < 1e-12, qPrintable(QString::number(window.overlap)));
    }

    // Switching on twice makes one classifier; switching off completes it once, and switching on again starts
    // from the distant past whatever was heard before. Off, nothing is measured.
    void activation()
    {
        using namespace tst_live_speech_activity_detector_detail;
        auto script = std::make_shared<Script>();
        LiveSpeechActivityDetector detector(scriptedMaker(script));
        // Fed while off: had this silence been measured, the floor would have dropped well below
        // its initial -60.
        feedTimed(detector, silence(1.0));
        QCOMPARE(detector.floorDB(), -60.0f);

        detector.setActive(true);
        detector.setActive(true);
        // Read without waiting, as the maker runs inside setActive().
        QCOMPARE(script->made.load(), 1);
        script->result = {{u"speech"_s, 0.9}};
        feedTimed(detector, samples(toneAtLevel(1.0, -30.0)));
        // The speech date is set by the classifier's callback, so the queue has to drain before it
        // is read.
        QTRY_COMPARE_WITH_TIMEOUT(detector.pendingClassifications(), 0, pelko::test::kHangLimitMs);
        QVERIFY(detector.lastSpeech() != Date::distantPast());
        QVERIFY(detector.lastLoud() != Date::distantPast());
        QVERIFY(detector.loudOnset() != Date::distantPast());

        detector.setActive(false);
        detector.setActive(false);
        // complete() is called off the test's thread, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(script->completed.load(), 1, pelko::test::kHangLimitMs);
        const float floor = detector.floorDB();
        detector.setActive(true);
        QCOMPARE(script->made.load(), 2);
        QCOMPARE(detector.lastSpeech(), Date::distantPast());
        QCOMPARE(detector.lastLoud(), Date::distantPast());
        QCOMPARE(detector.loudOnset(), Date::distantPast());
        // The floor is the one value that outlasts switching off and on; the three dates above are
        // reset.
        QCOMPARE(detector.floorDB(), floor);
    }

    // Digital silence is -120 dBFS: the floor falls 30 % of the way there with each buffer.
    void silenceDrawsTheFloorDown()
    {
        LiveSpeechActivityDetector detector(
            tst_live_speech_activity_detector_detail::scriptedMaker(std::make_shared<tst_live_speech_activity_detector_detail::Script>()));
        detector.setActive(true);
        detector.feed(AudioBuffer(tst_live_speech_activity_detector_detail::silence(0.1)));
        // -60 + 0.3 * (-120 + 60) = -78.
        QCOMPARE(detector.floorDB(), -78.0f);
        detector.feed(AudioBuffer(tst_live_speech_activity_detector_detail::silence(0.1)));
        // -78 + 0.3 * (-120 + 78) = -90.6.
        QCOMPARE(detector.floorDB(), -90.6f);
    }

    // A steady -40 dBFS over a -60 dBFS floor is loud from its start and counts once 0.25 s of it are heard; the
    // floor creeps up by 0.5 dB a second, so after about 16 s it is no longer 12 dB below and the room is quiet
    // again. Silence ends a loud run: the next one has an onset of its own.
    void steadyToneBecomesLoudThenFloorCatchesUp()
    {
        using namespace tst_live_speech_activity_detector_detail;
        LiveSpeechActivityDetector detector(scriptedMaker(std::make_shared<Script>()));
        detector.setActive(true);
        const Date begin = m_clock->now();
        const std::vector<AudioBuffer> tone = inBuffers(samples(toneAtLevel(20.0, -40.0)), 1600);
        for (int i = 0; i < 3; ++i) {
            detector.feed(tone[size_t(i)]);
            QCOMPARE(detector.loudOnset(), begin);
            // After two buffers 0.2 s have been heard, too little; the third makes 0.3 s and
            // passes 0.25 s. The onset needs no such wait and is dated back to the first buffer.
            QCOMPARE(detector.lastLoud(), i < 2 ? Date::distantPast() : m_clock->now());
            m_clock->advance(Milliseconds(100));
        }
        for (size_t i = 3; i < tone.size(); ++i) {
            detector.feed(tone[i]);
            m_clock->advance(Milliseconds(100));
        }
        // Loudness ends when the floor reaches -40 - 12 = -52 dBFS: 8 dB at 0.5 dB a second is 16
        // s. The tone lasts 20 s, so lastLoud() stops moving before the tone does.
        const double loudFor = detector.lastLoud().timeIntervalSince(begin);
        QVERIFY2(loudFor > 15.5 && loudFor < 16.5, qPrintable(QString::number(loudFor)));
        QCOMPARE(detector.loudOnset(), begin);

        feedTimed(detector, silence(0.2));
        const Date again = m_clock->now();
        // Three buffers, just enough to pass the 0.25 s.
        feedTimed(detector, samples(toneAtLevel(0.3, -20.0)));
        QCOMPARE(detector.loudOnset(), again);
    }

    // Below -45 dBFS nothing is loud, however low the floor.
    void quietToneIsNeverLoud()
    {
        using namespace tst_live_speech_activity_detector_detail;
        LiveSpeechActivityDetector detector(scriptedMaker(std::make_shared<Script>()));
        detector.setActive(true);
        feedTimed(detector, silence(1.0));
        // Ten buffers leave 0.7^10 of the 60 dB gap, about 1.7 dB, so the floor is near -118. The
        // tone below is then some 72 dB above it, and only the absolute limit keeps it from being
        // loud.
        QVERIFY(detector.floorDB() < -110.0f);
        feedTimed(detector, samples(toneAtLevel(5.0, -46.0)));
        QCOMPARE(detector.lastLoud(), Date::distantPast());
        QCOMPARE(detector.loudOnset(), Date::distantPast());
    }

    void speechConfidence_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<bool>("speech");
        QTest::newRow("speech 0.39") << u"speech"_s << 0.39 << false;
        // The limit of 0.4 is inclusive.
        QTest::newRow("speech 0.4") << u"speech"_s << 0.4 << true;
        QTest::newRow("singing") << u"singing"_s << 0.5 << true;
        QTest::newRow("children shouting") << u"children_shouting"_s << 1.0 << true;
        // Even full confidence does not count when the label is not one of the voice labels.
        QTest::newRow("music") << u"music"_s << 1.0 << false;
    }
    void speechConfidence()
    {
        using namespace tst_live_speech_activity_detector_detail;
        QFETCH(QString, label);
        QFETCH(double, confidence);
        QFETCH(bool, speech);
        auto script = std::make_shared<Script>();
        script->result = {{label, confidence}};
        LiveSpeechActivityDetector detector(scriptedMaker(script));
        detector.setActive(true);
        detector.feed(AudioBuffer(silence(0.1)));
        QTRY_COMPARE_WITH_TIMEOUT(script->analyzed.load(), 1, pelko::test::kHangLimitMs);
        QCOMPARE(detector.lastSpeech() != Date::distantPast(), speech);
    }

    // Without a classifier (none made, or one that cannot start) speech is never heard; loudness still counts.
    void noClassifierKeepsLoudness_data()
    {
        QTest::addColumn<bool>("makesOne");
        QTest::newRow("none made") << false;
        QTest::newRow("cannot start") << true;
    }
    void noClassifierKeepsLoudness()
    {
        using namespace tst_live_speech_activity_detector_detail;
        QFETCH(bool, makesOne);
        auto script = std::make_shared<Script>();
        script->startSucceeds = false;
        // A result that would count as speech, so a classifier used in spite of its failed start
        // would show in lastSpeech().
        script->result = {{u"speech"_s, 1.0}};
        LiveSpeechActivityDetector detector(makesOne ? scriptedMaker(script) : SpeechClassifierMaker([] {
            return std::unique_ptr<SpeechClassifier>();
        }));
        detector.setActive(true);
        feedTimed(detector, samples(toneAtLevel(1.0, -30.0)));
        QVERIFY(detector.lastLoud() != Date::distantPast());
        // Checked without waiting: no buffer was queued in the first place.
        QCOMPARE(detector.pendingClassifications(), 0);
        QCOMPARE(script->analyzed.load(), 0);
        QCOMPARE(detector.lastSpeech(), Date::distantPast());
    }

    // While 20 buffers wait for the classifier, further buffers are not classified; their loudness counts.
    void backlogIsBounded()
    {
        using namespace tst_live_speech_activity_detector_detail;
        // Declared before the detector, so it is destroyed after it and a classifier still at work
        // does not wait on a dead semaphore.
        std::counting_semaphore<1000> gate(0);
        auto script = std::make_shared<Script>();
        script->gate = &gate;
        LiveSpeechActivityDetector detector(scriptedMaker(script));
        detector.setActive(true);
        feedTimed(detector, samples(toneAtLevel(3.0, -30.0)));
        // 30 buffers were fed and 20 were taken. The one held inside analyze() still counts as
        // pending, otherwise 21 would be analyzed in the end.
        QCOMPARE(detector.pendingClassifications(), LiveSpeechActivityDetector::maxPending);
        QVERIFY(detector.lastLoud() != Date::distantPast());
        // More permits than the 20 needed. The semaphore holds at most 1000, so this relies on its
        // count still being 0.
        gate.release(1000);
        QTRY_COMPARE_WITH_TIMEOUT(detector.pendingClassifications(), 0, pelko::test::kHangLimitMs);
        QCOMPARE(script->analyzed.load(), LiveSpeechActivityDetector::maxPending);
    }

    // The WebRTC voice detector hears the spoken sentence as speech and digital silence as none.
    void voiceDetectorHearsSpeech_data()
    {
        QTest::addColumn<bool>("spoken");
        QTest::newRow("speech") << true;
        QTest::newRow("silence") << false;
    }
    void voiceDetectorHearsSpeech()
    {
        using namespace tst_live_speech_activity_detector_detail;
        QFETCH(bool, spoken);
        const std::vector<qint16> audio = spoken ? samples(spokenSentence(u"Please open the window before the meeting starts."_s))
                                                 : silence(3.0);
        // Made without a maker, so the detector's own classifier is at work here, not a scripted
        // one.
        LiveSpeechActivityDetector detector;
        detector.setActive(true);
        for (const AudioBuffer &buffer : inBuffers(audio, 4096)) {
            detector.feed(buffer);
            // Every buffer is classified: none is skipped for a backlog.
            QTRY_COMPARE_WITH_TIMEOUT(detector.pendingClassifications(), 0, pelko::test::kHangLimitMs);
        }
        // The clock stands still in this test, which is enough: what matters is whether the date
        // has left the distant past.
        QCOMPARE(detector.lastSpeech() != Date::distantPast(), spoken);
    }
};

PELKO_TEST(LiveSpeechActivityDetectorTest)
#include "tst_live_speech_activity_detector.moc"
