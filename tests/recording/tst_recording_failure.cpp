// A live engine that fails never stops the recording: the cloud engine is tried again within a quick window, the
// device engine bridges the gap while a background loop waits for the network and backs off, refusals that will
// not go away switch the cloud off, and no attempt that finishes late replaces a newer engine.
#include "core/bilingual_text.h"
#include "live_connection_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

using Phase = RecordingController::Phase;
using Reason = RecordingController::OnDeviceReason;
using Kind = LiveEngineError::Kind;

namespace tst_recording_failure_detail {

// The using-declaration makes fallbackNotice callable from outside the controller, so the trimming
// test can call it on the class without building a recording.
class NoticeProbe : public RecordingController
{
public:
    using RecordingController::fallbackNotice;
};

// The text goes between the parentheses exactly as given, so callers pass the description already
// trimmed: "Timed out", not "Timed out.". The wording is English, so a comparison with it holds
// only while the controller's notice is in English too.
QString englishFallback(const QString &text)
{
    return u"Cloud transcription disconnected ("_s + text
           + u"). Using on-device recognition for now and switching back automatically when the connection "
             u"returns; your recording and transcript are not affected."_s;
}

// Unlike the temporary notice, this one goes through the catalogue, and the description keeps its
// full stop: the refusal test passes "Key revoked." unchanged.
QString refusedNotice(const QString &description)
{
    return appLocalized(CatalogueKey(u"云端转录暂时不可用（%@），已改用本机识别继续。"_s, {description}));
}

// Seconds from `from` to each time.
QList<double> secondsAfter(Date from, const std::vector<Date> &times, size_t skip)
{
    QList<double> seconds;
    // The skipped entries are attempts a test has already accounted for, such as the connection
    // made when the recording began. With fewer times than the skip the list comes out empty,
    // which fails the comparison instead of reading out of range.
    for (size_t i = skip; i < times.size(); ++i)
        seconds.append(times[i].timeIntervalSince(from));
    return seconds;
}

// The results are answered in the order they were queued, so refusals must be pushed before the
// engine that is finally to connect. The default kind is one the controller tries again after; a
// bad or missing key would switch the cloud off instead.
void refuseCloud(ScriptedEngineFactory &factory, int times, Kind kind = Kind::timeout)
{
    for (int i = 0; i < times; ++i)
        factory.cloudResults.push_back(std::unexpected(LiveEngineError{kind, u"Timed out."_s}));
}

} // namespace tst_recording_failure_detail

// The slots share one fixture that is set up anew for each run. In the tests that begin with
// recordOnCloud, entry 0 of f.timed->cloudTimes is that first connection, so a count of 1 means
// that no reconnection was tried.
class RecordingFailureTest : public QObject
{
    Q_OBJECT

    LiveConnectionFixture f;

    // Records on a cloud engine for a second; gives the engine.
    LiveTranscriber *recordOnCloud(RecordingUnderTest &controller, MeetingProject *project)
    {
        f.record(controller, project);
        // QVERIFY expands to a plain return, which does not compile in a function that returns a
        // pointer, hence the void lambda. A failure here marks the test as failed but does not
        // stop this helper.
        [&] { QVERIFY(dynamic_cast<ScriptedCloudEngine *>(controller.transcriber())); }();
        f.run(1.0);
        // The pointer owns nothing. Tests go on using it after the controller has dropped the
        // engine, to count its finish calls, so the engine has to live longer than the
        // controller's use of it.
        return controller.transcriber();
    }

private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test, so no queued
    // result or recorded time passes from one row to the next.
    void init() { f.setUp(); }
    // This also runs when a failed check has returned early from the test, so tests need no
    // clean-up of the fixture themselves.
    void cleanup() { f.tearDown(); }

    // Online, the second quick attempt brings the cloud back: the device engine is never started and the audio
    // of the gap goes to the new engine, on the recording's time line.
    void aLostCloudEngineComesBackWithinTheQuickWindow()
    {
        using namespace tst_recording_failure_detail;
        const auto controller = f.makeLiveController();
        MeetingProject *project = f.storedProject();
        LiveTranscriber *first = recordOnCloud(*controller, project);
        // One refusal, then a working engine: the attempt at 0 s takes the refusal and the one at
        // 0.25 s gets the engine.
        refuseCloud(*f.factory, 1);
        auto back = std::make_shared<ScriptedCloudEngine>();
        f.factory->cloudResults.push_back(back);

        // Read before the failure, because the new engine's offset must be the moment of the loss
        // and not the moment it connected.
        const double lostAt = controller->recordedSeconds();
        LiveConnectionFixture::fail(first, Kind::timeout, u"Timed out."_s);
        // The immediate attempt has already been refused here, and the device engine is not due
        // until the window ends, so there is no engine at all.
        QCOMPARE(controller->transcriber(), nullptr);
        QCOMPARE(controller->onDeviceReason(), std::optional(Reason::reconnecting));
        QCOMPARE(f.timed->cloudTimes.size(), size_t(2)); // the first attempt goes out at once
        f.run(0.25);
        QCOMPARE(controller->transcriber(), back.get());
        QCOMPARE(f.timed->cloudTimes.size(), size_t(3));
        QVERIFY(f.timed->deviceTimes.empty());
        QCOMPARE(controller->transcriberOffset(), lostAt);
        // The new engine must get what came after the loss, without a gap or a repeat. If the loss
        // was at 1.0 s and 20000 frames have been delivered, that is 20000 - 16000 = 4000 frames.
        QCOMPARE(back->appendedFrames(), f.delivered - qRound64(lostAt * 16000));
        QCOMPARE(controller->onDeviceReason(), std::nullopt);
        QCOMPARE(controller->transcriptionWarning(), std::nullopt);
        // A loss mended inside the window must not count as a warning given, not merely show no
        // text now.
        QVERIFY(!controller->cloudFallbackWarned());
        QCOMPARE(dynamic_cast<EngineScript *>(first)->finishCalls(), 1);

        // Long enough for a six-second window left running to start the device engine by mistake,
        // yet short of the 45 quiet seconds after which other tests find the cloud connection
        // paused.
        f.run(40.0);
        QCOMPARE(controller->transcriber(), back.get());
        QVERIFY(f.timed->deviceTimes.empty());
        QVERIFY(!controller->isReconnectLoopRunning());
        // Everything the microphone gave is in the part, gap or not.
        controller->pauseForQuit();
        QCOMPARE(qint64(RecordingFixture::partSamples(*project, u"part-1.caf"_s).value().size()), f.delivered);
    }

    // Two attempts at most in the window; then the device bridges with the notice and the loop tries after 2, 4,
    // 8, 16, 30 and 30 seconds.
    void theWindowEndsAndTheLoopBacksOff()
    {
        using namespace tst_recording_failure_detail;
        const auto controller = f.makeLiveController();
        LiveTranscriber *first = recordOnCloud(*controller, f.storedProject());
        // More than the eight attempts this test reaches, two in the window and six in the loop,
        // so none of them can succeed because the queue ran out.
        refuseCloud(*f.factory, 20);
        const Date lostAt = f.clock->now();
        LiveConnectionFixture::fail(first, Kind::timeout, u"Timed out."_s);
        // Stopping a quarter second short of the six-second window shows that the device engine
        // does not start early; the next step crosses the boundary.
        f.run(5.75);
        QCOMPARE(secondsAfter(lostAt, f.timed->cloudTimes, 1), (QList<double>{0.0, 0.25}));
        QVERIFY(f.timed->deviceTimes.empty());
        f.run(0.25);
        QCOMPARE(secondsAfter(lostAt, f.timed->deviceTimes, 0), QList<double>{6.0});
        // The bridging engine never waits for a download.
        QCOMPARE(f.factory->deviceCalls.back().allowAssetDownload, false);
        QCOMPARE(controller->activeEngine(), LiveTranscriptionEngine(LiveTranscriptionEngine::onDevice));
        QVERIFY(controller->transcriber());
        QCOMPARE(controller->transcriptionWarning(), std::optional(englishFallback(u"Timed out"_s)));
        QCOMPARE(controller->onDeviceReason(), std::optional(Reason::reconnecting));
        QVERIFY(controller->isReconnectLoopRunning());
        // The active engine is now the device one, so the cloud engine to return to has to be
        // remembered separately.
        QCOMPARE(controller->reconnectEngine(), std::optional(LiveTranscriptionEngine(LiveTranscriptionEngine::soniox)));

        f.run(100.0);
        // Skips the first connection and the two window attempts. Counting goes on from the
        // window's end at 6 s: 6+2=8, 8+4=12, 12+8=20, 20+16=36, 36+30=66, 66+30=96. The next
        // would be at 126 s, after this run ends at 106 s.
        QCOMPARE(secondsAfter(lostAt, f.timed->cloudTimes, 3), (QList<double>{8.0, 12.0, 20.0, 36.0, 66.0, 96.0}));
        // The bridge keeps its notice while the loop goes on.
        QCOMPARE(controller->transcriptionWarning(), std::optional(englishFallback(u"Timed out"_s)));
    }

    // Offline, the window tries nothing; the loop waits for the network before each wait of its own.
    void offlineEveryAttemptWaitsForTheNetwork()
    {
        using namespace tst_recording_failure_detail;
        const auto controller = f.makeLiveController();
        LiveTranscriber *first = recordOnCloud(*controller, f.storedProject());
        // The network must go before the engine fails; otherwise the first quick attempt would
        // leave at once.
        f.network->setPath(false);
        LiveConnectionFixture::fail(first, Kind::server, u"Connection lost."_s);
        f.run(6.0);
        QCOMPARE(f.timed->cloudTimes.size(), size_t(1));
        QCOMPARE(f.timed->deviceTimes.size(), size_t(1));
        // A shared pointer, so that the bridge can still be asked for its finish calls after the
        // cloud engine has replaced it.
        const std::shared_ptr<LiveTranscriber> bridge = f.factory->made.back();
        QCOMPARE(controller->transcriber(), bridge.get());
        QCOMPARE(controller->transcriptionWarning(), std::optional(englishFallback(u"Connection lost"_s)));
        f.run(60.0);
        QCOMPARE(f.timed->cloudTimes.size(), size_t(1));

        // Back online: 2 seconds later an attempt, held open while the network goes away again.
        auto slow = std::make_shared<ScriptedCloudEngine>();
        // The gate keeps this attempt open until the test opens it, and only then does it end with
        // the timeout set below.
        slow->startGate = std::make_shared<TestGate>();
        slow->startResult = std::unexpected(LiveConnectionFixture::error(Kind::timeout));
        f.factory->cloudResults.push_back(slow);
        const Date backAt = f.clock->now();
        f.networkBack();
        f.run(2.0);
        // The long offline stretch has not used up any back-off: the wait after the network's
        // return is still the first one, 2 seconds.
        QCOMPARE(secondsAfter(backAt, f.timed->cloudTimes, 1), QList<double>{2.0});
        f.network->setPath(false);
        // The attempt now fails with the network already gone. The next wait would be 4 seconds,
        // so 30 seconds without a third attempt shows that the loop is held by the network and not
        // by its timer.
        slow->startGate->open();
        f.run(30.0);
        QCOMPARE(f.timed->cloudTimes.size(), size_t(2));

        auto cloud = std::make_shared<ScriptedCloudEngine>();
        f.factory->cloudResults.push_back(cloud);
        const Date againAt = f.clock->now();
        f.networkBack();
        f.run(4.0);
        // The back-off carries on across the second outage, from 2 to 4 seconds, and is counted
        // from the network's return, not from the failed attempt.
        QCOMPARE(secondsAfter(againAt, f.timed->cloudTimes, 2), QList<double>{4.0});
        QCOMPARE(controller->transcriber(), cloud.get());
        QCOMPARE(controller->activeEngine(), LiveTranscriptionEngine(LiveTranscriptionEngine::soniox));
        QCOMPARE(controller->transcriptionWarning(), std::nullopt);
        QCOMPARE(controller->onDeviceReason(), std::nullopt);
        QCOMPARE(controller->reconnectEngine(), std::nullopt);
        // The bridge must be finished once the cloud has taken over, and not a second time when
        // the loop ends.
        QCOMPARE(dynamic_cast<EngineScript &>(*bridge).finishCalls(), 1);
        // The loop gets 2 more seconds before it is expected to have ended; at the moment of the
        // switch it may still be running.
        f.run(2.0);
        QVERIFY(!controller->isReconnectLoopRunning());
    }

    // While paused the loop keeps looking every 2 seconds without trying; after the resume it tries at its next
    // look.
    void pausedTheLoopLooksWithoutTrying()
    {
        using namespace tst_recording_failure_detail;
        const auto controller = f.makeLiveController();
        LiveTranscriber *first = recordOnCloud(*controller, f.storedProject());
        // These two refusals use up the quick window, so the device engine takes over at 6 s and
        // the loop's first attempt is due at 8 s.
        refuseCloud(*f.factory, 2);
        LiveConnectionFixture::fail(first, Kind::timeout, u"Timed out."_s);
        f.run(7.0);
        QCOMPARE(f.timed->cloudTimes.size(), size_t(3));
        // This is 7 s after the loss, before the loop has tried. Unpaused, the 31 seconds that
        // follow would have held the attempts at 8, 12, 20 and 36 s.
        controller->pause();
        f.run(31.0);
        QCOMPARE(f.timed->cloudTimes.size(), size_t(3));
        QVERIFY(controller->isReconnectLoopRunning());

        auto cloud = std::make_shared<ScriptedCloudEngine>();
        f.factory->cloudResults.push_back(cloud);
        const Date resumedAt = f.clock->now();
        controller->resume();
        f.run(2.0);
        QCOMPARE(f.timed->cloudTimes.size(), size_t(4));
        // An upper bound and not an exact time, since the loop's looks are not lined up with the
        // moment of the resume.
        QVERIFY(f.timed->cloudTimes.back().timeIntervalSince(resumedAt) <= 2.0);
        QCOMPARE(controller->transcriber(), cloud.get());
    }

    // A refusal that will not go away ends in the device engine with the refusal's own text, and no loop.
    void aRefusalForGoodSwitchesTheCloudOff_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<int>("kind");
        QTest::addColumn<Reason>("reason");
        QTest::newRow("start, bad key") << true << int(Kind::badKey) << Reason::cloudUnavailable;
        // A missing key is reported as not being signed in, while a key that was refused counts as
        // the cloud being unavailable.
        QTest::newRow("start, no account") << true << int(Kind::missingKey) << Reason::notSignedIn;
        QTest::newRow("reconnection, bad key") << false << int(Kind::badKey) << Reason::cloudUnavailable;
    }
    void aRefusalForGoodSwitchesTheCloudOff()
    {
        using namespace tst_recording_failure_detail;
        QFETCH(bool, atStart);
        QFETCH(int, kind);
        QFETCH(Reason, reason);
        const LiveEngineError refusal{Kind(kind), u"Key revoked."_s};
        const auto controller = f.makeLiveController();
        if (atStart) {
            // Queued before the recording starts, so that its very first connection meets the
            // refusal.
            f.factory->cloudResults.push_back(std::unexpected(refusal));
            f.record(*controller, f.storedProject());
        } else {
            LiveTranscriber *first = recordOnCloud(*controller, f.storedProject());
            f.factory->cloudResults.push_back(std::unexpected(refusal));
            // The loss itself is a timeout, which would allow more attempts. It is the answer to
            // the reconnection that decides that the cloud stays off.
            LiveConnectionFixture::fail(first, Kind::timeout, u"Timed out."_s);
            f.run(0.25);
        }
        QCOMPARE(controller->transcriptionWarning(), std::optional(refusedNotice(u"Key revoked."_s)));
        QCOMPARE(controller->onDeviceReason(), std::optional(reason));
        QVERIFY(controller->cloudOffForThisRecording());
        QCOMPARE(controller->activeEngine(), LiveTranscriptionEngine(LiveTranscriptionEngine::onDevice));
        QVERIFY(controller->transcriber());
        QVERIFY(!controller->isReconnectLoopRunning());
        // The count differs between the rows, as a reconnection has an earlier connection behind
        // it, so the test compares with the count at this point and not with a fixed number.
        const size_t calls = f.timed->cloudTimes.size();
        f.run(60.0);
        QCOMPARE(f.timed->cloudTimes.size(), calls);
    }

    // A start handed a grant fetched ahead of time gets one more start with a fresh grant and no notice; when that
    // fails as well, the usual fall-back follows.
    void aStaleGrantGetsOneFreshStart_data()
    {
        QTest::addColumn<bool>("secondStarts");
        QTest::newRow("fresh grant works") << true;
        QTest::newRow("fresh grant fails too") << false;
    }
    void aStaleGrantGetsOneFreshStart()
    {
        using namespace tst_recording_failure_detail;
        QFETCH(bool, secondStarts);
        const auto controller = f.makeLiveController();
        f.record(*controller, f.storedProject());
        // After this much silence the cloud connection is paused. The grant used later is fetched
        // during that pause.
        f.run(45.0);
        QVERIFY(controller->quietPaused());
        f.run(1.0);
        // The first refusal meets the prefetched grant. With one refusal the second start reaches
        // the working engine; with two, both starts fail.
        refuseCloud(*f.factory, secondStarts ? 1 : 2, Kind::server);
        auto fresh = std::make_shared<ScriptedCloudEngine>();
        if (secondStarts)
            f.factory->cloudResults.push_back(fresh);
        // The index of the first call made after speech returns; the call after it is the fresh
        // start.
        const size_t before = f.factory->cloudCalls.size();
        // Moving the detector's times to now ends the quiet pause and makes the controller connect
        // again.
        f.detector->setTimes(f.clock->now(), f.clock->now(), f.clock->now());
        f.run(0.25);
        QCOMPARE(f.factory->cloudCalls.size(), before + 2);
        QCOMPARE(f.factory->cloudCalls[before].grant->grantId, u"G-prefetched"_s);
        // The second start must carry no grant; handing over the old one again would only repeat
        // the failure.
        QCOMPARE(f.factory->cloudCalls[before + 1].grant, std::nullopt);
        if (secondStarts) {
            QCOMPARE(controller->transcriber(), fresh.get());
            QCOMPARE(controller->transcriptionWarning(), std::nullopt);
            QVERIFY(!controller->isReconnectLoopRunning());
        } else {
            // The device engine is already active after 0.25 s: a failed start after a pause does
            // not go through the six-second window that follows a lost connection.
            QCOMPARE(controller->activeEngine(), LiveTranscriptionEngine(LiveTranscriptionEngine::onDevice));
            QCOMPARE(controller->transcriptionWarning(), std::optional(englishFallback(u"Timed out"_s)));
            QCOMPARE(controller->onDeviceReason(), std::optional(Reason::reconnecting));
            QVERIFY(controller->isReconnectLoopRunning());
        }
    }

    // A connection the server stopped acknowledging is not worth a quick attempt.
    void aStalledConnectionSkipsTheQuickWindow()
    {
        using namespace tst_recording_failure_detail;
        const auto controller = f.makeLiveController();
        LiveTranscriber *first = recordOnCloud(*controller, f.storedProject());
        // Set before the failure is reported, because the controller picks between the quick
        // window and the bridge while it handles that failure.
        dynamic_cast<ScriptedCloudEngine &>(*first).setStalled(true);
        LiveConnectionFixture::fail(first, Kind::timeout, u"No reply."_s);
        // No time has been run since the failure, so both counts show what its handling did by
        // itself: no new cloud attempt, and the device engine started at once.
        QCOMPARE(f.timed->cloudTimes.size(), size_t(1));
        QCOMPARE(f.timed->deviceTimes.size(), size_t(1));
        QCOMPARE(controller->activeEngine(), LiveTranscriptionEngine(LiveTranscriptionEngine::onDevice));
        QCOMPARE(controller->transcriptionWarning(), std::optional(englishFallback(u"No reply"_s)));
        QVERIFY(controller->isReconnectLoopRunning());
    }

    // An attempt that completes after a pause and a newer engine is finished and replaces nothing.
    void aLateAttemptNeverReplacesANewerEngine()
    {
        const auto controller = f.makeLiveController();
        LiveTranscriber *first = recordOnCloud(*controller, f.storedProject());
        auto late = std::make_shared<ScriptedCloudEngine>();
        // The immediate attempt stays open behind this gate through the pause and the resume.
        late->startGate = std::make_shared<TestGate>();
        f.factory->cloudResults.push_back(late);
        LiveConnectionFixture::fail(first, Kind::timeout, u"Timed out."_s);
        controller->pause();
        f.run(1.0);
        QVERIFY(f.timed->deviceTimes.empty());
        QVERIFY(!controller->isReconnectLoopRunning());
        controller->resume();
        // Lets the pending continuations run without moving the test's clock.
        QCoreApplication::processEvents();
        const LiveTranscriber *newer = controller->transcriber();
        QVERIFY(newer);
        // The resume must have made a connection of its own, because the earlier attempt is still
        // waiting at its gate.
        QVERIFY(newer != late.get());
        late->startGate->open();
        QCoreApplication::processEvents();
        QCOMPARE(controller->transcriber(), newer);
        // The controller has no use for the late engine, but it did start, so it must be finished,
        // and just once, rather than left open.
        QCOMPARE(late->finishCalls(), 1);
    }

    void theTemporaryNoticeTrimsTheDescription_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full stop") << u"Timed out."_s << u"Timed out"_s;
        QTest::newRow("ideographic full stop") << u"连接超时。"_s << u"连接超时"_s;
        // Spaces and stops must be removed in turn until neither is left at the end. Trimming once
        // and dropping one stop would leave "Server said no. ".
        QTest::newRow("spaces and stops") << u"  Server said no. . "_s << u"Server said no"_s;
        QTest::newRow("inner stops stay") << u"v1.2 refused"_s << u"v1.2 refused"_s;
    }
    void theTemporaryNoticeTrimsTheDescription()
    {
        QFETCH(QString, description);
        QFETCH(QString, shown);
        QCOMPARE(tst_recording_failure_detail::NoticeProbe::fallbackNotice(description),
                 tst_recording_failure_detail::englishFallback(shown));
    }

    // The device engine that finds its speech assets missing keeps only the newest seconds and starts again once
    // the network is back; any other device failure leaves the recording without live text.
    void aDeviceEngineWithoutAssets_data()
    {
        // The kind travels as an int and is cast back to the enum in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("online");
        QTest::newRow("assets missing, offline") << int(Kind::offlineAssetsMissing) << false;
        QTest::newRow("assets missing, online") << int(Kind::offlineAssetsMissing) << true;
        QTest::newRow("recognizer unavailable") << int(Kind::recognizerUnavailable) << true;
    }
    void aDeviceEngineWithoutAssets()
    {
        QFETCH(int, kind);
        QFETCH(bool, online);
        // Without an account session the recording starts on the device engine, so the failure
        // queued below is met at the start and no cloud engine covers for it.
        KeychainStore::remove(KeychainStore::Key::accountSession);
        f.network->setPath(online);
        const LiveEngineError failure{Kind(kind), u"The speech pack is missing."_s};
        f.factory->deviceResults.push_back(std::unexpected(failure));
        const auto controller = f.makeLiveController();
        QCoro::waitFor(controller->continueRecording(f.storedProject(), f.store.get(), nullptr));
        // The failed engine must not keep the recording from starting.
        QCOMPARE(controller->phase(), Phase::recording);
        f.run(10.0);
        // Taken before the network returns, because the restarted engine is later compared with
        // this offset. Running on in between would push out old audio and move the offset.
        const AudioRouter::Snapshot held = controller->audioRouter().snapshot();
        if (Kind(kind) != Kind::offlineAssetsMissing) {
            // The reason sits inside the sentence's parentheses without its own full stop.
            QCOMPARE(controller->transcriptionWarning(),
                     std::optional(appLocalized(CatalogueKey(
                         u"实时转录暂时不可用（%@）。录音会正常保存，结束后可以重新转录。"_s, {u"The speech pack is missing"_s}))));
            // Nothing will start this engine again, so no audio may be kept back for it.
            QVERIFY(!held.holding);
            QVERIFY(!held.hasTarget);
            return;
        }
        // Here the failure's own description is the whole notice, so it keeps its full stop,
        // unlike the sentence used for other failures.
        QCOMPARE(controller->transcriptionWarning(), std::optional(failure.description));
        // 48000 frames are 3 seconds at 16000 frames a second.
        QCOMPARE(held.ringFrames, std::optional<quint64>(48000));
        // The held audio may exceed the ring by less than one block. With blocks of 1600 frames it
        // could be anything from 48000 to 49599.
        QVERIFY(held.heldFrames >= 48000 && held.heldFrames < 48000 + quint64(LiveConnectionFixture::kBlock));
        f.networkBack();
        f.run(10.0);
        // Online already, asking again at once would only fail the same way.
        QCOMPARE(f.timed->deviceTimes.size(), size_t(online ? 1 : 2));
        if (online)
            return;
        const auto *restarted = dynamic_cast<ScriptedEngine *>(controller->transcriber());
        QVERIFY(restarted);
        QCOMPARE(controller->transcriberOffset(), held.heldOffset);
        // The restarted engine gets the held seconds first and then the live audio. With 160000
        // frames delivered and 48000 held, the offset is 7.0 s, so its share begins at frame
        // 112000.
        QCOMPARE(restarted->appendedFrames(), f.delivered - qRound64(held.heldOffset * 16000));
    }

    // Turning the cloud off moves the recording to the device engine with the notice, whatever state the cloud
    // connection was in, and stops every attempt to bring it back.
    void turningTheCloudOff_data()
    {
        QTest::addColumn<QString>("state");
        // An empty value asks for the controller's default text; a given one must be shown word
        // for word.
        QTest::addColumn<std::optional<QString>>("notice");
        QTest::newRow("connected, default notice") << u"connected"_s << std::optional<QString>();
        QTest::newRow("connected, given notice") << u"connected"_s << std::optional(u"Signed out."_s);
        QTest::newRow("quiet") << u"quiet"_s << std::optional<QString>();
        QTest::newRow("reconnecting") << u"reconnecting"_s << std::optional<QString>();
    }
    void turningTheCloudOff()
    {
        QFETCH(QString, state);
        QFETCH(std::optional<QString>, notice);
        const auto controller = f.makeLiveController();
        LiveTranscriber *first = recordOnCloud(*controller, f.storedProject());
        // The "connected" rows need no branch, since recordOnCloud has already left the recording
        // in that state.
        if (state == u"quiet"_s) {
            f.run(45.0);
            QVERIFY(controller->quietPaused());
        } else if (state == u"reconnecting"_s) {
            f.network->setPath(false);
            LiveConnectionFixture::fail(first, Kind::timeout, u"Timed out."_s);
            // The full window has to pass first, as the loop is not running before the bridge
            // takes over.
            f.run(6.0);
            QVERIFY(controller->isReconnectLoopRunning());
        }
        const size_t cloudCalls = f.timed->cloudTimes.size();
        controller->turnOffCloudTranscription(notice);
        QCoreApplication::processEvents();
        const QString expected = notice.value_or(bilingualText(
            u"账号已在另一台设备登录：录音照常保存，已改用本机识别继续。"_s,
            u"Your account was signed in on another device. Recording continues with on-device transcription."_s));
        QCOMPARE(controller->transcriptionWarning(), std::optional(expected));
        // The reason is the same in all rows, whatever text was given and whatever state the
        // connection was in.
        QCOMPARE(controller->onDeviceReason(), std::optional(Reason::notSignedIn));
        QVERIFY(controller->cloudOffForThisRecording());
        QVERIFY(controller->cloudFallbackWarned());
        QCOMPARE(controller->activeEngine(), LiveTranscriptionEngine(LiveTranscriptionEngine::onDevice));
        QVERIFY(dynamic_cast<ScriptedEngine *>(controller->transcriber()));
        QVERIFY(!controller->quietPaused());
        QVERIFY(!controller->isReconnectLoopRunning());
        QCOMPARE(controller->reconnectEngine(), std::nullopt);
        // One finish in total: in the reconnecting row the engine was already lost, and turning
        // the cloud off must not finish it again.
        QCOMPARE(dynamic_cast<EngineScript &>(*first).finishCalls(), 1);
        // In the reconnecting row the network was down, which alone would hold back every attempt.
        // It has to be up for the unchanged count to prove anything.
        f.network->setPath(true);
        f.run(60.0);
        QCOMPARE(f.timed->cloudTimes.size(), cloudCalls);
        // Silence handling is for cloud connections only.
        QVERIFY(!f.detector->isActive());
        // The 60 seconds also exceed the silence that pauses a cloud connection, and the device
        // engine must still be there.
        QVERIFY(controller->transcriber());
    }

    void turningTheCloudOffWithoutARecordingDoesNothing()
    {
        const auto controller = f.makeLiveController();
        // A notice is passed so that, if the call had any effect, the warning would show it.
        controller->turnOffCloudTranscription(u"Signed out."_s);
        QVERIFY(!controller->cloudOffForThisRecording());
        QCOMPARE(controller->transcriptionWarning(), std::nullopt);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the .moc include after it is needed to
// bring in its generated code.
PELKO_TEST(RecordingFailureTest)
#include "tst_recording_failure.moc"
