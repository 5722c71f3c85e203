#include "core/clock.h"
#include "support/test_registry.h"
#include "ui/kit/reflow_anchor.h"

#include <QTest>
#include <deque>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_reflow_anchor_detail {

// A scroll position that behaves like a clip view: moving it reports a bounds change at once.
class FakeScroll : public ReflowScrollPort
{
public:
    double top = 0.0;
    double height = 500.0;
    std::optional<double> document = 1000.0;
    double insetTop = 0.0;
    double insetBottom = 0.0;
    int moves = 0;

    double visibleTop() const override { return top; }
    double visibleHeight() const override { return height; }
    std::optional<double> documentHeight() const override { return document; }
    double topContentInset() const override { return insetTop; }
    double bottomContentInset() const override { return insetBottom; }
    void setVisibleTop(double y) override
    {
        ++moves;
        top = y;
        Q_EMIT boundsChanged();
    }
    // Someone else (a scroll-to call, the keyboard) moves the view.
    void moveBy(double y) { setVisibleTop(y); }
    void growDocument(double to)
    {
        document = to;
        Q_EMIT documentFrameChanged();
    }
};

// Turns of the main queue, stepped by the test: work posted during a turn runs in the next one.
struct Turns {
    std::deque<std::function<void()>> queue;
    ReflowAnchor::Poster poster()
    {
        return [this](std::function<void()> work) { queue.push_back(std::move(work)); };
    }
    void run(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            std::deque<std::function<void()>> now;
            now.swap(queue);
            for (auto &work : now)
                work();
        }
    }
};

QRectF frame(double y, double h)
{
    return QRectF(0.0, y, 0.0, h);
}

} // namespace tst_reflow_anchor_detail

class ReflowAnchorTest : public QObject
{
    Q_OBJECT
    using FakeScroll = tst_reflow_anchor_detail::FakeScroll;

    std::shared_ptr<ManualClock> clock;
    tst_reflow_anchor_detail::Turns turns;
    std::unique_ptr<FakeScroll> scroll;
    std::unique_ptr<ReflowAnchor> anchor;
    bool follow = true;
    QList<QPair<QString, QPointF>> rowRequests;

    void attach()
    {
        anchor->attach(scroll.get());
    }
    // Rows of 100 points from y 0, as the list lays them out.
    void reportRows(int count, double firstHeight = 100.0)
    {
        double y = 0.0;
        for (int i = 0; i < count; ++i) {
            const double h = i == 0 ? firstHeight : 100.0;
            anchor->record(tst_reflow_anchor_detail::frame(y, h), u"r%1"_s.arg(i));
            y += h;
        }
    }

private Q_SLOTS:
    void init()
    {
        clock = std::make_shared<ManualClock>();
        turns = {};
        scroll = std::make_unique<FakeScroll>();
        follow = true;
        rowRequests.clear();
        anchor = std::make_unique<ReflowAnchor>(nullptr, *clock, turns.poster());
        anchor->following = [this] { return follow; };
        anchor->scrollToRow = [this](const QString &id, QPointF at) { rowRequests.append({id, at}); };
    }
    void cleanup()
    {
        anchor.reset();
        scroll.reset();
    }

    void rowFrameRoundsToHalfPoints()
    {
        QCOMPARE(ReflowAnchor::rowFrame(QRectF(7, 10.26, 300, 20.74)), QRectF(0, 10.5, 0, 20.5));
        QCOMPARE(ReflowAnchor::rowFrame(QRectF(0, 10.25, 0, 0.24)), QRectF(0, 10.5, 0, 0.0));
        QCOMPARE(ReflowAnchor::rowFrame(QRectF(0, -10.25, 0, 3)), QRectF(0, -10.5, 0, 3));
    }

    void aRowsFirstReportNeverScrolls_data()
    {
        QTest::addColumn<bool>("following");
        QTest::newRow("following") << true;
        QTest::newRow("not following") << false;
    }
    void aRowsFirstReportNeverScrolls()
    {
        QFETCH(bool, following);
        follow = following;
        scroll->top = 350;
        attach();
        reportRows(10);
        turns.run(3);
        QCOMPARE(scroll->moves, 0);
        QVERIFY(!anchor->currentBatch());
    }

    // Lines are appended above the tail frame by frame; the tail stays in view with at least 13 points below it.
    void followingKeepsTheTailInView()
    {
        scroll->height = 500;
        scroll->document = 1000;
        scroll->top = 500;
        const QString tail = ReflowAnchor::tailKey();
        anchor->record(tst_reflow_anchor_detail::frame(900, 50), tail);
        attach(); // measures where the tail sits on screen: 400
        double tailY = 900;
        double tailH = 50;
        for (int frameIndex = 0; frameIndex < 40; ++frameIndex) {
            // Every third frame the tail itself grows (a line being refined), otherwise a line is appended.
            if (frameIndex % 3 == 2)
                tailH += 20;
            else
                tailY += 37;
            scroll->growDocument(tailY + tailH + 50);
            anchor->record(tst_reflow_anchor_detail::frame(tailY, tailH), tail);
            turns.run(2);
            const double onScreen = tailY - scroll->top;
            const double gapBelow = scroll->height - (onScreen + tailH);
            QVERIFY2(gapBelow >= 13.0 - 1e-9, qPrintable(u"frame %1: gap %2"_s.arg(frameIndex).arg(gapBelow)));
            // Either the tail kept its place, or it sits exactly 13 points above the bottom.
            QVERIFY2(qFuzzyCompare(onScreen, 400.0) || qFuzzyCompare(gapBelow, 13.0),
                     qPrintable(u"frame %1: tail at %2"_s.arg(frameIndex).arg(onScreen)));
        }
        QVERIFY(scroll->moves > 0);
    }

    void tailGrowthStopsExactly13PointsAboveTheBottom()
    {
        scroll->top = 500;
        anchor->record(tst_reflow_anchor_detail::frame(900, 50), ReflowAnchor::tailKey());
        attach();
        scroll->document = 1100;
        anchor->record(tst_reflow_anchor_detail::frame(900, 150), ReflowAnchor::tailKey());
        // Its bottom would be 50 points under the visible area: it scrolls so that 13 points remain.
        QCOMPARE(scroll->top, 900.0 + 150 + 13 - 500);
    }

    void pullBacksAreRateLimited()
    {
        scroll->top = 500;
        anchor->record(tst_reflow_anchor_detail::frame(900, 50), ReflowAnchor::tailKey());
        attach();
        // Another source keeps moving the view away from the tail, all within one 0.25-second window.
        for (int i = 1; i <= 30; ++i) {
            scroll->moveBy(100);
            turns.run(2);
            QVERIFY2(scroll->top == 500.0, qPrintable(u"move %1 was not pulled back"_s.arg(i)));
            clock->advance(Milliseconds(5));
        }
        scroll->moveBy(100);
        turns.run(2);
        QCOMPARE(scroll->top, 100.0); // the 31st is accepted and measured
        QCOMPARE(anchor->currentOffset(), 100.0);
        // The accepted position put the tail 800 points down, below the visible area; in a fresh window the next
        // move is pulled back, and the tail comes back into view 13 points above the bottom.
        clock->advance(Milliseconds(300));
        scroll->moveBy(0);
        turns.run(2);
        QCOMPARE(scroll->top, 900.0 + 50 + 13 - 500);
    }

    void aUserDragIsNotFought()
    {
        scroll->top = 500;
        anchor->record(tst_reflow_anchor_detail::frame(900, 50), ReflowAnchor::tailKey());
        attach();
        anchor->phaseChanged(true);
        scroll->moveBy(120);
        scroll->growDocument(1100);
        anchor->record(tst_reflow_anchor_detail::frame(1000, 50), ReflowAnchor::tailKey());
        turns.run(3);
        QCOMPARE(scroll->top, 120.0);
        QCOMPARE(anchor->currentOffset(), 120.0);
        anchor->phaseChanged(false);
        QCOMPARE(scroll->top, 120.0);
    }

    void theTopRowStaysWhenARowAboveGrows()
    {
        follow = false;
        scroll->height = 300;
        scroll->top = 350;
        attach();
        reportRows(10);
        // r0 grows by 40; every row below it reports its moved frame.
        reportRows(10, 140);
        QCOMPARE(anchor->currentBatch()->id, u"r4"_s);
        QCOMPARE(scroll->top, 390.0);
        turns.run();
        QVERIFY(!anchor->currentBatch());
        QCOMPARE(scroll->top, 390.0);
        QCOMPARE(anchor->storedFrame(u"r4"_s)->y - scroll->top, 50.0);
        QVERIFY(rowRequests.isEmpty());
    }

    void theAnchorRowIsChosenAgainstTheTopInset_data()
    {
        QTest::addColumn<double>("inset");
        QTest::addColumn<QString>("row");
        // The visible top is at 350; rows are 100 high.
        QTest::newRow("a row starts below the inset") << 0.0 << u"r4"_s;
        QTest::newRow("within 1 point above the inset counts") << 50.5 << u"r4"_s;
        QTest::newRow("hidden under the inset, the next row") << 60.0 << u"r5"_s;
    }
    void theAnchorRowIsChosenAgainstTheTopInset()
    {
        QFETCH(double, inset);
        QFETCH(QString, row);
        follow = false;
        scroll->top = 350;
        anchor->topInset = inset;
        attach();
        reportRows(10);
        reportRows(1, 140);
        QCOMPARE(anchor->currentBatch()->id, row);
    }

    void aStraddlingRowAnchorsOnlyWhenNoneStartsBelowTheInset()
    {
        follow = false;
        scroll->top = 350;
        attach();
        anchor->record(tst_reflow_anchor_detail::frame(0, 2000), u"tall"_s);
        anchor->record(tst_reflow_anchor_detail::frame(0, 2040), u"tall"_s);
        QCOMPARE(anchor->currentBatch()->id, u"tall"_s);
        QCOMPARE(anchor->currentBatch()->viewY, -350.0);
    }

    void anAnchorRowOutOfViewIsBroughtBack_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("rowHeight");
        QTest::addColumn<double>("fraction");
        QTest::newRow("visible row") << 350.0 << 100.0 << 50.0 / 200.0;
        QTest::newRow("row above the visible top") << 450.0 << 100.0 << 0.0;
        QTest::newRow("row taller than the view") << 350.0 << 499.5 << 50.0;
    }
    void anAnchorRowOutOfViewIsBroughtBack()
    {
        QFETCH(double, top);
        QFETCH(double, rowHeight);
        QFETCH(double, fraction);
        follow = false;
        scroll->height = 300;
        scroll->document = 1000;
        scroll->top = top;
        attach();
        anchor->record(tst_reflow_anchor_detail::frame(400, rowHeight), u"a"_s);
        anchor->record(tst_reflow_anchor_detail::frame(400, rowHeight), u"a"_s);
        QCOMPARE(anchor->currentBatch()->id, u"a"_s);
        // The row jumps far below what the document can scroll to.
        anchor->record(tst_reflow_anchor_detail::frame(3000, rowHeight), u"a"_s);
        QCOMPARE(scroll->top, 700.0);
        turns.run();
        QCOMPARE(rowRequests.size(), 1);
        QCOMPARE(rowRequests[0].first, u"a"_s);
        QCOMPARE(rowRequests[0].second, QPointF(0.5, fraction));
    }

    void offsetsAreClampedAndTinyMovesSkipped()
    {
        follow = false;
        scroll->height = 300;
        scroll->document = 1000;
        scroll->insetTop = 20;
        scroll->insetBottom = 10;
        scroll->top = 0;
        attach();
        anchor->record(tst_reflow_anchor_detail::frame(0, 100), u"a"_s);
        anchor->record(tst_reflow_anchor_detail::frame(-500, 100), u"a"_s);
        QCOMPARE(scroll->top, -20.0);
        anchor->record(tst_reflow_anchor_detail::frame(5000, 100), u"a"_s);
        QCOMPARE(scroll->top, 710.0);
        turns.run();
        // Half a point is not worth a move, though the anchor records what it wanted.
        scroll->top = 100;
        anchor->phaseChanged(false);
        anchor->forget(u"a"_s);
        anchor->record(tst_reflow_anchor_detail::frame(100, 100), u"b"_s);
        const int moves = scroll->moves;
        anchor->record(tst_reflow_anchor_detail::frame(100.5, 100), u"b"_s);
        QCOMPARE(scroll->moves, moves);
        QCOMPARE(scroll->top, 100.0);
        QCOMPARE(*anchor->appliedOffset(), 100.5);
    }

    void anAnnouncedReflowIsLeftAloneForTwoTurns()
    {
        scroll->top = 500;
        anchor->record(tst_reflow_anchor_detail::frame(900, 50), ReflowAnchor::tailKey());
        attach();
        anchor->expectReflow();
        scroll->moveBy(200); // the host's own jump
        scroll->growDocument(1200);
        anchor->record(tst_reflow_anchor_detail::frame(1100, 50), ReflowAnchor::tailKey());
        turns.run();
        QVERIFY(anchor->isExpecting());
        QCOMPARE(scroll->top, 200.0);
        turns.run();
        QVERIFY(!anchor->isExpecting());
        QCOMPARE(scroll->top, 200.0);
        QCOMPARE(anchor->currentOffset(), 200.0);
    }

    void forgettingTheBatchRowKeepsItsFrame()
    {
        follow = false;
        scroll->top = 350;
        attach();
        reportRows(10);
        reportRows(1, 140);
        anchor->forget(u"r4"_s);
        anchor->forget(u"r5"_s);
        turns.run();
        QVERIFY(anchor->storedFrame(u"r4"_s));
        QVERIFY(!anchor->storedFrame(u"r5"_s));
    }

    void withoutAScrollViewReportsAreOnlyStored()
    {
        follow = false;
        reportRows(10);
        reportRows(10, 140);
        follow = true;
        anchor->record(tst_reflow_anchor_detail::frame(900, 50), ReflowAnchor::tailKey());
        anchor->record(tst_reflow_anchor_detail::frame(950, 50), ReflowAnchor::tailKey());
        turns.run(3);
        QVERIFY(!anchor->currentBatch());
        QCOMPARE(anchor->storedFrame(u"r1"_s)->y, 140.0);
        QVERIFY(turns.queue.empty());
    }
};

PELKO_TEST(ReflowAnchorTest)

} // namespace pelko

#include "tst_reflow_anchor.moc"
