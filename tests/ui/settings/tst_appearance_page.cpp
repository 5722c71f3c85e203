/*
 * Checks the appearance page of the settings by clicking its tiles and pressing keys, then reading
 * what reached the shared theme store, the shared icon store and the standard settings. It also
 * checks the geometry of the tiles, their rows and the window miniatures. These objects outlive a
 * test, so init starts each one from known settings, clock, theme and icon, and cleanup puts
 * theme, look, language and clock back. A theme change shows at once and is counted through the
 * store's change notice; the icon follows later and has to be waited for.
 */
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/settings.h"
#include "model/app_icon_choice.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/app_icon_store.h"
#include "ui/kit/icon_change_probe.h"
#include "ui/kit/kit_looks.h"
#include "ui/settings/settings_looks.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/settings/appearance_page.h"
#include "ui/settings/appearance_tiles.h"
#include "ui/settings/centered_rows.h"
#include "ui/settings/mac_window_preview.h"
#include "ui/settings/sheet_parts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace pelko {

namespace appearance_page_test {

// A fixed-height item for the layout.
class Block : public QWidget
{
public:
    // Only the height is fixed, so the layout stays free to set the width, which
    // centeredRowsPlacesWidgets measures.
    explicit Block(int height) { setFixedHeight(height); }
};

} // namespace appearance_page_test

class AppearancePageTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    // Theme change notices since init, or since a test last set this to zero. It tells a repeated
    // choice from no choice, which the theme's id alone cannot show.
    int m_notices = 0;

    // The store is shared by the whole process, and the pages under test get this same object, so
    // a click on a page can be checked through it.
    ThemeStore &themes() { return ThemeStore::shared(); }
    AppIconStore &icons() { return AppIconStore::shared(); }
    // Returns null when the page has no tile with this id. The tests use the result without a
    // check, so they must ask for ids the page really shows.
    ThemeTile *themeTile(AppearancePage &page, const QString &id)
    {
        for (ThemeTile *tile : page.themeTiles()) {
            if (tile->id() == id)
                return tile;
        }
        return nullptr;
    }
    // The checked states in the page's order: System, Light, Dark. Comparing the whole list also
    // catches two modes selected at once, or none.
    static QList<bool> modeSelection(const AppearancePage &page)
    {
        QList<bool> selected;
        for (const ModeTile *tile : page.modeTiles())
            selected.append(tile->isChecked());
        return selected;
    }

private Q_SLOTS:
    void init()
    {
        // Each test writes to a settings object of its own, so a mode stored by one cannot select
        // a tile in the next.
        Settings::setStandard(std::make_shared<Settings>());
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        kit_test::useLook(u"light"_s);
        themes().resetToDefault();
        icons().apply(AppIconChoice::choice(u"PelkoBlue"));
        icons().choose(AppIconChoice::choice(u"PelkoBlue"));
        m_notices = 0;
        // Installed after the reset to the default theme, so that the set-up is not counted as a
        // change.
        themes().setChangeNotice([this](const QStringList &, Date, bool, bool) { ++m_notices; });
    }
    void cleanup()
    {
        // The notice captures this object while the store lives on, so it has to go. Taking it
        // away before the reset also keeps the reset from being counted.
        themes().setChangeNotice({});
        themes().resetToDefault();
        AppLanguage::resetForTesting();
        kit_test::useLook(u"light"_s);
        QGuiApplication::setWindowIcon(QIcon());
        Clock::setShared(nullptr);
    }

    // The rows share 4 columns, a gap of 8 between items and 18 between rows. At width 500 an item
    // gets (500 - 3 * 8) / 4 = 119, so items start 127 apart. A fifth item, alone in its row,
    // starts at (500 - 119) / 2 = 190.5. Two rows are 50 + 18 + 50 = 118 high.
    void centeredRowsArithmetic_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qreal>("width"); // negative: none proposed
        QTest::addColumn<qreal>("itemWidth");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<QList<qreal>>("xs");
        QTest::newRow("two full rows") << 8 << 500.0 << 119.0 << 118.0
                                       << QList<qreal>{0, 127, 254, 381, 0, 127, 254, 381};
        QTest::newRow("centred short row") << 5 << 500.0 << 119.0 << 118.0
                                           << QList<qreal>{0, 127, 254, 381, 190.5};
        // Without items the height is 0, with no stray row gap, yet the item width is still worked
        // out from the proposed width.
        QTest::newRow("nothing") << 0 << 500.0 << 119.0 << 0.0 << QList<qreal>{};
        // Without a proposal the rows are laid out 540 wide: (540 - 24) / 4 = 129, so items start
        // 137 apart. A single row has no row gap, hence the height of 50.
        QTest::newRow("no width proposed") << 4 << -1.0 << 129.0 << 50.0 << QList<qreal>{0, 137, 274, 411};
        // (20 - 24) / 4 is negative, so the item width stops at 0. The gap of 8 remains, and the
        // pair is centred around it: (20 - 8) / 2 = 6, then 6 + 8 = 14.
        QTest::newRow("narrower than the gaps") << 2 << 20.0 << 0.0 << 50.0 << QList<qreal>{6, 14};
    }
    void centeredRowsArithmetic()
    {
        QFETCH(int, count);
        QFETCH(qreal, width);
        QFETCH(qreal, itemWidth);
        QFETCH(qreal, height);
        QFETCH(QList<qreal>, xs);
        const std::optional<qreal> proposed = width < 0 ? std::nullopt : std::optional<qreal>(width);
        // The first item of each row is the tallest, so the row's height must come from it, not the last.
        const auto heights = [](int index, qreal) { return index % 4 == 0 ? 50.0 : 30.0; };
        const CenteredRows::Geometry g = CenteredRows::arrange(4, 8, 18, proposed, count, heights);
        QCOMPARE(g.itemWidth, itemWidth);
        QCOMPARE(g.size, QSizeF(proposed.value_or(540), height));
        QCOMPARE(g.frames.size(), count);
        // The second row starts at 50 + 18 = 68. Items that ask for a height of 30 are expected at
        // 50 as well, because each one is stretched to the height of its row.
        for (int i = 0; i < count; ++i) {
            QCOMPARE(g.frames.at(i).x(), xs.at(i));
            QCOMPARE(g.frames.at(i).y(), i < 4 ? 0.0 : 68.0);
            QCOMPARE(g.frames.at(i).size(), QSizeF(itemWidth, 50));
        }
        // A full row has to end exactly at the right edge: 381 + 119 = 500.
        if (count == 8)
            QCOMPARE(g.frames.last().right(), 500.0);
    }

    // The layout puts real widgets where the arithmetic says, inside its parent's margins.
    void centeredRowsPlacesWidgets()
    {
        QWidget host;
        auto *rows = new CenteredRows(4, 8, 18, &host);
        // A layout otherwise takes its margins from the style, which would shift the expected
        // positions.
        rows->setContentsMargins(0, 0, 0, 0);
        QList<QWidget *> blocks;
        for (int i = 0; i < 5; ++i) {
            blocks.append(new appearance_page_test::Block(40));
            rows->addWidget(blocks.last());
        }
        // Two rows of 40 with the row gap between them: 40 + 18 + 40 = 98.
        QCOMPARE(rows->heightForWidth(500), 98);
        host.resize(500, 98);
        host.show();
        rows->setGeometry(QRect(0, 0, 500, 98));
        QCOMPARE(blocks.at(3)->geometry(), QRect(381, 0, 119, 40));
        // The lone fifth item belongs at 190.5, which becomes 191 in whole pixels. Its top is 40 +
        // 18 = 58.
        QCOMPARE(blocks.at(4)->geometry(), QRect(191, 58, 119, 40));
    }

    // A tile's square fills its cell up to a limit of 83.3: a cell of 124 is cut to that, while a
    // cell of 70 is used whole. The preview inside is 10 smaller in each row.
    void tileSizes_data()
    {
        QTest::addColumn<qreal>("cell");
        QTest::addColumn<qreal>("square");
        QTest::addColumn<qreal>("preview");
        QTest::newRow("wide cell") << 124.0 << 83.3 << 73.3;
        QTest::newRow("exactly the square") << 83.3 << 83.3 << 73.3;
        QTest::newRow("narrow cell") << 70.0 << 70.0 << 60.0;
    }
    void tileSizes()
    {
        QFETCH(qreal, cell);
        QFETCH(qreal, square);
        QFETCH(qreal, preview);
        const qreal side = ThemeTile::squareSide(cell, AppearancePage::kHostMaxTile);
        QVERIFY(qFuzzyCompare(side, square));
        QVERIFY(qFuzzyCompare(ThemeTile::previewSide(side, AppearancePage::kHostMaxTile), preview));
    }

    // The miniature's greys at three places near its bottom: the sidebar, the content left of the middle and the
    // content right of it. System is the light window with the dark one over its right half.
    void windowPreviewHalves_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<int>>("greys");
        QTest::newRow("system") << u"system"_s << QList<int>{237, 255, 28};
        QTest::newRow("light") << u"light"_s << QList<int>{237, 255, 255};
        QTest::newRow("dark") << u"dark"_s << QList<int>{51, 28, 28};
    }
    void windowPreviewHalves()
    {
        QFETCH(QString, mode);
        QFETCH(QList<int>, greys);
        QImage image(104, 70, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and the corner check at the end reads one that
        // nothing should paint, so the image must start out transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        MacWindowPreview::paint(painter, QRectF(0, 0, 104, 70), *AppearanceMode::fromRaw(mode), Qt::blue);
        painter.end();
        // The middle of the 104 wide image is at 52, so 45 lies left of it and 94 right of it.
        // These two places differ only for "system", with 255 and 28. A difference of one grey
        // level is accepted.
        const QList<QPoint> places{{5, 60}, {45, 60}, {94, 60}};
        for (int i = 0; i < places.size(); ++i)
            QVERIFY2(std::abs(qGray(image.pixel(places.at(i))) - greys.at(i)) <= 1,
                     qPrintable(u"place %1: %2"_s.arg(i).arg(qGray(image.pixel(places.at(i))))));
        // The corners are clipped round.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    // The null string of the first row means that the key is absent, so the test removes it
    // instead of storing an empty value. Light is the fallback for an absent value, for an unknown
    // word and for a known word in another case: "Dark" does not count as "dark".
    void storedModeSelectsItsTile_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<bool>>("selected"); // System, Light, Dark
        QTest::newRow("nothing stored") << QString() << QList<bool>{false, true, false};
        QTest::newRow("system") << u"system"_s << QList<bool>{true, false, false};
        QTest::newRow("light") << u"light"_s << QList<bool>{false, true, false};
        QTest::newRow("dark") << u"dark"_s << QList<bool>{false, false, true};
        QTest::newRow("sepia") << u"sepia"_s << QList<bool>{false, true, false};
        QTest::newRow("upper case") << u"Dark"_s << QList<bool>{false, true, false};
    }
    void storedModeSelectsItsTile()
    {
        QFETCH(QString, stored);
        QFETCH(QList<bool>, selected);
        if (stored.isNull())
            Settings::standard().remove(u"app.appearance"_s);
        else
            Settings::standard().setString(u"app.appearance"_s, stored);
        AppearancePage page({}, icons(), themes(), AppearancePage::kHostMaxTile);
        QCOMPARE(modeSelection(page), selected);
        // Another part of the application changing the mode moves the selection too.
        Settings::standard().setString(u"app.appearance"_s, u"system"_s);
        QCOMPARE(modeSelection(page), (QList<bool>{true, false, false}));
    }

    // The first click is on the mode already stored, so it may write the value again or not at
    // all: the loop accepts no signal, but no other key either. The spy is not cleared between the
    // clicks, so the second loop covers both. The theme and the notice count must stay as they
    // were.
    void clickingAModeWritesOnlyItsValue()
    {
        Settings::standard().setString(u"app.appearance"_s, u"dark"_s);
        AppearancePage page({}, icons(), themes(), AppearancePage::kHostMaxTile);
        page.show();
        QSignalSpy changes(&Settings::standard(), &Settings::valueChanged);
        const QString themeBefore = themes().current().id;
        QTest::mouseClick(page.modeTiles().at(2), Qt::LeftButton);
        QCOMPARE(Settings::standard().stringValue(u"app.appearance"_s), u"dark"_s);
        for (const QList<QVariant> &change : std::as_const(changes))
            QCOMPARE(change.at(0).toString(), u"app.appearance"_s);
        QCOMPARE(modeSelection(page), (QList<bool>{false, false, true}));

        QTest::mouseClick(page.modeTiles().at(0), Qt::LeftButton);
        QCOMPARE(Settings::standard().stringValue(u"app.appearance"_s), u"system"_s);
        for (const QList<QVariant> &change : std::as_const(changes))
            QCOMPARE(change.at(0).toString(), u"app.appearance"_s);
        QCOMPARE(modeSelection(page), (QList<bool>{true, false, false}));
        QCOMPARE(themes().current().id, themeBefore);
        QCOMPARE(m_notices, 0);
    }

    // Theme, notice and tiles are checked straight after the click because they change within it.
    // Only the icon is waited for.
    void choosingAThemeTakesTheIconAlong()
    {
        AppearancePage page({}, icons(), themes(), AppearancePage::kHostMaxTile);
        page.show();
        QTest::mouseClick(themeTile(page, u"Sage"_s), Qt::LeftButton);
        QCOMPARE(themes().current().id, u"Sage"_s);
        QCOMPARE(m_notices, 1);
        QVERIFY(themeTile(page, u"Sage"_s)->isChecked());
        QVERIFY(!themeTile(page, u"PelkoBlue"_s)->isChecked());
        QCOMPARE(themeTile(page, u"Sage"_s)->accessibleValue(), u"In use"_s);
        QCOMPARE(themeTile(page, u"PelkoBlue"_s)->accessibleValue(), QString());
        QTRY_COMPARE(icons().currentID(), u"Sage"_s);
    }

    // Clicking the theme already in use still counts as a choice: it renews the time of choosing
    // and sends a notice, but starts no icon switch.
    void theThemeInUseIsChosenAgain()
    {
        themes().choose(ColorTheme::theme(u"Sage"), true);
        // The icon must have arrived before the page is clicked, since theme tiles are disabled
        // during a switch and the click would be lost. The count is then cleared of this first
        // choice.
        QTRY_COMPARE(icons().currentID(), u"Sage"_s);
        m_notices = 0;
        // Moves the time on, so that the moment of the first choice cannot pass for that of the
        // click.
        m_clock->advance(Milliseconds(5000));
        AppearancePage page({}, icons(), themes(), AppearancePage::kHostMaxTile);
        page.show();
        QSignalSpy switching(&icons(), &AppIconStore::switchingChanged);
        QTest::mouseClick(themeTile(page, u"Sage"_s), Qt::LeftButton);
        // Lets queued events run, so that an icon switch started late would reach the spy before
        // its count is compared.
        QCoreApplication::processEvents();
        QCOMPARE(themes().chosenAt(), std::optional<Date>(m_clock->now()));
        QCOMPARE(m_notices, 1);
        QCOMPARE(switching.size(), 0);
        QCOMPARE(themes().current().id, u"Sage"_s);
    }

    void themeClicksDoNothingWhileTheIconSwitches()
    {
        AppearancePage page({}, icons(), themes(), AppearancePage::kHostMaxTile);
        page.show();
        bool disabledDuringSwitch = false;
        // A failing QVERIFY in here leaves only the lambda. The flag is therefore checked again
        // outside, where it also fails the test if the lambda never ran.
        kit_test::DuringIconChange during([&] {
            QVERIFY(icons().switching());
            disabledDuringSwitch = !themeTile(page, u"Dusk"_s)->isEnabled();
            // Neither the click nor a direct call gets through.
            QTest::mouseClick(themeTile(page, u"Dusk"_s), Qt::LeftButton);
            // A disabled widget ignores the mouse by itself, so only this direct call shows that
            // the page refuses the choice too.
            page.chooseTheme(u"Dusk"_s);
        });
        qApp->installEventFilter(&during);
        QTest::mouseClick(themeTile(page, u"Sage"_s), Qt::LeftButton);
        QTRY_COMPARE(icons().currentID(), u"Sage"_s);
        qApp->removeEventFilter(&during);
        QVERIFY(disabledDuringSwitch);
        QCOMPARE(themes().current().id, u"Sage"_s);
        QCOMPARE(m_notices, 1);
        QVERIFY(themeTile(page, u"Dusk"_s)->isEnabled());
    }

    void closeButtonAndEscape_data()
    {
        QTest::addColumn<bool>("withClose");
        QTest::newRow("with onClose") << true;
        QTest::newRow("without onClose") << false;
    }
    // Escape calls onClose once, whether the page or the sheet gets the key, and does not hide the
    // sheet itself. With an empty onClose there is no close button and Escape does nothing.
    void closeButtonAndEscape()
    {
        QFETCH(bool, withClose);
        int closes = 0;
        std::function<void()> onClose;
        if (withClose)
            onClose = [&closes] { ++closes; };
        QWidget window;
        window.resize(800, 700);
        window.show();
        auto *page = new AppearancePage(onClose, icons(), themes(), AppearancePage::kHostMaxTile);
        // The sheet is a child of the window and both are on the stack, so the sheet must be
        // declared later: it is then destroyed first, and the window does not try to delete it.
        SheetDialog sheet(page, [] { return themeWindowBackground(); }, onClose, &window);
        sheet.show();
        QCOMPARE(sheet.size(), AppearancePage::kSize);
        QCOMPARE(page->header()->closeButton() != nullptr, withClose);
        QTest::keyClick(page, Qt::Key_Escape);
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QVERIFY(sheet.isVisible());
        QCOMPARE(closes, withClose ? 2 : 0);
        if (withClose) {
            QCOMPARE(page->header()->closeButton()->label(), u"Close"_s);
            QTest::mouseClick(page->header()->closeButton(), Qt::LeftButton);
            QCOMPARE(closes, 3);
        }
    }

    // Two themes in two looks and two languages make eight pictures.
    void pictures_data() { settings_test::addLookLanguageRows({u"PelkoBlue"_s, u"Dusk"_s}); }
    void pictures()
    {
        QFETCH(QString, variant);
        const QString &theme = variant;
        kit_test::RowLook rowLook;
        themes().choose(ColorTheme::theme(theme), false);
        // Even an empty close action gives the header its close button, so the pictures include
        // it.
        AppearancePage page({[] {}}, icons(), themes(), AppearancePage::kHostMaxTile);
        page.show();
        // Runs the animations on before the picture is taken, so it does not catch a tile halfway.
        test::stepAnimations(&page, 2000);
        QCoreApplication::processEvents();
        test::saveWidgetPng(&page, u"appearance-page-"_s + theme + u'-' + rowLook.suffix());
        // The limits that follow come from the uncut tile of tileSizes, 83.3 with a preview of
        // 73.3. A widget's width is a whole number, hence 83.
        QCOMPARE(page.size(), AppearancePage::kSize);
        // Every tile is inside the theme panel, which fits the page without cutting a tile.
        for (ThemeTile *tile : page.themeTiles())
            QVERIFY(tile->width() >= 83 && tile->previewRect().width() > 73);
    }
};

PELKO_TEST(AppearancePageTest)

} // namespace pelko

#include "tst_appearance_page.moc"
