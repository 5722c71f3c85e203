// The divider colour from the theme's backdrop: 9 % toward slate in light, 45 % toward black in dark, each
// channel rounded half away from zero.
#include "support/test_registry.h"
#include "ui/shell/split_view_style.h"

#include <QTest>

namespace pelko {

class SplitViewStyleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dividerColors_data()
    {
        QTest::addColumn<uint>("light");
        QTest::addColumn<uint>("dark");
        QTest::addColumn<uint>("lightDivider");
        QTest::addColumn<uint>("darkDivider");
        QTest::newRow("PelkoBlue backdrop") << 0xEEF4FFu << 0x08142Cu << 0xDBE1EDu << 0x040B18u;
        QTest::newRow("white and a half step") << 0xFFFFFFu << 0x0A0A0Au << 0xEAEBEDu << 0x060606u;
    }

    void dividerColors()
    {
        QFETCH(uint, light);
        QFETCH(uint, dark);
        QFETCH(uint, lightDivider);
        QFETCH(uint, darkDivider);
        const ColorPair divider = splitDividerColors(ColorPair{light, dark});
        QCOMPARE(divider.light, ColorValue(lightDivider));
        QCOMPARE(divider.dark, ColorValue(darkDivider));
    }
};

PELKO_TEST(SplitViewStyleTest)

} // namespace pelko

#include "tst_split_view_style.moc"
