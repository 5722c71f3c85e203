// The title block follows the body's scroll up and the bar pins once it is gone; jitter and bad reports change
// nothing; the side panel's header follows the tab row.
#include "support/test_registry.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/chat/chrome_state.h"
#include "ui/detail/title_layer_model.h"

#include <QSignalSpy>
#include <QTest>
#include <limits>

using namespace pelko;

class TitleLayerModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The collapse is the offset held between 0 and the title's 112 points. Pinning fills the last
    // 12 of them: at 106 it is (106 - 100) / 12 = 0.5. The line hides at a full pin, while the
    // title stops taking clicks earlier, at 100 at the latest.
    void collapseAndPin_data()
    {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<qreal>("collapse");
        QTest::addColumn<qreal>("pin");
        QTest::addColumn<bool>("lineHidden");
        QTest::addColumn<bool>("titleClicks");
        QTest::newRow("rest") << qreal(0) << qreal(0) << qreal(0) << false << true;
        QTest::newRow("overscroll") << qreal(-30) << qreal(0) << qreal(0) << false << true;
        QTest::newRow("50") << qreal(50) << qreal(50) << qreal(0) << false << true;
        QTest::newRow("100") << qreal(100) << qreal(100) << qreal(0) << false << false;
        QTest::newRow("106") << qreal(106) << qreal(106) << qreal(0.5) << false << false;
        QTest::newRow("112 pinned") << qreal(112) << qreal(112) << qreal(1) << true << false;
        QTest::newRow("past the title") << qreal(400) << qreal(112) << qreal(1) << true << false;
    }

    void collapseAndPin()
    {
        QFETCH(qreal, offset);
        QFETCH(qreal, collapse);
        QFETCH(qreal, pin);
        QFETCH(bool, lineHidden);
        QFETCH(bool, titleClicks);
        TitleLayerModel layer;
        // The height before any measurement; the table's numbers rest on it.
        QCOMPARE(layer.height(), 112);
        layer.sink()(offset);
        QCOMPARE(layer.collapse(), collapse);
        QCOMPARE(layer.pinProgress(), pin);
        QCOMPARE(ChromeState::shared().lineHidden(), lineHidden);
        QCOMPARE(layer.titleTakesClicks(), titleClicks);
        // ChromeState is shared by the whole process, so the hidden line has to be undone before
        // the next row.
        layer.resetCollapse();
        QCOMPARE(layer.collapse(), 0);
        QVERIFY(!ChromeState::shared().lineHidden());
    }

    void jitterAndBadReportsChangeNothing()
    {
        TitleLayerModel layer;
        layer.report(50);
        // Attached after the first report, so that change is not counted.
        QSignalSpy changes(&layer, &TitleLayerModel::geometryChanged);
        layer.report(50.2);
        layer.report(std::numeric_limits<qreal>::quiet_NaN());
        QCOMPARE(layer.collapse(), 50);
        QCOMPARE(changes.count(), 0);
        // Compared with the kept 50, not with the ignored 50.2: a step of 0.3 counts, while 0.1
        // from the last report would have been dropped like the 0.2 above.
        layer.report(50.3);
        QCOMPARE(layer.collapse(), 50.3);
    }

    void sinkHoldsTheModelWeakly()
    {
        TitleLayerModel::Sink sink;
        {
            TitleLayerModel layer;
            sink = layer.sink();
        }
        // There is nothing to compare: the call has to return without touching the destroyed
        // model.
        sink(80); // the model is gone: nothing happens
    }

    void measurementsMoveOnlyByWholePoints()
    {
        TitleLayerModel layer;
        QSignalSpy changes(&layer, &TitleLayerModel::geometryChanged);
        // 112.4 rounds to the 112 already held and 44.49 to 44, so neither signals; 120.5 below
        // rounds up to 121.
        layer.measureTitle(112.4);
        layer.measureBar(44.49);
        QCOMPARE(changes.count(), 0);
        layer.measureTitle(120.5);
        QCOMPARE(layer.height(), 121);
        layer.measureTabs(46, 52);
        QCOMPARE(layer.tabsHeight(), 46);
        // 46 + 52: the header's bottom edge is the sum of both tab measurements and is published
        // to the shared panel state.
        QCOMPARE(ChatPanelState::shared().headerBottom(), std::optional<qreal>(98));
    }
};

PELKO_TEST(TitleLayerModelTest)
#include "tst_title_layer_model.moc"
