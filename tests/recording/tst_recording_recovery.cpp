// The recovery at launch: a recording cut off by a crash is rebuilt from its folder (every journal line, its parts as
// measured on disk) and kept as "interrupted" with a notice; an unchanged folder is left alone; renumbered lines take
// their translations along; running the recovery again, or after a crash in the middle of it, changes nothing more.
// Interrupted processing restarts a summary or is marked failed.
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "library/library_store.h"
#include "library/search_text_backfill.h"
#include "live/relay/handoff_pending.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "recording/recording_line_files.h"
#include "recording/recording_store.h"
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

namespace tst_recording_recovery_detail {

// A part file of `seconds` of quiet audio in the capture format.
void writePart(const QUuid &id, const QString &name, double seconds)
{
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    const QString path = QDir(RecordingStore::directory(id)).filePath(name);
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    QVERIFY(file);
    const std::vector<short> samples(size_t(seconds * 16000), 0);
    sf_writef_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
}

QList<TranscriptSegment> lines(qint64 first, qint64 last, const QString &prefix)
{
    QList<TranscriptSegment> made;
    for (qint64 id = first; id <= last; ++id)
        made.append({id, id * 2.0, id * 2.0 + 1.5, std::nullopt, prefix + QString::number(id), std::nullopt, false});
    return made;
}

TranslationSegment translation(qint64 line, const QString &text)
{
    TranslationSegment made;
    made.segmentID = line;
    made.language = u"zh-Hans"_s;
    made.text = text;
    return made;
}

} // namespace tst_recording_recovery_detail

class RecordingRecoveryTest : public QObject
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
    MeetingProject *project(const QString &status, const QList<TranscriptSegment> &stored = {})
    {
        auto made = std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind::recording);
        made->setStatusRaw(status);
        if (!stored.isEmpty())
            made->setTranscript(stored);
        MeetingProject *inserted = m_store->insert(std::move(made));
        [&] { QVERIFY(m_store->save()); }();
        return inserted;
    }
    void advance(double seconds)
    {
        m_clock->advance(Milliseconds(qRound64(seconds * 1000.0)));
        QCoreApplication::processEvents();
    }
    std::optional<QString> toast() const
    {
        const auto &current = SnackbarCenter::shared().current();
        return current ? std::optional(current->message) : std::nullopt;
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_folder = std::make_unique<QTemporaryDir>();
        Settings::standard().remove(u"recovery.mergedStamps"_s);
        if (const auto &shown = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(shown->id);
        launch();
    }
    void cleanup()
    {
        m_store.reset();
        Clock::setShared(nullptr);
    }

    void crashedRecordingComesBackWithEveryLineAndItsAudio()
    {
        using namespace tst_recording_recovery_detail;
        MeetingProject *cut = project(u"recording"_s, lines(0, 4, u"line "_s));
        const QUuid id = cut->id();
        writePart(id, u"part-1.caf"_s, 60.0);
        RecordingStore::writeSession(id, {u"recording"_s, {{u"part-1.caf"_s, 0.0, 12.0}}, Date(), u"recording"_s});
        appendTranscriptLines(lines(0, 9, u"line "_s), kTranscriptLinesFile, id);

        launch();
        RecordingController::recoverInterruptedRecordings(*m_store);
        MeetingProject *recovered = m_store->project(id);
        QCOMPARE(recovered->statusRaw(), u"interrupted"_s);
        QCOMPARE(recovered->statusMessage(),
                 appLocalized(u"录音意外中断（App 被关闭或崩溃）。已保存的音频和转录都还在。"_s));
        QCOMPARE(recovered->transcript(), lines(0, 9, u"line "_s));
        QCOMPARE(recovered->recordingParts(), (QList<RecordingPart>{{u"part-1.caf"_s, 0.0, 60.0}}));
        QCOMPARE(recovered->durationSeconds(), 60.0);
        QVERIFY(!m_store->hasChanges());

        // The notice comes 2.5 s after launch and goes 5 s later.
        advance(2.4);
        QCOMPARE(toast(), std::nullopt);
        advance(0.1);
        QCOMPARE(toast(), u"Recovered your interrupted recording"_s);
        advance(5.0);
        QCOMPARE(toast(), std::nullopt);

        // The next launch finds the folder as it was merged and leaves the project alone, even its search text.
        recovered->setSearchText(QString());
        QVERIFY(m_store->save());
        launch();
        RecordingController::recoverInterruptedRecordings(*m_store);
        QCOMPARE(m_store->project(id)->searchText(), QString());
        QVERIFY(!SearchTextBackfill::isPending(*m_store));
        QVERIFY(!m_store->hasChanges());

        // A line written into the folder afterwards (the recording was continued and cut off again) is merged.
        QTest::qWait(20);
        appendTranscriptLines(lines(10, 10, u"line "_s), kTranscriptLinesFile, id);
        launch();
        RecordingController::recoverInterruptedRecordings(*m_store);
        QCOMPARE(m_store->project(id)->transcript().size(), 11);
        QVERIFY(!m_store->project(id)->searchText().isEmpty());
        // The same store is swept once per process.
        m_store->project(id)->setStatusRaw(u"recording"_s);
        RecordingController::recoverInterruptedRecordings(*m_store);
        QCOMPARE(m_store->project(id)->statusRaw(), u"recording"_s);
    }

    // Stored lines 0, 1, 2 and journal lines 2, 5 give 0, 1, 2 (the journal's), 3; the translation of line 5 moves
    // with it to 3 and one whose line is gone is dropped. After a crash in the middle of the recovery (the folder
    // rewritten, the store not saved) or a second run, the result is the same.
    void renumberedLinesTakeTheirTranslationsAlong()
    {
        using namespace tst_recording_recovery_detail;
        MeetingProject *cut = project(u"paused"_s, lines(0, 2, u"stored "_s));
        const QUuid id = cut->id();
        cut->setTranslations({translation(1, u"一"_s), translation(4, u"四"_s)});
        QVERIFY(m_store->save());
        appendTranscriptLines({lines(2, 2, u"journal "_s).first(), lines(5, 5, u"journal "_s).first()},
                              kTranscriptLinesFile, id);
        appendTranslatideVives({translation(5, u"五"_s)}, kTranslationLinesFile, id);

        QList<TranscriptSegment> expected = lines(0, 1, u"stored "_s);
        expected << lines(2, 2, u"journal "_s).first() << lines(5, 5, u"journal "_s).first();
        expected.last().id = 3;

        // A crash right after the folder was rewritten: nothing of it reached the store.
        launch();
        RecordingController::recoverRecording(*m_store->project(id));
        m_store->rollback();
        launch();
        QCOMPARE(m_store->project(id)->transcript(), lines(0, 2, u"stored "_s));

        for (int run = 0; run < 2; ++run) {
            launch();
            if (run == 1)
                Settings::standard().remove(u"recovery.mergedStamps"_s);
            RecordingController::recoverInterruptedRecordings(*m_store);
            const MeetingProject *recovered = m_store->project(id);
            QCOMPARE(recovered->transcript(), expected);
            QList<std::pair<qint64, QString>> translations;
            for (const TranslationSegment &segment : recovered->translations())
                translations.append({segment.segmentID, segment.text});
            QCOMPARE(translations, (QList<std::pair<qint64, QString>>{{1, u"一"_s}, {3, u"五"_s}}));
        }
    }

    // What each left-over project becomes, and the notice counts the recordings that came back with something.
    void sweepOfLeftOverProjects()
    {
        using namespace tst_recording_recovery_detail;
        MeetingProject *first = project(u"recording"_s);
        writePart(first->id(), u"part-1.caf"_s, 2.0);
        RecordingStore::writeSession(first->id(), {u"recording"_s, {{u"part-1.caf"_s, 0.0, 0.0}}, Date(), {}});
        MeetingProject *second = project(u"paused"_s);
        appendTranscriptLines(lines(0, 0, u"only "_s), kTranscriptLinesFile, second->id());
        // A folder with nothing usable: a part too short to keep.
        MeetingProject *empty = project(u"paused"_s);
        writePart(empty->id(), u"part-1.caf"_s, 0.03);
        RecordingStore::writeSession(empty->id(), {u"paused"_s, {{u"part-1.caf"_s, 0.0, 0.0}}, Date(), {}});
        MeetingProject *noFolder = project(u"recording"_s);
        MeetingProject *done = project(u"completed"_s, lines(0, 1, u"done "_s));
        done->setSearchText(QString());
        QVERIFY(m_store->save());

        RecordingController::recoverInterruptedRecordings(*m_store);
        SearchTextBackfill::start(*m_store);
        const QString crashed = appLocalized(u"录音意外中断（App 被关闭或崩溃）。已保存的音频和转录都还在。"_s);
        QCOMPARE(first->statusRaw(), u"interrupted"_s);
        QCOMPARE(first->durationSeconds(), 2.0);
        QCOMPARE(second->transcript().size(), 1);
        QCOMPARE(empty->statusRaw(), u"interrupted"_s);
        QCOMPARE(empty->statusMessage(), crashed);
        QCOMPARE(empty->recordingParts(), QList<RecordingPart>());
        QCOMPARE(noFolder->statusRaw(), u"interrupted"_s);
        QCOMPARE(noFolder->statusMessage(), std::nullopt);
        QCOMPARE(done->statusRaw(), u"completed"_s);
        // The recovered recordings are searchable at once; the project that kept no search text gets its own after
        // the start (the pages paint first), saved.
        QVERIFY(!first->searchText().isEmpty());
        QVERIFY(!second->searchText().isEmpty());
        QCOMPARE(done->searchText(), QString());
        QVERIFY(SearchTextBackfill::isPending(*m_store));

        advance(2.5);
        QCOMPARE(toast(), u"Recovered 2 interrupted recordings"_s);
        QTRY_VERIFY(!SearchTextBackfill::isPending(*m_store));
        QVERIFY(done->searchText().contains(u"done 1"_s));
        QVERIFY(!m_store->hasChanges());
    }

    void partsNeverOverlapAndKeepTheirGaps_data()
    {
        QTest::addColumn<double>("secondStart");
        QTest::addColumn<double>("expectedStart");
        QTest::newRow("overlapping") << 5.0 << 8.0;
        QTest::newRow("gap") << 30.0 << 30.0;
    }
    void partsNeverOverlapAndKeepTheirGaps()
    {
        using namespace tst_recording_recovery_detail;
        QFETCH(double, secondStart);
        QFETCH(double, expectedStart);
        MeetingProject *cut = project(u"recording"_s);
        cut->setRecordingParts({{u"part-1.caf"_s, 0.0, 10.0}, {u"part-2.caf"_s, secondStart, 10.0},
                                {u"part-3.caf"_s, 50.0, 7.0}});
        writePart(cut->id(), u"part-1.caf"_s, 8.0);
        writePart(cut->id(), u"part-2.caf"_s, 3.0);
        // A part whose header a crash left wrong is repaired and measured; one that cannot be read keeps its length.
        QFile broken(QDir(RecordingStore::directory(cut->id())).filePath(u"part-3.caf"_s));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not audio");
        broken.close();
        RecordingController::recoverRecording(*cut);
        QCOMPARE(cut->recordingParts(), (QList<RecordingPart>{{u"part-1.caf"_s, 0.0, 8.0},
                                                              {u"part-2.caf"_s, expectedStart, 3.0},
                                                              {u"part-3.caf"_s, 50.0, 7.0}}));
        QCOMPARE(cut->durationSeconds(), 57.0);
    }

    // A part closed normally and cut short afterwards (a copy or a disk that lost its end) keeps a header that claims
    // more audio than the file holds; the sound-file library then counts 4 frames short of what is there, unless
    // the header is made to agree first. Every whole frame comes back, and a half frame at the cut is left out.
    void partCutShortKeepsEveryWholeFrame_data()
    {
        QTest::addColumn<qint64>("bytesCut");
        QTest::newRow("whole") << qint64(0);
        QTest::newRow("half a frame") << qint64(1);
        QTest::newRow("three and a half frames") << qint64(7);
        QTest::newRow("four frames") << qint64(8);
        QTest::newRow("four and a half frames") << qint64(9);
        QTest::newRow("a tenth of a second") << qint64(3200);
        QTest::newRow("all but a tenth of a second") << qint64(2 * 14400);
    }
    void partCutShortKeepsEveryWholeFrame()
    {
        using namespace tst_recording_recovery_detail;
        QFETCH(qint64, bytesCut);
        MeetingProject *cut = project(u"recording"_s);
        cut->setRecordingParts({{u"part-1.caf"_s, 0.0, 1.0}});
        writePart(cut->id(), u"part-1.caf"_s, 1.0);
        const QString path = QDir(RecordingStore::directory(cut->id())).filePath(u"part-1.caf"_s);
        QFile part(path);
        QVERIFY(part.open(QIODevice::ReadWrite));
        // The audio starts after the data chunk's 12-byte header and its 4-byte edit count.
        const qint64 audioStart = part.readAll().lastIndexOf("data") + 16;
        QVERIFY(part.resize(part.size() - bytesCut));
        const qint64 held = (part.size() - audioStart) / 2;
        part.close();

        RecordingController::recoverRecording(*cut);
        QCOMPARE(cut->recordingParts(), (QList<RecordingPart>{{u"part-1.caf"_s, 0.0, double(held) / 16000.0}}));
        // What a later transcription reads from the part.
        SF_INFO info{};
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        QVERIFY(file);
        sf_close(file);
        QCOMPARE(qint64(info.frames), held);
    }

    // A summary that was being made starts again; any other step cut off by a quit becomes "failed".
    void interruptedProcessingResumesOrFails_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("transcript");
        QTest::addColumn<bool>("local");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("expectedStatus");
        QTest::addColumn<std::optional<QString>>("expectedMessage");
        QTest::addColumn<bool>("fetching");
        const std::optional<QString> preparing = bilingualText(u"准备总结…"_s, u"Preparing summary…"_s);
        const std::optional<QString> other = u"Working"_s;
        QTest::newRow("summary being prepared")
            << u"analyzing"_s << true << true << preparing << u"analyzing"_s
            << std::optional(appLocalized(u"正在生成 AI 总结…"_s)) << false;
        QTest::newRow("summary with another note")
            << u"analyzing"_s << true << true << other << u"analyzing"_s
            << std::optional(bilingualText(u"正在取回 AI 总结…"_s, u"Fetching AI summary…"_s)) << true;
        QTest::newRow("analyzing without transcript")
            << u"analyzing"_s << false << true << other << u"failed"_s << other << false;
        QTest::newRow("transcribing") << u"transcribing"_s << true << true << other << u"failed"_s << other << false;
        QTest::newRow("from another device") << u"transcribing"_s << true << false << other << u"transcribing"_s
                                             << other << false;
        QTest::newRow("interrupted recording") << u"interrupted"_s << true << true << other << u"interrupted"_s
                                               << other << false;
    }
    void interruptedProcessingResumesOrFails()
    {
        using namespace tst_recording_recovery_detail;
        QFETCH(QString, status);
        QFETCH(bool, transcript);
        QFETCH(bool, local);
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, expectedStatus);
        QFETCH(std::optional<QString>, expectedMessage);
        QFETCH(bool, fetching);
        ProcessingCoordinator coordinator;
        // The resume is under test, not the pipeline it hands over to: the run holds the project as it was left.
        coordinator.setTaskRun([](MeetingProject &, LibraryStore &, bool, CancelToken cancel) -> QCoro::Task<> {
            (void)co_await Clock::shared().sleep(std::chrono::hours(1), cancel);
        });
        MeetingProject *cut = project(status, transcript ? lines(0, 1, u"x "_s) : QList<TranscriptSegment>());
        cut->setStatusMessage(message);
        if (local)
            cut->setStoredFileName(u"lecture.m4a"_s);
        QVERIFY(m_store->save());

        RecordingController::resumeInterruptedProcessing(*m_store);
        QCOMPARE(cut->statusRaw(), expectedStatus);
        QCOMPARE(cut->statusMessage(), expectedMessage);
        QCOMPARE(coordinator.fetching().contains(cut->id()), fetching);
        QCOMPARE(coordinator.tasks().contains(cut->id()), expectedStatus == u"analyzing"_s);
        // The note says a transcript was kept only when there is one.
        if (expectedStatus == u"failed"_s)
            QCOMPARE(cut->errorMessage(),
                     appLocalized(transcript ? u"处理过程被中断（App 被关闭）。转录和录音都已保存，点击「重试」继续。"_s
                                             : u"处理过程被中断（App 被关闭）。录音已保存，但还没有转录；点击「重试」从头开始。"_s));
        QVERIFY(!m_store->hasChanges());
        // A second call finds the restarted task and changes nothing.
        RecordingController::resumeInterruptedProcessing(*m_store);
        QVERIFY(!m_store->hasChanges());
    }

    // A recording another device continued is that device's to process while its hand-off snapshot is current.
    void handedOffRecordingsAreLeftToTheOtherDevice_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<QString>("expectedStatus");
        QTest::newRow("handed off an hour ago") << 3600.0 << u"transcribing"_s;
        QTest::newRow("snapshot 48 hours old") << 172800.0 << u"failed"_s;
    }
    void handedOffRecordingsAreLeftToTheOtherDevice()
    {
        using namespace tst_recording_recovery_detail;
        QFETCH(double, age);
        QFETCH(QString, expectedStatus);
        ProcessingCoordinator coordinator;
        MeetingProject *cut = project(u"transcribing"_s, lines(0, 1, u"x "_s));
        cut->setStoredFileName(u"lecture.m4a"_s);
        QVERIFY(m_store->save());
        HandoffPending::remember(*cut);
        advance(age);

        RecordingController::resumeInterruptedProcessing(*m_store);
        QCOMPARE(cut->statusRaw(), expectedStatus);
        QVERIFY(coordinator.tasks().isEmpty());
        QCOMPARE(HandoffPending::load().contains(uuidText(cut->id())), age < HandoffPending::kMaxAge);
    }

    void countersAreFilledInBatchesAfterLaunch()
    {
        QList<MeetingProject *> projects;
        for (int i = 0; i < 7; ++i) {
            projects.append(project(u"completed"_s));
            projects.last()->setTermsCount(-1);
        }
        QVERIFY(m_store->save());
        RecordingController::recoverInterruptedRecordings(*m_store);
        const auto pending = [&] {
            return std::count_if(projects.cbegin(), projects.cend(),
                                 [](const MeetingProject *p) { return p->needsCountBackfill(); });
        };
        advance(7.9);
        QCOMPARE(pending(), 7);
        advance(0.1);
        QCOMPARE(pending(), 2);
        QVERIFY(!m_store->hasChanges());
        advance(0.4);
        QCOMPARE(pending(), 0);
    }
};

PELKO_TEST(RecordingRecoveryTest)
#include "tst_recording_recovery.moc"
