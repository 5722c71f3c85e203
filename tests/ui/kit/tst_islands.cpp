#include "support/test_registry.h"
#include "ui/kit/appearance.h"
#include "ui/kit/island_frame.h"
#include "ui/kit/island_pair.h"
#include "ui/kit/shadow.h"
#include "ui/kit/theme_store.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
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

// Alike but for rounding: a shadow resampled at a split between whole points lands a few steps off where it is
// drawn in parts (a part missing or the content showing through is off by a hundred).
bool nearlyEqual(const QColor &a, const QColor &b)
{
    constexpr int kSteps = 4;
    return std::abs(a.red() - b.red()) <= kSteps && std::abs(a.green() - b.green()) <= kSteps
           && std::abs(a.blue() - b.blue()) <= kSteps && a.alpha() == b.alpha();
}

// The frame as the window shows it: over `under`, content of one opaque colour on the islands.
QImage framePicture(IslandFrame &frame, const QColor &under)
{
    QImage picture(frame.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(under);
    frame.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

// What that picture holds when the backdrop and shadows are one layer, painted whole and cut where the islands lie.
QImage wholeLayerPicture(const IslandFrame &frame, const QColor &under, const QColor &content)
{
    const ColorScheme scheme = Appearance::currentColorScheme();
    QImage layer(frame.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(islandBackdropColor().resolved(scheme));
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const IslandShape &island : frame.islands())
        paintShadowsAround(painter, island.rect, island.cornerRadius, islandShadow(), scheme);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.fillPath(frame.islandPair().path(frame.contentRect()), Qt::black);
    painter.end();
    QImage picture(frame.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(under);
    QPainter over(&picture);
    over.fillRect(frame.contentRect().toAlignedRect(), content);
    over.drawImage(0, 0, layer);
    return picture;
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

    // The backdrop and shadows lie around the islands, over their rounded corners and in the gap between them,
    // and nowhere on the islands: what one layer painted whole and cut out there shows, also where an island's edge
    // lies between whole points (the content showed through there while a side panel slid in).
    void frameDrawsBackdropAndShadowsAroundTheIslands_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("panel");
        QTest::newRow("one island") << QSize(900, 560) << qreal(0);
        QTest::newRow("a side panel") << QSize(900, 560) << qreal(300);
        QTest::newRow("a side panel half way in") << QSize(901, 561) << qreal(157.5);
        QTest::newRow("a small window") << QSize(120, 90) << qreal(0);
    }
    void frameDrawsBackdropAndShadowsAroundTheIslands()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, panel);
        const QColor under(0x20, 0xA0, 0x40), contentColor(0xE0, 0x30, 0x30);
        IslandFrame frame;
        frame.resize(size);
        auto *content = new QWidget;
        content->setAutoFillBackground(true);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, contentColor);
        content->setPalette(palette);
        frame.setContent(content);
        frame.setPanel(panel);

        const QImage shown = islands_test::framePicture(frame, under);
        const QImage expected = islands_test::wholeLayerPicture(frame, under, contentColor);
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (!islands_test::nearlyEqual(shown.pixelColor(x, y), expected.pixelColor(x, y)) && differing++ == 0)
                    first = QPoint(x, y);
            }
        }
        QVERIFY2(differing == 0, qPrintable(u"%1 pixels differ, the first at %2,%3 (%4, not %5)"_s.arg(differing)
                                                .arg(first.x())
                                                .arg(first.y())
                                                .arg(shown.pixelColor(first).name(QColor::HexArgb))
                                                .arg(expected.pixelColor(first).name(QColor::HexArgb))));
        // The padding shows the backdrop (shadowed), an island's middle its content and its corner not.
        const QList<IslandShape> shapes = frame.islands();
        QVERIFY(shown.pixelColor(size.width() / 2, 2) != contentColor && shown.pixelColor(size.width() / 2, 2) != under);
        QCOMPARE(shown.pixelColor(shapes[0].rect.center().toPoint()), contentColor);
        QVERIFY(shown.pixelColor(shapes[0].rect.topLeft().toPoint() + QPoint(1, 1)) != contentColor);
        if (shapes.size() > 1) {
            const int gap = int(std::lround((shapes[0].rect.right() + shapes[1].rect.left()) / 2));
            QVERIFY(shown.pixelColor(gap, size.height() / 2) != contentColor);
        }
    }
};

PELKO_TEST(IslandsTest)

} // namespace pelko

#include "tst_islands.moc"
