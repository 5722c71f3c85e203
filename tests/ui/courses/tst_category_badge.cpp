/*
 * Builds badges on folders from a test store and reads back the tint, text and symbol they would
 * paint. A badge takes its colour from its folder's colour index, or from the current theme's
 * brand pair when that index names no colour. Theme and folder are changed under live badges to
 * check that they follow without being rebuilt. The theme store is shared between tests, so
 * cleanup() has to put the default theme back. The picture test saves one image per look and
 * language row.
 */
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/courses/category_badge.h"
#include "ui/courses/courses_view_fixture.h"
#include "ui/kit/folder_palette.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_store.h"

#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

class CategoryBadgeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup()
    {
        // followsTheThemeAndTheFolder() leaves Sage adopted; without this, later tests would start
        // from another brand colour.
        ThemeStore::shared().adopt(ColorTheme::theme(ColorTheme::kDefaultId), Date::now());
        m_fixture.tearDown();
    }

    void tintIsTheFolderColourElseTheBrand_data()
    {
        QTest::addColumn<std::optional<qint64>>("colorIndex");
        QTest::addColumn<bool>("brand");
        QTest::newRow("no colour") << std::optional<qint64>() << true;
        // An index outside the palette must behave like an empty one, at both ends of the range.
        QTest::newRow("-1 draws as no colour") << std::optional<qint64>(-1) << true;
        QTest::newRow("7 draws as no colour") << std::optional<qint64>(7) << true;
        QTest::newRow("green") << std::optional<qint64>(2) << false;
    }
    void tintIsTheFolderColourElseTheBrand()
    {
        QFETCH(std::optional<qint64>, colorIndex);
        QFETCH(bool, brand);
        CourseCategory *folder = m_fixture.addFolder(u"Physics"_s, colorIndex);
        CategoryBadge badge(nullptr, folder, {folder}, m_fixture.store.get());
        const ColorTheme &theme = ThemeStore::shared().current();
        // The row's flag picks the branch, so the optional from folderColor() is dereferenced only
        // for the green row.
        QCOMPARE(badge.tint(), brand ? dynamicColor(theme.brandL, theme.brandD) : *folderColor(colorIndex));
        QCOMPARE(badge.text(), u"Physics"_s);
        QCOMPARE(badge.symbol(), u"folder.fill"_s);
        QCOMPARE(badge.badgeStyle(), PelkoBadge::Style::tinted);
    }

    void followsTheThemeAndTheFolder()
    {
        CourseCategory *plain = m_fixture.addFolder(u"Physics"_s);
        CourseCategory *violet = m_fixture.addFolder(u"Maths"_s, 6);
        CategoryBadge brandBadge(nullptr, plain, {plain, violet}, m_fixture.store.get());
        CategoryBadge violetBadge(nullptr, violet, {plain, violet}, m_fixture.store.get());

        const ColorTheme &sage = ColorTheme::theme(u"Sage"_s);
        // If both themes had the same brand colour, the check after adopt() would pass even for a
        // badge that never updated.
        QVERIFY(sage.brandL != ThemeStore::shared().current().brandL);
        ThemeStore::shared().adopt(sage, Date::now());
        QCOMPARE(brandBadge.tint(), dynamicColor(sage.brandL, sage.brandD));
        // A folder with a colour of its own must not move with the theme.
        QCOMPARE(violetBadge.tint(), *folderColor(6));

        // Index 0 is a real colour, so this takes the badge from the brand tint to a folder tint.
        plain->setColorIndex(0);
        plain->setName(u"Physik"_s);
        QCOMPARE(brandBadge.tint(), *folderColor(0));
        QCOMPARE(brandBadge.text(), u"Physik"_s);
    }

    void namesOfAnyLengthAreElidedPlainText()
    {
        // One name covers markup, wide characters, a line break and more text than the widest
        // badge can hold.
        const QString name = u"<b>Advanced</b> 量子场论与其应用 — Seminar\nfor the whole term of 2026"_s;
        CourseCategory *folder = m_fixture.addFolder(name);
        CategoryBadge badge(nullptr, folder, {folder}, m_fixture.store.get());
        QCOMPARE(badge.sizeHint().width(), int(CategoryBadge::kMaxWidth));
        badge.resize(badge.sizeHint());
        const QString shown = badge.shownText();
        // The tags are shown as typed, which proves the name is not read as rich text.
        QVERIFY(shown.startsWith(u"<b>Advanced</b>"_s));
        QVERIFY(shown.endsWith(u"…"_s));
        QVERIFY(!shown.contains(u'\n'));
        // Room for only a little keeps the symbol and an ellipsis.
        badge.resize(badge.minimumSizeHint());
        QVERIFY(badge.shownText().endsWith(u"…"_s));
    }

    void badgePictures_data() { kit_test::addLookAndLanguageRows(); }
    void badgePictures()
    {
        kit_test::RowLook look;
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        QList<CourseCategory *> folders{m_fixture.addFolder(look.suffix().endsWith(u"zh"_s) ? u"物理"_s : u"Physics"_s)};
        for (qint64 index = 0; index < kFolderPaletteSize; ++index)
            folders.append(m_fixture.addFolder(folderPalette().at(index).name, index));
        folders.append(m_fixture.addFolder(u"Introduction to Quantum Field Theory and Its Many Applications"_s, 3));
        // Four to a row, so that each badge has the room it asks for.
        QHBoxLayout *row = nullptr;
        for (qsizetype i = 0; i < folders.size(); ++i) {
            if (i % 4 == 0) {
                row = new QHBoxLayout;
                row->addStretch(1);
                column->addLayout(row);
            }
            // Inserting before the last item keeps the row's stretch at the end and the badges on
            // the left. With i = 5 the second row holds one badge and the stretch, so the new
            // badge goes in at position 1.
            row->insertWidget(row->count() - 1, new CategoryBadge(nullptr, folders.at(i), folders, m_fixture.store.get()));
        }
        column->addWidget(new PelkoBadge(u"Bordered"_s, u"checkmark"_s, PelkoBadge::Style::bordered,
                                         *folderColor(4)));
        host.setAutoFillBackground(true);
        // The host is never shown, so it has to be given its size before the picture is taken.
        host.adjustSize();
        test::saveWidgetPng(&host, u"category-badges-"_s + look.suffix());
    }

private:
    test::CoursesViewFixture m_fixture;
};

PELKO_TEST(CategoryBadgeTest)

} // namespace pelko

#include "tst_category_badge.moc"
