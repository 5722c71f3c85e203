/*
 * Checks which glass tone a theme and colour scheme give, the gradients, colours and widths
 * derived from a tone, and the glass painted with it. The picture tests map a frame of the loader
 * motion into points, paint it with paintGlass() into an image of two device pixels per point, and
 * read pixels back. The shadow tests work one level lower: they take a shape's coverage, add a
 * shadow to a layer over it, and compare the layer's alpha with a plain blur of the same coverage.
 * The theme store is shared by the process, so it is reset after each test.
 */
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "ui/kit/shadow.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/glass_effects.h"
#include "ui/onboarding/glass_tone.h"
#include "ui/onboarding/pelko_loader_motion.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_glass_tone_detail {

// Design units to points on a canvas of 7/6 × 112 points, as the loading view's loader draws.
constexpr qreal kCanvas = 112 * 7.0 / 6.0;
// Comes to about 0.1027 points per design unit, so 410 units are about 42.1 points.
constexpr qreal kScale = kCanvas / 1400 * 1.1;

// Points are scaled first and then moved, because QTransform applies the last call first, so the
// design origin lands on `centre`. With centre (70, 70), the point (100, 410) maps to about (80.3,
// 112.1).
QTransform designTransform(QPointF centre)
{
    QTransform T;
    T.translate(centre.x(), centre.y());
    T.scale(kScale, kScale);
    return T;
}

QColor backdrop(bool dark)
{
    // This QColor constructor ignores the alpha byte, so both colours are opaque and painted
    // pixels can be compared with them exactly.
    return dark ? QColor(0x1C1C1E) : QColor(0xEEF3FA);
}

// The largest difference of any channel between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    // The loops follow the size of `a` and read `b` at the same places, so `b` must be at least as
    // large, and both need a 32-bit format. Premultiplied values are compared as stored.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            largest = std::max({largest, std::abs(qRed(left[x]) - qRed(right[x])),
                                std::abs(qGreen(left[x]) - qGreen(right[x])), std::abs(qBlue(left[x]) - qBlue(right[x])),
                                std::abs(qAlpha(left[x]) - qAlpha(right[x]))});
    }
    return largest;
}

} // namespace tst_glass_tone_detail

class GlassToneTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after failed tests too, so the Sage theme set in forSchemeFollowsTheThemeInEffect()
    // cannot leak into the next one.
    void cleanup() { ThemeStore::shared().restoreChosen(ColorTheme::theme(std::nullopt)); }

    void toneLookups_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("id");
        QTest::addColumn<quint32>("first");
        QTest::addColumn<quint32>("last");
        QTest::addColumn<quint32>("glow");
        // A theme name without a tone of its own is expected to fall back to PelkoBlue, in the
        // light or dark variant asked for.
        QTest::newRow("unknown, light") << u"Nowhere"_s << false << u"PelkoBlue"_s << 0x8AB0FAu << 0x4E83F8u
                                        << 0xDCEAFFu;
        QTest::newRow("unknown, dark") << u"Nowhere"_s << true << u"PelkoBlue"_s << 0xA1B9E6u << 0x5771AEu
                                       << 0xBAC8E2u;
        QTest::newRow("Sage, dark") << u"Sage"_s << true << u"Sage"_s << 0xC4CBB8u << 0x879A82u << 0xCFD6CCu;
        QTest::newRow("AuroraNight, light") << u"AuroraNight"_s << false << u"AuroraNight"_s << 0x89CFCAu
                                            << 0x568CA5u << 0xC5ECE8u;
    }
    void toneLookups()
    {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        QFETCH(QString, id);
        QFETCH(quint32, first);
        QFETCH(quint32, last);
        QFETCH(quint32, glow);
        const GlassTone &tone = GlassTone::forTheme(theme, dark);
        QCOMPARE(tone.id, id);
        QCOMPARE(tone.stops.front(), first);
        QCOMPARE(tone.stops.back(), last);
        QCOMPARE(tone.glow, glow);
        QCOMPARE(tone.dark, dark);
    }

    void forSchemeFollowsTheThemeInEffect()
    {
        ThemeStore::shared().restoreChosen(ColorTheme::theme(u"Sage"_s));
        QCOMPARE(GlassTone::forScheme(ColorScheme::dark).id, u"Sage"_s);
        QVERIFY(GlassTone::forScheme(ColorScheme::dark).dark);
        QVERIFY(!GlassTone::forScheme(ColorScheme::light).dark);
        // An unknown scheme counts as light.
        QVERIFY(!GlassTone::forScheme(ColorScheme::unknown).dark);
        // Both lists must start with PelkoBlue, the tone that toneLookups() expects for an unknown
        // theme.
        for (const auto *tones : {&GlassTone::lightTones(), &GlassTone::darkTones()})
            QCOMPARE(tones->front().id, u"PelkoBlue"_s);
    }

    void stepValues()
    {
        const std::array<quint32, 5> colours{0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0};
        const std::array<qreal, 3> locations{0, 0.5, 1};
        // There are as many stops as locations, so three of the five colours are enough here. Stop
        // 1 pairs location 0.5 with the second colour, 0x405060.
        const QGradientStops stops = glassGradientStops(colours, locations, 0.5);
        QCOMPARE(stops.size(), 3);
        QCOMPARE(stops.at(1).first, 0.5);
        // The mask drops the alpha byte, which is checked on its own below. That check needs a
        // tolerance because QColor stores alpha as a 16-bit integer, which cannot hold 0.5
        // exactly.
        QCOMPARE(stops.at(1).second.rgb() & 0xFFFFFF, 0x405060u);
        QVERIFY(std::abs(stops.at(1).second.alphaF() - 0.5) < 1e-3);

        const QGradientStops &sheen = glassSheenGradient();
        QCOMPARE(sheen.size(), 17);
        QCOMPARE(sheen.front().second.alpha(), 0);
        QCOMPARE(sheen.back().second.alpha(), 0);
        // Index 8 is the middle of the 17 stops: the sheen is clear at both ends and 0.34 opaque
        // at its centre.
        QVERIFY(std::abs(sheen.at(8).second.alphaF() - 0.34) < 0.003);

        const GlassTone &light = GlassTone::forTheme(u"PelkoBlue", false);
        const GlassTone &dark = GlassTone::forTheme(u"PelkoBlue", true);
        // The light tone has one layer more than the dark one, and its first layer is a caustic.
        QCOMPARE(glassHighlightLayers(light, 1).size(), size_t(5));
        QCOMPARE(glassHighlightLayers(dark, 1).size(), size_t(4));
        QVERIFY(glassHighlightLayers(light, 1).front().caustic);
        QCOMPARE(glassHighlightLayers(light, 1).back().color, light.color(4, 0.55));

        // For a light tone, shadow and glow use the same colour, index 5, and differ in alpha: 0.1
        // and 0.08 for an input of 0.5. A dark tone's shadow is black instead.
        QCOMPARE(glassShadowColor(light, 0.5), light.color(5, 0.1));
        QCOMPARE(glassGlowColor(light, 0.5), light.color(5, 0.08));
        QCOMPARE(glassShadowColor(dark, 1), QColor::fromRgbF(0, 0, 0, 0.45f));
        // The three results fit eight times the input, held between 0.8 and 3: 0.05 would give 0.4
        // and is raised to 0.8, 1 would give 8 and is cut to 3, and 0.2 gives 1.6 as it is.
        QCOMPARE(glassRimWidth(0.05), 0.8);
        QCOMPARE(glassRimWidth(1), 3.0);
        QCOMPARE(glassRimWidth(0.2), 1.6);
    }

    // The still L, the ring and the check, in three tones, light and dark, with the full glass and flat.
    void glassPictures()
    {
        using namespace tst_glass_tone_detail;
        const PelkoLoaderMotion running;
        const PelkoLoaderMotion finishing = PelkoLoaderMotion::finishing(2.0);
        // The last shape is taken at the finishing motion's own end phase, so it stays the final
        // frame if the length of the motion changes.
        const std::array<QPainterPath, 3> shapes{running.frame(0).path, running.frame(2.2).path,
                                                 finishing.frame(finishing.endPhase()).path};
        const std::array<QString, 3> themes{u"PelkoBlue"_s, u"Sage"_s, u"ObsidianGold"_s};
        const qreal cell = 140;
        for (const bool dark : {false, true}) {
            // Six columns by three rows of 140 points make 840 × 420 points, or 1680 × 840 pixels.
            // The painter works in points, but pixelColor() below takes device pixels.
            QImage picture(QSize(int(cell * 6), int(cell * 3)) * 2, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(2);
            picture.fill(backdrop(dark));
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            for (size_t row = 0; row < themes.size(); ++row) {
                const GlassTone &tone = GlassTone::forTheme(themes[row], dark);
                for (size_t shape = 0; shape < shapes.size(); ++shape) {
                    for (const GlassFinish finish : {GlassFinish::full, GlassFinish::flat}) {
                        // Full and flat stand side by side: shape 1 has its full glass in column 2
                        // and its flat one in column 3. The check of the flat glass below relies
                        // on this step of one cell.
                        const size_t column = shape * 2 + (finish == GlassFinish::flat ? 1 : 0);
                        const QPointF centre((column + 0.5) * cell, (row + 0.5) * cell);
                        const QTransform T = designTransform(centre);
                        paintGlass(painter, T.map(shapes[shape]), T, tone, kScale, finish);
                    }
                }
            }
            painter.end();
            // Saved before the checks, so the picture is there to look at when one of them fails.
            picture.save(test::artifactsFolder() + u"/glass-steps-"_s + (dark ? u"dark"_s : u"light"_s) + u".png"_s);

            // The steps stay on and around the shape: a corner of the cell is untouched.
            QCOMPARE(picture.pixelColor(4, 4), backdrop(dark));
            // Under the still L's bar the drop shadow darkens the backdrop; the flat one casts none.
            const QPointF centre(0.5 * cell, 0.5 * cell);
            // About (80.3, 115.1) in points, 3 points below the mapped design point. Doubled and
            // rounded, that is pixel (161, 230).
            const QPointF underBar = designTransform(centre).map(QPointF(100, 410)) + QPointF(0, 3);
            const QColor shaded = picture.pixelColor((underBar * 2).toPoint());
            QVERIFY2(shaded.lightness() < backdrop(dark).lightness(), qPrintable(shaded.name()));
            // The same spot one cell to the right, in the flat column. Without a shadow it has to
            // be the backdrop exactly.
            const QColor flat = picture.pixelColor(((underBar + QPointF(cell, 0)) * 2).toPoint());
            QCOMPARE(flat, backdrop(dark));
        }
    }

    // A wide shadow is blurred on a smaller picture: it must land where a full-size blur puts it, with the same
    // strength, and stay outside the shape.
    void wideShadowMatchesAFullSizeBlur()
    {
        // Gives the painter its size and pixel ratio only; nothing is drawn here, and the result
        // is read from the layer.
        QImage target(QSize(400, 400), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(2);
        QPainter painter(&target);
        QPainterPath shape;
        shape.addRect(QRectF(60, 50, 60, 90));
        const qreal radius = 24; // a deviation of 24 device pixels
        const QPointF offset(0, 10);
        // The pad widens the coverage beyond the shape, so that the blurred and moved shadow has
        // room in it.
        const PathCoverage coverage = pathCoverage(painter, shape, shadowPad(painter, radius, offset));
        EffectLayer layer = layerOver(painter, coverage);
        // With opaque black, the alpha of the layer is the strength of the shadow itself.
        addShadow(layer, coverage, QColor(0, 0, 0), radius, offset, ShadowSide::outside);

        QImage reference = coverage.alpha.copy();
        // blurAlpha() counts in device pixels and takes the deviation. The deviation is half the
        // radius, and two pixels make a point, so the same number serves both calls.
        blurAlpha(reference, radius);
        // The offset of 10 points in device pixels.
        const int shift = 20;
        int worst = 0;
        // Every seventh pixel in both directions is enough for a shadow this smooth.
        for (int y = 0; y < reference.height(); y += 7) {
            for (int x = 0; x < reference.width(); x += 7) {
                const int from = y - shift;
                const int blurred = from >= 0 ? reference.constScanLine(from)[x] : 0;
                // Keeps the part outside the shape. Full coverage leaves nothing, and on an edge
                // with coverage 51 a blurred value of 100 becomes 100 × 204 / 255 = 80.
                const int expected = blurred * (255 - coverage.alpha.constScanLine(y)[x]) / 255;
                const int got = qAlpha(reinterpret_cast<const QRgb *>(layer.image.constScanLine(y))[x]);
                worst = std::max(worst, std::abs(got - expected));
            }
        }
        QVERIFY2(worst <= 6, qPrintable(QString::number(worst)));
    }

    // Shadows of one deviation share one blur of the coverage, whichever side they keep and however far they move;
    // a narrow blur covers only what the shape reaches. Each must still be the coverage blurred, moved and kept on
    // its side, with another shadow of the deviation made first.
    void sharedBlursGiveEachShadowItsOwn_data()
    {
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<int>("tolerance");
        // The narrow blurs may be off by 2 of 255. The wide ones get 6, the same limit as in
        // wideShadowMatchesAFullSizeBlur().
        QTest::newRow("narrow inside, moved") << 1.5 << QPointF(3, 4) << true << 2;
        QTest::newRow("narrow outside, moved far") << 1.5 << QPointF(-30, 0) << false << 2;
        // Moves the shadow by 40 device pixels with a deviation of 0.8, so much of the shape reads
        // where the blur has nothing and must get the full inside shadow.
        QTest::newRow("narrow inside, moved beyond its reach") << 0.8 << QPointF(0, -20) << true << 2;
        QTest::newRow("wide inside") << 9.0 << QPointF(0, -10) << true << 6;
        QTest::newRow("wide outside") << 9.0 << QPointF(0, 8) << false << 6;
    }

    void sharedBlursGiveEachShadowItsOwn()
    {
        QFETCH(qreal, radius);
        QFETCH(QPointF, offset);
        QFETCH(bool, inside);
        QFETCH(int, tolerance);
        QImage target(QSize(400, 400), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(2);
        QPainter painter(&target);
        // An L: a shape with an inner corner and a clear part inside its bounds.
        QPainterPath shape;
        shape.addRect(QRectF(60, 40, 30, 110));
        shape.addRect(QRectF(60, 120, 90, 30));
        // One pad for all rows, made for a radius of 34 where the rows use at most 9, so the
        // coverage is much larger than a narrow blur needs.
        const PathCoverage coverage = pathCoverage(painter, shape, shadowPad(painter, 34, QPointF(0, 34)));
        EffectLayer other = layerOver(painter, coverage);
        // Uses the same radius with the opposite offset and side, and its layer is not read. If it
        // changed a blur that both share, the shadow checked below would come out wrong.
        addShadow(other, coverage, QColor(0, 0, 0), radius, -offset,
                  inside ? ShadowSide::outside : ShadowSide::inside);
        EffectLayer layer = layerOver(painter, coverage);
        addShadow(layer, coverage, QColor(0, 0, 0), radius, offset, inside ? ShadowSide::inside : ShadowSide::outside);

        QImage reference = coverage.alpha.copy();
        blurAlpha(reference, radius);
        const QPoint shift = (offset * 2).toPoint();
        int worst = 0;
        for (int y = 0; y < reference.height(); ++y) {
            for (int x = 0; x < reference.width(); ++x) {
                const QPoint from(x - shift.x(), y - shift.y());
                // Places outside the picture count as unblurred, that is 0. For an inside shadow
                // this means full strength.
                const int blurred = reference.rect().contains(from) ? reference.constScanLine(from.y())[from.x()] : 0;
                const int clip = coverage.alpha.constScanLine(y)[x];
                // An inside shadow falls where the moved blur is missing: a blurred value of 55
                // under full coverage gives 200. Outside, the same 55 with no coverage stays 55.
                const int expected = inside ? (255 - blurred) * clip / 255 : blurred * (255 - clip) / 255;
                const int got = qAlpha(reinterpret_cast<const QRgb *>(layer.image.constScanLine(y))[x]);
                worst = std::max(worst, std::abs(got - expected));
            }
        }
        QVERIFY2(worst <= tolerance, qPrintable(QString::number(worst)));
    }

    // The composed shadows of a picture are kept for its next frame: another tone, another place or another
    // shape must not get them.
    void keptShadowsFollowTheirPicture()
    {
        using namespace tst_glass_tone_detail;
        const PelkoLoaderMotion running;
        const QPainterPath still = running.frame(0).path;
        const auto paint = [&](const QString &theme, QPointF centre, const QPainterPath &path) {
            QImage picture(QSize(280, 140) * 2, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(2);
            // A clear ground leaves nothing but the glass and its shadows in the picture, so moved
            // copies can be compared directly.
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            const QTransform T = designTransform(centre);
            paintGlass(painter, T.map(path), T, GlassTone::forTheme(theme, false), kScale, GlassFinish::full);
            return picture;
        };
        const QImage blue = paint(u"PelkoBlue"_s, QPointF(70, 70), still);
        const QImage sage = paint(u"Sage"_s, QPointF(70, 70), still);
        QVERIFY(sage != blue);
        // The first picture again after another tone at the same place. It must match to the last
        // bit, whether its shadows were kept or made anew.
        QCOMPARE(paint(u"PelkoBlue"_s, QPointF(70, 70), still), blue);
        // Moved by 70 points: the same picture 140 device pixels to the right.
        const QImage moved = paint(u"PelkoBlue"_s, QPointF(140, 70), still);
        // Compares the 420 columns both pictures have in common after the move. Rounding may
        // differ at the new place, hence the tolerance of 2.
        QVERIFY(largestDifference(moved.copy(140, 0, 420, 280), blue.copy(0, 0, 420, 280)) <= 2);
        // Without the shift they have to differ; two empty pictures would pass the check above.
        QVERIFY(largestDifference(moved, blue) > 2);
        QVERIFY(paint(u"PelkoBlue"_s, QPointF(70, 70), running.frame(2.2).path) != blue);
    }
};

// The moc include below stands outside the namespace because moc writes the class name with its
// namespace already.
PELKO_TEST(GlassToneTest)

} // namespace pelko

#include "tst_glass_tone.moc"
