/*
 * Checks the colour arithmetic behind the themes, the lookup of a theme by id, the colour pairs
 * derived from a theme and the phase of day for an hour. Expected colours are written out as hex
 * literals, so a change in a mix ratio, in the rounding or in a theme's table row shows up as a
 * different number. The derived pairs run from a table whose rows name a theme and an operation,
 * and one slot picks the method to call.
 */
#include "model/color_theme.h"
#include "model/day_phase.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class ColorThemeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blendRoundsHalvesUpAndKeepsChannelsApart()
    {
        // The first argument is the channel's bit position. Green is 0.5 * 0 + 0.5 * 255 = 127.5,
        // which rounds up to 128 = 0x80 and is put back at bit 8.
        QCOMPARE(blendChannel(8, 0x000000, 0x00FF00, 0.5), ColorValue(0x008000));
        // Green and blue are full in the first colour and must not leak into the result, which
        // holds the red channel alone.
        QCOMPARE(blendChannel(16, 0x00FFFF, 0xFF0000, 0.5), ColorValue(0x800000));
        // The fraction is the share of the second colour: 0 returns the first colour unchanged and
        // 1 the second.
        QCOMPARE(mixColor(0x123456, 0xABCDEF, 0.0), ColorValue(0x123456));
        QCOMPARE(mixColor(0x123456, 0xABCDEF, 1.0), ColorValue(0xABCDEF));
        // Each channel 0.91 * 255 + 0.09 * gold: 250.14, 246.54, 238.71.
        QCOMPARE(mixColor(0xFFFFFF, 0xC9A14A, 0.09), ColorValue(0xFAF7EF));
    }

    void catalogueLookupFallsBackToTheDefault()
    {
        QCOMPARE(ColorTheme::all().size(), 8);
        QCOMPARE(ColorTheme::all().first().id, u"PelkoBlue"_s);
        QCOMPARE(ColorTheme::theme(u"Dusk"_s).brandL, ColorValue(0x9A5277));
        QCOMPARE(ColorTheme::theme(u"AuroraNight"_s).btnD.bottom, ColorValue(0x98A1FF));
        // A missing id, an id in other case and an empty id all end at the default theme, so the
        // lookup is case-sensitive and has a theme to return for each of them.
        QCOMPARE(ColorTheme::theme(std::nullopt).id, u"PelkoBlue"_s);
        QCOMPARE(ColorTheme::theme(u"pelkoblue"_s).id, u"PelkoBlue"_s);
        QCOMPARE(ColorTheme::theme(u""_s).id, u"PelkoBlue"_s);
    }

    void derivedPairs_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<ColorValue>("light");
        QTest::addColumn<ColorValue>("dark");
        // The parameter types turn the bare hex literals into ColorValue before they are streamed;
        // Qt Test checks each streamed value's type against its column.
        const auto row = [](const char *name, QString id, QString operation, ColorValue light, ColorValue dark) {
            QTest::newRow(name) << id << operation << light << dark;
        };
        row("backdrop default", u"PelkoBlue"_s, u"backdrop"_s, 0xEEF3FA, 0x1C1C1E);
        row("backdrop porcelain", u"Porcelain"_s, u"backdrop"_s, 0xF2F4F8, 0x0E1524);
        // DeepOcean keeps its page colour in the dark; ObsidianGold keeps its page colour in the light.
        row("backdrop deep ocean", u"DeepOcean"_s, u"backdrop"_s, 0xE3EFF4, 0x03192B);
        row("backdrop obsidian gold", u"ObsidianGold"_s, u"backdrop"_s, 0xF6F0E2, 0x1B1712);
        row("backdrop sage", u"Sage"_s, u"backdrop"_s, 0xEAF0EA, 0x101D18);
        // The slot calls tinted with 0xFFFFFF and 0x1C1C1E. The default theme hands both back
        // untouched, while the themes below shift them.
        row("tinted default", u"PelkoBlue"_s, u"tinted"_s, 0xFFFFFF, 0x1C1C1E);
        row("tinted sage", u"Sage"_s, u"tinted"_s, 0xEFF3F2, 0x212B27);
        row("tinted obsidian gold", u"ObsidianGold"_s, u"tinted"_s, 0xFAF7EF, 0x2C2821);
        row("tinted deep ocean", u"DeepOcean"_s, u"tinted"_s, 0xEAF1F5, 0x152834);
        row("glass white default", u"PelkoBlue"_s, u"glassWhite"_s, 0xFFFFFF, 0xFFFFFF);
        row("glass white deep ocean", u"DeepOcean"_s, u"glassWhite"_s, 0xE8F0F4, 0xD2F0F7);
        // The light value equals white mixed with 10 % of 0xC9A14A: 249.6, 245.6 and 236.9 round
        // to 250, 246 and 237, which is 0xFAF6ED.
        row("glass white obsidian gold", u"ObsidianGold"_s, u"glassWhite"_s, 0xFAF6ED, 0xF9F1E1);
        row("surface default", u"PelkoBlue"_s, u"surface"_s, 0xFFFFFF, 0x2C2C2E);
        row("surface porcelain", u"Porcelain"_s, u"surface"_s, 0xF9FBFE, 0x1A2437);
        // For these three themes the expected pairs are the same as in the glass white rows above.
        row("pale brand default", u"PelkoBlue"_s, u"paleBrand"_s, 0xFFFFFF, 0xFFFFFF);
        row("pale brand deep ocean", u"DeepOcean"_s, u"paleBrand"_s, 0xE8F0F4, 0xD2F0F7);
        // The gold accent, not brandL, pales in the light look.
        row("pale brand obsidian gold", u"ObsidianGold"_s, u"paleBrand"_s, 0xFAF6ED, 0xF9F1E1);
    }
    void derivedPairs()
    {
        QFETCH(QString, id);
        QFETCH(QString, operation);
        QFETCH(ColorValue, light);
        QFETCH(ColorValue, dark);
        const ColorTheme &theme = ColorTheme::theme(id);
        // An unknown id yields the default theme without any error. This line stops a misspelt id
        // in a row from being tested as PelkoBlue.
        QCOMPARE(theme.id, id);
        // The last branch takes every name not listed before it, so a new operation needs its own
        // branch here as well as its rows.
        const ColorPair pair = operation == u"backdrop"    ? theme.backdropColors()
                               : operation == u"tinted"    ? theme.tinted(0xFFFFFF, 0x1C1C1E)
                               : operation == u"surface"   ? theme.surfaceColors()
                               : operation == u"paleBrand" ? theme.paleBrandColors()
                                                           : theme.glassWhite();
        // Compared as hex text so that a failure prints the colours as they are written in the
        // table.
        QCOMPARE(QString::number(pair.light, 16), QString::number(light, 16));
        QCOMPARE(QString::number(pair.dark, 16), QString::number(dark, 16));
    }

    void backdropCornersMixTowardTheBrand()
    {
        const QList<ColorPair> dusk = ColorTheme::theme(u"Dusk"_s).backdropCorners();
        QCOMPARE(dusk.size(), 4);
        QCOMPARE(QString::number(dusk[0].light, 16), u"f2d2c9"_s);
        QCOMPARE(QString::number(dusk[1].dark, 16), u"311b33"_s);
        const ColorTheme &gold = ColorTheme::theme(u"ObsidianGold"_s);
        QList<ColorValue> goldLight;
        for (const ColorPair &corner : gold.backdropCorners())
            goldLight.append(corner.light);
        // In the light look ObsidianGold's corners are its table's meshL colours, unmixed and in
        // the same order.
        QCOMPARE(goldLight, gold.meshL);
        // The default theme has no mesh colours, so callers get an empty list and must not index
        // it.
        QVERIFY(ColorTheme::theme(u"PelkoBlue"_s).backdropCorners().isEmpty());
    }

    void roundingAddsJustUnderAHalf_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        QTest::newRow("half") << 0.5 << 1;
        QTest::newRow("one and a half") << 127.5 << 128;
        // This is the largest double below 0.5. Adding 0.5 to it gives exactly 1.0 in double
        // arithmetic, so flooring that sum would yield 1. Adding 0.49999999999999994 instead keeps
        // the sum below 1, while 0.5 and 127.5 still reach the next whole number.
        QTest::newRow("just under a half") << 0.49999999999999994 << 0;
        // Results are held to 0..255; a larger or negative number would not fit the eight bits of
        // a channel.
        QTest::newRow("below zero") << -3.0 << 0;
        QTest::newRow("above the channel") << 300.0 << 255;
    }
    void roundingAddsJustUnderAHalf()
    {
        QFETCH(double, value);
        QFETCH(int, rounded);
        QCOMPARE(roundedChannel(value), rounded);
    }

    void catalogueHoldsEveryThemeOnce()
    {
        // Each theme's table row, checked where a typo would hide: the last field and the corners' order.
        QStringList ids;
        for (const ColorTheme &theme : ColorTheme::all()) {
            ids.append(theme.id);
            // The default theme has empty mesh lists; each other theme has exactly four colours
            // for both looks.
            QCOMPARE(theme.meshL.size(), theme.isDefault() ? 0 : 4);
            QCOMPARE(theme.meshD.size(), theme.isDefault() ? 0 : 4);
        }
        // Compares the order too, not just the set of ids: the default theme has to come first.
        QCOMPARE(ids, (QStringList{u"PelkoBlue"_s, u"Porcelain"_s, u"DeepOcean"_s, u"Sage"_s, u"Dusk"_s,
                                   u"ObsidianGold"_s, u"Titanium"_s, u"AuroraNight"_s}));
        QCOMPARE(ColorTheme::theme(u"Titanium"_s).textD, ColorValue(0xD8DEE5));
        QCOMPARE(ColorTheme::theme(u"AuroraNight"_s).meshL[2], ColorValue(0xE0F3F0));
        QCOMPARE(ColorTheme::theme(u"ObsidianGold"_s).onL, ColorValue(0x241A08));
        QCOMPARE(ColorTheme::theme(u"DeepOcean"_s).glowColor(), ColorValue(0x1FB5D6));
        QCOMPARE(ColorTheme::theme(u"PelkoBlue"_s).glowColor(), ColorValue(0x4A8FE7));
    }

    void unknownIdsUseTheRulesOfOrdinaryThemes()
    {
        // A theme the catalogue will only gain later still gets the 5 % and 15 % rules.
        ColorTheme theme = ColorTheme::theme(u"Sage"_s);
        theme.id = u"Meadow"_s;
        QCOMPARE(theme.backdropColors(), ColorTheme::theme(u"Sage"_s).backdropColors());
        QCOMPARE(theme.accent(), theme.brandL);
    }

    void dayPhaseByHour_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("phase");
        // Holds the first and last hour of each phase, so a limit moved by one hour fails a row.
        // For example 7 is still dawn and 8 is already morning.
        const std::pair<int, DayPhase> rows[] = {
            {0, DayPhase::lateNight}, {4, DayPhase::lateNight}, {5, DayPhase::dawn},      {7, DayPhase::dawn},
            {8, DayPhase::morning},   {10, DayPhase::morning},  {11, DayPhase::midday},   {14, DayPhase::midday},
            {15, DayPhase::afternoon}, {17, DayPhase::afternoon}, {18, DayPhase::evening}, {19, DayPhase::evening},
            {20, DayPhase::night},    {23, DayPhase::night},
        };
        for (const auto &[hour, phase] : rows)
            QTest::addRow("%d", hour) << hour << int(phase);
    }
    void dayPhaseByHour()
    {
        QFETCH(int, hour);
        QFETCH(int, phase);
        QCOMPARE(int(dayPhase(hour)), phase);
    }
};

PELKO_TEST(ColorThemeTest)

} // namespace pelko

#include "tst_color_theme.moc"
