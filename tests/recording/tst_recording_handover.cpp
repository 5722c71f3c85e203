// Continuing a recording another device was making: the other device's lines (the seed) come first and this
// device's own new lines follow them, whether the seed arrives during the wait or only after it (then merged at
// stop with this device's lines renumbered after the seed's). Stale answers and partial answers change nothing.
#include "processing/processing_coordinator.h"
#include "recording/recording_line_files.h"
#include "recording_fixture.h"
#include "support/test_registry.h"

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_recording_handover_detail {

QStringList texts(const QList<TranscriptSegment> &lines)
{
    QStringList result;
    for (const TranscriptSegment &line : lines)
        result.append(QString::number(line.id) + u' ' + line.text);
    return result;
}

// The journal as recovery reads it: the last line of each number wins.
QStringList journalled(const QUuid &id)
{
    QMap<qint64, TranscriptSegment> last;
    for (const TranscriptSegment &line : readTranscriptLines(kTranscriptLinesFile, id))
        last.insert(line.id, line);
    return texts(last.values());
}

LiveSegment segment(const QString &text, std::optional<QString> translation = {})
{
    return LiveSegment{.text = text, .translation = std::move(translation)};
}

} // namespace tst_recording_handover_detail

class RecordingHandoverTest : public QObject
{
    Q_OBJECT

    RecordingFixture m_fixture;
    // What the fetch answers, and after how many seconds.
    TakeoverSeed m_seed;
    double m_delay = 2.0;
    int m_fetches = 0;

    std::unique_ptr<RecordingUnderTest> makeController()
    {
        RecordingController::Services services = m_fixture.services();
        services.fetchTakeoverSeed = [this](LiveTakeoverPlan) -> QCoro::Task<TakeoverSeed> {
            ++m_fetches;
            const TakeoverSeed answer = m_seed;
            co_await Clock::shared().sleep(std::chrono::milliseconds(qRound64(m_delay * 1000.0)));
            co_return answer;
        };
        return std::make_unique<RecordingUnderTest>(services);
    }
    // A stored project that already holds one line of this device, recording.
    MeetingProject *recordWithOneLine(RecordingUnderTest &controller)
    {
        MeetingProject *project = m_fixture.storedProject();
        project->setTranscript({TranscriptSegment{0, 0.0, 1.0, std::nullopt, u"Earlier here."_s, std::nullopt, false}});
        project->setTranslationLanguageRaw(u"zh-Hans"_s);
        m_fixture.record(controller, project);
        return project;
    }
    void drive(QCoro::Task<> &task)
    {
        for (double waited = 0.0; !task.isReady() && waited < 30.0; waited += 0.05)
            m_fixture.advance(0.05);
        QVERIFY(task.isReady());
    }

private Q_SLOTS:
    void init()
    {
        using tst_recording_handover_detail::segment;
        m_fixture.setUp();
        m_seed = TakeoverSeed{{segment(u" Hello from the laptop. "_s, u" 笔记本你好 "_s), segment(u"   \n"_s),
                               segment(u"Second line."_s, u"  "_s), segment(u"Third line."_s, u"第三行"_s)},
                              std::nullopt, true};
        m_delay = 2.0;
        m_fetches = 0;
    }
    void cleanup() { m_fixture.tearDown(); }

    // The lines spoken here while the seed was on its way follow the seeded ones.
    void aSeedDuringTheWaitComesBeforeTheHeldLines()
    {
        using tst_recording_handover_detail::texts;
        const auto controller = makeController();
        MeetingProject *project = recordWithOneLine(*controller);
        controller->beginSeed(LiveTakeoverPlan{.recordingID = project->id()}, project);
        QVERIFY(controller->seedPending());
        RecordingFixture::say(*controller, u"Spoken here."_s, 1.0, 1.5);
        QCOMPARE(controller->segments().size(), 1);

        m_fixture.advance(2.0);
        QVERIFY(!controller->seedPending());
        const QStringList expected{u"0 Hello from the laptop."_s, u"1 Second line."_s, u"2 Third line."_s,
                                   u"3 Spoken here."_s};
        QCOMPARE(texts(controller->segments()), expected);
        QCOMPARE(controller->seededCount(), 3);
        // Blank segments use no number; an empty translation gives a line without one.
        QCOMPARE(controller->translations().keys().size(), 2);
        QCOMPARE(controller->translations().value(0).text, u"笔记本你好"_s);
        QCOMPARE(controller->translations().value(0).engine, u"live"_s);
        QVERIFY(!controller->translations().contains(1));
        // The journal, read the way recovery reads it, holds the same lines.
        QCOMPARE(tst_recording_handover_detail::journalled(project->id()), expected);

        // The timeout of this seed finds nothing left to do.
        m_fixture.advance(10.0);
        QCOMPARE(controller->segments().size(), 4);
    }

    // After 10 s the held lines go in; the seed of 12 s is kept and merged at stop, this device's lines from the
    // base count on renumbered after the seed's.
    void aLateSeedIsMergedAtStopWithRenumbering()
    {
        using tst_recording_handover_detail::texts;
        m_delay = 12.0;
        ProcessingCoordinator coordinator;
        const auto controller = makeController();
        MeetingProject *project = recordWithOneLine(*controller);
        controller->beginSeed(LiveTakeoverPlan{.recordingID = project->id()}, project);
        RecordingFixture::say(*controller, u"Spoken here."_s, 1.0, 1.5);

        m_fixture.advance(10.0);
        QVERIFY(!controller->seedPending());
        QCOMPARE(texts(controller->segments()), (QStringList{u"0 Earlier here."_s, u"1 Spoken here."_s}));
        m_fixture.advance(2.0);
        QVERIFY(controller->hasLateSeed());
        RecordingFixture::say(*controller, u"Said later."_s, 13.0, 14.0);

        auto task = controller->stop(&coordinator);
        drive(task);
        QVERIFY(!controller->hasLateSeed());
        const QStringList expected{u"0 Hello from the laptop."_s, u"1 Second line."_s, u"2 Third line."_s,
                                   u"3 Spoken here."_s, u"4 Said later."_s};
        QCOMPARE(texts(project->transcript()), expected);
        QCOMPARE(tst_recording_handover_detail::journalled(project->id()), expected);
        QCOMPARE(TranslationSegment::byID(project->translations(), u"zh-Hans"_s).value(2).text, u"第三行"_s);
    }

    // A partial answer knowing fewer lines than this device had changes nothing but lets the held lines go.
    void aPartialSeedWithFewerLinesIsNotApplied()
    {
        using tst_recording_handover_detail::segment;
        using tst_recording_handover_detail::texts;
        m_seed = TakeoverSeed{{}, std::nullopt, false};
        const auto controller = makeController();
        MeetingProject *project = recordWithOneLine(*controller);
        controller->beginSeed(LiveTakeoverPlan{.recordingID = project->id()}, project);
        RecordingFixture::say(*controller, u"Spoken here."_s, 1.0, 1.5);
        m_fixture.advance(2.0);
        QVERIFY(!controller->seedPending());
        QCOMPARE(texts(controller->segments()), (QStringList{u"0 Earlier here."_s, u"1 Spoken here."_s}));
    }

    // A second takeover while the first seed is awaited: the first answer is ignored.
    void aNewerSeedMakesTheEarlierAnswerHarmless()
    {
        using tst_recording_handover_detail::segment;
        using tst_recording_handover_detail::texts;
        const auto controller = makeController();
        MeetingProject *project = recordWithOneLine(*controller);
        controller->beginSeed(LiveTakeoverPlan{.recordingID = project->id()}, project);
        m_fixture.advance(1.0);
        m_seed = TakeoverSeed{{segment(u"Newer one."_s)}, std::nullopt, true};
        controller->beginSeed(LiveTakeoverPlan{.recordingID = project->id()}, project);
        m_fixture.advance(1.0);
        // The first answer has arrived by now and was dropped.
        QVERIFY(controller->seedPending());
        m_fixture.advance(1.0);
        QCOMPARE(texts(controller->segments()), (QStringList{u"0 Newer one."_s}));
        QCOMPARE(m_fetches, 2);
    }

    void recordingIDsAreTakenOnlyAsUUIDs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("upper case") << u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s << true;
        QTest::newRow("lower case") << u"0f8fad5b-d9cb-469f-a165-70867728950e"_s << true;
        QTest::newRow("path") << u"../../etc"_s << false;
        QTest::newRow("uuid then path") << u"0F8FAD5B-D9CB-469F-A165-70867728950E/../x"_s << false;
        QTest::newRow("braces") << u"{0F8FAD5B-D9CB-469F-A165-70867728950E}"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void recordingIDsAreTakenOnlyAsUUIDs()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        const std::optional<QUuid> id = LiveTakeoverPlan::parseRecordingID(text);
        QCOMPARE(id.has_value(), taken);
        if (taken)
            QCOMPARE(id->toString(QUuid::WithoutBraces).toUpper(), text.toUpper());
    }
};

PELKO_TEST(RecordingHandoverTest)
#include "tst_recording_handover.moc"
