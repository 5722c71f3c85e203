// The account avatar, its photo options, the animal picker and the licences sheet, against the real photo and
// animal stores in a temporary data folder and the account store on the fake server.
#include "account/account_store_fixture.h"
#include "account/avatars/animal_avatar_store.h"
#include "account/avatars/avatar_store.h"
#include "core/dialog_center.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/account/account_text.h"
#include "ui/account/avatar/account_avatar.h"
#include "ui/account/avatar/animal_picker_sheet.h"
#include "ui/account/avatar/avatar_options.h"
#include "ui/account/avatar/open_source_licenses_view.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_store.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QPlainTextEdit>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_account_avatar_detail {

// The themes a test draws in, put back to the default when it goes.
struct UseTheme {
    explicit UseTheme(const QString &id)
    {
        // The theme store is shared, so a theme set here would reach later tests without the
        // destructor.
        ThemeStore::shared().restoreChosen(ColorTheme::theme(id));
        ThemeStore::shared().refreshCurrent();
        // The windows' cross-fade from the old look lies over them until it ends.
        QTest::qWait(ThemeStore::kFadeMilliseconds + 100);
    }
    ~UseTheme()
    {
        // No theme id stands for the default theme. There is no wait for the fade here, so pixels
        // of a window that outlives the scope should be read inside it, as themeAndLookRedraw()
        // does.
        ThemeStore::shared().restoreChosen(ColorTheme::theme(std::nullopt));
        ThemeStore::shared().refreshCurrent();
    }
    // The destructor of a copy would put the default back while the original is still in use.
    Q_DISABLE_COPY_MOVE(UseTheme)
};

// Keeps the order of the actions, so comparing the list checks the order of the entries as well as
// their presence.
QStringList actionTitles(const DialogModel &model)
{
    QStringList titles;
    for (const DialogAction &action : model.actions)
        titles << action.title;
    return titles;
}


} // namespace tst_account_avatar_detail

// Tests the avatar widgets and sheets for one user id, U1. The fixture is a member shared by all
// tests: init() sets it up and cleanup() tears it down around each one, while the photo, animal
// and theme stores are reached through their shared instances.
class AccountAvatarViewTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;

    // The point is used directly as an image pixel, so it matches widget coordinates at a device
    // pixel ratio of 1. Each call grabs, and so paints, the widget again.
    static QColor pixel(QWidget &widget, QPointF at) { return widget.grab().toImage().pixelColor(at.toPoint()); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // A leftover animal would take the place of the derived fallback, which
        // pickerStoresAndUsesDefault() expects to find selected at the start.
        Settings::standard().remove(AnimalAvatarStore::animalKey(u"U1"_s));
        Settings::standard().remove(AnimalAvatarStore::syncedKey(u"U1"_s));
    }
    void cleanup()
    {
        Settings::standard().remove(AnimalAvatarStore::animalKey(u"U1"_s));
        f.tearDown();
    }

    void geometryFollowsTheSize_data()
    {
        // At 100 the ring is 4 % and the gap 3.5 % of the size, and inner is what both leave on
        // two sides: 100 - 2 × 7.5 = 85. The image, glow and drop shadow follow inner, not the
        // size: 85 × 0.74 = 62.9 for the image.
        QTest::addColumn<qreal>("size");
        QTest::addColumn<QList<qreal>>("expected"); // ring, gap, inner, frame radius, frame offset, image, glow,
                                                    // drop radius, drop offset; -1 leaves one unchecked
        QTest::newRow("100") << 100.0 << QList<qreal>{4, 3.5, 85, 8, 6, 62.9, 10.2, 5.1, 4.25};
        QTest::newRow("84") << 84.0 << QList<qreal>{3.36, 2.94, 71.4, -1, -1, -1, -1, -1, -1};
        QTest::newRow("64") << 64.0 << QList<qreal>{-1, -1, 54.4, -1, -1, 40.256, -1, -1, -1};
        QTest::newRow("40") << 40.0 << QList<qreal>{1.6, 1.4, 34, 3.2, 2.4, -1, -1, -1, -1};
        // Only the ring is at its minimum here: 4 % of 30 is 1.2, raised to 1.5, while the gap is
        // still 1.05. Inner follows the raised ring: 30 - 2 × 2.55 = 24.9.
        QTest::newRow("30") << 30.0 << QList<qreal>{1.5, 1.05, 24.9, -1, -1, -1, -1, -1, -1};
        // Ring and gap are both at their minimum, so inner is 20 - 2 × 2.5 = 15. The drop shadow
        // would be 0.9 with an offset of 0.75, and both are raised to 1.
        QTest::newRow("20 minimums") << 20.0 << QList<qreal>{1.5, 1, 15, -1, -1, -1, -1, 1, 1};
        QTest::newRow("12 minimums") << 12.0 << QList<qreal>{1.5, 1, 7, -1, -1, -1, -1, 1, 1};
    }
    void geometryFollowsTheSize()
    {
        QFETCH(qreal, size);
        QFETCH(QList<qreal>, expected);
        const AvatarGeometry g = avatarGeometry(size);
        // The order must be that of the column in the data slot, since values are matched by
        // index, and each row needs all nine.
        const QList<qreal> got{g.ring, g.gap, g.inner, g.frameShadowRadius, g.frameShadowOffset, g.animalImage,
                               g.glowRadius, g.dropShadowRadius, g.dropShadowOffset};
        for (int index = 0; index < got.size(); ++index) {
            // A negative value marks a measure the row does not check. The small tolerance takes
            // up rounding in products such as 0.035 × 84.
            if (expected[index] >= 0)
                QVERIFY2(qAbs(got[index] - expected[index]) < 1e-9,
                         qPrintable(u"measure %1: %2"_s.arg(index).arg(got[index])));
        }
    }

    void paletteMatchesThemeIdsExactly()
    {
        QCOMPARE(avatarPalette(u"Dusk"_s).ring, (std::array<ColorValue, 2>{0xF6C7A6, 0xC27691}));
        QCOMPARE(avatarPalette(u"AuroraNight"_s).ringEndAndGlow, (std::array<ColorValue, 2>{0x3D3AAE, 0xA3ABFF}));
        const AvatarPalette fallback = avatarPalette(u"PelkoBlue"_s);
        QCOMPARE(fallback.lightBackground, (std::array<ColorValue, 2>{0xEAF3FF, 0xD3E5FF}));
        // The id is matched with its case: "dusk" gets the same palette as an unknown or empty id,
        // although "Dusk" has its own.
        QCOMPARE(avatarPalette(u"dusk"_s), fallback);
        QCOMPARE(avatarPalette(u"Nebula"_s), fallback);
        QCOMPARE(avatarPalette(QString()), fallback);
    }

    // The photo wins over a stored animal; removing it shows the animal at the next paint.
    void photoFirstThenAnimal()
    {
        // The animal is stored before the photo, so the photo has to win over it and not merely
        // fill an empty place.
        AnimalAvatarStore::shared().setLocal(AvatarAnimal::lion, u"U1"_s);
        QVERIFY(AvatarStore::shared().save(pngPhoto(64, 64), u"U1"_s).has_value());
        AccountAvatar avatar(u"U1"_s, 100);
        avatar.show();
        QVERIFY(avatar.showsPhoto());
        const QColor centre = pixel(avatar, {50, 50});
        // Only the hue is compared: dark cyan has hue 180, so 173 to 187 pass whatever the
        // brightness.
        QVERIFY2(qAbs(centre.hue() - QColor(Qt::darkCyan).hue()) < 8, qPrintable(centre.name()));
        saveWidgetPng(&avatar, u"account-avatar-photo-100"_s);

        // The same widget stays open and is not told of the removal by the test; it must find out
        // from the store.
        AvatarStore::shared().removeAvatar(u"U1"_s);
        QVERIFY(!avatar.showsPhoto());
        QCOMPARE(avatar.shownAnimal(), AvatarAnimal::lion);
        QVERIFY(pixel(avatar, {50, 50}) != centre);
        // An animal the store does not know shows the user's fallback.
        Settings::standard().setString(AnimalAvatarStore::animalKey(u"U1"_s), u"dragon"_s);
        // The unknown name was written through Settings because setLocal() takes an enum value. It
        // has to be handled when it is read.
        QCOMPARE(avatar.shownAnimal(), avatarAnimalFallback(u"U1"_s));
    }

    // Theme and look change ring, background and glow; the light look has no coloured glow.
    void themeAndLookRedraw()
    {
        AnimalAvatar avatar(AvatarAnimal::fox, 100);
        avatar.show();
        const AvatarGeometry g = avatarGeometry(100);
        // Half of the 4 wide ring plus 0.5 gives y = 2.5, rounded to pixel 3, which is still
        // within the ring at the top.
        const QPointF ring(50, g.ring / 2 + 0.5);
        // 50 - 85 × 0.45 = 11.75: inside the inner circle, which starts at 7.5, and left of a
        // centred 62.9 wide image, which starts at 18.55. The animal can't cover this point.
        const QPointF background(50 - g.inner * 0.45, 50);
        const QColor blueRing = pixel(avatar, ring), blueBackground = pixel(avatar, background);
        {
            // The scope limits the theme to these checks. The avatar outlives it, but none of its
            // pixels are read afterwards.
            tst_account_avatar_detail::UseTheme dusk(u"Dusk"_s);
            QVERIFY2(pixel(avatar, ring) != blueRing,
                     qPrintable(blueRing.name() + u' ' + ThemeStore::shared().current().id));
            QVERIFY(pixel(avatar, background) != blueBackground);
            kit_test::useLook(u"dark"_s);
            QVERIFY(pixel(avatar, background) != blueBackground);
            // Scheme and theme are passed in, so the layer does not hang on the look set above.
            // The two layers differ in the theme id alone, and any difference between them comes
            // from that.
            const QImage glow = animalShadowLayer(AvatarAnimal::fox, g.inner, ColorScheme::dark, u"Dusk"_s, 1, true);
            const QImage otherGlow =
                animalShadowLayer(AvatarAnimal::fox, g.inner, ColorScheme::dark, u"PelkoBlue"_s, 1, true);
            QVERIFY(glow != otherGlow);
            // The point is (42, 72) for an inner size of 85: centred and low in the layer. It
            // shows that there is a glow at all, not just two layers that differ.
            QVERIFY(glow.pixelColor(int(g.inner / 2), int(g.inner * 0.85)).alpha() > 0);
            // UseTheme puts back only the theme, so the look is reset by hand.
            kit_test::useLook(u"light"_s);
        }
        // Same animal, size and theme as the dark layer above. Here every pixel must be fully
        // transparent, so alpha is checked and not colour.
        const QImage lightGlow =
            animalShadowLayer(AvatarAnimal::fox, g.inner, ColorScheme::light, u"Dusk"_s, 1, true);
        for (int y = 0; y < lightGlow.height(); ++y)
            for (int x = 0; x < lightGlow.width(); ++x)
                QCOMPARE(lightGlow.pixelColor(x, y).alpha(), 0);
    }

    // Compares nothing: it saves one picture for each pair of look and theme, four in all, to be
    // looked at by eye.
    void pictures()
    {
        AnimalAvatarStore::shared().setLocal(AvatarAnimal::koala, u"U1"_s);
        for (const QString &look : {u"light"_s, u"dark"_s}) {
            kit_test::useLook(look);
            for (const QString &theme : {u"PelkoBlue"_s, u"Dusk"_s}) {
                // Declared before the row, so the row is destroyed first and the theme goes back
                // after it. The constructor also waits out the fade, so that it does not show in
                // the picture.
                tst_account_avatar_detail::UseTheme use(theme);
                QWidget row;
                row.setAutoFillBackground(true);
                auto *layout = new QHBoxLayout(&row);
                // The row is the parent and deletes the avatars. Size 20 is included because ring,
                // gap and drop shadow are at their minimums there.
                for (const qreal size : {20.0, 40.0, 84.0, 100.0})
                    layout->addWidget(new AccountAvatar(u"U1"_s, size, &row), 0, Qt::AlignVCenter);
                layout->addWidget(new AnimalAvatar(AvatarAnimal::owl, 64, &row), 0, Qt::AlignVCenter);
                row.show();
                saveWidgetPng(&row, u"account-avatars-"_s + theme + u'-' + look);
            }
        }
        // The look is not tied to a scope here, so it is put back for the tests that follow.
        kit_test::useLook(u"light"_s);
    }

    // Every animal's picture is decoded and drawn: two animals on the same frame paint different pixels inside it.
    void everyAnimalIsDrawn()
    {
        const auto picture = [](AvatarAnimal animal) {
            AnimalAvatar avatar(animal, 64);
            // Gives each avatar its own preferred size without showing it; the pixel comparison
            // below needs images of equal size.
            avatar.resize(avatar.sizeHint());
            return avatar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        };
        const QImage owl = picture(AvatarAnimal::owl);
        // Walks the enum by value, 0 to 15. A further animal needs this count raised, as does the
        // picker test, which expects 16 cells.
        for (int index = 0; index < 16; ++index) {
            const auto animal = AvatarAnimal(index);
            if (animal == AvatarAnimal::owl)
                continue;
            const QImage other = picture(animal);
            QCOMPARE(other.size(), owl.size());
            // Counts over the middle half in each direction, away from the frame that all animals
            // share. In a 64 by 64 image that is 32 × 32 = 1024 pixels, of which at least 205 must
            // differ.
            int differing = 0;
            for (int y = owl.height() / 4; y < owl.height() * 3 / 4; ++y) {
                for (int x = owl.width() / 4; x < owl.width() * 3 / 4; ++x)
                    differing += owl.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
            }
            // A fifth of the middle at least: the animals differ in more than an edge.
            QVERIFY2(differing * 5 > (owl.width() / 2) * (owl.height() / 2), qPrintable(toRaw(animal)));
        }
    }

    void optionsListTheirEntries()
    {
        using tst_account_avatar_detail::actionTitles;
        // With no photo and no callbacks set, the entries for removing and for animals are left
        // out, not shown disabled.
        AvatarOptions options;
        const auto open = [](bool) {};
        QCOMPARE(actionTitles(avatarOptionsDialog(options, open)),
                 (QStringList{u"Choose from Library"_s, u"Choose File…"_s, u"Cancel"_s}));
        int removed = 0, animals = 0;
        options.hasPhoto = true;
        options.remove = [&] { ++removed; };
        options.chooseAnimal = [&] { ++animals; };
        const DialogModel model = avatarOptionsDialog(options, open);
        QCOMPARE(model.title, u"Change Photo"_s);
        QCOMPARE(model.message, u"New photos are reviewed first and appear once approved."_s);
        QCOMPARE(actionTitles(model), (QStringList{u"Choose from Library"_s, u"Choose File…"_s, u"Choose an Animal"_s,
                                                   u"Remove Photo"_s, u"Cancel"_s}));
        // The indexes follow the list of titles just checked: 2 is the animal entry, 3 removes, 4
        // cancels. A new entry in between moves them.
        QCOMPARE(model.actions[3].kind, DialogAction::Kind::destructive);
        QCOMPARE(model.actions[4].kind, DialogAction::Kind::cancel);
        model.actions[3].action();
        model.actions[2].action();
        QCOMPARE(removed, 1);
        QCOMPARE(animals, 1);

        // Through the presenter, a picking entry opens the file dialog in the Pictures folder.
        QWidget window;
        window.show();
        // The Pictures folder may not exist on the machine running the test, and the dialog is
        // expected to open in it.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        // A dialog centre of its own keeps this apart from the shared one, which
        // pickedFilesAreBounded() expects to be empty.
        DialogCenter center;
        showAvatarOptions(options, &window, center);
        QVERIFY(center.current());
        // A copy, so that the ids stay readable while choose() acts on the dialog they came from.
        const DialogModel shown = *center.current();
        center.choose(shown.id, shown.actions[0].id);
        // choose() returns with the file dialog still open, so it can be found by its object name
        // among the window's children and dismissed below.
        auto *dialog = window.findChild<QFileDialog *>(u"AvatarFileDialog"_s);
        QVERIFY(dialog);
        QCOMPARE(dialog->directory().absolutePath(),
                 QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).absolutePath());
        dialog->reject();
    }

    // A file of exactly 40 MiB is handed on; one byte more, an unreadable file or a cancel ends silently.
    void pickedFilesAreBounded()
    {
        QTemporaryDir pictures;
        const auto write = [&](const QString &name, qint64 size) {
            // resize() sets the length without the test writing 40 MiB itself. A QVERIFY that
            // fails in here returns from the lambda only; the test is marked as failed but goes
            // on.
            QFile file(pictures.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size));
        };
        write(u"exact.png"_s, kAvatarFileLimit);
        write(u"over.png"_s, kAvatarFileLimit + 1);
        // The limit is inclusive. The two calls that follow give an empty result for a file that
        // is too long and for one that is not there.
        QCOMPARE(await(readAvatarFile(pictures.filePath(u"exact.png"_s)))->size(), kAvatarFileLimit);
        QVERIFY(!await(readAvatarFile(pictures.filePath(u"over.png"_s))));
        QVERIFY(!await(readAvatarFile(pictures.filePath(u"missing.png"_s))));

        // Picked in the dialog, the file reaches onFile; a cancelled dialog hands nothing and says nothing.
        QWidget window;
        window.show();
        // Held by shared pointer and captured by value: if the wait below fails and the test
        // returns, a late callback still writes to living memory.
        auto picked = std::make_shared<std::optional<QByteArray>>();
        QFileDialog *dialog = pickAvatarFile(false, &window, [picked](const QByteArray &bytes) { *picked = bytes; });
        dialog->selectFile(pictures.filePath(u"exact.png"_s));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
        QTRY_VERIFY_WITH_TIMEOUT(picked->has_value(), kHangLimitMs);
        QCOMPARE((*picked)->size(), kAvatarFileLimit);
        // Empties the optional, not the shared pointer, so the second callback has somewhere to
        // write.
        picked->reset();
        dialog = pickAvatarFile(false, &window, [picked](const QByteArray &bytes) { *picked = bytes; });
        // The second dialog opens in the folder of the file picked before, not in Pictures.
        QCOMPARE(dialog->directory().absolutePath(), QDir(pictures.path()).absolutePath());
        dialog->reject();
        // A callback that must not come gives no signal to wait for, so a late one gets 50 ms to
        // show up.
        QTest::qWait(50);
        QVERIFY(!picked->has_value());
        QVERIFY(!DialogCenter::shared().current());
    }

    void pickerStoresAndUsesDefault()
    {
        f.signIn(u"tok-1"_s, u"U1"_s);
        const AvatarAnimal derived = avatarAnimalFallback(u"U1"_s);
        int closed = 0;
        AnimalPickerSheet sheet(u"U1"_s, f.store.get(), [&] { ++closed; });
        sheet.show();
        QCOMPARE(sheet.size(), AnimalPickerSheet::kSize);
        QCOMPARE(sheet.cells().size(), 16);
        for (int index = 0; index < 16; ++index) {
            // Four cells to a row: cell 6 must share its top with cell 4, the first of its row,
            // and its left with cell 2, the head of its column.
            const QRect cell = sheet.cells()[index]->geometry();
            QCOMPARE(cell.top(), sheet.cells()[index / 4 * 4]->geometry().top());
            QCOMPARE(cell.left(), sheet.cells()[index % 4]->geometry().left());
        }
        // The loop alone would also pass if all cells lay on one another; this shows that the
        // second row is lower.
        QCOMPARE(sheet.cells()[4]->geometry().top() > sheet.cells()[0]->geometry().top(), true);
        QCOMPARE(sheet.selected(), derived);
        // Cells are in enum order, so the value of an animal is the index of its cell.
        QVERIFY(sheet.cells()[int(derived)]->isSelected());
        QVERIFY(sheet.cells()[int(derived)]->button()->isChecked());
        QCOMPARE(sheet.cells()[int(derived)]->button()->accessibleName(), displayName(derived));
        QVERIFY(sheet.useDefaultButton()->isHidden());
        saveWidgetPng(&sheet, u"animal-picker-nothing-stored"_s);

        // The reply is queued before the click, because the click itself starts the save.
        f.reply("PUT", u"/v1/me/avatar-animal"_s, 200, userJson(u"U1"_s, {{u"avatar_animal"_s, toRaw(derived)}}));
        // This animal is already selected, but only as the fallback. Choosing it still stores it,
        // which is why the default button appears afterwards.
        QTest::mouseClick(sheet.cells()[int(derived)]->button(), Qt::LeftButton);
        QVERIFY(sheet.saving());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.saving(), kHangLimitMs);
        QCOMPARE(AnimalAvatarStore::shared().storedRaw(u"U1"_s), std::optional(toRaw(derived)));
        QVERIFY(!sheet.useDefaultButton()->isHidden());
        // Gives the sheet time to settle before its picture is taken.
        QTest::qWait(600);
        saveWidgetPng(&sheet, u"animal-picker-one-stored"_s);

        f.reply("PUT", u"/v1/me/avatar-animal"_s, 200, userJson(u"U1"_s));
        QTest::mouseClick(sheet.useDefaultButton(), Qt::LeftButton);
        // Checked before the reply is awaited: the stored value is cleared as soon as the button
        // is clicked.
        QCOMPARE(AnimalAvatarStore::shared().storedRaw(u"U1"_s), std::nullopt);
        QVERIFY(sheet.useDefaultButton()->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.saving(), kHangLimitMs);
        const auto puts = f.server->requests("PUT", u"/v1/me/avatar-animal"_s);
        // Going back to the default sends an explicit null; a body without the key would not
        // match.
        QCOMPARE(QJsonDocument::fromJson(puts.last().body).object(), (QJsonObject{{u"animal"_s, QJsonValue::Null}}));

        QTest::keyClick(&sheet, Qt::Key_Escape);
        QCOMPARE(closed, 1);
    }

    void pickerUndoesAFailedSave()
    {
        f.signIn(u"tok-1"_s, u"U1"_s);
        AnimalAvatarStore::shared().setLocal(AvatarAnimal::owl, u"U1"_s);
        AnimalPickerSheet sheet(u"U1"_s, f.store.get(), [] {});
        sheet.show();
        // The delay of 300 ms keeps the save under way while the checks and the picture below look
        // at that state.
        f.reply("PUT", u"/v1/me/avatar-animal"_s, 500, QJsonObject{}, std::chrono::milliseconds(300));
        QTest::mouseClick(sheet.useDefaultButton(), Qt::LeftButton);
        QVERIFY(sheet.useDefaultButton()->isHidden());
        QVERIFY(sheet.saving());
        saveWidgetPng(&sheet, u"animal-picker-saving"_s);
        // One save at a time: a tap on another cell changes nothing.
        QTest::mouseClick(sheet.cells()[int(AvatarAnimal::frog)]->button(), Qt::LeftButton);
        // Still the fallback, which the click on the default button selected; neither owl nor
        // frog.
        QCOMPARE(sheet.selected(), avatarAnimalFallback(u"U1"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.saving(), kHangLimitMs);
        // Counted once the save is over, so this also shows that the tap on the frog was not kept
        // for later.
        QCOMPARE(f.count("PUT", u"/v1/me/avatar-animal"_s), 1);
        QCOMPARE(sheet.selected(), AvatarAnimal::owl);
        QVERIFY(sheet.cells()[int(AvatarAnimal::owl)]->isSelected());
        QVERIFY(sheet.failed());
        QVERIFY(!sheet.failureText()->isHidden());
        QCOMPARE(sheet.failureText()->text(), u"Couldn’t save. Check your connection and try again."_s);
        // The owl is stored again, so there is once more something for the button to clear.
        QVERIFY(!sheet.useDefaultButton()->isHidden());
        QTest::qWait(600);
        saveWidgetPng(&sheet, u"animal-picker-failed"_s);

        // The server's animal arriving while the sheet is open moves the badge.
        AnimalAvatarStore::shared().storeSynced(u"penguin"_s, u"U1"_s);
        // The sheet is not asked to reload: it has to follow the store by itself, and the owl's
        // cell must lose its mark, not just the penguin gain one.
        QCOMPARE(sheet.selected(), AvatarAnimal::penguin);
        QVERIFY(sheet.cells()[int(AvatarAnimal::penguin)]->isSelected());
        QVERIFY(!sheet.cells()[int(AvatarAnimal::owl)]->isSelected());
        // The sheet keeps its fixed size after the failure text has been shown.
        QCOMPARE(sheet.size(), AnimalPickerSheet::kSize);
    }

    // Closing the sheet does not stop its save: a failure still restores the earlier value.
    void closedSheetStillRestores()
    {
        f.signIn(u"tok-1"_s, u"U1"_s);
        AnimalAvatarStore::shared().setLocal(AvatarAnimal::owl, u"U1"_s);
        f.reply("PUT", u"/v1/me/avatar-animal"_s, 500, QJsonObject{}, std::chrono::milliseconds(100));
        {
            // The sheet is destroyed at the end of this scope, before the reply due after 100 ms.
            // The bear is already in the store by then, so the rollback can't depend on the sheet.
            AnimalPickerSheet sheet(u"U1"_s, f.store.get(), [] {});
            sheet.select(AvatarAnimal::bear);
            QCOMPARE(AnimalAvatarStore::shared().animal(u"U1"_s), AvatarAnimal::bear);
        }
        // With the sheet gone there is no saving() to ask, so the store itself is polled until the
        // owl is back.
        QTRY_COMPARE_WITH_TIMEOUT(AnimalAvatarStore::shared().animal(u"U1"_s), AvatarAnimal::owl, kHangLimitMs);
    }

    // Runs the pictures once per row of look and language; the suffix of the row keeps their file
    // names apart.
    void pickerPictures_data() { kit_test::addLookAndLanguageRows(); }
    void pickerPictures()
    {
        kit_test::RowLook look;
        AnimalAvatarStore::shared().setLocal(AvatarAnimal::tigerFace, u"U1"_s);
        // There is no account store here, so the selection below can't be saved and the sheet
        // reaches its failed state without any server reply.
        AnimalPickerSheet sheet(u"U1"_s, nullptr, [] {});
        sheet.setAutoFillBackground(true);
        sheet.show();
        sheet.select(AvatarAnimal::unicorn);
        QTRY_VERIFY_WITH_TIMEOUT(sheet.failed(), kHangLimitMs);
        QTest::qWait(600);
        saveWidgetPng(&sheet, u"animal-picker-"_s + look.suffix());

        int closed = 0;
        OpenSourceLicensesView licenses([&] { ++closed; });
        licenses.setAutoFillBackground(true);
        licenses.show();
        saveWidgetPng(&licenses, u"open-source-licenses-"_s + look.suffix());
    }

    void licencesScrollSelectAndClose()
    {
        QVERIFY(OpenSourceLicensesView::licenseText().startsWith(u"MIT License"_s));
        QVERIFY(OpenSourceLicensesView::licenseText().contains(u"Microsoft Corporation"_s));
        int closed = 0;
        OpenSourceLicensesView view([&] { ++closed; });
        view.show();
        QCOMPARE(view.size(), OpenSourceLicensesView::kSize);
        // Lets pending layout events run first, since the heights compared next depend on them.
        QCoreApplication::processEvents();
        const bool taller = view.scrollArea()->widget()->height() > view.scrollArea()->viewport()->height();
        // Whether the text fits depends on fonts, so both cases are accepted; the scroll range
        // must be above 0 exactly when the content is taller than the viewport.
        QCOMPARE(view.scrollArea()->verticalScrollBar()->maximum() > 0, taller);
        QVERIFY(view.scrollArea()->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
        auto *text = view.findChild<QPlainTextEdit *>(u"licenseText"_s);
        QVERIFY(text);
        QCOMPARE(text->toPlainText(), OpenSourceLicensesView::licenseText());
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        QTextCursor cursor = text->textCursor();
        // "MIT License" has 11 characters, so moving from 0 to 11 with the anchor kept selects
        // just that.
        cursor.setPosition(0);
        cursor.setPosition(11, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
        QCOMPARE(text->textCursor().selectedText(), u"MIT License"_s);
        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(closed, 1);
        // Escape only called the callback and left the view in place, so the button can still be
        // clicked and the same counter goes on to 2.
        view.closeButton()->click();
        QCOMPARE(closed, 2);
    }
};

PELKO_TEST(AccountAvatarViewTest)
#include "tst_account_avatar.moc"
