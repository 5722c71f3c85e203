// A cloud connection closes after 45 seconds without speech or text, keeps the last 3 seconds of audio, and opens
// again when the speech detector hears speech or a loud stretch; a loud stretch that brings no words closes it
// again and is ignored for longer each time. The part file keeps every frame throughout.
#include "live_connection_fixture.h"
#include "support/test_registry.h"

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_recording_quiet_detail {

const QString kQuietLine = u"安静 45 秒：已断开云端实时转录"_s;
const QString kMissLine = u"安静重连：预热落空，再断开"_s;

} // namespace tst_recording_quiet_detail

class RecordingQuietTest : public QObject
{
    Q_OBJECT

    LiveConnectionFixture f;

    // Sound the detector heard just now: speech, or only a loud stretch.
    void hear(bool speech)
    {
        const Date now = f.clock->now();
        f.detector->setTimes(speech ? now : Date::distantPast(), now, now);
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // The connection stays open while text or speech came within 45 seconds, and closes at 45 seconds.
    void silenceClosesTheConnectionAfter45Seconds_data()
    {
        QTest::addColumn<QString>("heard");
        QTest::newRow("nothing") << QString();
        QTest::newRow("text without speech") << u"text"_s;
        QTest::newRow("speech without text") << u"speech"_s;
    }
    void silenceClosesTheConnectionAfter45Seconds()
    {
        using namespace tst_recording_quiet_detail;
        QFETCH(QString, heard);
        const auto controller = f.makeLiveController();
        MeetingProject *project = f.storedProject();
        f.record(*controller, project);
        LiveTranscriber *first = controller->transcriber();
        const qsizetype traced = LiveConnectionFixture::traceLineCount();
        double quietAt = 45.0;
        if (!heard.isEmpty()) {
            f.run(40.0);
            if (heard == u"text"_s)
                RecordingFixture::say(*controller, u"Still talking"_s);
            else
                hear(true);
            quietAt = 85.0;
        }
        f.run(quietAt - 1.0 - (heard.isEmpty() ? 0.0 : 40.0));
        QCOMPARE(controller->transcriber(), first);
        QVERIFY(f.detector->isActive());
        f.run(0.75);
        QCOMPARE(controller->transcriber(), first);
        f.run(0.25);
        QCOMPARE(controller->transcriber(), nullptr);
        QVERIFY(controller->quietPaused());
        QCOMPARE(controller->activeEngine(), LiveTranscriptionEngine(LiveTranscriptionEngine::soniox));
        QCOMPARE(dynamic_cast<EngineScript &>(*first).finishCalls(), 1);
        QCOMPARE(LiveConnectionFixture::traceLinesSince(traced), QStringList{kQuietLine});

        // However long the silence, only the newest 3 seconds wait in the router; the part keeps everything.
        f.run(60.0);
        const AudioRouter::Snapshot held = controller->audioRouter().snapshot();
        QCOMPARE(held.ringFrames, std::optional<quint64>(48000));
        QVERIFY(held.heldFrames >= 48000 && held.heldFrames < 48000 + quint64(LiveConnectionFixture::kBlock));
        controller->pauseForQuit();
        QCOMPARE(qint64(RecordingFixture::partSamples(*project, u"part-1.caf"_s).value().size()), f.delivered);
    }

    // Speech after the disconnect opens a new connection that gets the held seconds first, then everything
    // since; the first text closes the timing trace.
    void speechReopensWithTheHeldAudioFirst()
    {
        using namespace tst_recording_quiet_detail;
        const auto controller = f.makeLiveController();
        MeetingProject *project = f.storedProject();
        f.record(*controller, project);
        f.run(45.0);
        QVERIFY(controller->quietPaused());
        f.run(10.0);
        auto next = std::make_shared<ScriptedCloudEngine>();
        f.factory->cloudResults.push_back(next);
        const qsizetype traced = LiveConnectionFixture::traceLineCount();

        const Date now = f.clock->now();
        f.detector->setTimes(now, now.addingTimeInterval(-0.5), now);
        f.run(0.25);
        const double wokeAt = controller->recordedSeconds();
        QCOMPARE(controller->transcriber(), next.get());
        QVERIFY(!controller->quietPaused());
        QVERIFY(!controller->quietReconnecting());
        QCOMPARE(f.factory->cloudCalls.back().grant->grantId, u"G-prefetched"_s);
        QVERIFY(wokeAt - controller->transcriberOffset() >= 3.0);
        // One buffer: the held seconds and the block that came while the connection opened.
        QCOMPARE(next->appendCalls(), 1);
        QCOMPARE(next->appendedFrames(), f.delivered - qRound64(controller->transcriberOffset() * 16000));

        f.run(1.0);
        RecordingFixture::say(*controller, u"Hello."_s);
        RecordingFixture::say(*controller, u"Again."_s);
        QCOMPARE(LiveConnectionFixture::traceLinesSince(traced),
                 QStringList{u"安静重连（人声触发，凭证触发时领）开口→触发 0.75 触发→连上 0.00 连上→首字 1.00 "
                             u"开口→首字 1.75"_s});
        controller->pauseForQuit();
        QCOMPARE(qint64(RecordingFixture::partSamples(*project, u"part-1.caf"_s).value().size()), f.delivered);
    }

    // Loudness without words: each wasted reopen closes again after 5 seconds and makes loudness alone count for
    // nothing for 20, 40, 80, 160, 300 and 300 seconds; speech still opens at once, and words during the
    // probation bring the interval back to 20.
    void loudnessWithoutWordsBacksOff()
    {
        using namespace tst_recording_quiet_detail;
        const auto controller = f.makeLiveController();
        f.record(*controller, f.storedProject());
        f.run(46.0);
        const qsizetype traced = LiveConnectionFixture::traceLineCount();
        QList<double> ignored;
        for (int round = 0; round < 6; ++round) {
            hear(false);
            f.run(0.25);
            QVERIFY(controller->transcriber());
            f.run(4.75);
            QVERIFY(controller->transcriber());
            f.run(0.25);
            QVERIFY(controller->quietPaused());
            ignored.append(controller->ignoreLoudUntil().timeIntervalSince(f.clock->now()));
            // Loud again within the interval: nothing.
            hear(false);
            f.run(1.0);
            QVERIFY(controller->quietPaused());
            f.run(ignored.last());
        }
        QCOMPARE(ignored, (QList<double>{20.0, 40.0, 80.0, 160.0, 300.0, 300.0}));
        QStringList expected;
        for (int round = 0; round < 6; ++round)
            expected << kMissLine << kQuietLine;
        QCOMPARE(LiveConnectionFixture::traceLinesSince(traced), expected);

        // Within a fresh ignore window, speech opens without probation.
        hear(false);
        f.run(0.25);
        f.run(6.0);
        QVERIFY(controller->quietPaused());
        hear(true);
        f.run(0.25);
        QVERIFY(controller->transcriber());
        f.run(10.0);
        QVERIFY(controller->transcriber());
        QCOMPARE(controller->loudBackoff(), 300.0);

        // A loud reopen followed by words within the probation stays open and resets the series.
        f.run(45.0);
        QVERIFY(controller->quietPaused());
        f.run(600.0);
        hear(false);
        f.run(0.25);
        QVERIFY(controller->transcriber());
        f.run(2.0);
        RecordingFixture::say(*controller, u"Now we begin."_s);
        f.run(10.0);
        QVERIFY(controller->transcriber());
        QCOMPARE(controller->loudBackoff(), 20.0);
    }

    // A pause while the reopen waits for its grant: the grant arrives to nothing.
    void aPauseWhileTheGrantIsFetchedAbandonsTheReopen()
    {
        const auto controller = f.makeLiveController();
        f.record(*controller, f.storedProject());
        f.run(46.0);
        f.grantGate = std::make_shared<TestGate>();
        hear(true);
        f.run(0.25);
        QVERIFY(controller->quietReconnecting());
        QCOMPARE(f.grantFetches, 1);
        const size_t calls = f.factory->cloudCalls.size();
        controller->pause();
        QVERIFY(!controller->quietReconnecting());
        QVERIFY(!controller->quietPaused());
        QVERIFY(!controller->audioRouter().snapshot().holding);
        f.grantGate->open();
        QCoreApplication::processEvents();
        QCOMPARE(f.factory->cloudCalls.size(), calls);
        QCOMPARE(controller->transcriber(), nullptr);
    }
};

PELKO_TEST(RecordingQuietTest)
#include "tst_recording_quiet.moc"
