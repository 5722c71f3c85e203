// The window chrome's arithmetic: the row's start, the search width beside the chat panel, the back gap window,
// the chat control's room and the sidebar's maximum on screens of different widths.
#include "support/test_registry.h"
#include "ui/shell/toolbar_geometry.h"

#include <QTest>
#include <limits>

namespace pelko {

class ToolbarGeometryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // With the panel open the width is what remains of the window, held between 150 and 320; with
    // it closed the width is 320, even in a window of 500. The inset is the sidebar's width plus
    // 18, so 260 gives 278, but a fixed 138 when the sidebar is collapsed, whatever width is
    // passed.
    void searchWidth_data()
    {
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<qreal>("sidebarWidth");
        QTest::addColumn<bool>("panelOpen");
        QTest::addColumn<qreal>("windowWidth");
        QTest::addColumn<qreal>("panelWidth");
        QTest::addColumn<qreal>("inset");
        QTest::addColumn<qreal>("expected");
        // 1000 − 278 − 18 − 380 − 240 = 84, raised to the minimum.
        QTest::newRow("1000, sidebar 260, panel open") << false << 260.0 << true << 1000.0 << 380.0 << 278.0 << 150.0;
        QTest::newRow("1000, sidebar 260, panel closed") << false << 260.0 << false << 1000.0 << 380.0 << 278.0 << 320.0;
        QTest::newRow("closed ignores a narrow window") << false << 260.0 << false << 500.0 << 380.0 << 278.0 << 320.0;
        // 1400 − 138 − 18 − 380 − 240 = 624, kept at the full width.
        QTest::newRow("wide, sidebar hidden") << true << 400.0 << true << 1400.0 << 380.0 << 138.0 << 320.0;
        // 1240 − 294 − 18 − 380 − 240 = 308.
        QTest::newRow("in between") << false << 276.0 << true << 1240.0 << 380.0 << 294.0 << 308.0;
    }

    void searchWidth()
    {
        QFETCH(bool, collapsed);
        QFETCH(qreal, sidebarWidth);
        QFETCH(bool, panelOpen);
        QFETCH(qreal, windowWidth);
        QFETCH(qreal, panelWidth);
        QFETCH(qreal, inset);
        QFETCH(qreal, expected);
        const qreal leading = toolbarGeometry::leadingInset(collapsed, sidebarWidth);
        // The inset is checked before it is passed on, so a mistake there shows up here and not as
        // a wrong search width.
        QCOMPARE(leading, inset);
        QCOMPARE(toolbarGeometry::searchWidth(panelOpen, windowWidth, leading, panelWidth), expected);
    }

    // Gaps from 3 to 14 are accepted with both ends included; the rows just outside, 2.9 and 14.1,
    // give no value. The 268 is the sidebar's 260 plus 8.
    void backGap_data()
    {
        QTest::addColumn<qreal>("pillX");
        QTest::addColumn<qreal>("expected"); // −1: ignored
        // Sidebar 260: gap = x − 268.
        QTest::newRow("2.9") << 270.9 << -1.0;
        QTest::newRow("3") << 271.0 << 3.0;
        QTest::newRow("10") << 278.0 << 10.0;
        QTest::newRow("14") << 282.0 << 14.0;
        QTest::newRow("14.1") << 282.1 << -1.0;
    }

    void backGap()
    {
        QFETCH(qreal, pillX);
        QFETCH(qreal, expected);
        const auto gap = toolbarGeometry::backGap(pillX, 260);
        // An ignored position has to give an empty result, not a number. In the other branch
        // value_or(-1) makes a missing gap fail the comparison instead of reading an empty
        // optional.
        if (expected < 0)
            QVERIFY(!gap);
        else
            QCOMPARE(gap.value_or(-1), expected);
    }

    void chatControlRoom()
    {
        using namespace toolbarGeometry;
        // The group edge as if the field were full width: 320 − 150 + 701.5 = 871.5, rounded away from zero.
        QCOMPARE(groupFullWidthMaxX(150, 701.5), 872.0);
        // 1000 − 872 − 5.5 leaves 122.5, and a further 16 comes off before the rounding.
        QCOMPARE(chatControlMaxWidth(1000, 872, 5.5).value_or(-1), 107.0); // 106.5 rounds up
        QCOMPARE(chatControlMaxWidth(900, 890, 10).value_or(-1), 0.0);     // never negative
        QVERIFY(!chatControlMaxWidth(1000, 0, 5.5));                       // not measured yet
        // A zero edge or window width gives no value at all, which callers can tell from a
        // measured room of 0.
        QVERIFY(!chatControlMaxWidth(0, 872, 5.5));
        // Infinity serves as "no earlier position", so the first real measurement counts as a
        // move. After that a difference of exactly 1 is enough, and 0.9 is not.
        QVERIFY(movedByAPoint(std::numeric_limits<qreal>::infinity(), 100));
        QVERIFY(movedByAPoint(100, 101));
        QVERIFY(!movedByAPoint(100, 100.9));
    }

    // A fifth of the screen, rounded down and held between 256 and 340. For 1284 the fifth is
    // 256.8, which gives 256 and not 257; 1024 would give 204 and is raised, 2560 would give 512
    // and is cut.
    void sidebarMaximum_data()
    {
        QTest::addColumn<qreal>("screen");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("1024: the minimum wins") << 1024.0 << 256.0;
        QTest::newRow("1284") << 1284.0 << 256.0;
        QTest::newRow("1290: a fifth, floored") << 1290.0 << 258.0;
        QTest::newRow("1440") << 1440.0 << 288.0;
        QTest::newRow("1700") << 1700.0 << 340.0;
        QTest::newRow("2560: the hard maximum") << 2560.0 << 340.0;
    }

    void sidebarMaximum()
    {
        QFETCH(qreal, screen);
        QFETCH(qreal, expected);
        QCOMPARE(toolbarGeometry::sidebarMaximumWidth(screen, 256, 340), expected);
    }
};

PELKO_TEST(ToolbarGeometryTest)

} // namespace pelko

#include "tst_toolbar_geometry.moc"
