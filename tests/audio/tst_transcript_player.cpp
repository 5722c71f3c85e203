/*
 * Drives the transcript player on a bench with a clock moved by hand and a scripted cloud backup,
 * and checks its state, position, gaps and messages. Tests write parts as audio files, load the
 * project and wait for the ready state, because the timeline is composed on the thread pool. Time
 * then moves through advance(), so positions can be compared exactly. Cloud tests fill in the
 * backup's lists before the load and open its gate when a fetch may finish. Two tests build a
 * player of their own, to check the shared clock and the default output.
 */
#include "audio/audio_device_module.h"
#include "audio/playback/playback_output.h"
#include "audio/playback/timeline_device.h"
#include "audio/playback/transcript_player.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/module_loader.h"
#include "core/snackbar_center.h"
#include "model/meeting_project.h"
#include "support/hang_limit.h"
#include "support/media_fixtures.h"
#include "support/player_bench.h"
#include "support/required_tools.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <memory>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_transcript_player_detail {

using State = TranscriptPlayer::State;
using Gaps = QList<PlaybackGap>;
// (seconds, seconds) pairs: offset and length of parts, or position and level.
using Spans = QList<std::pair<double, double>>;

// The timeline's sample at `seconds`, as a level (0 in silence).
double levelAt(TimelineDevice &device, double seconds)
{
    // The timeline is 16-bit mono, so one frame is two bytes and a single read gives the level.
    device.seekFrame(timelineFrame(seconds));
    qint16 sample = 0;
    // A short read gives -1, which matches no expected level, so reading past the end can't pass
    // for silence.
    if (device.read(reinterpret_cast<char *>(&sample), 2) != 2)
        return -1.0;
    // Rounding to two decimals hides the error of 16-bit samples: 3277 / 32767 is 0.10001 and
    // becomes 0.1.
    return std::round(double(sample) / 32767.0 * 100.0) / 100.0;
}

} // namespace tst_transcript_player_detail

using namespace tst_transcript_player_detail;

class TranscriptPlayerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedBackup> m_backup;
    // Holds a bare pointer to the backup, so it is declared after m_backup and thus destroyed
    // before it.
    std::unique_ptr<PlayerBench> m_bench;
    // Borrowed from the bench; valid from init() to cleanup().
    TranscriptPlayer *m_player = nullptr;

    // Looks the project up on each call, because a test may put another one into the bench.
    MeetingProject *project() const { return m_bench->project.get(); }
    QString recordingFolder() const { return m_bench->recordingFolder(); }
    QString sourcesFolder() const { return m_bench->sourcesFolder(); }
    // Each pair is a part's offset and length; a length of -1 lists the part in the project but
    // writes no file. Files are named p0.caf, p1.caf and so on, with levels 0.1, 0.2, 0.3 by their
    // place in the list. A failed QVERIFY here returns from this helper only, and the test goes on
    // with the failure recorded.
    void makeParts(const Spans &parts) { QVERIFY(m_bench->makeParts(parts)); }
    void advance(int ms) { m_bench->advance(ms); }

    // Loads and waits, since ready comes only after the timeline has been composed in the
    // background. For a load that should end in another state, call load() directly.
    void loadReady()
    {
        m_player->load(*project(), false);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state().kind, State::Case::ready, pelko::test::kHangLimitMs);
    }

private Q_SLOTS:
    void init()
    {
        // The backup comes first because the bench takes a pointer to it. The old one can be
        // replaced here since cleanup() has already destroyed the bench that used it.
        m_backup = std::make_unique<ScriptedBackup>();
        m_bench = std::make_unique<PlayerBench>(m_backup.get());
        m_player = m_bench->player.get();
    }

    void cleanup()
    {
        // Cleared before the bench goes, so that no pointer to a destroyed player is left behind.
        // The backup stays until the next init().
        m_player = nullptr;
        m_bench.reset();
    }

    void timelinePlacesParts_data()
    {
        QTest::addColumn<Spans>("parts");
        QTest::addColumn<double>("duration");
        QTest::addColumn<Gaps>("gaps");
        QTest::addColumn<Spans>("levels"); // (seconds, level)

        // The first part ends at 2 and the second starts at 5, which gives the gap 2 to 5 and,
        // with one second of sound after it, a duration of 6.
        QTest::newRow("gap between parts") << Spans{{0, 2}, {5, 1}} << 6.0
                                           << Gaps{{2, 5}} << Spans{{1.9, 0.1}, {3, 0}, {5, 0.2}};
        // The second part asks for 1 s, but the first runs until 2 s, so it is moved to 2 and ends
        // at 3. No sound is cut or mixed.
        QTest::newRow("overlap goes after the part before")
            << Spans{{0, 2}, {1, 1}} << 3.0 << Gaps{}
            << Spans{{1.5, 0.1}, {2.0, 0.2}, {2.9, 0.2}};
        // The hole from 1 to 1.5 keeps its place in the timeline, but is too short to be reported,
        // so playback would not jump over it.
        QTest::newRow("half a second is silence, not a gap")
            << Spans{{0, 1}, {1.5, 1}} << 2.5 << Gaps{}
            << Spans{{1.2, 0}, {1.5, 0.2}};
        QTest::newRow("silence before the first part") << Spans{{3, 1}} << 4.0
                                                       << Gaps{{0, 3}} << Spans{{3, 0.1}};
        // The third part still has level 0.3, which shows that the missing one was left out
        // without shifting the others. The gap runs from the end of the first part, 1, to 4.
        QTest::newRow("missing file leaves its place silent")
            << Spans{{0, 1}, {1, -1}, {4, 1}} << 5.0 << Gaps{{1, 4}}
            << Spans{{4, 0.3}};
    }

    void timelinePlacesParts()
    {
        QFETCH(Spans, parts);
        QFETCH(double, duration);
        QFETCH(Gaps, gaps);
        QFETCH(Spans, levels);
        makeParts(parts);
        loadReady();
        QCOMPARE(m_player->duration(), duration);
        QCOMPARE(m_player->gaps(), gaps);

        // Composes a second timeline from the same pieces, so that samples can be read directly
        // and not through an output.
        std::optional<ComposedTimeline> timeline = composeTimeline(m_player->pieces(*project()));
        QVERIFY(timeline);
        TimelineDevice device(std::move(*timeline));
        for (const auto &[seconds, level] : levels)
            QCOMPARE(levelAt(device, seconds), level);
        // Seeks are exact to the frame: the last frame before a part is silent, its first frame is not.
        if (!gaps.isEmpty() && gaps.first().upper > 0) {
            // Reads two frames across the border: for the gap 2 to 5, the last one before 5 s and
            // the one at 5 s. An error of a single frame either way fails one of the two checks.
            device.seekFrame(timelineFrame(gaps.first().upper) - 1);
            qint16 pair[2] = {};
            QCOMPARE(device.read(reinterpret_cast<char *>(pair), 4), 4);
            QCOMPARE(pair[0], qint16(0));
            QVERIFY(pair[1] != 0);
        }
    }

    void importedFilePlaysItsRealLength()
    {
        if (!mediaToolsAvailable())
            PELKO_NEEDS_TOOL("sox, espeak-ng or ffmpeg missing");
        const QString wav = m_bench->dir.filePath(u"tone.wav"_s);
        QVERIFY(writeToneSteps(wav, {440, 660}, 1.5));
        QVERIFY(writeVideo(sourcesFolder() + u"/clip.mp4"_s, 3.0, wav));
        // Replaces the bench's project, so project() gives the video from here on.
        m_bench->project = std::make_unique<MeetingProject>(u"Clip"_s, SourceKind::video);
        project()->setStoredFileName(u"clip.mp4"_s);
        // Disagrees with the 3 s file, so a duration near 3 must come from the media and not from
        // the stored number.
        project()->setDurationSeconds(99.0);
        loadReady();
        // Encoded audio and video come in whole frames, so the length is compared with a margin.
        QVERIFY2(std::abs(m_player->duration() - 3.0) < 0.1, qPrintable(QString::number(m_player->duration())));
        QVERIFY(m_player->gaps().isEmpty());

        m_player->play();
        advance(1000);
        QVERIFY(std::abs(m_player->time() - 1.0) < 0.06);
        // The decoded sound is there, at a later position as well.
        std::optional<ComposedTimeline> timeline = composeTimeline(m_player->pieces(*project()));
        QVERIFY(timeline);
        TimelineDevice device(std::move(*timeline));
        device.seekFrame(timelineFrame(2.0));
        std::vector<qint16> block(4800);
        QCOMPARE(device.read(reinterpret_cast<char *>(block.data()), 9600), 9600);
        // A tone passes through zero again and again, so one loud sample in the block is enough;
        // asking it of each sample would fail.
        QVERIFY(std::any_of(block.begin(), block.end(), [](qint16 s) { return std::abs(s) > 1000; }));
    }

    void seekIsClamped_data()
    {
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("expected");
        QTest::newRow("beyond the end") << 100.0 << 3.0;
        QTest::newRow("negative") << -4.0 << 0.0;
        // NaN compares false with every number, so an ordinary range check may let it through; the
        // player has to turn it into 0.
        QTest::newRow("not a number") << qQNaN() << 0.0;
        QTest::newRow("inside") << 1.25 << 1.25;
    }

    void seekIsClamped()
    {
        QFETCH(double, target);
        QFETCH(double, expected);
        makeParts({{0, 3}});
        loadReady();
        // The timeline is 3 s long, so 100 becomes 3 and -4 becomes 0, while 1.25 is kept.
        m_player->seek(target);
        QCOMPARE(m_player->time(), expected);
        // The position heard afterwards starts there too.
        advance(100);
        // Nothing is playing, so 100 ms on the clock must not move the position.
        QCOMPARE(m_player->time(), expected);
    }

    void loadAndUnload()
    {
        makeParts({{0, 2}});
        loadReady();
        QSignalSpy stateSpy(m_player, &TranscriptPlayer::stateChanged);
        // Loading the project that is already ready must do nothing, not even signal a change.
        m_player->load(*project(), false);
        QCOMPARE(stateSpy.count(), 0);

        m_player->play();
        // An id that isn't the loaded project's is ignored, so a late unload for another project
        // can't stop this one.
        m_player->unload(QUuid::createUuid());
        QCOMPARE(m_player->state().kind, State::Case::ready);
        QVERIFY(m_player->isPlaying());

        // Without an id it unloads whatever is there: playback stops, and the project id and
        // duration are cleared.
        m_player->unload();
        QCOMPARE(m_player->state().kind, State::Case::idle);
        QVERIFY(!m_player->isPlaying());
        QCOMPARE(m_player->projectID(), std::nullopt);
        QCOMPARE(m_player->duration(), 0.0);

        // Unavailable loads again: once the file is there, it plays.
        QFile::rename(recordingFolder() + u"/p0.caf"_s, m_bench->dir.filePath(u"aside.caf"_s));
        // Missing files are noticed within load() itself, so the state can be checked without
        // waiting.
        m_player->load(*project(), false);
        QCOMPARE(m_player->state().kind, State::Case::unavailable);
        QFile::rename(m_bench->dir.filePath(u"aside.caf"_s), recordingFolder() + u"/p0.caf"_s);
        loadReady();
    }

    void unavailableMessages_data()
    {
        QTest::addColumn<bool>("withParts");
        QTest::addColumn<bool>("filesHere");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("message");
        const QString inProgress = bilingualText(u"正在录音，录完之后可以回放。"_s, u"You can play it back after recording ends."_s);
        // A running recording comes before the other reasons, so its message shows even when the
        // files are here and could be read.
        QTest::newRow("recording in progress wins over files") << true << true << true << inProgress;
        QTest::newRow("recording in progress without files") << false << false << true << inProgress;
        QTest::newRow("parts elsewhere") << true << false << false
                                         << bilingualText(u"这台设备上没有这条录音的原始音频（可能是在别的设备上录的），所以不能播放。"_s,
                                                          u"The original audio isn’t on this device (it may have been recorded on another device), so it can’t be played."_s);
        QTest::newRow("text import") << false << false << false
                                     << bilingualText(u"这条内容没有原始录音（文字或文档导入），所以不能播放。"_s,
                                                      u"There’s no original audio for this item (it was imported as text or a document), so it can’t be played."_s);
    }

    void unavailableMessages()
    {
        QFETCH(bool, withParts);
        QFETCH(bool, filesHere);
        QFETCH(bool, recording);
        QFETCH(QString, message);
        // With the cloud on, a part missing here could still turn up in the cloud listing and
        // change the state; off, the result is final when load() returns.
        m_bench->cloudOn = false;
        if (withParts)
            makeParts({{0, filesHere ? 2.0 : -1.0}});
        // With parts but no files the project still lists a recording, which is how "recorded
        // elsewhere" differs from an import that had no sound at all.
        m_player->load(*project(), recording);
        QCOMPARE(m_player->state(), State::unavailable(message));
    }

    void playFromAndGaps()
    {
        makeParts({{0, 1}, {10, 1}});
        loadReady();
        QCOMPARE(m_player->gaps(), Gaps({{1, 10}}));

        // Asking for a moment deep inside the gap from 1 to 10 is refused: nothing plays, the
        // position stays where it was and a snackbar says why.
        m_player->play(5.0);
        QVERIFY(!m_player->isPlaying());
        QCOMPARE(m_player->time(), 0.0);
        QVERIFY(SnackbarCenter::shared().current());
        QCOMPARE(SnackbarCenter::shared().current()->message,
                 bilingualText(u"这一段是在别的设备上录的，这台设备上没有这段声音。"_s,
                               u"This part was recorded on another device, so its audio isn’t on this device."_s));

        // Within the last 0.05 s of a gap it counts as outside: it seeks, and play jumps to the gap's end.
        m_player->play(9.97);
        QVERIFY(m_player->isPlaying());
        QCOMPARE(m_player->time(), 10.0);
        m_player->pause();

        // Play inside a long gap jumps and says where from.
        m_player->seek(3.0);
        // Unlike play(5.0) above, seeking into a gap is allowed, and play() without a position
        // then goes on from the gap's end, 10 s, shown as 0:10.
        m_player->play();
        QCOMPARE(m_player->time(), 10.0);
        QCOMPARE(SnackbarCenter::shared().current()->message,
                 bilingualText(u"从 0:10 开始播：前面那段是在别的设备上录的。"_s,
                               LocalizedText(u"Playing from %@. The part before it was recorded on another device."_s,
                                             {u"0:10"_s})));
    }

    void playbackSkipsGapsAndStopsAtTheEnd()
    {
        // Sound from 0 to 1 and from 3 to 4, with a gap between: 4 s in all.
        makeParts({{0, 1}, {3, 1}});
        loadReady();
        m_player->play();
        advance(500);
        QCOMPARE(m_player->time(), 0.5);
        // The tick that sees the gap jumps to its end.
        advance(600);
        // 1100 ms have passed, so playback has crossed the gap's start at 1 s. The check leaves
        // 0.2 s after 3 for the part of the step that follows the jump.
        QVERIFY2(m_player->time() >= 3.0 && m_player->time() < 3.2, qPrintable(QString::number(m_player->time())));
        // Longer than the second of sound left, so playback must run into the end and stop at
        // exactly 4.
        advance(1500);
        QVERIFY(!m_player->isPlaying());
        QCOMPARE(m_player->time(), 4.0);
        // Play at the end starts again from the beginning.
        m_player->play();
        QCOMPARE(m_player->time(), 0.0);
        QVERIFY(m_player->isPlaying());

        // While the scrubber is held, playback runs through the gap.
        m_player->setScrubTime(0.5);
        advance(1500);
        // 1.5 s after the start at 0 the position lies inside the gap; a jump would have put it at
        // 3 or later.
        QVERIFY(m_player->time() > 1.0 && m_player->time() < 2.0);
        m_player->setScrubTime(std::nullopt);
    }

    // The shared player has no clock of its own: it plays on the process's clock of the moment, also when that
    // clock was set after the player was made and the one it was made under is gone.
    void withoutAClockOfItsOwnThePlayerFollowsTheProcessClock()
    {
        makeParts({{0, 3}});
        TranscriptPlayer::Environment environment;
        environment.recordingFolder = [this](const QUuid &) { return recordingFolder(); };
        environment.sourcesFolder = [this] { return sourcesFolder(); };
        // Reads the shared clock when the output is made, not when this function is set up.
        environment.makeOutput = [] { return std::make_unique<NullPlaybackOutput>(Clock::shared()); };
        // Held only by the shared slot, so setting the bench's clock below destroys it. A player
        // that had kept a plain pointer to it would be left with a dead one.
        Clock::setShared(std::make_shared<ManualClock>());
        TranscriptPlayer player(std::move(environment));
        Clock::setShared(m_bench->clock);
        player.load(*project(), false);
        QTRY_COMPARE(player.state().kind, State::Case::ready);
        player.play();
        // Moves the bench's clock, so a position of 0.5 shows that the player follows the clock
        // set after it was made.
        advance(500);
        QCOMPARE(player.time(), 0.5);
    }

    void playFromWhileLoadingStartsThere()
    {
        makeParts({{0, 3}});
        // The timeline is composed on the global pool, and a fast machine may finish it before load() returns.
        // Holding the pool's last free thread keeps the player loading until the test lets go.
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // Leaves room for just one more task than is running now. The holding task takes that
        // place, and composing has to queue behind it.
        pool->setMaxThreadCount(pool->activeThreadCount() + 1);
        // Shared with the task on the pool, so the semaphore lives until both sides are done with
        // it.
        const auto hold = std::make_shared<QSemaphore>();
        pool->start([hold] { hold->acquire(); });
        // Runs on an early return from a failed check too; without it the pool thread would stay
        // blocked and the lower limit would stay for later tests. In a passing run it releases a
        // second time, which only adds a permit nobody takes.
        const auto letGo = qScopeGuard([&] {
            hold->release();
            pool->setMaxThreadCount(threads);
        });
        m_player->load(*project(), false);
        QCOMPARE(m_player->state().kind, State::Case::loading);
        // There is no timeline yet, so the player has to remember the position and start there
        // when it becomes ready.
        m_player->play(2.0);
        hold->release();
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying(), pelko::test::kHangLimitMs);
        // The clock has not been moved, so the position is still exactly the one asked for.
        QCOMPARE(m_player->time(), 2.0);
    }

    void namesNeverLeaveTheFolder()
    {
        // "../x.caf" names a file next to the recording's folder; a link inside the folder points out of it.
        makeParts({{0, 1}});
        // A real, readable file, so when it is left out, that is due to its place and not to its
        // content.
        QVERIFY(writeLevelCaf(m_bench->dir.filePath(u"Recordings/x.caf"_s), 1, 0.9));
        QVERIFY(QFile::link(m_bench->dir.filePath(u"Recordings/x.caf"_s), recordingFolder() + u"/link.caf"_s));
        // Removed so that "/etc/p0.caf", which comes down to p0.caf, finds nothing at first.
        QFile::remove(recordingFolder() + u"/p0.caf"_s);
        project()->setRecordingParts({{u"../x.caf"_s, 0, 1}, {u"link.caf"_s, 2, 1}, {u"/etc/p0.caf"_s, 4, 1}});
        QVERIFY(m_player->pieces(*project()).isEmpty());
        // The last component alone counts: "/etc/p0.caf" is the folder's own p0.caf when that exists.
        QVERIFY(writeLevelCaf(recordingFolder() + u"/p0.caf"_s, 1, 0.1));
        const QList<TranscriptPlayer::Piece> pieces = m_player->pieces(*project());
        QCOMPARE(pieces.size(), 1);
        // Compares resolved paths, so links can't hide where the file is. The slash at the end
        // keeps a sibling folder whose name merely begins the same from matching.
        QVERIFY(pieces.first().url.startsWith(QFileInfo(recordingFolder()).canonicalFilePath() + u'/'));
        // 4 s is the offset of the third entry, so that is the one which matched.
        QCOMPARE(pieces.first().start, 4.0);

        // A cached part listed with a path outside the cache folder is skipped as well.
        m_backup->cached = {{m_bench->dir.filePath(u"Recordings/x.caf"_s), {u"evil"_s, 8, 1}}};
        QCOMPARE(m_player->pieces(*project()).size(), 1);
    }

    void badFilesAreSkippedOrFailTheLoad_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("plays");
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("not audio") << QByteArray("hello, this is text and nothing else\n").repeated(20) << false;
        // A marker and not the file's content: the test sees this word and cuts the existing file
        // in half.
        QTest::newRow("truncated part") << QByteArray("truncate") << true;
    }

    void badFilesAreSkippedOrFailTheLoad()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, plays);
        // The first part stays good in each row; only the second, from 3 to 5, is damaged.
        makeParts({{0, 2}, {3, 2}});
        const QString second = recordingFolder() + u"/p1.caf"_s;
        QFile file(second);
        if (content == "truncate") {
            QVERIFY(file.resize(file.size() / 2));
        } else {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
            file.close();
        }
        m_player->load(*project(), false);
        if (plays) {
            QTRY_COMPARE_WITH_TIMEOUT(m_player->state().kind, State::Case::ready, pelko::test::kHangLimitMs);
            // Part of the second file can still be read, so the end lies after its start at 3 and
            // no later than its full end at 5.
            QVERIFY(m_player->duration() > 3.0 && m_player->duration() <= 5.0);
            return;
        }
        // One part that can't be opened fails the whole load, though the first part is fine.
        // Unlike a missing file, this doesn't just leave a silent place.
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(),
                     State::unavailable(bilingualText(u"原始音频打不开，所以不能播放。"_s,
                                                      u"The original audio couldn’t be opened, so it can’t be played."_s)),
                     pelko::test::kHangLimitMs);
    }

    void cloudRecordingGoesRemoteThenDownloadsAndPlays()
    {
        makeParts({{0, -1}});
        m_backup->listed = QList<AudioCloudPart>{{u"mac_p0.caf"_s, 0, 2}};
        // Being listed and being fetchable are separate: the list makes the project remote, this
        // lets the fetch succeed with 2 s of sound.
        m_backup->fetchable.insert(u"mac_p0.caf"_s, 2);
        m_player->load(*project(), false);
        // The load first reports what is on this device; only when the cloud list arrives does the
        // state turn to remote.
        QCOMPARE(m_player->state().kind, State::Case::unavailable);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state().kind, State::Case::remote, pelko::test::kHangLimitMs);
        QVERIFY(m_player->isPlayable());

        // In the remote state play() starts the download and is remembered, so playback begins by
        // itself once the timeline is ready.
        m_player->play();
        QCOMPARE(m_player->state().kind, State::Case::downloading);
        QCOMPARE(m_player->wantsDownloadID(), project()->id());
        // Until now the gate has held the fetch back, which is why the downloading state could be
        // checked without a race.
        m_backup->gate.open();
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state().kind, State::Case::ready, pelko::test::kHangLimitMs);
        QVERIFY(m_player->isPlaying());
        QCOMPARE(m_player->time(), 0.0);
        QCOMPARE(m_player->duration(), 2.0);

        // The cached part is found by the next load without the cloud.
        m_player->unload();
        // With the cloud off, the 2 s of sound can only come from the cached file.
        m_bench->cloudOn = false;
        loadReady();
        QCOMPARE(m_player->duration(), 2.0);
    }

    void onlyOwnPartsListedChangesNothing()
    {
        makeParts({{0, 2}, {5, -1}});
        // Ties the local file to its name in the cloud, so that the player can tell its own upload
        // from parts made elsewhere.
        m_backup->local = {{recordingFolder() + u"/p0.caf"_s, {u"this_p0.caf"_s, 0, 2}}};
        m_backup->listed = QList<AudioCloudPart>{{u"this_p0.caf"_s, 0, 2}};
        loadReady();
        // There is no signal for a list that brings nothing new, so the test gives it a moment and
        // then checks that nothing changed.
        QTest::qWait(20);
        QCOMPARE(m_player->cloudParts(), std::nullopt);
        QCOMPARE(m_player->state().kind, State::Case::ready);
    }

    void requestedFetchRebuildsOnlyBeforePlayback_data()
    {
        QTest::addColumn<bool>("played");
        QTest::newRow("nothing played") << false;
        QTest::newRow("playing") << true;
    }

    // New parts change the timeline only while nothing has been played. Once playback has started,
    // the fetch still completes, but the timeline stays as it is, so the sound goes on
    // undisturbed.
    void requestedFetchRebuildsOnlyBeforePlayback()
    {
        QFETCH(bool, played);
        makeParts({{0, 2}, {5, -1}});
        m_backup->local = {{recordingFolder() + u"/p0.caf"_s, {u"this_p0.caf"_s, 0, 2}}};
        m_backup->listed = QList<AudioCloudPart>{{u"this_p0.caf"_s, 0, 2}, {u"mac_p1.caf"_s, 5, 3}};
        m_backup->fetchable.insert(u"mac_p1.caf"_s, 3);
        loadReady();
        QTRY_VERIFY_WITH_TIMEOUT(m_player->cloudParts(), pelko::test::kHangLimitMs);
        QCOMPARE(m_player->state().kind, State::Case::ready);
        // The missing part lies after the last local sound, so it adds neither length nor a gap
        // yet.
        QCOMPARE(m_player->duration(), 2.0);

        m_player->requestDownload(project()->id());
        QCOMPARE(m_backup->downloads, 1);
        // The part already on this device is named as one to skip, so only the other is fetched.
        QCOMPARE(m_backup->lastSkipping, QSet<QString>{u"this_p0.caf"_s});
        // A download asked for beside playable sound leaves the state at ready, so the user can
        // play meanwhile.
        QCOMPARE(m_player->state().kind, State::Case::ready);
        if (played) {
            m_player->play();
            advance(300);
        }
        m_backup->gate.open();
        if (played) {
            // The cloud parts being cleared shows that the fetch is over; only then does an
            // unchanged duration prove anything.
            QTRY_COMPARE_WITH_TIMEOUT(m_player->cloudParts(), std::nullopt, pelko::test::kHangLimitMs);
            QCOMPARE(m_player->duration(), 2.0);
            QVERIFY(m_player->isPlaying());
            return;
        }
        // The fetched part starts at 5 and lasts 3 s, so the rebuilt timeline ends at 8 and now
        // has the gap from 2 to 5.
        QTRY_COMPARE_WITH_TIMEOUT(m_player->duration(), 8.0, pelko::test::kHangLimitMs);
        QCOMPARE(m_player->state().kind, State::Case::ready);
        QCOMPARE(m_player->gaps(), Gaps({{2, 5}}));
    }

    void playsThroughTheDefaultOutput()
    {
        // The real sink, where the machine (or the test run's private audio server) has an output; the position
        // then comes from what the sink has taken and played, on the real clock.
        AudioDeviceModule *devices = loadModule<AudioDeviceModule>();
        if (!devices || !devices->defaultOutput(ComposedTimeline::kSampleRate))
            PELKO_NEEDS_TOOL("no audio output");
        makeParts({{0, 1}, {3, 1}});
        Clock::setShared(nullptr);
        // No makeOutput is set, unlike in the clock test above, so the player uses its default
        // output.
        TranscriptPlayer::Environment environment;
        environment.recordingFolder = [this](const QUuid &) { return recordingFolder(); };
        environment.sourcesFolder = [this] { return sourcesFolder(); };
        TranscriptPlayer player(std::move(environment));
        player.load(*project(), false);
        QTRY_COMPARE_WITH_TIMEOUT(player.state().kind, State::Case::ready, pelko::test::kHangLimitMs);
        player.play();
        // Real time can't be stepped, so the test waits for progress instead of comparing an exact
        // position.
        QTRY_VERIFY_WITH_TIMEOUT(player.time() > 0.3, pelko::test::kHangLimitMs);
        player.pause();
        QVERIFY(!player.isPlaying());
        // Starts half a second before the end at 4, past the gap, so the sound soon runs out and
        // playback has to stop by itself.
        player.play(3.5);
        QCOMPARE(player.time(), 3.5);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), pelko::test::kHangLimitMs);
        QCOMPARE(player.time(), 4.0);
    }

    void askedBeforeTheListArrivesAndFailedFetch()
    {
        makeParts({{0, -1}});
        m_backup->listed = QList<AudioCloudPart>{{u"mac_p0.caf"_s, 0, 2}};
        // Asked before the project is even loaded, so the wish has to be kept. When the list
        // arrives, the player then goes to downloading by itself, without a call to play().
        m_player->requestDownload(project()->id());
        m_player->load(*project(), false);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state().kind, State::Case::downloading, pelko::test::kHangLimitMs);
        // Playing during a download only stores the position. The fetch fails below, so here it is
        // not used to start playback.
        m_player->play(1.0);
        QCOMPARE(m_player->pendingStart(), 1.0);
        m_backup->gate.open(); // nothing is fetchable: the fetch fails
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(),
                     State::unavailable(bilingualText(u"这台设备上没有这条录音的原始音频，iCloud 里也没下载下来，所以不能播放。"_s,
                                                      u"The original audio isn’t on this device and couldn’t be downloaded from iCloud, so it can’t be played."_s)),
                     pelko::test::kHangLimitMs);
    }
};

PELKO_TEST(TranscriptPlayerTest)
#include "tst_transcript_player.moc"
