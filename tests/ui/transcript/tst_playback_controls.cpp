/*
 * Drives the playback widgets and the line follower against the TranscriptPlayer of a PlayerBench,
 * and reads the results back from both the player and the widgets. A test usually describes its
 * recording with makeParts, loads the project, waits for the player's state to settle and only
 * then plays, seeks or drags. Time moves on through the bench's advance. A drag lives in the
 * player's scrubTime, apart from its time, so the follower and the control can show the dragged
 * position before the player moves there. init() gives every test and data row a new bench, so no
 * player state carries over.
 */
#include "audio/playback/playing_segment.h"
#include "core/app_language.h"
#include "support/accessible_tree.h"
#include "support/hang_limit.h"
#include "support/player_bench.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/transcript/play_glyph.h"
#include "ui/transcript/playback_line_follower.h"
#include "ui/transcript/playback_scrubber.h"
#include "ui/transcript/transcript_play_control.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_playback_controls_detail {

// Ids are 10 plus the position in the list, so an expected id of 12 means the third line. An empty
// optional makes a line without a start time.
QList<TranscriptSegment> lines(const QList<std::optional<double>> &starts)
{
    QList<TranscriptSegment> list;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        TranscriptSegment line;
        line.id = 10 + i;
        line.start = starts.at(i);
        list.append(line);
    }
    return list;
}

} // namespace tst_playback_controls_detail

using namespace tst_playback_controls_detail;

class PlaybackControlsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlayerBench> m_bench;
    // Borrowed from m_bench, which owns the player; fetch it again whenever the bench is replaced.
    TranscriptPlayer *m_player = nullptr;

    // A 100-second timeline: parts at 0 (40 s) and 60 (40 s), with a gap 40...60.
    void loadLongRecording()
    {
        // The second part ends at 60 + 40 = 100 s, so on a scrubber 200 wide one second is two
        // points.
        QVERIFY(m_bench->makeParts({{0, 40}, {60, 40}}));
        m_player->load(*m_bench->project, false);
        // Loading finishes later than the call to load(), so the state is polled until it is ready
        // or the time limit runs out.
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state().kind, TranscriptPlayer::State::Case::ready,
            pelko::test::kHangLimitMs);
    }

private Q_SLOTS:
    void init()
    {
        // The tests compare English texts such as "Play Original Audio", so the language must not
        // depend on the machine; cleanup() resets it.
        AppLanguage::applyLive(AppLanguage::en);
        m_bench = std::make_unique<PlayerBench>();
        m_player = m_bench->player.get();
    }

    void cleanup()
    {
        m_player = nullptr;
        m_bench.reset();
        AppLanguage::resetForTesting();
    }

    void playingLine_data()
    {
        QTest::addColumn<QList<std::optional<double>>>("starts");
        QTest::addColumn<double>("time");
        QTest::addColumn<std::optional<qint64>>("expected");
        const QList<std::optional<double>> three{0.0, 4.0, 9.0};
        // This row and the next enclose the allowance: 2 ms before the start at 4.0 is still the
        // first line, 0.5 ms before it is already the second.
        QTest::newRow("just before the second line") << three << 3.998 << std::optional<qint64>(10);
        QTest::newRow("within the allowance") << three << 3.9995 << std::optional<qint64>(11);
        QTest::newRow("after the last line") << three << 20.0 << std::optional<qint64>(12);
        QTest::newRow("before the first line") << QList<std::optional<double>>{2.0, 5.0} << 1.0
                                               << std::optional<qint64>();
        // Both lines at 4.0 have begun by 5.0; the one later in the list, at position 2, gives id
        // 12.
        QTest::newRow("same start: the later wins") << QList<std::optional<double>>{0.0, 4.0, 4.0, 9.0} << 5.0
                                                    << std::optional<qint64>(12);
        // The line without a start is passed over and does not end the search, so the line at 8.0,
        // position 3, is found for time 9.0.
        QTest::newRow("a line without a start") << QList<std::optional<double>>{0.0, 3.0, std::nullopt, 8.0, 12.0}
                                                << 9.0 << std::optional<qint64>(13);
        QTest::newRow("no start before the time") << QList<std::optional<double>>{std::nullopt, 8.0} << 1.0
                                                  << std::optional<qint64>();
        QTest::newRow("empty") << QList<std::optional<double>>{} << 1.0 << std::optional<qint64>();
    }

    void playingLine()
    {
        QFETCH(QList<std::optional<double>>, starts);
        QFETCH(double, time);
        QFETCH(std::optional<qint64>, expected);
        // The rule under test picks the last line whose start is not after the time, with a small
        // allowance, and gives no id when there is none.
        QCOMPARE(playingSegmentID(time, lines(starts)), expected);
    }

    void followerReportsChangesOnly()
    {
        QVERIFY(m_bench->makeParts({{0, 12}}));
        m_player->load(*m_bench->project, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state().kind, TranscriptPlayer::State::Case::ready,
            pelko::test::kHangLimitMs);
        // Declared before the follower because the callback holds a reference to it, so it
        // outlives the follower.
        QList<std::optional<qint64>> reported;
        PlaybackLineFollower follower(*m_player, lines({0.0, 4.0, 9.0}),
                                      [&reported](std::optional<qint64> id) { reported.append(id); });
        follower.show();
        // It shows nothing, and assistive technologies hear nothing of it.
        QVERIFY(pelko::test::hiddenFromAccessibility(&follower, &follower));
        // Stopped at the very beginning: no line, reported once.
        QCOMPARE(reported, (QList<std::optional<qint64>>{std::nullopt}));
        m_player->play();
        QCOMPARE(reported.last(), std::optional<qint64>(10));
        m_bench->advance(3000);
        // At 3.0 s the first line is still playing, so the list stays at two entries: no line,
        // then 10.
        QCOMPARE(reported.size(), 2);
        // Brings the time to 4.1 s, just past the second line's start.
        m_bench->advance(1100);
        QCOMPARE(reported.last(), std::optional<qint64>(11));
        // A drag is followed before the player moves.
        m_player->setScrubTime(9.5);
        QCOMPARE(reported.last(), std::optional<qint64>(12));
        // Nothing was reported twice: no line, 10, 11 and 12 make four entries.
        QCOMPARE(reported.size(), 4);
    }

    void clickWhilePlayingPausesSeeksAndResumes()
    {
        loadLongRecording();
        PlaybackScrubber scrubber(*m_player, 24);
        scrubber.resize(200, 24);
        m_player->play();
        QTest::mousePress(&scrubber, Qt::LeftButton, {}, QPoint(50, 12));
        QVERIFY(!m_player->isPlaying());
        // x = 50 of 200 is a quarter of the 100 s. The press pauses the player and sets the scrub
        // time, while the player's own time stays at 0 until the release.
        QCOMPARE(m_player->scrubTime(), 25.0);
        QCOMPARE(m_player->time(), 0.0);
        QCOMPARE(scrubber.progress(), 0.25);
        QTest::mouseRelease(&scrubber, Qt::LeftButton, {}, QPoint(50, 12));
        QCOMPARE(m_player->scrubTime(), std::nullopt);
        QCOMPARE(m_player->time(), 25.0);
        // The release seeks, clears the scrub time and resumes, because the player was running
        // before the press.
        QVERIFY(m_player->isPlaying());
    }

    void dragWhilePausedStaysPausedAndClamps_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<double>("expected");
        // Positions outside the 200-point bar clamp to the ends of the recording; 150 of 200 gives
        // 75 s.
        QTest::newRow("past the left end") << -40 << 0.0;
        QTest::newRow("past the right end") << 400 << 100.0;
        QTest::newRow("inside") << 150 << 75.0;
    }

    void dragWhilePausedStaysPausedAndClamps()
    {
        QFETCH(int, x);
        QFETCH(double, expected);
        loadLongRecording();
        PlaybackScrubber scrubber(*m_player, 24);
        scrubber.resize(200, 24);
        QSignalSpy scrubbing(m_player, &TranscriptPlayer::scrubTimeChanged);
        QTest::mousePress(&scrubber, Qt::LeftButton, {}, QPoint(100, 12));
        // A move event has no button of its own; the held left button goes into the buttons mask,
        // which makes this a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 12), scrubber.mapToGlobal(QPointF(x, 12)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&scrubber, &move);
        QCOMPARE(m_player->scrubTime(), expected);
        QCoreApplication::sendEvent(&scrubber, &move); // the same position again tells nobody
        // The press at x = 100 sets 50 s and the first move sets the expected time, which makes
        // two signals. A row with x = 100 would break this count, since its move would change
        // nothing.
        QCOMPARE(scrubbing.count(), 2);
        QTest::mouseRelease(&scrubber, Qt::LeftButton, {}, QPoint(x, 12));
        QCOMPARE(m_player->time(), expected);
        QVERIFY(!m_player->isPlaying());
    }

    void drawingAndSteps()
    {
        loadLongRecording();
        PlaybackScrubber scrubber(*m_player, 24);
        scrubber.resize(1000, 24);
        // Knob half outside at 0; the gap drawn to scale.
        QCOMPARE(scrubber.knobRect().left(), -6.0);
        // On 1000 points one second is ten, so the gap from 40 to 60 s starts at 400 and is 200
        // wide. The bar is 4 high and centred in 24, which puts it at y = 10.
        QCOMPARE(scrubber.gapMarks(), QList<QRectF>{QRectF(400, 10, 200, 4)});

        // Steps of 10 s, clamped by the player.
        m_player->seek(95);
        // 95 + 10 would be 105, so the step stops at the end, 100. The left key below likewise
        // goes from 3 to 0, not to -7.
        scrubber.increment();
        QCOMPARE(m_player->time(), 100.0);
        m_player->seek(3);
        QTest::keyClick(&scrubber, Qt::Key_Left);
        QCOMPARE(m_player->time(), 0.0);
        QTest::keyClick(&scrubber, Qt::Key_Right);
        QCOMPARE(m_player->time(), 10.0);
        QCOMPARE(scrubber.accessibleDescription(), u"0:10"_s);

        // Assistive technologies see one adjustable element stepping the same way.
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(&scrubber);
        // Qt's accessibility cache owns the interface, so the test must not delete it.
        QVERIFY(element);
        QCOMPARE(element->text(QAccessible::Name), u"Playback Position"_s);
        QCOMPARE(element->text(QAccessible::Value), u"0:10"_s);
        QCOMPARE(element->childCount(), 0);
        // The actions take the same 10 s step as the keys, from 10 to 20 and back.
        element->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(m_player->time(), 20.0);
        element->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(m_player->time(), 10.0);
    }

    void tinyGapIsStillVisible()
    {
        // 0.6 s of 201 s on a 300-point bar would be under a point wide.
        QVERIFY(m_bench->makeParts({{0, 200}, {200.6, 0.4}}));
        m_player->load(*m_bench->project, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state().kind, TranscriptPlayer::State::Case::ready,
            pelko::test::kHangLimitMs);
        PlaybackScrubber scrubber(*m_player, 24);
        scrubber.resize(300, 24);
        QCOMPARE(scrubber.gapMarks().size(), 1);
        // To scale the gap would be 0.6 / 201 * 300, about 0.9 points, so the 2.0 is a minimum
        // width.
        QCOMPARE(scrubber.gapMarks().first().width(), 2.0);
    }

    void controlTogglesAndShowsTimes()
    {
        loadLongRecording();
        TranscriptPlayControl control(*m_player);
        // The control is offered for the project the player has loaded; a random id is turned
        // down.
        QVERIFY(TranscriptPlayControl::isAvailable(*m_player->projectID(), *m_player));
        QVERIFY(!TranscriptPlayControl::isAvailable(QUuid::createUuid(), *m_player));
        QCOMPARE(control.totalText(), u"1:40"_s);
        QCOMPARE(control.playButton()->toolTip(), u"Play Original Audio"_s);
        control.playButton()->click();
        QVERIFY(m_player->isPlaying());
        QCOMPARE(control.playButton()->toolTip(), u"Pause"_s);
        QCOMPARE(control.glyph()->symbolName(), u"pause.fill"_s);
        m_bench->advance(2000);
        QCOMPARE(control.elapsedText(), u"0:02"_s);
        // During a scrub the elapsed text follows the scrub time instead of the player's time. The
        // fraction is cut off, not rounded: 65.5 s reads 1:05.
        m_player->setScrubTime(65.5);
        QCOMPARE(control.elapsedText(), u"1:05"_s);
        m_player->setScrubTime(std::nullopt);
        // Setting a scrub time directly does not pause, unlike a press on the scrubber, so this
        // toggle is what stops the player.
        control.togglePlayback();
        QVERIFY(!m_player->isPlaying());

        m_player->unload();
        QVERIFY(!TranscriptPlayControl::isAvailable(QUuid::createUuid(), *m_player));
    }

    void loaderWhileDownloading()
    {
        ScriptedBackup backup;
        // Replaces the bench from init() with one that uses the scripted backup. The old player
        // goes with the old bench, so m_player has to be fetched again.
        m_bench = std::make_unique<PlayerBench>(&backup);
        m_player = m_bench->player.get();
        QVERIFY(m_bench->makeParts({{0, -1}}));
        // The backup lists the file and can also deliver it; both entries must use the same name.
        backup.listed = QList<AudioCloudPart>{{u"mac_p0.caf"_s, 0, 2}};
        backup.fetchable.insert(u"mac_p0.caf"_s, 2);
        m_player->load(*m_bench->project, false);
        // This recording settles in the remote state, not ready, and the control is available all
        // the same.
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state().kind, TranscriptPlayer::State::Case::remote,
            pelko::test::kHangLimitMs);
        TranscriptPlayControl control(*m_player);
        QVERIFY(TranscriptPlayControl::isAvailable(*m_player->projectID(), *m_player));
        QVERIFY(!control.glyph()->showsLoader());
        control.playButton()->click();
        // The click starts the download, which the closed gate holds back, so the loader can be
        // checked without a race.
        QVERIFY(control.glyph()->showsLoader());
        QCOMPARE(control.glyph()->toolTip(), u"Downloading the original audio from iCloud"_s);
        backup.gate.open();
        // Once the gate opens, playback starts from the first click; no second one is needed.
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying(), pelko::test::kHangLimitMs);
        QVERIFY(!control.glyph()->showsLoader());
        // The backup is a local and is gone before cleanup() runs, so the bench that points to it
        // has to end here. m_player must not be used after this; cleanup() clears it.
        m_bench.reset();
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }

    void pictures()
    {
        kit_test::RowLook look;
        loadLongRecording();
        TranscriptPlayControl control(*m_player);
        control.resize(320, 32);
        // 30 s lies in the first part and the 70 s below in the second, so the two pictures show
        // the knob on either side of the gap.
        m_player->seek(30);
        saveWidgetPng(&control, u"play-control-"_s + look.suffix());
        m_player->setScrubTime(70);
        QTest::qWait(400); // the knob grows
        saveWidgetPng(&control, u"play-control-dragging-"_s + look.suffix());
        m_player->setScrubTime(std::nullopt);
    }
};

PELKO_TEST(PlaybackControlsTest)
#include "tst_playback_controls.moc"
