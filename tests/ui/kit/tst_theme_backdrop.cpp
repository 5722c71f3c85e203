/*
 * Renders the theme backdrop to an image and compares single pixels with colours worked out from
 * the theme's own corner pairs. A data-driven test takes each theme in both looks, and a second
 * test grabs one widget again and again while theme and look change under it. Both set the shared
 * ThemeStore and the look of the whole process, so cleanup() puts the default theme and the light
 * look back after each row.
 */
#include "core/settings.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/theme_backdrop.h"
#include "ui/kit/theme_store.h"
#include "kit_looks.h"

#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

namespace theme_backdrop_test {

// `over` laid on `under` at `alpha`, channel by channel.
QColor over(const QColor &under, ColorValue top, double alpha)
{
    const QColor colour = QColor::fromRgb(QRgb(top));
    // Laying 200 on 100 at 0.152 gives 84.8 + 30.4 = 115.2, rounded to 115.
    const auto mix = [alpha](int a, int b) { return int(std::lround(a * (1 - alpha) + b * alpha)); };
    return QColor(mix(under.red(), colour.red()), mix(under.green(), colour.green()),
                  mix(under.blue(), colour.blue()));
}

bool near(const QColor &a, const QColor &b)
{
    // Up to 3 steps per channel are allowed, since the painted gradient and the sum in over() may
    // round differently; alpha is not compared.
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

} // namespace theme_backdrop_test

class ThemeBackdropTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { Settings::setStandard(std::make_shared<Settings>()); }
    void cleanup()
    {
        ThemeStore::shared().restoreChosen(ColorTheme::theme(std::nullopt));
        kit_test::useLook(u"light"_s);
    }

    void paintsEveryThemeInBothLooks_data()
    {
        QTest::addColumn<QString>("themeID");
        QTest::addColumn<QString>("look");
        for (const ColorTheme &theme : ColorTheme::all()) {
            for (const QString &look : QStringList{u"light"_s, u"dark"_s})
                QTest::addRow("%s-%s", qPrintable(theme.id), qPrintable(look)) << theme.id << look;
        }
    }
    void paintsEveryThemeInBothLooks()
    {
        QFETCH(QString, themeID);
        QFETCH(QString, look);
        const ColorTheme &theme = ColorTheme::theme(themeID);
        kit_test::useLook(look);
        ThemeStore::shared().restoreChosen(theme);
        ThemeBackdrop backdrop;
        backdrop.resize(660, 420);
        test::saveWidgetPng(&backdrop, u"theme-backdrop-"_s + themeID + u'-' + look);
        // The pixel positions below count device pixels, so they hit the corners only at a device
        // pixel ratio of 1, where the image is 660 by 420.
        const QImage picture = backdrop.grab().toImage();
        const bool dark = look == u"dark";

        if (theme.isDefault()) {
            // The window colour, the same everywhere.
            QCOMPARE(picture.pixelColor(0, 0), picture.pixelColor(330, 210));
            QCOMPARE(picture.pixelColor(0, 0), picture.pixelColor(659, 419));
            return;
        }
        // A corner shows its own glow, with a little of the corner below it (200 of a 495 reach away).
        const QList<ColorPair> corners = theme.backdropCorners();
        const auto side = [dark](const ColorPair &pair) { return dark ? pair.dark : pair.light; };
        // The reach is 0.75 * 660 = 495 and the lower corner is 420 away, so its glow still has 1
        // - 420 / 495, about 0.152, of its strength here.
        const double below = 1 - 420.0 / (0.75 * 660);
        // Corners 0 and 1 are the top pair, 2 and 3 the ones below them. The lower glow is the
        // upper layer of the mix, so swapping the two arguments would change the result.
        const QColor topLeading =
            theme_backdrop_test::over(QColor::fromRgb(QRgb(side(corners[0]))), side(corners[2]), below);
        const QColor topTrailing =
            theme_backdrop_test::over(QColor::fromRgb(QRgb(side(corners[1]))), side(corners[3]), below);
        QVERIFY2(theme_backdrop_test::near(picture.pixelColor(0, 0), topLeading),
                 qPrintable(picture.pixelColor(0, 0).name() + u" vs "_s + topLeading.name()));
        QVERIFY2(theme_backdrop_test::near(picture.pixelColor(659, 0), topTrailing),
                 qPrintable(picture.pixelColor(659, 0).name() + u" vs "_s + topTrailing.name()));
    }

    void aRepaintFollowsTheThemeAndTheLook()
    {
        ThemeBackdrop backdrop;
        backdrop.resize(120, 80);
        ThemeStore::shared().restoreChosen(ColorTheme::theme(u"Dusk"_s));
        // grab() paints anew on every call, without a shown window, so each sample has to come
        // from the theme and look in force at that moment.
        const QColor duskLight = backdrop.grab().toImage().pixelColor(0, 0);
        kit_test::useLook(u"dark"_s);
        const QColor duskDark = backdrop.grab().toImage().pixelColor(0, 0);
        ThemeStore::shared().restoreChosen(ColorTheme::theme(u"Sage"_s));
        const QColor sageDark = backdrop.grab().toImage().pixelColor(0, 0);
        QVERIFY(duskLight != duskDark);
        QVERIFY(duskDark != sageDark);
        QVERIFY(duskDark.lightness() < duskLight.lightness());
    }
};

PELKO_TEST(ThemeBackdropTest)

} // namespace pelko

#include "tst_theme_backdrop.moc"
