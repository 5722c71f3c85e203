/*
 * Drives the menu pickers through the menus they open: entries are read back from the QMenu,
 * choices are made by triggering its actions, and the ids reported are caught with a signal spy.
 * Selection enters a picker through setSelection and a choice leaves it as a signal, so the tests
 * look at both directions separately. Two tests go by pixels instead: one looks for the check mark
 * in a grabbed menu, the other saves a sheet of pickers as a picture. Look and app language are
 * set through global calls and have to be put back between tests.
 */
#include "core/app_language.h"
#include "core/settings.h"
#include "model/appearance_mode.h"
#include "kit_looks.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/app_palette.h"
#include "ui/kit/menu_picker_views.h"
#include "ui/kit/theme_colors.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {
namespace menu_picker_views_test {

// One menu entry cut down to what the tests compare. The defaulted equality lets whole lists be
// compared, so order, text and check are tested together.
struct Item {
    QString id;
    QString text;
    bool checked;
    bool operator==(const Item &) const = default;
};

// Reads the entries in menu order. The id comes from the action's data, so a picker has to keep
// its option id there.
QList<Item> items(const QMenu *menu)
{
    QList<Item> out;
    for (const QAction *action : menu->actions())
        out.append({action->data().toString(), action->text(), action->isChecked()});
    return out;
}

// Keeps the order given, so a test can hand a picker an unsorted list. A code must be one that
// fromRaw knows, as its result is dereferenced directly.
QList<TranslationLanguage> languages(const QStringList &codes)
{
    QList<TranslationLanguage> out;
    for (const QString &code : codes)
        out << *TranslationLanguage::fromRaw(code);
    return out;
}

// Stacks pickers in the states worth seeing side by side: a title too long for its width, a
// disabled one, brand and muted text, and the language picker in both forms. The sheet is their
// parent and deletes them.
class Sheet : public QWidget
{
public:
    Sheet()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(12);
        auto *glass = new GlassMenuPicker({{u"auto"_s, u"Automatic"_s}, {u"long"_s, u"A title far too long to fit"_s}},
                                          160, this);
        glass->setSelection(u"long"_s);
        layout->addWidget(glass);
        auto *disabled = new GlassMenuPicker({{u"auto"_s, u"Automatic"_s}}, 160, this);
        disabled->setSelection(u"auto"_s);
        disabled->setEnabled(false);
        layout->addWidget(disabled);
        auto *brand = new BrandTextMenuPicker({{u"zh"_s, u"中文"_s}, {u"en"_s, u"English"_s}}, this);
        brand->setSelection(u"zh"_s);
        layout->addWidget(brand);
        auto *muted = new MacBrandTextMenu({{u"en"_s, u"English"_s}}, false, std::nullopt, this);
        muted->setSelection(u"en"_s);
        layout->addWidget(muted);
        const auto all = languages({u"ja"_s, u"en"_s, u"zh-Hans"_s});
        // Both language pickers get the same list and width; only the third argument differs,
        // false for the glass form and true for the plain one.
        auto *glassLanguage = new TranslationLanguagePicker(all, 180, false, this);
        glassLanguage->setSelection(u"zh-Hans"_s);
        layout->addWidget(glassLanguage);
        auto *plainLanguage = new TranslationLanguagePicker(all, 180, true, this);
        plainLanguage->setSelection(u"ja"_s);
        layout->addWidget(plainLanguage);
        // Read after the last picker is added, since the layout's hint counts only what it holds.
        // The width leaves 260 - 2 * 16 = 228 points, enough for the 180 of the widest fixed
        // picker.
        resize(260, sizeHint().height());
    }

protected:
    // Asks the theme for the colour at each paint, so the sheet's background matches the look in
    // use.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), themeWindowBackground().color());
    }
};

} // namespace menu_picker_views_test

class MenuPickerViewsTest : public QObject
{
    Q_OBJECT
    using Item = menu_picker_views_test::Item;

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, so a row that sets the dark
    // look or English does not affect the next one.
    void cleanup()
    {
        kit_test::useLook(u"light"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
    }

    void glassMenuListsOptionsAndReportsEveryChoice()
    {
        GlassMenuPicker picker({{u"a"_s, u"Alpha"_s}, {u"b"_s, u"Beta"_s}}, 120);
        // Only the width is given; the height of 32 is the picker's own, and the size holds before
        // it is shown or laid out.
        QCOMPARE(picker.size(), QSize(120, 32));
        picker.setSelection(u"b"_s);
        QCOMPARE(menu_picker_views_test::items(picker.menu()),
                 (QList<Item>{{u"a"_s, u"Alpha"_s, false}, {u"b"_s, u"Beta"_s, true}}));

        // The spy stays attached through the later setSelection call. Its count is still 2 after
        // that, so setting a selection reports nothing, and an owner that answers the signal by
        // calling setSelection starts no loop.
        QSignalSpy written(&picker, &MenuPickerBase::selectionWritten);
        picker.menu()->actions().at(1)->trigger(); // the option already chosen is written again
        picker.menu()->actions().at(0)->trigger();
        QCOMPARE(written.count(), 2);
        QCOMPARE(written.at(0).at(0).toString(), u"b"_s);
        QCOMPARE(written.at(1).at(0).toString(), u"a"_s);
        QCOMPARE(picker.selection(), u"b"_s); // the owner decides what is shown

        // An id that no option has clears the title and the checks rather than leaving the last
        // valid choice showing.
        picker.setSelection(u"missing"_s);
        QCOMPARE(picker.labelTitle(), QString());
        for (const Item &item : menu_picker_views_test::items(picker.menu()))
            QVERIFY(!item.checked);
        QCOMPARE(written.count(), 2);

        picker.setOptions({});
        QVERIFY(picker.menu()->actions().isEmpty());
    }

    // The brand colour needs both the brand switched on and the widget enabled: off gives the
    // secondary colour, on gives the brand colour, and on but disabled gives the secondary one
    // again.
    void brandTextMenuColourAndAccessibility()
    {
        MacBrandTextMenu menu({{u"x"_s, u"Ex"_s}}, false, std::nullopt);
        menu.setSelection(u"x"_s);
        QCOMPARE(menu.labelColor(), secondaryTextColor().color());
        // A combo box: without a name of its own it is named by its choice, which is its value too.
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(&menu);
        QVERIFY(element);
        QCOMPARE(element->role(), QAccessible::ComboBox);
        QCOMPARE(element->text(QAccessible::Name), u"Ex"_s);
        QCOMPARE(element->text(QAccessible::Value), u"Ex"_s);
        menu.setBrandEnabled(true);
        QCOMPARE(menu.labelColor(), themeBrandColor().color());
        menu.setEnabled(false);
        QCOMPARE(menu.labelColor(), secondaryTextColor().color());
        // A name set by the owner replaces the choice as the accessible name but not as the value.
        // The element was fetched earlier, so it has to answer with the current text.
        menu.setAccessibilityName(u"Named"_s);
        QCOMPARE(menu.accessibleName(), u"Named"_s);
        QCOMPARE(element->text(QAccessible::Name), u"Named"_s);
        QCOMPARE(element->text(QAccessible::Value), u"Ex"_s);
    }

    // Order and checks must be the same in both forms, so one body serves both rows and only the
    // expected texts depend on the flag.
    void translationPickerOrderAndNames_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::newRow("glass") << false;
        QTest::newRow("plain") << true;
    }
    void translationPickerOrderAndNames()
    {
        QFETCH(bool, plain);
        AppLanguage::applyLive(AppLanguage::en);
        TranslationLanguagePicker picker(menu_picker_views_test::languages({u"ko"_s, u"en"_s, u"nl"_s, u"zh-Hans"_s}),
                                         180, plain);
        // With nothing selected there is no language to announce, so the fallback name is used;
        // once nl is selected the language's own names take its place.
        QCOMPARE(picker.accessibleName(), TranslationLanguagePicker::fallbackAccessibilityName());
        picker.setSelection(u"nl"_s);
        QStringList ids;
        QList<bool> checked;
        for (const Item &item : menu_picker_views_test::items(picker.menu())) {
            ids << item.id;
            checked << item.checked;
        }
        QCOMPARE(ids, (QStringList{u"zh-Hans"_s, u"en"_s, u"nl"_s, u"ko"_s}));
        QCOMPARE(checked, (QList<bool>{false, false, true, false}));
        const QString english = picker.menu()->actions().at(1)->text();
        const QString dutch = picker.menu()->actions().at(2)->text();
        QCOMPARE(english, u"English"_s);
        // QMenu draws what follows a tab in a second column at the right of the entry. English has
        // one name in either form, as a second would only repeat it.
        QCOMPARE(dutch, plain ? u"Nederlands"_s : u"Nederlands\tDutch"_s);
        QCOMPARE(picker.accessibleName(), plain ? u"Nederlands"_s : u"Nederlands, Dutch"_s);

        QSignalSpy written(&picker, &TranslationLanguagePicker::selectionWritten);
        // Entry 3 of the menu is ko, while entry 3 of the list handed in was zh-Hans, so a picker
        // that looked up the id in the unsorted list would report the wrong language.
        picker.menu()->actions().at(3)->trigger();
        QCOMPARE(written.count(), 1);
        QCOMPARE(written.at(0).at(0).toString(), u"ko"_s);
    }

    // The open menu marks the chosen entry with a check that stands out from the menu in either look, also under
    // the pointer: the microphone menu's check was black on the dark menu.
    void openMenuShowsItsCheck_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("light") << u"light"_s;
        QTest::newRow("dark") << u"dark"_s;
    }
    void openMenuShowsItsCheck()
    {
        QFETCH(QString, look);
        kit_test::useLook(look);
        QWidget window;
        // Created before the window is shown, because a child added to a visible window stays
        // hidden until it is shown itself.
        auto *picker = new BrandTextMenuPicker({{u"default"_s, u"System Default Microphone"_s},
                                                {u"usb"_s, u"USB Microphone"_s}},
                                               &window);
        picker->setSelection(u"usb"_s);
        window.resize(320, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->rect().center());
        QMenu *menu = picker->menu();
        QTRY_VERIFY(menu->isVisible());
        QAction *chosen = menu->actions().at(1);
        QVERIFY(chosen->isChecked());
        // Row geometry is in logical points and the picture in device pixels. At a ratio of 2 the
        // menu point (5, 10) is read from pixel (10, 20).
        const auto leadingColumn = [](const QImage &picture, const QRect &row, int x, int y) {
            return picture.pixelColor(QPoint(row.left() + x, row.top() + y) * picture.devicePixelRatio());
        };
        for (const bool hovered : {false, true}) {
            // A null active action clears the highlight, so the first round sees the plain row and
            // the second the highlighted one.
            menu->setActiveAction(hovered ? chosen : nullptr);
            const QImage picture = menu->grab().toImage();
            // Saved before anything is checked, so the picture is there to look at when the check
            // fails.
            picture.save(test::artifactsFolder() + u"/kit-menu-check-"_s + look + (hovered ? u"-hover.png"_s : u".png"_s));
            const QRect row = menu->actionGeometry(chosen);
            const QRect other = menu->actionGeometry(menu->actions().at(0));
            // Sampled near the row's right edge, away from check and title, and from the same
            // picture, so in the second round it is the highlight colour.
            const QColor background = picture.pixelColor(QPoint(row.right() - 4, row.center().y()) * picture.devicePixelRatio());
            // The check sits in the row's leading column, before the title: pixels that stand out from the row's
            // background there, and that the entry not chosen does not have.
            int marked = 0;
            // Scans 32 points in from the left and no deeper than the lower of the two rows, so an
            // offset falls inside both. Steps are logical points, so the count does not grow with
            // the pixel ratio.
            for (int x = 0; x < 32; ++x) {
                for (int y = 0; y < std::min(row.height(), other.height()); ++y) {
                    const qreal lightness = leadingColumn(picture, row, x, y).lightnessF();
                    const bool standsOut = std::abs(lightness - background.lightnessF()) > 0.3;
                    // Under the pointer only the chosen row is highlighted, and its background
                    // alone could set it apart from the other row. The comparison would prove
                    // nothing there, so contrast with the background decides.
                    const bool unlikeOther = hovered
                        || std::abs(lightness - leadingColumn(picture, other, x, y).lightnessF()) > 0.3;
                    if (standsOut && unlikeOther)
                        ++marked;
                }
            }
            QVERIFY2(marked >= 12, qPrintable(u"%1 pixels of the check stand out (hovered %2)"_s.arg(marked).arg(hovered)));
        }
        menu->close();
    }

    void renders_data()
    {
        kit_test::addLookAndLanguageRows();
    }
    // The row's tag becomes part of the file name, so two rows with the same tag would overwrite
    // each other's picture.
    void renders()
    {
        QFETCH(QString, look);
        QFETCH(bool, chinese);
        kit_test::useLook(look);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        // Built after look and language are set, so the pickers start out with them and need not
        // follow a live change.
        menu_picker_views_test::Sheet sheet;
        const QString path = test::saveWidgetPng(
            &sheet, u"kit-menu-pickers-"_s + QString::fromLatin1(QTest::currentDataTag()));
        // A file that is missing or unreadable loads as a null image of size 0 by 0 and fails
        // here. The drawing itself is not compared.
        QCOMPARE(QImage(path).size(), sheet.size());
    }
};

PELKO_TEST(MenuPickerViewsTest)

} // namespace pelko

#include "tst_menu_picker_views.moc"
