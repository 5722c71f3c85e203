/*
 * Checks folder colours from the index lookups up to the popover that offers them. Data rows pin
 * exact RGB values for the light and dark looks, and a grabbed swatch shows that the same values
 * get painted. The picker tests rest on one offset: swatch 0 means no index, the default, and
 * swatch n stands for palette index n - 1, so seven colours give eight swatches. Language and look
 * outlive a single test, so both have to be put back after use.
 */
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/courses/folder_color_picker.h"
#include "ui/kit/folder_palette.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/kit_looks.h"

#include <QImage>
#include <QLayout>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class FolderColorsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after every test function and data row, also when a failed QCOMPARE has
    // returned early, so an applied language can't leak into the next test.
    void cleanup() { AppLanguage::resetForTesting(); }

    void lookups_data()
    {
        QTest::addColumn<std::optional<qint64>>("index");
        QTest::addColumn<bool>("deep");
        QTest::addColumn<bool>("present");
        QTest::addColumn<quint32>("light");
        QTest::addColumn<quint32>("dark");
        // Rows without a colour carry zeros only to fill the columns. 7 is one past the last
        // index, 6, and 0 is a real index that must not be taken for a missing one.
        QTest::newRow("no index") << std::optional<qint64>() << false << false << 0u << 0u;
        QTest::newRow("-1") << std::optional<qint64>(-1) << false << false << 0u << 0u;
        QTest::newRow("7") << std::optional<qint64>(7) << false << false << 0u << 0u;
        QTest::newRow("0 blue") << std::optional<qint64>(0) << false << true << 0x2F86F6u << 0x5C9CECu;
        QTest::newRow("6 violet") << std::optional<qint64>(6) << false << true << 0x8063DDu << 0x9D86EEu;
        QTest::newRow("deep, no index") << std::optional<qint64>() << true << false << 0u << 0u;
        QTest::newRow("deep -1") << std::optional<qint64>(-1) << true << false << 0u << 0u;
        QTest::newRow("deep 3: deep light, ordinary dark") << std::optional<qint64>(3) << true << true << 0x9B7017u
                                                           << 0xEDBB4Au;
    }
    void lookups()
    {
        QFETCH(std::optional<qint64>, index);
        QFETCH(bool, deep);
        QFETCH(bool, present);
        QFETCH(quint32, light);
        QFETCH(quint32, dark);
        const std::optional<AdaptiveColor> color = deep ? folderDeepColor(index) : folderColor(index);
        QCOMPARE(color.has_value(), present);
        // An empty optional must not be dereferenced, so the values are compared only where a
        // colour is expected.
        if (present)
            QCOMPARE(*color, AdaptiveColor::fromValues(light, dark));
    }

    void deepColorRendersInEachLook_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("light") << u"light"_s << 0x9B7017u;
        QTest::newRow("dark") << u"dark"_s << 0xEDBB4Au;
    }
    void deepColorRendersInEachLook()
    {
        QFETCH(QString, look);
        QFETCH(quint32, expected);
        kit_test::useLook(look);
        FolderColorSwatch swatch(*folderDeepColor(3));
        const QImage picture = swatch.grab().toImage();
        // The light look comes back before the comparison, because a failing QCOMPARE returns at
        // once and would leave the dark look on for later tests.
        kit_test::useLook(u"light"_s);
        // The centre pixel keeps clear of the swatch's edges, and the mask drops the alpha byte:
        // 0xFF9B7017 becomes 0x9B7017.
        QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2).rgb() & 0xFFFFFF, expected);
    }

    void paletteNamesKeepTheirFirstLanguage()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        const QList<FolderPaletteEntry> chinese = buildFolderPalette();
        QCOMPARE(chinese.size(), kFolderPaletteSize);
        QCOMPARE(chinese.first().name, u"蓝"_s);
        QCOMPARE(chinese.last().name, u"紫"_s);
        AppLanguage::applyLive(AppLanguage::en);
        const QList<FolderPaletteEntry> english = buildFolderPalette();
        QCOMPARE(english.at(3).name, u"Amber"_s);

        // The shared palette is built once: a language switch afterwards leaves its names alone.
        const QList<FolderPaletteEntry> first = folderPalette();
        // An earlier test in the same process may already have built the shared palette in either
        // language, so the switch goes to whichever one its first name is not in.
        AppLanguage::applyLive(first.first().name == u"Blue"_s ? AppLanguage::zhHans : AppLanguage::en);
        QCOMPARE(folderPalette(), first);
    }

    void pickerMarksTheSelectedSwatchOnly_data()
    {
        QTest::addColumn<std::optional<qint64>>("selected");
        QTest::addColumn<int>("marked"); // -1: none
        QTest::newRow("none: the default") << std::optional<qint64>() << 0;
        QTest::newRow("2: green") << std::optional<qint64>(2) << 3;
        // Index 0 marks swatch 1. Treating 0 as "nothing chosen" would wrongly mark swatch 0.
        QTest::newRow("0: blue, not the default") << std::optional<qint64>(0) << 1;
        // An index without a colour does not fall back to the default. No loop counter equals -1,
        // so all eight swatches must be unmarked.
        QTest::newRow("9: nothing") << std::optional<qint64>(9) << -1;
        QTest::newRow("-1: nothing") << std::optional<qint64>(-1) << -1;
    }
    void pickerMarksTheSelectedSwatchOnly()
    {
        QFETCH(std::optional<qint64>, selected);
        QFETCH(int, marked);
        FolderColorPicker picker(selected, {});
        QCOMPARE(picker.swatches().size(), 8);
        for (int swatch = 0; swatch < 8; ++swatch)
            QCOMPARE(picker.swatchLabel(swatch)->isMarked(), swatch == marked);
    }

    void pickerReportsPicksAndFollowsOnlyItsCaller()
    {
        QList<std::optional<qint64>> picks;
        FolderColorPicker picker(std::optional<qint64>(4), [&](std::optional<qint64> index) { picks.append(index); });
        picker.show();
        QTest::mouseClick(picker.swatches().at(0), Qt::LeftButton);
        QTest::mouseClick(picker.swatches().at(3), Qt::LeftButton);
        // Clicking swatch 0 reports no index and clicking swatch 3 reports 3 - 1 = 2. The starting
        // index 4 put the mark on swatch 5.
        QCOMPARE(picks, (QList<std::optional<qint64>>{std::nullopt, std::optional<qint64>(2)}));
        // The mark stays until the caller hands the new value in.
        QVERIFY(picker.swatchLabel(5)->isMarked());
        picker.setSelected(2);
        QVERIFY(!picker.swatchLabel(5)->isMarked());
        QVERIFY(picker.swatchLabel(3)->isMarked());
    }

    void popoverClosesAfterAPick()
    {
        QWidget anchor;
        anchor.resize(120, 30);
        anchor.show();
        // The outer optional tells whether the callback ran, the inner one holds its index, so
        // picking the default would still differ from no pick at all.
        std::optional<std::optional<qint64>> picked;
        // The QPointer turns null when the popover is destroyed, which lets the last check wait
        // for the deletion without touching a dangling pointer.
        QPointer<FolderColorPopover> popover =
            FolderColorPopover::open(&anchor, std::nullopt, [&](std::optional<qint64> index) { picked = index; });
        QVERIFY(popover->isVisible());
        QTest::mouseClick(popover->picker()->swatches().at(7), Qt::LeftButton);
        QCOMPARE(picked, std::optional<std::optional<qint64>>(6));
        QTRY_VERIFY(!popover);
    }

    void pickerPictures_data() { kit_test::addLookAndLanguageRows(); }
    void pickerPictures()
    {
        kit_test::RowLook look;
        FolderColorPopover popover(std::optional<qint64>(2), {});
        popover.adjustSize();
        // The popover is never shown here, so both layouts are activated by hand before any
        // geometry is read.
        popover.layout()->activate();
        popover.picker()->layout()->activate();
        const QList<StyledButton *> &swatches = popover.picker()->swatches();
        QCOMPARE(swatches.at(0)->toolTip(), bilingualText(u"默认"_s, u"Default"_s));
        for (qsizetype swatch = 1; swatch < swatches.size(); ++swatch)
            QCOMPARE(swatches.at(swatch)->toolTip(), folderPalette().at(swatch - 1).name);
        // Eight 20-point swatches 10 apart, inside 14 points of padding.
        QCOMPARE(swatches.at(1)->geometry().center().x() - swatches.at(0)->geometry().center().x(), 30);
        // 28 + 160 + 70 makes at least 258 points.
        QVERIFY(popover.width() >= 14 * 2 + 8 * 20 + 7 * 10);
        test::saveWidgetPng(&popover, u"folder-color-picker-"_s + look.suffix());
    }
};

PELKO_TEST(FolderColorsTest)

} // namespace pelko

#include "tst_folder_colors.moc"
