/*
 * Checks the translucent strips over and under scrolling content and the staggered drop-in of a
 * chain of items. Frost gradients are compared first as stops, reduced to positions and
 * whole-percent opacities, and then as painted alpha in an image. The layout test reads geometries
 * after showing the bars. The drop tests run on a manual clock that init() shares before each test
 * and cleanup() takes away, so waits are stepped exactly instead of slept through.
 */
#include "core/clock.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "ui/kit/chain_drop.h"
#include "ui/kit/frosted_bars.h"
#include "ui/kit/header_frost.h"
#include "ui/kit/progressive_frost.h"

#include <QImage>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pelko {
namespace frost_test {

QList<qreal> positions(const QGradientStops &stops)
{
    QList<qreal> result;
    for (const QGradientStop &stop : stops)
        result << stop.first;
    return result;
}

// In percent.
QList<int> opacities(const QGradientStops &stops)
{
    // QColor stores alpha in integer steps, so 0.78 does not come back exactly; rounding to whole
    // percent lets the tables compare plain integers.
    QList<int> result;
    for (const QGradientStop &stop : stops)
        result << qRound(stop.second.alphaF() * 100);
    return result;
}

} // namespace frost_test

class FrostTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;

private Q_SLOTS:
    // Runs before each data row too, so no row inherits elapsed time or pending calls from the one
    // before; the count of zero in chainDropWithoutTokenIsThereAtOnce relies on that.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
    }
    void cleanup() { Clock::setShared(nullptr); }

    void headerFrostKeepsItsSolidPartInRange_data()
    {
        QTest::addColumn<qreal>("solidUntil");
        QTest::addColumn<QList<qreal>>("positions");
        QTest::addColumn<QList<int>>("overlay");
        QTest::newRow("zero") << 0.0 << QList<qreal>({0, 0.05, 1}) << QList<int>({88, 78, 0});
        // Held at the same lower bound as zero: the solid part ends at 0.05, and the fade runs
        // from there to 1.
        QTest::newRow("negative") << -2.0 << QList<qreal>({0, 0.05, 1}) << QList<int>({88, 78, 0});
        QTest::newRow("half") << 0.5 << QList<qreal>({0, 0.5, 1}) << QList<int>({88, 78, 0});
        // Solid down to the bottom: no fade is left to draw.
        QTest::newRow("one") << 1.0 << QList<qreal>({0, 1}) << QList<int>({88, 78});
        QTest::newRow("three") << 3.0 << QList<qreal>({0, 1}) << QList<int>({88, 78});
    }
    void headerFrostKeepsItsSolidPartInRange()
    {
        QFETCH(qreal, solidUntil);
        QFETCH(QList<qreal>, positions);
        QFETCH(QList<int>, overlay);
        QCOMPARE(frost_test::positions(HeaderFrost::overlayStops(solidUntil)), positions);
        // The material has to fade over the same stretch as the overlay; its opacities are not
        // compared here.
        QCOMPARE(frost_test::positions(HeaderFrost::materialStops(solidUntil)), positions);
        QCOMPARE(frost_test::opacities(HeaderFrost::overlayStops(solidUntil)), overlay);
    }

    // What is painted, not only the stops: a gradient keeps one colour per position.
    void headerFrostPaintsItsSolidPartDownToTheBottomEdge_data()
    {
        QTest::addColumn<qreal>("solidUntil");
        QTest::addColumn<bool>("solidBottom");
        QTest::newRow("half") << 0.5 << false;
        QTest::newRow("one") << 1.0 << true;
        QTest::newRow("three") << 3.0 << true;
    }
    void headerFrostPaintsItsSolidPartDownToTheBottomEdge()
    {
        QFETCH(qreal, solidUntil);
        QFETCH(bool, solidBottom);
        HeaderFrost frost(solidUntil);
        frost.resize(20, 100);
        QImage image(frost.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the window's own background out of the
        // image, so the alpha read below comes from what the frost paints on a transparent ground.
        frost.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const int top = qAlpha(image.pixel(10, 0));
        const int bottom = qAlpha(image.pixel(10, 99));
        QVERIFY(top > 200);
        // Row 99 is the last of 100. At 0.5 the fade has almost run out there. At 1 the overlay
        // still has 78 percent, about 199 of 255, so passing 200 takes the material's share as
        // well.
        if (solidBottom)
            QVERIFY2(bottom > 200, qPrintable(QString::number(bottom)));
        else
            QVERIFY2(bottom < 20, qPrintable(QString::number(bottom)));
    }

    void progressiveFrostWithoutStrengthKeepsOnlyTheMaterial()
    {
        // Zero strength still gives three stops, all clear, rather than an empty list.
        // materialStops() takes no strength, so the material stays when the overlay is gone.
        QCOMPARE(frost_test::opacities(ProgressiveFrost::overlayStops(0)), QList<int>({0, 0, 0}));
        QCOMPARE(frost_test::opacities(ProgressiveFrost::overlayStops(0.7)), QList<int>({53, 28, 0}));
        QVERIFY(frost_test::opacities(ProgressiveFrost::materialStops()).first() > 0);
    }

    void bottomBarFrostReachesAboveTheBar()
    {
        auto *content = new QWidget;
        auto *bar = new QWidget;
        bar->setMinimumHeight(80);
        FrostedBars bars(content, nullptr, bar);
        bars.resize(360, 600);
        bars.show();
        QCOMPARE(bars.bottomInset(), 80);
        QCOMPARE(bars.topInset(), 0);
        QCOMPARE(content->geometry(), QRect(0, 0, 360, 600));
        QCOMPARE(bar->geometry(), QRect(0, 520, 360, 80));
        // The frost starts 18 points above the bar (520 - 18 = 502) and ends with it at 600, hence
        // the height of 98. The content keeps the full height and runs beneath both.
        QCOMPARE(bars.bottomFrost()->geometry(), QRect(0, 502, 360, 98));
    }

    void chainDropStartsHigherAndLaterDownTheChain_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<double>("response");
        QTest::newRow("first") << 0 << 36.0 << 40 << 0.46;
        // Three places further down, the item starts 66 points higher and 210 ms later, with a
        // longer response.
        QTest::newRow("fourth") << 3 << 102.0 << 250 << 0.55;
    }
    void chainDropStartsHigherAndLaterDownTheChain()
    {
        QFETCH(int, index);
        QFETCH(qreal, offset);
        QFETCH(int, waitMs);
        QFETCH(double, response);
        QCOMPARE(ChainDrop::response(index), response);
        QWidget item;
        auto *drop = new ChainDrop(&item, index, QUuid::createUuid());
        item.show();
        QCOMPARE(drop->currentOffset(), -offset);
        QCOMPARE(drop->currentOpacity(), 0.0);
        // Stops one millisecond short of the wait, 39 of 40 for the first item, to pin the start
        // to the exact millisecond.
        m_clock->advance(Milliseconds(waitMs - 1));
        QVERIFY(!drop->isShown());
        m_clock->advance(Milliseconds(1));
        QVERIFY(drop->isShown());
        test::stepAnimations(drop, 2000);
        // QCOMPARE's tolerance for doubles is relative, so against 0.0 the offset must have
        // settled at exactly zero, not merely close to it.
        QCOMPARE(drop->currentOffset(), 0.0);
        QCOMPARE(drop->currentOpacity(), 1.0);
    }

    void chainDropWithoutTokenIsThereAtOnce()
    {
        QWidget item;
        auto *drop = new ChainDrop(&item, 2, std::nullopt);
        item.show();
        QVERIFY(drop->isShown());
        // No call may be left waiting on the clock, or the item would be shown now and still have
        // a delayed start to come.
        QCOMPARE(m_clock->pendingCalls(), 0);
    }
};

PELKO_TEST(FrostTest)

} // namespace pelko

#include "tst_frost.moc"
