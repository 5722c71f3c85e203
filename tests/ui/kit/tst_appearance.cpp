/*
 * Follows colours from a stored appearance mode or the desktop palette through Appearance to a
 * widget that paints with them. The tests share the process-wide Appearance, ThemeStore, settings
 * and palette and have no init or cleanup, so each one puts back what the next relies on, and the
 * first needs to start with no mode stored. Signal counts are compared right after a change
 * because the signals come at once; repaints come later and are waited for. The same widget also
 * draws the picture sheets of all listed themes.
 */
#include "core/settings.h"
#include "model/appearance_mode.h"
#include "support/test_registry.h"
#include "support/test_environment.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QApplication>
#include <QPainter>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pelko {
namespace appearance_test {

// Writes through the standard settings, the way a stored choice changes in the application, so the
// tests also cover Appearance noticing the change.
void setStoredMode(const QString &mode)
{
    Settings::standard().setString(AppearanceMode::kDefaultsKey, mode);
}

// Only the window, its text and the base colour are set; the other roles keep the values of a
// default palette.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    return palette;
}

// Every shared colour of the current theme on its window background, so a glance at the picture shows whether a
// theme's tints sit together and whether the dark look is dark throughout.
class SwatchStrip : public QWidget
{
public:
    SwatchStrip()
    {
        // With 18 columns this gives 110 + 18 * 48 + 8 = 982 by 56 pixels. The columns are 11
        // colours, 2 gradients, 4 day phases and 1 glass swatch, so adding a swatch means raising
        // kColumns too.
        resize(kLabel + kColumns * kStep + kMargin, kStep + kMargin);
        // Without this the strip would keep its old colours after a change of theme or look until
        // something else made it repaint.
        repaintOnColorChange(this);
    }
    // Counts every run of paintEvent, including those that grab() causes, so a test sets it to
    // zero before the change it wants to observe.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), themeWindowBackground().color());
        painter.setPen(dynamicColor(0x1D1D1F, 0xF5F5F7).color());
        painter.drawText(rect().adjusted(kMargin, 0, 0, 0), Qt::AlignVCenter, ThemeStore::shared().current().id);
        int column = 0;
        // Each call moves on by one column: the first swatch starts at x = 110, the second at 158.
        // A rectangle that is needed twice must therefore be kept in a variable.
        const auto next = [&] { return QRectF(kLabel + column++ * kStep, kMargin, kSwatch, kSwatch); };
        for (const AdaptiveColor &color :
             {themeSurfaceColor(), themePanelFill(), themePanelHoverFill(), themeControlBackground(), themeBrandLight(),
              themeBrandDeep(), themeSoftTint(), themeSelectedTint(), themeShadowColor(), dangerColor(),
              inactiveGlassTint()})
            swatch(painter, next(), QBrush(color.color()));
        for (const AdaptiveGradient &gradient : {themeBrandFill(), themeButtonGradient()}) {
            const QRectF rect = next();
            swatch(painter, rect, gradient.verticalBrush(rect));
            // Gloss over the top half, as the toolbar pill lays it.
            painter.fillRect(rect.adjusted(4, 4, -4, -kSwatch / 2), glossColor().color());
        }
        for (DayPhase phase : {DayPhase::morning, DayPhase::midday, DayPhase::evening, DayPhase::night}) {
            const QRectF rect = next().adjusted(6, 6, -6, -6);
            // The symbol's gradient has two colours, laid from the top left corner of the circle's
            // box to the bottom right.
            const auto stops = dayPhaseSymbolGradient(phase);
            QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
            gradient.setColorAt(0, stops[0].color());
            gradient.setColorAt(1, stops[1].color());
            // An earlier swatch leaves the hairline pen on the painter, and the circles would get
            // an outline without this.
            painter.setPen(Qt::NoPen);
            painter.setBrush(gradient);
            painter.drawEllipse(rect);
        }
        const QRectF glass = next();
        swatch(painter, glass, QBrush(themeBrandFill().colors().first().color()));
        painter.fillRect(glass.adjusted(6, 6, -6, -6), themeGlassTint(0.22).color());
        painter.setPen(QPen(hairlineColor().color(), 1));
        // A pen one pixel wide centred half a pixel above the bottom edge fills exactly the last
        // row of pixels.
        painter.drawLine(QPointF(kLabel, height() - 0.5), QPointF(width(), height() - 0.5));
    }

private:
    static constexpr int kColumns = 18;
    static constexpr int kSwatch = 40;
    static constexpr int kStep = 48;
    static constexpr int kMargin = 8;
    static constexpr int kLabel = 110;

    static void swatch(QPainter &painter, const QRectF &rect, const QBrush &brush)
    {
        QPainterPath path;
        path.addRoundedRect(rect, 8, 8);
        painter.fillPath(path, brush);
        // The outline keeps a swatch recognisable when its colour is close to the window
        // background.
        painter.setPen(QPen(hairlineColor().color(), 1));
        painter.drawPath(path);
    }
};

// The strip once per theme, stacked, saved under `name`.
QString saveAllThemes(SwatchStrip &strip, const QString &name)
{
    // Remembered because the loop changes the theme of the shared store, which the rest of the
    // process uses too.
    const QString chosen = ThemeStore::shared().current().id;
    const QStringList themes{u"PelkoBlue"_s, u"Porcelain"_s, u"DeepOcean"_s, u"Sage"_s,
                             u"Dusk"_s,      u"ObsidianGold"_s, u"Titanium"_s, u"AuroraNight"_s};
    // Eight strips of 56 pixels make a sheet 448 pixels high; the last one starts at 392.
    QImage sheet(strip.width(), strip.height() * int(themes.size()), QImage::Format_ARGB32);
    QPainter painter(&sheet);
    for (qsizetype i = 0; i < themes.size(); ++i) {
        ThemeStore::shared().adopt(ColorTheme::theme(themes.at(i)), Date::now());
        // grab() paints the widget immediately, so the strip shows the theme adopted just before,
        // with no wait for a paint event.
        painter.drawPixmap(0, int(i) * strip.height(), strip.grab());
    }
    painter.end();
    // Adopting the remembered theme again announces a colour change like any other, so callers
    // count signals only after this function has returned.
    ThemeStore::shared().adopt(ColorTheme::theme(chosen), Date::now());
    const QString path = test::artifactsFolder() + u'/' + name + u".png"_s;
    sheet.save(path, "PNG");
    return path;
}

} // namespace appearance_test

class AppearanceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsTheStoredChoice()
    {
        Appearance &appearance = Appearance::shared();
        // Nothing stored is the light look.
        QCOMPARE(appearance.colorScheme(), ColorScheme::light);
        QSignalSpy scheme(&appearance, &Appearance::colorSchemeChanged);
        QSignalSpy colors(&appearance, &Appearance::colorsChanged);
        // The first value is for the light look, the second for the dark one. The choice is made
        // on each call of color(), which is why this one object can be checked in both looks.
        const AdaptiveColor color = dynamicColor(0x102030, 0xD0E0F0);

        appearance_test::setStoredMode(u"dark"_s);
        QCOMPARE(Appearance::currentColorScheme(), ColorScheme::dark);
        QCOMPARE(color.color(), QColor(0xD0, 0xE0, 0xF0));
        QCOMPARE(scheme.size(), 1);
        QCOMPARE(colors.size(), 1);

        // Another value with the same look, and an unrelated key, change nothing.
        Settings::standard().setString(u"app.language"_s, u"en"_s);
        // The dark palette has to be there before the mode becomes \"system\". With a light
        // palette that step would turn the look light and send a signal.
        QApplication::setPalette(appearance_test::darkPalette());
        appearance_test::setStoredMode(u"system"_s);
        QCOMPARE(scheme.size(), 1);
        QCOMPARE(colors.size(), 1);

        appearance_test::setStoredMode(u"light"_s);
        QCOMPARE(Appearance::currentColorScheme(), ColorScheme::light);
        QCOMPARE(color.color(), QColor(0x10, 0x20, 0x30));
        QCOMPARE(scheme.size(), 2);
        // The stored mode is light by now, so resetting the palette does not change the look. The
        // next test needs a light palette to start from.
        QApplication::setPalette(QPalette());
    }

    void systemFollowsTheDesktopPalette()
    {
        Appearance &appearance = Appearance::shared();
        const QPalette original = QApplication::palette();
        // A stored text that is no mode follows the desktop as well.
        appearance_test::setStoredMode(u"sepia"_s);
        // Light comes from the desktop palette here, as the same stored text gives dark once the
        // palette is dark.
        QCOMPARE(appearance.colorScheme(), ColorScheme::light);
        QSignalSpy scheme(&appearance, &Appearance::colorSchemeChanged);

        QApplication::setPalette(appearance_test::darkPalette());
        QCOMPARE(appearance.colorScheme(), ColorScheme::dark);
        QCOMPARE(scheme.size(), 1);

        // A palette change that keeps the look is no change of colours.
        QPalette darker = appearance_test::darkPalette();
        // Still a dark window colour, only a darker one, so the look stays dark and the count
        // stays at one.
        darker.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        QApplication::setPalette(darker);
        QCOMPARE(scheme.size(), 1);

        // A fixed choice ignores the desktop.
        appearance_test::setStoredMode(u"light"_s);
        // The palette was dark already, but the look had just turned light through the stored
        // mode; setting a dark palette again must not pull it back.
        QApplication::setPalette(appearance_test::darkPalette());
        QCOMPARE(appearance.colorScheme(), ColorScheme::light);
        QApplication::setPalette(original);
    }

    void themeAndLookChangesRepaintAndRender()
    {
        appearance_test::SwatchStrip strip;
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        // The first sheet is made in the light look, which the previous test left stored.
        QVERIFY(QFile::exists(appearance_test::saveAllThemes(strip, u"theme-swatches-light"_s)));

        // The spy is created after the sheet is saved, because saving adopts one theme after
        // another and would fill it with signals.
        QSignalSpy colors(&Appearance::shared(), &Appearance::colorsChanged);
        strip.paints = 0;
        ThemeStore::shared().adopt(ColorTheme::theme(u"Titanium"), Date::now());
        QCOMPARE(colors.size(), 1);
        // The signal arrives during adopt, but the widget only schedules its repaint, so the count
        // rises once the event loop runs.
        QTRY_VERIFY(strip.paints > 0);
        ThemeStore::shared().adopt(ColorTheme::theme(ColorTheme::kDefaultId), Date::now());

        strip.paints = 0;
        appearance_test::setStoredMode(u"dark"_s);
        QTRY_VERIFY(strip.paints > 0);
        // The default theme's window and control backgrounds are the palette's, which the shell makes dark too.
        const QPalette original = QApplication::palette();
        // Set before the dark sheet is drawn and taken back right after it, so the palette-based
        // backgrounds match the dark look in the picture.
        QApplication::setPalette(appearance_test::darkPalette());
        QVERIFY(QFile::exists(appearance_test::saveAllThemes(strip, u"theme-swatches-dark"_s)));
        QApplication::setPalette(original);
        // Leaves the light look stored in the shared settings, as the test found it.
        appearance_test::setStoredMode(u"light"_s);
    }
};

PELKO_TEST(AppearanceTest)

} // namespace pelko

#include "tst_appearance.moc"
