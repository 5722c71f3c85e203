// The transcript tab over the real player playing a recording's CAF parts: a line's time plays it, the playing
// line is marked and kept in the middle, and the user's own scrolling holds the list still for four seconds.
#include "support/hang_limit.h"
#include "support/player_bench.h"
#include "support/test_registry.h"
#include "ui/transcript/transcript_line_row.h"
#include "ui/transcript/transcript_view.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace pelko {

class TranscriptViewPlaybackTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aPlayedLineIsMarkedAndFollowed()
    {
        test::PlayerBench bench;
        QVERIFY(bench.makeParts({{0, 200}}));
        QList<TranscriptSegment> lines;
        for (int i = 0; i < 40; ++i)
            lines.append(TranscriptSegment{i, i * 5.0, i * 5.0 + 4.5, std::nullopt,
                                           u"Line %1 of the lecture on enzymes and their substrates."_s.arg(i)});
        TranscriptPlayer &player = *bench.player;
        player.load(*bench.project, false);
        QTRY_COMPARE_WITH_TIMEOUT(player.state().kind, TranscriptPlayer::State::Case::ready, pelko::test::kHangLimitMs);
        TranscriptView view(*bench.project, &player);
        view.resize(720, 400);
        view.setSegments(lines);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto visibleCentre = [&view](qint64 line) {
            return view.rowFrame(line)->center().y() - view.verticalScrollBar()->value();
        };

        // Clicking line 6's time plays from its start.
        const QRectF frame = *view.rowFrame(6);
        const QPointF time = view.lineRow(lines.at(6)).playArea(frame).center()
                             - QPointF(0, view.verticalScrollBar()->value());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, time.toPoint());
        QVERIFY(player.isPlaying());
        QCOMPARE(player.time(), 30.0);
        QCOMPARE(view.marks().playing(), std::optional<qint64>(6));

        bench.advance(5100);
        view.settleScrolling();
        QCOMPARE(view.marks().playing(), std::optional<qint64>(7));
        QVERIFY(qAbs(visibleCentre(7) - view.viewport()->height() / 2.0) <= 1);

        // The user scrolls: the next line is marked where the list was left.
        bench.advance(3000);
        QWheelEvent wheel(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -240),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &wheel);
        const int scrolled = view.verticalScrollBar()->value();
        bench.advance(2000);
        view.settleScrolling();
        QCOMPARE(view.marks().playing(), std::optional<qint64>(8));
        QCOMPARE(view.verticalScrollBar()->value(), scrolled);
        // More than four seconds on, the next line change brings it back to the middle.
        bench.advance(5000);
        view.settleScrolling();
        QCOMPARE(view.marks().playing(), std::optional<qint64>(9));
        QVERIFY(qAbs(visibleCentre(9) - view.viewport()->height() / 2.0) <= 1);

        // Another recording in the player takes the mark away.
        player.unload(bench.project->id());
        QCOMPARE(view.marks().playing(), std::nullopt);
    }
};

PELKO_TEST(TranscriptViewPlaybackTest)

} // namespace pelko

#include "tst_transcript_view_playback.moc"
