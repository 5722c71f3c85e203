// The look changed while the window is open, as a user changes it (the account menu's Appearance sheet, a mode
// tile): what stays on screen across the change, the toolbar's search field among it, is drawn in the new look,
// not left in the colours of the one it was built in.
#include "app/main_window.h"
#include "app/root_view.h"
#include "app/toolbar_search.h"
#include "model/appearance_mode.h"
#include "support/test_registry.h"
#include "ui/settings/appearance_page.h"
#include "ui/settings/appearance_tiles.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/menu_row.h"
#include "walk/walk_window.h"

#include <QApplication>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko::tst_walk_look_switch_detail {

double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// The contrast of the text drawn in `image` against its commonest colour (the field's fill): the ratio of the pixel
// that stands out most.
double textContrast(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    }
    QRgb fill = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(fill))
            fill = it.key();
    }
    const double back = luminance(fill);
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double fore = luminance(it.key());
        best = std::max(best, (std::max(fore, back) + 0.05) / (std::min(fore, back) + 0.05));
    }
    return best;
}

} // namespace pelko::tst_walk_look_switch_detail

namespace pelko {

class WalkLookSwitchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchFieldFollowsTheLook_data()
    {
        QTest::addColumn<bool>("startDark");
        QTest::addColumn<int>("chosen");
        QTest::newRow("light to dark") << false << int(AppearanceModeCase::dark);
        QTest::newRow("dark to light") << true << int(AppearanceModeCase::light);
    }
    // The search field's prompt, read after the switch, keeps a readable contrast with the field: left in the
    // old look's colour it is dark grey on the dark fill (about 1.3:1).
    void searchFieldFollowsTheLook()
    {
        using namespace tst_walk_look_switch_detail;
        QFETCH(bool, startDark);
        QFETCH(int, chosen);
        test::WalkWindow walk(test::WalkAccount::signedIn, test::Look{startDark, u"en"_s});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        auto *area = walk.root()->findChild<AccountArea *>();
        QVERIFY(area && area->mainButton());
        walk.click(area->mainButton(), u"account menu"_s);
        QVERIFY(area->card());
        walk.click(area->card()->appearanceRow(), u"account menu > Appearance"_s);
        walk.settle();
        AppearancePage *page = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!page && top->isVisible())
                page = top->findChild<AppearancePage *>();
        }
        QVERIFY(page);
        ModeTile *tile = nullptr;
        for (ModeTile *candidate : page->modeTiles()) {
            if (candidate->mode().value() == AppearanceModeCase(chosen))
                tile = candidate;
        }
        QVERIFY(tile);
        walk.click(tile, u"account menu > Appearance > mode"_s);
        walk.closeWindows();
        walk.settle();

        auto *search = walk.root()->findChild<ToolbarSearch *>();
        QVERIFY(search && search->field()->isVisible());
        QVERIFY(search->field()->text().isEmpty());
        const QImage field = search->field()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double contrast = textContrast(field);
        QVERIFY2(contrast >= 3.0, qPrintable(u"the search prompt keeps %1:1 against its field"_s.arg(contrast, 0, 'f', 2)));
        QVERIFY(walk.visit(u"account menu > Appearance > mode > home"_s));
        walk.verifyClean();
    }
};

} // namespace pelko

PELKO_TEST(WalkLookSwitchTest)
#include "tst_walk_look_switch.moc"
