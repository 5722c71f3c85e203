#include "support/test_registry.h"
#include "ui/kit/island_frame.h"
#include "ui/kit/island_pair.h"
#include "ui/kit/theme_store.h"

#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace islands_test {

QString hexPair(const AdaptiveColor &color)
{
    const auto hex = [](const QColor &c) { return c.name(QColor::HexRgb).toUpper(); };
    return hex(color.light()) + u" / "_s + hex(color.dark());
}

} // namespace islands_test

class IslandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ThemeStore::shared().adopt(ColorTheme::theme(ColorTheme::kDefaultId), Date::now()); }

    void islandGeometry_data()
    {
        QTest::addColumn<IslandPair>("pair");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QList<IslandShape>>("islands");
        const QRectF window(0, 0, 1000, 600);
        QTest::newRow("no panel: one island, the whole rectangle")
            << IslandPair{18, 0, 8, 0} << window << QList<IslandShape>{{window, 18}};
        QTest::newRow("half a point is still no panel")
            << IslandPair{18, 0.5, 8, 0} << window << QList<IslandShape>{{window, 18}};
        QTest::newRow("panel 300, gap 8")
            << IslandPair{18, 300, 8, 0} << window
            << QList<IslandShape>{{QRectF(0, 0, 700, 600), 18}, {QRectF(708, 0, 292, 600), 18}};
        QTest::newRow("panel within the gap: no side island, main island still shortened")
            << IslandPair{18, 6, 8, 0} << window << QList<IslandShape>{{QRectF(0, 0, 994, 600), 18}};
        QTest::newRow("main island of a point or less is left out")
            << IslandPair{18, 300, 8, 0} << QRectF(0, 0, 301, 600)
            << QList<IslandShape>{{QRectF(9, 0, 292, 600), 18}};
        QTest::newRow("narrow islands round their ends at half their width")
            << IslandPair{18, 28, 8, 0} << QRectF(0, 0, 48, 600)
            << QList<IslandShape>{{QRectF(0, 0, 20, 600), 10}, {QRectF(28, 0, 20, 600), 10}};
        QTest::newRow("the single island keeps its radius however narrow")
            << IslandPair{18, 0, 8, 0} << QRectF(0, 0, 20, 600) << QList<IslandShape>{{QRectF(0, 0, 20, 600), 18}};
        QTest::newRow("inset beyond the radius: square corners")
            << IslandPair{4, 0, 8, 6} << window << QList<IslandShape>{{QRectF(6, 6, 988, 588), 0}};
        QTest::newRow("inset taken off each island")
            << IslandPair{18, 300, 8, 2} << window
            << QList<IslandShape>{{QRectF(2, 2, 696, 596), 16}, {QRectF(710, 2, 288, 596), 16}};
    }
    void islandGeometry()
    {
        QFETCH(IslandPair, pair);
        QFETCH(QRectF, rect);
        QFETCH(QList<IslandShape>, islands);
        QCOMPARE(pair.islands(rect), islands);
    }

    void backdropAndShadowFollowTheTheme()
    {
        QCOMPARE(islands_test::hexPair(islandBackdropColor()), u"#DBE0E9 / #0F0F11"_s);
        const QList<Shadow> shadows = islandShadow();
        QCOMPARE(shadows.size(), 2);
        QCOMPARE(islands_test::hexPair(shadows[0].color), u"#37383A / #000000"_s);
        QVERIFY(std::abs(shadows[0].color.light().alphaF() - 0.10) < 1e-3);
        QVERIFY(std::abs(shadows[1].color.dark().alphaF() - 0.08) < 1e-3);
        QCOMPARE(shadows[1].offset, QPointF(0, 8));

        ThemeStore::shared().adopt(ColorTheme::theme(u"Sage"), Date::now());
        QVERIFY(islands_test::hexPair(islandBackdropColor()) != u"#DBE0E9 / #0F0F11"_s);
        QVERIFY(islands_test::hexPair(islandShadow()[0].color) != u"#37383A / #000000"_s);
    }

    // On: eight points of backdrop around the content. Off: the content fills the frame with nothing around it.
    void frameLaysTheContentOnTheIslands()
    {
        IslandFrame frame;
        frame.resize(1000, 600);
        auto *content = new QWidget;
        frame.setContent(content);
        QCOMPARE(content->geometry(), QRect(8, 8, 984, 584));
        frame.setPanel(300);
        QCOMPARE(frame.islands(),
                 (QList<IslandShape>{{QRectF(8, 8, 684, 584), 18}, {QRectF(700, 8, 292, 584), 18}}));
        frame.setOn(false);
        QCOMPARE(content->geometry(), frame.rect());
    }
};

PELKO_TEST(IslandsTest)

} // namespace pelko

#include "tst_islands.moc"
