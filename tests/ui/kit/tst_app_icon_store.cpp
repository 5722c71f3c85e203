/*
 * Exercises the icon store together with a real theme store, the standard settings and the
 * application's window icon. A test first writes settings keys, then builds both stores so that
 * they start from those keys, and then drives them through choices, account steps and light or
 * dark looks. The icon asked for and the icon in effect are tracked as separate ids, since a
 * refused or deferred switch lets them differ for a while. Checks made straight after a call cover
 * what must be done at once, while QTRY checks cover what arrives later through the event loop.
 */
#include "core/settings.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "ui/kit/app_icon_store.h"
#include "ui/kit/theme_store.h"
#include "icon_change_probe.h"
#include "kit_looks.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace pelko {

// QTest runs init and cleanup around every test function and every data row, so no test here
// depends on what another one stored.
class AppIconStoreTest : public QObject
{
    Q_OBJECT
private:
    // Looked up afresh on each call because init replaces the standard object; a reference kept
    // from an earlier test would point at the old one.
    Settings &settings() { return Settings::standard(); }
    // A look kept in the settings as a previous session left it.
    void storeLook(const QString &theme, const QString &icon)
    {
        // Both icon keys get the same id, so the stores start with no outstanding switch. A test
        // that needs the two to differ writes the keys itself.
        settings().setString(u"theme.choice"_s, theme);
        settings().setString(u"appIcon.choice"_s, icon);
        settings().setString(u"appIcon.chosen"_s, icon);
    }

private Q_SLOTS:
    void init()
    {
        // The new settings object must be in place before the look is set, because the look is
        // kept in the standard settings under app.appearance and would otherwise go into the
        // object being replaced.
        Settings::setStandard(std::make_shared<Settings>());
        kit_test::useLook(u"light"_s);
    }
    void cleanup()
    {
        // The look and the window icon belong to the whole application, so they are put back here,
        // where it also happens after a test that failed half way.
        kit_test::useLook(u"light"_s);
        QGuiApplication::setWindowIcon(QIcon());
    }

    void startsFromTheStoredIds_data()
    {
        // The first two columns are what is stored, the last two what the store must report. With
        // only the icon in effect stored as Dusk, the chosen id falls back to Dusk too; with Dusk
        // in effect and Sage chosen, both survive as they are. An id that names no icon becomes
        // PelkoBlue on both sides.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("currentID");
        QTest::addColumn<QString>("chosenID");
        QTest::newRow("nothing stored") << QString() << QString() << u"PelkoBlue"_s << u"PelkoBlue"_s;
        QTest::newRow("only the icon in effect") << u"Dusk"_s << QString() << u"Dusk"_s << u"Dusk"_s;
        QTest::newRow("both") << u"Dusk"_s << u"Sage"_s << u"Dusk"_s << u"Sage"_s;
        QTest::newRow("no such icon") << u"Neon"_s << u"Neon"_s << u"PelkoBlue"_s << u"PelkoBlue"_s;
    }
    void startsFromTheStoredIds()
    {
        QFETCH(QString, choice);
        QFETCH(QString, chosen);
        QFETCH(QString, currentID);
        QFETCH(QString, chosenID);
        // An empty column means the key is not written at all, so the row tests a missing key and
        // not a key holding an empty text.
        if (!choice.isEmpty())
            settings().setString(u"appIcon.choice"_s, choice);
        if (!chosen.isEmpty())
            settings().setString(u"appIcon.chosen"_s, chosen);
        ThemeStore themes;
        AppIconStore icons(themes);
        QCOMPARE(icons.currentID(), currentID);
        QCOMPARE(icons.chosenID(), chosenID);
        // Holds for the row with Dusk in effect and Sage chosen as well: building the store does
        // not start the outstanding switch.
        QVERIFY(!icons.switching());
        QCOMPARE(icons.current(), AppIconChoice::choice(currentID));
    }

    void theIconFollowsTheLook()
    {
        storeLook(u"Sage"_s, u"Sage"_s);
        ThemeStore themes;
        AppIconStore icons(themes);
        // The image name and the window icon are compared right after this step without waiting,
        // so it has to set them before it returns.
        icons.runAccountStep(u"u1"_s);
        QCOMPARE(icons.iconImageName(), u"MacDockIcon-Sage"_s);
        QVERIFY(!QGuiApplication::windowIcon().isNull());
        // Every key but the display mode, which is how this test switches the look.
        QStringList keys = settings().keys();
        keys.removeAll(u"app.appearance"_s);
        QVariantMap before;
        // The copy is taken after the account step, because that step writes keys of its own, such
        // as look.lastUserID, which would otherwise look like changes caused by the look.
        for (const QString &key : keys)
            before.insert(key, settings().stringValue(key).value_or(QString()));
        QSignalSpy current(&icons, &AppIconStore::currentIDChanged);
        QSignalSpy chosen(&icons, &AppIconStore::chosenIDChanged);

        kit_test::useLook(u"dark"_s);
        QTRY_COMPARE(icons.iconImageName(), u"MacDockIcon-Sage-Dark"_s);
        QVERIFY(!QGuiApplication::windowIcon().isNull());
        QStringList keysAfter = settings().keys();
        keysAfter.removeAll(u"app.appearance"_s);
        // Comparing the key lists first catches a key that was added or removed; the loop below
        // walks the old keys and could not notice a new one.
        QCOMPARE(keysAfter, keys);
        for (const QString &key : keys)
            QCOMPARE(settings().stringValue(key).value_or(QString()), before.value(key).toString());
        // A change of look swaps the image of the same icon, so neither id may announce a change.
        QCOMPARE(current.size(), 0);
        QCOMPARE(chosen.size(), 0);

        // The default icon has a dark image too; in the light look it leaves the desktop entry's icon.
        QVERIFY(icons.apply(AppIconChoice::choice(u"PelkoBlue")));
        QCOMPARE(icons.iconImageName(), u"MacDockIcon-PelkoBlue-Dark"_s);
        kit_test::useLook(u"light"_s);
        // The empty image name and the null window icon belong together: PelkoBlue in the light
        // look sets no image of its own, whereas Sage in the light look did.
        QTRY_COMPARE(icons.iconImageName(), QString());
        QVERIFY(QGuiApplication::windowIcon().isNull());
    }

    void everyIconHasBothImages()
    {
        // All sixteen side by side, light above dark, to look at after a run.
        QImage sheet(8 * 72, 2 * 72, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::gray);
        QPainter painter(&sheet);
        int column = 0;
        for (const AppIconChoice &choice : AppIconChoice::all()) {
            int row = 0;
            for (const QString &name : QStringList{u"MacDockIcon-"_s + choice.id, u"MacDockIcon-"_s + choice.id + u"-Dark"_s}) {
                const QPixmap pixmap = QIcon(AppIconStore::imagePath(name)).pixmap(64, 64);
                QVERIFY2(!pixmap.isNull(), qPrintable(name));
                // A cell is 72 pixels wide with a 64 pixel image and 4 pixels of margin on each
                // side. The second icon's dark image lands at 76, 76. The sheet has room for eight
                // columns; a ninth icon would start at 580, beyond its width of 576.
                painter.drawPixmap(column * 72 + 4, row++ * 72 + 4, pixmap);
            }
            ++column;
        }
        // Painting is finished before the image is written to disk.
        painter.end();
        sheet.save(test::artifactsFolder() + u"/app-icons.png"_s);
    }

    void aSwitchAskedDuringASwitchIsRefusedAndCaughtUpLater()
    {
        ThemeStore themes;
        AppIconStore icons(themes);
        QWidget window;
        window.show();
        // Starts as true so that the check further down also fails when the callback never runs. A
        // failing QVERIFY inside the lambda leaves only the lambda, and then this value stays true
        // as well.
        bool nested = true;
        kit_test::DuringIconChange during([&] {
            QVERIFY(icons.switching());
            nested = icons.choose(AppIconChoice::choice(u"Dusk"));
        });
        // The probe works as an event filter on a shown window, which puts the second choose call
        // inside the first one.
        window.installEventFilter(&during);

        QVERIFY(icons.choose(AppIconChoice::choice(u"Sage")));
        QVERIFY(!nested);
        QVERIFY(!icons.switching());
        QCOMPARE(icons.currentID(), u"Sage"_s);
        QCOMPARE(settings().stringValue(u"appIcon.choice"_s), std::optional(u"Sage"_s));
        // The refused choice is kept.
        QCOMPARE(icons.chosenID(), u"Dusk"_s);
        QCOMPARE(settings().stringValue(u"appIcon.chosen"_s), std::optional(u"Dusk"_s));

        // The account step takes up the refused choice, but not at once: Sage is still in effect
        // when it returns, and Dusk follows from the event loop.
        icons.runAccountStep(u"u1"_s);
        QCOMPARE(icons.currentID(), u"Sage"_s);
        QTRY_COMPARE(icons.currentID(), u"Dusk"_s);
        QCOMPARE(settings().stringValue(u"appIcon.choice"_s), std::optional(u"Dusk"_s));
    }

    void theLookStaysWithTheAccount()
    {
        storeLook(u"Dusk"_s, u"Dusk"_s);
        settings().setDouble(u"theme.chosenAt"_s, 1.7e9);
        ThemeStore themes;
        AppIconStore icons(themes);
        icons.runAccountStep(u"u1"_s);
        // Signing out passes no id, so the step has to remember here whose look it will be filing
        // away.
        QCOMPARE(settings().stringValue(u"look.lastUserID"_s), std::optional(u"u1"_s));
        QCOMPARE(themes.current().id, u"Dusk"_s);

        // Signing out keeps the look for u1 and brings the default back.
        icons.runAccountStep(std::nullopt);
        QCOMPARE(settings().stringValue(u"look.theme.u1"_s), std::optional(u"Dusk"_s));
        QCOMPARE(settings().stringValue(u"look.icon.u1"_s), std::optional(u"Dusk"_s));
        QCOMPARE(themes.current().id, u"PelkoBlue"_s);
        QVERIFY(!themes.chosenAt());
        QCOMPARE(icons.chosenID(), u"PelkoBlue"_s);
        // The chosen id is back at the default as soon as the step returns, while the icon in
        // effect follows later and has to be waited for.
        QTRY_COMPARE(icons.currentID(), u"PelkoBlue"_s);

        // Signing in as u1 brings it back and forgets the kept copy; the time of choice is left alone.
        settings().setDouble(u"theme.chosenAt"_s, 1.6e9);
        icons.runAccountStep(u"u1"_s);
        QCOMPARE(themes.current().id, u"Dusk"_s);
        QCOMPARE(settings().stringValue(u"theme.choice"_s), std::optional(u"Dusk"_s));
        QCOMPARE(settings().doubleValue(u"theme.chosenAt"_s), std::optional(1.6e9));
        // The time was written straight into the settings after the theme store had dropped its
        // own, so the stored value stays at 1.6e9 and the store still reports none.
        QVERIFY(!themes.chosenAt());
        QCOMPARE(icons.chosenID(), u"Dusk"_s);
        QVERIFY(!settings().contains(u"look.theme.u1"_s));
        QVERIFY(!settings().contains(u"look.icon.u1"_s));
        QTRY_COMPARE(icons.currentID(), u"Dusk"_s);
    }

    void aDefaultLookIsNotKept()
    {
        // Stands for a session in which u1 was the last to be signed in, without running a step
        // for that user.
        settings().setString(u"look.lastUserID"_s, u"u1"_s);
        ThemeStore themes;
        AppIconStore icons(themes);
        icons.runAccountStep(std::nullopt);
        QVERIFY(!settings().contains(u"look.theme.u1"_s));
        QVERIFY(!settings().contains(u"look.icon.u1"_s));

        // A theme chosen while signed out goes to the last user at the next step.
        themes.choose(ColorTheme::theme(u"Sage"_s), false);
        icons.runAccountStep(std::nullopt);
        QCOMPARE(settings().stringValue(u"look.theme.u1"_s), std::optional(u"Sage"_s));
        // The look is kept as a pair: the icon is stored although it is the default, because the
        // theme beside it is not.
        QCOMPARE(settings().stringValue(u"look.icon.u1"_s), std::optional(u"PelkoBlue"_s));
        QCOMPARE(themes.current().id, u"PelkoBlue"_s);
    }

    void aKeptLookNamingNothingRestoresTheDefault()
    {
        storeLook(u"Dusk"_s, u"Dusk"_s);
        settings().setString(u"look.theme.u2"_s, u"Neon"_s);
        settings().setString(u"look.icon.u2"_s, u"Neon"_s);
        ThemeStore themes;
        AppIconStore icons(themes);
        icons.runAccountStep(u"u2"_s);
        // Dusk was in effect before the step. A kept look with unknown ids leads to the default
        // and does not leave Dusk standing.
        QCOMPARE(themes.chosen().id, u"PelkoBlue"_s);
        QCOMPARE(icons.chosenID(), u"PelkoBlue"_s);
        QTRY_COMPARE(icons.currentID(), u"PelkoBlue"_s);

        // A user without a kept look keeps the look in effect.
        themes.choose(ColorTheme::theme(u"Titanium"_s), true);
        QTRY_COMPARE(icons.currentID(), u"Titanium"_s);
        // This goes from u2 to u3 with no signed-out step between, and u3 has no look.theme or
        // look.icon key to restore.
        icons.runAccountStep(u"u3"_s);
        QCOMPARE(themes.current().id, u"Titanium"_s);
        QCOMPARE(icons.chosenID(), u"Titanium"_s);
    }
};

PELKO_TEST(AppIconStoreTest)

} // namespace pelko

#include "tst_app_icon_store.moc"
