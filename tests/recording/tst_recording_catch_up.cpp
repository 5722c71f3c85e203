// What a kill cuts off a recording comes back at the next launch: audio kept in a part after its last committed line
// is transcribed on the device and its lines join the transcript in time order (once, not at every launch), and an
// end the user had begun when the program was killed is carried out.
#include "core/clock.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "recording/recording_line_files.h"
#include "recording/recording_store.h"
#include "recording_fixture.h"
#include "support/hang_limit.h"
#include "support/speech_fixtures.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sndfile.h>
#include <vector>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_recording_catch_up_detail {

// A part file of the samples in the capture format.
void writePart(const QUuid &id, const QString &name, const std::vector<qint16> &samples)
{
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    const QString path = QDir(RecordingStore::directory(id)).filePath(name);
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    QVERIFY(file);
    sf_writef_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
}

TranscriptSegment line(qint64 id, double start, double end, const QString &text)
{
    return {id, start, end, std::nullopt, text, std::nullopt, false};
}

} // namespace tst_recording_catch_up_detail

class RecordingCatchUpTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<LibraryStore> m_store;

    // A new process opening the same library.
    void launch()
    {
        m_store.reset();
        m_store = std::move(*LibraryStore::open(m_folder->filePath(u"library.sqlite"_s)));
    }
    MeetingProject *killedProject(const QList<TranscriptSegment> &stored)
    {
        auto made = std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind::recording);
        made->setStatusRaw(u"recording"_s);
        made->setTranscript(stored);
        MeetingProject *inserted = m_store->insert(std::move(made));
        [&] { QVERIFY(m_store->save()); }();
        return inserted;
    }
    MeetingProject *only()
    {
        const auto projects = m_store->fetchProjects();
        return projects && projects->size() == 1 ? projects->first() : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_folder = std::make_unique<QTemporaryDir>();
        Settings::standard().remove(u"recovery.mergedStamps"_s);
        launch();
    }
    void cleanup()
    {
        m_store.reset();
        Clock::setShared(nullptr);
    }

    // Two sentences in one part, the journal holding a line for the first only (the second was still provisional
    // when the program was killed): after the recovery the second gets lines of its own, after the first, and the
    // journal agrees. A later recovery of the same folder transcribes nothing again.
    void audioAfterTheLastLineIsTranscribed()
    {
        using namespace tst_recording_catch_up_detail;
        const std::optional<std::vector<qint16>> spoken = spokenSentence(u"The cells divide and grow every day."_s);
        QVERIFY2(spoken, "espeak-ng and sox are needed to make the speech fixture");
        const double sentence = double(spoken->size()) / 16000.0;
        const double second = 0.5 + sentence + 1.0;
        std::vector<qint16> track(size_t((second + sentence + 0.5) * 16000), 0);
        mixIn(track, *spoken, 0.5);
        mixIn(track, *spoken, second);
        const double length = double(track.size()) / 16000.0;

        ProcessingCoordinator coordinator;
        MeetingProject *project = killedProject({line(0, 0.5, 0.5 + sentence, u"the cells divide and grow"_s)});
        const QUuid id = project->id();
        writePart(id, u"part-1.caf"_s, track);
        const RecordingPart part{u"part-1.caf"_s, 0.0, length};
        RecordingStore::writeSession(id, {u"recording"_s, {part}, Clock::shared().now(), std::nullopt, std::nullopt});
        appendTranscriptLines(project->transcript(), kTranscriptLinesFile, id);

        launch();
        RecordingController::recoverInterruptedRecordings(*m_store);
        project = only();
        QVERIFY(project);
        QCOMPARE(project->statusRaw(), u"interrupted"_s);
        const RecordingStore::Untranscribed owed = RecordingStore::readUntranscribed(id);
        QCOMPARE(owed.checkedParts, QStringList{u"part-1.caf"_s});
        QCOMPARE(owed.ranges.size(), 1);
        QCOMPARE(owed.ranges.first().start, 0.5 + sentence);

        QTRY_VERIFY_WITH_TIMEOUT(project->transcript().size() > 1, kHangLimitMs);
        const QList<TranscriptSegment> lines = project->transcript();
        QCOMPARE(lines.first().text, u"the cells divide and grow"_s);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QCOMPARE(lines[i].id, i);
            if (i > 0) {
                QVERIFY(lines[i].start && *lines[i].start >= 0.5 + sentence && *lines[i].start < length);
                QVERIFY(!lines[i].text.isEmpty());
            }
        }
        QVERIFY(lines.last().end && std::abs(*lines.last().end - (second + sentence)) < 1.5);
        QVERIFY(RecordingStore::readUntranscribed(id).ranges.isEmpty());
        QCOMPARE(RecordingStore::transcriptForRecovery(id), lines);
        QVERIFY(!m_store->hasChanges());

        // Killed again before anything new was recorded: the part was looked at, nothing is owed.
        project->setStatusRaw(u"recording"_s);
        QVERIFY(m_store->save());
        launch();
        RecordingController::recoverInterruptedRecordings(*m_store);
        QVERIFY(RecordingStore::readUntranscribed(id).ranges.isEmpty());
        QCOMPARE(only()->transcript(), lines);
    }

    // The tail of every part after the last line heard in it; a short one is the speaker's pause.
    void tailsOfParts()
    {
        using tst_recording_catch_up_detail::line;
        const QList<RecordingPart> parts{{u"part-1.caf"_s, 0.0, 46.3}, {u"part-2.caf"_s, 46.3, 30.0},
                                         {u"part-3.caf"_s, 80.0, 10.0}};
        const QList<TranscriptSegment> lines{line(0, 46.5, 47.0, u"a"_s), line(1, 52.0, 75.6, u"b"_s),
                                             line(2, 81.0, 85.5, u"c"_s)};
        const QList<PartRange> tails = RecordingController::untranscribedTails(parts, lines);
        QCOMPARE(tails, (QList<PartRange>{{u"part-1.caf"_s, 0.0, 46.3}, {u"part-3.caf"_s, 85.5, 90.0}}));
    }

    // Lines heard later go among the old ones by their start; the old ones are renumbered.
    void caughtUpLinesGoInTimeOrder()
    {
        using tst_recording_catch_up_detail::line;
        QHash<qint64, qint64> renumbered;
        const QList<TranscriptSegment> merged = RecordingController::insertedByTime(
            {line(0, 46.0, 50.0, u"b"_s), line(1, 52.0, 60.0, u"d"_s)},
            {line(0, 1.0, 20.0, u"a"_s), line(1, 50.5, 51.5, u"c"_s), line(2, 70.0, 71.0, u"e"_s)}, renumbered);
        QStringList texts;
        for (qsizetype i = 0; i < merged.size(); ++i) {
            QCOMPARE(merged[i].id, i);
            texts.append(merged[i].text);
        }
        QCOMPARE(texts, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
        QCOMPARE(renumbered, (QHash<qint64, qint64>{{0, 1}, {1, 3}}));
    }

    // The end is in the session file from the moment the stop begins, long before the engine has finished; a launch
    // after a kill in between carries it out: on to the summary, or completed with the reason it was skipped.
    void anEndCutOffByAKillIsCarriedOut_data()
    {
        QTest::addColumn<std::optional<QString>>("skipReason");
        QTest::newRow("end and summarize") << std::optional<QString>();
        QTest::newRow("end without summary") << std::optional<QString>(u"Too short"_s);
    }
    void anEndCutOffByAKillIsCarriedOut()
    {
        using namespace tst_recording_catch_up_detail;
        QFETCH(std::optional<QString>, skipReason);
        std::optional<RecordingStore::Session> written;
        {
            RecordingFixture fixture;
            fixture.setUp();
            ProcessingCoordinator coordinator;
            holdProcessing(coordinator);
            const auto controller = fixture.makeController();
            MeetingProject *recorded = fixture.storedProject();
            fixture.record(*controller, recorded);
            fixture.speak(4 * AudioCaptureSink::kTapFrames);
            auto stopping = controller->stop(&coordinator, skipReason);
            QCOMPARE(controller->phase(), RecordingController::Phase::stopping);
            // Killed here.
            written = RecordingStore::readSession(recorded->id());
            for (double waited = 0.0; !stopping.isReady() && waited < 30.0; waited += 0.05)
                fixture.advance(0.05);
            QVERIFY(stopping.isReady());
            fixture.tearDown();
            Clock::setShared(m_clock);
        }
        QVERIFY(written && written->ending);
        QCOMPARE(written->ending->skipReason, skipReason);

        ProcessingCoordinator coordinator;
        holdProcessing(coordinator);
        MeetingProject *project = killedProject({line(0, 0.2, 0.9, u"cells"_s)});
        const QUuid id = project->id();
        writePart(id, u"part-1.caf"_s, std::vector<qint16>(16000, 0));
        written->parts = {RecordingPart{u"part-1.caf"_s, 0.0, 1.0}};
        RecordingStore::writeSession(id, *written);
        launch();
        RecordingController::recoverInterruptedRecordings(*m_store);
        project = only();
        QVERIFY(project);
        QCOMPARE(project->statusRaw(), skipReason ? u"completed"_s : u"analyzing"_s);
        QCOMPARE(project->summarySkipReason(), skipReason);
        QCOMPARE(coordinator.tasks().contains(id), !skipReason);
        QVERIFY(!m_store->hasChanges());
    }
};

PELKO_TEST(RecordingCatchUpTest)
#include "tst_recording_catch_up.moc"
