#include "support/screen_check.h"
#include "support/test_registry.h"
#include "ui/kit/shadow.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace surfaces_test {

// "#RRGGBB@alpha% / #RRGGBB@alpha%", as colours with opacity are written in the colour tables.
QString describe(const AdaptiveColor &color)
{
    const auto one = [](const QColor &c) -> QString {
        return c.name(QColor::HexRgb).toUpper() + u'@' + QString::number(qRound(c.alphaF() * 100)) + u'%';
    };
    return one(color.light()) + u" / "_s + one(color.dark());
}

QString describe(const QList<Shadow> &shadows)
{
    QStringList parts;
    for (const Shadow &shadow : shadows) {
        parts.append(u"%1 r%2 (%3,%4)"_s.arg(describe(shadow.color))
                         .arg(shadow.radius)
                         .arg(shadow.offset.x())
                         .arg(shadow.offset.y()));
    }
    return parts.join(u"; "_s);
}

void useTheme(QStringView id)
{
    ThemeStore::shared().adopt(ColorTheme::theme(id), Date::now());
}

// A plain rectangle in a colour that can change without asking for a repaint.
class Swatch : public QWidget
{
public:
    Swatch(QColor color, const QRect &geometry, QWidget *parent) : QWidget(parent), color(std::move(color))
    {
        setGeometry(geometry);
    }
    QColor color;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), color); }
};

} // namespace surfaces_test

class SurfacesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { surfaces_test::useTheme(ColorTheme::kDefaultId); }

    void elevationLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("expected");
        const QString resting = u"#37383A@10% / #000000@10% r1.5 (0,1); #37383A@7% / #000000@7% r5 (0,3)"_s;
        const QString floating = u"#37383A@12% / #000000@12% r4 (0,4); #37383A@14% / #000000@14% r20 (0,20)"_s;
        QTest::newRow("0 rests") << 0 << resting;
        QTest::newRow("1 rests") << 1 << resting;
        QTest::newRow("2 floats") << 2 << floating;
        QTest::newRow("5 floats") << 5 << floating;
    }
    void elevationLevels()
    {
        QFETCH(int, level);
        QFETCH(QString, expected);
        QCOMPARE(surfaces_test::describe(elevationShadow(level)), expected);
    }

    void cardColoursFollowTheTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("stroke");
        QTest::addColumn<QString>("glow");
        QTest::newRow("default") << u"PelkoBlue"_s << u"#000000@7% / #FFFFFF@14%"_s << u"#000000@0% / #000000@0%"_s;
        QTest::newRow("Sage") << u"Sage"_s << u"#4E7D6A@20% / #7FD1A8@55%"_s << u"#000000@0% / #7FD1A8@26%"_s;
        QTest::newRow("Dusk") << u"Dusk"_s << u"#9A5277@20% / #F0A6C6@55%"_s << u"#000000@0% / #F0A6C6@26%"_s;
    }
    void cardColoursFollowTheTheme()
    {
        QFETCH(QString, theme);
        QFETCH(QString, stroke);
        QFETCH(QString, glow);
        surfaces_test::useTheme(theme);
        QCOMPARE(surfaces_test::describe(ThemeStore::shared().cardStrokeColor()), stroke);
        QCOMPARE(surfaces_test::describe(ThemeStore::shared().cardGlowColor()), glow);
        const QList<Shadow> shadows = cardShadows();
        QCOMPARE(shadows.size(), 3);
        QCOMPARE(shadows.last().radius, 6.0);
        QCOMPARE(shadows.last().offset, QPointF());
    }

    // A card without radius or fill: corners of 14 and the panel fill, with its edge inside the shape.
    void cardPaintsItsFillAndEdge()
    {
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintCardBackground(painter, QRectF(0, 0, 200, 100));
        painter.end();
        QCOMPARE(image.pixelColor(100, 50).rgba(), QColor(0xF4, 0xF5, 0xF7).rgba());
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
        // The edge: the fill with black at 7 % over it, on the outermost pixel row.
        const QColor edge = image.pixelColor(100, 0);
        QVERIFY(edge.red() < 0xF4 && edge.red() > 0xE0);
    }

    // The blur is a Gaussian of the shadow's radius: half the colour on the edge of a large shape, a sixth one
    // radius out; uniform along a straight edge; nothing three radii out.
    void shadowsAreGaussianAlongTheOutline()
    {
        QImage image(460, 360, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintShadow(painter, QRectF(30, 30, 400, 300), 10, Qt::black, 8, QPointF(0, 0));
        painter.end();
        const auto alpha = [&image](int x, int y) { return image.pixelColor(x, y).alphaF(); };
        QVERIFY(alpha(230, 180) > 0.99);
        QVERIFY2(std::abs(alpha(230, 330) - 0.475) < 0.03, qPrintable(QString::number(alpha(230, 330))));
        QVERIFY2(std::abs(alpha(230, 338) - 0.144) < 0.03, qPrintable(QString::number(alpha(230, 338))));
        QVERIFY(alpha(230, 355) < 0.01);
        for (const int x : {80, 150, 300, 380})
            QVERIFY(std::abs(alpha(x, 334) - alpha(230, 334)) < 0.004);
        // Rounded corners keep their shadow rounded: less colour diagonally off the corner than off an edge.
        QVERIFY(alpha(433, 333) < alpha(230, 333));
    }

    // Shadows painted around a shape that is then filled or cut out come out as the whole shadows would, pixel
    // for pixel, at any size and pixel ratio; only what the shape covers is left out.
    void shadowsAroundACoveredShapeMatchTheWholeShadows_data()
    {
        QTest::addColumn<QRectF>("shape");
        QTest::addColumn<qreal>("cornerRadius");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<bool>("cutOut");
        QTest::newRow("window-sized island, filled") << QRectF(8, 8, 700, 500) << 18.0 << 1.0 << false;
        QTest::newRow("window-sized island, cut out, 2x") << QRectF(8, 8, 700, 500) << 18.0 << 2.0 << true;
        QTest::newRow("narrow panel, filled, 1.5x") << QRectF(12, 10, 240, 520) << 18.0 << 1.5 << false;
        QTest::newRow("shape smaller than the blur's reach") << QRectF(40, 40, 30, 20) << 10.0 << 1.0 << true;
    }

    void shadowsAroundACoveredShapeMatchTheWholeShadows()
    {
        QFETCH(QRectF, shape);
        QFETCH(qreal, cornerRadius);
        QFETCH(qreal, dpr);
        QFETCH(bool, cutOut);
        const QList<Shadow> shadows{{AdaptiveColor::fixed(QColor(20, 30, 60, 26)), 3, {0, 2}},
                                    {AdaptiveColor::fixed(QColor(20, 30, 60, 20)), 8, {0, 8}}};
        const auto paint = [&](bool around) {
            QImage image((QSizeF(shape.right() + 40, shape.bottom() + 40) * dpr).toSize(),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(QColor(236, 238, 242));
            QPainter painter(&image);
            if (around)
                paintShadowsAround(painter, shape, cornerRadius, shadows, ColorScheme::light);
            else
                paintShadows(painter, shape, cornerRadius, shadows, ColorScheme::light);
            painter.setRenderHint(QPainter::Antialiasing);
            if (cutOut)
                painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.fillPath(continuousRoundedRect(shape, cornerRadius), QColor(250, 250, 252));
            return image;
        };
        QCOMPARE(paint(true), paint(false));
    }

    // A shadow down a tall side is drawn in pieces (see kRowsDrawnInPlace); at every scale it stays one even
    // shade all the way down, with no seam where two pieces meet.
    void tallShadowsHaveNoSeams_data()
    {
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("1x") << qreal(1);
        QTest::newRow("1.5x") << qreal(1.5);
        QTest::newRow("2x") << qreal(2);
    }
    void tallShadowsHaveNoSeams()
    {
        QFETCH(qreal, dpr);
        const QRectF shape(40.5, 30, 100, 600);
        QImage image((QSizeF(200, 700) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            paintShadows(painter, shape, 12, {{AdaptiveColor::fixed(QColor(0, 0, 0, 120)), 8, {0, 2}}},
                         ColorScheme::light);
        }
        for (const qreal outside : {1.0, 4.0, 9.0}) {
            const int x = int((shape.left() - outside) * dpr);
            const int first = int((shape.top() + 60) * dpr), last = int((shape.bottom() - 60) * dpr);
            const int alpha = qAlpha(image.pixel(x, first));
            QVERIFY(alpha > 0);
            for (int y = first; y <= last; ++y)
                QVERIFY2(qAlpha(image.pixel(x, y)) == alpha,
                         qPrintable(u"at %1,%2: %3, not %4"_s.arg(x).arg(y).arg(qAlpha(image.pixel(x, y))).arg(alpha)));
        }
    }

    // A shadow painted for a part of the picture only (a piece of a kept layer, a clip, a region being repainted)
    // leaves there exactly the pixels the whole shadow leaves, at any pixel ratio; its parts that reach nowhere
    // near that part are not drawn at all.
    void shadowsPaintedInPartsMatchTheWholeShadow_data()
    {
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("1x") << qreal(1);
        QTest::newRow("1.5x") << qreal(1.5);
        QTest::newRow("2x") << qreal(2);
    }
    void shadowsPaintedInPartsMatchTheWholeShadow()
    {
        QFETCH(qreal, dpr);
        const QRectF shape(12, 10, 240, 700);
        const QList<Shadow> shadows{{AdaptiveColor::fixed(QColor(20, 30, 60, 26)), 3, {0, 2}},
                                    {AdaptiveColor::fixed(QColor(20, 30, 60, 20)), 8, {0, 8}}};
        const QSize pixels = (QSizeF(300, 760) * dpr).toSize();
        const auto blank = [dpr](QSize size) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(QColor(236, 238, 242));
            return image;
        };
        QImage whole = blank(pixels);
        {
            QPainter painter(&whole);
            paintShadowsAround(painter, shape, 18, shadows, ColorScheme::light);
        }
        // Bands of the picture, each painted on its own, as a layer kept in pieces is.
        QImage bands = blank(pixels);
        for (int top = 0; top < pixels.height(); top += 96) {
            QImage band = blank(QSize(pixels.width(), std::min(96, pixels.height() - top)));
            {
                QPainter painter(&band);
                painter.translate(0, -top / dpr);
                paintShadowsAround(painter, shape, 18, shadows, ColorScheme::light);
            }
            QPainter copy(&bands);
            copy.setCompositionMode(QPainter::CompositionMode_Source);
            copy.drawImage(QPointF(0, top / dpr), band);
        }
        QCOMPARE(bands, whole);
        // A clip around a corner and one along a side: inside it, the whole shadow's pixels; outside, nothing.
        for (const QRect clip : {QRect(0, 0, 60, 60), QRect(230, 300, 40, 120)}) {
            QImage clipped = blank(pixels);
            {
                QPainter painter(&clipped);
                painter.setClipRect(clip);
                paintShadowsAround(painter, shape, 18, shadows, ColorScheme::light);
            }
            const QRect inside = QTransform::fromScale(dpr, dpr).mapRect(clip);
            QCOMPARE(clipped.copy(inside), whole.copy(inside));
            QCOMPARE(clipped.pixelColor(inside.bottomRight() + QPoint(30, 30)), QColor(236, 238, 242));
        }
    }

    void effectReachesAsFarAsItsShadowsAndScale()
    {
        ShapeEffect effect;
        QCOMPARE(effect.boundingRectFor(QRectF(0, 0, 100, 40)), QRectF(0, 0, 100, 40));
        effect.setShadows([] { return QList<Shadow>{{AdaptiveColor::fixed(Qt::black), 4, {0, 4}}}; }, 8);
        QCOMPARE(effect.boundingRectFor(QRectF(0, 0, 100, 40)), QRectF(-12, -8, 124, 64));
        effect.setShadows({}, 0);
        effect.setScale(1.1);
        const QRectF scaled = effect.boundingRectFor(QRectF(0, 0, 100, 40));
        QVERIFY(scaled.contains(QRectF(-5, -2, 110, 44)));
        QVERIFY(scaled.width() <= 112 && scaled.height() <= 46);
    }

    void effectsPaintTheirWidgetsInPlace()
    {
        // A shadowed card holding a shadowed button with a mark of its own, a later part of the card, and a panel
        // of the window lying over the card.
        using surfaces_test::Swatch;
        QWidget window;
        window.resize(320, 200);
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(Qt::white));
        const auto shadow = [] { return QList<Shadow>{{AdaptiveColor::fixed(QColor(0, 0, 0, 60)), 3, {0, 1}}}; };
        auto *card = new Swatch(QColor(0xCC, 0xCC, 0xCC), QRect(40, 30, 200, 120), &window);
        ShapeEffect::of(card)->setShadows(shadow, 8);
        auto *button = new Swatch(Qt::blue, QRect(20, 20, 60, 40), card);
        ShapeEffect::of(button)->setShadows(shadow, 8);
        new Swatch(Qt::red, QRect(10, 10, 20, 20), button);
        auto *part = new Swatch(Qt::green, QRect(120, 20, 70, 90), card);
        auto *panel = new Swatch(Qt::yellow, QRect(200, 60, 100, 60), &window);
        // A shadowed button of the window's own with nothing shadowed inside it: drawn straight into the window.
        auto *leaf = new Swatch(Qt::darkGreen, QRect(250, 140, 50, 30), &window);
        ShapeEffect::of(leaf)->setShadows(shadow, 8);
        new Swatch(Qt::red, QRect(30, 10, 10, 10), leaf);
        // A badge with an effect of its own, hidden: it paints nothing, so the leaf still paints in place.
        auto *badge = new Swatch(Qt::blue, QRect(4, 4, 8, 8), leaf);
        ShapeEffect::of(badge)->setShadows(shadow, 4);
        badge->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const auto colourAt = [&window](int x, int y) { return test::windowPicture(&window).pixelColor(x, y); };
        QCOMPARE(colourAt(80, 70), QColor(Qt::red)); // the button's mark, inside two effects
        QCOMPARE(colourAt(65, 55), QColor(Qt::blue));
        QCOMPARE(colourAt(180, 80), QColor(Qt::green));
        QCOMPARE(colourAt(220, 80), QColor(Qt::yellow));
        QCOMPARE(colourAt(50, 140), QColor(0xCC, 0xCC, 0xCC));
        QCOMPARE(colourAt(255, 145), QColor(Qt::darkGreen));
        QCOMPARE(colourAt(285, 155), QColor(Qt::red));
        QVERIFY2(colourAt(275, 171).lightness() < 255, "the leaf's shadow is under it"); // a pixel below its edge
        QCOMPARE(colourAt(275, 180), QColor(Qt::white));

        // Faded, it is drawn from a picture of itself over the window; at rest again, in place.
        ShapeEffect::of(leaf)->setOpacity(0.5);
        const QColor faded = colourAt(255, 145);
        QVERIFY2(faded != QColor(Qt::darkGreen) && faded.green() > QColor(Qt::darkGreen).green(),
                 qPrintable(faded.name()));
        ShapeEffect::of(leaf)->setOpacity(1);
        QCOMPARE(colourAt(255, 145), QColor(Qt::darkGreen));
        QCOMPARE(colourAt(285, 155), QColor(Qt::red));

        // A repaint of the button paints only where the button and its shadow are: the card's other part and the
        // panel over it keep what they showed.
        part->color = Qt::magenta;
        panel->color = Qt::cyan;
        button->update();
        leaf->update();
        QCOMPARE(colourAt(80, 70), QColor(Qt::red));
        QCOMPARE(colourAt(285, 155), QColor(Qt::red));
        QCOMPARE(colourAt(180, 80), QColor(Qt::green));
        QCOMPARE(colourAt(220, 80), QColor(Qt::yellow));
        QCOMPARE(colourAt(205, 100), QColor(Qt::yellow));

        // Shown, the badge paints inside the leaf, and the leaf's own mark stays.
        QCOMPARE(colourAt(258, 148), QColor(Qt::darkGreen));
        badge->show();
        QTRY_COMPARE(colourAt(258, 148), QColor(Qt::blue));
        QCOMPARE(colourAt(285, 155), QColor(Qt::red));
        badge->hide();
        QTRY_COMPARE(colourAt(258, 148), QColor(Qt::darkGreen));
        QCOMPARE(colourAt(285, 155), QColor(Qt::red));
    }

    void symbolsComeFromTheIconTheme()
    {
        for (const QString &name : {u"checkmark"_s, u"checkmark.circle.fill"_s, u"arrow.uturn.backward"_s,
                                    u"chevron.up.chevron.down"_s, u"waveform"_s, u"film"_s, u"doc.richtext"_s,
                                    u"doc.text"_s, u"text.alignleft"_s, u"captions.bubble"_s,
                                    u"doc.on.clipboard"_s, u"mic"_s}) {
            QVERIFY2(!symbolIcon(name).isNull(), qPrintable(name));
        }
        QVERIFY(symbolIcon(u"no.such.symbol"_s).isNull());

        // Painted in the colour asked for, whatever colour the theme drew it in.
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintSymbol(painter, QRectF(0, 0, 32, 32), u"checkmark.circle.fill"_s, QColor(0xD9, 0x30, 0x25));
        painter.end();
        const QColor centre = image.pixelColor(16, 8);
        QCOMPARE(centre.alpha(), 255);
        QCOMPARE(centre.rgb(), QColor(0xD9, 0x30, 0x25).rgb());
    }
};

PELKO_TEST(SurfacesTest)

} // namespace pelko

#include "tst_surfaces.moc"
