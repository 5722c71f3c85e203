/*
 * Pins the colours that the theme functions return, as text pairs of a light and a dark value.
 * Each test sets a theme on the shared ThemeStore through useTheme(), calls the colour functions,
 * which read the theme in effect, and compares the result with literal values. The theme outlives
 * a test, so cleanup() goes back to the default after every data row, and tests that begin without
 * useTheme() count on that. Colours whose alpha matters are compared as numbers, because the text
 * form leaves alpha out.
 */
#include "support/test_registry.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPalette>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {
namespace theme_colors_test {

// "#RRGGBB / #RRGGBB", so a failing row shows both values the way the colour tables write them.
QString pairText(const AdaptiveColor &color)
{
    // HexRgb drops the alpha channel, so two colours that differ only in opacity give the same
    // text. name() writes lower-case digits, hence toUpper() to match the tables.
    const auto hex = [](const QColor &c) { return c.name(QColor::HexRgb).toUpper(); };
    return hex(color.light()) + u" / "_s + hex(color.dark());
}

AdaptiveColor tint(const QString &name)
{
    // The table holds function pointers, not colours: it is built once, but each lookup calls the
    // function again and so sees the theme set just before.
    static const QHash<QString, AdaptiveColor (*)()> tints{
        {u"surface"_s, themeSurfaceColor},     {u"panel"_s, themePanelFill},
        {u"hover"_s, themePanelHoverFill},     {u"brandLight"_s, themeBrandLight},
        {u"brandDeep"_s, themeBrandDeep},      {u"soft"_s, themeSoftTint},
        {u"selected"_s, themeSelectedTint},    {u"shadow"_s, themeShadowColor},
        {u"window"_s, themeWindowBackground}, {u"control"_s, themeControlBackground},
    };
    // The name has to be in the table. For any other, value() returns a null pointer and the call
    // goes through it, so a new tint needs its entry here before a row can use it.
    return tints.value(name)();
}

void useTheme(QStringView id)
{
    // adopt() sets the theme directly with a time, without the icon flag that choose() takes. The
    // time plays no part in the colours.
    ThemeStore::shared().adopt(ColorTheme::theme(id), Date::now());
}

} // namespace theme_colors_test

class ThemeColorsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each data row, not just after each function, so every row starts
    // from the default theme whatever the one before it set.
    void cleanup() { theme_colors_test::useTheme(ColorTheme::kDefaultId); }

    void tintsOfEachTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("tint");
        QTest::addColumn<QString>("expected");
        // Adds one row per tint, named after theme and tint, such as "Sage hover", so a failure
        // points at a single colour. The strings are converted to QString because QFETCH needs
        // exactly the type of the column.
        const auto rows = [](const QString &theme, std::initializer_list<std::pair<const char *, const char *>> list) {
            for (const auto &[tint, expected] : list)
                QTest::addRow("%s %s", qPrintable(theme), tint)
                    << theme << QString::fromLatin1(tint) << QString::fromLatin1(expected);
        };
        // The default theme's own pairs, not the formulas applied to its brand colour.
        rows(u"PelkoBlue"_s, {{"surface", "#F7FAFD / #1D1D1F"},
                              {"panel", "#F4F5F7 / #26272B"},
                              {"hover", "#ECEEF1 / #2E2F34"},
                              {"brandLight", "#1FB5D8 / #3AB4CF"},
                              {"brandDeep", "#2477E3 / #5C9CEC"},
                              {"soft", "#EBF4FF / #1B2A3D"},
                              {"selected", "#DCEBFF / #22385A"},
                              {"shadow", "#37383A / #000000"}});
        // Unlike the default theme, Sage also lists window and control. For the default those two
        // come from the platform palette, which has no fixed value to write down;
        // defaultBackgroundsAreThePalettes() checks them.
        rows(u"Sage"_s, {{"surface", "#EDF2EE / #222B28"},
                         {"panel", "#E5EAEA / #252F2E"},
                         {"hover", "#DEE4E5 / #293331"},
                         {"brandLight", "#7A9E8F / #ABCFBE"},
                         {"brandDeep", "#46715F / #A8CEBC"},
                         {"soft", "#EDF2F0 / #303736"},
                         {"selected", "#D5E0DB / #3D4845"},
                         {"shadow", "#363837 / #000000"},
                         {"window", "#EAF0EA / #101D18"},
                         {"control", "#F6F9F8 / #1E2E28"}});
        // Gold mixes its light values toward #C9A14A, not toward its brandL; brand tints still use brandL.
        rows(u"ObsidianGold"_s, {{"surface", "#F8F4E9 / #2C2822"},
                                 {"panel", "#F0EDE7 / #312D27"},
                                 {"brandLight", "#B5975C / #EAD098"},
                                 {"soft", "#F5F1E9 / #3C382F"},
                                 {"shadow", "#393835 / #000000"},
                                 {"window", "#F6F0E2 / #1B1712"},
                                 {"control", "#FAF7EF / #2F291E"}});
        // DeepOcean's dark backdrop is its page colour itself.
        rows(u"DeepOcean"_s, {{"surface", "#E7F0F5 / #152834"},
                              {"window", "#E3EFF4 / #03192B"},
                              {"control", "#F3F7F9 / #0A2A3D"}});
        // The rows for a theme need not cover every tint; a tint left out is simply not checked
        // for that theme.
        rows(u"Porcelain"_s, {{"selected", "#D1DCF3 / #374052"},
                              {"brandDeep", "#3864BA / #93B1E9"},
                              {"window", "#F2F4F8 / #0E1524"},
                              {"control", "#F9FBFE / #1A2437"}});
    }
    void tintsOfEachTheme()
    {
        QFETCH(QString, theme);
        QFETCH(QString, tint);
        QFETCH(QString, expected);
        theme_colors_test::useTheme(theme);
        QCOMPARE(theme_colors_test::pairText(theme_colors_test::tint(tint)), expected);
    }

    void leavingAThemeGivesTheDefaultPairsBack()
    {
        // Evaluates the eight tints afresh on each call, so the same lambda gives a snapshot
        // before, during and after the change of theme. Window and control are left out.
        const auto all = [] {
            QStringList pairs;
            for (const char *name : {"surface", "panel", "hover", "brandLight", "brandDeep", "soft", "selected", "shadow"})
                pairs << theme_colors_test::pairText(theme_colors_test::tint(QString::fromLatin1(name)));
            return pairs;
        };
        // Taken without setting a theme first, so this relies on the default being in effect at
        // the start.
        const QStringList defaults = all();
        theme_colors_test::useTheme(u"Dusk");
        // Without this check the last comparison would also pass if useTheme() had no effect at
        // all. It is enough that one of the eight pairs differs.
        QVERIFY(all() != defaults);
        theme_colors_test::useTheme(u"PelkoBlue");
        QCOMPARE(all(), defaults);
    }

    void defaultBackgroundsAreThePalettes()
    {
        const QPalette palette = QGuiApplication::palette();
        // A palette colour has one value for the current look, so it is wrapped by fixed() before
        // it can be compared with an adaptive colour.
        QCOMPARE(themeWindowBackground(), AdaptiveColor::fixed(palette.color(QPalette::Window)));
        QCOMPARE(themeControlBackground(), AdaptiveColor::fixed(palette.color(QPalette::Base)));
    }

    void onlyGoldHasThreeStopGradients_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QStringList>("brandFill");
        QTest::addColumn<QStringList>("button");
        // Each string is one stop, first to last, written as light / dark. Gold has three stops in
        // both gradients; the other rows have a single brand colour and two button stops.
        QTest::newRow("gold") << u"ObsidianGold"_s
                              << QStringList{u"#E0BC6E / #FCEFCB"_s, u"#C9A253 / #E6C786"_s, u"#AE8434 / #C9A253"_s}
                              << QStringList{u"#FCEFCB / #F7E4B2"_s, u"#E6C786 / #DDB96F"_s, u"#C9A253 / #C9A253"_s};
        QTest::newRow("default") << u"PelkoBlue"_s << QStringList{u"#2F86F6 / #4A8FE7"_s}
                                 << QStringList{u"#4B97FA / #6BA6FF"_s, u"#2F7EF2 / #4689F5"_s};
        QTest::newRow("titanium") << u"Titanium"_s << QStringList{u"#6C7682 / #CDD3DA"_s}
                                  << QStringList{u"#A9B2BC / #FAFBFC"_s, u"#6A747F / #AEB6BF"_s};
    }
    void onlyGoldHasThreeStopGradients()
    {
        QFETCH(QString, theme);
        QFETCH(QStringList, brandFill);
        QFETCH(QStringList, button);
        theme_colors_test::useTheme(theme);
        const auto texts = [](const AdaptiveGradient &gradient) {
            QStringList list;
            for (const AdaptiveColor &color : gradient.colors())
                list << theme_colors_test::pairText(color);
            return list;
        };
        QCOMPARE(texts(themeBrandFill()), brandFill);
        // A fill counts as plain exactly when it has one colour: true for the default and
        // Titanium, false for gold with its three.
        QCOMPARE(themeBrandFill().isPlain(), brandFill.size() == 1);
        QCOMPARE(texts(themeButtonGradient()), button);

        // Stops are spread evenly from top to bottom.
        const QLinearGradient gradient =
            themeButtonGradient().linearGradient(QPointF(0, 0), QPointF(0, 10), ColorScheme::dark);
        // An even spread puts gold's stops at 0, 0.5 and 1, and those of a two-stop button at 0
        // and 1. Compared are the number of stops, the position of the last and the dark colour of
        // the first, since the gradient was asked for in the dark scheme.
        QCOMPARE(gradient.stops().size(), button.size());
        QCOMPARE(gradient.stops().last().first, 1.0);
        QCOMPARE(gradient.stops().first().second, themeButtonGradient().colors().first().dark());
    }

    void glassTintIsBlackInTheDarkAndThemedWhiteInTheLight()
    {
        // The argument is the opacity of the light side only. At 0 the light value is fully
        // transparent, while the dark one is still black at 46 of 255, about 18 percent.
        const AdaptiveColor clear = themeGlassTint(0);
        QCOMPARE(clear.light().alpha(), 0);
        QCOMPARE(clear.dark().rgba(), qRgba(0, 0, 0, 46));

        theme_colors_test::useTheme(u"DeepOcean");
        const AdaptiveColor tint = themeGlassTint(0.2);
        // rgb() ignores the colour's own alpha, so hue and opacity are checked apart: 0.2 * 255 =
        // 51 for the alpha on the next line.
        QCOMPARE(tint.light().rgb(), QColor(0xE8, 0xF0, 0xF4).rgb());
        QCOMPARE(tint.light().alpha(), 51);
        // Here both the theme and the argument differ from the first call, and the dark side still
        // has to be the same.
        QCOMPARE(tint.dark(), clear.dark());
    }

    void fixedColours()
    {
        // Hairline and gloss are mostly transparent, so they are compared with rgba(); pairText()
        // would show plain black or white and miss a changed opacity.
        QCOMPARE(hairlineColor().light().rgba(), qRgba(0, 0, 0, 18));
        QCOMPARE(hairlineColor().dark().rgba(), qRgba(255, 255, 255, 18));
        QCOMPARE(theme_colors_test::pairText(dividerColor()), u"#E6E6E3 / #3A3A3D"_s);
        QCOMPARE(theme_colors_test::pairText(dangerColor()), u"#D93025 / #FF5A4F"_s);
        QCOMPARE(theme_colors_test::pairText(inactiveGlassTint()), u"#C4C4C9 / #3A3A40"_s);
        QCOMPARE(glossColor().light().rgba(), qRgba(255, 255, 255, 56));
        QCOMPARE(glossColor().dark().rgba(), qRgba(255, 255, 255, 20));
        // They do not follow the theme.
        theme_colors_test::useTheme(u"Sage");
        QCOMPARE(theme_colors_test::pairText(dividerColor()), u"#E6E6E3 / #3A3A3D"_s);
    }

    void dayPhaseGradients_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        const auto row = [](const char *name, DayPhase phase, const char *start, const char *end) {
            // The phase travels through the table as an int and is cast back to DayPhase in the
            // test; both ends have to agree on that type.
            QTest::newRow(name) << int(phase) << QString::fromLatin1(start) << QString::fromLatin1(end);
        };
        row("dawn", DayPhase::dawn, "#FFC233 / #FFD25C", "#FF8A1F / #FF9F45");
        row("morning", DayPhase::morning, "#FFC233 / #FFD25C", "#FF8A1F / #FF9F45");
        row("midday", DayPhase::midday, "#FFB020 / #FFC145", "#F0402A / #FF5C40");
        row("afternoon", DayPhase::afternoon, "#FFC233 / #FFD25C", "#FF8A1F / #FF9F45");
        row("evening", DayPhase::evening, "#FF9A3C / #FFAE5C", "#D9486E / #F06A8C");
        // Night and late night have the same colour at both ends, so their gradient looks flat,
        // but it still has two stops.
        row("night", DayPhase::night, "#E8A93A / #F5C542", "#E8A93A / #F5C542");
        row("late night", DayPhase::lateNight, "#E8A93A / #F5C542", "#E8A93A / #F5C542");
    }
    void dayPhaseGradients()
    {
        QFETCH(int, phase);
        QFETCH(QString, start);
        QFETCH(QString, end);
        // Index 0 is the start and index 1 the end of the gradient; the night rows alone could not
        // tell a swap of the two.
        const auto stops = dayPhaseSymbolGradient(DayPhase(phase));
        QCOMPARE(theme_colors_test::pairText(stops[0]), start);
        QCOMPARE(theme_colors_test::pairText(stops[1]), end);
    }
};

PELKO_TEST(ThemeColorsTest)

} // namespace pelko

#include "tst_theme_colors.moc"
