// Stopping: the steps leave their lines in the stop trace in order; the engine gets its budget and no more; every
// pending word becomes a line of the project; the project ends "analyzing" and handed to processing, "completed"
// with a skip reason, or "handedOff" with a note; words an engine delivers after its budget are kept.
#include "audio/audio_capture_sink.h"
#include "audio/stop_trace.h"
#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "live/relay/handoff_pending.h"
#include "model/stable_hash.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_line_files.h"
#include "recording_fixture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QFileInfo>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

using Phase = RecordingController::Phase;

namespace tst_recording_stop_detail {

constexpr qint64 kBlock = AudioCaptureSink::kTapFrames;

// An engine whose finish() waits until the test lets it end.
template<typename Base>
class SlowEngineOf final : public Base
{
public:
    std::shared_ptr<TestGate> finishGate = std::make_shared<TestGate>();
    QCoro::Task<> finish() override
    {
        ++this->m_finishCalls;
        co_await finishGate->wait();
    }
};
using SlowEngine = SlowEngineOf<ScriptedEngine>;
using SlowCloudEngine = SlowEngineOf<ScriptedCloudEngine>;

// The messages of the trace lines written from `offset` on, without their time and thread.
QStringList traceSince(qint64 offset)
{
    stopTraceFlush();
    QFile file(stopTraceFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(offset);
    QStringList messages;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
        messages << line.section(u' ', 2);
    return messages;
}

qint64 traceEnd()
{
    stopTraceFlush();
    return QFileInfo(stopTraceFilePath()).size();
}

// A recording whose microphone is still being opened: starting, with its project.
class StartingController : public RecordingUnderTest
{
public:
    using RecordingUnderTest::RecordingUnderTest;
    void startWithoutMicrophone(MeetingProject *project, LibraryStore *store)
    {
        setContext(store);
        setProject(project);
        setPhase(Phase::starting);
    }
    void microphoneOpened() { setPhase(Phase::recording); }
};

} // namespace tst_recording_stop_detail

class RecordingStopTest : public QObject
{
    Q_OBJECT

    RecordingFixture m_fixture;

    // Runs a stop to its end, moving the clock on in small steps as its waits need.
    void drive(QCoro::Task<> &task, double atMostSeconds = 30.0)
    {
        for (double waited = 0.0; !task.isReady() && waited < atMostSeconds; waited += 0.05)
            m_fixture.advance(0.05);
        QVERIFY(task.isReady());
    }

private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void normalStopHandsTheRecordingToProcessing()
    {
        using namespace tst_recording_stop_detail;
        ProcessingCoordinator coordinator;
        test::holdProcessing(coordinator);
        const auto controller = m_fixture.makeController();
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        m_fixture.speak(16 * kBlock);
        RecordingFixture::say(*controller, u"Cells divide."_s, 0.5, 2.0);
        // Words of an unfinished sentence, and the engine's last words while it finishes.
        RecordingFixture::say(*controller, u"and then"_s, 2.5, 3.0);
        m_fixture.engine(*controller).finalsOnFinish = {{u"they grow"_s, 3.0, 3.8}};

        const qint64 offset = traceEnd();
        auto task = controller->stop(&coordinator);
        QCOMPARE(controller->phase(), Phase::stopping);
        QVERIFY(!controller->isActive());
        drive(task);

        QCOMPARE(traceSince(offset), (QStringList{u"stop() 开始 short=false"_s, u"stopping 已显示，开始停麦克风"_s,
                                                  u"麦克风已停，等转录收尾"_s, u"转录收尾完成"_s,
                                                  u"转录已写入 project"_s, u"已保存，phase → finished"_s,
                                                  u"stop() 结束"_s}));
        QCOMPARE(controller->phase(), Phase::finished);
        QVERIFY(!controller->sink());
        QCOMPARE(project->statusRaw(), u"analyzing"_s);
        QCOMPARE(project->statusMessage(), bilingualText(u"准备总结…"_s, u"Preparing summary…"_s));
        QVERIFY(coordinator.tasks().contains(project->id()));
        QVERIFY(ProcessingCoordinator::wasStartedHere(project->id()));
        // The held words and the finishing engine's words ended as lines.
        const QList<TranscriptSegment> lines = project->transcript();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.last().text, u"and then they grow"_s);
        QCOMPARE(project->durationSeconds(), 16.0 * kBlock / 16000.0);
        QCOMPARE(project->recordingParts().last().duration, 16.0 * kBlock / 16000.0);
        QVERIFY(!m_fixture.store->hasChanges());
        QCOMPARE(RecordingStore::readSession(project->id())->status, u"analyzing"_s);
        // Only the first stop counts.
        auto again = controller->stop(&coordinator);
        QVERIFY(again.isReady());
        QCOMPARE(traceSince(offset).size(), 7);
    }

    void handOverAndSkipReasonStartNoProcessing_data()
    {
        QTest::addColumn<bool>("handOver");
        QTest::newRow("continued on another device") << true;
        QTest::newRow("too short for a summary") << false;
    }
    void handOverAndSkipReasonStartNoProcessing()
    {
        using namespace tst_recording_stop_detail;
        QFETCH(bool, handOver);
        ProcessingCoordinator coordinator;
        test::holdProcessing(coordinator);
        const auto controller = m_fixture.makeController();
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        m_fixture.speak(4 * kBlock);
        RecordingFixture::say(*controller, u"Hello there."_s);

        const qint64 offset = traceEnd();
        const QString text = handOver ? u"Continued on the iPad"_s : u"Too short"_s;
        auto task = handOver ? controller->stop(&coordinator, std::nullopt, text) : controller->stop(&coordinator, text);
        drive(task);

        const QStringList trace = traceSince(offset);
        if (handOver) {
            QCOMPARE(trace, (QStringList{u"stop() 开始 short=false"_s, u"stopping 已显示，开始停麦克风"_s,
                                         u"麦克风已停，等转录收尾"_s, u"转录收尾完成"_s, u"转录已写入 project"_s,
                                         u"被接走：已保存本机这段，phase → finished"_s}));
            QCOMPARE(project->statusRaw(), u"handedOff"_s);
            QCOMPARE(project->statusMessage(), text);
            // A snapshot of what it was here, so that later edits here can be told from the other device's.
            QCOMPARE(HandoffPending::snap(project->id())->title, fnv1aHash(project->title()));
        } else {
            QCOMPARE(trace.first(), u"stop() 开始 short=true"_s);
            QCOMPARE(trace.last(), u"stop() 结束"_s);
            QCOMPARE(project->statusRaw(), u"completed"_s);
            QCOMPARE(project->summarySkipReason(), text);
            QCOMPARE(project->statusMessage(), std::nullopt);
            QVERIFY(!HandoffPending::snap(project->id()));
        }
        QCOMPARE(controller->phase(), Phase::finished);
        QCOMPARE(project->transcript().size(), 1);
        QVERIFY(coordinator.tasks().isEmpty());
    }

    // The live relay's hooks: a stop without a device name takes one the relay keeps for this recording and
    // hands it off; only a stop that hands nothing off asks the relay to end the recording's session.
    void liveRelayHooks_data()
    {
        QTest::addColumn<std::optional<QString>>("kept");
        QTest::addColumn<std::optional<QString>>("skipReason");
        QTest::addColumn<QString>("status");
        QTest::newRow("device kept by the relay") << std::optional(u"iPad"_s) << std::optional(u"Too short"_s)
                                                   << u"handedOff"_s;
        QTest::newRow("nothing kept, skip reason") << std::optional<QString>() << std::optional(u"Too short"_s)
                                                    << u"completed"_s;
        QTest::newRow("nothing kept, processing") << std::optional<QString>() << std::optional<QString>()
                                                   << u"analyzing"_s;
    }
    void liveRelayHooks()
    {
        using namespace tst_recording_stop_detail;
        QFETCH(std::optional<QString>, kept);
        QFETCH(std::optional<QString>, skipReason);
        QFETCH(QString, status);
        ProcessingCoordinator coordinator;
        test::holdProcessing(coordinator);
        QList<QUuid> asked;
        QList<QUuid> ended;
        int paused = 0;
        RecordingController::Services services = m_fixture.services();
        services.takePendingHandoff = [&](const QUuid &id) {
            asked.append(id);
            return kept;
        };
        services.stoppedWithoutHandoff = [&](const QUuid &id) { ended.append(id); };
        services.recordingPaused = [&] { ++paused; };
        const auto controller = std::make_unique<RecordingUnderTest>(services);
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        m_fixture.speak(4 * kBlock);
        controller->pause();
        QCOMPARE(paused, 1);

        auto task = controller->stop(&coordinator, skipReason);
        drive(task);
        QCOMPARE(asked, QList<QUuid>{project->id()});
        QCOMPARE(project->statusRaw(), status);
        QCOMPARE(project->statusMessage(), kept ? kept : project->statusMessage());
        QCOMPARE(ended, kept ? QList<QUuid>() : QList<QUuid>{project->id()});

        // A stop that names the device asks the relay for nothing.
        asked.clear();
        MeetingProject *second = m_fixture.storedProject();
        controller->reset();
        m_fixture.record(*controller, second);
        auto handOff = controller->stop(&coordinator, std::nullopt, u"Mac mini"_s);
        drive(handOff);
        QVERIFY(asked.isEmpty());
        QCOMPARE(second->statusMessage(), std::optional(u"Mac mini"_s));
    }

    // An engine gets 8 s at a normal stop and 1 s with a skip reason; stop then goes on with the lines it has. What
    // the engine delivers later is kept: in the journal at once, in the project before the controller lets go.
    void engineBudgetAndLateWords_data()
    {
        QTest::addColumn<bool>("shortStop");
        QTest::addColumn<QString>("timeout");
        QTest::newRow("normal") << false << u"收尾超时 8.0 秒，先保存"_s;
        QTest::newRow("skip reason") << true << u"收尾超时 1.0 秒，先保存"_s;
    }
    void engineBudgetAndLateWords()
    {
        using namespace tst_recording_stop_detail;
        QFETCH(bool, shortStop);
        QFETCH(QString, timeout);
        auto engine = std::make_shared<SlowEngine>();
        m_fixture.factory->deviceResults.push_back(engine);
        ProcessingCoordinator coordinator;
        test::holdProcessing(coordinator);
        const auto controller = m_fixture.makeController();
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        QCOMPARE(controller->transcriber(), engine.get());
        m_fixture.speak(4 * kBlock);
        RecordingFixture::say(*controller, u"First line."_s);

        const qint64 offset = traceEnd();
        auto task = shortStop ? controller->stop(&coordinator, u"Too short"_s) : controller->stop(&coordinator);
        const double budget = shortStop ? 1.0 : 8.0;
        // Not done a moment before the budget runs out; done right after it.
        m_fixture.advance(0.1);
        m_fixture.advance(budget - 0.2);
        QVERIFY(!task.isReady());
        drive(task, 0.5);
        QCOMPARE(controller->phase(), Phase::finished);
        const QStringList trace = traceSince(offset);
        QCOMPARE(trace.mid(3, 2), (QStringList{timeout, u"转录收尾完成"_s}));

        engine->sendFinal(u"Late words."_s);
        QCoreApplication::processEvents();
        QCOMPARE(project->transcript().size(), 2);
        QCOMPARE(project->transcript().last().text, u"Late words."_s);
        QVERIFY(!m_fixture.store->hasChanges());
        QCOMPARE(readTranscriptLines(kTranscriptLinesFile, project->id()).size(), 2);
        // Words of an unfinished sentence are still in the joiner when the workspace lets the recording go.
        engine->sendFinal(u"and more"_s);
        QCoreApplication::processEvents();
        controller->reset();
        QCOMPARE(project->transcript().size(), 3);
        QCOMPARE(project->transcript().last().text, u"and more"_s);
        QVERIFY(!m_fixture.store->hasChanges());
        engine->finishGate->open();
    }

    // A paused recording's cloud engine was let go by the pause; stop waits up to 8 s for it to finish.
    void stopOfAPausedRecordingWaitsForTheClosingEngine_data()
    {
        QTest::addColumn<bool>("finishes");
        QTest::newRow("finishes within 8 s") << true;
        QTest::newRow("never finishes") << false;
    }
    void stopOfAPausedRecordingWaitsForTheClosingEngine()
    {
        using namespace tst_recording_stop_detail;
        QFETCH(bool, finishes);
        RecordingFixture::signIn();
        auto engine = std::make_shared<SlowCloudEngine>();
        m_fixture.factory->cloudResults.push_back(engine);
        ProcessingCoordinator coordinator;
        test::holdProcessing(coordinator);
        const auto controller = m_fixture.makeController();
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        QCOMPARE(controller->transcriber(), engine.get());
        controller->pause();
        QVERIFY(!controller->transcriber());

        const qint64 offset = traceEnd();
        auto task = controller->stop(&coordinator);
        m_fixture.advance(3.0);
        QVERIFY(!task.isReady());
        if (finishes)
            engine->finishGate->open();
        drive(task, 9.0);
        QCOMPARE(engine->finishCalls(), 1);
        QCOMPARE(traceSince(offset).contains(u"收尾超时 8.0 秒，先保存"_s), !finishes);
        QCOMPARE(project->statusRaw(), u"analyzing"_s);
        engine->finishGate->open();
    }

    // The microphone still opening: stop waits up to 5 s for it, then gives up with a toast.
    void stopWaitsForTheMicrophoneToOpenAtMostFiveSeconds_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opens within 5 s") << true;
        QTest::newRow("still opening") << false;
    }
    void stopWaitsForTheMicrophoneToOpenAtMostFiveSeconds()
    {
        using namespace tst_recording_stop_detail;
        QFETCH(bool, opens);
        ProcessingCoordinator coordinator;
        test::holdProcessing(coordinator);
        const auto controller = std::make_unique<StartingController>();
        MeetingProject *project = m_fixture.storedProject();
        controller->startWithoutMicrophone(project, m_fixture.store.get());
        auto task = controller->stop(&coordinator);
        m_fixture.advance(2.0);
        if (opens)
            controller->microphoneOpened();
        m_fixture.advance(2.9);
        QCOMPARE(controller->phase() == Phase::starting, !opens);
        drive(task, 0.5);
        if (opens) {
            QCOMPARE(controller->phase(), Phase::finished);
            QCOMPARE(project->statusRaw(), u"analyzing"_s);
            return;
        }
        QCOMPARE(SnackbarCenter::shared().current()->message,
                 bilingualText(u"麦克风还在启动，请稍后再点一次结束。"_s,
                               u"The microphone is still starting. Tap Stop again in a moment."_s));
        QCOMPARE(controller->phase(), Phase::starting);
        QCOMPARE(project->statusRaw(), u"interrupted"_s);
    }

    void summaryLanguageFollowsTheSummarySource_data()
    {
        QTest::addColumn<bool>("translate");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("translation on, summary of the translation") << true << u"en-US"_s << u"de"_s << u"german"_s;
        QTest::newRow("translation off") << false << u"ja-JP"_s << u"de"_s << u"japanese"_s;
        QTest::newRow("unknown recording language") << false << u"xx-XX"_s << u"de"_s << u"english"_s;
        QTest::newRow("unknown translation language") << true << u"fr-FR"_s << u"xx"_s << u"chinese"_s;
    }
    void summaryLanguageFollowsTheSummarySource()
    {
        using namespace tst_recording_stop_detail;
        QFETCH(bool, translate);
        QFETCH(QString, speech);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        ProcessingCoordinator coordinator;
        test::holdProcessing(coordinator);
        const auto controller = m_fixture.makeController();
        MeetingProject *project = m_fixture.storedProject();
        project->setSpeechLanguageRaw(speech);
        project->setTranslationLanguageRaw(target);
        project->setTranslationEnabled(translate);
        RecordingStore::writeSession(project->id(), {u"interrupted"_s, {}, Date(), u"translation"_s});
        m_fixture.record(*controller, project);
        auto task = controller->stop(&coordinator);
        drive(task);
        QCOMPARE(project->outputLanguageRaw(), expected);
    }
};

PELKO_TEST(RecordingStopTest)
#include "tst_recording_stop.moc"
